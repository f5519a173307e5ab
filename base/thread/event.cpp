/*
 * Wraps a platform event and mirrors its state in a flag guarded by its own section, so IsSignaled
 * answers without waiting. Create closes any earlier handle and makes a new unsignaled one.
 */
#include "base/thread/event.h"

#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

// The qualified call always makes an auto-reset event here, even while a CEventManual is being
// built; its own constructor then remakes it.
CEvent::CEvent() { CEvent::Create(); }

bool CEvent::Create() { return CreateWithReset(false); }

bool CEvent::CreateWithReset(bool manualReset) {
  Close();
  handle_ = Platform::CreateEvent(manualReset, false);
  CCriticalLock lock(&flagLock_);
  signaled_ = false;
  return handle_ != nullptr;
}

void CEvent::Set() {
  CCriticalLock lock(&flagLock_);
  if (handle_) Platform::SetEvent(handle_);
  signaled_ = true;
}

void CEvent::Reset() {
  CCriticalLock lock(&flagLock_);
  if (handle_) Platform::ResetEvent(handle_);
  signaled_ = false;
}

// The wait runs outside the flag lock, so a long wait never blocks Set or Reset from other
// threads.
std::uint32_t CEvent::Wait(std::uint32_t milliseconds) { return Platform::WaitForObject(handle_, milliseconds); }

bool CEvent::IsSignaled() {
  CCriticalLock lock(&flagLock_);
  return signaled_;
}

Platform::Handle CEvent::GetHandle() { return handle_; }

void CEvent::Close() {
  if (handle_) Platform::CloseHandle(handle_);
  handle_ = nullptr;
}

CEvent::~CEvent() { Close(); }

// The manual-reset event replaces the auto-reset one made by the base.
CEventManual::CEventManual() { CEventManual::Create(); }

bool CEventManual::Create() { return CreateWithReset(true); }

CEventManual::~CEventManual() = default;

}  // namespace Tsumiki::Base::Thread
