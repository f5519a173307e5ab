// The file functions of the platform seam, checked the same way on every
// backend: what each creation disposition does, the Win32 error codes of the
// common failures, reading, writing and seeking through a handle, and the
// calls an installation's journal rests on (replace, flush, folder sync).
#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Platform {
namespace {

using Testing::TempTree;

// Reads from wherever the handle's position already is, in 64-byte chunks, until ReadFile fails or
// returns zero bytes. A failed read therefore yields a short string rather than an error, and a
// caller that wants the whole file must seek to the start first.
std::string ReadWhole(Handle file) {
  std::string bytes;
  char buffer[64];
  std::uint32_t got = 0;
  while (ReadFile(file, buffer, sizeof buffer, got) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// Each case opens one name with one access and disposition. It then either checks the exact last
// error, or reopens the file for reading and compares what is on disk.
TEST(PlatformFile, CreationDispositionsOpenCreateOrFailAsWin32Does) {
  struct Case {
    const char* label;
    const char* name;  // inside the scratch folder, which holds "old.txt" = "old" and "folder\"
    std::uint32_t access;
    std::uint32_t disposition;
    std::uint32_t error;     // expected last error when it fails; 0 when it opens
    const char* contents;    // what the file holds afterwards (when it opened)
  };
  const std::vector<Case> cases = {
      {"create new, absent", "new.txt", kGenericWrite, kCreateNew, 0, ""},
      {"create new, present", "old.txt", kGenericWrite, kCreateNew, kErrorFileExists, nullptr},
      {"create always, present, truncates", "old.txt", kGenericWrite, kCreateAlways, 0, ""},
      {"open existing, present", "old.txt", kGenericRead, kOpenExisting, 0, "old"},
      {"open existing, absent", "none.txt", kGenericRead, kOpenExisting, kErrorFileNotFound, nullptr},
      {"open always, absent, creates", "new.txt", kGenericWrite, kOpenAlways, 0, ""},
      {"open always, present, keeps", "old.txt", kGenericRead | kGenericWrite, kOpenAlways, 0, "old"},
      {"truncate existing, present", "old.txt", kGenericWrite, kTruncateExisting, 0, ""},
      {"truncate existing, absent", "none.txt", kGenericWrite, kTruncateExisting, kErrorFileNotFound, nullptr},
      {"in a missing folder", "missing\\new.txt", kGenericWrite, kCreateAlways, kErrorPathNotFound, nullptr},
      {"a folder", "folder", kGenericRead, kOpenExisting, kErrorAccessDenied, nullptr},
  };
  // Every case gets a fresh TempTree. Without it, an earlier case such as "create always"
  // truncating old.txt, or another creating new.txt, would change what later cases find.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempTree scratch;
    ASSERT_TRUE(scratch.WriteFile("old.txt", "old"));
    ASSERT_TRUE(CreateDirectory(scratch.Path("folder")));

    // Clearing the last error first means a failing open must set the expected code itself; a code
    // left over from the setup calls cannot satisfy the check.
    SetLastError(kErrorSuccess);
    Handle file = CreateFile(scratch.Path(c.name), c.access, kShareRead, c.disposition, kAttributeNormal);
    // The cases that expect an error carry nullptr contents, and this branch skips them before the
    // contents are ever compared.
    if (c.error) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    // Streaming GetLastError into the message shows which code the backend set when an open that
    // should succeed fails.
    ASSERT_NE(file, nullptr) << "error " << GetLastError();
    // The handle is closed and the file reopened for reading because many cases open write-only,
    // and such a handle cannot be read. Reading through a fresh handle also shows what reached the
    // disk: for "create always, present, truncates", old.txt must read back as "".
    ASSERT_TRUE(CloseFile(file));
    Handle reader = CreateFile(scratch.Path(c.name), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal);
    ASSERT_NE(reader, nullptr);
    // Comparing a std::string with a const char* compares the characters. For "open always,
    // present, keeps" that is "old", so the disposition must not truncate.
    EXPECT_EQ(ReadWhole(reader), c.contents);
    CloseFile(reader);
  }
}

// The file is new in a fresh folder, so kCreateNew succeeds and the size starts at zero before the
// ten bytes are written.
TEST(PlatformFile, HandleReadsWritesSeeksAndTruncates) {
  TempTree scratch;
  Handle file = CreateFile(scratch.Path("data.bin"), kGenericRead | kGenericWrite, kShareNone, kCreateNew,
                           kAttributeNormal | kFlagSequentialScan);
  ASSERT_NE(file, nullptr);

  std::uint32_t count = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, count));
  EXPECT_EQ(count, 10u);
  std::uint64_t size = 0;
  ASSERT_TRUE(GetFileSize(file, size));
  EXPECT_EQ(size, 10u);

  struct Seek {
    std::int64_t offset;
    std::uint32_t origin;
    std::uint64_t position;
  };
  // Traced from position 10 after the write: begin+3 gives 3, current+2 gives 5, end(10)-4 gives
  // 6, current(6)-6 gives 0, and begin+20 gives 20. The last one lies past the ten-byte end and is
  // accepted. The handle is left at 20 for the steps below.
  for (const Seek& seek : std::vector<Seek>{{3, kFileBegin, 3}, {2, kFileCurrent, 5}, {-4, kFileEnd, 6},
                                            {-6, kFileCurrent, 0}, {20, kFileBegin, 20}}) {
    // The 999 sentinel proves SetFilePointer actually writes the out-parameter; a call that left
    // it untouched would fail the comparison.
    std::uint64_t position = 999;
    ASSERT_TRUE(SetFilePointer(file, seek.offset, seek.origin, &position));
    EXPECT_EQ(position, seek.position);
  }

  // Before the start: refused, and the position stays.
  SetLastError(kErrorSuccess);
  // A null out-pointer is accepted. Because the refused seek leaves the position at 20, the read
  // below starts past the end of the file.
  EXPECT_FALSE(SetFilePointer(file, -1, kFileBegin, nullptr));
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);

  // Reading at the end gives nothing; reading from the middle gives the rest.
  char buffer[16] = {};
  // Reading past the end succeeds with zero bytes rather than failing. ReadWhole relies on that
  // zero count to stop.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, count));
  EXPECT_EQ(count, 0u);
  ASSERT_TRUE(SetFilePointer(file, 7, kFileBegin, nullptr));
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, count));
  // From 7 in a ten-byte file, only three bytes come back, although the buffer holds 16.
  EXPECT_EQ(std::string(buffer, count), "789");

  // SetEndOfFile cuts at the position.
  ASSERT_TRUE(SetFilePointer(file, 4, kFileBegin, nullptr));
  // SetEndOfFile truncates at the current position, 4, so the size becomes 4. The position must
  // then go back to 0, because ReadWhole reads from wherever the handle stands.
  ASSERT_TRUE(SetEndOfFile(file));
  ASSERT_TRUE(GetFileSize(file, size));
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(SetFilePointer(file, 0, kFileBegin, nullptr));
  EXPECT_EQ(ReadWhole(file), "0123");
  EXPECT_TRUE(CloseFile(file));
}

// "full" holds a file so that removing it must fail as not empty, and "file.txt" is a plain file
// to be misused as a folder.
TEST(PlatformFile, FolderAndDeletionErrorsAreWin32Codes) {
  TempTree scratch;
  ASSERT_TRUE(scratch.WriteFile("file.txt", "x"));
  ASSERT_TRUE(CreateDirectory(scratch.Path("full")));
  ASSERT_TRUE(scratch.WriteFile("full\\inside.txt", "x"));

  struct Case {
    const char* label;
    // CreateDirectory, RemoveDirectory and DeleteFile all fit this one pointer type, taking a path
    // and returning bool, so one table can drive all three.
    bool (*operation)(const std::string&);
    const char* name;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"create an existing folder", CreateDirectory, "full", kErrorAlreadyExists},
      {"create a folder over a file", CreateDirectory, "file.txt", kErrorAlreadyExists},
      {"create a folder in a missing one", CreateDirectory, "missing\\sub", kErrorPathNotFound},
      {"remove a folder that is not empty", RemoveDirectory, "full", kErrorDirNotEmpty},
      {"remove a missing folder", RemoveDirectory, "missing", kErrorFileNotFound},
      {"remove a file as a folder", RemoveDirectory, "file.txt", kErrorDirectory},
      {"delete a missing file", DeleteFile, "missing.txt", kErrorFileNotFound},
      {"delete a folder as a file", DeleteFile, "full", kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetLastError(kErrorSuccess);
    // Every case here is expected to fail. Only the error code tells them apart.
    EXPECT_FALSE(c.operation(scratch.Path(c.name)));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Nothing of the above changed what exists.
  EXPECT_NE(GetFileAttributes(scratch.Path("full\\inside.txt")), kInvalidAttributes);
  EXPECT_NE(GetFileAttributes(scratch.Path("file.txt")), kInvalidAttributes);
}

TEST(PlatformFile, AttributesTellFoldersAndKeepTheHiddenBit) {
  TempTree scratch;
  ASSERT_TRUE(scratch.WriteFile("shown.ini", "x"));
  ASSERT_TRUE(CreateDirectory(scratch.Path("folder")));

  // A folder's attributes carry the directory bit.
  EXPECT_TRUE(GetFileAttributes(scratch.Path("folder")) & kAttributeDirectory);
  std::uint32_t file = GetFileAttributes(scratch.Path("shown.ini"));
  ASSERT_NE(file, kInvalidAttributes);
  // A file just written has neither the directory bit nor the hidden bit.
  EXPECT_FALSE(file & (kAttributeDirectory | kAttributeHidden));

  SetLastError(kErrorSuccess);
  // An absent path gives the kInvalidAttributes sentinel and sets FileNotFound; it does not return
  // zero.
  EXPECT_EQ(GetFileAttributes(scratch.Path("absent.ini")), kInvalidAttributes);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);

  // The hidden bit is OR-ed onto the attributes read before, so any other bits the file had are
  // kept.
  ASSERT_TRUE(SetFileAttributes(scratch.Path("shown.ini"), file | kAttributeHidden)) << "error " << GetLastError();
  EXPECT_TRUE(GetFileAttributes(scratch.Path("shown.ini")) & kAttributeHidden);
  // Setting kAttributeNormal alone clears the hidden bit again.
  ASSERT_TRUE(SetFileAttributes(scratch.Path("shown.ini"), kAttributeNormal));
  EXPECT_FALSE(GetFileAttributes(scratch.Path("shown.ini")) & kAttributeHidden);
}

TEST(PlatformFile, ReplaceFileTakesTheNewFileWholeOrFailsWithNothingMoved) {
  struct Case {
    const char* label;
    const char* from;  // in a folder holding "new" = "N", "old" = "O", "hidden" = "H" (hidden), "folder\"
    const char* to;
    std::uint32_t error;  // 0: replaced
  };
  // In the hidden case the replace succeeds, and the hidden bit is not inherited: the result must
  // match the source's attributes, not the target's.
  const std::vector<Case> cases = {
      {"onto an existing file", "new", "old", 0},
      {"onto a free name", "new", "free", 0},
      {"onto a hidden file", "new", "hidden", 0},
      {"from a missing file", "missing", "old", kErrorFileNotFound},
      {"onto a folder", "new", "folder", kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempTree scratch;
    ASSERT_TRUE(scratch.WriteFile("new", "N"));
    ASSERT_TRUE(scratch.WriteFile("old", "O"));
    ASSERT_TRUE(scratch.WriteFile("hidden", "H"));
    // The hidden file is left with only the hidden attribute, so a replace onto it must get past a
    // hidden target.
    ASSERT_TRUE(SetFileAttributes(scratch.Path("hidden"), kAttributeHidden));
    ASSERT_TRUE(CreateDirectory(scratch.Path("folder")));
    // The source's attributes are read before the call because the source name is gone after a
    // successful replace. For the missing source this reads kInvalidAttributes, but that case
    // never reaches the comparison.
    const std::uint32_t fromAttributes = GetFileAttributes(scratch.Path(c.from));

    SetLastError(kErrorSuccess);
    const bool replaced = ReplaceFile(scratch.Path(c.from), scratch.Path(c.to));
    if (c.error) {
      EXPECT_FALSE(replaced);
      EXPECT_EQ(GetLastError(), c.error);
      // On failure nothing may move. Both files keep their contents, and the folder target stays a
      // folder.
      EXPECT_EQ(Testing::ReadFileBytes(scratch.Path("new")), "N");
      EXPECT_EQ(Testing::ReadFileBytes(scratch.Path("old")), "O");
      EXPECT_TRUE(GetFileAttributes(scratch.Path("folder")) & kAttributeDirectory);
      continue;
    }
    ASSERT_TRUE(replaced) << "error " << GetLastError();
    // The source name no longer exists after success, so the replace moves the file rather than
    // copying it.
    EXPECT_EQ(GetFileAttributes(scratch.Path(c.from)), kInvalidAttributes);
    EXPECT_EQ(Testing::ReadFileBytes(scratch.Path(c.to)), "N");
    // The name now holds the new file, with the new file's attributes.
    EXPECT_EQ(GetFileAttributes(scratch.Path(c.to)), fromAttributes);
  }
}

TEST(PlatformFile, FlushNeedsWriteAccessAndFolderSyncNeedsAFolder) {
  TempTree scratch;
  ASSERT_TRUE(scratch.WriteFile("file", "x"));
  // A write-only handle is opened on an existing file, so the flush runs on a handle that has
  // written data.
  Handle writer = CreateFile(scratch.Path("file"), kGenericWrite, kShareRead, kOpenExisting, 0);
  ASSERT_NE(writer, nullptr);
  std::uint32_t written = 0;
  ASSERT_TRUE(WriteFile(writer, "yz", 2, written));
  EXPECT_TRUE(FlushFileBuffers(writer)) << "error " << GetLastError();
  CloseFile(writer);
  Handle reader = CreateFile(scratch.Path("file"), kGenericRead, kShareRead, kOpenExisting, 0);
  ASSERT_NE(reader, nullptr);
  SetLastError(kErrorSuccess);
  // Flushing a read-only handle is refused with AccessDenied.
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  CloseFile(reader);

  struct Case {
    const char* label;
    const char* name;
    std::uint32_t error;  // 0: synced
  };
  // The empty name resolves to the scratch folder itself, which is why that case is labelled "a
  // folder" and must sync.
  for (const Case& c : std::vector<Case>{{"a folder", "", 0},
                                        {"a missing folder", "missing", kErrorFileNotFound},
                                        {"a file", "file", kErrorDirectory}}) {
    SCOPED_TRACE(c.label);
    SetLastError(kErrorSuccess);
    // SyncFolder must return true exactly when no error is expected.
    EXPECT_EQ(SyncFolder(scratch.Path(c.name)), c.error == 0);
    // On success the last error must still be kErrorSuccess, so a successful sync must not set a
    // stale nonzero code.
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
}  // namespace Tsumiki::Platform
