// The steps after a finished copy, up to the commit: hidden files, the
// setup-information record, the shortcuts, the uninstall record, then the
// journal's commit mark.
#pragma once

#include <string>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "installer/command_line.h"

namespace Tsumiki::Installer {

// False at the first step that could not be done, with the text of the box
// that says which file and why; nothing is committed then, and the worker's
// Cancel undoes everything.
bool CompleteInstallation(Base::Auxiliary::CSetupHelper2& worker, const InstallerArguments& arguments,
                          const std::vector<std::string>& hideList, std::string& failure);

}  // namespace Tsumiki::Installer
