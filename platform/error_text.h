// The system's text for a Win32 error code (FormatMessageA from the system
// table, no inserts, the user's default language), as CP932 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Platform {

// Empty when the system has no text for the code.
std::string SystemErrorText(std::uint32_t code);

}  // namespace Tsumiki::Platform
