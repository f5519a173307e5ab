// The single-instance guard: the name made of the program path, and what a
// second process of the same program file sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "base/thread/single_app.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Base::AppFrame::CSingleApp;
using Base::AppFrame::SingleInstanceName;

// Child: builds the guard and reports the first-instance flag.
int SingleAppMode(const std::vector<std::string>&, std::vector<std::string>& records) {
  CSingleApp guard;
  records.push_back(guard.IsFirstInstance() ? "first" : "second");
  records.push_back(Platform::GetModuleFileName());
  return 0;
}

const bool registered = Testing::RegisterChildMode("single-app", SingleAppMode);

// What a child started with the given program token (the runner when empty) sees.
std::string ChildSees(const std::string& programToken = "") {
  Testing::ChildResult child = Testing::RunChild("single-app", "", programToken);
  if (!child.started || child.exitCode != 0 || child.records.empty()) return "child failed";
  return child.records[0];
}

TEST(SingleInstanceName, SlashesAndUpperCaseWithDoubleByteCharactersWhole) {
  struct Case {
    const char* what;
    std::string path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the plain example", "C:\\Dist\\setup.exe", "C:/DIST/SETUP.EXE"},
      {"already upper case", "C:\\DIST\\SETUP.EXE", "C:/DIST/SETUP.EXE"},
      // "ソフト": 83 5C, 83 74, 83 67; second bytes 5C and 74 ("\" and "t") stay.
      {"second bytes are neither separators nor letters", "C:\\\x83\x5C\x83\x74\x83\x67\\setup.exe",
       "C:/\x83\x5C\x83\x74\x83\x67/SETUP.EXE"},
      // "ャ" is 83 61: its second byte is a lower-case "a" in ASCII.
      {"a second byte like a lower-case letter", "D:\\g\x83\x61me\\a.exe", "D:/G\x83\x61ME/A.EXE"},
      {"forward slashes kept", "C:/Dist/setup.exe", "C:/DIST/SETUP.EXE"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleInstanceName(c.path), c.expected) << c.what;
}

TEST(SingleInstanceName, SameProgramInOtherCaseMatchesOtherFolderDoesNot) {
  const std::string name = SingleInstanceName("C:\\Dist\\setup.exe");
  EXPECT_EQ(SingleInstanceName("c:\\DIST\\Setup.EXE"), name);
  EXPECT_NE(SingleInstanceName("C:\\Dist2\\setup.exe"), name);
  EXPECT_NE(SingleInstanceName("D:\\Dist\\setup.exe"), name);
}

TEST(SingleInstanceName, LongPathsStayDistinctAndFitTheNameLimit) {
  const std::string folder = "C:\\" + std::string(250, 'd') + "\\";
  struct Case {
    const char* what;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"259 bytes, the longest kept whole", "C:\\" + std::string(248, 'a') + "\\setup.exe"},
      {"260 bytes", folder + "setupA.exe"},
      {"260 bytes, differing at the end", folder + "setupB.exe"},
      {"far longer", folder + std::string(400, 'x') + "\\setup.exe"},
      {"a double-byte character across the cut", folder + std::string(1, 'y') + "\x83\x5C\x83\x5C" + "\\s.exe"},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    std::string name = SingleInstanceName(c.path);
    if (c.path.size() < 260) {
      EXPECT_EQ(name.size(), c.path.size()) << c.what;
    }
    EXPECT_LE(name.size(), 259u) << c.what;
    // Upper case and slashes still apply, and other letter case is the same program.
    EXPECT_EQ(name.find('\\'), std::string::npos) << c.what;
    EXPECT_EQ(SingleInstanceName(Base::Auxiliary::ToUpperText(c.path)), name) << c.what;
    for (const std::string& earlier : names) EXPECT_NE(name, earlier) << c.what;
    names.push_back(name);
  }
}

TEST(CSingleApp, SecondInstanceOfTheSameProgramSeesTheFirst) {
  {
    CSingleApp guard;
    ASSERT_TRUE(guard.IsFirstInstance()) << "another run of this test program holds the guard";
    EXPECT_EQ(ChildSees(), "second");
    // The guard of a second instance in the same process sees the first too.
    CSingleApp again;
    EXPECT_FALSE(again.IsFirstInstance());
  }
  // Destroyed: the name is free, the next instance is first.
  EXPECT_EQ(ChildSees(), "first");
}

TEST(CSingleApp, CopyInAnotherFolderIsAnotherProgram) {
  Testing::TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  const std::string copy = tree.Path(Platform::kIsWin32 ? "runner.exe" : "runner");
  ASSERT_TRUE(tree.CopyRunner(Platform::kIsWin32 ? "runner.exe" : "runner"));
  CSingleApp guard;
  ASSERT_TRUE(guard.IsFirstInstance());
  EXPECT_EQ(ChildSees("\"" + copy + "\""), "first");
}

TEST(Win32SingleApp, ProgramStartedInOtherLetterCaseIsTheSameProgram) {
  if (!Platform::kIsWin32) GTEST_SKIP() << "POSIX file names are case-sensitive";
  CSingleApp guard;
  ASSERT_TRUE(guard.IsFirstInstance());
  EXPECT_EQ(ChildSees("\"" + Base::Auxiliary::ToUpperText(Testing::RunnerPath()) + "\""), "second");
  EXPECT_EQ(ChildSees("\"" + Base::Auxiliary::ToLowerText(Testing::RunnerPath()) + "\""), "second");
}

}  // namespace
}  // namespace Tsumiki
