// The native port and host entries that are no regular files or have no
// Windows name: a FIFO or a device is refused when opened as a file, at once
// and without waiting for the other end of a FIFO; the directory search marks
// such entries as devices and lists names without an exact CP932 form with
// their error; the enumeration refuses all of them instead of leaving them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "base/file/enum_filename.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/types.h"
#include "tests/unit/temp_tree.h"

namespace {

namespace Platform = Tsumiki::Platform;
namespace fs = std::filesystem;
using Tsumiki::Base::File::CEnumFilename;
using Tsumiki::Base::File::RefusedEntry;
using Tsumiki::Testing::TempTree;

class PosixSpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Platform::kIsWin32) GTEST_SKIP() << "host FIFOs and host names of the native port";
    ASSERT_EQ(tree_.Root().compare(0, 3, "Z:\\"), 0) << tree_.Root();
    host_ = tree_.Root().substr(2);
    std::replace(host_.begin(), host_.end(), '\\', '/');
  }
  void TearDown() override {
    // Names the seam cannot spell are the host's to remove.
    if (!host_.empty()) fs::remove_all(host_);
  }

  bool MakeFifo(const std::string& relative) const {
    return std::system(("mkfifo '" + host_ + "/" + relative + "'").c_str()) == 0;
  }

  TempTree tree_;
  std::string host_;
};

TEST_F(PosixSpecialFiles, OpeningAFifoOrADeviceAsAFileFailsAtOnce) {
  ASSERT_TRUE(MakeFifo("pipe"));
  struct Case {
    const char* what;
    std::uint32_t access;
    std::uint32_t disposition;
  };
  const std::vector<Case> cases = {
      {"read, as the copy opens its source", Platform::kGenericRead, Platform::kOpenExisting},
      {"write only", Platform::kGenericWrite, Platform::kOpenExisting},
      {"read and write, open always", Platform::kGenericRead | Platform::kGenericWrite, Platform::kOpenAlways},
      {"create always (would truncate)", Platform::kGenericWrite, Platform::kCreateAlways},
  };
  for (const std::string& name : {tree_.Path("pipe"), std::string("Z:\\dev\\null")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + ": " + c.what);
      // Opened on a thread of its own, so that an open that waits for the
      // FIFO's other end fails the test instead of hanging it.
      std::future<std::tuple<Platform::Handle, std::uint32_t>> opened = std::async(std::launch::async, [&] {
        Platform::Handle file = Platform::CreateFile(name, c.access, Platform::kShareRead, c.disposition, 0);
        return std::make_tuple(file, Platform::GetLastError());
      });
      if (opened.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        std::fstream release(host_ + "/pipe", std::ios::in | std::ios::out);  // both ends: never waits
        ADD_FAILURE() << "the open waited for the FIFO's other end";
      }
      const auto [file, error] = opened.get();
      EXPECT_EQ(file, nullptr);
      if (file) Platform::CloseFile(file);
      EXPECT_EQ(error, Platform::kErrorAccessDenied);
    }
  }
  EXPECT_TRUE(fs::is_fifo(host_ + "/pipe")) << "the FIFO is left as it was";
}

TEST_F(PosixSpecialFiles, SearchMarksAFifoAsADevice) {
  ASSERT_TRUE(MakeFifo("pipe"));
  ASSERT_TRUE(tree_.WriteFile("plain.txt", "abc"));
  for (const char* name : {"pipe", "*pip*"}) {
    SCOPED_TRACE(name);
    Platform::FindData data;
    Platform::Handle search = Platform::FindFirstFile(tree_.Path(name), data);
    ASSERT_NE(search, nullptr);
    Platform::FindClose(search);
    EXPECT_EQ(data.name, "pipe");
    EXPECT_EQ(data.entryError, 0u);
    EXPECT_TRUE(data.attributes & Platform::kAttributeDevice);
    EXPECT_FALSE(data.attributes & Platform::kAttributeDirectory);
  }
  EXPECT_FALSE(Platform::GetFileAttributes(tree_.Path("plain.txt")) & Platform::kAttributeDevice);
}

TEST_F(PosixSpecialFiles, EnumerationRefusesWhatItCannotCopyAndListsTheRest) {
  ASSERT_TRUE(tree_.WriteFile("data\\a.txt", "a"));
  ASSERT_TRUE(tree_.WriteFile("data\\sub\\b.txt", "b"));
  ASSERT_TRUE(MakeFifo("data/pipe"));
  ASSERT_TRUE(MakeFifo("data/sub/pipe2"));
  std::ofstream(host_ + "/data/sub/" + u8"emoji\U0001F600.txt") << "e";
  std::ofstream(host_ + "/data/sub/back\\slash.txt") << "s";
  fs::create_directories(host_ + "/data/dir\xFF");
  std::ofstream(host_ + "/data/dir\xFF/hidden.txt") << "h";
  const std::string root = tree_.Path("data");

  using Refusal = std::tuple<std::string, RefusedEntry::Reason, std::uint32_t>;
  auto refusals = [](const CEnumFilename& names) {
    std::vector<Refusal> found;
    for (const RefusedEntry& entry : names.GetRefused()) found.emplace_back(entry.path, entry.reason, entry.error);
    std::sort(found.begin(), found.end());
    return found;
  };
  auto listed = [](const CEnumFilename& names) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < names.GetCount(); ++i) found.push_back(names.Get(i));
    std::sort(found.begin(), found.end());
    return found;
  };

  CEnumFilename names;
  names.Enumerate(root, "*.*", true);
  EXPECT_EQ(listed(names), (std::vector<std::string>{root + "\\a.txt", root + "\\sub\\b.txt"}));
  std::vector<Refusal> expected = {
      {root + "\\dir?", RefusedEntry::kNoUsableName, Platform::kErrorNoUnicodeTranslation},
      {root + "\\pipe", RefusedEntry::kNotAFile, Platform::kErrorAccessDenied},
      {root + "\\sub\\back\\slash.txt", RefusedEntry::kNoUsableName, Platform::kErrorInvalidName},
      {root + "\\sub\\emoji?.txt", RefusedEntry::kNoUsableName, Platform::kErrorNoUnicodeTranslation},
      {root + "\\sub\\pipe2", RefusedEntry::kNotAFile, Platform::kErrorAccessDenied},
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(refusals(names), expected);

  // Without recursion, folders are not taken, whatever their names.
  names.Enumerate(root, "*.*", false);
  EXPECT_EQ(listed(names), std::vector<std::string>{root + "\\a.txt"});
  EXPECT_EQ(refusals(names),
            (std::vector<Refusal>{{root + "\\pipe", RefusedEntry::kNotAFile, Platform::kErrorAccessDenied}}));
}

}  // namespace
