/*
 * Win32 critical sections and events. A critical section handle is a bare heap recursive_mutex, so
 * it goes only to the section functions, while an event is a KernelObject that WaitForObject waits
 * on through its Wait and CloseHandle deletes.
 */
#include "platform/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/posix/error.h"
#include "platform/posix/kernel_object.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

class Event : public KernelObject {
 public:
  Event(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}

  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = true;
    // A manual-reset event releases every waiter and stays signaled until Reset; an auto-reset one
    // wakes a single waiter, which clears the signal in Wait.
    if (manualReset_)
      changed_.notify_all();
    else
      changed_.notify_one();
  }

  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = false;
  }

  std::uint32_t Wait(std::uint32_t milliseconds) override {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signaled_; };
    // A wait of 0 milliseconds only tests the state, giving kWaitTimeout when unsignaled.
    if (milliseconds == kInfinite) {
      changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
      return kWaitTimeout;
    }
    // Cleared under the lock by the waiter that got through, so each Set lets only one auto-reset
    // waiter return.
    if (!manualReset_) signaled_ = false;
    return kWaitObject0;
  }

 private:
  const bool manualReset_;
  bool signaled_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Null for kernel objects of other kinds, which SetEvent and ResetEvent then refuse as invalid
// handles.
Event* AsEvent(Handle handle) { return dynamic_cast<Event*>(static_cast<KernelObject*>(handle)); }

}  // namespace

Handle CreateCriticalSection() { return new std::recursive_mutex; }
void EnterCriticalSection(Handle section) { static_cast<std::recursive_mutex*>(section)->lock(); }
void LeaveCriticalSection(Handle section) { static_cast<std::recursive_mutex*>(section)->unlock(); }
void DeleteCriticalSection(Handle section) { delete static_cast<std::recursive_mutex*>(section); }

Handle CreateEvent(bool manualReset, bool initiallySignaled) {
  // Converted to KernelObject* before it becomes a Handle, so AsEvent, WaitForObject and
  // CloseHandle cast back to the same base pointer.
  return static_cast<KernelObject*>(new Event(manualReset, initiallySignaled));
}

bool SetEvent(Handle handle) {
  Event* event = AsEvent(handle);
  if (!event) return FailWith(kErrorInvalidHandle);
  event->Set();
  return true;
}

bool ResetEvent(Handle handle) {
  Event* event = AsEvent(handle);
  if (!event) return FailWith(kErrorInvalidHandle);
  event->Reset();
  return true;
}

std::uint32_t WaitForObject(Handle object, std::uint32_t milliseconds) {
  if (!object) {
    FailWith(kErrorInvalidHandle);
    return kWaitFailed;
  }
  return static_cast<KernelObject*>(object)->Wait(milliseconds);
}

bool CloseHandle(Handle object) {
  if (!object) return FailWith(kErrorInvalidHandle);
  delete static_cast<KernelObject*>(object);
  return true;
}

// Asked on every section entry, so the id is read from the kernel once per thread.
std::uint32_t GetCurrentThreadId() {
  thread_local const std::uint32_t id = static_cast<std::uint32_t>(syscall(SYS_gettid));
  return id;
}

}  // namespace Tsumiki::Platform
