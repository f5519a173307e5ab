// The init script: line syntax of the reader and lookups of the script.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/appframe/initializer_script.h"
#include "base/file/script_reader.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::AppFrame::CInitializerScript;
using Tsumiki::Base::File::CScriptReader;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;

using Entries = std::vector<std::pair<std::string, std::string>>;

class ScriptFile : public ::testing::Test {
 protected:
  // The key/value entries that the reader makes of these bytes.
  Entries Read(const std::string& bytes) {
    // Each Read writes a new numbered file (script0.ini, script1.ini, ...), so one case never
    // reopens an earlier case's bytes in the shared tree.
    const std::string name = "script" + std::to_string(files_++) + ".ini";
    EXPECT_TRUE(tree_.WriteFile(name, bytes));
    CScriptReader reader;
    EXPECT_TRUE(reader.Open(tree_.Path(name)));
    Entries entries;
    std::string fields[2];
    while (reader.ReadFields(fields, 2)) entries.emplace_back(fields[0], fields[1]);
    // The line count equals the number of entries, so comment-only and blank lines are not
    // counted.
    EXPECT_EQ(reader.GetLineCount(), static_cast<std::int32_t>(entries.size()));
    // The failing last call clears both fields, so nothing from the final entry is left behind.
    EXPECT_EQ(fields[0], "");
    EXPECT_EQ(fields[1], "");
    return entries;
  }

  TempTree tree_;
  int files_ = 0;
};

TEST_F(ScriptFile, LineSyntax) {
  struct Case {
    const char* what;
    std::string bytes;
    Entries expected;
  };
  // Traced rules: a tab, a run of spaces or one comma separates fields, but a comma right after a
  // separator leaves the second field empty. "//" starts a comment while single slashes stay. "="
  // is an ordinary byte, and words past the second field are dropped. CR is removed wherever it
  // occurs, and the last line needs no break. A lead byte keeps its second byte even when that
  // byte is 5C or 7C. A double-byte space does not separate, and half-width katakana count as
  // single bytes.
  const std::vector<Case> cases = {
      {"tab separator", "Key\tValue\n", {{"Key", "Value"}}},
      {"three spaces", "Key   Value\n", {{"Key", "Value"}}},
      {"comma separator", "Key,Value\n", {{"Key", "Value"}}},
      {"space comma space", "Key , Value\n", {{"Key", ""}}},
      {"two commas", "Key,,Value\n", {{"Key", ""}}},
      {"leading tab", "\tValue\n", {{"", "Value"}}},
      {"leading spaces", "   Key Value\n", {{"Key", "Value"}}},
      {"comment after value", "Key Value//comment\n", {{"Key", "Value"}}},
      {"comment after blank", "Key Value // comment\n", {{"Key", "Value"}}},
      {"single slashes stay", "Path C:/dir/file.txt\n", {{"Path", "C:/dir/file.txt"}}},
      {"slash at line end", "Path a/b/\n", {{"Path", "a/b/"}}},
      {"comment-only lines", "// one\n  // two\n\t//three\nKey V\n", {{"Key", "V"}}},
      {"blank-only lines", "   \n\t\t\n \t \n\nKey V\n", {{"Key", "V"}}},
      {"one word", "Key\n", {{"Key", ""}}},
      {"equals sign is a byte", "Key=Value\n", {{"Key=Value", ""}}},
      {"rest of line ignored", "Key Value more words\n", {{"Key", "Value"}}},
      {"several lines in order", "B 2\nA 1\nB 3\n", {{"B", "2"}, {"A", "1"}, {"B", "3"}}},
      {"CR LF line ends", "K1 V1\r\nK2 V2\r\n", {{"K1", "V1"}, {"K2", "V2"}}},
      {"CR dropped anywhere", "K\r1 V\r1\r\n", {{"K1", "V1"}}},
      {"zero bytes", "", {}},
      {"only line feeds", "\n\r\n\n", {}},
      {"last line without break", "K1 V1\nK2 V2", {{"K1", "V1"}, {"K2", "V2"}}},
      {"last line is rewritten: blank run", "K1 V1\nK2   V2", {{"K1", "V1"}, {"K2", "V2"}}},
      {"last line is rewritten: leading spaces", "  K V", {{"K", "V"}}},
      {"last line is rewritten: comment", "K V//c", {{"K", "V"}}},
      {"last line of blanks only", "K V\n   ", {{"K", "V"}}},
      {"second byte 5C stays whole", "Name ソ\n", {{"Name", "\x83\x5C"}}},
      {"second byte 7C stays whole", "Name ポ\n", {{"Name", "\x83\x7C"}}},
      {"5C before a separator", "表 ソ表,x\n", {{"表", "ソ表"}}},
      {"double-byte space is no separator", "Key A　B\n", {{"Key", "A　B"}}},
      {"half-width katakana are single bytes", "ｱ ｲ\n", {{"ｱ", "ｲ"}}},
      {"lead byte cut by the file end", "Key \x83", {{"Key", "\x83"}}},
      // A lead byte takes the next byte with it, whatever it is: never a separator,
      // a comment slash or a line end.
      {"lead byte before a space", "K \x83 V\n", {{"K", "\x83 V"}}},
      {"lead byte before slashes", "K \x83//c\n", {{"K", "\x83//c"}}},
      {"lead byte before a line feed", "K \x83\nL V\n", {{"K", "\x83\nL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.bytes), c.expected);
  }
}

TEST_F(ScriptFile, FieldCountAndClearing) {
  ASSERT_TRUE(tree_.WriteFile("f.ini", "a b c d\n\nx\n"));
  CScriptReader reader;
  ASSERT_TRUE(reader.Open(tree_.Path("f.ini")));
  std::string three[3] = {"old", "old", "old"};
  // With three fields, "a b c d" gives a, b and c; d is dropped.
  ASSERT_TRUE(reader.ReadFields(three, 3));
  EXPECT_EQ(three[0], "a");
  EXPECT_EQ(three[1], "b");
  EXPECT_EQ(three[2], "c");
  // The blank line between is skipped, so the second read reaches "x".
  ASSERT_TRUE(reader.ReadFields(three, 3));  // fields the line does not fill are cleared
  EXPECT_EQ(three[0], "x");
  EXPECT_EQ(three[1], "");
  EXPECT_EQ(three[2], "");
  // Two entry lines were read. The blank line is not counted.
  EXPECT_EQ(reader.GetLineCount(), 2);
  EXPECT_FALSE(reader.ReadFields(three, 3));
  // A repeated call after the end keeps failing rather than starting over.
  EXPECT_FALSE(reader.ReadFields(three, 3));

  // Opening again starts over, with the count at zero.
  ASSERT_TRUE(reader.Open(tree_.Path("f.ini")));
  // Open resets the count as well as the position, so the first line is read again from zero.
  EXPECT_EQ(reader.GetLineCount(), 0);
  std::string one[1];
  ASSERT_TRUE(reader.ReadFields(one, 1));
  EXPECT_EQ(one[0], "a");
}

TEST_F(ScriptFile, UnopenableFilesLeaveTheReaderEmpty) {
  ASSERT_TRUE(tree_.WriteFile("good.ini", "K V\n"));
  ASSERT_TRUE(tree_.MakeFolder("folder"));
  // The three names are a file that does not exist, a folder, and the empty string.
  for (const std::string& name : {tree_.Path("missing.ini"), tree_.Path("folder"), std::string()}) {
    SCOPED_TRACE(name);
    CScriptReader reader;
    ASSERT_TRUE(reader.Open(tree_.Path("good.ini")));
    // A failed Open drops the good.ini opened before it, so "K V" can no longer be read, and the
    // fields are cleared rather than left as "old".
    EXPECT_FALSE(reader.Open(name));
    std::string fields[2] = {"old", "old"};
    EXPECT_FALSE(reader.ReadFields(fields, 2));
    EXPECT_EQ(fields[0], "");
    EXPECT_EQ(fields[1], "");
  }
}

TEST_F(ScriptFile, Lookups) {
  ASSERT_TRUE(tree_.WriteFile("init.ini",
                              "AppName ゲーム\r\n"
                              "Dup first\r\n"
                              "Dup second\r\n"
                              "Count 12abc\r\n"
                              "Negative -5\r\n"
                              "Plus +7\r\n"
                              "Letters abc\r\n"
                              "Empty\r\n"
                              "Path C:\\ソフト\\表\r\n"));
  // The script is read once, and every lookup below goes to this same object.
  const CInitializerScript script(tree_.Path("init.ini"));
  struct Case {
    const char* key;
    std::string value;
    int number;
  };
  // Lookups are exact and case-sensitive: appname, APPNAME and "AppName " miss. A repeated key
  // gives its first value. GetInt reads a leading signed number and stops at the first non-digit,
  // so 12abc gives 12 and +7 gives 7. Letters, an empty value or a missing key give 0.
  const std::vector<Case> cases = {
      {"AppName", "ゲーム", 0}, {"Dup", "first", 0},   {"Count", "12abc", 12},
      {"Negative", "-5", -5},   {"Plus", "+7", 7},      {"Letters", "abc", 0},
      {"Empty", "", 0},         {"Missing", "", 0},     {"appname", "", 0},
      {"APPNAME", "", 0},       {"AppName ", "", 0},    {"Path", "C:\\ソフト\\表", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(script.GetString(c.key), c.value);
    EXPECT_EQ(script.GetInt(c.key), c.number);
  }
}

TEST_F(ScriptFile, DefaultScriptComesFromTheCurrentFolder) {
  // Each script sits at cfg\init.ini below its folder. "without" has no such file, and "empty" has
  // a zero-byte one.
  ASSERT_TRUE(tree_.WriteFile("with\\cfg\\init.ini", "Where here\n"));
  ASSERT_TRUE(tree_.MakeFolder("without"));
  ASSERT_TRUE(tree_.WriteFile("empty\\cfg\\init.ini", ""));
  const std::vector<std::pair<std::string, std::string>> cases = {{"with", "here"}, {"without", ""}, {"empty", ""}};
  for (const auto& [folder, where] : cases) {
    SCOPED_TRACE(folder);
    CurrentFolder current(tree_.Path(folder));
    ASSERT_TRUE(current.Changed());
    // A default-constructed script reads cfg\init.ini relative to the current folder. A missing or
    // empty file leaves every lookup empty.
    const CInitializerScript script;
    EXPECT_EQ(script.GetString("Where"), where);
  }
  // An empty file name reads nothing as well.
  EXPECT_EQ(CInitializerScript(std::string()).GetString("Where"), "");
}

}  // namespace
