/*
 * Combines the dialog's confirmed cancel with the system's end request into one test.
 */
#include "installer/run_cancel.h"

#include "installer/progress_dialog.h"
#include "platform/end_request.h"

namespace Tsumiki::Installer {

bool IsRunCancelled() { return IsCancelRequested() || Platform::IsEndRequested(); }

}  // namespace Tsumiki::Installer
