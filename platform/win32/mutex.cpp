#include "platform/mutex.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

Handle CreateMutex(bool initialOwner, const std::string& name) {
  // CreateMutexA leaves the last error alone on a new mutex; clear it so
  // that a stale kErrorAlreadyExists cannot be read afterwards.
  ::SetLastError(ERROR_SUCCESS);
  return ::CreateMutexA(nullptr, initialOwner, name.empty() ? nullptr : name.c_str());
}

bool ReleaseMutex(Handle mutex) { return ::ReleaseMutex(mutex) != FALSE; }

}  // namespace Tsumiki::Platform
