#include "installer/completion_dialog.h"

#include <optional>

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/path_text.h"
#include "installer/command_line.h"
#include "installer/copy_plan.h"
#include "installer/dialog_ids.h"

namespace Tsumiki::Installer {

namespace {
// The picture the dialog loaded, kept from initialisation until it closes.
Platform::BitmapHandle completionBitmap = nullptr;
}  // namespace

void CompletionDialogProcedure::OnInitialize(Platform::WindowHandle dialog) {
  using Base::AppFrame::CAppInitializer;
  // The picture lives beside the distribution's "gamedata" folder; a source
  // without one keeps the template's own picture.
  std::optional<std::string> folder = CutAtGamedata(CAppInitializer::GetArgument(kSourceFolder));
  if (folder) {
    std::string file = *folder + CAppInitializer::GetInitScript().GetString("DialogBitmap");
    if (Platform::BitmapHandle bitmap = Platform::LoadBitmapFile(file)) {
      completionBitmap = bitmap;
      Platform::SetItemImage(dialog, IDC_PICTURE, bitmap);
    }
  }
  Platform::SetCaption(dialog,
                       Base::Auxiliary::FormatText("%s インストール", CAppInitializer::GetArgument(kProductTitle).c_str()));
}

bool CompletionDialogProcedure::OnCommand(Platform::WindowHandle dialog, int control) {
  if (control != IDC_OK_BUTTON && control != IDC_CANCEL_BUTTON) return false;
  Platform::EndDialog(dialog, 0);
  if (completionBitmap) Platform::DeleteBitmap(completionBitmap);
  completionBitmap = nullptr;
  return true;
}

std::intptr_t ShowCompletionDialog(Platform::InstanceHandle instance) {
  CompletionDialogProcedure procedure;
  std::intptr_t result = Platform::DialogBox(instance, IDD_COMPLETE, nullptr, &procedure);
  // A dialog that ended without OK or Escape still gives its picture back.
  if (completionBitmap) Platform::DeleteBitmap(completionBitmap);
  completionBitmap = nullptr;
  return result;
}

}  // namespace Tsumiki::Installer
