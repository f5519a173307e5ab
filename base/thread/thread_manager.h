// The process-wide registry of running framework threads, which can ask them
// all to stop at shutdown and wait until they have ended.
#pragma once

#include <cstddef>
#include <list>

#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread_interface.h"

namespace Tsumiki::Base::Thread {

class IThreadManager {
 public:
  virtual bool TerminateAll() = 0;
  virtual void WaitAll() = 0;
  virtual void Register(IThread* thread) = 0;
  virtual void Unregister(IThread* thread) = 0;
  virtual ~IThreadManager() = default;
};

class CThreadManager : public IThreadManager {
 public:
  // The most threads the list holds; one more throws "list<T> too long".
  static constexpr std::size_t kMaxThreads = 0x3FFFFFFF;

  static CThreadManager& Instance();
  CThreadManager() = default;

  // Requests a stop of every registered thread (but the caller) and waits
  // until the list is empty; false at once when a shutdown already ran.
  bool TerminateAll() override;
  // Waits until no thread is registered.
  void WaitAll() override;
  void Register(IThread* thread) override;
  void Unregister(IThread* thread) override;

  // Whether the thread is listed now.
  bool IsRegistered(IThread* thread);
  // Test-only: a lower list limit, so that the overflow can be reached.
  void SetLimitForTesting(std::size_t limit);

 private:
  std::list<IThread*> threads_;
  CEvent changed_;
  CEvent changedForWaitAll_;
  CCriticalSection listLock_;
  bool terminating_ = false;
  CCriticalSection flagLock_;
  std::size_t limit_ = kMaxThreads;  // guarded by the list lock
};

}  // namespace Tsumiki::Base::Thread
