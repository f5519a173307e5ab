// A framework thread: its body is ThreadProc of a derived class or a stored
// callback. Every running thread is registered with CThreadManager.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/template/function_callback.h"
#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread_interface.h"
#include "platform/types.h"

namespace Tsumiki::Base::Thread {

class CThread : public IThread {
 public:
  // The identifier of a CThread that has no thread.
  static constexpr std::uint32_t kNoThreadId = 0xFFFFFFFF;
  static constexpr std::uint32_t kStackSize = 0x100000;

  CThread();

  // Does nothing; derived classes override it.
  void ThreadProc() override;
  // Starts the thread (after terminating any previous one) and returns once
  // it has registered and started. Priority 0 runs it at once; any other
  // value is applied while it is still suspended.
  bool Create(std::int32_t priority) override;
  // Requests a stop and waits for the thread to end; from the thread itself
  // it only requests the stop.
  void Terminate() override;
  void RequestStop() override;
  // Previous suspend count; 0 without a thread.
  std::uint32_t Suspend() override;
  std::uint32_t Resume() override;
  bool IsRunning() override;
  // 0 without a thread.
  std::int32_t GetPriority() override;
  // False without a thread.
  bool SetPriority(std::int32_t priority) override;
  std::uint32_t GetId() override;
  // On the thread itself and with a nonzero time: sleeps until a stop is
  // requested or the time is up, and returns the wait result. Otherwise
  // returns kWaitTimeout at once without waiting.
  std::uint32_t WaitStop(std::uint32_t milliseconds) override;

  // Does not stop the thread: owners call Terminate first.
  ~CThread() override;

  // Called at the end of RequestStop; does nothing here.
  virtual void OnRequestStop();
  // Stores the callback as the body, then Create with the priority.
  virtual bool StartCallback(const Template::function_callback_obj<void>& callback, std::int32_t priority);
  virtual void SetCallback(const Template::function_callback_obj<void>& callback);

  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

 private:
  static void EntryRoutine(void* argument);
  // Create and Terminate with the control section held once by `lock`.
  bool _Create(CCriticalLock& lock, std::int32_t priority);
  void _Terminate(CCriticalLock& lock);

  Platform::Handle handle_ = nullptr;
  // Written by the creator and by the new thread itself (the same value),
  // read by any thread.
  std::atomic<std::uint32_t> id_{kNoThreadId};
  // The identifier of the thread running the entry routine, kept while
  // Terminate joins it (id_ is cleared by then), so that the thread still
  // knows itself in WaitStop and Terminate.
  std::atomic<std::uint32_t> ownId_{kNoThreadId};
  std::atomic<bool> keepRunning_{false};
  CEvent started_;
  CEventManual stopRequested_;
  Template::function_callback_obj<void> callback_;
  CCriticalSection control_;
  // Set by a thread that could not register; Create then fails.
  bool registrationFailed_ = false;
};

}  // namespace Tsumiki::Base::Thread
