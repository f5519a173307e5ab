// The body of the elevated instance: the progress dialog, the size pass, the
// copy on the worker's thread polled every 10 ms, then rollback or
// completion (hidden files, setup information, shortcuts, uninstall record).
#pragma once

#include <string>
#include <vector>

#include "installer/command_line.h"

namespace Tsumiki::Installer {

// Returns the program's result, 0 on every path.
int RunInstallation(const InstallerArguments& arguments, const std::vector<std::string>& sourceFiles,
                    const std::string& sourceFolder);

}  // namespace Tsumiki::Installer
