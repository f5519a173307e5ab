// The native port's shell (platform/posix/shell.cpp): special folders from
// HOME, the XDG variables and the registry file; documents opened only
// through xdg-open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/auxiliary/shell_helpers.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Base::Auxiliary::GetSpecialFolderPath;
using Base::Auxiliary::ShellOpen;
using Testing::HostPath;
using Testing::ScopedVariable;
using Testing::TempTree;

TEST(PosixSpecialFolder, HomeAndXdgFoldersUnlessTheRegistryFileSetsThem) {
  // The expected Z: paths below hold only where HOME and the XDG variables decide the folders, so
  // the Win32 build skips instead of comparing against them.
  if (Platform::kIsWin32) GTEST_SKIP() << "the native port's folders come from HOME and XDG variables";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  // The file sets only AppData under Shell Folders. In the registry case, Desktop and Programs
  // still fall back to the HOME-based folders while AppData takes the file's value.
  ASSERT_TRUE(tree.WriteFile("set.reg",
                             "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
                             "\"AppData\"=\"C:\\\\Users\\\\me\\\\AppData\"\r\n"));
  struct Case {
    const char* what;
    const char* registry;
    const char* configHome;
    const char* dataHome;
    std::string desktop, appData, programs;
  };
  // Traced: HOME /home/tester maps to Z:\home\tester. XDG_CONFIG_HOME /xdg/config becomes
  // Z:\xdg\config. Programs is the data folder plus applications. Relative XDG values give the
  // same result as unset ones.
  const std::vector<Case> cases = {
      {"below HOME", nullptr, nullptr, nullptr, "Z:\\home\\tester\\Desktop", "Z:\\home\\tester\\.config",
       "Z:\\home\\tester\\.local\\share\\applications"},
      {"XDG folders", nullptr, "/xdg/config", "/xdg/data", "Z:\\home\\tester\\Desktop", "Z:\\xdg\\config",
       "Z:\\xdg\\data\\applications"},
      {"relative XDG folders are ignored", nullptr, "rel/config", "rel/data", "Z:\\home\\tester\\Desktop",
       "Z:\\home\\tester\\.config", "Z:\\home\\tester\\.local\\share\\applications"},
      {"the registry file's value", "set.reg", nullptr, nullptr, "Z:\\home\\tester\\Desktop", "C:\\Users\\me\\AppData",
       "Z:\\home\\tester\\.local\\share\\applications"},
  };
  // HOME is set once for all cases. The per-iteration ScopedVariables restore their variables at
  // the end of each iteration, so no case carries XDG or registry settings into the next.
  ScopedVariable home("HOME", "/home/tester");
  for (const Case& c : cases) {
    // Cases without a registry file point at none.reg, which is never written. TSUMIKI_REGISTRY is
    // therefore always set, and a registry file from the test machine cannot supply values.
    std::string registryPath = c.registry ? HostPath(tree.Path(c.registry)) : HostPath(tree.Path("none.reg"));
    ScopedVariable registry("TSUMIKI_REGISTRY", registryPath.c_str());
    ScopedVariable config("XDG_CONFIG_HOME", c.configHome);
    ScopedVariable data("XDG_DATA_HOME", c.dataHome);
    // Both desktop identifiers are expected to give the same HOME-based folder in every case.
    EXPECT_EQ(GetSpecialFolderPath(Platform::kCsidlDesktopDirectory), c.desktop) << c.what;
    EXPECT_EQ(GetSpecialFolderPath(Platform::kCsidlDesktop), c.desktop) << c.what;
    EXPECT_EQ(GetSpecialFolderPath(Platform::kCsidlAppData), c.appData) << c.what;
    EXPECT_EQ(GetSpecialFolderPath(Platform::kCsidlPrograms), c.programs) << c.what;
  }
}

TEST(PosixShellOpen, WithoutAnOpenerOrForAnUnknownVerbNothingOpens) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the native port opens documents with xdg-open";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("readme.txt", "text"));
  // The print verb is refused before PATH is narrowed, so this result does not depend on whether
  // an opener can be found.
  EXPECT_EQ(Platform::ShellOpenDocument(nullptr, "print", tree.Path("readme.txt")), 31);
  // PATH now holds only the temp root, which contains no xdg-open, so ShellOpen has no opener to
  // run and must report failure.
  ScopedVariable path("PATH", HostPath(tree.Root()).c_str());
  EXPECT_FALSE(ShellOpen(nullptr, tree.Path("readme.txt"), "edit"));
  // An empty verb gets the same 31 as print.
  EXPECT_EQ(Platform::ShellOpenDocument(nullptr, "", tree.Path("readme.txt")), 31);
}

}  // namespace
}  // namespace Tsumiki
