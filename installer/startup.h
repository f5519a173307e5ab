// The installer's start-up: checks the values setup sent, re-launches itself
// through the elevation verb, and in the elevated instance creates and
// test-writes the destination before the installation run.
#pragma once

#include "installer/command_line.h"

namespace Tsumiki::Installer {

// Returns the program's result, 0 on every path.
int RunStartup(const InstallerArguments& arguments);

}  // namespace Tsumiki::Installer
