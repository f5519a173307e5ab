#include "platform/com.h"

namespace Tsumiki::Platform {

// No COM objects exist here; the per-thread apartment count is kept so the
// results read as CoInitialize's do (S_OK first, S_FALSE when already in).
namespace {
thread_local int apartmentCount = 0;
}

std::int32_t ComInitialize() { return apartmentCount++ == 0 ? 0 : 1; }

void ComUninitialize() {
  if (apartmentCount > 0) --apartmentCount;
}

}  // namespace Tsumiki::Platform
