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

// Appends one block whole to the file (created when missing), on stable
// storage when it returns, and hides the file. A last line without its CR LF
// gets one first, so the block's header starts a line. False (last error
// set) when the file is not a plain file (a folder, a link), cannot be
// opened, or the block could not be written whole.
bool AppendUninstallRecord(const std::string& path, const std::string& appName,
                           const std::vector<std::string>& files, const std::vector<std::string>& folders);

}  // namespace Tsumiki::Base::Auxiliary
