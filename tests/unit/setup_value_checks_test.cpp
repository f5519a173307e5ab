// Values that cannot travel as quoted tokens of installer's command line:
// what counts as one, and setup's box that names the value instead of
// starting installer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/auxiliary/quoted_value.h"
#include "platform/dialog.h"
#include "setup/messages.h"
#include "setup/setup_values.h"
#include "setup/value_checks.h"
#include "tests/unit/message_box_recorder.h"

namespace {

using Tsumiki::Setup::SetupValues;
namespace Platform = Tsumiki::Platform;
namespace Messages = Tsumiki::Setup::Messages;

// IsQuotableValue refuses any double quote and any control character, including NUL, tab, CR, LF,
// 0x1F and 0x7F. WithoutControlCharacters turns each control character into "?" and keeps
// everything else, quotes included.
TEST(QuotedValue, NoDoubleQuoteAndNoControlCharacter) {
  struct Case {
    std::string text;
    bool quotable;
    std::string shown;  // with control characters as "?"
  };
  // A double quote would close the quoted token early and start another, as in the "Z:\elsewhere"
  // row. The NUL row needs the explicit length of 3, or the string would end at the NUL.
  const std::vector<Case> cases = {
      {"", true, ""},
      {"つみきの冒険", true, "つみきの冒険"},
      {"Z:\\My Games\\", true, "Z:\\My Games\\"},
      {"ソフト 表|能", true, "ソフト 表|能"},  // second bytes 5C and 7C are characters' halves
      {"a|b<c>*?", true, "a|b<c>*?"},          // not for a name, but they travel
      {"x\" \"Z:\\elsewhere", false, "x\" \"Z:\\elsewhere"},
      {"\"", false, "\""},
      {"a\rb", false, "a?b"},
      {"a\nb", false, "a?b"},
      {"a\tb", false, "a?b"},
      {std::string("a\0b", 3), false, "a?b"},
      {"a\x1F", false, "a?"},
      {"a\x7F", false, "a?"},
  };
  for (const Case& c : cases) {
    // The shown form goes into the message, since the text may hold control characters.
    EXPECT_EQ(Tsumiki::Base::Auxiliary::IsQuotableValue(c.text), c.quotable) << c.shown;
    EXPECT_EQ(Tsumiki::Base::Auxiliary::WithoutControlCharacters(c.text), c.shown);
  }
}

// Every value that is checked passes; dialogBitmap holds quotes, and the empty refusal at the top
// of the next test shows that it is not checked.
SetupValues Normal() {
  SetupValues values;
  values.applicationName = "つみきの冒険";
  values.dataFolder = "Z:\\dist\\gamedata";
  values.destination = "Z:\\games\\base";
  values.gameProgram = "game.exe";
  values.uninstaller = "uninst.exe";
  values.dialogBitmap = "pictures\\\"odd\".bmp";  // never on the command line
  values.baseLocationKind = "0";
  return values;
}

TEST(SetupValueChecks, RefusalNamesTheValueThatCannotTravel) {
  struct Case {
    const char* label;
    // A pointer to a SetupValues member picks the value to spoil.
    std::string SetupValues::*value;  // null: the installer path
    std::string text;
  };
  const std::vector<Case> cases = {
      {Messages::kApplicationNameLabel, &SetupValues::applicationName, "x\" \"Z:\\elsewhere"},
      {Messages::kApplicationNameLabel, &SetupValues::applicationName, "x\r\n#UninstallFile"},
      {Messages::kDataFolderLabel, &SetupValues::dataFolder, "Z:\\dist\\\"gamedata"},
      {Messages::kDestinationLabel, &SetupValues::destination, "Z:\\games\\base\" \"x"},
      {Messages::kGameProgramLabel, &SetupValues::gameProgram, "game\t.exe"},
      {Messages::kUninstallerLabel, &SetupValues::uninstaller, "un\"inst.exe"},
      {Messages::kInstallerPathLabel, nullptr, "Z:\\dist\\\"installer.exe"},
  };
  const std::string installer = "Z:\\dist\\installer.exe";
  // With every value quotable, the refusal text is empty.
  EXPECT_EQ(Tsumiki::Setup::UnquotableValueRefusal(installer, Normal()), "");
  for (const Case& c : cases) {
    SetupValues values = Normal();
    std::string path = installer;
    (c.value ? values.*c.value : path) = c.text;
    EXPECT_EQ(Tsumiki::Setup::UnquotableValueRefusal(path, values),
              std::string(c.label) + Messages::kUnquotableValue + "\n" +
                  Tsumiki::Base::Auxiliary::WithoutControlCharacters(c.text))
        << c.label;
  }
}

// RefuseUnquotableValues returns false and shows no box when all values pass. It returns true
// after one error box with no owner when a value does not pass.
TEST(SetupValueChecks, RefusalIsAnErrorBoxWithoutOwner) {
  Tsumiki::Testing::MessageBoxRecorder recorder({Platform::kIdOk});
  EXPECT_FALSE(Tsumiki::Setup::RefuseUnquotableValues("i", Normal()));
  EXPECT_TRUE(recorder.Boxes().empty());
  SetupValues values = Normal();
  values.applicationName = "a\"b";
  EXPECT_TRUE(Tsumiki::Setup::RefuseUnquotableValues("i", values));
  const std::vector<Tsumiki::Testing::RecordedBox> boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].caption, "エラー");
  // The box text is the same refusal text that UnquotableValueRefusal builds, here for the
  // application name.
  EXPECT_EQ(boxes[0].text, std::string("AppName") + Messages::kUnquotableValue + "\na\"b");
  EXPECT_EQ(boxes[0].style, Platform::kMbOk | Platform::kMbIconError);
}

}  // namespace
