// The uninstall record: where it goes, the bytes of a block, appending on a
// second run, and the hidden attribute after every write.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "base/auxiliary/uninstall_record.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Testing::IsHidden;
using Tsumiki::Base::Auxiliary::AppendUninstallRecord;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::FormatUninstallBlock;
using Tsumiki::Base::Auxiliary::GetUninstallRecordPath;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;

TEST(UninstallRecord, GoesBeforeTheFirstDataInTheInstallationFolder) {
  struct Case {
    std::string folder;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"C:\\Games\\Add", "C:\\Games\\Add\\uninstall.ini"},
      {"C:\\Games\\Add\\data", "C:\\Games\\Add\\uninstall.ini"},
      {"C:\\Games\\gamedata", "C:\\Games\\game\\uninstall.ini"},
      {"C:\\database\\Add\\data", "C:\\uninstall.ini"},
      {"C:\\Games\\Data", "C:\\Games\\Data\\uninstall.ini"},
      {"C:\\Games\\Add\\", "C:\\Games\\Add\\uninstall.ini"},
      // 83 64 is one double-byte character whose second byte is "d": the
      // word only starts on a character.
      {"C:\\\x83" "data\\x", "C:\\\x83" "data\\x\\uninstall.ini"},
      {"C:\\\x83" "ddata\\x", "C:\\\x83" "d\\uninstall.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(GetUninstallRecordPath(c.folder, "uninstall.ini"), c.path);
  }
}

TEST(UninstallRecord, BlockLinesEndInCrLfAndEmptyListsCloseAtOnce) {
  EXPECT_EQ(FormatUninstallBlock("Title", {}, {}), "#AppName,Title\r\n#UninstallFile\r\n##\r\n#UninstallDirectory\r\n##\r\n");
  EXPECT_EQ(FormatUninstallBlock("タイトル 2", {"C:\\a\\f.txt", "C:\\a\\ソ.txt"}, {"C:\\a"}),
            "#AppName,タイトル 2\r\n#UninstallFile\r\nC:\\a\\f.txt\r\nC:\\a\\ソ.txt\r\n##\r\n"
            "#UninstallDirectory\r\nC:\\a\r\n##\r\n");
}

TEST(UninstallRecord, FileThatCannotBeOpenedGivesFalse) {
  TempTree tree;
  EXPECT_FALSE(AppendUninstallRecord(tree.Path("no\\such\\folder\\uninstall.ini"), "T", {"x"}, {"y"}));
  EXPECT_FALSE(Platform::GetFileAttributes(tree.Path("no")) != Platform::kInvalidAttributes);
}

// Another program holds the file open. The block is appended beside holders
// that share reading and writing, as beside an "a+b" stream; a holder that
// shares less refuses the open, and the append says so instead of losing the
// block.
TEST(UninstallRecord, AppendsBesideOtherHoldersThatShareAndFailsLoudlyOtherwise) {
  struct Case {
    const char* name;
    std::uint32_t access, share;
    bool appended;
  };
  const std::uint32_t readWrite = Platform::kGenericRead | Platform::kGenericWrite;
  const std::uint32_t shareBoth = Platform::kShareRead | Platform::kShareWrite;
  const std::vector<Case> cases = {
      {"a reader sharing both", Platform::kGenericRead, shareBoth, true},
      {"a writer sharing both", readWrite, shareBoth, true},
      {"another appender", readWrite, shareBoth | Platform::kShareDelete, true},
      {"a reader that shares only reading", Platform::kGenericRead, Platform::kShareRead, false},
      {"a holder that shares nothing", readWrite, Platform::kShareNone, false},
  };
  const std::string earlier = "#AppName,Old\r\n#UninstallFile\r\n##\r\n#UninstallDirectory\r\n##\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("uninstall.ini", earlier));
    const std::string path = tree.Path("uninstall.ini");
    Platform::Handle holder = Platform::CreateFile(path, c.access, c.share, Platform::kOpenExisting, 0);
    ASSERT_NE(holder, nullptr);
    const bool appended = AppendUninstallRecord(path, "New", {"C:\\a.txt"}, {"C:\\a"});
    const std::uint32_t error = Platform::GetLastError();
    Platform::CloseFile(holder);
    EXPECT_EQ(appended, c.appended);
    if (c.appended) {
      EXPECT_EQ(ReadFileBytes(path), earlier + FormatUninstallBlock("New", {"C:\\a.txt"}, {"C:\\a"}));
      EXPECT_TRUE(IsHidden(path));
    } else {
      EXPECT_EQ(error, Platform::kErrorSharingViolation);
      EXPECT_EQ(ReadFileBytes(path), earlier) << "the file is left as it was";
    }
  }
}

// Two runs of the worker into the same folder: the second block follows the
// first unchanged; the record lists itself last; the file stays hidden.
TEST(UninstallRecord, EachRunAppendsItsBlockAndHidesTheFile) {
  struct Case {
    const char* name;
    const char* install;  // relative to the tree
    const char* record;   // where the record goes, relative to the tree
  };
  const std::vector<Case> cases = {
      {"plain folder", "Add", "Add\\uninstall.ini"},
      {"folder named data", "Game\\data", "Game\\uninstall.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("src\\sub\\a.txt", "a"));
    ASSERT_TRUE(tree.WriteFile("src\\b.txt", "b"));
    const std::string install = tree.Path(c.install);
    const std::string record = tree.Path(c.record);
    const std::string block = "#AppName,Title\r\n#UninstallFile\r\n" + install + "\\sub\\a.txt\r\n" + install +
                              "\\b.txt\r\n" + record + "\r\n##\r\n#UninstallDirectory\r\n" + install + "\\sub\r\n" +
                              install + "\r\n##\r\n";
    std::string expected;
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      MessageBoxRecorder boxes;
      CSetupHelper2 helper(tree.Path("info"));
      helper.SetAppName("Title");
      helper.SetSourceDirectory(tree.Path("src"));
      helper.SetInstallDirectory(install);
      helper.AddFile("sub\\a.txt");
      helper.AddFile("b.txt");
      helper.SetTotalSize(2);
      ASSERT_TRUE(helper.Start());
      while (!helper.IsFinished() && !helper.IsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      helper.Terminate();
      ASSERT_FALSE(helper.IsAborted());
      EXPECT_TRUE(helper.WriteUninstallRecord("uninstall.ini"));
      expected += block;
      EXPECT_EQ(ReadFileBytes(record), expected);
      EXPECT_TRUE(IsHidden(record));
    }
  }
}

}  // namespace
