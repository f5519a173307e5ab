/*
 * System queries in Windows form: the drive type from a drive letter, free disk space from statvfs
 * with a per-drive environment override, a fixed OS version and the local time.
 */
#include "platform/system.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/error.h"
#include "platform/posix/host_path.h"
#include "platform/types.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// The drive letter that a path is on: its own, or the current folder's.
char DriveLetterOf(const std::string& path) {
  std::optional<std::string> absolute = AbsoluteWindowsPathUtf8(path);
  // An absolute form without a drive letter gives 0, and then no override applies.
  if (!absolute || absolute->size() < 2 || (*absolute)[1] != ':') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>((*absolute)[0])));
}

// A decimal byte count: digits only, no overflow.
bool ParseByteCount(const char* text, std::uint64_t& value) {
  if (!text || !*text) return false;
  value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    std::uint64_t digit = static_cast<std::uint64_t>(*c - '0');
    // Checked before the multiply: 18446744073709551616, one past the largest value, fails at its
    // last digit instead of wrapping.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace

unsigned GetDriveType(const std::string& root) {
  // As Wine answers: any path that starts with a drive letter gives that drive's type.
  bool hasDrive = root.size() >= 2 && std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':';
  return hasDrive ? DriveType(root[0]) : kDriveNoRootDir;
}

bool GetDiskFreeSpace(const std::string& path, std::uint64_t& freeBytes) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return false;
  struct statvfs disk;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return FailWith(errno == ENOTDIR ? kErrorPathNotFound : Win32ErrorFromErrno(errno));
  if (!S_ISDIR(info.st_mode)) return FailWith(kErrorDirectory);
  if (statvfs(host->c_str(), &disk) != 0) return FailWithErrno();
  // The override is read only after the path proved to be an existing folder; for drive c it is
  // TSUMIKI_DRIVE_C_FREE, and a value that is not plain digits fails with invalid data instead of
  // falling back to the disk.
  char letter = DriveLetterOf(path);
  if (letter) {
    std::string variable = std::string("TSUMIKI_DRIVE_") + letter + "_FREE";
    if (const char* fixed = std::getenv(variable.c_str())) {
      std::uint64_t value = 0;
      if (!ParseByteCount(fixed, value)) return FailWith(kErrorInvalidData);
      freeBytes = value;
      return true;
    }
  }
  // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000.
  freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * static_cast<std::uint64_t>(disk.f_frsize);
  return true;
}

bool GetOSVersionInfo(OSVersionInfo& info) {
  // Every field is reset first; the values filled in are the same whatever the host is.
  info = OSVersionInfo();
  info.platformId = kPlatformNt;
  info.major = 6;
  info.minor = 1;
  info.build = 7601;
  info.servicePack = "Service Pack 1";
  info.extended = true;
  info.servicePackMajor = 1;
  info.servicePackMinor = 0;
  return true;
}

bool GetLocalTimeNow(std::tm& local) {
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return FailWithErrno();
  if (!localtime_r(&now, &local)) return FailWithErrno();
  return true;
}

}  // namespace Tsumiki::Platform
