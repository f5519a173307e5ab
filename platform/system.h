// System queries: drive types, free disk space, the Windows version and the
// local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace Tsumiki::Platform {

// Drive types (DRIVE_*), as GetDriveTypeA reports them.
enum : unsigned {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRamdisk = 6,
};

// GetDriveTypeA of a drive root ("C:\"); kDriveNoRootDir for an empty text
// and for a drive that does not exist. The native port answers, for any path
// that starts with a drive letter, from TSUMIKI_DRIVE_<L>_TYPE (fixed when
// unset) for mapped letters.
unsigned GetDriveType(const std::string& root);

// The bytes free to the calling user on the disk that holds `path` (a
// folder): GetDiskFreeSpaceExA, looked up by name; where that is missing,
// GetDiskFreeSpaceA's clusters, sectors and bytes multiplied in 64 bits.
// False with the last error (kErrorFileNotFound for a missing folder,
// kErrorDirectory for a file, kErrorPathNotFound for an empty text or an
// unknown drive). The native port answers
// TSUMIKI_DRIVE_<L>_FREE for an existing folder on drive L when that is set
// (a decimal count; any other text is refused with kErrorInvalidData), else
// statvfs; UNC names are refused with kErrorBadNetpath.
bool GetDiskFreeSpace(const std::string& path, std::uint64_t& freeBytes);

// OSVERSIONINFO's platform ids (VER_PLATFORM_WIN32*).
enum : std::uint32_t {
  kPlatformWin32s = 0,
  kPlatformWindows = 1,  // Windows 95, 98, Me
  kPlatformNt = 2,
};

// What GetVersionExA reports.
struct OSVersionInfo {
  std::uint32_t platformId = kPlatformWin32s;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::string servicePack;       // szCSDVersion, e.g. "Service Pack 1" or " B"
  bool extended = false;         // the extended structure could be read
  std::uint16_t servicePackMajor = 0;  // only with the extended structure
  std::uint16_t servicePackMinor = 0;
};

// GetVersionExA with the extended structure (156 bytes), else with the plain
// one (148 bytes); false when both fail. The native port reports Windows 7
// SP1, the version Wine reports by default: NT 6.1.7601 "Service Pack 1",
// service pack 1.0 (so programs use the "runas" verb and the shield).
bool GetOSVersionInfo(OSVersionInfo& info);

// The current local time (time and localtime); false when it cannot be had.
bool GetLocalTimeNow(std::tm& local);

}  // namespace Tsumiki::Platform
