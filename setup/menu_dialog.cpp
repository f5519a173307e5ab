/*
 * Runs the setup menu as a modal dialog whose procedure object lives on ShowMenuDialog's stack for
 * the whole DialogBox call. OnInitialize runs once to place the picture and caption, then
 * OnCommand runs for each button. The procedure owns the loaded picture handle. It frees the
 * handle in End when a button closes the dialog, otherwise in the destructor.
 */
#include "setup/menu_dialog.h"

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/auxiliary/version_code.h"
#include "setup/dialog_ids.h"

namespace Tsumiki::Setup {

// End nulls bitmap_ after freeing it, so the handle is released once whichever way the dialog
// finishes.
MenuDialogProcedure::~MenuDialogProcedure() {
  if (bitmap_) Platform::DeleteBitmap(bitmap_);
}

void MenuDialogProcedure::OnInitialize(Platform::WindowHandle dialog) {
  // Without the file the template's picture stays.
  bitmap_ = Platform::LoadBitmapFile(dialogBitmap_);
  if (bitmap_) Platform::SetItemImage(dialog, IDC_MENU_PICTURE, bitmap_);
  if (Base::Auxiliary::GetOSVersionCode(Base::Auxiliary::VersionTable::kSetup) >= 11)
    Platform::SetItemShield(dialog, IDC_WEB_QUESTIONNAIRE, true);
  // Overrides whatever caption the dialog template carries.
  Platform::SetCaption(dialog, "ミナモVC版 追加セットアップ");
}

// EndDialog only marks the dialog to close. The picture can be released right after, because the
// result is already fixed.
void MenuDialogProcedure::End(Platform::WindowHandle dialog, int result) {
  Platform::EndDialog(dialog, result);
  if (bitmap_) Platform::DeleteBitmap(bitmap_);
  bitmap_ = nullptr;
}

// True for each control handled here; false gives unknown controls back to the caller.
bool MenuDialogProcedure::OnCommand(Platform::WindowHandle dialog, int control) {
  switch (control) {
    case IDC_ADDON_INSTALL:
      End(dialog, kMenuAddOnInstall);
      return true;
    case IDC_WEB_QUESTIONNAIRE:
      End(dialog, kMenuWebQuestionnaire);
      return true;
    case IDC_QUIT:
      End(dialog, kMenuQuit);
      return true;
    // Nothing below waits or looks at the outcome.
    case IDC_README:
      Base::Auxiliary::ShellOpen(nullptr, "readme.txt", "edit");
      return true;
    case IDC_DIRECTX_INSTALL:
      Base::Auxiliary::RunProgramAs("DirectX9\\dxsetup.exe", false, "", "");
      return true;
    case IDC_SPEECH_INSTALL:
      Base::Auxiliary::RunProgramAs("SpeechSDK51\\setup.exe", false, "", "");
      return true;
    case IDC_LANGPACK_INSTALL:
      Base::Auxiliary::RunProgramAs("LangPack\\setup.exe", false, "", "");
      return true;
    default:
      return false;
  }
}

// The procedure outlives the modal DialogBox call that uses it, and the returned intptr_t is
// narrowed to int.
int ShowMenuDialog(const std::string& dialogBitmap) {
  MenuDialogProcedure procedure(dialogBitmap);
  return static_cast<int>(
      Platform::DialogBox(Base::AppFrame::CAppInitializer::GetInstanceHandle(), IDD_MENU, nullptr, &procedure));
}

}  // namespace Tsumiki::Setup
