// The process-wide holder of the debug output's lock.
#pragma once

#include "base/thread/critical_section.h"

namespace Tsumiki::Base::Auxiliary {

class CDebugWindow {
 public:
  static CDebugWindow& Instance();
  CDebugWindow();
  Thread::CCriticalSection& Lock() { return lock_; }
  // Exit callback; there is no output to close.
  void OnExit() {}

 private:
  Thread::CCriticalSection lock_;
};

}  // namespace Tsumiki::Base::Auxiliary
