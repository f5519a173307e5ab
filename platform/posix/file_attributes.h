// DOS attributes of host files: the directory, device and read-only bits
// from the mode, hidden/system/archive from the user.DOSATTRIB extended attribute
// (as Samba and Wine keep them); dot-files read as hidden, as under Wine.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace Tsumiki::Platform::Posix {

std::uint32_t AttributesOf(const std::string& hostPath, const std::string& name, const struct stat& info);

// Stores the attribute bits that the mode cannot hold; false with the last
// error when the file system refuses extended attributes.
bool StoreDosAttributes(const std::string& hostPath, std::uint32_t attributes);

// A host time as a FILETIME count (100 ns since 1601).
std::uint64_t FileTimeOf(const struct timespec& time);

}  // namespace Tsumiki::Platform::Posix
