#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/posix/error.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/host_path.h"
#include "platform/posix/share_mode.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// Access rights beside the generic ones that grant the same kind of access.
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kReadRights = kGenericRead | kGenericAll | 0x0001;           // FILE_READ_DATA
constexpr std::uint32_t kWriteRights = kGenericWrite | kGenericAll | 0x0002 | 0x0004;  // FILE_WRITE_DATA, FILE_APPEND_DATA
constexpr std::uint32_t kDeleteRights = kGenericAll | 0x00010000;                    // DELETE

// What a file handle stands for: the descriptor and the access it was opened
// with (the descriptor itself may allow more, for the share marks).
struct OpenFile {
  int descriptor;
  bool read;
  bool write;
};

OpenFile* FileOf(Handle file) { return static_cast<OpenFile*>(file); }
int FileDescriptor(Handle file) { return FileOf(file)->descriptor; }

// Windows refuses these in a file name (the second byte of a double-byte
// character is never one of them, except "|", which the scan skips).
bool IsValidName(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      continue;
    }
    if (c == 0 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  }
  return true;
}

std::string ParentFolder(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Fsyncs the folder that holds `hostPath`, so that a new or emptied file's
// entry is as durable as its data.
void SyncParentFolder(const std::string& hostPath) {
  std::string folder = ParentFolder(hostPath);
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

// The Win32 error of a failed open: a missing folder is ERROR_PATH_NOT_FOUND,
// a missing file in an existing folder ERROR_FILE_NOT_FOUND.
std::uint32_t OpenError(int error, const std::string& hostPath) {
  if (error == EEXIST) return kErrorFileExists;
  // A FIFO opened for writing without a reader, or a socket: refused as
  // Windows refuses a device where a file is asked for.
  if (error == ENXIO) return kErrorAccessDenied;
  if (error != ENOENT) return Win32ErrorFromErrno(error);
  struct stat info;
  std::string folder = ParentFolder(hostPath);
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kErrorFileNotFound : kErrorPathNotFound;
}

struct Opened {
  int descriptor = -1;
  bool existed = false;
};

// Opens for the disposition without truncating (that waits for the share
// check). Where a file may be created, creating it is tried first, so a new
// file costs one open; `existed` is exact either way.
Opened OpenForDisposition(const std::string& host, int mode, std::uint32_t disposition) {
  Opened result;
  bool mayCreate = disposition == kCreateNew || disposition == kCreateAlways || disposition == kOpenAlways;
  bool mayOpen = disposition != kCreateNew;
  for (int round = 0; round < 8; ++round) {
    if (mayCreate) {
      result.descriptor = open(host.c_str(), mode | O_CREAT | O_EXCL, 0666);
      if (result.descriptor >= 0 || errno != EEXIST || !mayOpen) return result;
    }
    result.descriptor = open(host.c_str(), mode);
    if (result.descriptor >= 0 || errno != ENOENT || !mayCreate) {
      result.existed = result.descriptor >= 0;
      return result;
    }
    // Removed between the two calls: create it after all.
  }
  return result;
}

}  // namespace

Handle CreateFile(const std::string& name, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  if (FaultInjected(FaultOperation::CreateFile)) return nullptr;
  if (disposition < kCreateNew || disposition > kTruncateExisting) {
    FailWith(kErrorInvalidParameter);
    return nullptr;
  }
  if (!IsValidName(name)) {
    FailWith(kErrorInvalidName);
    return nullptr;
  }
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return nullptr;
  ShareRequest request;
  request.read = access & kReadRights;
  request.write = access & kWriteRights;
  request.remove = access & kDeleteRights;
  request.share = share;
  const bool truncate = disposition == kCreateAlways || disposition == kTruncateExisting;
  // Never blocks in open: a FIFO would wait there for a writer. Cleared
  // again once the file is known to be a regular one.
  int mode = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (flagsAndAttributes & kFlagWriteThrough) mode |= O_DSYNC;
  // The descriptor is readable whenever the file allows it: the share marks
  // are read locks. A write-only file can only be opened unmarked.
  bool readable = true;
  Opened opened = OpenForDisposition(*host, mode | (request.write || truncate ? O_RDWR : O_RDONLY), disposition);
  if (opened.descriptor < 0 && errno == EACCES && !request.read && (request.write || truncate)) {
    readable = false;
    opened = OpenForDisposition(*host, mode | O_WRONLY, disposition);
  }
  int descriptor = opened.descriptor;
  if (descriptor < 0) {
    FailWith(OpenError(errno, *host));
    return nullptr;
  }
  // Only regular files are files here; a folder, FIFO, device or socket is
  // refused before anything is read from it or written to it. A file this
  // open created is a new, empty regular file. O_NONBLOCK means nothing to
  // a regular file's reads and writes, so it stays.
  struct stat info = {};
  if (opened.existed && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(descriptor);
    FailWith(kErrorAccessDenied);
    return nullptr;
  }
  if (readable && !AcquireShareMarks(descriptor, request)) {
    close(descriptor);
    return nullptr;  // sharing violation; nothing was changed
  }
  if (truncate && info.st_size != 0 && ftruncate(descriptor, 0) != 0) {
    FailWithErrno();
    close(descriptor);
    return nullptr;
  }
  if (!opened.existed && (flagsAndAttributes & (kAttributeHidden | kAttributeSystem)))
    StoreDosAttributes(*host, flagsAndAttributes);
  if ((flagsAndAttributes & kFlagWriteThrough) && (!opened.existed || truncate)) {
    fdatasync(descriptor);
    SyncParentFolder(*host);
  }
  if (flagsAndAttributes & kFlagSequentialScan) posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  // As on Windows: opening an existing file where one may be created says so.
  bool reportExisting = opened.existed && (disposition == kCreateAlways || disposition == kOpenAlways);
  SetLastError(reportExisting ? kErrorAlreadyExists : kErrorSuccess);
  return new OpenFile{descriptor, request.read, request.write};
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  read = 0;
  if (FaultInjected(FaultOperation::ReadFile)) return false;
  if (!FileOf(file)->read) return FailWith(kErrorAccessDenied);
  ssize_t got;
  do {
    got = ::read(FileDescriptor(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return FailWithErrno(Transfer::kRead);
  read = static_cast<std::uint32_t>(got);
  return true;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  written = 0;
  if (FaultInjected(FaultOperation::WriteFile)) return false;
  if (!FileOf(file)->write) return FailWith(kErrorAccessDenied);
  ssize_t put;
  do {
    put = ::write(FileDescriptor(file), buffer, size);
  } while (put < 0 && errno == EINTR);
  if (put < 0) return FailWithErrno(Transfer::kWrite);
  written = static_cast<std::uint32_t>(put);
  return true;
}

bool SetFilePointer(Handle file, std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin > kFileEnd) return FailWith(kErrorInvalidParameter);
  off_t position = lseek(FileDescriptor(file), offset, whence[origin]);
  if (position < 0) return FailWith(errno == EINVAL ? kErrorNegativeSeek : Win32ErrorFromErrno(errno));
  if (newPosition) *newPosition = static_cast<std::uint64_t>(position);
  return true;
}

bool GetFileSize(Handle file, std::uint64_t& size) {
  if (FaultInjected(FaultOperation::GetFileSize)) return false;
  struct stat info;
  if (fstat(FileDescriptor(file), &info) != 0) return FailWithErrno();
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool SetEndOfFile(Handle file) {
  if (FaultInjected(FaultOperation::SetEndOfFile)) return false;
  if (!FileOf(file)->write) return FailWith(kErrorAccessDenied);
  off_t position = lseek(FileDescriptor(file), 0, SEEK_CUR);
  if (position < 0 || ftruncate(FileDescriptor(file), position) != 0) return FailWithErrno();
  return true;
}

bool FlushFileBuffers(Handle file) {
  if (FaultInjected(FaultOperation::FlushFileBuffers)) return false;
  if (!FileOf(file)->write) return FailWith(kErrorAccessDenied);
  if (fsync(FileDescriptor(file)) != 0) return FailWithErrno(Transfer::kWrite);
  return true;
}

bool CloseFile(Handle file) {
  OpenFile* open = FileOf(file);
  int result = close(open->descriptor);
  delete open;
  if (result != 0) return FailWithErrno();
  return true;
}

std::uint32_t GetFileAttributes(const std::string& name) {
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return kInvalidAttributes;
  struct stat info;
  // A symbolic link reads as a reparse point, as a Windows link does.
  const bool link = lstat(host->c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  if (stat(host->c_str(), &info) != 0) {
    if (link) return kAttributeReparsePoint | kAttributeArchive;
    FailWith(errno == ENOTDIR ? kErrorPathNotFound : Win32ErrorFromErrno(errno));
    return kInvalidAttributes;
  }
  size_t slash = host->rfind('/');
  const std::uint32_t attributes =
      AttributesOf(*host, slash == std::string::npos ? *host : host->substr(slash + 1), info);
  return link ? attributes | kAttributeReparsePoint : attributes;
}

bool SetFileAttributes(const std::string& name, std::uint32_t attributes) {
  if (FaultInjected(FaultOperation::SetFileAttributes)) return false;
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return FailWithErrno();
  if (!S_ISDIR(info.st_mode)) {
    mode_t mode = info.st_mode & 07777;
    mode = (attributes & kAttributeReadonly) ? (mode & ~0222) : (mode | S_IWUSR);
    if (mode != (info.st_mode & 07777) && chmod(host->c_str(), mode) != 0) return FailWithErrno();
  }
  return StoreDosAttributes(*host, attributes);
}

bool SetLastWriteTime(const std::string& name, std::uint64_t fileTime) {
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
  const std::uint64_t seconds = fileTime / 10000000ull;
  if (seconds < kSecondsFrom1601To1970) return FailWith(kErrorInvalidParameter);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds - kSecondsFrom1601To1970);
  times[1].tv_nsec = static_cast<long>(fileTime % 10000000ull) * 100;
  if (utimensat(AT_FDCWD, host->c_str(), times, 0) != 0) return FailWithErrno();
  return true;
}

bool DeleteFile(const std::string& name) {
  if (FaultInjected(FaultOperation::DeleteFile)) return false;
  if (!IsValidName(name)) return FailWith(kErrorInvalidName);
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  struct stat info;
  if (lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return FailWith(kErrorAccessDenied);
  // An open handle that did not share deletion keeps the file, as on Windows.
  if (DeletionDenied(*host)) return FailWith(kErrorSharingViolation);
  if (unlink(host->c_str()) != 0) return FailWithErrno();
  return true;
}

bool CreateDirectory(const std::string& name) {
  if (FaultInjected(FaultOperation::CreateDirectory)) return false;
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  if (mkdir(host->c_str(), 0777) != 0) return FailWith(errno == ENOENT ? kErrorPathNotFound : Win32ErrorFromErrno(errno));
  return true;
}

// "X:" and "X:\": a drive itself, which RemoveDirectoryA never removes.
bool IsDriveItself(const std::string& name) {
  return (name.size() == 2 || (name.size() == 3 && (name[2] == '\\' || name[2] == '/'))) && name[1] == ':';
}

bool RemoveDirectory(const std::string& name) {
  if (FaultInjected(FaultOperation::RemoveDirectory)) return false;
  if (IsDriveItself(name)) return FailWith(kErrorAccessDenied);
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  if (rmdir(host->c_str()) != 0) return FailWith(errno == ENOTDIR ? kErrorDirectory : Win32ErrorFromErrno(errno));
  return true;
}

std::uint32_t SetErrorMode(std::uint32_t mode) {
  // No system boxes exist to suppress; the mode is only remembered.
  static std::atomic<std::uint32_t> current{0};
  return current.exchange(mode);
}

bool SyncFolder(const std::string& folder) {
  if (FaultInjected(FaultOperation::SyncFolder)) return false;
  std::optional<std::string> host = ToHostPath(folder);
  if (!host) return false;
  int descriptor = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    // A file by that name: not a folder, as Windows says it.
    struct stat info;
    if (error == ENOTDIR && stat(host->c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
      return FailWith(kErrorDirectory);
    errno = error;
    return FailWithErrno();
  }
  int result = fsync(descriptor);
  int error = errno;
  close(descriptor);
  if (result != 0) {
    errno = error;
    return FailWithErrno();
  }
  return true;
}

namespace {

// One descriptor per watched file system, kept for the process: syncfs
// reports the write errors met since its descriptor was opened.
struct WatchedFileSystem {
  dev_t device;
  int descriptor;
};
std::mutex watchedLock;
std::vector<WatchedFileSystem> watched;

int WatchedDescriptor(dev_t device) {
  for (const WatchedFileSystem& one : watched)
    if (one.device == device) return one.descriptor;
  return -1;
}

}  // namespace

bool WatchFileSystem(const std::string& folder) {
  std::optional<std::string> host = ToHostPath(folder);
  if (!host) return false;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return FailWithErrno();
  std::lock_guard<std::mutex> hold(watchedLock);
  if (WatchedDescriptor(info.st_dev) >= 0) return true;
  int descriptor = open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return FailWithErrno();
  watched.push_back({info.st_dev, descriptor});
  return true;
}

bool SyncFileSystems(const std::vector<std::string>& paths) {
  std::vector<dev_t> done;
  for (const std::string& path : paths) {
    std::optional<std::string> host = ToHostPath(path);
    if (!host) return false;
    struct stat info;
    if (stat(host->c_str(), &info) != 0) return FailWithErrno();
    if (std::find(done.begin(), done.end(), info.st_dev) != done.end()) continue;
    if (FaultInjected(FaultOperation::SyncFileSystem)) return false;
    int result, error;
    {
      std::lock_guard<std::mutex> hold(watchedLock);
      const int kept = WatchedDescriptor(info.st_dev);
      const int descriptor = kept >= 0 ? kept : open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (descriptor < 0) return FailWithErrno();
      result = syncfs(descriptor);
      error = errno;
      if (kept < 0) close(descriptor);
    }
    if (result != 0) {
      errno = error;
      return FailWithErrno();
    }
    done.push_back(info.st_dev);
  }
  return true;
}

bool FileSystemSyncCoversWrites() { return true; }

}  // namespace Tsumiki::Platform
