/*
 * Maps the platform, version and service-pack text of the running system to a table code. The
 * platform picks Win32s (always 1), the 9x branch or the NT branch, and the VersionTable changes
 * only the newer codes, where the installer table runs higher than setup's. GetOSVersionCode fills
 * an OSVersion from the system and gives 0 when it cannot.
 */
#include "base/auxiliary/version_code.h"

#include "platform/system.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

// The second byte of the service-pack text tells the 95 and 98 releases apart.
char ReleaseLetter(const std::string& servicePack) { return servicePack.size() > 1 ? servicePack[1] : '\0'; }

int WindowsCode(const OSVersion& version, VersionTable table) {
  if (version.major < 4) return 1;
  if (version.major > 4) return table == VersionTable::kInstaller ? 13 : 12;
  char letter = ReleaseLetter(version.servicePack);
  switch (version.minor) {
    // ReleaseLetter reads the second byte, so a service-pack text shorter than two bytes counts as
    // the plain release.
    case 0: return letter == 'B' || letter == 'C' ? 3 : 2;    // 95, OSR2
    case 10: return letter == 'A' ? 5 : 4;                    // 98, 98 SE
    case 90: return 6;                                        // Me
    default: return 1;
  }
}

int NtCode(const OSVersion& version, VersionTable table) {
  const bool installer = table == VersionTable::kInstaller;
  if (version.major <= 4) return 7;
  if (version.major == 5) {
    switch (version.minor) {
      case 0: return 8;   // 2000
      case 1: return 9;   // XP
      case 2: return 10;  // Server 2003, XP x64
      default: return installer ? 13 : 12;
    }
  }
  if (version.major == 6) {
    switch (version.minor) {
      case 0: return 11;                  // Vista
      // Example: 6.1 gives 12 for the installer but 11 for setup, so both stay at 11 or more; 6.0
      // is 11 in both tables.
      case 1: return installer ? 12 : 11;  // 7
      default: return installer ? 13 : 11;
    }
  }
  return installer ? 13 : 12;
}

}  // namespace

int OSVersionCode(const OSVersion& version, VersionTable table) {
  switch (version.platformId) {
    case Platform::kPlatformWin32s: return 1;
    case Platform::kPlatformWindows: return WindowsCode(version, table);
    case Platform::kPlatformNt: return NtCode(version, table);
    // An unknown platform gives 0, the same code as a failed read.
    default: return 0;
  }
}

int GetOSVersionCode(VersionTable table, int& servicePackMajor) {
  // Reset first so the out value is 0 on every failure path.
  servicePackMajor = 0;
  Platform::OSVersionInfo info;
  if (!Platform::GetOSVersionInfo(info)) return 0;
  if (info.extended) servicePackMajor = info.servicePackMajor;
  OSVersion version;
  version.platformId = info.platformId;
  version.major = info.major;
  version.minor = info.minor;
  version.servicePack = info.servicePack;
  return OSVersionCode(version, table);
}

int GetOSVersionCode(VersionTable table) {
  int servicePackMajor = 0;
  return GetOSVersionCode(table, servicePackMajor);
}

}  // namespace Tsumiki::Base::Auxiliary
