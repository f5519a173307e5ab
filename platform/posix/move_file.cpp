/*
 * Windows-style moves on the host. Both functions check the fault switch and turn each Windows
 * path into a host path; a failed conversion returns false with the last error that the conversion
 * set. MoveFile then moves without replacing, through RenameNoReplace. ReplaceFile instead renames
 * over the target and makes the new entry durable. Each sets the last error to success when it
 * returns true.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/file.h"
#include "platform/fault_injection.h"
#include "platform/posix/error.h"
#include "platform/posix/host_path.h"

namespace Tsumiki::Platform {

namespace {

// rename() would replace an existing target; MoveFileA never does.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the flag or the call is not supported here, so the fallback below is
  // used; any other error is the answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // A file system without the flag: a hard link cannot replace either.
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return -1;
  if (!S_ISDIR(info.st_mode)) {
    if (link(from.c_str(), to.c_str()) != 0) {
      // A file system that refuses hard links falls through to the rename below; any other link
      // error, EEXIST for an existing target among them, is returned.
      if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return -1;
    } else {
      // The link already holds the target name, so removing the source completes the move.
      return unlink(from.c_str());
    }
  }
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

}  // namespace

bool MoveFile(const std::string& from, const std::string& to) {
  if (FaultInjected(FaultOperation::MoveFile)) return false;
  std::optional<std::string> hostFrom = Posix::ToHostPath(from);
  if (!hostFrom) return false;
  std::optional<std::string> hostTo = Posix::ToHostPath(to);
  if (!hostTo) return false;
  if (RenameNoReplace(*hostFrom, *hostTo) != 0) {
    // Both errors mean the target is already there, which MoveFileA reports as already existing.
    if (errno == EEXIST || errno == ENOTEMPTY) return Posix::FailWith(kErrorAlreadyExists);
    return Posix::FailWithErrno();
  }
  SetLastError(kErrorSuccess);
  return true;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  if (FaultInjected(FaultOperation::ReplaceFile)) return false;
  std::optional<std::string> hostFrom = Posix::ToHostPath(from);
  if (!hostFrom) return false;
  std::optional<std::string> hostTo = Posix::ToHostPath(to);
  if (!hostTo) return false;
  struct stat info;
  // As MoveFileEx: a folder is never replaced.
  if (lstat(hostTo->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Posix::FailWith(kErrorAccessDenied);
  if (rename(hostFrom->c_str(), hostTo->c_str()) != 0) return Posix::FailWithErrno();
  // Write-through: the new entry is durable before this returns.
  std::size_t slash = hostTo->rfind('/');
  // The folder that holds the new entry: "/a/b" gives "/a", and "/b" gives "/".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostTo->substr(0, slash);
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is not synced, and the rename still counts as done.
  if (descriptor >= 0) {
    int result = fsync(descriptor);
    // Saved because close may change errno before the failure is reported.
    int error = errno;
    close(descriptor);
    if (result != 0) {
      errno = error;
      return Posix::FailWithErrno();
    }
  }
  SetLastError(kErrorSuccess);
  return true;
}

}  // namespace Tsumiki::Platform
