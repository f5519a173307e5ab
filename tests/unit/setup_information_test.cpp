// Information.reg: creation, merging by title, lookup by title over records
// whose program exists, texts that do not fit, and files whose count
// promises more records than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "base/auxiliary/setup_information.h"
#include "base/file/file_win32.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::SetupInformationRecord;
using Tsumiki::Testing::IsHidden;
using Tsumiki::Base::File::CFileWin32;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;

constexpr std::size_t kRecord = 1044;

// Each record occupies 1044 bytes: four 260-byte text fields plus a 4-byte flag, as RecordBytes
// lays them out.
std::string Count(std::uint32_t n) {
  // Writes n as four bytes, lowest byte first; for example, 5 gives 05 00 00 00 and 0xFFFFFFFF
  // gives FF FF FF FF.
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
  return bytes;
}

std::string Field(const std::string& text) {
  // Pads the text with NULs to exactly 260 bytes. A 259-character text keeps one terminating NUL,
  // while a 260-character text would keep none.
  std::string field = text;
  field.resize(260, '\0');
  return field;
}

std::string RecordBytes(const SetupInformationRecord& r, std::uint32_t flag) {
  // The flag is passed separately from r.Flag, so callers choose the stored value (1 or 0)
  // directly.
  return Field(r.Title) + Field(r.Directory) + Field(r.ExecutePath) + Field(r.UninstallPath) + Count(flag);
}

std::string FileBytes(const std::vector<SetupInformationRecord>& records) {
  // Builds an expected file image: a 4-byte record count followed by every record in order, with
  // the flag stored as 1 or 0.
  std::string bytes = Count(static_cast<std::uint32_t>(records.size()));
  for (const SetupInformationRecord& r : records) bytes += RecordBytes(r, r.Flag ? 1 : 0);
  return bytes;
}

// Every test starts with base\base.exe in place, so a record can name a program that exists.
class SetupInformation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.WriteFile("base\\base.exe", "program"));
  }
  std::string Folder() const { return tree_.Path("appdata\\Komugi\\SetupInformation"); }
  std::string File() const { return Folder() + "\\Information.reg"; }
  // Writes the file before any helper is constructed, so the helper opens these exact bytes.
  bool Prepare(const std::string& bytes) const {
    return tree_.WriteFile("appdata\\Komugi\\SetupInformation\\Information.reg", bytes);
  }
  std::string Exe() const { return tree_.Path("base\\base.exe"); }

  TempTree tree_;
};

TEST_F(SetupInformation, FirstConstructionCreatesAHiddenEmptyFileHeldWithoutSharing) {
  {
    CSetupHelper2 helper(Folder());
    EXPECT_TRUE(IsHidden(Folder()));
    EXPECT_TRUE(IsHidden(File()));
    CFileWin32 other;
    // A second open of the same file fails while the helper is alive.
    EXPECT_FALSE(other.Open(File()));
    SetupInformationRecord found;
    // A freshly created empty file holds no records, so the lookup fails.
    EXPECT_FALSE(helper.FindSetupInformation("Title", found));
    SetupInformationRecord record{"Title", "C:\\Add", "", "", false};
    EXPECT_TRUE(helper.WriteSetupInformation(record));
  }
  // The expected image is a count of 1 followed by one 1044-byte record, 1048 bytes in all.
  EXPECT_EQ(ReadFileBytes(File()), FileBytes({{"Title", "C:\\Add", "", "", false}}));
}

// Each merge rewrites the file: equal titles (all of them) take the
// non-empty texts and the flag, other titles are appended.
TEST_F(SetupInformation, MergeUpdatesEveryEqualTitleOrAppends) {
  const SetupInformationRecord base{"Base", "C:\\Base", "C:\\Base\\base.exe", "C:\\Base\\un.exe", true};
  const SetupInformationRecord other{"Other", "C:\\Other", "C:\\Other\\o.exe", "", false};
  struct Case {
    const char* name;
    std::vector<SetupInformationRecord> before;
    SetupInformationRecord merged;
    std::vector<SetupInformationRecord> after;
  };
  // Cases whose merged record has a sixth member set to true expect equal titles to keep their
  // stored flags, and expect a new record to be written with flag 0.
  const std::vector<Case> cases = {
      {"empty paths keep the old ones, the flag is replaced",
       {base, other},
       {"Base", "D:\\AddOn", "", "", false},
       {{"Base", "D:\\AddOn", "C:\\Base\\base.exe", "C:\\Base\\un.exe", false}, other}},
      {"both equal titles change, the count stays",
       {base, other, base},
       {"Base", "", "E:\\new.exe", "E:\\un.exe", true},
       {{"Base", "C:\\Base", "E:\\new.exe", "E:\\un.exe", true}, other,
        {"Base", "C:\\Base", "E:\\new.exe", "E:\\un.exe", true}}},
      {"a title differing in case is another product",
       {base},
       {"base", "D:\\x", "", "", false},
       {base, {"base", "D:\\x", "", "", false}}},
      {"the installer's merge: equal titles keep their own flags",
       {base, other, {"Base", "C:\\Base", "", "", false}},
       {"Base", "D:\\AddOn", "", "", false, true},
       {{"Base", "D:\\AddOn", "C:\\Base\\base.exe", "C:\\Base\\un.exe", true}, other,
        {"Base", "D:\\AddOn", "", "", false}}},
      {"the installer's merge: a new record stores its flag",
       {other},
       {"Base", "D:\\AddOn", "", "", false, true},
       {other, {"Base", "D:\\AddOn", "", "", false}}},
      {"empty file", {}, other, {other}},
      {"longest texts fit", {}, {std::string(259, 'T'), std::string(259, 'D'), "", "", false},
       {{std::string(259, 'T'), std::string(259, 'D'), "", "", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty before-list is written as a zero-length file, not as a count of 0; unlike a 2-byte
    // file, the helper accepts it and writes a count of 1.
    ASSERT_TRUE(Prepare(c.before.empty() ? std::string() : FileBytes(c.before)));
    {
      CSetupHelper2 helper(Folder());
      EXPECT_TRUE(helper.WriteSetupInformation(c.merged));
    }
    EXPECT_EQ(ReadFileBytes(File()), FileBytes(c.after));
  }
}

TEST_F(SetupInformation, TextsThatDoNotFitAreRefusedAndNothingIsWritten) {
  // The longest accepted text has 259 characters. With 260 there is no room left for the
  // terminating NUL.
  const std::string longText(260, 'x');
  const std::vector<SetupInformationRecord> refused = {
      {longText, "", "", "", false},
      {"Base", longText, "", "", false},
      {"Base", "", longText, "", false},
      {"Base", "", "", longText, false},
      {"Base", std::string("C:\\a\0b", 6), "", "", false},
  };
  const std::string before = FileBytes({{"Base", "C:\\Base", "", "", true}});
  ASSERT_TRUE(Prepare(before));
  {
    CSetupHelper2 helper(Folder());
    for (const SetupInformationRecord& record : refused) EXPECT_FALSE(helper.WriteSetupInformation(record));
  }
  // Each refused write must leave the whole file, count included, byte for byte as it was.
  EXPECT_EQ(ReadFileBytes(File()), before);
}

// Lookup keeps only records whose program exists and returns the first of
// the title; the others stay in the file and survive later merges.
TEST_F(SetupInformation, LookupSeesOnlyRecordsWhoseProgramExists) {
  const SetupInformationRecord hiddenByMissingExe{"Base", "C:\\Old", tree_.Path("base\\gone.exe"), "", true};
  const SetupInformationRecord live{"Base", "C:\\Base", Exe(), "C:\\un.exe", true};
  const SetupInformationRecord addOnOnly{"AddOn", "C:\\AddOn", "", "", false};
  // The record order matters. The Base record with a missing program comes first, and the Base
  // record with C:\Second comes after the live one, so the lookup must pass over the first and
  // return the third.
  ASSERT_TRUE(Prepare(FileBytes({hiddenByMissingExe, addOnOnly, live, {"Base", "C:\\Second", Exe(), "", false}})));
  CSetupHelper2 helper(Folder());
  struct Case {
    std::string title;
    bool found;
    std::string directory;
  };
  // Titles are compared case-sensitively ("base" does not match), and an empty title matches
  // nothing. AddOn is not found because its record names no program.
  for (const Case& c : std::vector<Case>{{"Base", true, "C:\\Base"}, {"AddOn", false, ""}, {"base", false, ""},
                                         {"", false, ""}}) {
    SCOPED_TRACE(c.title);
    SetupInformationRecord record;
    EXPECT_EQ(helper.FindSetupInformation(c.title, record), c.found);
    if (c.found) {
      EXPECT_EQ(record.Directory, c.directory);
      EXPECT_EQ(record.ExecutePath, Exe());
      EXPECT_EQ(record.UninstallPath, "C:\\un.exe");
      EXPECT_TRUE(record.Flag);
    }
  }
  // After a merge rewrites the file, the lookup must still reach the live record past the one with
  // a missing program.
  EXPECT_TRUE(helper.WriteSetupInformation({"New", "C:\\New", "", "", false}));
  SetupInformationRecord record;
  EXPECT_TRUE(helper.FindSetupInformation("Base", record));
  EXPECT_EQ(record.Directory, "C:\\Base");
}

// A count larger than the records present: the missing records read as
// empty ones; nothing is read from outside the file.
TEST_F(SetupInformation, CountBeyondTheRecordsPresentReadsEmptyRecords) {
  const SetupInformationRecord live{"Base", "C:\\Base", Exe(), "", true};
  const std::string first = RecordBytes(live, 1);
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t count;
  };
  const std::vector<Case> cases = {
      {"count 5, one record", Count(5) + first, 5},
      {"count 3, one and a half records", Count(3) + first + first.substr(0, 600), 3},
      {"count at the limit, one record", Count(0xFFFFFFFFu) + first, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(c.bytes));
    CSetupHelper2 helper(Folder());
    SetupInformationRecord record;
    EXPECT_TRUE(helper.FindSetupInformation("Base", record));
    EXPECT_EQ(record.Directory, "C:\\Base");
    // The records missing from a short file are never returned for an empty title.
    EXPECT_FALSE(helper.FindSetupInformation("", record));
  }
  // A merge appends after the records the file holds and sets the count to
  // what is there, so a damaged count never makes the file grow beyond them.
  const std::vector<Case> merges = {
      {"count 3, one record", Count(3) + first, 3},
      {"count at the limit, one record", Count(0xFFFFFFFFu) + first, 0xFFFFFFFFu},
  };
  for (const Case& c : merges) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(c.bytes));
    {
      CSetupHelper2 helper(Folder());
      EXPECT_TRUE(helper.WriteSetupInformation({"New", "C:\\New", "", "", false}));
      EXPECT_TRUE(helper.WriteSetupInformation({"Base", "D:\\AddOn", "", "", false}));
    }
    // Worked case: the merged Base record keeps the stored ExecutePath Exe() because its own is
    // empty, and takes flag 0. New follows it. The count becomes 2, not the stored 3 or
    // 0xFFFFFFFF.
    std::string expected = Count(2) + RecordBytes({"Base", "D:\\AddOn", Exe(), "", false}, 0) +
                           RecordBytes({"New", "C:\\New", "", "", false}, 0);
    EXPECT_EQ(ReadFileBytes(File()), expected);
  }
}

TEST_F(SetupInformation, UnreadableCountOrClosedFileGivesFalse) {
  // Two bytes cannot supply the 4-byte count, so both the merge and the lookup fail, and the file
  // keeps its two bytes.
  ASSERT_TRUE(Prepare(std::string("\x01\x00", 2)));
  {
    CSetupHelper2 helper(Folder());
    SetupInformationRecord record;
    EXPECT_FALSE(helper.WriteSetupInformation({"Base", "C:\\x", "", "", false}));
    EXPECT_FALSE(helper.FindSetupInformation("Base", record));
  }
  EXPECT_EQ(ReadFileBytes(File()), std::string("\x01\x00", 2));

  // A plain file sits where the folder should be, so the helper cannot create its folder, and
  // open, merge and lookup all return false.
  ASSERT_TRUE(tree_.WriteFile("blocker", "a file where the folder should be"));
  CSetupHelper2 closed(tree_.Path("blocker\\SetupInformation"));
  SetupInformationRecord record;
  EXPECT_FALSE(closed.OpenSetupInformation());
  EXPECT_FALSE(closed.WriteSetupInformation({"Base", "C:\\x", "", "", false}));
  EXPECT_FALSE(closed.FindSetupInformation("Base", record));
}

}  // namespace
