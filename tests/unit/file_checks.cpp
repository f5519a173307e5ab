/*
 * Answers tests' questions about files and folders through the platform layer. Each attribute
 * check reads the path's attribute word and tests one bit. NamesIn walks a folder with the
 * find-first/find-next pair. HostPath rewrites a Z: path into a slash-separated host path.
 */
#include "tests/unit/file_checks.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/find.h"
#include "platform/types.h"

namespace Tsumiki::Testing {

namespace {

bool HasAttribute(const std::string& path, std::uint32_t attribute) {
  const std::uint32_t attributes = Platform::GetFileAttributes(path);
  // An unreadable path yields kInvalidAttributes, whose bits must not count as set, so a missing
  // path is neither a folder nor hidden.
  return attributes != Platform::kInvalidAttributes && (attributes & attribute);
}

}  // namespace

bool Exists(const std::string& path) { return Platform::GetFileAttributes(path) != Platform::kInvalidAttributes; }

bool IsFolder(const std::string& path) { return HasAttribute(path, Platform::kAttributeDirectory); }

bool IsHidden(const std::string& path) { return HasAttribute(path, Platform::kAttributeHidden); }

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  Platform::FindData data;
  // The "\\*" pattern matches every entry. A null handle means no search began, and then the loop
  // below runs zero times and nothing is closed.
  Platform::Handle search = Platform::FindFirstFile(folder + "\\*", data);
  // FindFirstFile already filled data with the first entry, so FindNextFile is called only after
  // that entry has been handled.
  for (bool more = search != nullptr; more; more = Platform::FindNextFile(search, data))
    if (data.name != "." && data.name != "..") names.insert(data.name);
  if (search) Platform::FindClose(search);
  return names;
}

std::string HostPath(const std::string& windowsPath) {
  // rfind from position 0 tests only the prefix: "Z:\a\b" loses "Z:" and becomes "/a/b", while a
  // lowercase "z:" is kept as is.
  std::string host = windowsPath.rfind("Z:", 0) == 0 ? windowsPath.substr(2) : windowsPath;
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

}  // namespace Tsumiki::Testing
