// Whether the installation run rolls back instead of completing.
#pragma once

namespace Tsumiki::Installer {

// The user confirmed the cancellation in the progress dialog, or the system
// asked the program to end (on a terminal, Ctrl-C asks as "中止" does).
bool IsRunCancelled();

}  // namespace Tsumiki::Installer
