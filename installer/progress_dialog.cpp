#include "installer/progress_dialog.h"

#include <atomic>

#include "installer/dialog_ids.h"

namespace Tsumiki::Installer {

namespace {
// Written and read on the main thread; atomic only so tests may look from
// elsewhere without a race.
std::atomic<bool> cancelRequested{false};
}  // namespace

bool IsCancelRequested() { return cancelRequested.load(); }

bool ProgressDialogProcedure::OnCommand(Platform::WindowHandle dialog, int control) {
  if (control != IDC_CANCEL_BUTTON) return false;
  int answer = Platform::MessageBox(dialog, "セットアップをキャンセルしますか？", "確認",
                                    Platform::kMbYesNo | Platform::kMbIconInformation);
  if (answer == Platform::kIdYes) cancelRequested = true;
  return true;
}

void PumpProgressMessages(Platform::WindowHandle dialog) { Platform::PumpMessages(dialog); }

}  // namespace Tsumiki::Installer
