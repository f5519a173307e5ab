// uninstall.ini: one block per installation, appended at the end, naming the
// product and the files and folders its uninstaller removes. CP932, CR LF.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki::Base::Auxiliary {

// Where the record of an installation folder goes: a folder whose path holds
// "data" is cut before its first occurrence, then the file name is added.
std::string GetUninstallRecordPath(const std::string& installDirectory, const std::string& fileName);

// The bytes of one block.
std::string FormatUninstallBlock(const std::string& appName, const std::vector<std::string>& files,
                                 const std::vector<std::string>& folders);

// Appends one block to the file (created when missing) and hides the file.
// False when it cannot be opened; write errors are not reported.
bool AppendUninstallRecord(const std::string& path, const std::string& appName,
                           const std::vector<std::string>& files, const std::vector<std::string>& folders);

}  // namespace Tsumiki::Base::Auxiliary
