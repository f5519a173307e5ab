#include "platform/posix/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/error.h"
#include "platform/types.h"

namespace Tsumiki::Platform::Posix {

namespace {

// Makes the folder if needed and checks that only this user can reach it.
bool EnsurePrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return FailWithErrno();
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0) return FailWithErrno();
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return FailWith(kErrorAccessDenied);
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return FailWithErrno();
  return true;
}

}  // namespace

std::optional<std::string> RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string folder = std::string(runtime) + "/tsumiki";
    if (EnsurePrivateFolder(folder)) return folder;
  }
  // No usable runtime folder (unset, or stale after a change of user).
  std::string folder = "/tmp/tsumiki-" + std::to_string(static_cast<unsigned long>(geteuid()));
  if (!EnsurePrivateFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace Tsumiki::Platform::Posix
