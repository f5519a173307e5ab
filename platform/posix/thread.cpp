// Threads on pthreads. A thread handle is a waitable kernel object that ends
// when the routine returns. What POSIX cannot do as Win32 does:
// - Suspension is a gate before the routine starts: a thread created
//   suspended waits until its suspend count drops to 0. SuspendThread on a
//   thread whose routine already runs only counts; it cannot stop it.
// - Priorities are remembered per thread and read back, but not applied:
//   changing nice values or scheduling classes needs privileges.
#include "platform/thread.h"

#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/posix/error.h"
#include "platform/posix/kernel_object.h"
#include "platform/sync.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// MAXIMUM_SUSPEND_COUNT and the error SuspendThread reports beyond it.
constexpr std::uint32_t kMaximumSuspendCount = 127;
constexpr std::uint32_t kErrorSignalRefused = 156;

// Shared by the handle and the running thread, so either may go first.
struct ThreadState {
  ThreadRoutine routine = nullptr;
  void* argument = nullptr;

  std::mutex mutex;
  std::condition_variable changed;
  bool idKnown = false;
  std::uint32_t id = 0;
  std::uint32_t suspendCount = 0;
  bool ended = false;
  std::int32_t priority = kThreadPriorityNormal;
};

class ThreadObject : public KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}

  std::uint32_t Wait(std::uint32_t milliseconds) override {
    std::unique_lock<std::mutex> lock(state_->mutex);
    auto ended = [this] { return state_->ended; };
    if (milliseconds == kInfinite) {
      state_->changed.wait(lock, ended);
    } else if (!state_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended)) {
      return kWaitTimeout;
    }
    return kWaitObject0;
  }

  ThreadState& State() { return *state_; }

 private:
  std::shared_ptr<ThreadState> state_;
};

ThreadObject* AsThread(Handle handle) {
  if (!handle) return nullptr;
  return dynamic_cast<ThreadObject*>(static_cast<KernelObject*>(handle));
}

// The state behind a thread handle; null with kErrorInvalidHandle for any other handle.
ThreadState* StateOf(Handle handle) {
  ThreadObject* thread = AsThread(handle);
  if (!thread) {
    FailWith(kErrorInvalidHandle);
    return nullptr;
  }
  return &thread->State();
}

void* Trampoline(void* raw) {
  std::unique_ptr<std::shared_ptr<ThreadState>> owned(static_cast<std::shared_ptr<ThreadState>*>(raw));
  std::shared_ptr<ThreadState> state = *owned;
  owned.reset();
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->id = static_cast<std::uint32_t>(syscall(SYS_gettid));
    state->idKnown = true;
    state->changed.notify_all();
    state->changed.wait(lock, [&state] { return state->suspendCount == 0; });
  }
  state->routine(state->argument);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
    state->changed.notify_all();
  }
  return nullptr;
}

bool IsThreadPriority(std::int32_t priority) {
  return (priority >= kThreadPriorityLowest && priority <= kThreadPriorityHighest) ||
         priority == kThreadPriorityIdle || priority == kThreadPriorityTimeCritical;
}

// pthread errors as CreateThread reports the same conditions.
std::uint32_t StartError(int error) {
  return error == EAGAIN ? kErrorNotEnoughMemory : Win32ErrorFromErrno(error);
}

}  // namespace

Handle StartThread(ThreadRoutine routine, void* argument, std::uint32_t stackSize, bool suspended,
                   std::uint32_t& id) {
  if (!routine) {
    FailWith(kErrorInvalidParameter);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  state->routine = routine;
  state->argument = argument;
  state->suspendCount = suspended ? 1 : 0;

  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes)) {
    FailWith(StartError(error));
    return nullptr;
  }
  std::size_t size = stackSize;
  if (size != 0 && size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
  int error = size ? pthread_attr_setstacksize(&attributes, size) : 0;
  // Nobody joins: the handle waits for the routine's end through the state.
  if (!error) error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* forThread = new std::shared_ptr<ThreadState>(state);
  pthread_t thread;
  if (!error) error = pthread_create(&thread, &attributes, &Trampoline, forThread);
  pthread_attr_destroy(&attributes);
  if (error) {
    delete forThread;
    FailWith(StartError(error));
    return nullptr;
  }

  // The identifier is the new thread's own; wait until it has told it.
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait(lock, [&state] { return state->idKnown; });
    id = state->id;
  }
  return static_cast<KernelObject*>(new ThreadObject(state));
}

std::uint32_t SuspendThread(Handle handle) {
  ThreadState* found = StateOf(handle);
  if (!found) return kSuspendCountFailed;
  ThreadState& state = *found;
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.suspendCount >= kMaximumSuspendCount) {
    FailWith(kErrorSignalRefused);
    return kSuspendCountFailed;
  }
  return state.suspendCount++;
}

std::uint32_t ResumeThread(Handle handle) {
  ThreadState* found = StateOf(handle);
  if (!found) return kSuspendCountFailed;
  ThreadState& state = *found;
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::uint32_t previous = state.suspendCount;
  if (previous > 0 && --state.suspendCount == 0) state.changed.notify_all();
  return previous;
}

std::int32_t GetThreadPriority(Handle handle) {
  ThreadState* found = StateOf(handle);
  if (!found) return kThreadPriorityErrorReturn;
  ThreadState& state = *found;
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.priority;
}

bool SetThreadPriority(Handle handle, std::int32_t priority) {
  ThreadState* found = StateOf(handle);
  if (!found) return false;
  if (!IsThreadPriority(priority)) return FailWith(kErrorInvalidParameter);
  ThreadState& state = *found;
  std::lock_guard<std::mutex> lock(state.mutex);
  state.priority = priority;
  return true;
}

}  // namespace Tsumiki::Platform
