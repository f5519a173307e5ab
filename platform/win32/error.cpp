/*
 * Reads and sets the calling thread's last-error value.
 */
#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

std::uint32_t GetLastError() { return ::GetLastError(); }
void SetLastError(std::uint32_t code) { ::SetLastError(code); }

}  // namespace Tsumiki::Platform
