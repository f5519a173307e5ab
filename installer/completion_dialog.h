// The completion dialog (103): shows the distribution's picture named by
// "DialogBitmap" and the product in its caption; OK or Escape ends it.
#pragma once

#include "platform/dialog.h"

namespace Tsumiki::Installer {

class CompletionDialogProcedure : public Platform::DialogProcedure {
 public:
  void OnInitialize(Platform::WindowHandle dialog) override;
  bool OnCommand(Platform::WindowHandle dialog, int control) override;
};

// Runs the completion dialog modally; its result, or -1 when it could not be shown.
std::intptr_t ShowCompletionDialog(Platform::InstanceHandle instance);

}  // namespace Tsumiki::Installer
