// The native port's file names: Z: is the host root, TSUMIKI_DRIVE_<L> maps
// further letters, names are CP932 on our side and UTF-8 on the host's.
// Checked through the seam, with the host side seen by the standard library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/auxiliary/shell_helpers.h"
#include "base/file/find_file.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;
namespace fs = std::filesystem;

using Tsumiki::Testing::ScopedVariable;

std::string HostRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Write(const std::string& name, const std::string& bytes) {
  Platform::Handle file = Platform::CreateFile(name, Platform::kGenericWrite, 0, Platform::kCreateAlways, 0);
  if (!file) return false;
  std::uint32_t written = 0;
  bool ok = Platform::WriteFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written);
  Platform::CloseFile(file);
  return ok && written == bytes.size();
}

std::string FullPathName(const std::string& name) {
  std::string full;
  return Platform::GetFullPathName(name, full) ? full : "(failed " + std::to_string(Platform::GetLastError()) + ")";
}

// A scratch tree on the host, known both as a Z: path and as a host path.
class PosixHostPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Platform::kIsWin32) GTEST_SKIP() << "the native port's drive mapping";
    ASSERT_EQ(tree_.Root().compare(0, 3, "Z:\\"), 0) << tree_.Root();
    host_ = tree_.Root().substr(2);
    for (char& c : host_)
      if (c == '\\') c = '/';
    ASSERT_TRUE(fs::is_directory(host_)) << host_;
  }

  TempTree tree_;
  std::string host_;  // the tree's root as the host names it
};

TEST_F(PosixHostPath, DriveZIsTheHostRoot) {
  // Our name to the host's: a file written as Z:\... is the host's /...
  ASSERT_TRUE(Write(tree_.Path("z.txt"), "zz"));
  EXPECT_EQ(HostRead(host_ + "/z.txt"), "zz");
  ASSERT_TRUE(Write("z:" + tree_.Root().substr(2) + "\\lower.txt", "l"));
  EXPECT_EQ(HostRead(host_ + "/lower.txt"), "l");
  // The host's names to ours: current folder, full paths, the program file.
  {
    CurrentFolder current(tree_.Root());
    ASSERT_TRUE(current.Changed());
    EXPECT_EQ(fs::current_path().string(), host_);
    EXPECT_EQ(Platform::GetCurrentDirectory(), tree_.Root());
    EXPECT_EQ(FullPathName("name"), tree_.Root() + "\\name");
  }
  {
    CurrentFolder current("Z:\\");
    ASSERT_TRUE(current.Changed());
    EXPECT_EQ(fs::current_path().string(), "/");
    EXPECT_EQ(Platform::GetCurrentDirectory(), "Z:\\");
  }
  std::string program = fs::read_symlink("/proc/self/exe").string();
  for (char& c : program)
    if (c == '/') c = '\\';
  EXPECT_EQ(Platform::GetModuleFileName(), "Z:" + program);
}

TEST_F(PosixHostPath, MappedDrives) {
  ASSERT_TRUE(tree_.MakeFolder("d\\sub\\deeper"));
  ASSERT_TRUE(tree_.MakeFolder("d\\su"));
  ScopedVariable d("TSUMIKI_DRIVE_D", host_ + "/d/");  // a trailing slash is allowed
  ScopedVariable e("TSUMIKI_DRIVE_E", host_ + "/d/sub");
  ScopedVariable f("TSUMIKI_DRIVE_F", host_ + "/d/su");  // a prefix of sub, not its folder

  // Our names to the host's.
  ASSERT_TRUE(Write("D:\\top.txt", "top"));
  EXPECT_EQ(HostRead(host_ + "/d/top.txt"), "top");
  ASSERT_TRUE(Write("d:\\sub\\low.txt", "low"));
  EXPECT_EQ(HostRead(host_ + "/d/sub/low.txt"), "low");
  ASSERT_TRUE(Write("E:\\deeper\\e.txt", "e"));
  EXPECT_EQ(HostRead(host_ + "/d/sub/deeper/e.txt"), "e");
  EXPECT_NE(Platform::GetFileAttributes("D:\\sub\\deeper\\e.txt"), Platform::kInvalidAttributes);

  // The host's names to ours: the longest mapped folder that holds the name wins.
  struct Case {
    std::string folder;  // current folder, relative to the tree
    std::string windows;
  };
  const std::vector<Case> cases = {
      {"d", "D:\\"},
      {"d\\sub", "E:\\"},
      {"d\\sub\\deeper", "E:\\deeper"},
      {"d\\su", "F:\\"},
      {"", tree_.Root()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    CurrentFolder current(tree_.Path(c.folder));
    ASSERT_TRUE(current.Changed());
    EXPECT_EQ(Platform::GetCurrentDirectory(), c.windows);
    EXPECT_EQ(FullPathName("x.txt"), c.windows + (c.windows.back() == '\\' ? "" : "\\") + "x.txt");
  }
}

TEST_F(PosixHostPath, RefusedNames) {
  ScopedVariable relative("TSUMIKI_DRIVE_R", "relative/folder");
  ScopedVariable empty("TSUMIKI_DRIVE_S", "");
  Platform::RemoveEnvironmentVariable("TSUMIKI_DRIVE_Y");
  struct Case {
    std::string name;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"\\\\server\\share\\x.txt", Platform::kErrorBadNetpath},
      {"//server/share/x.txt", Platform::kErrorBadNetpath},
      {"Y:\\x.txt", Platform::kErrorPathNotFound},
      {"R:\\x.txt", Platform::kErrorPathNotFound},
      {"S:\\x.txt", Platform::kErrorPathNotFound},
      {tree_.Path("\x81"), Platform::kErrorInvalidName},  // a lead byte with no second byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::CreateFile(c.name, Platform::kGenericWrite, 0, Platform::kCreateAlways, 0), nullptr);
    EXPECT_EQ(Platform::GetLastError(), c.error);
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::GetFileAttributes(c.name), Platform::kInvalidAttributes);
    EXPECT_EQ(Platform::GetLastError(), c.error);
    Platform::FindData data;
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::FindFirstFile(c.name, data), nullptr);
    EXPECT_EQ(Platform::GetLastError(), c.error);
    Platform::SetLastError(0);
    EXPECT_FALSE(Platform::CreateDirectory(c.name));
    EXPECT_EQ(Platform::GetLastError(), c.error);
  }
  EXPECT_TRUE(fs::is_empty(host_)) << "nothing was written anywhere in the tree";
}

TEST_F(PosixHostPath, ShiftJisNamesRoundTrip) {
  // Second bytes 5C and 7C, a double-byte space and half-width katakana.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"ソ表能.txt", u8"ソ表能.txt"},
      {"ポ", u8"ポ"},
      {"全角　空白", u8"全角　空白"},
      {"ｱｲｳ", u8"ｱｲｳ"},
  };
  for (const auto& [ours, hosts] : names) {
    SCOPED_TRACE(hosts);
    // Written by us, seen by the host under its UTF-8 name.
    ASSERT_TRUE(tree_.MakeFolder("ours\\" + ours));
    ASSERT_TRUE(Write(tree_.Path("ours\\" + ours + "\\" + ours), ours));
    EXPECT_EQ(HostRead(host_ + "/ours/" + hosts + "/" + hosts), ours);
    // Written by the host, found by us under the CP932 name, byte for byte.
    fs::create_directories(host_ + "/host");
    std::ofstream(host_ + "/host/" + hosts) << "h";
    Platform::FindData data;
    Platform::Handle search = Platform::FindFirstFile(tree_.Path("host\\" + ours), data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.name, ours);
    Platform::FindClose(search);
  }
  // A search lists every name in its CP932 form.
  std::vector<std::string> listed;
  Tsumiki::Base::File::CFindFile search;
  Platform::FindData data;
  for (bool found = search.Find(tree_.Path("host\\*"), data); found; found = search.FindNext(data))
    if (data.name != "." && data.name != "..") listed.push_back(data.name);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back(name.first);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST_F(PosixHostPath, HostNamesWithoutExactCp932FormAreListedWithTheirError) {
  struct Case {
    std::string host;        // the name on the host (UTF-8, or not)
    std::string listed;      // what the search names it
    std::uint32_t error;     // its entryError
  };
  const std::vector<Case> cases = {
      {"plain.txt", "plain.txt", 0},
      {u8"表.txt", "表.txt", 0},
      {u8"emoji\U0001F600.txt", "emoji?.txt", Platform::kErrorNoUnicodeTranslation},
      {"bad\xFF.txt", "bad?.txt", Platform::kErrorNoUnicodeTranslation},
      // A cut sequence: each stray byte is one "?".
      {"cut\xE3\x81.txt", "cut??.txt", Platform::kErrorNoUnicodeTranslation},
      // U+301C converts to 81 60, which reads back as U+FF5E: another file.
      {u8"wave\u301C.txt", "wave?.txt", Platform::kErrorNoUnicodeTranslation},
      {u8"tilde\uFF5E.txt", "tilde～.txt", 0},
      // A backslash would read as a folder.
      {"back\\slash.txt", "back\\slash.txt", Platform::kErrorInvalidName},
  };
  fs::create_directories(host_ + "/mixed");
  for (const Case& c : cases) std::ofstream(host_ + "/mixed/" + c.host) << "x";
  std::vector<std::pair<std::string, std::uint32_t>> listed;
  Tsumiki::Base::File::CFindFile search;
  Platform::FindData data;
  for (bool found = search.Find(tree_.Path("mixed\\*.txt"), data); found; found = search.FindNext(data)) {
    listed.emplace_back(data.name, data.entryError);
    // What the search could read of the file is there whatever its name.
    EXPECT_EQ(data.sizeLow, 1u) << data.name;
  }
  search.Close();
  // The seam cannot name the refused ones, so the host removes them.
  fs::remove_all(host_ + "/mixed");
  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (const Case& c : cases) expected.emplace_back(c.listed, c.error);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST_F(PosixHostPath, DotsResolveWithinTheDrive) {
  ASSERT_TRUE(tree_.MakeFolder("d\\sub"));
  ScopedVariable d("TSUMIKI_DRIVE_D", host_ + "/d");
  struct Case {
    std::string name, full;
  };
  const std::vector<Case> names = {
      {"D:\\a\\.\\b\\..\\c", "D:\\a\\c"},
      {"D:\\..\\..\\x", "D:\\x"},
      {"D:\\sub\\..", "D:\\"},
      {"Z:\\a\\..\\..\\b", "Z:\\b"},
      {"D:\\ソ\\..\\表", "D:\\表"},
  };
  for (const Case& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FullPathName(c.name), c.full);
  }

  // Files named with ".." land where the full path says, never above the drive's folder.
  CurrentFolder current("D:\\sub");
  ASSERT_TRUE(current.Changed());
  struct FileCase {
    std::string name, host;
  };
  const std::vector<FileCase> files = {
      {"D:\\..\\..\\above.txt", "/d/above.txt"},
      {"..\\..\\..\\relative.txt", "/d/relative.txt"},
      {"\\..\\rooted.txt", "/d/rooted.txt"},
      {"D:\\sub\\.\\..\\sub\\here.txt", "/d/sub/here.txt"},
  };
  for (const FileCase& c : files) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(c.name, c.name));
    EXPECT_EQ(HostRead(host_ + c.host), c.name);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(host_))
    EXPECT_EQ(entry.path().filename(), "d") << "escaped the drive";
}

TEST_F(PosixHostPath, FolderTreeOnAMappedDriveStopsAtItsRoot) {
  ScopedVariable drive("TSUMIKI_DRIVE_Q", host_);
  EXPECT_TRUE(Tsumiki::Base::Auxiliary::CreateDirectoryTree("Q:\\x\\y\\z"));
  EXPECT_TRUE(fs::is_directory(host_ + "/x/y/z"));
  EXPECT_TRUE(Tsumiki::Base::Auxiliary::CreateDirectoryTree("Q:\\"));
}

}  // namespace
