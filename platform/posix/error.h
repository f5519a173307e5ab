// errno as the Win32 error codes that cross the seam.
#pragma once

#include <cstdint>

namespace Tsumiki::Platform::Posix {

std::uint32_t Win32ErrorFromErrno(int error);
// Sets the last error from errno and returns false, for one-line failures.
bool FailWithErrno();
bool FailWith(std::uint32_t code);

}  // namespace Tsumiki::Platform::Posix
