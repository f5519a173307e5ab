// The file layer as callers see it: CFile over its dispatcher and plain files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/appframe/debug_print.h"
#include "base/file/file.h"
#include "platform/file.h"
#include "platform/types.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::File::CFile;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::TempTree;

// At 32 bytes, the read cases below can end exactly on, just before or past the file's end.
const std::string kContent = "0123456789ABCDEFGHIJKLMNOPQRSTUV";  // 32 bytes

// Collects every line the debug sink receives. It is a plain global because the sink takes a
// function pointer, and SetUp clears it for each test.
std::vector<std::string> messages;
void Capture(const std::string& text) { messages.push_back(text); }

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.WriteFile("data.bin", kContent));
    ASSERT_TRUE(tree_.WriteFile("sub\\a.txt", "A"));
    messages.clear();
    // Sends debug output into messages so tests can check what a failed create or load reports;
    // TearDown unhooks it with nullptr.
    Tsumiki::Base::AppFrame::SetDebugSinkForTesting(Capture);
  }
  void TearDown() override { Tsumiki::Base::AppFrame::SetDebugSinkForTesting(nullptr); }

  TempTree tree_;
};

// Lets tests build names with forward slashes from the tree's backslash paths, to check that the
// file layer accepts either separator.
std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Read counts only whole elements but still stores the trailing bytes: from 10 with 4 x 10, 22
// bytes remain, so 22 are stored, 5 elements are returned and the position ends at 32; from 30
// with one 4-byte element, 2 bytes are stored and 0 is returned.
TEST_F(FileLayer, ReadReturnsWholeElementsUpToTheEnd) {
  struct Case {
    const char* what;
    std::int32_t start;
    std::uint32_t size, count;
    std::uint32_t elements;  // returned
    std::uint32_t stored;    // bytes put into the buffer
    std::uint32_t position;  // afterwards
  };
  const std::vector<Case> cases = {
      {"every element there", 0, 4, 8, 8, 32, 32},
      {"22 bytes left for 4 x 10", 10, 4, 10, 5, 22, 32},
      {"exactly the rest", 10, 1, 22, 22, 22, 32},
      {"at the end", 32, 4, 10, 0, 0, 32},
      {"less than one element left", 30, 4, 1, 0, 2, 32},
      {"past the end", 40, 1, 4, 0, 0, 40},
      {"element size 0", 0, 0, 5, 0, 0, 0},
      {"count 0", 0, 4, 0, 0, 0, 0},
      // 0x10000 x 0x10000 is 2^32: in 32 bits it would be a request of nothing.
      {"product of 2^32", 10, 0x10000, 0x10000, 0, 22, 32},
      {"product past 32 bits", 10, 0x10001, 0x10000, 0, 22, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFile file;
    ASSERT_EQ(file.Load(tree_.Path("data.bin")), 1);
    ASSERT_TRUE(file.Seek(c.start, 0));
    // The 0xEE filler shows where Read stopped storing: the byte right after the expected ones
    // must still hold it.
    std::vector<char> buffer(64, '\xEE');
    EXPECT_EQ(file.Read(buffer.data(), c.size, c.count), c.elements);
    EXPECT_EQ(file.Tell(), c.position);
    // When nothing is stored, substr starts at 0, because substr(40, 0) on the 32-byte content
    // would throw out_of_range.
    EXPECT_EQ(std::string(buffer.data(), c.stored), kContent.substr(c.stored ? c.start : 0, c.stored));
    EXPECT_EQ(buffer[c.stored], '\xEE') << "stored more than the file had";
  }
}

// After a partial read has reached the end, repeating the same request finds nothing, returns 0
// and leaves the position at 32.
TEST_F(FileLayer, ReadAfterTheLastPartialReadGivesNothing) {
  CFile file;
  ASSERT_EQ(file.Load(tree_.Path("data.bin")), 1);
  ASSERT_TRUE(file.Seek(10, 0));
  char buffer[64];
  EXPECT_EQ(file.Read(buffer, 4, 10), 5u);
  EXPECT_EQ(file.Read(buffer, 4, 10), 0u);
  EXPECT_EQ(file.Tell(), 32u);
}

// Without truncation an existing file opens at its end (3 for "abc"), so "de" is appended;
// truncation or a new file starts at 0 with only "de".
TEST_F(FileLayer, CreateAppendsOrTruncates) {
  struct Case {
    const char* what;
    bool existing;
    bool truncate;
    std::uint32_t positionAfterCreate;
    std::string content;  // after writing "de"
  };
  const std::vector<Case> cases = {
      {"existing, kept", true, false, 3, "abcde"},
      {"existing, emptied", true, true, 0, "de"},
      {"new, kept", false, false, 0, "de"},
      {"new, emptied", false, true, 0, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = tree_.Path("created.txt");
    // Clears the file left by the previous case; the result is not checked because before the
    // first case there is nothing to delete.
    Tsumiki::Platform::DeleteFile(name);
    if (c.existing) {
      ASSERT_TRUE(tree_.WriteFile("created.txt", "abc"));
    }
    {
      // The inner scope ends this CFile's life before ReadFileBytes reads the file back from disk.
      CFile file;
      ASSERT_TRUE(file.Create(name, c.truncate));
      EXPECT_TRUE(file.IsOpen());
      EXPECT_EQ(file.Tell(), c.positionAfterCreate);
      EXPECT_EQ(file.Write("de", 1, 2), 2u);
      EXPECT_EQ(file.GetSize(), c.content.size());
    }
    EXPECT_EQ(ReadFileBytes(name), c.content);
  }
}

TEST_F(FileLayer, WriteRefusesWhatCannotBeWrittenWhole) {
  struct Case {
    const char* what;
    bool forWriting;
    std::uint32_t size, count;
    std::uint32_t result;
    std::uint32_t fileSize;  // afterwards
  };
  // 0x10001 x 0x10000 wraps to 0x10000 in 32 bits.
  const std::vector<Case> cases = {
      {"all bytes", true, 2, 3, 3, 6},
      {"element size 0", true, 0, 3, 0, 0},
      {"count 0", true, 2, 0, 0, 0},
      {"product past 32 bits", true, 0x10001, 0x10000, 0, 0},
      {"a file loaded for reading", false, 1, 4, 0, 32},
  };
  // Large enough for the 0x10000 bytes a wrapped product would ask for, so even that request
  // cannot read past source.
  const std::vector<char> source(0x20000, 'w');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFile file;
    if (c.forWriting)
      ASSERT_TRUE(file.Create(tree_.Path("written.bin"), true));
    else
      ASSERT_EQ(file.Load(tree_.Path("data.bin")), 1);
    EXPECT_EQ(file.Write(source.data(), c.size, c.count), c.result);
    EXPECT_EQ(file.GetSize(), c.fileSize);
  }
  // The case that loaded data.bin for reading must have left it exactly as SetUp wrote it.
  EXPECT_EQ(ReadFileBytes(tree_.Path("data.bin")), kContent);
}

TEST_F(FileLayer, SeekMovesOnlyToValidPlaces) {
  struct Case {
    std::int32_t offset;
    int origin;
    bool accepted;
    std::uint32_t position;  // from 4
  };
  // Origins 0, 1 and 2 count from the start, the current position (4) and the end (32): -2 from
  // the end gives 30, and 8 from the end gives 40, past the end but accepted. A negative result
  // such as 4-5 or 32-33, or an origin outside 0..2, is refused and the position stays 4.
  const std::vector<Case> cases = {
      {6, 0, true, 6},   {3, 1, true, 7},   {-2, 1, true, 2},   {-2, 2, true, 30}, {8, 2, true, 40},
      {0, 3, false, 4},  {0, -1, false, 4}, {-5, 0, false, 4},  {-5, 1, false, 4}, {-33, 2, false, 4},
  };
  CFile file;
  ASSERT_EQ(file.Load(tree_.Path("data.bin")), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " origin " << c.origin);
    // Every case starts from 4 so that the relative origins have a known base.
    ASSERT_TRUE(file.Seek(4, 0));
    EXPECT_EQ(file.Seek(c.offset, c.origin), c.accepted);
    EXPECT_EQ(file.Tell(), c.position);
  }
  // The last case was refused and left the position at 4, so a result of 0 shows that Rewind moved
  // it.
  file.Rewind();
  EXPECT_EQ(file.Tell(), 0u);
}

TEST_F(FileLayer, LoadResolvesNamesOnDisk) {
  // The relative names below resolve against the tree only while inTree keeps the tree's root as
  // the current folder.
  CurrentFolder inTree(tree_.Root());
  ASSERT_TRUE(inTree.Changed());
  struct Case {
    const char* what;
    std::string name;
    int result;
  };
  // 300 'n's past the root make a name longer than the loader's path buffers, so Load must report
  // 0 rather than open anything.
  const std::string longName = tree_.Path(std::string(300, 'n'));
  // The zero-byte case is built with an explicit length of 14 so that "\0.bak" stays in the
  // string; Load must refuse it rather than open the shorter "sub\a.txt".
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"relative", "sub\\a.txt", 1},
      {"relative with a slash", "sub/a.txt", 1},
      {"relative through dot folders", ".\\sub\\..\\sub\\a.txt", 1},
      {"absolute", tree_.Path("sub\\a.txt"), 1},
      {"forward slashes and doubled separators", Slashed(tree_.Root()) + "//sub//a.txt", 1},
      {"missing", "sub\\missing.txt", 0},
      {"a folder", "sub", 0},
      {"longer than the path buffers", longName, 0},
      {"a zero byte inside", std::string("sub\\a.txt\0.bak", 14), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFile file;
    EXPECT_EQ(file.Load(c.name), c.result);
    // IsOpen must agree with Load's result, so a failed load leaves nothing open behind it.
    EXPECT_EQ(file.IsOpen(), c.result == 1);
    if (c.result == 1) {
      char byte = 0;
      EXPECT_EQ(file.Read(&byte, 1, 1), 1u);
      EXPECT_EQ(byte, 'A');
    }
  }
  EXPECT_TRUE(messages.empty()) << "a failed load reports nothing";
}

// Whether Load succeeds or fails, it must restore the error mode set here, which the next
// SetErrorMode returns as the previous mode.
TEST_F(FileLayer, LoadPutsTheErrorModeBack) {
  const std::uint32_t mine = Tsumiki::Platform::kSemNoOpenFileErrorBox;
  const std::uint32_t original = Tsumiki::Platform::SetErrorMode(mine);
  for (const std::string& name : {tree_.Path("data.bin"), tree_.Path("missing.bin"), std::string()}) {
    CFile file;
    file.Load(name);
    EXPECT_EQ(Tsumiki::Platform::SetErrorMode(mine), mine) << name;
  }
  Tsumiki::Platform::SetErrorMode(original);
}

TEST_F(FileLayer, NothingOpenReadsAsEmpty) {
  struct Case {
    const char* what;
    // A plain function pointer is used, so the non-capturing lambdas below convert to it and
    // receive the tree as an argument instead of capturing it.
    void (*prepare)(CFile& file, const TempTree& tree);
  };
  const std::vector<Case> cases = {
      {"never opened", [](CFile&, const TempTree&) {}},
      {"after a failed load", [](CFile& file, const TempTree& tree) { file.Load(tree.Path("missing.bin")); }},
      {"after a failed create", [](CFile& file, const TempTree& tree) { file.Create(tree.Path("no\\such\\x"), true); }},
      {"after close", [](CFile& file, const TempTree& tree) {
         file.Load(tree.Path("data.bin"));
         file.Close();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFile file;
    c.prepare(file, tree_);
    char buffer[8];
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1, 8), 0u);
    EXPECT_EQ(file.Write("x", 1, 1), 0u);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    // With nothing open even Seek(0, 0) is refused, while Rewind is only required to return.
    EXPECT_FALSE(file.Seek(0, 0));
    file.Rewind();
  }
}

// The error text must carry the name exactly as the caller passed it, with its slashes, doubled
// separators or emptiness, not a resolved form.
TEST_F(FileLayer, CreateFailureNamesTheFileAsGiven) {
  CurrentFolder inTree(tree_.Root());
  ASSERT_TRUE(inTree.Changed());
  const std::vector<std::string> names = {
      "no-such-folder\\x.txt",
      Slashed(tree_.Root()) + "/no-such-folder//x.txt",
      "sub",  // a folder
      "",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    messages.clear();
    CFile file;
    EXPECT_FALSE(file.Create(name, true));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "error：ファイルの作成に失敗しました。<" + name + "> [CFileImpl::Create()]");
  }
}

TEST_F(FileLayer, CreateRefusesANameThatWouldBeCutShort) {
  const std::string shortName = tree_.Path("cut.txt");
  CFile file;
  // The embedded zero would cut the name at "cut.txt". Create must refuse it, make no such file
  // and report a single message.
  EXPECT_FALSE(file.Create(shortName + std::string("\0.bak", 5), true));
  EXPECT_EQ(Tsumiki::Platform::GetFileAttributes(shortName), Tsumiki::Platform::kInvalidAttributes);
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
