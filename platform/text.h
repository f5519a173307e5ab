// Text services of the platform.
#pragma once

#include <cstdarg>
#include <string>

namespace Tsumiki::Platform {

// wvsprintfA: formats at most 1023 bytes (the system's 1024-byte limit,
// terminator included); what does not fit is cut.
std::string FormatPrintf(const char* format, va_list arguments);

}  // namespace Tsumiki::Platform
