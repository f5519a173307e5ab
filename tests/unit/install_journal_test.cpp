// The install journal: its lines and their refusals, recovery of a journal
// left by an interrupted installation (rolled back, or completed when it had
// committed), and refusal of a journal that names anything outside the
// places an installation writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/auxiliary/install_journal.h"
#include "platform/file.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"
#include "tests/unit/tree_snapshot.h"

namespace {

using Tsumiki::Testing::Exists;
using Tsumiki::Base::Auxiliary::CInstallJournal;
using Tsumiki::Base::Auxiliary::JournalEntry;
using Tsumiki::Base::Auxiliary::ParseJournal;
using Tsumiki::Base::Auxiliary::ParseJournalEntry;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::TakeSnapshot;
using Tsumiki::Testing::TempTree;
using Tsumiki::Testing::WriteFileBytes;
namespace Platform = Tsumiki::Platform;
using Outcome = CInstallJournal::Outcome;

// The header line that starts a journal. The recovery tests put it first, and a journal that opens
// with other text is refused as not ours.
const std::string kHeader = "TSUMIKI-INSTALL-JOURNAL 1\n";

// Each entry is formatted with FormatJournalEntry and the lines are joined. ParseJournal must give
// back an equal vector, so tabs, CR LF, a percent sign and double-byte names inside paths all
// survive the line format. The first kRecordLength entry carries a length above 2^32; the second
// carries -1 and zeros.
TEST(InstallJournalLines, EveryEntryComesBackAsItWasWritten) {
  // "ソ" is 83 5C: its second byte is a backslash and stays as it is.
  const std::vector<JournalEntry> entries = {
      {JournalEntry::kFolderCreated, "Z:\\game\\ソフト", "", -1, 0},
      {JournalEntry::kFileCreated, "Z:\\game\\100%\ttab\r\nline", "", -1, 0},
      {JournalEntry::kMovedAside, "Z:\\game\\a.txt", "Z:\\game\\a.txt.tsumiki-backup-0", -1, 0},
      {JournalEntry::kRecordLength, "Z:\\uninstall.ini", "", 5000000000ll, 0x22, 133000000000000000ull},
      {JournalEntry::kRecordLength, "Z:\\uninstall.ini", "", -1, 0, 0},
      {JournalEntry::kReplaced, "Z:\\i\\Information.reg", "Z:\\i\\Information.reg.tsumiki-old", -1, 0x2, 1},
      {JournalEntry::kCommitted, "", "", -1, 0},
  };
  std::string bytes;
  for (const JournalEntry& entry : entries) {
    std::string line = Tsumiki::Base::Auxiliary::FormatJournalEntry(entry);
    // The only newline allowed is the one that ends the line, so any newline inside a path must be
    // encoded. find returns the first '\n', and it must be the last character.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line each";
    bytes += line;
  }
  EXPECT_EQ(ParseJournal(bytes), entries);
}

// Each string is one line without its newline, and ParseJournalEntry must return false for every
// one. The cases are: an unknown or doubled tag, an empty path, an extra or missing field, a short
// or non-hex percent escape, a length below -1, a negative or 2^32 field, trailing junk after a
// number, and a commit line that carries a path.
TEST(InstallJournalLines, AnythingButAWholeEntryIsRefused) {
  const char* const refused[] = {
      "",  "X\tZ:\\a",       "N",           "N\t",          "N\tZ:\\a\textra", "N\tZ:\\a%2",  "N\tZ:\\a%zz",
      "M\tZ:\\a",           "L\tZ:\\a\t12\t0", "L\tZ:\\a\tx\t0\t0", "L\tZ:\\a\t-2\t0\t0", "L\tZ:\\a\t1\t-1\t0",
      "L\tZ:\\a\t1\t0\t1x", "L\tZ:\\a\t1\t4294967296\t0",
      "R\tZ:\\a\tZ:\\b",    "C\tZ:\\a",     "NN\tZ:\\a",
  };
  for (const char* line : refused) {
    JournalEntry entry;
    EXPECT_FALSE(ParseJournalEntry(line, entry)) << line;
  }
}

// ParseJournal keeps only the lines before the first one that fails to parse or has no newline.
// The unterminated third line is dropped. "garbage" stops the reading, so the valid N line after
// it is lost as well.
TEST(InstallJournalLines, ATornLastLineIsTheStepThatNeverStarted) {
  const std::string whole = "N\tZ:\\a\nD\tZ:\\b\n";
  EXPECT_EQ(ParseJournal(whole + "M\tZ:\\c\tZ:\\c.tsumiki-back").size(), 2u);
  EXPECT_EQ(ParseJournal(whole + "garbage\nN\tZ:\\d\n").size(), 2u);
}

// Each test gets a fresh TempTree with a "dst" folder as the destination. The journal sits where
// CInstallJournal::PathIn puts it for that folder. Recover is also handed the tree's "records"
// folder, which the first recovery case shows it may write.
class InstallJournalRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeFolder("dst"));
  }
  // With no argument this returns the destination itself; otherwise it returns a path below it,
  // joined with a backslash.
  std::string Dst(const std::string& relative = "") const {
    return relative.empty() ? tree_.Path("dst") : tree_.Path("dst\\" + relative);
  }
  std::string JournalPath() const { return CInstallJournal::PathIn(Dst()); }
  Outcome Recover() const { return CInstallJournal::Recover(Dst(), {tree_.Path("records")}); }
  bool WriteJournal(const std::string& bytes) const { return WriteFileBytes(JournalPath(), bytes); }

  TempTree tree_;
};

// There is no committed line, so Recover rolls back. The listed file and folder are removed, and
// the moved-aside copy goes back to old.txt. The entry for a file that was never made is passed
// over, the unterminated last line is ignored, and kept.txt, which is not listed, stays.
TEST_F(InstallJournalRecovery, AnInterruptedCopyIsUndoneAndItsOriginalsComeBack) {
  ASSERT_TRUE(tree_.WriteFile("dst\\kept.txt", "untouched"));
  ASSERT_TRUE(tree_.WriteFile("dst\\old.txt.tsumiki-backup-0", "original"));
  ASSERT_TRUE(tree_.WriteFile("dst\\old.txt", "half a new fi"));
  ASSERT_TRUE(tree_.WriteFile("dst\\sub\\new.txt", "half"));
  ASSERT_TRUE(tree_.WriteFile("records\\uninstall.ini", "#AppName,A\r\n#AppName,B"));
  // The L line records 12 as the record file's earlier length. The 22-byte file is cut back to its
  // first 12 bytes, "#AppName,A\r\n", so the appended entry goes.
  ASSERT_TRUE(WriteJournal(kHeader + "L\t" + tree_.Path("records\\uninstall.ini") + "\t12\t32\t0\n" + "D\t" +
                           Dst("sub") + "\nN\t" + Dst("sub\\new.txt") + "\nM\t" + Dst("old.txt") + "\t" +
                           Dst("old.txt.tsumiki-backup-0") + "\nN\t" + Dst("never-made.txt") + "\n" + "N\t" +
                           Dst("torn")));

  EXPECT_EQ(Recover(), Outcome::kRolledBack);
  EXPECT_EQ(ReadFileBytes(Dst("old.txt")), "original");
  EXPECT_EQ(ReadFileBytes(Dst("kept.txt")), "untouched");
  EXPECT_FALSE(Exists(Dst("sub")));
  EXPECT_FALSE(Exists(Dst("old.txt.tsumiki-backup-0")));
  EXPECT_FALSE(Exists(JournalPath()));
  EXPECT_EQ(ReadFileBytes(tree_.Path("records\\uninstall.ini")), "#AppName,A\r\n");
  // Nothing left to do the second time.
  EXPECT_EQ(Recover(), Outcome::kNothing);
}

// A journal that ends in the committed line is finished instead of undone. The new content stays,
// the kept copy beside old.txt is deleted, and then the journal goes.
TEST_F(InstallJournalRecovery, ACommittedInstallationIsCompletedNotUndone) {
  ASSERT_TRUE(tree_.WriteFile("dst\\old.txt.tsumiki-backup-0", "original"));
  ASSERT_TRUE(tree_.WriteFile("dst\\old.txt", "new"));
  ASSERT_TRUE(tree_.WriteFile("dst\\new.txt", "new"));
  ASSERT_TRUE(WriteJournal(kHeader + "N\t" + Dst("new.txt") + "\nM\t" + Dst("old.txt") + "\t" +
                           Dst("old.txt.tsumiki-backup-0") + "\nC\n"));
  EXPECT_EQ(Recover(), Outcome::kCompleted);
  EXPECT_EQ(ReadFileBytes(Dst("old.txt")), "new");
  EXPECT_EQ(ReadFileBytes(Dst("new.txt")), "new");
  EXPECT_FALSE(Exists(Dst("old.txt.tsumiki-backup-0")));
  EXPECT_FALSE(Exists(JournalPath()));
}

// Each case writes one journal that Recover must refuse: it names a path outside dst, climbs out
// with "..", pairs a file with a copy that is not beside it, or lacks the header. The before and
// after snapshots show that nothing under the tree root changed when the result is kFailed.
TEST_F(InstallJournalRecovery, AJournalThatIsNotOursTouchesNothing) {
  ASSERT_TRUE(tree_.WriteFile("victim.txt", "precious"));
  ASSERT_TRUE(tree_.WriteFile("dst\\a.txt", "a"));
  const std::string victim = tree_.Path("victim.txt");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a file outside", kHeader + "N\t" + victim + "\n"},
      {"a climb out with ..", kHeader + "N\t" + Dst("..\\victim.txt") + "\n"},
      {"a kept copy that is not beside its file", kHeader + "M\t" + Dst("a.txt") + "\t" + victim + "\n"},
      {"another program's file", "some other text\nN\t" + Dst("a.txt") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteJournal(c.bytes));
    auto before = TakeSnapshot(tree_.Root());
    EXPECT_EQ(Recover(), Outcome::kFailed);
    EXPECT_EQ(TakeSnapshot(tree_.Root()), before);
  }
}

// A path through dst\link is inside dst by its text, but it reaches a folder outside. Recover must
// refuse it, and the victim file keeps its content.
TEST_F(InstallJournalRecovery, PosixAPathThroughALinkInTheDestinationIsRefused) {
  if (Platform::kIsWin32) GTEST_SKIP() << "a POSIX symbolic link";
  ASSERT_TRUE(tree_.WriteFile("outside\\victim.txt", "precious"));
  // The host form of the tree's Z: path.
  std::string host = tree_.Root().substr(2);
  // The host needs forward slashes to make the link with std::filesystem.
  for (char& c : host)
    if (c == '\\') c = '/';
  std::error_code error;
  std::filesystem::create_directory_symlink(host + "/outside", host + "/dst/link", error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_TRUE(WriteJournal(kHeader + "N\t" + Dst("link\\victim.txt") + "\n"));
  EXPECT_EQ(Recover(), Outcome::kFailed);
  EXPECT_EQ(ReadFileBytes(tree_.Path("outside\\victim.txt")), "precious");
}

// Only the first 10 bytes of the header were written, so no entry can follow. Recover reports
// nothing to do, deletes the journal and leaves a.txt alone.
TEST_F(InstallJournalRecovery, AJournalTornWhileItWasBegunIsJustRemoved) {
  ASSERT_TRUE(tree_.WriteFile("dst\\a.txt", "a"));
  ASSERT_TRUE(WriteJournal(kHeader.substr(0, 10)));
  EXPECT_EQ(Recover(), Outcome::kNothing);
  EXPECT_FALSE(Exists(JournalPath()));
  EXPECT_EQ(ReadFileBytes(Dst("a.txt")), "a");
}

// Begin gets the destination and both folders made for it, outer first. After one noted file is
// written, RollBack must remove the file, inner and outer. outer can only go once inner is empty,
// so the journal has to be out of the way before the folders go.
TEST_F(InstallJournalRecovery, FoldersMadeForTheInstallationGoAfterTheJournal) {
  const std::string outer = tree_.Path("new");
  const std::string inner = tree_.Path("new\\game");
  CInstallJournal journal;
  ASSERT_TRUE(Platform::CreateDirectory(outer));
  ASSERT_TRUE(Platform::CreateDirectory(inner));
  ASSERT_TRUE(journal.Begin(inner, {outer, inner}, {}));
  // The file is noted before it is written, so the journal names it before it exists. The rollback
  // case with never-made.txt shows that such an entry is passed over when the write never
  // happened.
  ASSERT_TRUE(journal.NoteFileCreated(inner + "\\f.txt"));
  ASSERT_TRUE(WriteFileBytes(inner + "\\f.txt", "f"));
  EXPECT_TRUE(journal.RollBack());
  EXPECT_FALSE(Exists(outer));
}

}  // namespace
