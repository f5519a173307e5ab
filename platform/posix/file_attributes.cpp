/*
 * Derives DOS attribute bits for a host file from its stat mode, a stored extended attribute and
 * its name, stores the hidden and system bits back into that attribute, and converts host
 * timestamps to FILETIME counts.
 */
#include "platform/posix/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/error.h"
#include "platform/types.h"

namespace Tsumiki::Platform::Posix {

namespace {
constexpr const char* kDosAttributeName = "user.DOSATTRIB";
// Only these bits travel through the extended attribute; any other bit in a stored value is masked
// off both when read and when written.
constexpr std::uint32_t kStoredBits = kAttributeHidden | kAttributeSystem;
}

std::uint32_t AttributesOf(const std::string& hostPath, const std::string& name, const struct stat& info) {
  // Archive is the default for regular files and links; a directory or device replaces it rather
  // than adding to it.
  std::uint32_t attributes = kAttributeArchive;
  if (S_ISDIR(info.st_mode)) {
    attributes = kAttributeDirectory;
  } else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    // A FIFO, device or socket is no file to copy: it reads as a device.
    attributes = kAttributeDevice;
  }
  if (!S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR)) attributes |= kAttributeReadonly;
  char text[64] = {};
  // At most 63 bytes are read so the terminator always fits. A missing attribute or any error
  // gives a length of 0 or less and leaves only the mode-derived bits.
  ssize_t length = getxattr(hostPath.c_str(), kDosAttributeName, text, sizeof text - 1);
  if (length > 0) {
    text[length] = 0;
    // Base 0 accepts the "0x" form that StoreDosAttributes writes.
    std::uint32_t stored = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
    attributes |= stored & kStoredBits;
  }
  // For example, ".profile" reads as hidden, while "." (size 1) and ".." do not.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kAttributeHidden;
  return attributes;
}

bool StoreDosAttributes(const std::string& hostPath, std::uint32_t attributes) {
  std::uint32_t stored = attributes & kStoredBits;
  if (!stored) {
    if (removexattr(hostPath.c_str(), kDosAttributeName) != 0 && errno != ENODATA) return FailWithErrno();
    return true;
  }
  char text[16];
  // The value is written without its NUL, since length excludes it; AttributesOf adds its own
  // terminator.
  int length = std::snprintf(text, sizeof text, "0x%x", stored);
  if (setxattr(hostPath.c_str(), kDosAttributeName, text, length, 0) != 0) return FailWithErrno();
  return true;
}

std::uint64_t FileTimeOf(const struct timespec& time) {
  constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
  // For example, tv_sec 0 and tv_nsec 500 give 116444736000000000 + 5 = 116444736000000005; any
  // remainder under 100 ns is dropped.
  return (static_cast<std::uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
         static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

}  // namespace Tsumiki::Platform::Posix
