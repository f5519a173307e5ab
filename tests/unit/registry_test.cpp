// The registry reader on the platform's registry: under Wine the prefix's
// own, natively the registry file (here a missing one: its defaults only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/appframe/debug_print.h"
#include "base/auxiliary/path_text.h"
#include "base/file/registory.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "tests/unit/scoped_variable.h"

namespace {

using Tsumiki::Base::File::CRegistory;
using Tsumiki::Base::File::GetDesktopPath;
namespace Platform = Tsumiki::Platform;

// The subkey under the current user's root that most tests open. The tests below expect it to hold
// the Desktop, AppData and Programs values.
const std::string kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Collects every text passed to the debug sink while a fixture test runs, so a test can require
// that reading produced no debug output.
std::vector<std::string> messages;
void Capture(const std::string& text) { messages.push_back(text); }

class RegistryReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing first drops messages left by an earlier test before the sink is installed again.
    messages.clear();
    Tsumiki::Base::AppFrame::SetDebugSinkForTesting(Capture);
  }
  // Removing the sink keeps later tests in the same binary from writing into this file's vector.
  void TearDown() override { Tsumiki::Base::AppFrame::SetDebugSinkForTesting(nullptr); }

  // Natively, a registry file that does not exist: only the defaults.
  Tsumiki::Testing::ScopedVariable noRegistryFile_{"TSUMIKI_REGISTRY", "/nonexistent/tsumiki/registry.reg"};
};

// Even on a registry that was never opened, ReadString empties the text and QueryValue sets the
// size to 0. Close still succeeds with nothing open.
TEST_F(RegistryReader, NeverOpenedReadsNothing) {
  CRegistory registry;
  std::string text = "stale";
  EXPECT_FALSE(registry.ReadString("Desktop", text));
  EXPECT_EQ(text, "");
  std::uint32_t size = 99;
  EXPECT_EQ(registry.QueryValue("Desktop", size), 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(registry.Close());
}

TEST_F(RegistryReader, ShellFoldersHoldTheDesktop) {
  CRegistory registry;
  ASSERT_TRUE(registry.Open(kShellFolders));
  for (const char* name : {"Desktop", "AppData", "Programs"}) {
    SCOPED_TRACE(name);
    std::uint32_t size = 0;
    EXPECT_EQ(registry.QueryValue(name, size), Platform::kRegSz);
    std::string text;
    ASSERT_TRUE(registry.ReadString(name, text));
    EXPECT_FALSE(text.empty());
    // For a value "abc" QueryValue would report 4: the three characters plus the terminating zero.
    EXPECT_EQ(size, text.size() + 1) << "the size counts the terminating zero";
    std::string folded;
    EXPECT_TRUE(registry.ReadString(Tsumiki::Base::Auxiliary::ToLowerText(name), folded));
    EXPECT_EQ(folded, text) << "value names ignore case";
  }
  std::string desktop;
  ASSERT_TRUE(registry.ReadString("Desktop", desktop));
  // GetDesktopPath must agree with the Desktop value read directly from Shell Folders.
  EXPECT_EQ(GetDesktopPath(), desktop);
  EXPECT_TRUE(messages.empty());
}

TEST_F(RegistryReader, MissingValueReadsAsNothing) {
  CRegistory registry;
  ASSERT_TRUE(registry.Open(kShellFolders));
  std::string text = "stale";
  EXPECT_FALSE(registry.ReadString("NoSuchValueOfTsumiki", text));
  EXPECT_EQ(text, "");
  std::uint32_t size = 99;
  EXPECT_EQ(registry.QueryValue("NoSuchValueOfTsumiki", size), 0u);
  EXPECT_EQ(size, 0u);
}

TEST_F(RegistryReader, KeyNamesAreReadAsWindowsReadsThem) {
  struct Case {
    std::string subKey;
    bool opens;
    bool hasDesktop;
  };
  // Traced: case differences, one trailing backslash, doubled inner backslashes and a doubled
  // trailing one all still open Shell Folders. A leading backslash, a "." segment, an unknown key
  // or an embedded zero byte fail to open. "Software" and the empty subkey open but hold no
  // Desktop.
  const std::vector<Case> cases = {
      {kShellFolders, true, true},
      {"software\\MICROSOFT\\windows\\CurrentVersion\\explorer\\shell folders", true, true},
      {kShellFolders + "\\", true, true},
      {"Software\\\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true, true},
      {"Software", true, false},
      {"", true, false},
      {"\\Software", false, false},
      {"Software\\NoSuchKeyOfTsumiki", false, false},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\.\\Shell Folders", false, false},
      {kShellFolders + "\\\\", true, true},
      // Cut at the zero byte it would be "Software", a different key.
      {std::string("Software") + '\0' + kShellFolders.substr(8), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKey);
    CRegistory registry;
    EXPECT_EQ(registry.Open(c.subKey), c.opens);
    std::string desktop;
    EXPECT_EQ(registry.ReadString("Desktop", desktop), c.hasDesktop);
  }
}

TEST_F(RegistryReader, OpeningAnotherKeyClosesTheFirst) {
  struct Case {
    const char* what;
    std::string second;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"a key without the value", "Software", true},
      {"a key that is not there", "Software\\NoSuchKeyOfTsumiki", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRegistory registry;
    ASSERT_TRUE(registry.Open(kShellFolders));
    // The second Open ends reading from Shell Folders whether or not it succeeds, so Desktop is no
    // longer readable afterwards.
    EXPECT_EQ(registry.Open(c.second), c.opens);
    std::string desktop;
    EXPECT_FALSE(registry.ReadString("Desktop", desktop)) << "still reading the first key";
    EXPECT_TRUE(registry.Close());
  }
}

TEST_F(RegistryReader, SmallBufferGetsTheNeededSize) {
  // Goes below CRegistory to the platform calls, to check the buffer-size exchange directly.
  Platform::Handle key = Platform::OpenRegistryKey(Platform::RegistryRoot::kCurrentUser, kShellFolders, Platform::kKeyQueryValue);
  ASSERT_NE(key, nullptr);
  std::uint32_t type = 0, needed = 0;
  // A null buffer asks only for the size. needed receives the value's byte count for comparison
  // below.
  ASSERT_TRUE(Platform::QueryRegistryValue(key, "Desktop", type, nullptr, needed));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // A 3-byte limit is taken to be too small for the Desktop path. The call fails with
  // kErrorMoreData and writes the needed size back into size. The byte just past the limit must
  // stay untouched.
  std::uint32_t size = 3;
  EXPECT_FALSE(Platform::QueryRegistryValue(key, "Desktop", type, buffer, size));
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorMoreData);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(buffer[3], 'x');
  EXPECT_TRUE(Platform::CloseRegistryKey(key));
}

}  // namespace
