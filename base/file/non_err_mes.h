// While it lives, a drive without a medium fails quietly instead of showing
// the system's message box; the previous error mode comes back on every exit.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace Tsumiki::Base::File {

class NonErrMes {
 public:
  NonErrMes() : previous_(Platform::SetErrorMode(Platform::kSemFailCriticalErrors)) {}
  ~NonErrMes() { Platform::SetErrorMode(previous_); }
  NonErrMes(const NonErrMes&) = delete;
  NonErrMes& operator=(const NonErrMes&) = delete;

 private:
  std::uint32_t previous_;
};

}  // namespace Tsumiki::Base::File
