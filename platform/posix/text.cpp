#include "platform/text.h"

#include <cstdio>

namespace Tsumiki::Platform {

std::string FormatPrintf(const char* format, va_list arguments) {
  char buffer[1024];
  int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (length < 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

}  // namespace Tsumiki::Platform
