// The system-file wrapper: its retrying reads and writes, the share modes it
// asks for (within one process and across two), write-through, and names the
// system cannot take whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file/file_win32.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::File::CFileWin32;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;

// Ten bytes, so reads of 6 and 7 bytes from position 4 fall just inside and just past the end.
const std::string kContent = "0123456789";

// "ok", or "error <last error>".
std::string Outcome(bool ok) { return ok ? "ok" : "error " + std::to_string(Platform::GetLastError()); }

// Child: opens the file named by the second argument the way the first says
// ("create" or "open") and records the outcome.
int OpenAttempt(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  // Exit code 2 marks a malformed argument list; 0 means an attempt was made and recorded, whether
  // or not the file opened.
  if (arguments.size() != 2) return 2;
  CFileWin32 file;
  // Create is given false so that, if it gets the file, it does not truncate the file the parent
  // prepared.
  records.push_back(Outcome(arguments[0] == "create" ? file.Create(arguments[1], false) : file.Open(arguments[1])));
  return 0;
}
// Registering during static initialization makes the mode known by name before any test starts a
// child from this binary.
const bool registered = Tsumiki::Testing::RegisterChildMode("file-open-attempt", OpenAttempt);

class FileWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.WriteFile("data.bin", kContent));
  }

  std::string Data() const { return tree_.Path("data.bin"); }

  TempTree tree_;
};

TEST_F(FileWin32, ClosedFileAnswersWithItsDefaults) {
  CFileWin32 file;
  char buffer[4];
  EXPECT_FALSE(file.IsOpen());
  // Unlike CFile, which reports 0 with nothing open, this wrapper reports 0xFFFFFFFF as the size
  // of a closed file.
  EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
  EXPECT_EQ(file.Tell(), 0u);
  EXPECT_FALSE(file.Seek(0, 0));
  EXPECT_FALSE(file.Read(buffer, 1));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.IsOpenedForWriting());
  EXPECT_FALSE(file.IsWriteThrough());
}

TEST_F(FileWin32, ReadTakesAllBytesOrPutsThePositionBack) {
  struct Case {
    std::int32_t start;
    std::uint32_t n;
    bool ok;
    std::uint32_t position;
  };
  const std::vector<Case> cases = {
      {0, 10, true, 10}, {4, 6, true, 10}, {4, 7, false, 4}, {10, 1, false, 10}, {12, 1, false, 12},
  };
  CFileWin32 file;
  ASSERT_TRUE(file.Open(Data()));
  EXPECT_FALSE(file.IsOpenedForWriting());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.start << " read " << c.n);
    ASSERT_TRUE(file.Seek(c.start, 0));
    std::string buffer(c.n, '\0');
    EXPECT_EQ(file.Read(&buffer[0], c.n), c.ok);
    EXPECT_EQ(file.Tell(), c.position);
    if (c.ok) {
      EXPECT_EQ(buffer, kContent.substr(c.start, c.n));
    }
  }
}

TEST_F(FileWin32, WriteFailsWholeAndPutsThePositionBack) {
  CFileWin32 reader;
  ASSERT_TRUE(reader.Open(Data()));
  ASSERT_TRUE(reader.Seek(3, 0));
  EXPECT_FALSE(reader.Write("abc", 3)) << "opened for reading only";
  // The refused write must leave the position where Seek put it.
  EXPECT_EQ(reader.Tell(), 3u);
  reader.Close();

  CFileWin32 writer;
  ASSERT_TRUE(writer.Create(tree_.Path("out.bin"), true));
  EXPECT_TRUE(writer.IsOpenedForWriting());
  EXPECT_FALSE(writer.Write("abc", 0)) << "a write of nothing fails";
  EXPECT_TRUE(writer.Write("abc", 3));
  EXPECT_EQ(writer.GetSize(), 3u);
  writer.Close();
  EXPECT_FALSE(writer.IsOpenedForWriting());
  EXPECT_EQ(ReadFileBytes(tree_.Path("out.bin")), "abc");
}

TEST_F(FileWin32, SeekPastThirtyTwoBitsIsRefused) {
  CFileWin32 file;
  ASSERT_TRUE(file.Open(Data()));
  // Seeking past the 10-byte file is allowed, and 0x7FFFFFFF twice reaches 0xFFFFFFFE.
  ASSERT_TRUE(file.Seek(0x7FFFFFFF, 0));
  ASSERT_TRUE(file.Seek(0x7FFFFFFF, 1));
  EXPECT_EQ(file.Tell(), 0xFFFFFFFEu);
  // Two more would give 0x100000000, which does not fit 32 bits, so Seek refuses and the position
  // stays. An origin of 4 is refused as well.
  EXPECT_FALSE(file.Seek(2, 1));
  EXPECT_EQ(file.Tell(), 0xFFFFFFFEu);
  EXPECT_FALSE(file.Seek(3, 4));
}

// How a second open fares while the first is held, in this process.
struct ShareCase {
  const char* first;
  const char* second;
  bool secondOpens;
};
const std::vector<ShareCase> kShareCases = {
    {"create", "create", false},
    {"create", "open", false},
    {"open", "create", false},
    {"open", "open", true},
};

bool OpenAs(CFileWin32& file, const std::string& how, const std::string& name) {
  return how == "create" ? file.Create(name, false) : file.Open(name);
}

TEST_F(FileWin32, NoSharingExcludesEveryOtherOpen) {
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    CFileWin32 first, second;
    ASSERT_TRUE(OpenAs(first, c.first, Data()));
    EXPECT_EQ(Outcome(OpenAs(second, c.second, Data())), c.secondOpens ? "ok" : "error 32");
    EXPECT_EQ(second.IsOpen(), c.secondOpens);
    first.Close();
    // Reopening the same second object right after first closes shows that the refusal came from
    // the held file, not from the name.
    EXPECT_TRUE(OpenAs(second, c.second, Data())) << "once the first is closed";
  }
}

TEST_F(FileWin32, NoSharingExcludesOtherProcesses) {
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second + " in a child");
    CFileWin32 held;
    ASSERT_TRUE(OpenAs(held, c.first, Data()));
    // The quotes keep the path a single argument for the child even if the root contains spaces.
    const std::string tail = std::string(c.second) + " \"" + Data() + "\"";
    Tsumiki::Testing::ChildResult child = Tsumiki::Testing::RunChild("file-open-attempt", tail);
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(child.records, std::vector<std::string>{c.secondOpens ? "ok" : "error 32"});
    held.Close();
    // The same child command must now succeed, so the earlier refusal came from the held file.
    child = Tsumiki::Testing::RunChild("file-open-attempt", tail);
    EXPECT_EQ(child.records, std::vector<std::string>{"ok"}) << "once the file is closed";
  }
}

TEST_F(FileWin32, RefusedCreateLeavesTheHeldFileAlone) {
  CFileWin32 holder;
  // Created without truncation, so the position starts at the end and "++" lands after the ten
  // bytes.
  ASSERT_TRUE(holder.Create(Data(), false));
  ASSERT_TRUE(holder.Write("++", 2));
  CFileWin32 intruder;
  // The refused create asked for truncation; holder's size staying at 10 + 2 shows that it did not
  // empty the file before being refused.
  EXPECT_FALSE(intruder.Create(Data(), true));
  EXPECT_EQ(holder.GetSize(), 12u) << "the refused create emptied the file";
  holder.Close();
  EXPECT_EQ(ReadFileBytes(Data()), kContent + "++");
}

TEST_F(FileWin32, AnOpenFileCannotBeDeleted) {
  for (const char* how : {"create", "open"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(tree_.WriteFile("victim.bin", kContent));
    CFileWin32 file;
    ASSERT_TRUE(OpenAs(file, how, tree_.Path("victim.bin")));
    // A file held by either kind of open cannot be deleted, but deletion works once it is closed.
    EXPECT_EQ(Outcome(Platform::DeleteFile(tree_.Path("victim.bin"))), "error 32");
    file.Close();
    EXPECT_TRUE(Platform::DeleteFile(tree_.Path("victim.bin")));
  }
}

TEST_F(FileWin32, WriteThroughWritesTheSameBytes) {
  const std::string name = tree_.Path("through.bin");
  std::string expected;
  CFileWin32 file;
  // Set before Create so that the option is in force when the file is opened.
  file.SetWriteThrough(true);
  ASSERT_TRUE(file.Create(name, true));
  for (int block = 0; block < 4; ++block) {
    // Four 16384-byte blocks of 'a' to 'd', 65536 bytes in all; Tell and the disk must both match
    // the plain concatenation.
    std::string bytes(16384, static_cast<char>('a' + block));
    ASSERT_TRUE(file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    expected += bytes;
  }
  EXPECT_EQ(file.Tell(), expected.size());
  file.Close();
  EXPECT_TRUE(file.IsWriteThrough()) << "the option outlives the file";
  EXPECT_EQ(ReadFileBytes(name), expected);
  // Reopening the same object without truncation must start at 65536, the end of what was written.
  ASSERT_TRUE(file.Create(name, false));
  EXPECT_EQ(file.Tell(), expected.size()) << "appending starts at the end";
}

TEST_F(FileWin32, NamesTheSystemCannotTakeWholeAreRefused) {
  const std::string folder = tree_.Root() + "\\";
  // Below 200 bytes the root leaves room for ofLength(259) to add at least one 'n'.
  ASSERT_LT(folder.size(), 200u);
  struct Case {
    const char* what;
    std::string name;
    bool accepted;
    std::uint32_t error;
  };
  // Pads the folder with 'n's to a name of exactly length bytes; length must be at least
  // folder.size().
  const auto ofLength = [&](std::size_t length) { return folder + std::string(length - folder.size(), 'n'); };
  const std::vector<Case> cases = {
      {"259 bytes", ofLength(259), true, 0},
      {"260 bytes", ofLength(260), false, Platform::kErrorFilenameExcedRange},
      {"400 bytes", ofLength(400), false, Platform::kErrorFilenameExcedRange},
      {"a zero byte inside", folder + std::string("z.txt\0.bak", 10), false, Platform::kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFileWin32 file;
    EXPECT_EQ(file.Create(c.name, true), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(Platform::GetLastError(), c.error);
    }
    // Open must agree with Create: the accepted 259-byte name now exists, and each refused name
    // left nothing to open.
    EXPECT_EQ(file.Open(c.name), c.accepted);
  }
  // Nothing was made under a shortened name.
  EXPECT_EQ(Platform::GetFileAttributes(folder + "z.txt"), Platform::kInvalidAttributes);
  // The first 259 bytes of the 400-byte name are the 259-byte name itself, so once that file is
  // deleted, no file is left under any cut-down form of the long names.
  std::string cut = ofLength(400).substr(0, 259);
  EXPECT_TRUE(Platform::DeleteFile(ofLength(259))) << "the 259-byte file is the only one";
  EXPECT_EQ(Platform::GetFileAttributes(cut), Platform::kInvalidAttributes);
}

}  // namespace
