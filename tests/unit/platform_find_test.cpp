// Directory search through the platform seam: wildcard matching, the
// find-data record, the end of a search and its errors, and names whose
// CP932 second byte is a backslash.
#include <gtest/gtest.h>

#include <map>

#include "platform/file.h"
#include "platform/find.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Platform {
namespace {

using Testing::TempTree;

// Every name a pattern finds, with its record.
std::map<std::string, FindData> FindAll(const std::string& pattern) {
  // A map keyed by name returns the results sorted by byte order and keeps one record for each
  // name. When the first call fails, the result is empty and no close is needed.
  std::map<std::string, FindData> found;
  FindData data;
  Handle search = FindFirstFile(pattern, data);
  if (!search) return found;
  do {
    found[data.name] = data;
  } while (FindNextFile(search, data));
  // The loop ends only when FindNextFile fails. This check shows that the failure meant the end of
  // the listing, not some other error.
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
  FindClose(search);
  return found;
}

// The names come out in map order, which is byte order. The name with the high first byte
// therefore sorts after every ASCII name, and the expected lists are written in that order.
std::vector<std::string> Names(const std::map<std::string, FindData>& found) {
  std::vector<std::string> names;
  for (const auto& entry : found) names.push_back(entry.first);
  return names;
}

class PlatformFind : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.WriteFile("a.txt", "abc"));
    ASSERT_TRUE(scratch_.WriteFile("b.ini", ""));
    ASSERT_TRUE(scratch_.WriteFile("ソフト.txt", "12345"));  // 83 5C: a backslash as second byte
    ASSERT_TRUE(CreateDirectory(scratch_.Path("sub")));
  }
  TempTree scratch_;
};

TEST_F(PlatformFind, WildcardsSelectTheNames) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // "*" and "*.*" match the same set, including "." and ".." and the dotless "sub". "*.INI" finds
  // "b.ini" regardless of case, and "?" matches a single character, so it takes "a.txt" but not
  // the multibyte name.
  const std::vector<Case> cases = {
      {"*", {".", "..", "a.txt", "b.ini", "sub", "ソフト.txt"}},
      {"*.*", {".", "..", "a.txt", "b.ini", "sub", "ソフト.txt"}},
      {"*.txt", {"a.txt", "ソフト.txt"}},
      {"*.INI", {"b.ini"}},
      {"?.txt", {"a.txt"}},
      {"ソ*", {"ソフト.txt"}},
      {"a.txt", {"a.txt"}},
      {"ソフト.txt", {"ソフト.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Each pattern is joined onto the scratch folder, so only that folder is searched.
    EXPECT_EQ(Names(FindAll(scratch_.Path(c.pattern))), c.names);
  }
}

TEST_F(PlatformFind, RecordHoldsSizeAndAttributes) {
  std::map<std::string, FindData> found = FindAll(scratch_.Path("*"));
  ASSERT_EQ(found.count("a.txt"), 1u);
  // The size is split into two 32-bit halves. For three bytes the low half is 3 and the high half
  // is 0.
  EXPECT_EQ(found["a.txt"].sizeLow, 3u);
  EXPECT_EQ(found["a.txt"].sizeHigh, 0u);
  EXPECT_FALSE(found["a.txt"].attributes & kAttributeDirectory);
  EXPECT_NE(found["a.txt"].lastWriteTime, 0u);
  EXPECT_EQ(found["ソフト.txt"].sizeLow, 5u);
  EXPECT_TRUE(found["sub"].attributes & kAttributeDirectory);
}

TEST_F(PlatformFind, FailuresSayWhatIsMissing) {
  struct Case {
    const char* label;
    std::string pattern;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"no match in a folder", scratch_.Path("*.bmp"), kErrorFileNotFound},
      {"absent plain name", scratch_.Path("absent.txt"), kErrorFileNotFound},
      {"missing folder", scratch_.Path("missing\\*"), kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FindData data;
    SetLastError(kErrorSuccess);
    EXPECT_EQ(FindFirstFile(c.pattern, data), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(PlatformFind, SearchOfOnePlainNameEndsAfterIt) {
  FindData data;
  Handle search = FindFirstFile(scratch_.Path("a.txt"), data);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(data.name, "a.txt");
  SetLastError(kErrorSuccess);
  // A search for a plain name yields exactly one record, and the next call ends it with
  // NoMoreFiles.
  EXPECT_FALSE(FindNextFile(search, data));
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
  FindClose(search);
  FindClose(nullptr);  // closing nothing is harmless
}

}  // namespace
}  // namespace Tsumiki::Platform
