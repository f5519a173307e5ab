/*
 * Maps the portable file calls onto the ANSI Win32 file API, turning BOOL into bool and DWORD
 * counts into fixed-width integers. Many calls first ask FaultInjected whether the operation
 * should fail and, if so, return failure before touching the system; SetFilePointer, CloseFile,
 * GetFileAttributes, SetLastWriteTime and SetErrorMode go straight to the system. SyncFolder,
 * WatchFileSystem and SyncFileSystems do no system work beyond their checks.
 */
#include "platform/file.h"

#include "platform/fault_injection.h"
#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

Handle CreateFile(const std::string& name, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  // An injected fault answers like a failed open, with a null handle.
  if (FaultInjected(FaultOperation::CreateFile)) return nullptr;
  return Win32::FromWin32(
      ::CreateFileA(name.c_str(), access, share, nullptr, disposition, flagsAndAttributes, nullptr));
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  // The count is zeroed first, so a fault or failure never leaves a stale value; a read at end of
  // file succeeds with 0.
  read = 0;
  if (FaultInjected(FaultOperation::ReadFile)) return false;
  DWORD got = 0;
  // Synchronous only: no overlapped structure is passed.
  BOOL ok = ::ReadFile(file, buffer, size, &got, nullptr);
  read = got;
  return ok != FALSE;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  // Zeroed first for the same reason as in ReadFile.
  written = 0;
  if (FaultInjected(FaultOperation::WriteFile)) return false;
  DWORD put = 0;
  BOOL ok = ::WriteFile(file, buffer, size, &put, nullptr);
  written = put;
  return ok != FALSE;
}

// origin takes kFileBegin, kFileCurrent or kFileEnd; newPosition may be null when the caller needs
// no result.
bool SetFilePointer(Handle file, std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!::SetFilePointerEx(file, distance, &position, origin)) return false;
  if (newPosition) *newPosition = static_cast<std::uint64_t>(position.QuadPart);
  return true;
}

bool GetFileSize(Handle file, std::uint64_t& size) {
  if (FaultInjected(FaultOperation::GetFileSize)) return false;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(file, &length)) return false;
  // One 64-bit size, no high and low halves: a 5 GiB file comes back whole as 5368709120.
  size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

bool SetEndOfFile(Handle file) {
  if (FaultInjected(FaultOperation::SetEndOfFile)) return false;
  return ::SetEndOfFile(file) != FALSE;
}

bool FlushFileBuffers(Handle file) {
  if (FaultInjected(FaultOperation::FlushFileBuffers)) return false;
  return ::FlushFileBuffers(file) != FALSE;
}

bool CloseFile(Handle file) { return ::CloseHandle(file) != FALSE; }

std::uint32_t GetFileAttributes(const std::string& name) { return ::GetFileAttributesA(name.c_str()); }

bool SetFileAttributes(const std::string& name, std::uint32_t attributes) {
  if (FaultInjected(FaultOperation::SetFileAttributes)) return false;
  return ::SetFileAttributesA(name.c_str(), attributes) != FALSE;
}

bool SetLastWriteTime(const std::string& name, std::uint64_t fileTime) {
  // Only attribute-writing access is needed; sharing all modes lets it work on a file others hold
  // open, and backup semantics lets a folder open too.
  HANDLE file = ::CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  // The 64-bit file time is split into halves: 0x0000000100000002 gives high 1 and low 2.
  time.dwLowDateTime = static_cast<DWORD>(fileTime);
  time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  // Null creation and access times leave those unchanged.
  const BOOL ok = ::SetFileTime(file, nullptr, nullptr, &time);
  // The error of SetFileTime is kept across CloseHandle, so the caller sees the failure's own
  // code.
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  ::SetLastError(error);
  return ok != FALSE;
}

bool DeleteFile(const std::string& name) {
  if (FaultInjected(FaultOperation::DeleteFile)) return false;
  return ::DeleteFileA(name.c_str()) != FALSE;
}

bool CreateDirectory(const std::string& name) {
  if (FaultInjected(FaultOperation::CreateDirectory)) return false;
  return ::CreateDirectoryA(name.c_str(), nullptr) != FALSE;
}

bool RemoveDirectory(const std::string& name) {
  if (FaultInjected(FaultOperation::RemoveDirectory)) return false;
  return ::RemoveDirectoryA(name.c_str()) != FALSE;
}

// NTFS logs folder entries itself: nothing to write. A name that is no
// folder still fails, as opening it as one would.
bool SyncFolder(const std::string& folder) {
  if (FaultInjected(FaultOperation::SyncFolder)) return false;
  const DWORD attributes = ::GetFileAttributesA(folder.c_str());
  // A missing path fails with the system's own error; an existing file gets ERROR_DIRECTORY.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}

// Nothing to watch here; always succeeds.
bool WatchFileSystem(const std::string&) { return true; }

bool SyncFileSystems(const std::vector<std::string>&) {
  // The copied files were written through: nothing is left in a cache.
  if (FaultInjected(FaultOperation::SyncFileSystem)) return false;
  return true;
}

// Reports that SyncFileSystems makes no written data durable.
bool FileSystemSyncCoversWrites() { return false; }

// Returns the previous mode, as the system does.
std::uint32_t SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

}  // namespace Tsumiki::Platform
