#include "base/thread/thread.h"

#include <stdexcept>

#include "base/thread/thread_manager.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace Tsumiki::Base::Thread {

CThread::CThread() = default;

void CThread::ThreadProc() {}

bool CThread::Create(std::int32_t priority) {
  CCriticalLock lock(&control_);
  return _Create(lock, priority);
}

bool CThread::_Create(CCriticalLock& lock, std::int32_t priority) {
  // The join releases the section, so another caller may have started a
  // thread meanwhile: end that one too.
  do {
    _Terminate(lock);
  } while (handle_ && ownId_ != Platform::GetCurrentThreadId());
  // Left by a Terminate from the thread itself: that thread runs on, but
  // this object lets go of it.
  if (handle_) {
    Platform::CloseHandle(handle_);
    handle_ = nullptr;
  }
  started_.Reset();
  stopRequested_.Reset();
  keepRunning_ = true;
  registrationFailed_ = false;

  const bool suspended = priority != 0;
  std::uint32_t id = 0;
  Platform::Handle handle = Platform::StartThread(&CThread::EntryRoutine, this, kStackSize, suspended, id);
  if (!handle) {
    id_ = 0;
    keepRunning_ = false;
    return false;
  }
  handle_ = handle;
  id_ = id;
  if (suspended) {
    SetPriority(priority);
    Platform::ResumeThread(handle_);
  }
  started_.Wait(Platform::kInfinite);

  if (registrationFailed_) {
    // The thread has already left its entry routine.
    Platform::WaitForObject(handle_, Platform::kInfinite);
    Platform::CloseHandle(handle_);
    handle_ = nullptr;
    id_ = 0;
    ownId_ = kNoThreadId;
    keepRunning_ = false;
    return false;
  }
  return true;
}

void CThread::Terminate() {
  CCriticalLock lock(&control_);
  _Terminate(lock);
}

// `lock` holds the control section once, so leaving it for the join frees
// the section for the ending thread.
void CThread::_Terminate(CCriticalLock& lock) {
  RequestStop();
  if (!handle_ || ownId_ == Platform::GetCurrentThreadId()) return;
  Platform::Handle handle = handle_;
  handle_ = nullptr;
  id_ = kNoThreadId;
  // The ending thread may still call control operations; let it.
  lock.Leave();
  Platform::WaitForObject(handle, Platform::kInfinite);
  lock.Enter();
  Platform::CloseHandle(handle);
  // Unless a new thread was created meanwhile.
  if (!handle_) ownId_ = kNoThreadId;
}

// Not under the control section: the thread manager calls it while holding
// its list lock, and Create holds the control section until the new thread
// has registered.
void CThread::RequestStop() {
  keepRunning_ = false;
  stopRequested_.Set();
  OnRequestStop();
}

std::uint32_t CThread::Suspend() {
  CCriticalLock lock(&control_);
  return handle_ ? Platform::SuspendThread(handle_) : 0;
}

std::uint32_t CThread::Resume() {
  CCriticalLock lock(&control_);
  return handle_ ? Platform::ResumeThread(handle_) : 0;
}

bool CThread::IsRunning() { return keepRunning_; }

std::int32_t CThread::GetPriority() {
  CCriticalLock lock(&control_);
  return handle_ ? Platform::GetThreadPriority(handle_) : 0;
}

bool CThread::SetPriority(std::int32_t priority) {
  CCriticalLock lock(&control_);
  return handle_ && Platform::SetThreadPriority(handle_, priority);
}

std::uint32_t CThread::GetId() { return id_; }

std::uint32_t CThread::WaitStop(std::uint32_t milliseconds) {
  if (milliseconds == 0 || ownId_ != Platform::GetCurrentThreadId()) return Platform::kWaitTimeout;
  return stopRequested_.Wait(milliseconds);
}

CThread::~CThread() {
  // Closing the handle does not stop a thread that still runs.
  if (handle_) Platform::CloseHandle(handle_);
}

void CThread::OnRequestStop() {}

bool CThread::StartCallback(const Template::function_callback_obj<void>& callback, std::int32_t priority) {
  CCriticalLock lock(&control_);
  callback_ = callback;
  return _Create(lock, priority);
}

void CThread::SetCallback(const Template::function_callback_obj<void>& callback) {
  CCriticalLock lock(&control_);
  callback_ = callback;
}

void CThread::EntryRoutine(void* argument) {
  CThread* self = static_cast<CThread*>(argument);
  // The creator stores the same value, perhaps only after the body began.
  self->id_ = Platform::GetCurrentThreadId();
  self->ownId_ = self->id_.load();
  CThreadManager& manager = CThreadManager::Instance();
  try {
    manager.Register(self);
  } catch (const std::length_error&) {
    self->registrationFailed_ = true;
    self->started_.Set();
    return;
  }
  // Create holds the control section until `started_` is set, so nothing
  // replaces the holder meanwhile. The copy keeps the body alive even if
  // SetCallback replaces it while it runs.
  Template::function_callback_obj<void> body = self->callback_;
  self->started_.Set();
  if (body.has_callback())
    body.call();
  else
    self->ThreadProc();
  body.release();
  self->RequestStop();
  manager.Unregister(self);
}

}  // namespace Tsumiki::Base::Thread
