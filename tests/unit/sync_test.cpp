// Critical sections, scoped locks, events and the singleton pattern.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/singleton.h"
#include "platform/sync.h"
#include "tests/unit/thread_test_support.h"

namespace Tsumiki::Testing {
namespace {

using Base::Thread::CCriticalLock;
using Base::Thread::CCriticalSection;
using Base::Thread::CEvent;
using Base::Thread::CEventManual;

const std::string kSectionLeave = "CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。";
const std::string kSectionDestroyed =
    "CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。";
const std::string kLockNull = "CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。";
const std::string kLockLeave = "CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。";

TEST(CriticalSection, MisuseIsReportedExactlyAndRepaired) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> reports;
  };
  const std::vector<Case> cases = {
      {"balanced re-entry", [] {
         CCriticalSection section;
         section.Enter();
         section.Enter();
         section.Leave();
         section.Leave();
       },
       {}},
      // The count stays at 0: the balanced pair afterwards reports nothing.
      {"leave without enter", [] {
         CCriticalSection section;
         section.Leave();
         section.Enter();
         section.Leave();
       },
       {kSectionLeave}},
      // One report; the destructor's own leaves are balanced, so no leave misuse.
      {"destroyed while entered twice", [] {
         CCriticalSection section;
         section.Enter();
         section.Enter();
       },
       {kSectionDestroyed}},
      // The null lock still counts: one Leave matches the constructor's Enter.
      {"lock on a null section", [] {
         CCriticalLock lock(nullptr);
         lock.Enter();
         lock.Leave();
         lock.Leave();
         lock.Leave();
       },
       {kLockNull, kLockLeave}},
      // The section is left once only, so it never sees a stray Leave.
      {"lock left more often than entered", [] {
         CCriticalSection section;
         CCriticalLock lock(&section);
         lock.Leave();
         lock.Leave();
       },
       {kLockLeave}},
      // Left early by hand and entered twice again: the scope end leaves twice,
      // so the section is destroyed unentered.
      {"lock re-entered after an early leave", [] {
         CCriticalSection section;
         {
           CCriticalLock lock(&section);
           lock.Leave();
           lock.Enter();
           lock.Enter();
         }
       },
       {}},
      // Not left at all by hand: the scope end balances it.
      {"lock entered again and never left", [] {
         CCriticalSection section;
         {
           CCriticalLock lock(&section);
           lock.Enter();
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    c.run();
    EXPECT_EQ(capture.Take(), c.reports);
  }
}

// A Leave from a thread that never entered must not take the owner's hold
// away: the owner's own Leave then balances without a report, and the
// section is free for others afterwards.
TEST(CriticalSection, LeaveFromAnotherThreadLeavesTheOwnersHoldAlone) {
  DebugCapture capture;
  CCriticalSection section;
  section.Enter();

  LambdaThread stranger([&section](LambdaThread&) { section.Leave(); });
  ASSERT_TRUE(stranger.Create(0));
  stranger.Terminate();
  EXPECT_EQ(capture.Take(), std::vector<std::string>{kSectionLeave});

  section.Leave();
  ASSERT_EQ(capture.Take(), std::vector<std::string>{});

  bool entered = false;
  LambdaThread other([&](LambdaThread&) {
    CCriticalLock lock(&section);
    entered = true;
  });
  ASSERT_TRUE(other.Create(0));
  other.Terminate();
  EXPECT_TRUE(entered);
  EXPECT_EQ(capture.Take(), std::vector<std::string>{});
}

// Several threads increment one counter under nested locks; every increment
// must survive (and the sanitizer build sees no race).
TEST(CriticalSection, ExcludesOtherThreadsAcrossNestedEntries) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  CCriticalSection section;
  int counter = 0;
  std::vector<std::unique_ptr<LambdaThread>> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.push_back(std::make_unique<LambdaThread>([&](LambdaThread&) {
      for (int round = 0; round < kRounds; ++round) {
        CCriticalLock outer(&section);
        CCriticalLock inner(&section);
        const int seen = counter;
        counter = seen + 1;
      }
    }));
  }
  for (auto& thread : threads) ASSERT_TRUE(thread->Create(0));
  for (auto& thread : threads) thread->Terminate();
  EXPECT_EQ(counter, kThreads * kRounds);
}

// Each step acts on the event, then checks the flag and a zero-time wait.
TEST(Event, FlagAndWaitFollowSetResetAndCreate) {
  enum class Act { None, Set, Reset, Create };
  struct Step {
    Act act;
    bool flag;
    std::uint32_t autoWait;    // Wait(0) right after, auto-reset event
    std::uint32_t manualWait;  // the same on a manual-reset event
  };
  constexpr std::uint32_t kObject = Platform::kWaitObject0;
  constexpr std::uint32_t kTimeout = Platform::kWaitTimeout;
  const std::vector<Step> steps = {
      {Act::None, false, kTimeout, kTimeout},
      // The probe Wait(0) consumes an auto-reset signal; the flag stays.
      {Act::Set, true, kObject, kObject},
      {Act::None, true, kTimeout, kObject},
      {Act::Reset, false, kTimeout, kTimeout},
      {Act::Set, true, kObject, kObject},
      {Act::Set, true, kObject, kObject},
      {Act::Create, false, kTimeout, kTimeout},
      {Act::Set, true, kObject, kObject},
      // Still manual-reset after Create.
      {Act::None, true, kTimeout, kObject},
  };
  CEvent autoEvent;
  CEventManual manualEvent;
  struct Subject {
    const char* name;
    CEvent& event;
    bool manual;
  };
  for (Subject subject : {Subject{"auto", autoEvent, false}, Subject{"manual", manualEvent, true}}) {
    SCOPED_TRACE(subject.name);
    int index = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(index++);
      switch (step.act) {
        case Act::None: break;
        case Act::Set: subject.event.Set(); break;
        case Act::Reset: subject.event.Reset(); break;
        case Act::Create: ASSERT_TRUE(subject.event.Create()); break;
      }
      EXPECT_EQ(subject.event.IsSignaled(), step.flag);
      EXPECT_EQ(subject.event.Wait(0), subject.manual ? step.manualWait : step.autoWait);
    }
  }
}

TEST(Event, WaitTimesOutAndFailsOnAClosedEvent) {
  CEvent event;
  EXPECT_NE(event.GetHandle(), nullptr);
  EXPECT_EQ(event.Wait(1), Platform::kWaitTimeout);
  event.Close();
  EXPECT_EQ(event.GetHandle(), nullptr);
  EXPECT_EQ(event.Wait(Platform::kInfinite), Platform::kWaitFailed);
  event.Set();  // the flag still follows; there is nothing to signal
  EXPECT_TRUE(event.IsSignaled());
}

// Waiters block on one event. A manual-reset Set releases all of them and
// stays signalled; an auto-reset Set releases one and is consumed by it.
TEST(Event, SetReleasesOneWaiterWhenAutoAndAllWhenManual) {
  constexpr int kWaiters = 3;
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "manual" : "auto");
    std::unique_ptr<CEvent> event = manual ? std::make_unique<CEventManual>() : std::make_unique<CEvent>();
    CEvent progress;
    std::atomic<int> released{0};
    std::atomic<int> waiting{0};
    CEvent allWaiting;
    std::vector<std::unique_ptr<LambdaThread>> waiters;
    for (int i = 0; i < kWaiters; ++i) {
      waiters.push_back(std::make_unique<LambdaThread>([&](LambdaThread&) {
        if (++waiting == kWaiters) allWaiting.Set();
        if (event->Wait(kFailAfterMs) != Platform::kWaitObject0) return;
        ++released;
        progress.Set();
      }));
      ASSERT_TRUE(waiters.back()->Create(0));
    }
    ASSERT_EQ(allWaiting.Wait(kFailAfterMs), Platform::kWaitObject0);

    auto waitForReleased = [&](int count) {
      while (released < count)
        if (progress.Wait(kFailAfterMs) != Platform::kWaitObject0) return false;
      return true;
    };
    event->Set();
    if (manual) {
      EXPECT_TRUE(waitForReleased(kWaiters));
      EXPECT_EQ(event->Wait(0), Platform::kWaitObject0);
    } else {
      // One waiter took the signal, so nothing is left for anyone else.
      ASSERT_TRUE(waitForReleased(1));
      EXPECT_EQ(event->Wait(0), Platform::kWaitTimeout);
      for (int count = 2; count <= kWaiters; ++count) {
        event->Set();
        ASSERT_TRUE(waitForReleased(count));
      }
    }
    for (auto& waiter : waiters) waiter->Terminate();
    EXPECT_EQ(released, kWaiters);
  }
}

struct SingletonProbe {
  SingletonProbe() { ++constructed; }
  static inline std::atomic<int> constructed{0};
};

TEST(Singleton, ConcurrentFirstUseBuildsOneObject) {
  constexpr int kThreads = 6;
  CEventManual go;
  std::vector<SingletonProbe*> seen(kThreads, nullptr);
  std::vector<std::unique_ptr<LambdaThread>> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.push_back(std::make_unique<LambdaThread>([&, i](LambdaThread&) {
      go.Wait(kFailAfterMs);
      seen[i] = &Base::Thread::Singleton<SingletonProbe>::Instance();
    }));
    ASSERT_TRUE(threads.back()->Create(0));
  }
  go.Set();
  for (auto& thread : threads) thread->Terminate();
  EXPECT_EQ(SingletonProbe::constructed, 1);
  for (SingletonProbe* probe : seen) EXPECT_EQ(probe, &Base::Thread::Singleton<SingletonProbe>::Instance());
}

}  // namespace
}  // namespace Tsumiki::Testing
