#include "platform/system_info.h"

namespace Tsumiki::Platform {

// The native port is a 64-bit process on an x64 host.
bool GetNativeProcessorArchitecture(std::uint16_t& architecture) {
  architecture = kProcessorArchitectureAmd64;
  return true;
}

bool IsOwnProcessWow64() { return false; }

}  // namespace Tsumiki::Platform
