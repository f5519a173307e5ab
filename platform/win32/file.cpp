#include "platform/file.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

Handle CreateFile(const std::string& name, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  return Win32::FromWin32(
      ::CreateFileA(name.c_str(), access, share, nullptr, disposition, flagsAndAttributes, nullptr));
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  DWORD got = 0;
  BOOL ok = ::ReadFile(file, buffer, size, &got, nullptr);
  read = got;
  return ok != FALSE;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  DWORD put = 0;
  BOOL ok = ::WriteFile(file, buffer, size, &put, nullptr);
  written = put;
  return ok != FALSE;
}

bool SetFilePointer(Handle file, std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!::SetFilePointerEx(file, distance, &position, origin)) return false;
  if (newPosition) *newPosition = static_cast<std::uint64_t>(position.QuadPart);
  return true;
}

bool GetFileSize(Handle file, std::uint64_t& size) {
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(file, &length)) return false;
  size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

bool SetEndOfFile(Handle file) { return ::SetEndOfFile(file) != FALSE; }

bool CloseFile(Handle file) { return ::CloseHandle(file) != FALSE; }

std::uint32_t GetFileAttributes(const std::string& name) { return ::GetFileAttributesA(name.c_str()); }

bool SetFileAttributes(const std::string& name, std::uint32_t attributes) {
  return ::SetFileAttributesA(name.c_str(), attributes) != FALSE;
}

bool DeleteFile(const std::string& name) { return ::DeleteFileA(name.c_str()) != FALSE; }

bool CreateDirectory(const std::string& name) { return ::CreateDirectoryA(name.c_str(), nullptr) != FALSE; }

bool RemoveDirectory(const std::string& name) { return ::RemoveDirectoryA(name.c_str()) != FALSE; }

std::uint32_t SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

}  // namespace Tsumiki::Platform
