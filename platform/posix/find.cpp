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

// Length of the UTF-8 character that starts at `text`; a stray byte or a
// sequence cut short counts as one, as a host name may hold any bytes.
size_t CharLength(const char* text) {
  unsigned char lead = static_cast<unsigned char>(*text);
  size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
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

// The record of an entry whose host file could be read.
void FillFromStat(const std::string& hostPath, const std::string& hostName, const struct stat& info,
                  FindData& data) {
  data.attributes = AttributesOf(hostPath, hostName, info);
  data.creationTime = FileTimeOf(info.st_ctim);
  data.lastAccessTime = FileTimeOf(info.st_atim);
  data.lastWriteTime = FileTimeOf(info.st_mtim);
  if (!S_ISDIR(info.st_mode)) {
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    data.sizeHigh = static_cast<std::uint32_t>(size >> 32);
    data.sizeLow = static_cast<std::uint32_t>(size);
  }
}

// Reads the host file's status, following a link, or the link itself when
// it leads nowhere; false with errno set.
bool StatEntry(const std::string& hostPath, struct stat& info) {
  if (stat(hostPath.c_str(), &info) == 0) return true;
  const int error = errno;
  if (lstat(hostPath.c_str(), &info) == 0) return true;
  errno = error;
  return false;
}

// The record of a listed entry. A name without an exact CP932 form, or with
// a backslash (which would read as a folder), and a file whose status cannot
// be read are listed with the error in `entryError`, never left out. False
// only for an entry that is gone since the listing.
bool FillListed(const std::string& hostPath, const std::string& hostName, FindData& data) {
  data = FindData();
  std::optional<std::string> windowsName = ExactCp932Name(hostName);
  if (windowsName) {
    data.name = *windowsName;
    // Looked for in the host name: in CP932 a 5C byte may be a second byte.
    if (hostName.find('\\') != std::string::npos) data.entryError = kErrorInvalidName;
  } else {
    data.name = Cp932NameWithReplacements(hostName);
    data.entryError = kErrorNoUnicodeTranslation;
  }
  struct stat info;
  if (!StatEntry(hostPath, info)) {
    if (errno == ENOENT) return false;
    if (!data.entryError) data.entryError = Win32ErrorFromErrno(errno);
    return true;
  }
  FillFromStat(hostPath, hostName, info, data);
  return true;
}

bool NextMatch(Search& search, FindData& data) {
  for (;;) {
    errno = 0;
    dirent* entry = readdir(search.directory);
    if (!entry) return FailWith(errno ? Win32ErrorFromErrno(errno) : kErrorNoMoreFiles);
    if (!Matches(search.pattern.c_str(), entry->d_name)) continue;
    if (FillListed(search.hostFolder + entry->d_name, entry->d_name, data)) return true;
  }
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
    struct stat info;
    if (!StatEntry(*host, info)) {
      delete search;
      FailWith(errno == ENOTDIR ? kErrorPathNotFound : kErrorFileNotFound);
      return nullptr;
    }
    std::optional<std::string> windowsName = Utf8ToCp932(name);
    if (!windowsName) {
      delete search;
      FailWith(kErrorInvalidName);
      return nullptr;
    }
    data = FindData();
    data.name = *windowsName;
    FillFromStat(*host, name, info, data);
    return search;
  }
  search->directory = opendir(folder.c_str());
  if (!search->directory) {
    const int error = errno;
    delete search;
    // A folder that is not there is a path not found, as on Windows; one
    // that cannot be read says why.
    FailWith(error == ENOENT || error == ENOTDIR ? kErrorPathNotFound : Win32ErrorFromErrno(error));
    return nullptr;
  }
  if (!NextMatch(*search, data)) {
    const std::uint32_t error = GetLastError();
    FindClose(search);
    FailWith(error == kErrorNoMoreFiles ? kErrorFileNotFound : error);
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
