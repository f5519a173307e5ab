// Directory search and recursive file enumeration over a scratch tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file/enum_filename.h"
#include "base/file/find_file.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::File::CEnumFilename;
using Tsumiki::Base::File::CFindFile;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;
using Paths = std::vector<std::string>;

// Copies the names out in their stored order, indexes 0 to GetCount - 1.
Paths Result(const CEnumFilename& names) {
  Paths paths;
  for (std::size_t i = 0; i < names.GetCount(); ++i) paths.push_back(names.Get(i));
  return paths;
}

// Sorting by byte value lets tests that ignore order compare the names as sets.
Paths Sorted(Paths paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The files below a folder in the order a plain search lists them, each
// subfolder's files where the subfolder is met.
void ListInSearchOrder(const std::string& folder, Paths& out) {
  // Builds the reference order straight from CFindFile. Each subfolder is recursed into where the
  // search meets it, giving the depth-first order that CEnumFilename must reproduce.
  CFindFile search;
  Platform::FindData data;
  for (bool found = search.Find(folder + "\\*", data); found; found = search.FindNext(data)) {
    // Following "." or ".." would search the same folder or its parent again without end.
    if (data.name == "." || data.name == "..") continue;
    if (data.attributes & Platform::kAttributeDirectory)
      ListInSearchOrder(folder + "\\" + data.name, out);
    else
      out.push_back(folder + "\\" + data.name);
  }
}

// In the data tree, the content of each file is its own relative name, so its size equals that
// name's length. pics.bmp is a folder whose name matches *.bmp, and empty holds nothing.
class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"a.txt", "b.bmp", "sub\\c.bmp", "sub\\deep\\d.txt", "表\\ソ.bmp", "pics.bmp\\x.bmp",
                             "pics.bmp\\y.txt"})
      ASSERT_TRUE(tree_.WriteFile(std::string("data\\") + file, file));
    ASSERT_TRUE(tree_.MakeFolder("data\\empty"));
    // root_ is the absolute path of the data folder that every test searches.
    root_ = tree_.Path("data");
  }

  // Turns names relative to root_ into sorted absolute paths.
  Paths Under(const Paths& relative) const {
    Paths paths;
    for (const std::string& name : relative) paths.push_back(root_ + "\\" + name);
    return Sorted(paths);
  }

  TempTree tree_;
  std::string root_;
};

TEST_F(Enumeration, PatternAndRecursion) {
  const Paths everything = {"a.txt", "b.bmp", "sub\\c.bmp", "sub\\deep\\d.txt", "表\\ソ.bmp", "pics.bmp\\x.bmp",
                            "pics.bmp\\y.txt"};
  struct Case {
    const char* pattern;
    bool recursive;
    Paths expected;
  };
  // Both "*.*" and "*" list all seven files. "*.bmp" recursive reaches x.bmp through pics.bmp, but
  // never sub\c.bmp or 表\ソ.bmp, and the empty folder adds nothing.
  const std::vector<Case> cases = {
      {"*.*", true, everything},
      {"*", true, everything},
      {"*.*", false, {"a.txt", "b.bmp"}},
      // Only subfolders whose own names match are entered.
      {"*.bmp", true, {"b.bmp", "pics.bmp\\x.bmp"}},
      {"*.bmp", false, {"b.bmp"}},
      {"*.txt", true, {"a.txt"}},
      {"*.none", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.recursive ? " recursive" : " flat"));
    CEnumFilename names;
    names.Enumerate(root_, c.pattern, c.recursive);
    EXPECT_EQ(Sorted(Result(names)), Under(c.expected));
  }
}

// Not just the same set: a recursive enumeration must list the seven files in exactly the order
// ListInSearchOrder found them, for both patterns.
TEST_F(Enumeration, DepthFirstInSearchOrder) {
  Paths expected;
  ListInSearchOrder(root_, expected);
  ASSERT_EQ(expected.size(), 7u);
  for (const char* pattern : {"*.*", "*"}) {
    SCOPED_TRACE(pattern);
    CEnumFilename names;
    names.Enumerate(root_, pattern, true);
    EXPECT_EQ(Result(names), expected);
  }
}

// A trailing backslash, forward slashes or doubled backslashes all give the canonical root_\name
// paths. A folder whose name's last byte is 0x5C is not taken as ending in a separator. An empty
// folder name searches the current folder and gives relative paths, and a relative folder prefixes
// each path with itself.
TEST_F(Enumeration, FolderSpellings) {
  struct Case {
    const char* what;
    std::string currentFolder;  // empty: keep
    std::string folder;
    bool recursive;
    Paths expected;
  };
  const std::string slashed = [&] {
    std::string text = root_;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  }();
  const std::vector<Case> cases = {
      {"trailing backslash", "", root_ + "\\", false, {root_ + "\\a.txt", root_ + "\\b.bmp"}},
      {"slashes", "", slashed, false, {root_ + "\\a.txt", root_ + "\\b.bmp"}},
      {"doubled backslashes", "", root_ + "\\\\sub", false, {root_ + "\\sub\\c.bmp"}},
      {"folder ending in 5C", "", root_ + "\\表", false, {root_ + "\\表\\ソ.bmp"}},
      {"empty folder name: current folder", root_ + "\\sub", "", true, {"c.bmp", "deep\\d.txt"}},
      {"relative folder", root_, "sub", true, {"sub\\c.bmp", "sub\\deep\\d.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Held in a unique_ptr so that cases with an empty currentFolder change nothing.
    std::unique_ptr<CurrentFolder> current;
    if (!c.currentFolder.empty()) {
      current = std::make_unique<CurrentFolder>(c.currentFolder);
      ASSERT_TRUE(current->Changed());
    }
    CEnumFilename names;
    names.Enumerate(c.folder, "*.*", c.recursive);
    EXPECT_EQ(Sorted(Result(names)), Sorted(c.expected));
  }
}

// An empty folder, a missing folder and a file named as a folder all yield no names.
TEST_F(Enumeration, NothingToList) {
  for (const std::string& folder : {root_ + "\\empty", root_ + "\\missing", root_ + "\\a.txt"}) {
    SCOPED_TRACE(folder);
    CEnumFilename names;
    names.Enumerate(folder, "*.*", true);
    EXPECT_EQ(names.GetCount(), 0u);
  }
}

// Each folder that cannot be opened is reported once in GetRefused, with kFolderNotSearched and a
// nonzero system error. A folder that opens but matches nothing is not refused.
TEST_F(Enumeration, FoldersThatCannotBeSearchedAreRefused) {
  using Tsumiki::Base::File::RefusedEntry;
  struct Case {
    const char* what;
    std::string folder;
    std::string pattern;
    std::vector<std::string> refused;  // paths, each a folder not searched
  };
  const std::vector<Case> cases = {
      {"missing folder", root_ + "\\missing", "*.*", {root_ + "\\missing"}},
      {"a file taken for a folder", root_ + "\\a.txt", "*.*", {root_ + "\\a.txt"}},
      {"missing folder, a pattern that matches nothing", root_ + "\\missing", "*.none", {root_ + "\\missing"}},
      // Finding nothing is no error.
      {"empty folder", root_ + "\\empty", "*.*", {}},
      {"no match", root_, "*.none", {}},
      {"the whole tree", root_, "*.*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEnumFilename names;
    names.Enumerate(c.folder, c.pattern, true);
    std::vector<std::string> refused;
    for (const RefusedEntry& entry : names.GetRefused()) {
      EXPECT_EQ(entry.reason, RefusedEntry::kFolderNotSearched) << entry.path;
      EXPECT_NE(entry.error, Platform::kErrorSuccess) << entry.path;
      refused.push_back(entry.path);
    }
    EXPECT_EQ(refused, c.refused);
    if (!c.refused.empty()) {
      EXPECT_EQ(names.GetCount(), 0u);
    }
  }
  // A missing folder is reported with kErrorPathNotFound. The next Enumerate clears the refused
  // list along with the names.
  CEnumFilename names;
  names.Enumerate(root_ + "\\missing", "*.*", true);
  ASSERT_EQ(names.GetRefused().size(), 1u);
  EXPECT_EQ(names.GetRefused()[0].error, Platform::kErrorPathNotFound);
  names.Enumerate(root_, "*.*", true);
  EXPECT_TRUE(names.GetRefused().empty()) << "a second Enumerate starts afresh";
  EXPECT_EQ(names.GetCount(), 7u);
}

TEST_F(Enumeration, FolderPastThePathLimitIsRefusedUnsearched) {
  using Tsumiki::Base::File::RefusedEntry;
  // folder + "\*.*" must fit 259 bytes: a folder of 255 bytes is searched,
  // one of 256 is not, on both platforms alike.
  const std::size_t rootLength = root_.size() + 1;
  ASSERT_LT(rootLength + 4, std::size_t{255});
  for (std::size_t length : {std::size_t{255}, std::size_t{256}}) {
    SCOPED_TRACE(length);
    // "limit" plus three digits is 8 bytes, and the d's fill the rest. For example, with a
    // rootLength of 40 and a length of 255, the name is 8 + 207 = 215 bytes, and 40 + 215 = 255.
    const std::string name = "limit" + std::to_string(length) + std::string(length - rootLength - 8, 'd');
    ASSERT_EQ(rootLength + name.size(), length);
    // If the folder cannot be made, the test is skipped on Windows and fails elsewhere.
    if (!tree_.WriteFile("data\\" + name + "\\f", "f")) {
      if (Platform::kIsWin32) GTEST_SKIP() << "the system makes no folder this deep by ANSI names";
      FAIL() << "cannot make " << name;
    }
    const std::string folder = root_ + "\\" + name;
    CEnumFilename names;
    names.Enumerate(folder, "*.*", true);
    // For 255, adding 4 bytes for the "\*.*" gives 259, which fits, so the folder is searched. For
    // 256 it gives 260, so the folder is refused with kErrorFilenameExcedRange and yields no
    // names.
    if (length == 255) {
      EXPECT_EQ(Result(names), Paths{folder + "\\f"});
      EXPECT_TRUE(names.GetRefused().empty());
    } else {
      EXPECT_EQ(names.GetCount(), 0u);
      ASSERT_EQ(names.GetRefused().size(), 1u);
      EXPECT_EQ(names.GetRefused()[0].path, folder);
      EXPECT_EQ(names.GetRefused()[0].reason, RefusedEntry::kFolderNotSearched);
      EXPECT_EQ(names.GetRefused()[0].error, Platform::kErrorFilenameExcedRange);
    }
  }
}

// Each Enumerate drops the previous names: 7 recursive, then 1 from sub alone, then 0.
TEST_F(Enumeration, SecondEnumerateReplacesTheResult) {
  CEnumFilename names;
  names.Enumerate(root_, "*.*", true);
  EXPECT_EQ(names.GetCount(), 7u);
  names.Enumerate(root_ + "\\sub", "*.*", false);
  EXPECT_EQ(Result(names), Paths{root_ + "\\sub\\c.bmp"});
  names.Enumerate(root_ + "\\empty", "*.*", true);
  EXPECT_EQ(names.GetCount(), 0u);
}

// Get checks its index. 2, 3 and the largest size_t all lie past the two top-level files and must
// throw out_of_range with this exact text; an object never enumerated throws even for 0.
TEST_F(Enumeration, GetOutOfRangeThrows) {
  CEnumFilename names;
  names.Enumerate(root_, "*.*", false);
  ASSERT_EQ(names.GetCount(), 2u);
  for (std::size_t index : {std::size_t{2}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
    SCOPED_TRACE(index);
    try {
      names.Get(index);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
  }
  CEnumFilename none;
  EXPECT_THROW(none.Get(0), std::out_of_range);
}

// Hidden and system attributes do not filter files out. The test is skipped where those attributes
// cannot be set.
TEST_F(Enumeration, HiddenAndSystemFilesAreListed) {
  ASSERT_TRUE(tree_.WriteFile("attributes\\plain.txt", "p"));
  ASSERT_TRUE(tree_.WriteFile("attributes\\hidden.txt", "h"));
  ASSERT_TRUE(tree_.WriteFile("attributes\\system.txt", "s"));
  const std::string folder = tree_.Path("attributes");
  if (!Platform::SetFileAttributes(folder + "\\hidden.txt", Platform::kAttributeHidden) ||
      !Platform::SetFileAttributes(folder + "\\system.txt", Platform::kAttributeHidden | Platform::kAttributeSystem))
    GTEST_SKIP() << "the file system keeps no DOS attributes here (error " << Platform::GetLastError() << ")";
  ASSERT_TRUE(Platform::GetFileAttributes(folder + "\\hidden.txt") & Platform::kAttributeHidden);
  ASSERT_TRUE(Platform::GetFileAttributes(folder + "\\system.txt") & Platform::kAttributeSystem);
  CEnumFilename names;
  names.Enumerate(folder, "*.*", true);
  EXPECT_EQ(Sorted(Result(names)),
            Sorted({folder + "\\hidden.txt", folder + "\\plain.txt", folder + "\\system.txt"}));
}

// Exists accepts files, folders and wildcard patterns, and is true only when something matches. An
// empty name is false.
TEST_F(Enumeration, FindFileExistsAndSearch) {
  struct Case {
    std::string name;
    bool exists;
  };
  const std::vector<Case> cases = {
      {root_ + "\\a.txt", true},        {root_ + "\\sub", true},          {root_ + "\\表\\ソ.bmp", true},
      {root_ + "\\*.bmp", true},        {root_ + "\\missing.txt", false}, {root_ + "\\missing\\a.txt", false},
      {root_ + "\\*.none", false},      {"", false},
  };
  CFindFile find;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find.Exists(c.name), c.exists);
  }

  // A failed search leaves nothing open; a new search replaces the old one.
  Platform::FindData data;
  // After the Exists calls, no search is left open, so FindNext fails.
  EXPECT_FALSE(find.FindNext(data));
  ASSERT_TRUE(find.Find(root_ + "\\sub\\*.bmp", data));
  EXPECT_EQ(data.name, "c.bmp");
  EXPECT_FALSE(data.attributes & Platform::kAttributeDirectory);
  // Each file holds its own relative name, so c.bmp is 9 bytes.
  EXPECT_EQ(data.sizeLow, std::string("sub\\c.bmp").size());
  EXPECT_FALSE(find.FindNext(data));
  // A new Find replaces the finished search. Its "." and ".." entries are dropped below, leaving
  // only ソ.bmp.
  ASSERT_TRUE(find.Find(root_ + "\\表\\*", data));
  Paths names;
  do names.push_back(data.name);
  while (find.FindNext(data));
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; }),
              names.end());
  EXPECT_EQ(names, Paths{"ソ.bmp"});
  // Closing twice is harmless, and FindNext after Close fails.
  find.Close();
  find.Close();
  EXPECT_FALSE(find.FindNext(data));
}

}  // namespace
