// errno as the Win32 error codes that cross the seam.
#pragma once

#include <cstdint>

namespace Tsumiki::Platform::Posix {

// What the failed call did, where one errno stands for several Win32 codes:
// EIO is a read fault, a write fault, or a device error anywhere else.
enum class Transfer { kNone, kRead, kWrite };

// The code a Windows user would see for the same failure. An errno with no
// Win32 counterpart gives kErrorInvalidFunction.
std::uint32_t Win32ErrorFromErrno(int error, Transfer transfer = Transfer::kNone);
// Sets the last error from errno and returns false, for one-line failures.
bool FailWithErrno(Transfer transfer = Transfer::kNone);
bool FailWith(std::uint32_t code);

}  // namespace Tsumiki::Platform::Posix
