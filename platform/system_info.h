// The processor and process the program runs on, as setup needs them to pick
// the registry key of the store launcher.
#pragma once

#include <cstdint>

namespace Tsumiki::Platform {

// Processor architectures (PROCESSOR_ARCHITECTURE_*).
enum : std::uint16_t {
  kProcessorArchitectureIntel = 0,
  kProcessorArchitectureIa64 = 6,
  kProcessorArchitectureAmd64 = 9,
};

// GetNativeSystemInfo, looked up by name in kernel32.dll: the machine's own
// processor architecture. False when the function is missing. The native
// port is a 64-bit process on an x64 host and answers 9.
bool GetNativeProcessorArchitecture(std::uint16_t& architecture);

// IsWow64Process of the own process, looked up by name in kernel32: true
// only when the function exists and answers TRUE. The native port answers
// false, as a 64-bit Windows process would.
bool IsOwnProcessWow64();

}  // namespace Tsumiki::Platform
