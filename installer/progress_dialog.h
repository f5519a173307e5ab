// The progress dialog (101 with a picture, 105 plain): its procedure asks
// before cancelling, and the pump the run calls between its steps.
#pragma once

#include "platform/dialog.h"

namespace Tsumiki::Installer {

// Set once the user confirmed the cancellation; never cleared.
bool IsCancelRequested();

class ProgressDialogProcedure : public Platform::DialogProcedure {
 public:
  // The "中止" button (Escape and the close box arrive as the same command)
  // asks for confirmation; Yes sets the cancel flag.
  bool OnCommand(Platform::WindowHandle dialog, int control) override;
};

// Handles every waiting message of the thread without waiting for more.
void PumpProgressMessages(Platform::WindowHandle dialog);

}  // namespace Tsumiki::Installer
