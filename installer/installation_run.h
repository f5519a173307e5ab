// The body of the elevated instance: the progress dialog, the size pass, the
// copy on the worker's thread polled every 10 ms, then rollback or
// completion (hidden files, setup information, shortcuts, uninstall record,
// commit).
#pragma once

#include <string>
#include <vector>

#include "base/auxiliary/install_journal.h"
#include "installer/command_line.h"

namespace Tsumiki::Installer {

// Returns the program's result, 0 on every path. Every change is noted in
// the journal begun in the destination; the run ends committed or rolled
// back.
int RunInstallation(const InstallerArguments& arguments, const std::vector<std::string>& sourceFiles,
                    const std::string& sourceFolder, Base::Auxiliary::CInstallJournal& journal);

}  // namespace Tsumiki::Installer
