// The Windows version as a small code that callers compare by size: 11 or
// more selects the "runas" verb and the shield icon. `installer` and `setup`
// each have their own table of codes.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Base::Auxiliary {

enum class VersionTable { kInstaller, kSetup };

// What the code is made of: GetVersionExA's platform, version and
// service-pack text.
struct OSVersion {
  std::uint32_t platformId = 0;  // Platform::kPlatformWin32s, kPlatformWindows or kPlatformNt
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string servicePack;
};

// The code of a version in the given program's table (a pure function).
int OSVersionCode(const OSVersion& version, VersionTable table);

// The code of the running system; 0 when the version cannot be read.
int GetOSVersionCode(VersionTable table);
// The same, and the service-pack major number (0 when only the short version
// structure could be read).
int GetOSVersionCode(VersionTable table, int& servicePackMajor);

}  // namespace Tsumiki::Base::Auxiliary
