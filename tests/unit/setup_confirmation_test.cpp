// The setup values read from the init script, the confirmation's caption
// and text, and the two command lines that start installer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/appframe/initializer_script.h"
#include "setup/confirmation.h"
#include "setup/setup_values.h"
#include "temp_tree.h"

namespace {

using Tsumiki::Base::AppFrame::CInitializerScript;
using Tsumiki::Setup::SetupValues;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;

// An init script with these lines, read back.
CInitializerScript Script(const TempTree& tree, const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends in CR LF, a line end the script reader accepts.
  for (const std::string& line : lines) text += line + "\r\n";
  // The static counter keeps file names unique across every call in the binary, so a script never
  // rereads a file written for another case in the same tree.
  static int count = 0;
  const std::string name = "init" + std::to_string(++count) + ".ini";
  EXPECT_TRUE(tree.WriteFile(name, text));
  return CInitializerScript(tree.Path(name));
}

TEST(SetupConfirmation, TextSkipsEmptyMessagesAndCaptionFollowsTheName) {
  TempTree tree;
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  // Traced: the application name comes first, and Message01 is appended with no break. Message02
  // to Message04 each follow on a new line after CR LF, and a missing message adds neither text
  // nor break. Message02 and Message04 alone give name, CR LF, 二, CR LF, 四.
  const std::vector<Case> cases = {
      {{}, "ミナモ"},
      {{"Message01 を追加します。"}, "ミナモを追加します。"},
      {{"Message01 を追加します。", "Message03 三"}, "ミナモを追加します。\r\n三"},
      {{"Message02 二", "Message04 四"}, "ミナモ\r\n二\r\n四"},
      {{"Message01 一", "Message02 二", "Message03 三", "Message04 四"}, "ミナモ一\r\n二\r\n三\r\n四"},
  };
  SetupValues values;
  values.applicationName = "ミナモ";
  for (const Case& c : cases) {
    CInitializerScript script = Script(tree, c.lines);
    EXPECT_EQ(Tsumiki::Setup::ConfirmationText(script, values), c.text) << c.text;
    // With no Caption line the caption is just the application name. The check after the loop
    // shows a Caption value appended to the name.
    EXPECT_EQ(Tsumiki::Setup::ConfirmationCaption(script, values), "ミナモ");
  }
  EXPECT_EQ(Tsumiki::Setup::ConfirmationCaption(Script(tree, {"Caption 追加インストール"}), values),
            "ミナモ追加インストール");
}

TEST(SetupConfirmation, CommandLinesQuoteEveryTokenExactly) {
  SetupValues values;
  values.applicationName = "ミナモ(高解像度版)";
  values.dataFolder = "C:\\dist\\gamedata";
  values.destination = "";
  values.gameProgram = "game.exe";
  values.uninstaller = "uninst.exe";
  values.baseLocationKind = "1";
  // Variant A has twelve quoted tokens. They are the installer path, "f", the name, the data
  // folder, the destination, the game program and the uninstaller. Then come "f", "f", "f", "0"
  // and baseLocationKind. The empty destination is still written as "".
  EXPECT_EQ(Tsumiki::Setup::InstallerCommandLineA("C:\\dist\\installer.exe", values),
            "\"C:\\dist\\installer.exe\" \"f\" \"ミナモ(高解像度版)\" \"C:\\dist\\gamedata\" \"\" \"game.exe\" "
            "\"uninst.exe\" \"f\" \"f\" \"f\" \"0\" \"1\"");
  // Variant B has nine tokens: it starts with "t" where A has "f" and ends after two flags.
  EXPECT_EQ(Tsumiki::Setup::InstallerCommandLineB("C:\\dist\\installer.exe", values),
            "\"C:\\dist\\installer.exe\" \"t\" \"ミナモ(高解像度版)\" \"C:\\dist\\gamedata\" \"\" \"game.exe\" "
            "\"uninst.exe\" \"f\" \"f\"");
  // Setting optionA turns B's first flag after the uninstaller into "t", and the destination now
  // fills the fifth token.
  values.optionA = true;
  values.destination = "D:\\Game\\data";
  EXPECT_EQ(Tsumiki::Setup::InstallerCommandLineB("i", values),
            "\"i\" \"t\" \"ミナモ(高解像度版)\" \"C:\\dist\\gamedata\" \"D:\\Game\\data\" \"game.exe\" "
            "\"uninst.exe\" \"t\" \"f\"");
}

TEST(SetupValuesRead, FilledFromTheScriptAndRefusedWhenTooLong) {
  TempTree tree;
  ASSERT_TRUE(tree.MakeFolder("dist"));
  // A relative DiskDirectory is joined to the current folder: "gamedata" read while in dist gives
  // dist\gamedata in the tree.
  CurrentFolder current(tree.Path("dist"));
  ASSERT_TRUE(current.Changed());
  {
    SetupValues values;
    // These preset flags and the "2" are expected to be reset by ReadSetupValues.
    values.optionA = values.optionB = true;
    values.baseLocationKind = "2";
    ASSERT_TRUE(Tsumiki::Setup::ReadSetupValues(
        Script(tree, {"AppName ミナモ", "DiskDirectory gamedata", "GameExecute game.exe", "GameUninstall un.exe",
                      "DialogBitmap pictures\\menu.bmp"}),
        values));
    EXPECT_EQ(values.applicationName, "ミナモ");
    EXPECT_EQ(values.dataFolder, tree.Path("dist\\gamedata"));
    EXPECT_EQ(values.gameProgram, "game.exe");
    EXPECT_EQ(values.uninstaller, "un.exe");
    EXPECT_EQ(values.dialogBitmap, "pictures\\menu.bmp");
    EXPECT_FALSE(values.optionA);
    EXPECT_FALSE(values.optionB);
    EXPECT_EQ(values.baseLocationKind, "");
    EXPECT_EQ(values.destination, "");
  }
  {
    SetupValues values;
    // Names of up to 263 characters are accepted, and 264 is refused below. With no DiskDirectory
    // line the data folder stays empty.
    ASSERT_TRUE(Tsumiki::Setup::ReadSetupValues(Script(tree, {"AppName " + std::string(263, 'n')}), values));
    EXPECT_EQ(values.applicationName.size(), 263u);
    EXPECT_EQ(values.dataFolder, "");
  }
  struct Refused {
    const char* name;
    std::string line;
  };
  // Each field is checked for length, and any one that is too long makes the whole read fail.
  const std::vector<Refused> refused = {
      {"name", "AppName " + std::string(264, 'n')},
      {"game program", "GameExecute " + std::string(264, 'g')},
      {"uninstaller", "GameUninstall " + std::string(300, 'u')},
      {"bitmap", "DialogBitmap " + std::string(264, 'b')},
      {"data folder", "DiskDirectory C:\\" + std::string(300, 'd')},
  };
  for (const Refused& r : refused) {
    SetupValues values;
    values.applicationName = "kept";
    // Even with "AppName x" in the script, a refused read leaves applicationName as "kept", so the
    // name is not overwritten when any check fails.
    EXPECT_FALSE(Tsumiki::Setup::ReadSetupValues(Script(tree, {r.line, "AppName x"}), values)) << r.name;
    EXPECT_EQ(values.applicationName, "kept") << r.name;
  }
}

TEST(SetupValuesRead, RereadKeepsNameAndDestinationAndTurnsFlagsOff) {
  TempTree tree;
  SetupValues values;
  values.applicationName = "ミナモ(低解像度版)";
  values.destination = "D:\\Low";
  values.optionA = values.optionB = true;
  values.baseLocationKind = "2";
  // Unlike ReadSetupValues, the reread keeps the chosen name, destination and baseLocationKind. It
  // takes the data folder and game program from the script and turns both options off.
  ASSERT_TRUE(Tsumiki::Setup::RereadSetupValues(
      Script(tree, {"AppName ミナモ", "DiskDirectory C:\\dist\\gamedata", "GameExecute g.exe"}), values));
  EXPECT_EQ(values.applicationName, "ミナモ(低解像度版)");
  EXPECT_EQ(values.destination, "D:\\Low");
  // An absolute DiskDirectory is kept as written and not joined to the current folder.
  EXPECT_EQ(values.dataFolder, "C:\\dist\\gamedata");
  EXPECT_EQ(values.gameProgram, "g.exe");
  EXPECT_FALSE(values.optionA);
  EXPECT_FALSE(values.optionB);
  EXPECT_EQ(values.baseLocationKind, "2");
}

}  // namespace
