// What the programs do with an installation that was interrupted: finish it
// from its journal before anything else, and tell the user.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

namespace Tsumiki::Base::Auxiliary {

// The record files an installation into this folder changes: its uninstall
// record and the setup-information file.
std::vector<std::string> InstallationRecordFiles(const std::string& installDirectory);

// Rolls back (or, when it had committed, completes) an interrupted
// installation into this folder, with a box that says so. False when the
// journal could not be finished: the box says which file to check, and no
// new installation may start there.
bool RecoverInterruptedInstallation(const std::string& installDirectory, Platform::WindowHandle owner);

// The box for a rollback that could not be finished.
void ShowRollbackIncomplete(const std::string& installDirectory, Platform::WindowHandle owner);

}  // namespace Tsumiki::Base::Auxiliary
