/*
 * Holds a named platform mutex that is requested with initial ownership, and tells a new name
 * apart from an existing one.
 */
#include "base/thread/mutex.h"

#include "platform/mutex.h"
#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

int CMutex::Create(const std::string& name) {
  Close();
  handle_ = Platform::CreateMutex(true, name);
  if (!handle_) return 0;
  // The last error is read right after creation, before any other call can change it.
  return Platform::GetLastError() == Platform::kErrorAlreadyExists ? 2 : 1;
}

void CMutex::Wait(std::uint32_t milliseconds) {
  if (handle_) Platform::WaitForObject(handle_, milliseconds);
}

void CMutex::Close() {
  if (!handle_) return;
  Platform::ReleaseMutex(handle_);
  Platform::CloseHandle(handle_);
  handle_ = nullptr;
}

CMutex::~CMutex() { Close(); }

}  // namespace Tsumiki::Base::Thread
