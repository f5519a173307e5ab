/*
 * Computes the bytes the content needs, checks a destination drive and runs the destination
 * dialog. OnInitialize loads the picture, shows the free and required sizes and caches the
 * required bytes. A click on start checks the drive again through DestinationProblem and ends the
 * dialog only when that check finds nothing.
 */
#include "setup/destination_dialog.h"

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/file/enum_filename.h"
#include "base/file/find_file.h"
#include "platform/system.h"
#include "setup/dialog_ids.h"

namespace Tsumiki::Setup {

std::uint64_t RequiredBytes(const std::string& dataFolder) {
  // No folder: nothing to enumerate (not the root of the current drive).
  if (dataFolder.empty()) return 0;
  Base::File::CEnumFilename names;
  names.Enumerate(dataFolder, "*.*", true);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < names.GetCount(); ++i) {
    // A fresh finder for each name; a file it cannot find adds nothing, and only the low 32 bits
    // of each size count.
    Base::File::CFindFile find;
    Platform::FindData data;
    if (find.Find(names.Get(i), data)) sum += data.sizeLow;
  }
  return sum;
}

std::string MegabyteText(std::uint64_t bytes) {
  // Whole megabytes, rounded down: 5,767,168 bytes are 5.5 MB and show as "5 MB".
  const std::uint64_t megabytes = bytes / 1024 / 1024;
  return Base::Auxiliary::FormatText("%d MB", static_cast<int>(static_cast<std::uint32_t>(megabytes)));
}

std::string DestinationProblem(const std::string& destination, std::uint64_t requiredBytes) {
  const std::string root = Base::Auxiliary::GetDriveRoot(destination);
  if (root.empty()) return "無効なフォルダが選択されています";
  if (Platform::GetDriveType(root) == Platform::kDriveCdrom)
    return "読み取り専用のドライブが選択されています。\n別のドライブを指定してください。";
  // Free space equal to the requirement is refused too: 100 free bytes for 100 required gives the
  // message.
  if (Base::Auxiliary::GetDiskFreeBytes(root) <= requiredBytes)
    return "ドライブの容量が不足しています。\n別のドライブを指定してください。";
  return "";
}

DestinationDialogProcedure::~DestinationDialogProcedure() {
  if (bitmap_) Platform::DeleteBitmap(bitmap_);
}

void DestinationDialogProcedure::OnInitialize(Platform::WindowHandle dialog) {
  // Without the file the template's picture stays.
  bitmap_ = Platform::LoadBitmapFile(values_.dialogBitmap);
  if (bitmap_) Platform::SetItemImage(dialog, IDC_MENU_PICTURE, bitmap_);
  Platform::SetItemText(dialog, IDC_DESTINATION_TEXT, values_.destination);
  const std::string root = Base::Auxiliary::GetDriveRoot(values_.destination);
  Platform::SetItemText(dialog, IDC_FREE_SIZE, MegabyteText(Base::Auxiliary::GetDiskFreeBytes(root)));
  // Computed once here; the start button reuses it instead of enumerating the folder again.
  requiredBytes_ = RequiredBytes(values_.dataFolder);
  Platform::SetItemText(dialog, IDC_REQUIRED_SIZE, MegabyteText(requiredBytes_));
  Platform::SetCaption(dialog, values_.applicationName + "への追加");
}

void DestinationDialogProcedure::End(Platform::WindowHandle dialog, int result) {
  Platform::EndDialog(dialog, result);
  // The handle is cleared after deletion so the destructor does not delete it a second time.
  if (bitmap_) Platform::DeleteBitmap(bitmap_);
  bitmap_ = nullptr;
}

bool DestinationDialogProcedure::OnCommand(Platform::WindowHandle dialog, int control) {
  switch (control) {
    case IDC_START_INSTALL: {
      const std::string problem = DestinationProblem(values_.destination, requiredBytes_);
      if (problem.empty())
        End(dialog, kDestinationStart);
      else
        Platform::MessageBox(dialog, problem, "エラー", Platform::kMbOk | Platform::kMbIconError);
      return true;
    }
    case IDC_DESTINATION_BACK:
      End(dialog, kDestinationBack);
      return true;
    // Control ids 1 and 2 both end the dialog as closed.
    case 1:
    case 2:
      End(dialog, kDestinationClosed);
      return true;
    default:
      return false;
  }
}

}  // namespace Tsumiki::Setup
