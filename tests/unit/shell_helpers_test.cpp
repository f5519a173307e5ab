// Shell and system helpers: folders made and removed, free disk space, drive
// types, special folders, programs started through the shell or from a
// command line, documents opened, and the local time.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using namespace Base::Auxiliary;
using Testing::CurrentFolder;
using Testing::Exists;
using Testing::IsFolder;
using Testing::NamesIn;
using Testing::ScopedVariable;
using Testing::TempTree;

// The records a child wrote into its output file (zero-ended each).
std::vector<std::string> RecordsIn(const std::string& path) {
  // Splits the file at each zero byte. Bytes after the last zero are dropped, so "a\0b\0c" gives
  // "a" and "b", and a record still being written is not returned.
  std::string bytes = Testing::ReadFileBytes(path);
  std::vector<std::string> records;
  std::size_t start = 0;
  // start moves to one past each zero found, so an empty record between two zeros comes back as an
  // empty string.
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    records.push_back(bytes.substr(start, end - start));
  return records;
}

// Polls for a child's output file; its records, or none after 20 seconds.
std::vector<std::string> AwaitRecords(const std::string& path) {
  // 2000 reads 10 ms apart make up the 20 seconds. The first non-empty read returns, which may
  // come before the child has written all its records.
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::string> records = RecordsIn(path);
    if (!records.empty()) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// The runner's file name, as the runner copies in a tree are named.
std::string RunnerCopyName(const std::string& base) { return Platform::kIsWin32 ? base + ".exe" : base; }

// ---------------------------------------------------------------------------
// Folders.

TEST(CreateDirectoryTree, MakesMissingAncestorsAndTakesExistingFolders) {
  // The cases run in order on one tree: "a folder that exists" reuses what "three new levels"
  // made, and the names check at the end sees every case's folders.
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("file", "x"));
  struct Case {
    const char* what;
    std::string path;
    bool expected;
    std::vector<std::string> made;
  };
  // Forward slashes and doubled backslashes act as separators, and a trailing backslash adds no
  // empty level. A path below a file fails, and so does an empty path.
  const std::vector<Case> cases = {
      {"three new levels", tree.Path("a\\b\\c"), true, {"a", "a\\b", "a\\b\\c"}},
      {"a folder that exists", tree.Path("a\\b"), true, {"a\\b"}},
      {"the tree's own root", tree.Root(), true, {}},
      {"a trailing backslash", tree.Path("t\\u\\"), true, {"t", "t\\u"}},
      {"forward slashes", tree.Path("f/g/h"), true, {"f", "f\\g", "f\\g\\h"}},
      {"doubled backslashes", tree.Path("d\\\\e"), true, {"d", "d\\e"}},
      // "ソ" 83 5C and "ト" 83 67: the second byte 5C is no separator.
      {"double-byte names", tree.Path("\x83\x5C\\\x83\x67\x83\x5C"), true, {"\x83\x5C", "\x83\x5C\\\x83\x67\x83\x5C"}},
      {"below a file", tree.Path("file\\sub"), false, {}},
      {"empty", "", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateDirectoryTree(c.path), c.expected) << c.what;
    for (const std::string& folder : c.made) EXPECT_TRUE(IsFolder(tree.Path(folder))) << c.what << ": " << folder;
  }
  // Nothing else was made: no folder from a lead byte split off its second byte.
  EXPECT_EQ(NamesIn(tree.Root()), (std::set<std::string>{"a", "d", "f", "file", "t", "\x83\x5C"}));
}

TEST(CreateDirectoryTree, ClimbEndsAtTheDriveAndRelativeNamesUseTheCurrentFolder) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  // The drive root already exists, so the climb stops there and succeeds.
  EXPECT_TRUE(CreateDirectoryTree(GetDriveRoot(tree.Root())));
  {
    ScopedVariable unmapped("TSUMIKI_DRIVE_Q", nullptr);
    EXPECT_FALSE(CreateDirectoryTree("Q:\\missing\\drive"));
  }
  // From here on the tree root is the current folder, so "rel\a\b" is made inside the tree.
  CurrentFolder current(tree.Root());
  ASSERT_TRUE(current.Changed());
  EXPECT_TRUE(CreateDirectoryTree("rel\\a\\b"));
  EXPECT_TRUE(IsFolder(tree.Path("rel\\a\\b")));
}

// Makes one level only. The "exists" case reuses the first case's folder, and a missing parent
// fails.
TEST(CreateOneDirectory, NewExistingMissingParentAndEmpty) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  struct Case {
    const char* what;
    std::string path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"new", tree.Path("one"), true},
      {"exists", tree.Path("one"), true},
      {"parent missing", tree.Path("none\\two"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateOneDirectory(c.path), c.expected) << c.what;
  // The failed call made no parent along the way.
  EXPECT_FALSE(IsFolder(tree.Path("none")));
}

TEST(RemoveEmptyDirectory, OnlyEmptyFoldersGoByFullOrRelativeName) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("empty"));
  ASSERT_TRUE(tree.MakeFolder("relative"));
  ASSERT_TRUE(tree.WriteFile("full\\file", "x"));
  // Makes the relative name "relative" resolve to a folder in the tree.
  CurrentFolder current(tree.Root());
  struct Case {
    const char* what;
    std::string path;
    bool expected;
    std::string folder;  // in the tree; gone after a removal, kept otherwise
  };
  const std::vector<Case> cases = {
      {"empty, full name", tree.Path("empty"), true, "empty"},
      {"empty, relative name", "relative", true, "relative"},
      {"not empty", tree.Path("full"), false, "full"},
      {"missing", tree.Path("missing"), false, "missing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveEmptyDirectory(c.path), c.expected) << c.what;
    // Only a removal is checked for absence; the refused "full" must keep its file, as the last
    // check shows.
    if (c.expected) {
      EXPECT_FALSE(Exists(tree.Path(c.folder))) << c.what;
    }
  }
  EXPECT_TRUE(Exists(tree.Path("full\\file")));
}

// ---------------------------------------------------------------------------
// The hidden attribute that bookkeeping files and their folder get.

TEST(HiddenAttribute, SetAndReadBackOnFilesAndFolders) {
  // The cases set bits in turn on the same file and folder, so each case also clears what the
  // earlier one set. kAttributeNormal reads back as no bits for a file and as only the directory
  // bit for a folder.
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("Information.reg", "x"));
  ASSERT_TRUE(tree.MakeFolder("SetupInformation"));
  using namespace Platform;
  struct Case {
    const char* what;
    std::string name;
    std::uint32_t set;
    std::uint32_t expected;  // of the bits hidden, system, read-only, directory
  };
  const std::vector<Case> cases = {
      {"a hidden file", "Information.reg", kAttributeHidden, kAttributeHidden},
      {"hidden and system", "Information.reg", kAttributeHidden | kAttributeSystem, kAttributeHidden | kAttributeSystem},
      {"hidden and read-only", "Information.reg", kAttributeHidden | kAttributeReadonly,
       kAttributeHidden | kAttributeReadonly},
      {"shown again", "Information.reg", kAttributeNormal, 0},
      {"a hidden folder", "SetupInformation", kAttributeHidden, kAttributeHidden | kAttributeDirectory},
      {"the folder shown again", "SetupInformation", kAttributeNormal, kAttributeDirectory},
  };
  // Only these four bits are compared; any other bits the file system reports are masked off.
  const std::uint32_t mask = kAttributeHidden | kAttributeSystem | kAttributeReadonly | kAttributeDirectory;
  for (const Case& c : cases) {
    if (!SetFileAttributes(tree.Path(c.name), c.set)) {
      if (!kIsWin32 && GetLastError() == kErrorNotSupported)
        GTEST_SKIP() << "this file system keeps no user extended attributes";
      // A failing case reports its error, and the rest still run.
      ADD_FAILURE() << c.what << ": error " << GetLastError();
      continue;
    }
    EXPECT_EQ(GetFileAttributes(tree.Path(c.name)) & mask, c.expected) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Free disk space and drive types.

// A path of exactly `length` bytes that names the folder `folder` of the tree
// through "." parts.
std::string PathOfLength(const TempTree& tree, std::size_t length) {
  // head is the root plus one backslash. The folder part, "a\" or "ab\", is chosen by the parity
  // of what is left, so that ".\" pairs fill the path exactly. With a 20-byte head and a length of
  // 259, 239 bytes remain, which is odd, so "ab\" takes 3 and 118 pairs take 236. length must
  // exceed head's size for the subtraction.
  std::string head = tree.Root() + "\\";
  std::string folder = (length - head.size()) % 2 ? "ab\\" : "a\\";
  std::string path = head + folder;
  while (path.size() < length) path += ".\\";
  return path;
}

// Expects free bytes above zero for an existing folder whose path fits in 259 bytes. Expects zero
// for longer paths, missing folders, files and the empty path.
TEST(GetDiskFreeBytes, FolderOnADiskAndThe260ByteBuffer) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("a"));
  ASSERT_TRUE(tree.MakeFolder("ab"));
  ASSERT_TRUE(tree.WriteFile("file", "x"));
  // Both lengths come out exact, so the boundary cases test what their labels say.
  ASSERT_EQ(PathOfLength(tree, 259).size(), 259u);
  ASSERT_EQ(PathOfLength(tree, 260).size(), 260u);
  struct Case {
    const char* what;
    std::string path;
    bool some;
  };
  const std::vector<Case> cases = {
      {"the drive root", GetDriveRoot(tree.Root()), true},
      {"a folder", tree.Root(), true},
      {"259 bytes: fits the buffer", PathOfLength(tree, 259), true},
      {"260 bytes: refused", PathOfLength(tree, 260), false},
      {"far longer: refused", PathOfLength(tree, 600), false},
      {"a missing folder", tree.Path("missing\\"), false},
      {"a file", tree.Path("file"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    if (c.some) {
      EXPECT_GT(GetDiskFreeBytes(c.path), 0u) << c.what << " (" << c.path.size() << " bytes)";
    } else {
      EXPECT_EQ(GetDiskFreeBytes(c.path), 0u) << c.what << " (" << c.path.size() << " bytes)";
    }
  }
}

// Drive letters match in either case and with or without the backslash; an unmapped letter and an
// empty root give kDriveNoRootDir.
TEST(DriveType, FixedDriveAndMissingDrive) {
  ScopedVariable unmapped("TSUMIKI_DRIVE_Q", nullptr);
  struct Case {
    std::string root;
    unsigned expected;
  };
  const std::vector<Case> cases = {
      {"Z:\\", Platform::kDriveFixed},
      {"z:\\", Platform::kDriveFixed},
      {"Z:", Platform::kDriveFixed},
      {"Q:\\", Platform::kDriveNoRootDir},
      {"", Platform::kDriveNoRootDir},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::GetDriveType(c.root), c.expected) << c.root;
}

// ---------------------------------------------------------------------------
// Special folders.

TEST(GetSpecialFolderPath, KnownFoldersAreFullPathsUnknownOnesEmpty) {
  // Each listed id gives a path that starts with a drive letter, a colon and a backslash.
  // kCsidlDesktop answers the same as kCsidlDesktopDirectory, and the id 0x7F answers empty.
  const std::string desktop = GetSpecialFolderPath(Platform::kCsidlDesktopDirectory);
  for (int csidl : {Platform::kCsidlDesktopDirectory, Platform::kCsidlAppData, Platform::kCsidlPrograms}) {
    std::string path = GetSpecialFolderPath(csidl);
    ASSERT_GE(path.size(), 3u) << csidl;
    EXPECT_EQ(path[1], ':') << csidl << ": " << path;
    EXPECT_EQ(path[2], '\\') << csidl << ": " << path;
  }
  EXPECT_EQ(GetSpecialFolderPath(Platform::kCsidlDesktop), desktop);
  EXPECT_EQ(GetSpecialFolderPath(0x7F), "");
}

// ---------------------------------------------------------------------------
// Programs started through the shell.

TEST(RunProgramAs, ChildSeesTheQuotedProgramAndTheParametersExactly) {
  // In command-line mode the child writes its own command line as the first record. It must equal
  // the quoted runner, one space and the parameters unchanged, trailing space included.
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  const std::string runner = Testing::RunnerPath();
  struct Case {
    const char* what;
    std::string tail;  // after the mode and the output file
  };
  const std::vector<Case> cases = {
      {"plain words", "a b"},
      // As the installer re-launches itself: quoted values, each followed by a space.
      {"quoted values with a trailing space", "\"C:\\a b\" \"\" \"t\" \"1\" "},
      {"Shift-JIS with a 0x5C second byte", "\"\x83\x5C\x83\x74\x83\x67\""},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string output = tree.Path("out" + std::to_string(index++));
    // The mode and the output file come first so the child knows where to write; the tail follows
    // after one space.
    const std::string parameters = "--tsumiki-child=command-line " + output + " " + c.tail;
    // The true argument waits for the child, so its records can be read at once.
    ASSERT_TRUE(RunProgramAs(runner, true, "", parameters)) << c.what;
    // With the wait, the child has ended and written everything.
    std::vector<std::string> records = RecordsIn(output);
    ASSERT_FALSE(records.empty()) << c.what;
    EXPECT_EQ(records[0], "\"" + runner + "\" " + parameters) << c.what;
  }
}

TEST(RunProgramAs, WorkingFolderNoWaitAndMissingProgram) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("work"));
  const std::string runner = Testing::RunnerPath();

  const std::string inFolder = tree.Path("folder.out");
  // In module-path mode the second record must equal the working folder passed in.
  ASSERT_TRUE(RunProgramAs(runner, true, tree.Path("work"), "--tsumiki-child=module-path " + inFolder));
  std::vector<std::string> records = RecordsIn(inFolder);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], tree.Path("work"));

  const std::string later = tree.Path("later.out");
  // Without the wait the call returns at once, so the output is polled.
  ASSERT_TRUE(RunProgramAs(runner, false, "", "--tsumiki-child=command-line " + later));
  EXPECT_FALSE(AwaitRecords(later).empty());

  // A program that does not exist fails even when the wait is asked for.
  EXPECT_FALSE(RunProgramAs(tree.Path(RunnerCopyName("missing")), true, "", ""));
}

// ---------------------------------------------------------------------------
// Command lines started by setup.

TEST(RunCommandLine, QuotesAWholeLineThatNamesAFileAndLeavesOthersAlone) {
  // A line that names an existing file as a whole is quoted before it runs, even when it holds
  // spaces. A line that is already quoted, or that has arguments, runs as given.
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("dir with space"));
  const std::string program = tree.Path("dir with space\\" + RunnerCopyName("run ner"));
  ASSERT_TRUE(tree.CopyRunner("dir with space\\" + RunnerCopyName("run ner")));
  const std::string runner = Testing::RunnerPath();
  const std::string output = tree.Path("line.out");
  struct Case {
    const char* what;
    std::string line;
    std::string seen;  // the child's command line
    bool byVariable;   // the line carries no mode: the child is asked through the environment
  };
  std::vector<Case> cases = {
      {"a program path with spaces, whole", program, "\"" + program + "\"", true},
      {"the same path already quoted", "\"" + program + "\"", "\"" + program + "\"", true},
      {"a quoted program with arguments", "\"" + runner + "\" --tsumiki-child=command-line " + output + " x",
       "\"" + runner + "\" --tsumiki-child=command-line " + output + " x", false},
  };
  // The unquoted case is added only when the runner's path has no space, since a space would split
  // the program name.
  if (runner.find(' ') == std::string::npos) {
    const std::string line = runner + " --tsumiki-child=command-line " + output + " y";
    cases.push_back({"a program and arguments: not a file", line, line, false});
  }
  for (const Case& c : cases) {
    // Deleted first, so records from an earlier case cannot pass for this one.
    Platform::DeleteFile(output);
    {
      // A bare program path carries no mode, so the mode and output file go through the
      // environment, and only for this block.
      ScopedVariable mode("TSUMIKI_TEST_CHILD", c.byVariable ? "command-line" : nullptr);
      ScopedVariable out("TSUMIKI_TEST_CHILD_OUTPUT", c.byVariable ? output.c_str() : nullptr);
      ASSERT_TRUE(RunCommandLine(c.line, true, "")) << c.what;
    }
    std::vector<std::string> records = RecordsIn(output);
    ASSERT_FALSE(records.empty()) << c.what;
    EXPECT_EQ(records[0], c.seen) << c.what;
  }
}

TEST(RunCommandLine, FolderNoWaitAndFailures) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeFolder("work"));
  ASSERT_TRUE(tree.MakeFolder("bin"));
  ASSERT_TRUE(tree.CopyRunner("bin\\" + RunnerCopyName("runner")));
  const std::string runner = Testing::RunnerPath();

  const std::string inFolder = tree.Path("folder.out");
  // With the wait, the second module-path record must equal the working folder.
  ASSERT_TRUE(RunCommandLine("\"" + runner + "\" --tsumiki-child=module-path " + inFolder, true, tree.Path("work")));
  std::vector<std::string> records = RecordsIn(inFolder);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], tree.Path("work"));

  // A relative program is found from the current folder, not from the child's folder.
  {
    // The current folder is the tree root while the child works in "work"; the relative "bin\"
    // program has to be found under the root.
    CurrentFolder current(tree.Root());
    const std::string relative = tree.Path("relative.out");
    ASSERT_TRUE(RunCommandLine("\"bin\\" + RunnerCopyName("runner") + "\" --tsumiki-child=module-path " + relative,
                               true, tree.Path("work")));
    records = RecordsIn(relative);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], tree.Path("work"));
  }

  const std::string later = tree.Path("later.out");
  ASSERT_TRUE(RunCommandLine("\"" + runner + "\" --tsumiki-child=command-line " + later, false, ""));
  EXPECT_FALSE(AwaitRecords(later).empty());

  // An empty line, a missing program and a missing working folder each fail.
  EXPECT_FALSE(RunCommandLine("", true, ""));
  EXPECT_FALSE(RunCommandLine("\"" + tree.Path(RunnerCopyName("missing")) + "\" x", true, ""));
  EXPECT_FALSE(RunCommandLine("\"" + runner + "\" x", true, tree.Path("no such folder")));
}

// ---------------------------------------------------------------------------
// Documents opened through the shell.

TEST(ShellOpen, MissingDocumentIsRefused) {
  // A missing document fails through ShellOpen for the "edit" verb and for an empty verb;
  // ShellOpenDocument returns 2 for it.
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  EXPECT_FALSE(ShellOpen(nullptr, tree.Path("readme.txt"), "edit"));
  EXPECT_FALSE(ShellOpen(nullptr, tree.Path("readme.txt"), ""));
  EXPECT_EQ(Platform::ShellOpenDocument(nullptr, "", tree.Path("readme.txt")), 2);
}

// ---------------------------------------------------------------------------
// Local time.

TEST(GetLocalDateTime, CalendarFieldsOfNow) {
  // Readings taken before and after bracket the call. The fields are compared only down to the
  // minute, since the seconds can differ between readings.
  std::time_t before = std::time(nullptr);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ASSERT_TRUE(GetLocalDateTime(year, month, day, hour, minute, second));
  std::time_t after = std::time(nullptr);
  // The call lies between two readings; one of them has the same minute.
  bool matched = false;
  for (std::time_t moment : {before, after}) {
    // localtime returns shared storage, so the result is copied before the next call.
    std::tm local = *std::localtime(&moment);
    matched |= local.tm_year + 1900 == year && local.tm_mon + 1 == month && local.tm_mday == day &&
               local.tm_hour == hour && local.tm_min == minute;
  }
  EXPECT_TRUE(matched) << year << "-" << month << "-" << day << " " << hour << ":" << minute;
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  EXPECT_GE(second, 0);
  // 60 is allowed because struct tm's seconds field reaches 60 for a leap second.
  EXPECT_LE(second, 60);
}

}  // namespace
}  // namespace Tsumiki
