#include "platform/text.h"

#include <cstring>

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

std::string FormatPrintf(const char* format, va_list arguments) {
  // wvsprintfA writes up to 1024 characters and a terminator on some
  // systems; the extra byte keeps that inside the buffer.
  char buffer[1025] = {};
  if (::wvsprintfA(buffer, format, arguments) < 0) return std::string();
  const void* end = std::memchr(buffer, 0, 1023);
  return std::string(buffer, end ? static_cast<const char*>(end) - buffer : 1023);
}

}  // namespace Tsumiki::Platform
