// Path and text functions on CP932 strings: each scan must keep double-byte
// characters whole, above all those whose second byte is a backslash.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace {

using namespace Tsumiki::Base::Auxiliary;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;

// Characters whose second byte is a separator or a letter.
const std::string kSo = "ソ";    // 83 5C
const std::string kHyo = "表";   // 95 5C
const std::string kPo = "ポ";    // 83 7C
const std::string kA = "ア";     // 83 41: second byte 'A'
const std::string kDi = "ヂ";    // 83 61: second byte 'a'

// Every case below compares raw bytes, so this check that the literals compile to CP932 must hold
// first; with another source encoding the other results mean nothing.
TEST(PathText, SourceLiteralsAreShiftJis) {
  EXPECT_EQ(kSo, "\x83\x5C");
  EXPECT_EQ(kHyo, "\x95\x5C");
  EXPECT_EQ(kPo, "\x83\x7C");
  EXPECT_EQ(kA, "\x83\x41");
  EXPECT_EQ(kDi, "\x83\x61");
}

// apply takes one string and returns one, so every text function fits one table; function only
// names the case in the trace.
struct TextCase {
  const char* function;
  std::string (*apply)(const std::string&);
  std::string input;
  std::string expected;
};

// Wraps FullPath in a function whose type matches apply.
std::string FullPathOf(const std::string& text) { return FullPath(text); }

// Builds the long paths, thousands of bytes, that go well past a 260-byte buffer.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The lone 0xB1 is a one-byte character, so the 'B' after it still lowers. "A\x83" ends in a lead
// byte with no second byte and must come back without reading past it. A second byte that looks
// like a letter, as in ア or ヂ, never changes case.
TEST(PathText, TextFunctions) {
  // The CollapseBackslashes cases keep a leading backslash apart and turn every later pair into
  // one: four in a row become two and three become two. That is why a UNC prefix stays and three
  // leading backslashes leave two. A 5C ending a double-byte character is no separator, so ソ with
  // one backslash after it stays, while ソ with two loses one.
  const std::vector<TextCase> cases = {
      {"ToLowerText", ToLowerText, "ABC.TXT", "abc.txt"},
      {"ToLowerText", ToLowerText, "C:\\" + kA + "\\B", "c:\\" + kA + "\\b"},
      {"ToLowerText", ToLowerText, "\xB1" "B", "\xB1" "b"},  // half-width katakana is one byte
      {"ToLowerText", ToLowerText, "A\x83", "a\x83"},      // a lead byte with nothing after it
      {"ToUpperText", ToUpperText, "c:\\" + kSo + "\\x", "C:\\" + kSo + "\\X"},
      {"ToUpperText", ToUpperText, kDi + "a", kDi + "A"},
      {"ToBackslashes", ToBackslashes, "a/b/" + kSo + "/c", "a\\b\\" + kSo + "\\c"},
      {"ToSlashes", ToSlashes, "C:\\" + kSo + "\\" + kHyo + "\\x", "C:/" + kSo + "/" + kHyo + "/x"},
      {"ToSlashes", ToSlashes, kSo + kHyo, kSo + kHyo},
      {"CollapseBackslashes", CollapseBackslashes, "C:\\\\a", "C:\\a"},
      {"CollapseBackslashes", CollapseBackslashes, "a\\\\\\b", "a\\\\b"},
      {"CollapseBackslashes", CollapseBackslashes, "a\\\\\\\\b", "a\\\\b"},
      {"CollapseBackslashes", CollapseBackslashes, "\\\\server\\share", "\\\\server\\share"},
      {"CollapseBackslashes", CollapseBackslashes, "\\\\\\x", "\\\\x"},
      {"CollapseBackslashes", CollapseBackslashes, kSo + "\\a", kSo + "\\a"},
      {"CollapseBackslashes", CollapseBackslashes, kSo + "\\\\a", kSo + "\\a"},
      {"CollapseBackslashes", CollapseBackslashes, "C:\\" + kHyo + "\\\\" + kSo, "C:\\" + kHyo + "\\" + kSo},
      {"CollapseBackslashes", CollapseBackslashes, "", ""},
      // Nothing doubled: the text comes back as it is, a lead byte's
      // backslash second byte next to a separator included.
      {"CollapseBackslashes", CollapseBackslashes, "C:\\a\\b.txt", "C:\\a\\b.txt"},
      {"CollapseBackslashes", CollapseBackslashes, "C:\\" + kSo + "\\" + kHyo + "\\x", "C:\\" + kSo + "\\" + kHyo + "\\x"},
      {"CollapseBackslashes", CollapseBackslashes, "a\x83", "a\x83"},
      {"CollapseBackslashes", CollapseBackslashes, "C:\\a\\\\", "C:\\a\\"},
      {"CollapseBackslashes", CollapseBackslashes, "a\\\\b\\\\c\\\\\\d", "a\\b\\c\\\\d"},
      // Long paths, past any buffer: every pair goes, nothing else changes.
      {"CollapseBackslashes", CollapseBackslashes, "C:" + Repeat("\\\\" + kSo + "x", 2000),
       "C:" + Repeat("\\" + kSo + "x", 2000)},
      {"CollapseBackslashes", CollapseBackslashes, "C:" + Repeat("\\" + kHyo, 3000), "C:" + Repeat("\\" + kHyo, 3000)},
      {"ToBackslashes", ToBackslashes, "C:\\a\\b", "C:\\a\\b"},
      {"ToBackslashes", ToBackslashes, kPo + "/", kPo + "\\"},
      {"FullPath", FullPathOf, "", ""},
      {"FullPath", FullPathOf, "C:/a//b", "C:\\a\\b"},
      {"FullPath", FullPathOf, "C:\\" + kSo + "\\\\" + kHyo, "C:\\" + kSo + "\\" + kHyo},
      {"FullPath", FullPathOf, "\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"FullPath", FullPathOf, "C:\\a\\..\\b", "C:\\a\\..\\b"},  // absolute names are not resolved
      {"GetParentDirectory", GetParentDirectory, "C:\\a\\b", "C:\\a"},
      {"GetParentDirectory", GetParentDirectory, "C:\\a\\b\\", "C:\\a"},
      {"GetParentDirectory", GetParentDirectory, "C:\\a", "C:"},
      {"GetParentDirectory", GetParentDirectory, "C:", "C:"},
      {"GetParentDirectory", GetParentDirectory, "C:/a//b", "C:\\a"},
      {"GetParentDirectory", GetParentDirectory, "C:\\" + kSo, "C:"},
      {"GetParentDirectory", GetParentDirectory, "C:\\" + kSo + "\\" + kHyo, "C:\\" + kSo},
      {"GetParentDirectory", GetParentDirectory, "C:\\dir\\" + kSo + "\\", "C:\\dir"},
      {"GetParentDirectory", GetParentDirectory, "\\\\server\\share\\x", "\\\\server\\share"},
      {"GetParentDirectory", GetParentDirectory, "\\\\server", "\\\\server"},
      {"GetParentDirectory", GetParentDirectory, "name", "name"},
      {"GetParentDirectory", GetParentDirectory, "", ""},
      {"GetParentDirectory", GetParentDirectory, "C:" + Repeat("\\d" + kSo, 1500) + "\\\\f",
       "C:" + Repeat("\\d" + kSo, 1500)},
      {"GetDriveRoot", GetDriveRoot, "D:\\x", "D:\\"},
      {"GetDriveRoot", GetDriveRoot, "d:", "d:\\"},
      {"GetDriveRoot", GetDriveRoot, "C:" + kSo, "C:\\"},
      {"GetDriveRoot", GetDriveRoot, "\\\\server\\share\\x", ""},
      {"GetDriveRoot", GetDriveRoot, "x\\y", ""},
      {"GetDriveRoot", GetDriveRoot, "\\x", ""},
      {"GetDriveRoot", GetDriveRoot, "", ""},
      {"GetDriveRoot", GetDriveRoot, kSo + ":", ""},
  };
  // GetParentDirectory first drops a trailing backslash and folds slashes and doubled separators.
  // Text with no separator left, such as "C:", "name" or a bare server name, comes back as it is.
  for (const TextCase& c : cases) {
    // GetDriveRoot gives a root only when a one-byte drive letter comes before the colon; a UNC
    // name, a lone backslash, or a colon after ソ gives "".
    SCOPED_TRACE(std::string(c.function) + "(\"" + c.input + "\")");
    EXPECT_EQ(c.apply(c.input), c.expected);
  }
}

// A name is absolute when it starts with two backslashes or when a colon follows its first whole
// character, one byte or two; forward slashes and a single leading backslash do not count.
TEST(PathText, IsAbsolutePath) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\\\\server\\share", true}, {"C:\\x", true},  {"a:b", true},         {kSo + ":", true},
      {"x", false},                {"", false},      {"\\x", false},        {":", false},
      {"//server/share", false},   {"dir\\x", false},
      {"\x83:", false},  // the colon is the second byte of a character
  };
  for (const auto& [text, absolute] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsAbsolutePath(text), absolute);
  }
}

// Relative means neither a leading backslash nor a colon after the first character, so "C:x" is
// not relative here.
TEST(PathText, IsRelativePathAndTrailingBackslash) {
  const std::vector<std::pair<std::string, bool>> relative = {
      {"", true},       {"dir\\x", true}, {"x", true},           {kSo + "\\x", true},
      {"\\x", false}, {"C:\\x", false}, {"C:x", false},         {"\\\\server\\share", false},
  };
  for (const auto& [text, expected] : relative) EXPECT_EQ(IsRelativePath(text), expected) << text;
  // Only one trailing backslash goes, so a doubled one leaves one. The pair 81 81 is a whole
  // character, so the backslash after it is a separator even though 81 is also a lead-byte value.
  const std::vector<std::pair<std::string, std::string>> trailing = {
      {"C:\\game\\", "C:\\game"}, {"C:\\game", "C:\\game"},  {"C:\\game\\\\", "C:\\game\\"},
      {kSo, kSo},                  // 83 5C: the second byte stays
      {kSo + "\\", kSo},         {"\x81\x81\\", "\x81\x81"},  // a whole character, then a backslash
      {"", ""},
  };
  for (const auto& [text, expected] : trailing) EXPECT_EQ(WithoutTrailingBackslash(text), expected) << text;
}

TEST(PathText, FindTextStartsOnlyOnACharacterBoundary) {
  struct Case {
    std::string text, word;
    std::string::size_type at;
  };
  // Worked case: in 83 64 a t a d a t a, the bytes at 1 to 4 spell "data" but start on a second
  // byte, so the match is at 5; npos means not found.
  const std::vector<Case> cases = {
      {"C:\\game\\data", "\\data", 7},
      {"C:\\" + kSo + "data", "\\data", std::string::npos},  // the 5C of "ソ" is no backslash
      {"C:\\" + kSo + "\\data", "\\data", 5},
      {"x\x83" "data", "data", std::string::npos},  // 83 64 is one character: its "d" starts nothing
      {"\x83\x64" "ata" "data", "data", 5},
      {"gamedata", "data", 4},
      {"", "data", std::string::npos},
      {"dat", "data", std::string::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(FindText(c.text, c.word), c.at) << c.text << " / " << c.word;
}

TEST(PathText, SplitNameExtension) {
  struct Case {
    std::string path, name, extension;
  };
  // Only the last dot splits, a dot in a folder name splits nothing, a colon or slash ends the
  // folder part like a backslash, and a leading dot leaves the name empty.
  const std::vector<Case> cases = {
      {"C:\\dir\\file.txt", "file", "txt"},
      {"file", "file", ""},
      {"C:\\dir.d\\file", "file", ""},
      {"archive.tar.gz", "archive.tar", "gz"},
      {"C:\\" + kSo + "\\" + kHyo + ".txt", kHyo, "txt"},
      {"dir/" + kSo + ".b", kSo, "b"},
      {"C:" + kSo + ".txt", kSo, "txt"},
      {"C:\\dir\\", "", ""},
      {".profile", "", "profile"},
      {"file.", "file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Both outputs start as "old", so a case passes only if the call overwrites them, empty
    // results included.
    std::string name = "old", extension = "old";
    SplitNameExtension(c.path, name, extension);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
  }
}

TEST(PathText, SplitDirectoryFile) {
  struct Case {
    std::string path, folder, file;
  };
  // The folder loses its final backslash except where nothing of the root would remain: "\file"
  // keeps "\", and "\\server" keeps both backslashes.
  const std::vector<Case> cases = {
      {"C:\\dir\\file.txt", "C:\\dir", "file.txt"},
      {"C:\\file", "C:", "file"},
      {"C:\\", "C:", ""},
      {"\\file", "\\", "file"},
      {"\\\\server", "\\\\", "server"},
      {"\\\\server\\share\\f", "\\\\server\\share", "f"},
      {"file", "", "file"},
      {"", "", ""},
      {"C:\\" + kSo, "C:", kSo},
      {"C:\\" + kSo + "\\" + kHyo, "C:\\" + kSo, kHyo},
      {"C:\\dir\\" + kSo + "\\", "C:\\dir\\" + kSo, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Both outputs start as "old", so an empty folder or file must be written, not left over.
    std::string folder = "old", file = "old";
    SplitDirectoryFile(c.path, folder, file);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(file, c.file);
  }
}

TEST(PathText, GetRelativePath) {
  struct Case {
    std::string path, base, expected;
  };
  // The base is matched without ASCII case and may end in a backslash. A base that does not match,
  // an empty base, a base equal to the path, or one longer than it gives "".
  const std::vector<Case> cases = {
      {"C:\\Game\\data\\a.txt", "c:\\game", "data\\a.txt"},
      {"C:\\Game\\data\\a.txt", "C:\\Other", ""},
      {"C:\\Game\\data", "C:\\Game\\", "data"},
      {"C:\\Game", "", ""},
      {"C:\\Game", "C:\\Game", ""},
      {"C:", "C:\\Game", ""},
      {"C:\\" + kSo + "\\x", "C:\\" + kSo, "x"},  // the base ends in a character, not a backslash
      {"C:\\" + kA + "\\x", "c:\\" + kA, "x"},
      {"C:\\" + kA + "\\x", "C:\\" + kDi, ""},    // second bytes 'A' and 'a' are different characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " against " + c.base);
    EXPECT_EQ(GetRelativePath(c.path, c.base), c.expected);
  }
}

TEST(PathText, NumbersAndText) {
  // The round trip covers both int limits, INT_MIN included, whose magnitude does not fit an int.
  const std::vector<std::pair<int, std::string>> numbers = {
      {0, "0"}, {-1, "-1"}, {42, "42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& [number, text] : numbers) {
    EXPECT_EQ(IntToText(number), text);
    EXPECT_EQ(TextToInt(text), number) << text;
  }
  // TextToInt skips leading spaces, takes one sign, reads decimal digits up to the first other
  // character, and gives 0 when no digit comes; "0x10" stops at the x.
  const std::vector<std::pair<std::string, int>> texts = {
      {"", 0}, {"12abc", 12}, {"abc", 0}, {"-5", -5}, {"+7", 7}, {" 3", 3}, {"007", 7}, {"-", 0}, {"0x10", 0}};
  for (const auto& [text, number] : texts) EXPECT_EQ(TextToInt(text), number) << text;
}

TEST(PathText, FormatText) {
  EXPECT_EQ(FormatText("%s\n", "abc"), "abc");
  EXPECT_EQ(FormatText("abc"), "abc");
  EXPECT_EQ(FormatText("a\n\n"), "a\n");  // only one line feed goes
  EXPECT_EQ(FormatText("\n"), "");
  EXPECT_EQ(FormatText(""), "");
  EXPECT_EQ(FormatText("%d:%s:%u", -5, kSo.c_str(), 7u), "-5:" + kSo + ":7");
  // The system formatter writes at most 1024 bytes, terminator included.
  const std::string longText(2000, 'a');
  EXPECT_EQ(FormatText("%s", longText.c_str()), std::string(1023, 'a'));
}

// Relative names are resolved against the current folder, a scratch folder here.
class PathTextRelative : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the scratch folder exists before current_ moves
  // into it, and they are destroyed in reverse, so current_ goes first.
  TempTree tree_;
  CurrentFolder current_{tree_.Root()};
};

TEST_F(PathTextRelative, FullPathResolvesAgainstCurrentFolder) {
  ASSERT_TRUE(current_.Changed());
  const std::string root = tree_.Root();
  // The root cut at its last backslash is what ".." must resolve to.
  const std::string parent = root.substr(0, root.rfind('\\'));
  struct Case {
    std::string name, expected;
  };
  // "\x" takes only the drive of the current folder, which is the root's first two bytes.
  const std::vector<Case> cases = {
      {"name.txt", root + "\\name.txt"},
      {"sub\\" + kSo + ".txt", root + "\\sub\\" + kSo + ".txt"},
      {"sub/x", root + "\\sub\\x"},
      {"a\\..\\b", root + "\\b"},
      {".\\x", root + "\\x"},
      {kSo + "\\..\\" + kHyo, root + "\\" + kHyo},
      {".", root},
      {"..", parent},
      {"\\x", root.substr(0, 2) + "\\x"},
      // A trailing backslash stays, as the system keeps it.
      {"sub\\", root + "\\sub\\"},
      {"sub\\.\\", root + "\\sub\\"},
      {"sub\\..\\", root + "\\"},
      {"sub\\.", root + "\\sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FullPath(c.name), c.expected);
  }
}

TEST_F(PathTextRelative, FullPathRefusesResultsBeyondTheBuffer) {
  ASSERT_TRUE(current_.Changed());
  const std::string root = tree_.Root();
  // root.size() + 2 < kMaxPath keeps fits at least 1, so fits - 1 below cannot wrap.
  ASSERT_LT(root.size() + 2, Platform::kMaxPath);
  // root + "\" + name: 259 bytes fit the 260-byte buffer with its terminator.
  const std::size_t fits = Platform::kMaxPath - 1 - root.size() - 1;
  // With a 40-byte root, fits is 260 - 1 - 40 - 1 = 218, and the result is 40 + 1 + 218 = 259
  // bytes.
  const std::string longest(fits, 'n');
  EXPECT_EQ(FullPath(longest), root + "\\" + longest);
  EXPECT_EQ(FullPath(longest + "n"), "");
  // fits - 1 one-byte characters and one two-byte character come to fits + 1 bytes, so the
  // character's second byte would take the terminator's place.
  EXPECT_EQ(FullPath(std::string(fits - 1, 'n') + kSo), "") << "a double-byte character crossing the end";
  EXPECT_EQ(FullPath(std::string(400, 'n')), "");
}

TEST(PathText, ModulePathIsTheRunner) {
  const std::string module = GetModulePath();
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(module, Platform::GetModuleFileName());
  EXPECT_TRUE(IsAbsolutePath(module));
  const std::string folder = GetModuleDirectory();
  ASSERT_FALSE(folder.empty());
  // The folder has no trailing backslash, and the module path is that folder, one backslash and a
  // file name with no further separator.
  EXPECT_NE(folder.back(), '\\');
  ASSERT_LT(folder.size(), module.size());
  EXPECT_EQ(module.substr(0, folder.size() + 1), folder + "\\");
  EXPECT_EQ(module.find('\\', folder.size() + 1), std::string::npos);
}

// A child that reports what the path functions make of its own program file.
int ReportModulePath(const std::vector<std::string>&, std::vector<std::string>& records) {
  records.push_back(GetModulePath());
  records.push_back(GetModuleDirectory());
  return 0;
}
// Registered during static initialization, so RunChild can start this mode by name.
[[maybe_unused]] const bool registered = Tsumiki::Testing::RegisterChildMode("module-path-text", ReportModulePath);

TEST(PathText, ModulePathBeyondTheBufferIsEmpty) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  // With a 40-byte root, 60-byte folders joined by backslashes grow deep to 60, 121, 182 and 243
  // bytes. 40 + 243 = 283 is the first total not below 260 + 20, so the copy lies past the
  // 260-byte limit.
  std::string deep;
  while (tree.Root().size() + deep.size() < Platform::kMaxPath + 20) deep += (deep.empty() ? "" : "\\") + std::string(60, 'd');
  // Only on Win32 is failing to make the folder a reason to skip; elsewhere the assertion below
  // fails the test.
  if (!tree.MakeFolder(deep) && Platform::kIsWin32) GTEST_SKIP() << "the system makes no folder this deep by ANSI names";
  ASSERT_TRUE(tree.MakeFolder(deep));
  const std::string runner = Platform::GetModuleFileName();
  const std::string copy = deep + "\\" + runner.substr(runner.rfind('\\') + 1);
  ASSERT_TRUE(tree.CopyRunner(copy));

  // The child runs from the copy in the deep folder, so its own path is longer than the buffer and
  // both records must come back empty.
  Tsumiki::Testing::ChildResult child = Tsumiki::Testing::RunChild("module-path-text", "", "\"" + tree.Path(copy) + "\"");
  if (!child.started && Platform::kIsWin32) GTEST_SKIP() << "the system cannot start a program this deep";
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  EXPECT_EQ(child.records, (std::vector<std::string>{"", ""}));

  // The same program at a short path reports itself.
  Tsumiki::Testing::ChildResult near = Tsumiki::Testing::RunChild("module-path-text", "");
  ASSERT_TRUE(near.started);
  EXPECT_EQ(near.records, (std::vector<std::string>{GetModulePath(), GetModuleDirectory()}));
}

}  // namespace
