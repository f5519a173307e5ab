// The process-wide registry of running framework threads, which can ask them
// all to stop at shutdown and wait until they have ended.
#pragma once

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
  static CThreadManager& Instance();

  // Requests a stop of every registered thread (but the caller) and waits
  // until the list is empty; false at once when a shutdown already ran.
  bool TerminateAll() override;
  // Waits until no thread is registered.
  void WaitAll() override;
  void Register(IThread* thread) override;
  void Unregister(IThread* thread) override;

 private:
  std::list<IThread*> threads_;
  CEvent changed_;
  CEvent changedForWaitAll_;
  CCriticalSection listLock_;
  bool terminating_ = false;
  CCriticalSection flagLock_;
};

}  // namespace Tsumiki::Base::Thread
