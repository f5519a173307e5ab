#include "platform/find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/error.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/host_path.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

struct Search {
  DIR* directory = nullptr;
  std::string hostFolder;  // with a trailing slash
  std::string pattern;     // UTF-8
};

bool HasWildcard(const std::string& pattern) { return pattern.find_first_of("*?") != std::string::npos; }

// Length of the UTF-8 character that starts at `text`.
size_t CharLength(const char* text) {
  unsigned char lead = static_cast<unsigned char>(*text);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < length; ++i)
    if (!text[i]) return i;
  return length;
}

// Windows wildcard match: "*" any run, "?" one character, ASCII letters in
// either case; "*.*" matches every name, with or without a dot.
bool Matches(const char* pattern, const char* name) {
  if (std::string(pattern) == "*.*") pattern = "*";
  while (*pattern) {
    if (*pattern == '*') {
      // A run of stars matches what one star matches; taking it as one keeps
      // the backtracking from growing with the run's length.
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (const char* rest = name;; rest += CharLength(rest)) {
        if (Matches(pattern, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    if (*pattern == '?') {
      ++pattern;
      name += CharLength(name);
      continue;
    }
    if (std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
      return false;
    ++pattern;
    ++name;
  }
  return !*name;
}

// Fills the record from the host entry; false when its name has no CP932 form.
bool Fill(const std::string& hostPath, const std::string& name, FindData& data) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0 && lstat(hostPath.c_str(), &info) != 0) return false;
  std::optional<std::string> windowsName = Utf8ToCp932(name);
  if (!windowsName) return false;
  data = FindData();
  data.name = *windowsName;
  data.attributes = AttributesOf(hostPath, name, info);
  data.creationTime = FileTimeOf(info.st_ctim);
  data.lastAccessTime = FileTimeOf(info.st_atim);
  data.lastWriteTime = FileTimeOf(info.st_mtim);
  if (!S_ISDIR(info.st_mode)) {
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    data.sizeHigh = static_cast<std::uint32_t>(size >> 32);
    data.sizeLow = static_cast<std::uint32_t>(size);
  }
  return true;
}

bool NextMatch(Search& search, FindData& data) {
  while (dirent* entry = readdir(search.directory)) {
    if (Matches(search.pattern.c_str(), entry->d_name) && Fill(search.hostFolder + entry->d_name, entry->d_name, data))
      return true;
  }
  return FailWith(kErrorNoMoreFiles);
}

}  // namespace

Handle FindFirstFile(const std::string& pattern, FindData& data) {
  std::optional<std::string> host = ToHostPath(pattern);
  if (!host) return nullptr;
  size_t slash = host->rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : host->substr(0, slash + 1);
  std::string name = slash == std::string::npos ? *host : host->substr(slash + 1);
  if (name.empty()) {
    FailWith(kErrorFileNotFound);
    return nullptr;
  }
  Search* search = new Search{nullptr, folder, name};
  if (!HasWildcard(name)) {
    // A plain name is looked up directly, as the host spells it.
    if (!Fill(*host, name, data)) {
      delete search;
      FailWith(errno == ENOTDIR ? kErrorPathNotFound : kErrorFileNotFound);
      return nullptr;
    }
    return search;
  }
  search->directory = opendir(folder.c_str());
  if (!search->directory) {
    delete search;
    FailWith(kErrorPathNotFound);
    return nullptr;
  }
  if (!NextMatch(*search, data)) {
    FindClose(search);
    FailWith(kErrorFileNotFound);
    return nullptr;
  }
  return search;
}

bool FindNextFile(Handle handle, FindData& data) {
  Search* search = static_cast<Search*>(handle);
  if (!search) return FailWith(kErrorInvalidHandle);
  if (!search->directory) return FailWith(kErrorNoMoreFiles);
  return NextMatch(*search, data);
}

void FindClose(Handle handle) {
  Search* search = static_cast<Search*>(handle);
  if (!search) return;
  if (search->directory) closedir(search->directory);
  delete search;
}

}  // namespace Tsumiki::Platform
