// Text services of the platform.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace Tsumiki::Platform {

// wvsprintfA: formats at most 1023 bytes (the system's 1024-byte limit,
// terminator included); what does not fit is cut.
std::string FormatPrintf(const char* format, va_list arguments);

// CP932 text to UTF-8 and back (for tools that meet the host's UTF-8 names);
// nullopt when the text does not convert.
std::optional<std::string> Cp932ToUtf8(const std::string& text);
std::optional<std::string> Utf8ToCp932(const std::string& text);

}  // namespace Tsumiki::Platform
