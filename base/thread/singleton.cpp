#include "base/thread/singleton.h"

namespace Tsumiki::Base::Thread {

CCriticalSection& GlobalCreationSection() {
  // Built on first use and kept to the very end, so singletons destroyed at
  // exit can still be created and reported safely.
  static CCriticalSection* section = new CCriticalSection;
  return *section;
}

}  // namespace Tsumiki::Base::Thread
