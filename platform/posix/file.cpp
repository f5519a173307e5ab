#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/error.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/host_path.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

int FileDescriptor(Handle file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)) - 1; }
Handle HandleOf(int descriptor) { return reinterpret_cast<Handle>(static_cast<std::intptr_t>(descriptor) + 1); }

int OpenFlags(std::uint32_t access, std::uint32_t disposition) {
  int flags = O_CLOEXEC;
  bool reads = access & kGenericRead, writes = access & kGenericWrite;
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case kCreateNew: return flags | O_CREAT | O_EXCL;
    case kCreateAlways: return flags | O_CREAT | O_TRUNC;
    case kOpenAlways: return flags | O_CREAT;
    case kTruncateExisting: return flags | O_TRUNC;
    default: return flags;
  }
}

}  // namespace

Handle CreateFile(const std::string& name, std::uint32_t access, std::uint32_t /*share*/,
                  std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  if (disposition < kCreateNew || disposition > kTruncateExisting) {
    FailWith(kErrorInvalidParameter);
    return nullptr;
  }
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return nullptr;
  int flags = OpenFlags(access, disposition);
  if (flagsAndAttributes & kFlagWriteThrough) flags |= O_DSYNC;
  int descriptor = open(host->c_str(), flags, 0666);
  if (descriptor < 0) {
    FailWith(errno == EEXIST ? kErrorFileExists : Win32ErrorFromErrno(errno));
    return nullptr;
  }
  struct stat info;
  if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(descriptor);
    FailWith(kErrorAccessDenied);
    return nullptr;
  }
  if (flagsAndAttributes & kFlagSequentialScan) posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  SetLastError(kErrorSuccess);
  return HandleOf(descriptor);
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  read = 0;
  ssize_t got;
  do {
    got = ::read(FileDescriptor(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return FailWithErrno();
  read = static_cast<std::uint32_t>(got);
  return true;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  written = 0;
  ssize_t put;
  do {
    put = ::write(FileDescriptor(file), buffer, size);
  } while (put < 0 && errno == EINTR);
  if (put < 0) return FailWithErrno();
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
  struct stat info;
  if (fstat(FileDescriptor(file), &info) != 0) return FailWithErrno();
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool SetEndOfFile(Handle file) {
  off_t position = lseek(FileDescriptor(file), 0, SEEK_CUR);
  if (position < 0 || ftruncate(FileDescriptor(file), position) != 0) return FailWithErrno();
  return true;
}

bool CloseFile(Handle file) {
  if (close(FileDescriptor(file)) != 0) return FailWithErrno();
  return true;
}

std::uint32_t GetFileAttributes(const std::string& name) {
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return kInvalidAttributes;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) {
    FailWith(errno == ENOTDIR ? kErrorPathNotFound : Win32ErrorFromErrno(errno));
    return kInvalidAttributes;
  }
  size_t slash = host->rfind('/');
  return AttributesOf(*host, slash == std::string::npos ? *host : host->substr(slash + 1), info);
}

bool SetFileAttributes(const std::string& name, std::uint32_t attributes) {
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

bool DeleteFile(const std::string& name) {
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  struct stat info;
  if (lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return FailWith(kErrorAccessDenied);
  if (unlink(host->c_str()) != 0) return FailWithErrno();
  return true;
}

bool CreateDirectory(const std::string& name) {
  std::optional<std::string> host = ToHostPath(name);
  if (!host) return false;
  if (mkdir(host->c_str(), 0777) != 0) return FailWith(errno == ENOENT ? kErrorPathNotFound : Win32ErrorFromErrno(errno));
  return true;
}

bool RemoveDirectory(const std::string& name) {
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

}  // namespace Tsumiki::Platform
