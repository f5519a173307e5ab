// tsumiki-dist's description: the parser takes the documented TOML subset
// (UTF-8, so its literals here are u8) and refuses everything else with its line and column; the reader maps the
// keys and refuses unknown or mistyped ones, naming the field.
#include <gtest/gtest.h>

#include <string>

#include "tools/dist/description.h"
#include "tools/dist/description_parser.h"
#include "tools/dist/distribution_builder.h"

namespace {

using namespace Tsumiki::Tools::Dist;

// One text covers each accepted form: comments, a CRLF line end, escapes in basic strings, a
// single-quoted key and literal string, a negative integer, a boolean, a multi-line array with a
// comment and a trailing comma, a table header, and inline tables including an empty one.
TEST(DistDescriptionParser, TakesTheDocumentedSubset) {
  const std::string text =
      "# comment\r\n"
      u8"name = \"つみき\\u306e \\\"x\\\"\"  # after a value\n"
      "'quoted key' = 'C:\\path'\n"
      "count = -42\n"
      "on = true\n"
      "list = [\n  \"a\", # between values\n  'b',\n]\n"
      "\n"
      "[table]\n"
      "pics = [{ file = \"a.bmp\", from = 0 }, {}]\n";
  Document document;
  std::string error;
  ASSERT_TRUE(ParseDescription(text, document, error)) << error;
  // The top-level fields form an unnamed first table and [table] the second, with fields kept in
  // the order written.
  ASSERT_EQ(document.tables.size(), 2u);
  const Fields& top = document.tables[0].fields;
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0].second.text, u8"つみきの \"x\"");
  EXPECT_EQ(top[1].first, "quoted key");
  // A single-quoted literal keeps its backslash as written.
  EXPECT_EQ(top[1].second.text, "C:\\path");
  EXPECT_EQ(top[2].second.integer, -42);
  EXPECT_TRUE(top[3].second.boolean);
  ASSERT_EQ(top[4].second.items.size(), 2u);
  EXPECT_EQ(top[4].second.items[1].text, "b");
  EXPECT_EQ(document.tables[1].name, "table");
  const Value& pics = document.tables[1].fields[0].second;
  // The empty inline table still counts as an item.
  ASSERT_EQ(pics.items.size(), 2u);
  EXPECT_EQ(pics.items[0].fields[0].second.text, "a.bmp");
  EXPECT_EQ(pics.items[0].fields[1].second.integer, 0);
}

// Errors read "line:column: message", with 1-based byte columns. For example, in "a = 1 b = 2" the
// 'b' is at column 7. Some cases give only the message, and error.find accepts any text around it.
TEST(DistDescriptionParser, RefusesWhatIsNotInTheSubsetWithLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {u8"name = つみき\n", "1:8: expected a value"},
      {"name = \"open\n", "1:13: string not closed"},
      {"a = 1\na = 2\n", "2:2: key 'a' given twice"},
      {"[t]\n[t]\n", "2:4: table [t] given twice"},
      {"[[t]]\n", "1:2: arrays of tables"},
      {"a.b = 1\n", "1:2: dotted keys"},
      {"a = 007\n", "1:8: leading zeros"},
      {"a = 1.5\n", "1:6: not a decimal integer"},
      {"a = 99999999999999999999\n", "number out of range"},
      {"a = \"\\q\"\n", "1:7: unknown escape"},
      {"a = \"\\uD800\"\n", "escape of no Unicode character"},
      {"a = [1, 2\n", "array not closed"},
      {"a = { b = 1,\n c = 2 }\n", "1:13: expected a key"},
      {"a = 1 b = 2\n", "1:7: expected the end of the line"},
      {"a = \"x\"\r\rb = 1\n", "expected the end of the line"},
      {"a = \"\x01\"\n", "control character in a string"},
      {"a = \"\xff\"\n", "1:6: not UTF-8"},
      {"= 1\n", "1:1: expected a key"},
      {"a 1\n", "1:3: expected '='"},
  };
  for (const Case& c : cases) {
    Document document;
    std::string error;
    EXPECT_FALSE(ParseDescription(c.text, document, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
  }
}

// The reader's own refusals, each naming the field; the checks of texts
// and file names are the e2e test's table (through the tool).
TEST(DistDescription, RefusesUnknownMissingAndMistypedFields) {
  const std::string required = "name = \"T\"\nprogram = \"g.exe\"\nuninstaller = \"u.exe\"\ncontent = \"c\"\n";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"program = \"g.exe\"\nuninstaller = \"u.exe\"\ncontent = \"c\"\n", "name: is required"},
      {required + "colour = \"red\"\n", "colour: is not a key of the description"},
      {required + "pack_cfg = \"yes\"\n", "pack_cfg: must be true or false"},
      {required + "messages = [\"a\", \"b\", \"c\", \"d\", \"e\"]\n", "messages: holds more than 4"},
      {required + "messages = [1]\n", "messages[1]: must be a string"},
      {required + "[extras]\n", "[extras]: is not a table"},
      {required + "[variants]\n2027 = \"v\"\n", "variants.2027: is not a key"},
      {required + "[pictures]\nprogress = [{ file = \"a.bmp\", from = 101 }]\n",
       "pictures.progress[1].from: must be a percent"},
      {required + "[pictures]\nprogress = [{ file = \"a.bmp\" }]\n", "pictures.progress[1].from: is required"},
      {required + "[pictures]\nprogress = [\"a.bmp\"]\n", "pictures.progress[1]: must be a table"},
      {required + "[menu]\nquestionnaire = \"http://x y\"\n", "menu.questionnaire: holds a space"},
  };
  for (const Case& c : cases) {
    Document document;
    std::string error;
    ASSERT_TRUE(ParseDescription(c.text, document, error)) << c.text << error;
    Description description;
    // Reading must fail, and the error must name the field and the reason.
    EXPECT_FALSE(ReadDescription(document, ".", description, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
  }
}

TEST(DistDescription, InitScriptIsCp932WithCrLf) {
  Document document;
  std::string error;
  ASSERT_TRUE(ParseDescription(u8"name = \"ソフト表\"\ncaption = \"能力\"\nmessages = [\"一\", \"\", \"三\"]\n"
                               "program = \"g.exe\"\nuninstaller = \"u.exe\"\ncontent = \"c\"\n",
                               document, error))
      << error;
  Description description;
  // Keys come out in a fixed order, and every line ends in CRLF. The empty second message gets no
  // line, but the numbering keeps its place, so the third message is written as Message03.
  ASSERT_TRUE(ReadDescription(document, ".", description, error)) << error;
  // Narrow literals are CP932 here: "ソ", "表" and "能" end in 0x5C.
  EXPECT_EQ(InitScriptText(description),
            "// tsumiki-dist\r\nAppName ソフト表\r\nInstallExecute installer.exe\r\nDiskDirectory gamedata\r\n"
            "GameExecute g.exe\r\nGameUninstall u.exe\r\nCaption 能力\r\nMessage01 一\r\nMessage03 三\r\n");
}

}  // namespace
