// Shell links: the link file made, its folder, what it points at and where
// it starts, as the Shell Link format stores them; on the native port also
// as lnkinfo (liblnk) reads them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/auxiliary/shortcut.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Base::Auxiliary::CreateShortcut;
using Testing::NamesIn;
using Testing::TempTree;

// Child for the Wine harness: makes a link (target, link) and reports it.
int CreateShortcutMode(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  if (arguments.size() < 2) return 2;
  records.push_back(CreateShortcut(arguments[0], arguments[1]) ? "true" : "false");
  return 0;
}

const bool registered = Testing::RegisterChildMode("create-shortcut", CreateShortcutMode);

// What a reader of the Shell Link format finds in a link file.
struct ParsedLink {
  bool valid = false;
  std::uint32_t flags = 0;
  std::string localBasePath;        // the LinkInfo's path, CP932
  std::u16string workingDirectory;  // UTF-16 with IsUnicode
};

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
         static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint32_t Read16(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

ParsedLink ParseLink(const std::string& bytes) {
  static const char kClsid[] = "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
  ParsedLink link;
  if (bytes.size() < 0x4C || Read32(bytes, 0) != 0x4C || bytes.compare(4, 16, kClsid, 16) != 0) return link;
  link.flags = Read32(bytes, 20);
  std::size_t at = 0x4C;
  if (link.flags & 0x1) at += 2 + Read16(bytes, at);  // LinkTargetIDList
  if (link.flags & 0x2) {
    const std::size_t info = at;
    const std::uint32_t size = Read32(bytes, info);
    if (size < 0x1C || info + size > bytes.size()) return link;
    if (Read32(bytes, info + 8) & 0x1) {
      std::size_t path = info + Read32(bytes, info + 16);
      std::size_t end = bytes.find('\0', path);
      if (path >= info + size || end == std::string::npos) return link;
      link.localBasePath = bytes.substr(path, end - path);
    }
    at = info + size;
  }
  const std::size_t unit = link.flags & 0x80 ? 2 : 1;
  for (std::uint32_t flag : {0x4u, 0x8u, 0x10u, 0x20u, 0x40u}) {  // name, relative path, working folder, ...
    if (!(link.flags & flag)) continue;
    const std::size_t count = Read16(bytes, at);
    if (at + 2 + count * unit > bytes.size()) return link;
    if (flag == 0x10) {
      for (std::size_t i = 0; i < count; ++i)
        link.workingDirectory += static_cast<char16_t>(unit == 2 ? Read16(bytes, at + 2 + 2 * i)
                                                                 : static_cast<unsigned char>(bytes[at + 2 + i]));
      // Wine counts a terminating zero in; readers drop it.
      while (!link.workingDirectory.empty() && link.workingDirectory.back() == 0) link.workingDirectory.pop_back();
    }
    at += 2 + count * unit;
  }
  link.valid = true;
  return link;
}

// An ASCII text as UTF-16.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(CreateShortcut, LinkInANewFolderPointsAtTheTargetAndStartsInItsFolder) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("game\\game.exe", "MZ"));
  ASSERT_TRUE(tree.WriteFile("\x83\x5C\x83\x74\x83\x67\\\x83\x51\x81\x5B\x83\x80.exe", "MZ"));
  const std::u16string root = Widen(tree.Root());
  struct Case {
    const char* what;
    std::string target, link;
    std::u16string folder;  // the working folder, as the link stores it
  };
  const std::vector<Case> cases = {
      {"a program in a folder", tree.Path("game\\game.exe"), tree.Path("menu\\sub\\Game.lnk"), root + u"\\game"},
      // "ソフト\ゲーム.exe": second bytes 5C stay inside their characters.
      {"Shift-JIS names", tree.Path("\x83\x5C\x83\x74\x83\x67\\\x83\x51\x81\x5B\x83\x80.exe"),
       tree.Path("menu\\\x83\x51\x81\x5B\x83\x80.lnk"), root + u"\\ソフト"},
      {"a target still to come", tree.Path("later\\later.exe"), tree.Path("Later.lnk"), root + u"\\later"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CreateShortcut(c.target, c.link)) << c.what;
    ParsedLink link = ParseLink(Testing::ReadFileBytes(c.link));
    ASSERT_TRUE(link.valid) << c.what;
    EXPECT_TRUE(link.flags & 0x2) << c.what << ": no LinkInfo";
    EXPECT_EQ(link.localBasePath, c.target) << c.what;
    EXPECT_EQ(link.workingDirectory, c.folder) << c.what;
  }
}

TEST(CreateShortcut, ReplacesAnOldLinkAndNeverSavesUnderACutName) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("game.exe", "MZ"));
  ASSERT_TRUE(tree.WriteFile("Game.lnk", std::string(1000, 'x')));
  EXPECT_TRUE(CreateShortcut(tree.Path("game.exe"), tree.Path("Game.lnk")));
  ParsedLink link = ParseLink(Testing::ReadFileBytes(tree.Path("Game.lnk")));
  EXPECT_TRUE(link.valid);
  EXPECT_EQ(link.localBasePath, tree.Path("game.exe"));

  // A link name longer than the system's buffer: still "true", but no file
  // anywhere (a cut name would be another file).
  const std::string longName = std::string(300 - tree.Root().size(), 'L') + ".lnk";
  EXPECT_TRUE(CreateShortcut(tree.Path("game.exe"), tree.Path(longName)));
  EXPECT_EQ(NamesIn(tree.Root()), (std::set<std::string>{"Game.lnk", "game.exe"}));
}

TEST(PosixShortcut, LnkinfoReadsTheLink) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the Windows link is checked with lnkinfo by the Wine harness";
  if (Platform::GetFileAttributes("Z:\\usr\\bin\\lnkinfo") == Platform::kInvalidAttributes)
    GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("game\\game.exe", "MZ"));
  const std::string link = tree.Path("Game.lnk");
  ASSERT_TRUE(CreateShortcut(tree.Path("game\\game.exe"), link));
  // lnkinfo prints to standard output: a shell sends it into a file.
  auto host = [](const std::string& windows) {
    std::string path = windows.substr(2);
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  };
  const std::string report = tree.Path("lnkinfo.txt");
  Platform::Handle process = Platform::StartProcess(
      "Z:\\bin\\sh -c \"lnkinfo '" + host(link) + "' > '" + host(report) + "' 2>&1\"", std::string());
  ASSERT_NE(process, nullptr);
  std::uint32_t exitCode = 1;
  ASSERT_TRUE(Platform::WaitProcess(process, exitCode));
  Platform::CloseProcess(process);
  const std::string text = Testing::ReadFileBytes(report);
  EXPECT_EQ(exitCode, 0u) << text;
  EXPECT_NE(text.find("Local path\t\t\t: " + tree.Path("game\\game.exe") + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Working directory\t\t: " + tree.Path("game") + "\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace Tsumiki
