// The Windows version codes of both programs' tables, and the code of the
// system the tests run on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/auxiliary/version_code.h"
#include "platform/system.h"
#include "platform/types.h"

namespace Tsumiki {
namespace {

using Base::Auxiliary::GetOSVersionCode;
using Base::Auxiliary::OSVersion;
using Base::Auxiliary::OSVersionCode;
using Base::Auxiliary::VersionTable;

// One system description and the codes each table should give it. For platform 1, only the second
// byte of servicePack picks a 95 or 98 release: " B" gives 3, while "B " gives 2.
struct VersionCase {
  const char* what;
  std::uint32_t platformId, major, minor;
  std::string servicePack;
  int installer, setup;
};

// Where the tables part: for NT 6.1 to 6.3, setup stays at 11 while the installer gives 12 or 13.
// For NT 5 minors above 2, NT 7, 10 and Windows above 4, the installer gives 13 and setup 12.
// Platform 3 and unknown platforms give 0 in both.
TEST(OSVersionCode, BothTables) {
  const std::vector<VersionCase> cases = {
      {"Win32s", 0, 3, 10, "", 1, 1},
      {"Win32s, any version", 0, 9, 9, "x", 1, 1},
      {"95", 1, 4, 0, "", 2, 2},
      {"95 with an unknown release letter", 1, 4, 0, " A", 2, 2},
      {"95 OSR2 (B)", 1, 4, 0, " B", 3, 3},
      {"95 OSR2.5 (C)", 1, 4, 0, " C", 3, 3},
      {"95: only the second byte counts", 1, 4, 0, "B ", 2, 2},
      {"95: the letter is case-sensitive", 1, 4, 0, " b", 2, 2},
      {"98", 1, 4, 10, "", 4, 4},
      {"98 SE (A)", 1, 4, 10, " A", 5, 5},
      {"98 with a one-byte text", 1, 4, 10, "A", 4, 4},
      {"98 with B", 1, 4, 10, " B", 4, 4},
      {"Me", 1, 4, 90, "", 6, 6},
      {"Windows 4.x, another minor", 1, 4, 3, "", 1, 1},
      {"Windows below 4", 1, 3, 95, "", 1, 1},
      {"Windows above 4", 1, 5, 0, "", 13, 12},
      {"NT 3.51", 2, 3, 51, "", 7, 7},
      {"NT 4.0", 2, 4, 0, "Service Pack 6", 7, 7},
      {"2000", 2, 5, 0, "", 8, 8},
      {"XP", 2, 5, 1, "Service Pack 3", 9, 9},
      {"Server 2003", 2, 5, 2, "", 10, 10},
      {"NT 5.x, another minor", 2, 5, 3, "", 13, 12},
      {"Vista", 2, 6, 0, "", 11, 11},
      {"7", 2, 6, 1, "Service Pack 1", 12, 11},
      {"8", 2, 6, 2, "", 13, 11},
      {"8.1", 2, 6, 3, "", 13, 11},
      {"10", 2, 10, 0, "", 13, 12},
      {"NT 7", 2, 7, 0, "", 13, 12},
      {"CE (3)", 3, 6, 0, "", 0, 0},
      {"an unknown platform", 0xFFFFFFFF, 6, 1, "", 0, 0},
  };
  // Each case sets only the four fields the cases vary; every other OSVersion field keeps its
  // default.
  for (const VersionCase& c : cases) {
    OSVersion version;
    version.platformId = c.platformId;
    version.major = c.major;
    version.minor = c.minor;
    version.servicePack = c.servicePack;
    EXPECT_EQ(OSVersionCode(version, VersionTable::kInstaller), c.installer) << c.what << " (installer)";
    EXPECT_EQ(OSVersionCode(version, VersionTable::kSetup), c.setup) << c.what << " (setup)";
    // Both tables ask for elevation on the same systems.
    EXPECT_EQ(c.installer >= 11, c.setup >= 11) << c.what;
  }
}

// GetOSVersionCode, through both overloads and both tables, must agree with OSVersionCode applied
// to the version the platform reports.
TEST(GetOSVersionCode, RunningSystemMatchesItsReportedVersion) {
  Platform::OSVersionInfo info;
  ASSERT_TRUE(Platform::GetOSVersionInfo(info));
  OSVersion version;
  version.platformId = info.platformId;
  version.major = info.major;
  version.minor = info.minor;
  version.servicePack = info.servicePack;
  // Starts at -1, so the check below shows the two-argument overload writes it: the service pack's
  // major number when the platform gives extended data, else 0.
  int servicePackMajor = -1;
  for (VersionTable table : {VersionTable::kInstaller, VersionTable::kSetup}) {
    EXPECT_EQ(GetOSVersionCode(table), OSVersionCode(version, table));
    EXPECT_EQ(GetOSVersionCode(table, servicePackMajor), OSVersionCode(version, table));
    EXPECT_EQ(servicePackMajor, info.extended ? info.servicePackMajor : 0);
  }
}

// Builds other than Win32 report a fixed NT 6.1, build 7601, Service Pack 1. The tables map it as
// in the "7" case above: 12 for the installer and 11 for setup.
TEST(PosixOSVersion, NativePortReportsWindows7ServicePack1) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the native port's fixed version";
  Platform::OSVersionInfo info;
  ASSERT_TRUE(Platform::GetOSVersionInfo(info));
  EXPECT_EQ(info.platformId, 2u);
  EXPECT_EQ(info.major, 6u);
  EXPECT_EQ(info.minor, 1u);
  EXPECT_EQ(info.build, 7601u);
  EXPECT_EQ(info.servicePack, "Service Pack 1");
  // Starts at 0, not the expected 1, so the check proves the overload writes the major number.
  int servicePackMajor = 0;
  EXPECT_EQ(GetOSVersionCode(VersionTable::kInstaller, servicePackMajor), 12);
  EXPECT_EQ(servicePackMajor, 1);
  EXPECT_EQ(GetOSVersionCode(VersionTable::kSetup), 11);
}

}  // namespace
}  // namespace Tsumiki
