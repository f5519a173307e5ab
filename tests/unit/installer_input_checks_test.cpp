// What the installer refuses before it touches anything: names that are no
// single file name, titles and folders that cannot travel in a quoted value,
// a source tree it cannot copy whole; and the box that says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/command_line.h"
#include "installer/input_checks.h"
#include "installer/messages.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/temp_tree.h"

namespace {

using namespace Tsumiki::Installer;
namespace Platform = Tsumiki::Platform;
using Tsumiki::Testing::TempTree;

// Every name passes through IsSingleFileName. Refused are separators, a drive prefix, wildcard,
// quote, angle and bar characters, control characters, a trailing dot or space, "." and "..", the
// empty name and an incomplete double-byte character. Reserved device names are refused in any
// case, with or without an extension, even with a space before it. COM0, LPT10 and CONSOLE pass,
// so only the exact device names count.
TEST(InstallerInputChecks, SingleFileNames) {
  struct Case {
    std::string name;
    bool single;
  };
  const std::vector<Case> cases = {
      {"game.exe", true},
      {"ゲーム.exe", true},
      {"ソフト.exe", true},  // 83 5C: the second byte is no separator
      {"表|.exe", false},    // 95 5C, then a real "|"
      {"能力", true},        // 94 5C
      {"a b.exe", true},
      {".hidden", true},
      {"x.", false},
      {"x ", false},
      {".", false},
      {"..", false},
      {"", false},
      {"..\\victim.txt", false},
      {"a\\b.exe", false},
      {"a/b.exe", false},
      {"C:game.exe", false},
      {"a*.exe", false},
      {"a?.exe", false},
      {"a\".exe", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {"a\r\nb", false},
      {"a\x7F" "b", false},
      {"\x83", false},          // a cut double-byte character
      {"\x83\x22x", false},     // a lead byte before a quote: no second byte
      {"CON", false},
      {"con.txt", false},
      {"Nul .exe", false},
      {"COM1", false},
      {"lpt9.log", false},
      {"COM0", true},
      {"CONSOLE.exe", true},
      {"LPT10", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleFileName(c.name), c.single) << c.name;
}

// HasUsableNames treats backslash as the separator between parts, so "sub\\a.txt" passes. A colon,
// question mark, bar, quote, tab, newline or cut double-byte character in any part fails the whole
// path. "x." passes here even though IsSingleFileName refuses it, so this check does not apply the
// trailing-dot rule.
TEST(InstallerInputChecks, SourcePathsHoldOnlyNamesWindowsCanHold) {
  struct Case {
    std::string relative;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"a.txt", true},          {"sub\\a.txt", true},     {"ソフト\\表.txt", true}, {"x.", true},
      {"line\nbreak.txt", false}, {"sub\\a:b.txt", false}, {"a?b", false},        {"sub\\a|b", false},
      {"a\"b", false},          {"tab\t", false},         {"\x83", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasUsableNames(c.relative), c.usable) << c.relative;
}

// Twelve values in InstallerArguments order. Each case below changes exactly one position, so a
// refusal can only come from that value.
InstallerArguments Normal() {
  return {"Z:\\dist\\installer.exe", "f", "つみきの冒険", "Z:\\dist\\gamedata", "Z:\\games\\base", "game.exe",
          "uninst.exe", "f", "f", "f", "0", "0"};
}

// ArgumentRefusal returns an empty string to accept. Otherwise it returns the message for the bad
// value, a newline, and the value as shown. In the shown value CR, LF, tab and DEL each become
// "?", while a quote is shown as it is.
TEST(InstallerInputChecks, ArgumentRefusalSaysWhichValue) {
  struct Case {
    const char* what;
    int position;
    std::string value;
    std::string refusal;  // empty: accepted
  };
  using namespace Messages;
  const std::string nl = "\n";
  // The title with quote-space-quote would split into extra values once quoted on a command line,
  // so it is refused. A plain space in a title is accepted.
  const std::vector<Case> cases = {
      {"normal values", kProductTitle, "つみきの冒険", ""},
      {"title with a space and a 5C second byte", kProductTitle, "ソフト 2", ""},
      {"title that shifts the values", kProductTitle, "x\" \"Z:\\elsewhere",
       kUnusableTitle + nl + "x\" \"Z:\\elsewhere"},
      {"title with CR LF", kProductTitle, "x\r\n#UninstallFile", kUnusableTitle + nl + "x??#UninstallFile"},
      {"title with a tab", kProductTitle, "a\tb", kUnusableTitle + nl + "a?b"},
      {"title with DEL", kProductTitle, "a\x7F", kUnusableTitle + nl + "a?"},
      {"source folder with LF", kSourceFolder, "Z:\\dist\nx", kUnusableFolderValue + nl + "Z:\\dist?x"},
      {"destination with a quote", kDestinationFolder, "Z:\\a\"b", kUnusableFolderValue + nl + "Z:\\a\"b"},
      {"program leaving the destination", kProgramFileName, "..\\victim.txt",
       kUnusableProgramName + nl + "..\\victim.txt"},
      {"program in a subfolder", kProgramFileName, "bin/game.exe", kUnusableProgramName + nl + "bin/game.exe"},
      {"program named as a device", kProgramFileName, "NUL", kUnusableProgramName + nl + "NUL"},
      {"uninstaller with a separator", kUninstallerName, "a\\b", kUnusableUninstallerName + nl + "a\\b"},
      {"uninstaller .. ", kUninstallerName, "..", kUnusableUninstallerName + nl + ".."},
      // Missing values are the start-up check's matter (start mode "n" lets them pass).
      {"empty title", kProductTitle, "", ""},
      {"empty program", kProgramFileName, "", ""},
      {"empty uninstaller", kUninstallerName, "", ""},
  };
  for (const Case& c : cases) {
    InstallerArguments arguments = Normal();
    arguments[c.position] = c.value;
    EXPECT_EQ(ArgumentRefusal(arguments), c.refusal) << c.what;
  }
  // The title is looked at first.
  InstallerArguments both = Normal();
  both[kProductTitle] = "\"";
  both[kProgramFileName] = "..";
  EXPECT_EQ(ArgumentRefusal(both), std::string(kUnusableTitle) + "\n\"");
}

// Each test gets a "gamedata" source with one top-level file and one file under a double-byte
// folder, plus an empty "base" destination.
class InstallerSourceChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.WriteFile("gamedata\\a.txt", "a"));
    ASSERT_TRUE(tree_.WriteFile("gamedata\\ソフト\\b.txt", "b"));
    ASSERT_TRUE(tree_.MakeFolder("base"));
    source_ = tree_.Path("gamedata");
  }

  // Points the arguments at the given source and destination, lists the source recursively, and
  // passes both to SourceRefusal. An empty source skips Enumerate, so the listing is empty.
  std::string Refusal(const std::string& source, const std::string& destination) {
    InstallerArguments arguments = Normal();
    arguments[kSourceFolder] = source;
    arguments[kDestinationFolder] = destination;
    Tsumiki::Base::File::CEnumFilename listing;
    if (!source.empty()) listing.Enumerate(source, "*.*", true);
    return SourceRefusal(arguments, source, listing);
  }

  TempTree tree_;
  std::string source_;
};

TEST_F(InstallerSourceChecks, SourceThatCanBeCopiedWholePasses) {
  EXPECT_EQ(Refusal(source_, tree_.Path("base")), "");
  ASSERT_TRUE(tree_.MakeFolder("empty"));
  EXPECT_EQ(Refusal(tree_.Path("empty"), tree_.Path("base")), "") << "an empty folder installs nothing";
}

// A missing folder and a path that names a file both give kSourceNotListed, followed by the source
// exactly as passed.
TEST_F(InstallerSourceChecks, SourceFolderThatCannotBeListed) {
  using namespace Messages;
  const std::string missing = tree_.Path("missing");
  EXPECT_EQ(Refusal(missing, tree_.Path("base")), std::string(kSourceNotListed) + "\n" + missing);
  const std::string file = tree_.Path("gamedata\\a.txt");
  EXPECT_EQ(Refusal(file, tree_.Path("base")), std::string(kSourceNotListed) + "\n" + file);

  // A source value whose full path could not be made (it does not fit).
  InstallerArguments arguments = Normal();
  // With an empty full path and a 300-character value, the refusal shows the value itself. With an
  // empty value the same call accepts.
  arguments[kSourceFolder] = std::string(300, 'x');
  Tsumiki::Base::File::CEnumFilename nothing;
  EXPECT_EQ(SourceRefusal(arguments, "", nothing), std::string(kSourceNotListed) + "\n" + std::string(300, 'x'));
  // An empty source (start mode "n") is the later instance's matter.
  arguments[kSourceFolder] = "";
  EXPECT_EQ(SourceRefusal(arguments, "", nothing), "");
}

// room makes source, backslash, "long\\" and the name add up to kMaxPath bytes. For example, with
// a 20-byte source and 260: 260 - 20 - 1 - 5 = 234. The refusal names that full source path.
TEST_F(InstallerSourceChecks, PathsPastTheLimit) {
  using namespace Messages;
  // A file whose source path is 260 bytes: one past what the file layer opens.
  const std::string stem = "long\\";
  const std::size_t room = Platform::kMaxPath - source_.size() - 1 - stem.size();
  const std::string name = stem + std::string(room, 'f');
  ASSERT_EQ((source_ + "\\" + name).size(), Platform::kMaxPath);
  // Failing to create the file skips the test on Win32 and fails it elsewhere.
  if (!tree_.WriteFile("gamedata\\" + name, "x")) {
    if (Platform::kIsWin32) GTEST_SKIP() << "the system makes no file this deep by ANSI names";
    FAIL();
  }
  EXPECT_EQ(Refusal(source_, tree_.Path("base")), std::string(kPathTooLong) + "\n" + source_ + "\\" + name);
  ASSERT_TRUE(Platform::DeleteFile(source_ + "\\" + name));

  // A 259-byte source path is copied, unless its destination path is longer:
  // "base\xxx" is as long as "gamedata", "base\xxxx" one byte longer.
  const std::string shorter = stem + std::string(room - 1, 'f');
  ASSERT_TRUE(tree_.WriteFile("gamedata\\" + shorter, "x"));
  EXPECT_EQ(Refusal(source_, tree_.Path("base")), "");
  EXPECT_EQ(Refusal(source_, tree_.Path("base\\xxx")), "");
  const std::string deeper = tree_.Path("base\\xxxx");
  // The destination folder is never created; only the path length is compared. The refusal names
  // the destination path, base\xxxx plus the relative name, at 260 bytes.
  EXPECT_EQ(Refusal(source_, deeper), std::string(kPathTooLong) + "\n" + deeper + "\\" + shorter);
}

// The files are created through the host path, not TempTree. Each must bring kUnusableFileName
// with the full source path, and a newline shows as "?". Each file is removed before the next
// case, so only one bad name exists at a time.
TEST_F(InstallerSourceChecks, NamesWindowsCannotHold) {
  if (Platform::kIsWin32) GTEST_SKIP() << "Windows makes no such names";
  struct Case {
    std::string name;   // on the host
    std::string shown;  // in the box
  };
  const std::vector<Case> cases = {
      {"a:b.txt", "a:b.txt"}, {"line\nbreak.txt", "line?break.txt"}, {"star*.txt", "star*.txt"}};
  std::string host = source_.substr(2);
  std::replace(host.begin(), host.end(), '\\', '/');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The seam refuses to create these names; the host makes them.
    std::ofstream(host + "/" + c.name) << "x";
    EXPECT_EQ(Refusal(source_, tree_.Path("base")),
              std::string(Messages::kUnusableFileName) + "\n" + source_ + "\\" + c.shown);
    std::filesystem::remove(host + "/" + c.name);
  }
}

// The recorder answers kIdOk. An empty text shows no box and returns false. Any other text shows
// exactly one box, with no owner, the text unchanged, caption "エラー" and an OK button with an error
// icon, and then returns true.
TEST(InstallerInputChecks, RefusalBoxIsAnErrorBoxWithoutOwner) {
  Tsumiki::Testing::MessageBoxRecorder recorder({Platform::kIdOk});
  EXPECT_FALSE(RefuseWithBox(""));
  EXPECT_TRUE(recorder.Boxes().empty());
  EXPECT_TRUE(RefuseWithBox("text\nZ:\\x"));
  const std::vector<Tsumiki::Testing::RecordedBox> boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "text\nZ:\\x");
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(boxes[0].style, Platform::kMbOk | Platform::kMbIconError);
}

}  // namespace
