// The edition dialog's three states per edition and its choice; the
// destination dialog's sizes and its three checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "message_box_recorder.h"
#include "platform/dialog.h"
#include "scoped_variable.h"
#include "setup/destination_dialog.h"
#include "setup/dialog_ids.h"
#include "setup/edition_dialog.h"
#include "temp_tree.h"

namespace {

namespace Platform = Tsumiki::Platform;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Setup::EditionChoice;
using Tsumiki::Setup::EditionState;
using Tsumiki::Setup::SetupValues;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::ScopedVariable;
using Tsumiki::Testing::TempTree;

// kD1 is expected for destinations without a drive letter, kD2 for a cdrom drive, and kD3 when
// free space does not exceed the required bytes.
const std::string kD1 = "無効なフォルダが選択されています";
const std::string kD2 = "読み取り専用のドライブが選択されています。\n別のドライブを指定してください。";
const std::string kD3 = "ドライブの容量が不足しています。\n別のドライブを指定してください。";

// The native port's view of the two templates, enough to read items back.
void RegisterSetupTemplates() {
  using Platform::ControlKind;
  // Registers both templates so that CreateDialog on the native port can build items whose texts
  // GetItemText reads back. The sizes read later differ from the "0 MB" given here.
  Platform::RegisterDialogTemplates({
      {IDD_EDITION,
       "追加インストール先の選択",
       {{IDC_HIGH_STATUS, ControlKind::Text, "高解像度版インストール先"},
        {IDC_HIGH_CHOOSE, ControlKind::Button, "高解像度版をVC化する"},
        {IDC_LOW_STATUS, ControlKind::Text, "低解像度版インストール先"},
        {IDC_LOW_CHOOSE, ControlKind::Button, "低解像度版をVC化する"},
        {IDC_EDITION_BACK, ControlKind::Button, "戻る"}}},
      {IDD_DESTINATION,
       "セットアップ ダイアログ",
       {{IDC_MENU_PICTURE, ControlKind::Picture, ""},
        {IDC_DESTINATION_TEXT, ControlKind::Text, "インストール先アドレス表示位置"},
        {IDC_REQUIRED_SIZE, ControlKind::Text, "0 MB"},
        {IDC_FREE_SIZE, ControlKind::Text, "0 MB"},
        {IDC_START_INSTALL, ControlKind::Button, "インストール開始"},
        {IDC_DESTINATION_BACK, ControlKind::Button, "戻る"}}},
  });
}

class SetupEdition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    // The records written by Record point at this program file, so it must exist before any test
    // records an edition.
    ASSERT_TRUE(tree_.WriteFile("game.exe", "program"));
  }
  // Writes one setup record for this title and folder into the info file, with the tree's game.exe
  // as the program.
  void Record(const std::string& title, const std::string& folder) {
    CSetupHelper2 helper(Info());
    ASSERT_TRUE(helper.WriteSetupInformation({title, folder, tree_.Path("game.exe"), "", true}));
  }
  std::string Info() const { return tree_.Path("info"); }
  TempTree tree_;
};

TEST_F(SetupEdition, ThreeStatesPerEdition) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> records;  // title, folder in the tree
    std::vector<std::string> files;
    std::string highStatus, lowStatus;  // a folder's name in the tree, or the text
    bool highEnabled, lowEnabled;
  };
  const std::string installed = "すでにVC版がインストールされています";
  const std::string added = "すでに追加されています";
  const std::string missing = "インストールされていません";
  // Traced: a base record enables its edition and shows its folder. voice2.pak in that folder
  // marks the add-on as added and disables the edition. An add-on record marks it installed and
  // disables it even next to a base record. Names must match exactly, so a trailing space or the
  // bare name count for neither edition.
  const std::vector<Case> cases = {
      {"no records", {}, {}, missing, missing, false, false},
      {"both base editions, no add-on",
       {{"ミナモ(高解像度版)", "High"}, {"ミナモ(低解像度版)", "Low"}},
       {},
       "High",
       "Low",
       true,
       true},
      {"voice2.pak present without an add-on record",
       {{"ミナモ(高解像度版)", "High"}, {"ミナモ(低解像度版)", "Low"}},
       {"Low\\voice2.pak"},
       "High",
       added,
       true,
       false},
      {"the add-on's own record wins over the base record",
       {{"ミナモ(高解像度版)", "High"}, {"ミナモVC版(高解像度版)", "High"}},
       {},
       installed,
       missing,
       false,
       false},
      {"an add-on record alone",
       {{"ミナモVC版(低解像度版)", "Low"}},
       {},
       missing,
       installed,
       false,
       false},
      {"the other edition's names do not count",
       {{"ミナモ(低解像度版) ", "Low"}, {"ミナモ", "Low"}},
       {},
       missing,
       missing,
       false,
       false},
  };
  for (const Case& c : cases) {
    // Each case uses its own tree, so one case's records and voice2.pak files never reach the
    // next. The fixture's tree_ is not used here.
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("game.exe", "program"));
    for (const std::string& file : c.files) ASSERT_TRUE(tree.WriteFile(file, "voice")) << c.name;
    CSetupHelper2 helper(tree.Path("info"));
    for (const auto& record : c.records)
      ASSERT_TRUE(helper.WriteSetupInformation(
          {record.first, tree.Path(record.second), tree.Path("game.exe"), "", true}))
          << c.name;
    // "High" and "Low" stand for folders in this case's tree. Any other status is the literal
    // text.
    auto expected = [&](const std::string& status) {
      return status == "High" || status == "Low" ? tree.Path(status) : status;
    };
    const EditionState high = Tsumiki::Setup::EvaluateEdition(Tsumiki::Setup::HighResolutionEdition(), helper);
    const EditionState low = Tsumiki::Setup::EvaluateEdition(Tsumiki::Setup::LowResolutionEdition(), helper);
    EXPECT_EQ(high.status, expected(c.highStatus)) << c.name;
    EXPECT_EQ(low.status, expected(c.lowStatus)) << c.name;
    EXPECT_EQ(high.enabled, c.highEnabled) << c.name;
    EXPECT_EQ(low.enabled, c.lowEnabled) << c.name;
    // A choice is filled only for an enabled edition, with the base record's name and folder.
    // Otherwise both stay empty.
    EXPECT_EQ(high.choice.recordName, c.highEnabled ? "ミナモ(高解像度版)" : "") << c.name;
    EXPECT_EQ(high.choice.folder, c.highEnabled ? tree.Path("High") : "") << c.name;
    EXPECT_EQ(low.choice.recordName, c.lowEnabled ? "ミナモ(低解像度版)" : "") << c.name;
    EXPECT_EQ(low.choice.folder, c.lowEnabled ? tree.Path("Low") : "") << c.name;
  }
}

TEST_F(SetupEdition, ChoosingReplacesNameAndDestinationAndEndsWithTheEdition) {
  Record("ミナモ(高解像度版)", tree_.Path("High"));
  Record("ミナモ(低解像度版)", tree_.Path("Low"));
  struct Case {
    int control;
    std::string name;
    std::string destination;
  };
  // The choose buttons replace name and destination with the edition's record. IDC_EDITION_BACK, 2
  // and 1013 leave the values as set before. OnCommand returns true for every control here but
  // 1013.
  const std::vector<Case> cases = {
      {IDC_HIGH_CHOOSE, "ミナモ(高解像度版)", tree_.Path("High")},
      {IDC_LOW_CHOOSE, "ミナモ(低解像度版)", tree_.Path("Low")},
      {IDC_EDITION_BACK, "ミナモ", "C:\\Before"},
      {2, "ミナモ", "C:\\Before"},
      {1013, "ミナモ", "C:\\Before"},
  };
  for (const Case& c : cases) {
    SetupValues values;
    values.applicationName = "ミナモ";
    values.destination = "C:\\Before";
    EditionChoice choices[2];
    Tsumiki::Setup::EditionDialogProcedure procedure(values, choices, Info());
    // OnInitialize fills choices from the info file's records, which the choose commands then copy
    // into values.
    procedure.OnInitialize(nullptr);
    EXPECT_EQ(procedure.OnCommand(nullptr, c.control), c.control != 1013) << c.control;
    EXPECT_EQ(values.applicationName, c.name) << c.control;
    EXPECT_EQ(values.destination, c.destination) << c.control;
  }
}

class PosixSetupEdition : public SetupEdition {};

TEST_F(PosixSetupEdition, DialogShowsEachEditionsStatus) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the test runner has no dialog resources";
  RegisterSetupTemplates();
  Record("ミナモ(高解像度版)", tree_.Path("High"));
  SetupValues values;
  EditionChoice choices[2];
  Tsumiki::Setup::EditionDialogProcedure procedure(values, choices, Info());
  // Creating the dialog runs the procedure's initialization, which writes the status items and the
  // choices checked below.
  Platform::WindowHandle dialog = Platform::CreateDialog(nullptr, IDD_EDITION, nullptr, &procedure);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Platform::GetItemText(dialog, IDC_HIGH_STATUS), tree_.Path("High"));
  // Only the high edition was recorded, so the low status shows the not-installed text and its
  // choice stays empty.
  EXPECT_EQ(Platform::GetItemText(dialog, IDC_LOW_STATUS), "インストールされていません");
  EXPECT_EQ(choices[0].recordName, "ミナモ(高解像度版)");
  EXPECT_EQ(choices[1].recordName, "");
  Platform::DestroyDialog(dialog);
}

TEST(SetupDestination, SizesPrintTheLow32BitsOfTheMegabytesSigned) {
  struct Case {
    std::uint64_t bytes;
    std::string text;
  };
  // 1048576 bytes.
  const std::uint64_t mb = 1024 * 1024;
  // Traced: bytes are divided by mb with truncation, then the low 32 bits are printed as a signed
  // number. So 5.5 MB gives 5 and 0x80000000 MB gives -2147483648. 2^32 MB wraps to 0, and 2^32+7
  // MB to 7.
  const std::vector<Case> cases = {
      {0, "0 MB"},
      {mb - 1, "0 MB"},
      {mb, "1 MB"},
      {5 * mb + mb / 2, "5 MB"},
      {0x7FFFFFFFull * mb, "2147483647 MB"},
      {0x80000000ull * mb, "-2147483648 MB"},
      {0x100000000ull * mb, "0 MB"},
      {(0x100000000ull + 7) * mb, "7 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tsumiki::Setup::MegabyteText(c.bytes), c.text) << c.bytes;
}

TEST(SetupDestination, RequiredBytesSumEveryFileBelowTheDataFolder) {
  TempTree tree;
  ASSERT_TRUE(tree.MakeFolder("empty"));
  ASSERT_TRUE(tree.WriteFile("data\\a.txt", std::string(3, 'a')));
  ASSERT_TRUE(tree.WriteFile("data\\sub\\deeper\\b.bin", std::string(5000, 'b')));
  ASSERT_TRUE(tree.WriteFile("data\\sub\\c", ""));
  // 3 + 5000 + 0 = 5003: files in nested subfolders count, and an empty file adds nothing.
  EXPECT_EQ(Tsumiki::Setup::RequiredBytes(tree.Path("data")), 5003u);
  EXPECT_EQ(Tsumiki::Setup::RequiredBytes(tree.Path("empty")), 0u);
  // A missing folder and an empty name both give 0.
  EXPECT_EQ(Tsumiki::Setup::RequiredBytes(tree.Path("missing")), 0u);
  EXPECT_EQ(Tsumiki::Setup::RequiredBytes(""), 0u);
}

TEST(SetupDestination, DestinationsWithoutADriveLetterAreInvalid) {
  // Neither a UNC name, a root-relative name nor ":\x" has a drive letter, so each gives kD1.
  for (const char* destination : {"", "gamedata\\x", "\\\\server\\share\\Game", "\\Game", ":\\x"})
    EXPECT_EQ(Tsumiki::Setup::DestinationProblem(destination, 0), kD1) << destination;
}

// Drive Q of the native port, with its type and free bytes set.
class PosixSetupDestinationDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Platform::kIsWin32) GTEST_SKIP() << "drive types and free space come from the machine";
    ASSERT_TRUE(tree_.MakeFolder("q\\Game"));
    // tree_.Path gives a drive-prefixed name. substr(2) drops the two-character drive prefix, and
    // the loop turns backslashes into slashes, giving the host path for TSUMIKI_DRIVE_Q.
    std::string host = tree_.Path("q").substr(2);
    for (char& c : host)
      if (c == '\\') c = '/';
    // The variables are optional members so SetUp can set them after the skip check. Declared
    // after tree_, they are destroyed first, putting the variables back before the tree goes.
    drive_.emplace("TSUMIKI_DRIVE_Q", host.c_str());
  }
  void Drive(const char* type, const char* free) {
    // emplace first destroys the previous ScopedVariable, restoring the variable, then sets the
    // new value for this case.
    type_.emplace("TSUMIKI_DRIVE_Q_TYPE", type);
    free_.emplace("TSUMIKI_DRIVE_Q_FREE", free);
  }
  TempTree tree_;
  std::optional<ScopedVariable> drive_, type_, free_;
};

TEST_F(PosixSetupDestinationDrive, ChecksInOrder) {
  struct Case {
    const char* name;
    const char* type;
    const char* free;
    std::uint64_t required;
    std::string problem;
  };
  // Free space must exceed the required bytes: equal gives kD3, even 0 against 0, while 1 free
  // against 0 required passes. A cdrom gives kD2 before the space check, whatever the free space.
  const std::vector<Case> cases = {
      {"room to spare", "fixed", "1001", 1000, ""},
      {"free equal to required", "fixed", "1000", 1000, kD3},
      {"less free than required", "fixed", "999", 1000, kD3},
      {"nothing free, nothing required", "fixed", "0", 0, kD3},
      {"empty data folder, any free space", "fixed", "1", 0, ""},
      {"a cdrom, however much is free", "cdrom", "999999999", 0, kD2},
      {"a cdrom without room: cdrom first", "cdrom", "0", 10, kD2},
      {"removable with room", "removable", "5000000", 4000000, ""},
  };
  for (const Case& c : cases) {
    Drive(c.type, c.free);
    EXPECT_EQ(Tsumiki::Setup::DestinationProblem("Q:\\Game", c.required), c.problem) << c.name;
  }
}

TEST_F(PosixSetupDestinationDrive, DialogShowsSizesAndStartReportsOwnedByIt) {
  RegisterSetupTemplates();
  // 3 MB plus 10 bytes is 3145738 bytes, which MegabyteText prints as "3 MB".
  ASSERT_TRUE(tree_.WriteFile("gamedata\\big.bin", std::string(3 * 1024 * 1024 + 10, 'x')));
  SetupValues values;
  values.applicationName = "ミナモ(高解像度版)";
  values.destination = "Q:\\Game";
  values.dataFolder = tree_.Path("gamedata");
  // The bitmap file does not exist, and the dialog is still expected to be created.
  values.dialogBitmap = tree_.Path("missing.bmp");
  struct Case {
    const char* type;
    const char* free;
    std::string free_text;
    std::string problem;
  };
  // 5242880 bytes is 5 MB and leaves room. 3145738 equals the required bytes and is refused with
  // kD3. The cdrom is refused with kD2.
  const std::vector<Case> cases = {
      {"fixed", "5242880", "5 MB", ""},
      {"fixed", "3145738", "3 MB", kD3},  // exactly the required bytes
      {"cdrom", "5242880", "5 MB", kD2},
  };
  for (const Case& c : cases) {
    Drive(c.type, c.free);
    Tsumiki::Setup::DestinationDialogProcedure procedure(values);
    Platform::WindowHandle dialog = Platform::CreateDialog(nullptr, IDD_DESTINATION, nullptr, &procedure);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Platform::GetItemText(dialog, IDC_DESTINATION_TEXT), "Q:\\Game");
    EXPECT_EQ(Platform::GetItemText(dialog, IDC_REQUIRED_SIZE), "3 MB");
    EXPECT_EQ(Platform::GetItemText(dialog, IDC_FREE_SIZE), c.free_text);
    // Collects the message boxes raised while it lives, so the start command's problem can be
    // checked.
    MessageBoxRecorder boxes;
    // Start returns true whether or not the check passes. A problem shows as exactly one error box
    // owned by the dialog, and no problem shows none.
    EXPECT_TRUE(procedure.OnCommand(dialog, IDC_START_INSTALL));
    if (c.problem.empty()) {
      EXPECT_TRUE(boxes.Boxes().empty()) << c.type << c.free;
    } else {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.problem);
      EXPECT_EQ(boxes.Boxes()[0].caption, "エラー");
      EXPECT_EQ(boxes.Boxes()[0].style, Platform::kMbOk | Platform::kMbIconError);
      EXPECT_EQ(boxes.Boxes()[0].owner, dialog);
    }
    Platform::DestroyDialog(dialog);
  }
}

}  // namespace
