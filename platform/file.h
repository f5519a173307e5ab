// Files and folders by name: CreateFileA and the handle operations, attributes,
// deletion, folder creation and removal, the error mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Tsumiki::Platform {

enum : std::uint32_t {
  kGenericRead = 0x80000000,
  kGenericWrite = 0x40000000,
};

enum : std::uint32_t {
  kShareNone = 0,
  kShareRead = 0x1,
  kShareWrite = 0x2,
  kShareDelete = 0x4,
};

// Creation dispositions of CreateFileA.
enum : std::uint32_t {
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};

// Flags beside the attributes in CreateFileA's sixth argument.
enum : std::uint32_t {
  kFlagWriteThrough = 0x80000000,
  kFlagSequentialScan = 0x08000000,
};

// GetFileSize's "size unknown" (INVALID_FILE_SIZE): the 32-bit size of a
// file that is closed, cannot be asked or holds 4 GiB or more.
constexpr std::uint32_t kInvalidFileSize = 0xFFFFFFFF;

enum : std::uint32_t {
  kFileBegin = 0,
  kFileCurrent = 1,
  kFileEnd = 2,
};

// SetErrorMode flags.
enum : std::uint32_t {
  kSemFailCriticalErrors = 0x1,
  kSemNoOpenFileErrorBox = 0x8000,
};

// Opens or creates a file. Returns its handle, or null with the last error
// set; the system's invalid-handle value never crosses the seam.
Handle CreateFile(const std::string& name, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flagsAndAttributes);
bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read);
bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written);
// SetFilePointerEx: moves the position; the new position through newPosition.
bool SetFilePointer(Handle file, std::int64_t offset, std::uint32_t origin,
                    std::uint64_t* newPosition);
bool GetFileSize(Handle file, std::uint64_t& size);
bool SetEndOfFile(Handle file);
// FlushFileBuffers: the file's data and size are on stable storage.
bool FlushFileBuffers(Handle file);
bool CloseFile(Handle file);

// Attributes of a file or folder, or kInvalidAttributes with the last error.
std::uint32_t GetFileAttributes(const std::string& name);
bool SetFileAttributes(const std::string& name, std::uint32_t attributes);
// SetFileTime of the last write only (a FILETIME count), the other times
// untouched.
bool SetLastWriteTime(const std::string& name, std::uint64_t fileTime);
bool DeleteFile(const std::string& name);
bool CreateDirectory(const std::string& name);
bool RemoveDirectory(const std::string& name);
// MoveFileA: renames a file or folder; fails with kErrorAlreadyExists when the
// new name is taken, which is never replaced.
bool MoveFile(const std::string& from, const std::string& to);
// MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: `to`
// is replaced in one step (a reader sees the old file or the new one), and
// the change is on stable storage when it returns.
bool ReplaceFile(const std::string& from, const std::string& to);
// Puts the entries of a folder (files created, renamed or removed in it) on
// stable storage. Windows keeps them in its file system's log: nothing to do.
bool SyncFolder(const std::string& folder);
// Starts watching the file system that holds a folder before files are
// written to it, so that SyncFileSystems reports write errors met from now
// on even when the data was written back early. Once per file system; false
// (last error set) when the folder cannot be opened.
bool WatchFileSystem(const std::string& folder);
// Puts everything written so far on the file systems that hold these paths
// (data, sizes, folder entries) on stable storage, each file system once,
// and reports a write error met on a watched one. Where file handles are
// written through (Windows), that is done already. False (last error set)
// when a file system reports that it could not.
bool SyncFileSystems(const std::vector<std::string>& paths);
// Whether SyncFileSystems covers every byte written before it, so files
// that must be durable need not be written through.
bool FileSystemSyncCoversWrites();

// SetErrorMode: returns the previous mode.
std::uint32_t SetErrorMode(std::uint32_t mode);

}  // namespace Tsumiki::Platform
