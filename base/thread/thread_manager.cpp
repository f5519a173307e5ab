/*
 * Keeps a locked list of registered threads and two events that Register and Unregister both set
 * on each change. TerminateAll asks the listed threads to stop and waits on one event until the
 * list empties; WaitAll waits on the other. A flag under its own lock lets only the first
 * TerminateAll run.
 */
#include "base/thread/thread_manager.h"

#include <stdexcept>

#include "base/thread/singleton.h"
#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

CThreadManager& CThreadManager::Instance() { return Singleton<CThreadManager>::Instance(); }

void CThreadManager::Register(IThread* thread) {
  CCriticalLock lock(&listLock_);
  // Checked before the push, so with a limit of 2 the third Register throws and the list keeps two
  // entries.
  if (threads_.size() >= limit_) throw std::length_error("list<T> too long");
  threads_.push_back(thread);
  changed_.Set();
  changedForWaitAll_.Set();
}

void CThreadManager::Unregister(IThread* thread) {
  CCriticalLock lock(&listLock_);
  for (auto it = threads_.begin(); it != threads_.end(); ++it) {
    if (*it == thread) {
      threads_.erase(it);
      break;
    }
  }
  // Set even when the thread was not listed, so a waiter still wakes and rechecks the list.
  changed_.Set();
  changedForWaitAll_.Set();
}

bool CThreadManager::IsRegistered(IThread* thread) {
  CCriticalLock lock(&listLock_);
  for (IThread* listed : threads_)
    if (listed == thread) return true;
  return false;
}

void CThreadManager::SetLimitForTesting(std::size_t limit) {
  CCriticalLock lock(&listLock_);
  limit_ = limit;
}

bool CThreadManager::TerminateAll() {
  {
    CCriticalLock flag(&flagLock_);
    if (terminating_) return false;
    terminating_ = true;
  }
  const std::uint32_t self = Platform::GetCurrentThreadId();
  CCriticalLock lock(&listLock_);
  for (;;) {
    // A list holding just the caller's own thread also ends the loop; that entry stays listed.
    if (threads_.empty() || (threads_.size() == 1 && threads_.front()->GetId() == self)) break;
    for (IThread* thread : threads_) thread->RequestStop();
    // The lock is left while waiting so that stopping threads can Unregister; the stop requests go
    // out again after each change.
    lock.Leave();
    changed_.Wait(Platform::kInfinite);
    lock.Enter();
  }
  return true;
}

void CThreadManager::WaitAll() {
  CCriticalLock lock(&listLock_);
  while (!threads_.empty()) {
    lock.Leave();
    changedForWaitAll_.Wait(Platform::kInfinite);
    lock.Enter();
  }
}

}  // namespace Tsumiki::Base::Thread
