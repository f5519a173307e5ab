// Threads: the platform's thread primitives and CThread on top of them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/template/function_callback.h"
#include "base/thread/event.h"
#include "base/thread/thread.h"
#include "base/thread/thread_manager.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/unit/thread_test_support.h"

namespace Tsumiki::Testing {
namespace {

using Base::Thread::CEvent;
using Base::Thread::CEventManual;
using Base::Thread::CThread;
using Base::Thread::CThreadManager;
using Holder = Base::Template::function_callback_obj<void>;

// --- Platform threads -------------------------------------------------------

struct GateProbe {
  CEventManual gate;
  std::atomic<bool> resumed{false};
  std::atomic<bool> sawResumed{false};
  std::atomic<std::uint32_t> id{0};
};

void GatedRoutine(void* argument) {
  auto* probe = static_cast<GateProbe*>(argument);
  probe->sawResumed = probe->resumed.load();
  probe->id = Platform::GetCurrentThreadId();
  probe->gate.Wait(kFailAfterMs);
}

// Created suspended, the routine runs only once the count is back at 0; the
// counts read as SuspendThread and ResumeThread report them.
TEST(PlatformThread, SuspendedStartRunsOnlyAfterTheLastResume) {
  GateProbe probe;
  std::uint32_t id = 0;
  Platform::Handle thread = Platform::StartThread(&GatedRoutine, &probe, 0x100000, true, id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, CThread::kNoThreadId);
  EXPECT_EQ(Platform::SuspendThread(thread), 1u);
  EXPECT_EQ(Platform::ResumeThread(thread), 2u);
  EXPECT_EQ(Platform::WaitForObject(thread, 0), Platform::kWaitTimeout);
  probe.resumed = true;
  EXPECT_EQ(Platform::ResumeThread(thread), 1u);
  probe.gate.Set();
  ASSERT_EQ(Platform::WaitForObject(thread, kFailAfterMs), Platform::kWaitObject0);
  EXPECT_TRUE(probe.sawResumed);
  EXPECT_EQ(probe.id, id);
  // An ended thread stays signalled.
  EXPECT_EQ(Platform::WaitForObject(thread, 0), Platform::kWaitObject0);
  EXPECT_EQ(Platform::ResumeThread(thread), 0u);
  EXPECT_TRUE(Platform::CloseHandle(thread));
}

TEST(PlatformThread, PriorityTakesOnlyThreadPriorityValues) {
  struct Case {
    std::int32_t priority;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {Platform::kThreadPriorityIdle, true},    {Platform::kThreadPriorityLowest, true},
      {Platform::kThreadPriorityBelowNormal, true}, {Platform::kThreadPriorityAboveNormal, true},
      {Platform::kThreadPriorityHighest, true}, {Platform::kThreadPriorityTimeCritical, true},
      {Platform::kThreadPriorityNormal, true},  {3, false},
      {-3, false},                              {16, false},
      {-16, false},                             {0x7FFFFFFF, false},
  };
  GateProbe probe;
  std::uint32_t id = 0;
  Platform::Handle thread = Platform::StartThread(&GatedRoutine, &probe, 0x100000, false, id);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(Platform::GetThreadPriority(thread), Platform::kThreadPriorityNormal);
  std::int32_t current = Platform::kThreadPriorityNormal;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::SetThreadPriority(thread, c.priority), c.accepted);
    if (c.accepted)
      current = c.priority;
    else
      EXPECT_EQ(Platform::GetLastError(), Platform::kErrorInvalidParameter);
    EXPECT_EQ(Platform::GetThreadPriority(thread), current);
  }
  probe.gate.Set();
  EXPECT_EQ(Platform::WaitForObject(thread, kFailAfterMs), Platform::kWaitObject0);
  Platform::CloseHandle(thread);
}

TEST(PlatformThread, CallsOnANullHandleFail) {
  Platform::SetLastError(0);
  EXPECT_EQ(Platform::SuspendThread(nullptr), Platform::kSuspendCountFailed);
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorInvalidHandle);
  EXPECT_EQ(Platform::ResumeThread(nullptr), Platform::kSuspendCountFailed);
  EXPECT_EQ(Platform::GetThreadPriority(nullptr), Platform::kThreadPriorityErrorReturn);
  EXPECT_FALSE(Platform::SetThreadPriority(nullptr, 0));
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorInvalidHandle);
}

// --- CThread ----------------------------------------------------------------

// What a CThread answers when it has no thread: before the first Create and
// after Terminate.
void ExpectNoThread(CThread& thread) {
  EXPECT_EQ(thread.GetId(), CThread::kNoThreadId);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.Suspend(), 0u);
  EXPECT_EQ(thread.Resume(), 0u);
  EXPECT_EQ(thread.GetPriority(), 0);
  EXPECT_FALSE(thread.SetPriority(1));
}

TEST(Thread, CreateReturnsOnceTheThreadIsRegisteredAndStarted) {
  CThreadManager& manager = CThreadManager::Instance();
  CEventManual gate;
  CEvent entered;
  std::atomic<bool> registeredInBody{false};
  std::atomic<std::uint32_t> idInBody{0};
  LambdaThread thread([&](LambdaThread& self) {
    registeredInBody = manager.IsRegistered(&self);
    idInBody = Platform::GetCurrentThreadId();
    entered.Set();
    gate.Wait(kFailAfterMs);
  });
  ExpectNoThread(thread);

  ASSERT_TRUE(thread.Create(0));
  // Nothing waited for the thread here: Create itself must have.
  EXPECT_TRUE(manager.IsRegistered(&thread));
  EXPECT_TRUE(thread.IsRunning());
  ASSERT_EQ(entered.Wait(kFailAfterMs), Platform::kWaitObject0);
  EXPECT_TRUE(registeredInBody);
  EXPECT_EQ(thread.GetId(), idInBody);
  EXPECT_EQ(thread.GetPriority(), 0);

  gate.Set();
  thread.Terminate();
  EXPECT_FALSE(manager.IsRegistered(&thread));
  ExpectNoThread(thread);
}

// A nonzero priority is in place before the body runs.
TEST(Thread, CreateWithPriorityAppliesItBeforeTheBody) {
  struct Case {
    std::int32_t requested;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {Platform::kThreadPriorityTimeCritical, Platform::kThreadPriorityTimeCritical},
      {Platform::kThreadPriorityIdle, Platform::kThreadPriorityIdle},
      {Platform::kThreadPriorityHighest, Platform::kThreadPriorityHighest},
      {Platform::kThreadPriorityBelowNormal, Platform::kThreadPriorityBelowNormal},
      // Refused by the system: the thread still starts, at normal priority.
      {5, Platform::kThreadPriorityNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    CEvent entered;
    CEventManual gate;
    std::atomic<std::int32_t> seenInBody{-100};
    LambdaThread thread([&](LambdaThread& self) {
      seenInBody = self.GetPriority();
      entered.Set();
      gate.Wait(kFailAfterMs);
    });
    ASSERT_TRUE(thread.Create(c.requested));
    ASSERT_EQ(entered.Wait(kFailAfterMs), Platform::kWaitObject0);
    EXPECT_EQ(seenInBody, c.expected);
    EXPECT_EQ(thread.GetPriority(), c.expected);
    EXPECT_EQ(thread.Suspend(), 0u);  // resumed by Create
    EXPECT_EQ(thread.Resume(), 1u);
    gate.Set();
    thread.Terminate();
  }
}

// Called on the thread itself, Terminate must not wait for its own end.
TEST(Thread, TerminateFromTheBodyOnlyRequestsTheStop) {
  CEvent returned;
  std::atomic<bool> runningAfter{true};
  std::atomic<std::uint32_t> waitAfter{0};
  LambdaThread thread([&](LambdaThread& self) {
    self.Terminate();
    runningAfter = self.IsRunning();
    waitAfter = self.WaitStop(kFailAfterMs);
    returned.Set();
  });
  ASSERT_TRUE(thread.Create(0));
  ASSERT_EQ(returned.Wait(kFailAfterMs), Platform::kWaitObject0);
  EXPECT_FALSE(runningAfter);
  EXPECT_EQ(waitAfter, Platform::kWaitObject0);
  // The handle was kept, so the owner can still join the thread.
  EXPECT_NE(thread.GetId(), CThread::kNoThreadId);
  thread.Terminate();
  ExpectNoThread(thread);
}

// WaitStop sleeps only on the thread itself and only with a nonzero time.
TEST(Thread, WaitStopWaitsOnlyOnItsOwnThread) {
  struct Case {
    const char* name;
    bool onThread;
    bool stopRequested;
    std::uint32_t milliseconds;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"requested, on the thread", true, true, kFailAfterMs, Platform::kWaitObject0},
      {"not requested, on the thread", true, false, 1, Platform::kWaitTimeout},
      {"zero time, on the thread", true, true, 0, Platform::kWaitTimeout},
      // A wait on the signalled stop event would answer kWaitObject0.
      {"requested, other thread", false, true, kFailAfterMs, Platform::kWaitTimeout},
      {"zero time, other thread", false, true, 0, Platform::kWaitTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEvent ready, done;
    CEventManual gate;
    std::atomic<std::uint32_t> result{0xDEAD};
    LambdaThread thread([&](LambdaThread& self) {
      ready.Set();
      gate.Wait(kFailAfterMs);
      if (c.onThread) result = self.WaitStop(c.milliseconds);
      done.Set();
    });
    ASSERT_TRUE(thread.Create(0));
    ASSERT_EQ(ready.Wait(kFailAfterMs), Platform::kWaitObject0);
    if (c.stopRequested) thread.RequestStop();
    if (!c.onThread) result = thread.WaitStop(c.milliseconds);
    gate.Set();
    // Terminate requests a stop too, so it waits until the body is through.
    ASSERT_EQ(done.Wait(kFailAfterMs), Platform::kWaitObject0);
    thread.Terminate();
    EXPECT_EQ(result, c.expected);
  }
}

// The stop event is manual-reset: after RequestStop every WaitStop returns at
// once, until the next Create resets it.
TEST(Thread, StopRequestHoldsUntilTheNextCreate) {
  constexpr int kWaits = 3;
  CEvent ready;
  CEvent waited;
  CEventManual gate;
  std::vector<std::uint32_t> results;
  LambdaThread thread([&](LambdaThread& self) {
    ready.Set();
    gate.Wait(kFailAfterMs);
    for (int i = 0; i < kWaits; ++i) results.push_back(self.WaitStop(kFailAfterMs));
    waited.Set();
  });
  ASSERT_TRUE(thread.Create(0));
  ASSERT_EQ(ready.Wait(kFailAfterMs), Platform::kWaitObject0);
  thread.RequestStop();
  EXPECT_FALSE(thread.IsRunning());
  gate.Set();
  ASSERT_EQ(waited.Wait(kFailAfterMs), Platform::kWaitObject0);
  thread.Terminate();
  EXPECT_EQ(results, std::vector<std::uint32_t>(kWaits, Platform::kWaitObject0));

  std::atomic<bool> runningInSecond{false};
  std::atomic<std::uint32_t> secondWait{0xDEAD};
  CEvent done;
  thread.SetBody([&](LambdaThread& self) {
    runningInSecond = self.IsRunning();
    secondWait = self.WaitStop(1);
    done.Set();
  });
  ASSERT_TRUE(thread.Create(0));
  ASSERT_EQ(done.Wait(kFailAfterMs), Platform::kWaitObject0);
  thread.Terminate();
  EXPECT_TRUE(runningInSecond);
  EXPECT_EQ(secondWait, Platform::kWaitTimeout);
}

// While its owner joins it, the thread's identifier already reads as none;
// the thread must still know itself, or a body that sleeps in WaitStop until
// the stop would spin on at once-returning waits and never end.
TEST(Thread, WaitStopStillSeesTheStopWhileTheThreadIsJoined) {
  std::atomic<std::uint32_t> result{0xDEAD};
  LambdaThread thread([&](LambdaThread& self) {
    while (self.GetId() != CThread::kNoThreadId) {
    }
    result = self.WaitStop(kFailAfterMs);
  });
  ASSERT_TRUE(thread.Create(0));
  thread.Terminate();
  EXPECT_EQ(result, Platform::kWaitObject0);
}

// A worker that polls IsRunning, counting the stop hook.
class PollingWorker : public CThread {
 public:
  ~PollingWorker() override { Terminate(); }
  void ThreadProc() override {
    runs.fetch_add(1);
    while (IsRunning()) WaitStop(kFailAfterMs);
    ended.fetch_add(1);
  }
  void OnRequestStop() override {
    if (IsRunning()) hookSawRunning = true;
    hookCalls.fetch_add(1);
  }
  std::atomic<int> runs{0};
  std::atomic<int> ended{0};
  std::atomic<int> hookCalls{0};
  std::atomic<bool> hookSawRunning{false};
};

TEST(Thread, CreateOnARunningObjectEndsTheOldThreadFirst) {
  PollingWorker worker;
  ASSERT_TRUE(worker.Create(0));
  ASSERT_TRUE(worker.Create(Platform::kThreadPriorityAboveNormal));
  EXPECT_EQ(worker.ended, 1);
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_TRUE(CThreadManager::Instance().IsRegistered(&worker));
  worker.Terminate();
  EXPECT_EQ(worker.runs, 2);
  EXPECT_EQ(worker.ended, 2);
  EXPECT_GE(worker.hookCalls, 2);
  EXPECT_FALSE(worker.hookSawRunning);  // the flag is cleared before the hook
}

// The old thread, while being joined by a new Create or StartCallback,
// still calls control operations on its object; the join must not hold the
// control section meanwhile. Run from a helper so that a deadlock fails the
// test instead of hanging it (the stuck objects are then left behind).
TEST(Thread, ARestartLetsTheEndingThreadUseItsControls) {
  for (bool viaCallback : {false, true}) {
    SCOPED_TRACE(viaCallback ? "StartCallback" : "Create");
    auto worker = std::make_unique<LambdaThread>([](LambdaThread& self) {
      while (self.IsRunning()) self.WaitStop(kFailAfterMs);
      self.GetPriority();
      self.Terminate();
    });
    ASSERT_TRUE(worker->Create(0));
    CEvent restarted;
    std::atomic<bool> result{false};
    auto restarter = std::make_unique<LambdaThread>([&, target = worker.get()](LambdaThread&) {
      result = viaCallback ? target->StartCallback(Holder(), 0) : target->Create(0);
      restarted.Set();
    });
    ASSERT_TRUE(restarter->Create(0));
    if (restarted.Wait(kFailAfterMs) != Platform::kWaitObject0) {
      worker.release();
      restarter.release();
      FAIL() << "the restart never returned";
    }
    EXPECT_TRUE(result);
    worker->Terminate();
  }
}

// Caller A restarts the object and waits for the old thread to end; caller
// B gets the control section meanwhile and starts a thread of its own. When
// A goes on, it must end B's thread as well, not leave it running unowned.
TEST(Thread, ConcurrentRestartsLeaveOneThread) {
  std::atomic<int> ended{0};
  CEvent stopping;
  CEventManual endGate;
  LambdaThread target([&](LambdaThread& self) {
    while (self.IsRunning()) self.WaitStop(kFailAfterMs);
    stopping.Set();
    endGate.Wait(kFailAfterMs);
    ended.fetch_add(1);
  });
  ASSERT_TRUE(target.Create(0));

  CEvent aDone, bDone;
  std::atomic<bool> aResult{false}, bResult{false};
  LambdaThread callerA([&](LambdaThread&) {
    aResult = target.Create(0);
    aDone.Set();
  });
  LambdaThread callerB([&](LambdaThread&) {
    bResult = target.Create(0);
    bDone.Set();
  });
  ASSERT_TRUE(callerA.Create(0));
  // The first thread was asked to stop: A holds its handle and will join it.
  ASSERT_EQ(stopping.Wait(kFailAfterMs), Platform::kWaitObject0);
  ASSERT_TRUE(callerB.Create(0));
  ASSERT_EQ(bDone.Wait(kFailAfterMs), Platform::kWaitObject0);
  EXPECT_TRUE(bResult);
  EXPECT_EQ(ended, 0);

  endGate.Set();
  ASSERT_EQ(aDone.Wait(kFailAfterMs), Platform::kWaitObject0);
  EXPECT_TRUE(aResult);
  EXPECT_EQ(ended, 2);  // the first thread and B's
  target.Terminate();
  EXPECT_EQ(ended, 3);
}

TEST(Thread, SuspendAndResumeReportThePreviousCount) {
  CEventManual gate;
  LambdaThread thread([&](LambdaThread&) { gate.Wait(kFailAfterMs); });
  ASSERT_TRUE(thread.Create(0));
  const std::vector<std::pair<bool, std::uint32_t>> steps = {
      {true, 0}, {true, 1}, {false, 2}, {false, 1}, {false, 0}};
  for (const auto& [suspend, previous] : steps) EXPECT_EQ(suspend ? thread.Suspend() : thread.Resume(), previous);
  gate.Set();
  thread.Terminate();
}

// --- The body: callback or ThreadProc ----------------------------------------

// Records which body ran and when it is destroyed.
class ProbeCallback : public Base::Template::function_callback_v {
 public:
  ProbeCallback(std::atomic<int>& calls, std::atomic<int>& destroyed, CEventManual* gate = nullptr)
      : calls_(calls), destroyed_(destroyed), gate_(gate) {}
  ~ProbeCallback() override { destroyed_.fetch_add(1); }
  void invoke() override {
    if (gate_) gate_->Wait(kFailAfterMs);
    // Reads the object after the wait: it must still be alive.
    calls_.fetch_add(1);
  }

 private:
  std::atomic<int>& calls_;
  std::atomic<int>& destroyed_;
  CEventManual* gate_;
};

class ProcCounter : public CThread {
 public:
  ~ProcCounter() override { Terminate(); }
  void ThreadProc() override { procCalls.fetch_add(1); }
  std::atomic<int> procCalls{0};
};

TEST(Thread, TheCallbackReplacesThreadProcAsTheBody) {
  enum class Start { CreateOnly, StartCallback, SetCallbackThenCreate, StartWithEmptyHolder };
  struct Case {
    const char* name;
    Start start;
    int callbackCalls;
    int procCalls;
  };
  const std::vector<Case> cases = {
      {"no callback", Start::CreateOnly, 0, 1},
      {"StartCallback", Start::StartCallback, 1, 0},
      {"SetCallback, then Create", Start::SetCallbackThenCreate, 1, 0},
      {"empty holder", Start::StartWithEmptyHolder, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> calls{0};
    std::atomic<int> destroyed{0};
    {
      ProcCounter thread;
      Holder holder(new ProbeCallback(calls, destroyed));
      switch (c.start) {
        case Start::CreateOnly: ASSERT_TRUE(thread.Create(0)); break;
        case Start::StartCallback: ASSERT_TRUE(thread.StartCallback(holder, 0)); break;
        case Start::SetCallbackThenCreate:
          thread.SetCallback(holder);
          ASSERT_TRUE(thread.Create(0));
          break;
        case Start::StartWithEmptyHolder: ASSERT_TRUE(thread.StartCallback(Holder(), 0)); break;
      }
      thread.Terminate();
      EXPECT_EQ(calls, c.callbackCalls);
      EXPECT_EQ(thread.procCalls, c.procCalls);
      holder.release();
      // The thread's holder still shares it when it was stored.
      EXPECT_EQ(destroyed, c.start == Start::CreateOnly || c.start == Start::StartWithEmptyHolder ? 1 : 0);
    }
    EXPECT_EQ(destroyed, 1);
  }
}

// The running body stays alive when the stored callback is replaced or the
// caller lets go of its holder; the last holder deletes it afterwards.
TEST(Thread, ARunningCallbackOutlivesItsReplacement) {
  std::atomic<int> firstCalls{0}, secondCalls{0};
  std::atomic<int> firstDestroyed{0}, secondDestroyed{0};
  CEventManual gate;
  ProcCounter thread;
  ASSERT_TRUE(thread.StartCallback(Holder(new ProbeCallback(firstCalls, firstDestroyed, &gate)), 0));
  thread.SetCallback(Holder(new ProbeCallback(secondCalls, secondDestroyed)));
  EXPECT_EQ(firstDestroyed, 0);
  gate.Set();
  thread.Terminate();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(firstDestroyed, 1);
  EXPECT_EQ(secondCalls, 0);

  // The replacement is the body of the next run.
  ASSERT_TRUE(thread.Create(0));
  thread.Terminate();
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(thread.procCalls, 0);
  EXPECT_EQ(secondDestroyed, 0);
}

// The caller's temporary holder is released while the short body ends on
// the thread: the shared count must survive both, so each callback is
// deleted exactly once, when the next one replaces it.
TEST(Thread, ACallbackSharedWithTheCallerIsDeletedExactlyOnce) {
  constexpr int kRuns = 20;
  std::atomic<int> calls{0};
  std::atomic<int> destroyed{0};
  {
    ProcCounter thread;
    for (int run = 0; run < kRuns; ++run) {
      ASSERT_TRUE(thread.StartCallback(Holder(new ProbeCallback(calls, destroyed)), 0));
      thread.Terminate();
      EXPECT_EQ(destroyed, run);
    }
    EXPECT_EQ(calls, kRuns);
  }
  EXPECT_EQ(destroyed, kRuns);
}

// A thread that cannot register ends at once; Create reports the failure
// like a failed start instead of letting the error escape the thread.
TEST(Thread, CreateFailsWhenTheThreadCannotRegister) {
  CThreadManager& manager = CThreadManager::Instance();
  ProcCounter thread;
  manager.SetLimitForTesting(0);
  const bool created = thread.Create(0);
  manager.SetLimitForTesting(CThreadManager::kMaxThreads);
  EXPECT_FALSE(created);
  EXPECT_EQ(thread.GetId(), 0u);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.procCalls, 0);

  ASSERT_TRUE(thread.Create(0));
  thread.Terminate();
  EXPECT_EQ(thread.procCalls, 1);
}

}  // namespace
}  // namespace Tsumiki::Testing
