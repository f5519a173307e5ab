#include "platform/find.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

namespace {

void Fill(const WIN32_FIND_DATAA& found, FindData& data) {
  data.attributes = found.dwFileAttributes;
  data.creationTime = Win32::FromFileTime(found.ftCreationTime);
  data.lastAccessTime = Win32::FromFileTime(found.ftLastAccessTime);
  data.lastWriteTime = Win32::FromFileTime(found.ftLastWriteTime);
  data.sizeHigh = found.nFileSizeHigh;
  data.sizeLow = found.nFileSizeLow;
  data.name = found.cFileName;
  // A name with no ANSI form comes back with "?" for what does not convert;
  // no file name holds a "?", so it marks that case. "?" is never a second
  // byte in code page 932.
  data.entryError = data.name.find('?') != std::string::npos ? ERROR_NO_UNICODE_TRANSLATION : 0;
}

}  // namespace

Handle FindFirstFile(const std::string& pattern, FindData& data) {
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  Fill(found, data);
  return search;
}

bool FindNextFile(Handle search, FindData& data) {
  WIN32_FIND_DATAA found;
  if (!::FindNextFileA(search, &found)) return false;
  Fill(found, data);
  return true;
}

void FindClose(Handle search) {
  if (search) ::FindClose(search);
}

}  // namespace Tsumiki::Platform
