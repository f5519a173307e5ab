// The native port's DOS attributes (platform/posix/file_attributes.cpp):
// kept in user.DOSATTRIB where Wine and Samba keep them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Testing::Exists;
using Testing::HostPath;
using Testing::TempTree;

// Runs a shell command line on the native port; its exit code.
std::uint32_t RunShell(const std::string& command) {
  Platform::Handle process = Platform::StartProcess("Z:\\bin\\sh -c \"" + command + "\"", std::string());
  if (!process) return 255;
  std::uint32_t exitCode = 255;
  Platform::WaitProcess(process, exitCode);
  Platform::CloseProcess(process);
  return exitCode;
}

TEST(PosixDosAttributes, KeptWhereWineAndSambaKeepThem) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the native port's user.DOSATTRIB";
  if (!Exists("Z:\\usr\\bin\\getfattr") || !Exists("Z:\\usr\\bin\\setfattr"))
    GTEST_SKIP() << "getfattr and setfattr (attr) are not installed";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("a.ini", "x"));
  const std::string file = HostPath(tree.Path("a.ini"));
  const std::string stored = HostPath(tree.Path("stored.txt"));
  using namespace Platform;
  struct Case {
    std::uint32_t set;
    const char* value;  // the extended attribute's text, or none
  };
  const std::vector<Case> cases = {
      {kAttributeHidden, "0x2"},
      {kAttributeHidden | kAttributeSystem, "0x6"},
      {kAttributeNormal, nullptr},
  };
  for (const Case& c : cases) {
    if (!SetFileAttributes(tree.Path("a.ini"), c.set) && GetLastError() == kErrorNotSupported)
      GTEST_SKIP() << "this file system keeps no user extended attributes";
    std::uint32_t exitCode = RunShell("getfattr --only-values -n user.DOSATTRIB '" + file + "' > '" + stored + "'");
    if (c.value) {
      EXPECT_EQ(exitCode, 0u) << c.value;
      EXPECT_EQ(Testing::ReadFileBytes(tree.Path("stored.txt")), c.value);
    } else {
      EXPECT_NE(exitCode, 0u) << "a shown file keeps no value";
    }
  }
  // Set by another program (as Wine does): read as hidden here.
  ASSERT_EQ(RunShell("setfattr -n user.DOSATTRIB -v '\\\"0x22\\\"' '" + file + "'"), 0u);
  EXPECT_TRUE(GetFileAttributes(tree.Path("a.ini")) & kAttributeHidden);
}

}  // namespace
}  // namespace Tsumiki
