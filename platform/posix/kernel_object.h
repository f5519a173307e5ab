// The native stand-in for Win32 kernel objects that can be waited on.
#pragma once

#include <cstdint>

namespace Tsumiki::Platform::Posix {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject: kWaitObject0, kWaitTimeout or kWaitFailed.
  virtual std::uint32_t Wait(std::uint32_t milliseconds) = 0;
};

}  // namespace Tsumiki::Platform::Posix
