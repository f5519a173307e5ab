/*
 * printf formatting into a fixed buffer, and CP932 conversions forwarded to the Posix helpers.
 */
#include "platform/text.h"

#include <cstdio>

#include "platform/posix/host_path.h"

namespace Tsumiki::Platform {

std::string FormatPrintf(const char* format, va_list arguments) {
  char buffer[1024];
  int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (length < 0) return std::string();
  // vsnprintf returns the full length even when it truncates, so a 1500-byte result keeps the 1023
  // bytes before the NUL.
  return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

std::optional<std::string> Cp932ToUtf8(const std::string& text) { return Posix::Cp932ToUtf8(text); }
std::optional<std::string> Utf8ToCp932(const std::string& text) { return Posix::Utf8ToCp932(text); }

}  // namespace Tsumiki::Platform
