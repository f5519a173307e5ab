// The installer's own rules: the re-launch command text and the checks on
// the values setup sends, the variant folder and hidden files, the progress
// figures and the choice of picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/command_line.h"
#include "installer/copy_plan.h"
#include "installer/pictures.h"
#include "installer/progress_figures.h"

namespace {

using namespace Tsumiki::Installer;

// Copies the given values up to the size of InstallerArguments. Positions not given stay as a new
// InstallerArguments holds them, which the cases treat as empty.
InstallerArguments Values(std::vector<std::string> values) {
  InstallerArguments arguments;
  for (std::size_t i = 0; i < values.size() && i < arguments.size(); ++i) arguments[i] = values[i];
  return arguments;
}

const std::vector<std::string> kNormal = {"Z:\\dist\\installer.exe", "f", "ゲーム", "Z:\\dist\\gamedata",
                                          "Z:\\games\\base", "game.exe", "uninst.exe", "t", "f", "f", "0", "1"};

// BuildRelaunchParameters drops value 0 and writes values 1 to 11 in quotes, each followed by a
// space, with no escaping; a trailing backslash stays before the closing quote. Position 9 is
// always written "t". Position 10 is read as a number and written one higher: "9" becomes "10",
// "-3" becomes "-2", and empty or "abc" become "1".
TEST(InstallerCommandLine, RelaunchParametersQuoteEachValueAndEndWithASpace) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"normal road", kNormal,
       "\"f\" \"ゲーム\" \"Z:\\dist\\gamedata\" \"Z:\\games\\base\" \"game.exe\" \"uninst.exe\" \"t\" \"f\" \"t\" \"1\" \"1\" "},
      {"start mode n with empty values", {"x", "", "", "", "", "", "", "", "", "n"},
       "\"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"t\" \"1\" \"\" "},
      {"spaces, trailing backslash and a 5C second byte pass unchanged",
       {"x", "t", "A B", "Z:\\ソ\\gamedata\\", "Z:\\My Games\\", "g.exe", "u.exe", "f", "t", "t", "9", "2"},
       "\"t\" \"A B\" \"Z:\\ソ\\gamedata\\\" \"Z:\\My Games\\\" \"g.exe\" \"u.exe\" \"f\" \"t\" \"t\" \"10\" \"2\" "},
      {"non-numeric count reads as 0", {"x", "f", "a", "b", "c", "d", "e", "f", "f", "f", "abc", "0"},
       "\"f\" \"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"f\" \"t\" \"1\" \"0\" "},
      {"negative count", {"x", "f", "a", "b", "c", "d", "e", "f", "f", "t", "-3", ""},
       "\"f\" \"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"f\" \"t\" \"-2\" \"\" "},
      {"count 50 passes 51", {"x", "f", "a", "b", "c", "d", "e", "f", "f", "t", "50", "0"},
       "\"f\" \"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"f\" \"t\" \"51\" \"0\" "},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildRelaunchParameters(Values(c.values)), c.expected) << c.name;
}

// Every count up to 9, negatives included, is accepted, and so is exactly 50. Counts 10 to 49, 51,
// 100 and 2147483647 are refused. Each of the non-numeric or padded texts here comes out accepted.
TEST(InstallerCommandLine, RelaunchCountIsAcceptedUpToNineAndAtFifty) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const std::vector<Case> cases = {{"", true},    {"0", true},   {"9", true},    {"-5", true},  {"50", true},
                                   {"10", false}, {"49", false}, {"51", false},  {"x", true},   {" 7", true},
                                   {"2147483647", false}, {"-2147483648", true}, {"9abc", true}, {"100", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRelaunchCountAccepted(ReadNumber(c.text)), c.accepted) << c.text;
}

// HasMissingValue reports a missing value when any of positions 1 to 8 is empty, including an
// empty list. Positions 9 to 11 may be absent. Lowercase "n" at position 9 skips the check; "N"
// does not.
TEST(InstallerCommandLine, AFirstStartNeedsValuesOneToEight) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"all present", kNormal, false},
      {"no values at all", {}, true},
      {"dialog road: 9 to 11 absent", {"x", "t", "a", "b", "c", "d", "e", "f", "f"}, false},
      {"one empty value", {"x", "f", "a", "b", "", "d", "e", "f", "f", "f", "0", "0"}, true},
      {"last flag empty", {"x", "f", "a", "b", "c", "d", "e", "f", "", "t", "0", "0"}, true},
      {"start mode n skips the check", {"x", "", "", "", "", "", "", "", "", "n"}, false},
      {"start mode N is not n", {"x", "", "", "", "", "", "", "", "", "N"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasMissingValue(Values(c.values)), c.missing) << c.name;
}

// VariantFolder cuts the path at its first folder named exactly "gamedata", with case mattering.
// It returns the parent folder joined with the folder name chosen by kind: "" acts as "0", and "3"
// gives the parent with only a trailing backslash. Without that folder it returns nothing. The
// match is made by whole characters, so a double-byte character's second byte cannot start it.
TEST(InstallerCopyPlan, VariantFolderFollowsTheBaseLocationKind) {
  struct Case {
    std::string source;
    std::string kind;
    bool found;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"Z:\\dist\\gamedata", "0", true, "Z:\\dist\\2026"},
      {"Z:\\dist\\gamedata", "", true, "Z:\\dist\\2026"},
      {"Z:\\dist\\gamedata", "1", true, "Z:\\dist\\633"},
      {"Z:\\dist\\gamedata", "2", true, "Z:\\dist\\615"},
      {"Z:\\dist\\gamedata", "3", true, "Z:\\dist\\"},
      {"Z:\\dist\\gamedata\\sub", "2", true, "Z:\\dist\\615"},
      {"Z:\\a\\gamedata\\b\\gamedata", "0", true, "Z:\\a\\2026"},
      {"Z:\\dist\\data", "0", false, ""},
      {"Z:\\dist\\GAMEDATA", "0", false, ""},
      // "ト" is 83 67: its second byte is no "g".
      {"Z:\\ト" "amedata\\x", "0", false, ""},
      {"Z:\\ト" "amedata\\gamedata", "1", true, "Z:\\ト" "amedata\\633"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> folder = VariantFolder(c.source, c.kind);
    ASSERT_EQ(folder.has_value(), c.found) << c.source << " kind " << c.kind;
    if (folder) {
      EXPECT_EQ(*folder, c.folder) << c.source << " kind " << c.kind;
    }
  }
}

// The result is true for any relative path ending in lowercase ".ini" at any depth, and for "FULL"
// only at top level. Case matters. A folder named "dir.ini" does not count, and neither does a
// bare "ini".
TEST(InstallerCopyPlan, HiddenAfterCopyAreIniFilesAndTheTopLevelFull) {
  struct Case {
    std::string relative;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"cfg\\init.ini", true}, {"a.ini", true},        {"FULL", true},        {"sub\\FULL", false},
      {"a.INI", false},        {"a.ini.bak", false},   {"full", false},       {"FULL.txt", false},
      {"ini", false},          {"dir.ini\\x", false},  {"ソ\\ソ.ini", true},  {"a.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsHiddenAfterCopy(c.relative, "Z:\\dest\\" + c.relative), c.hidden) << c.relative;
}

// IsUsableShortcutName refuses what a single file name may not hold: separators, a drive prefix,
// dot names, wildcard, quote and bar characters, tabs and a cut double-byte character. Titles with
// spaces pass.
TEST(InstallerCopyPlan, ShortcutNamesAreSingleFileNames) {
  struct Case {
    std::string title;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"つみきの冒険", true}, {"Game 2", true},     {"ソフト", true},  // 5C second bytes are no separators
      {"表示", true},         {"", false},          {".", false},     {"..", false},
      {"..\\..\\x", false}, {"a\\b", false},    {"a/b", false},   {"C:x", false},
      {"a*b", false},         {"a?b", false},       {"a\"b", false},  {"a<b>", false},
      {"a|b", false},         {"a\tb", false},      {"\x83", false},  // a cut double-byte character
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsableShortcutName(c.title), c.usable) << c.title;
}

// ProgressTenths rounds down, caps at 1000 and treats a zero total as complete; 2 of 3 gives 666.
// PercentText drops the tenth and right-aligns three digits, so 666 shows " 66 %". The UINT64_MAX
// case expects 500, where 1000 times the copied count would wrap in 64 bits.
TEST(InstallerProgress, TenthsOfAPercentAndTheirText) {
  struct Case {
    std::uint64_t copied, total;
    int tenths;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 1000, 0, "  0 %"},
      {1, 1000, 1, "  0 %"},
      {999, 10000, 99, "  9 %"},
      {1, 2, 500, " 50 %"},
      {2, 3, 666, " 66 %"},
      {1000, 1000, 1000, "100 %"},
      {0, 0, 1000, "100 %"},       // nothing to copy: complete, no division by zero
      {5000, 4000, 1000, "100 %"},  // more than planned
      {UINT64_MAX / 2, UINT64_MAX, 500, " 50 %"},
      {(std::uint64_t{1} << 40), (std::uint64_t{1} << 41), 500, " 50 %"},
  };
  for (const Case& c : cases) {
    int tenths = ProgressTenths(c.copied, c.total);
    EXPECT_EQ(tenths, c.tenths) << c.copied << "/" << c.total;
    EXPECT_EQ(PercentText(tenths), c.text) << c.copied << "/" << c.total;
  }
}

// Distinct fake handles; the table below never deletes them.
Tsumiki::Platform::BitmapHandle Fake(int n) { return reinterpret_cast<Tsumiki::Platform::BitmapHandle>(0x1000 + 16 * n); }

// In each case the loaded slot whose threshold has been reached and is the highest wins. An equal
// threshold goes to the higher index, and a slot with no bitmap or a -1 threshold never qualifies.
// With no qualifying slot the result is nullptr. Each case ends by emptying the slots it set.
TEST(InstallerPictures, TheHighestQualifyingSlotWins) {
  struct Slot {
    int index;
    bool loaded;
    int threshold;
  };
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    std::vector<std::pair<int, int>> percentToSlot;  // -1: none qualifies
  };
  const std::vector<Case> cases = {
      {"thresholds 0, 30, 70", {{0, true, 0}, {1, true, 30}, {2, true, 70}},
       {{0, 0}, {29, 0}, {30, 1}, {69, 1}, {70, 2}, {100, 2}}},
      {"shared threshold: highest index", {{0, true, 0}, {1, true, 50}, {2, true, 50}}, {{49, 0}, {50, 2}, {99, 2}}},
      {"unloaded slot is skipped", {{0, true, 0}, {1, false, 30}}, {{30, 0}, {100, 0}}},
      {"no threshold is skipped", {{0, true, -1}, {1, true, 40}}, {{0, -1}, {39, -1}, {40, 1}}},
      {"last slot", {{49, true, 90}, {3, true, 10}}, {{9, -1}, {10, 3}, {90, 49}}},
      {"no pictures", {}, {{0, -1}, {100, -1}}},
  };
  for (const Case& c : cases) {
    PictureTable table;
    for (const Slot& slot : c.slots) table.SetSlot(slot.index, slot.loaded ? Fake(slot.index) : nullptr, slot.threshold);
    for (auto [percent, slot] : c.percentToSlot)
      EXPECT_EQ(table.Choose(percent), slot < 0 ? nullptr : Fake(slot)) << c.name << " at " << percent << " %";
    for (const Slot& slot : c.slots) table.SetSlot(slot.index, nullptr, kNoThreshold);
  }
}

// Slot n takes its file from key "InstallBitmap" + (n+1) and its threshold from "InstallBitmapPer"
// + (n+1), so slot 49 reads key 50. The loader runs only for named files, in slot order. A failed
// load keeps its threshold; a slot with no name gets kNoThreshold. The handles count loader calls,
// so Fake(3) is the third load.
TEST(InstallerPictures, LoadReadsFileAndThresholdPerSlot) {
  std::vector<std::string> loaded;
  PictureTable table;
  table.Load(
      [](const std::string& key) -> std::string {
        if (key == "InstallBitmap1") return "one.bmp";
        if (key == "InstallBitmap2") return "broken.bmp";
        if (key == "InstallBitmap50") return "last.bmp";
        return "";
      },
      [](const std::string& key) { return key == "InstallBitmapPer50" ? 95 : key == "InstallBitmapPer2" ? 20 : 0; },
      [&loaded](const std::string& path) -> Tsumiki::Platform::BitmapHandle {
        loaded.push_back(path);
        return path == "broken.bmp" ? nullptr : Fake(static_cast<int>(loaded.size()));
      });
  EXPECT_EQ(loaded, (std::vector<std::string>{"one.bmp", "broken.bmp", "last.bmp"}));
  EXPECT_EQ(table.Slot(0).bitmap, Fake(1));
  EXPECT_EQ(table.Slot(0).threshold, 0);  // absent threshold reads 0
  EXPECT_EQ(table.Slot(1).bitmap, nullptr);
  EXPECT_EQ(table.Slot(1).threshold, 20);
  EXPECT_EQ(table.Slot(2).threshold, kNoThreshold);  // no file named
  EXPECT_EQ(table.Slot(49).bitmap, Fake(3));
  EXPECT_EQ(table.Slot(49).threshold, 95);
  // Slot 1 has no bitmap and slot 49 needs 95, so at 94 only slot 0 qualifies.
  EXPECT_EQ(table.Choose(94), Fake(1));
  EXPECT_EQ(table.Choose(95), Fake(3));
  // Empties the two slots that hold fake handles before the table goes.
  table.SetSlot(0, nullptr, kNoThreshold);
  table.SetSlot(49, nullptr, kNoThreshold);
}

}  // namespace
