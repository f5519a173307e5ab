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

namespace {

// Through UTF-16; a byte sequence that is not valid in the source code page fails.
std::optional<std::string> Recode(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, utf16.data(), wide);
  BOOL lossy = FALSE;
  BOOL* lossyFlag = to == CP_UTF8 ? nullptr : &lossy;
  int bytes = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, nullptr, lossyFlag);
  if (bytes <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, utf16.data(), wide, out.data(), bytes, nullptr, lossyFlag);
  return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(const std::string& text) { return Recode(text, 932, CP_UTF8); }
std::optional<std::string> Utf8ToCp932(const std::string& text) { return Recode(text, CP_UTF8, 932); }

}  // namespace Tsumiki::Platform
