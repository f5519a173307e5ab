// The native port's drives (platform/posix/system.cpp): the free-space
// figure and the drive type set for a mapped drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/auxiliary/shell_helpers.h"
#include "platform/system.h"
#include "platform/types.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Base::Auxiliary::GetDiskFreeBytes;
using Testing::CurrentFolder;
using Testing::HostPath;
using Testing::ScopedVariable;
using Testing::TempTree;

TEST(PosixDiskFree, FixedFigureOfADriveAndTheErrorsAroundIt) {
  if (Platform::kIsWin32) GTEST_SKIP() << "TSUMIKI_DRIVE_<L>_FREE is the native port's";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("sub"));
  ScopedVariable drive("TSUMIKI_DRIVE_Q", HostPath(tree.Root()).c_str());
  struct Case {
    const char* what;
    const char* fixed;  // TSUMIKI_DRIVE_Q_FREE, or none
    std::string path;
    std::uint64_t expected;
  };
  // Only a whole decimal that fits in 64 bits is taken as the figure. 12abc, -5, the empty string
  // and 18446744073709551616 (one past the 64-bit maximum) all read as 0. So does a folder that
  // does not exist, even with a valid figure.
  const std::vector<Case> cases = {
      {"the fixed figure at the root", "123456789012", "Q:\\", 123456789012ull},
      {"the same in a folder of the drive", "123456789012", "Q:\\sub", 123456789012ull},
      {"beyond 32 bits", "18446744073709551615", "Q:\\", 18446744073709551615ull},
      {"zero", "0", "Q:\\", 0},
      {"a missing folder still fails", "5", "Q:\\missing", 0},
      {"not a number", "12abc", "Q:\\", 0},
      {"a negative number", "-5", "Q:\\", 0},
      {"too large for 64 bits", "18446744073709551616", "Q:\\", 0},
      {"empty", "", "Q:\\", 0},
  };
  for (const Case& c : cases) {
    // Each iteration's object puts back the earlier value when it goes out of scope, so cases do
    // not depend on their order.
    ScopedVariable fixed("TSUMIKI_DRIVE_Q_FREE", c.fixed);
    EXPECT_EQ(GetDiskFreeBytes(c.path), c.expected) << c.what;
  }
  {
    ScopedVariable fixed("TSUMIKI_DRIVE_Q_FREE", "4242");
    // After changing into Q:\sub, "." is a relative name on drive Q, so the fixed 4242 applies to
    // it.
    CurrentFolder current("Q:\\sub");
    ASSERT_TRUE(current.Changed());
    EXPECT_EQ(GetDiskFreeBytes("."), 4242u) << "a relative name is on the current drive";
  }
  // With the figure removed, Q and Z are answered by the real file system, so only a nonzero
  // result is checked and not an exact number.
  ScopedVariable noFigure("TSUMIKI_DRIVE_Q_FREE", nullptr);
  EXPECT_GT(GetDiskFreeBytes("Q:\\"), 0u) << "without a figure the file system answers";
  EXPECT_GT(GetDiskFreeBytes("Z:\\"), 0u);
  std::uint64_t freeBytes = 0;
  // A UNC root has no drive letter. The call fails and leaves kErrorBadNetpath as the last error.
  EXPECT_FALSE(Platform::GetDiskFreeSpace("\\\\server\\share\\", freeBytes));
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorBadNetpath);
}

TEST(PosixDriveType, FromTheDriveTypeVariable) {
  if (Platform::kIsWin32) GTEST_SKIP() << "TSUMIKI_DRIVE_<L>_TYPE is the native port's";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ScopedVariable drive("TSUMIKI_DRIVE_Q", HostPath(tree.Root()).c_str());
  struct Case {
    const char* type;
    unsigned expected;
  };
  // An unset TSUMIKI_DRIVE_Q_TYPE reads as a fixed drive, the same as the explicit "fixed".
  const std::vector<Case> cases = {
      {nullptr, Platform::kDriveFixed},           {"fixed", Platform::kDriveFixed},
      {"removable", Platform::kDriveRemovable},  {"cdrom", Platform::kDriveCdrom},
      {"remote", Platform::kDriveRemote},        {"ramdisk", Platform::kDriveRamdisk},
  };
  for (const Case& c : cases) {
    ScopedVariable type("TSUMIKI_DRIVE_Q_TYPE", c.type);
    // The message prints "unset" for the null case, since streaming a null char pointer would be
    // undefined behaviour.
    EXPECT_EQ(Platform::GetDriveType("Q:\\"), c.expected) << (c.type ? c.type : "unset");
  }
}

}  // namespace
}  // namespace Tsumiki
