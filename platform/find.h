// Directory search: FindFirstFileA / FindNextFileA / FindClose.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Platform {

// The find-data record of one match (WIN32_FIND_DATAA).
struct FindData {
  std::uint32_t attributes = 0;
  std::uint64_t creationTime = 0;     // FILETIME as one 64-bit count
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWriteTime = 0;
  std::uint32_t sizeHigh = 0;
  std::uint32_t sizeLow = 0;
  std::string name;                   // the entry's name, without folder
  // Nonzero for an entry that is listed but cannot be used by its name:
  // kErrorNoUnicodeTranslation when the name has no exact CP932 form (`name`
  // then holds it with "?" for each character that has none),
  // kErrorInvalidName when the name holds a backslash, or the error met
  // reading the entry's record (the other fields are then empty).
  std::uint32_t entryError = 0;
};

// Starts a search for a pattern (a folder, a backslash and a name that may
// hold "*" and "?"). Returns the search handle and fills the first match, or
// null with the last error set (kErrorFileNotFound when nothing matches).
Handle FindFirstFile(const std::string& pattern, FindData& data);
// The next match; false with kErrorNoMoreFiles at the end, or with the
// error that ended the listing early.
bool FindNextFile(Handle search, FindData& data);
void FindClose(Handle search);

}  // namespace Tsumiki::Platform
