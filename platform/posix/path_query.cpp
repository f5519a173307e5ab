/*
 * Answers whether a Windows path names an existing entry, or a folder, by converting it to a host
 * path and calling stat. A failure to convert or to stat reads as false.
 */
#include "platform/path_query.h"

#include <sys/stat.h>

#include <optional>

#include "platform/posix/host_path.h"

namespace Tsumiki::Platform {

namespace {

std::optional<struct stat> StatOf(const std::string& path) {
  // An empty path is answered false at once, before ToHostPath would set a last error.
  if (path.empty()) return std::nullopt;
  std::optional<std::string> host = Posix::ToHostPath(path);
  struct stat status;
  if (!host || ::stat(host->c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

bool PathIsDirectory(const std::string& path) {
  std::optional<struct stat> status = StatOf(path);
  return status && S_ISDIR(status->st_mode);
}

bool PathFileExists(const std::string& path) { return StatOf(path).has_value(); }

}  // namespace Tsumiki::Platform
