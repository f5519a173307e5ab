/*
 * Keeps a per-thread COM use count under one global lock. The first InitializeCom on a thread
 * calls the platform initialisation, and the UninitializeCom that brings the count back to 0
 * undoes it and drops the thread's slot.
 */
#include "base/appframe/com.h"

#include "base/thread/critical_section.h"
#include "base/thread/thread_local.h"
#include "platform/com.h"

namespace Tsumiki::Base::AppFrame {

namespace {

struct ComState {
  Thread::ThreadLocal<int> count;
  Thread::CCriticalSection lock;
};

ComState& State() {
  static ComState* state = new ComState;  // lives to the end of the process
  return *state;
}

}  // namespace

bool InitializeCom() {
  ComState& state = State();
  Thread::CCriticalLock lock(&state.lock);
  int* count = state.count.Get();
  if (!count) {
    state.count.Set(0);
    count = state.count.Get();
  }
  if (*count == 0 && Platform::ComInitialize() < 0) {
    // On failure the slot is dropped and the count never rises, so the caller owes no
    // UninitializeCom.
    state.count.ReleaseCurrentThread();
    return false;
  }
  ++*count;
  return true;
}

void UninitializeCom() {
  ComState& state = State();
  Thread::CCriticalLock lock(&state.lock);
  int* count = state.count.Get();
  if (!count) return;
  if (--*count <= 0) {
    Platform::ComUninitialize();
    state.count.ReleaseCurrentThread();
  }
}

}  // namespace Tsumiki::Base::AppFrame
