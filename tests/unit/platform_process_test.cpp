// The process functions of the platform seam: the program's own path, full
// paths and the current folder, and starting a child in a working folder
// with its exit code and its failures.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/process.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Platform {
namespace {

using Testing::TempTree;

// The child ends with the exit code given as its first argument.
int ExitWithCode(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  records.push_back(GetCurrentDirectory());
  return arguments.empty() ? 0 : std::stoi(arguments[0]);
}
const bool exitModeRegistered = Testing::RegisterChildMode("exit-with-code", ExitWithCode);

std::string Parent(const std::string& path) { return path.substr(0, path.rfind('\\')); }

TEST(PlatformProcess, ModuleFileNameIsTheRunnerItself) {
  std::string path = GetModuleFileName();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[1], ':');
  EXPECT_NE(path.find("unit_tests"), std::string::npos);
  std::uint32_t attributes = GetFileAttributes(path);
  ASSERT_NE(attributes, kInvalidAttributes);
  EXPECT_FALSE(attributes & kAttributeDirectory);
}

TEST(PlatformProcess, FullPathResolvesDotsAgainstTheCurrentFolder) {
  const std::string current = GetCurrentDirectory();
  ASSERT_GE(current.size(), 3u);
  const std::string drive = current.substr(0, 2);
  struct Case {
    std::string name;
    std::string full;
  };
  const std::vector<Case> cases = {
      {".", current},
      {"a\\b\\..\\c", current + "\\a\\c"},
      {"..\\x", Parent(current) + "\\x"},
      {drive + "\\one\\.\\two\\..\\three", drive + "\\one\\three"},
      {drive + "\\one\\..\\..\\up", drive + "\\up"},
      {drive + "/slash/form", drive + "\\slash\\form"},
      {"\\rooted\\name", drive + "\\rooted\\name"},
      {"ソフト\\..\\表", current + "\\表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string full;
    ASSERT_TRUE(GetFullPathName(c.name, full)) << "error " << GetLastError();
    EXPECT_EQ(full, c.full);
  }
  std::string full = "unchanged";
  SetLastError(kErrorSuccess);
  EXPECT_FALSE(GetFullPathName("", full));
  EXPECT_EQ(GetLastError(), kErrorInvalidName);
}

TEST(PlatformProcess, FullPathBeyondMaxPathIsWholeOrRefused) {
  // The ANSI functions of Windows refuse names beyond MAX_PATH; the native
  // port resolves them. Either way the path is never cut short.
  const std::string name = std::string(300, 'n') + "\\file";
  std::string full = "unchanged";
  SetLastError(kErrorSuccess);
  bool resolved = GetFullPathName(name, full);
  if (kIsWin32) {
    EXPECT_FALSE(resolved);
    EXPECT_EQ(GetLastError(), kErrorFilenameExcedRange);
    EXPECT_EQ(full, "unchanged");
  } else {
    EXPECT_TRUE(resolved);
    EXPECT_EQ(full, GetCurrentDirectory() + "\\" + name);
  }
}

TEST(PlatformProcess, CurrentFolderFollowsSetCurrentDirectory) {
  TempTree scratch;
  ASSERT_TRUE(CreateDirectory(scratch.Path("ソフト")));
  Testing::CurrentFolder restore(scratch.Root());  // puts the old folder back at the end
  ASSERT_TRUE(restore.Changed());

  ASSERT_TRUE(SetCurrentDirectory(scratch.Path("ソフト")));
  EXPECT_EQ(GetCurrentDirectory(), scratch.Path("ソフト"));
  ASSERT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectory(), scratch.Root());

  SetLastError(kErrorSuccess);
  EXPECT_FALSE(SetCurrentDirectory(scratch.Path("missing")));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_EQ(GetCurrentDirectory(), scratch.Root());

  // A drive root keeps its backslash.
  const std::string root = scratch.Root().substr(0, 3);
  ASSERT_TRUE(SetCurrentDirectory(root));
  EXPECT_EQ(GetCurrentDirectory(), root);
}

TEST(PlatformProcess, ChildRunsInTheGivenFolderAndReturnsItsExitCode) {
  TempTree scratch;
  ASSERT_TRUE(CreateDirectory(scratch.Path("work")));
  const std::string output = scratch.Path("child.out");
  for (std::uint32_t code : {0u, 1u, 7u, 255u}) {
    SCOPED_TRACE(code);
    std::string line = "\"" + Testing::RunnerPath() + "\" --tsumiki-child=exit-with-code " + output + " " +
                       std::to_string(code);
    Handle process = StartProcess(line, scratch.Path("work"));
    ASSERT_NE(process, nullptr) << "error " << GetLastError();
    std::uint32_t exitCode = 999;
    ASSERT_TRUE(WaitProcess(process, exitCode));
    EXPECT_EQ(exitCode, code);
    // A second wait reads the same code.
    exitCode = 999;
    EXPECT_TRUE(WaitProcess(process, exitCode));
    EXPECT_EQ(exitCode, code);
    CloseProcess(process);
  }
  // The child wrote its current folder, ended by a zero byte.
  EXPECT_EQ(Testing::ReadFileBytes(output), scratch.Path("work") + std::string(1, '\0'));
}

TEST(PlatformProcess, StartFailuresAreReportedNotHidden) {
  TempTree scratch;
  const std::string runner = "\"" + Testing::RunnerPath() + "\" --tsumiki-child=exit-with-code " + scratch.Path("x");
  struct Case {
    const char* label;
    std::string line;
    std::string folder;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"missing program", "\"" + scratch.Path("absent.exe") + "\" a b", "", kErrorFileNotFound},
      {"missing working folder", runner, scratch.Path("missing"), kErrorDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetLastError(kErrorSuccess);
    EXPECT_EQ(StartProcess(c.line, c.folder), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  std::uint32_t exitCode = 0;
  SetLastError(kErrorSuccess);
  EXPECT_FALSE(WaitProcess(nullptr, exitCode));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
  CloseProcess(nullptr);
}

}  // namespace
}  // namespace Tsumiki::Platform
