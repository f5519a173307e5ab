// The thread manager's list, its limit, TerminateAll and WaitAll. Each test
// uses a manager of its own (shutdown never ends on one), with stand-in
// threads or real workers that register themselves with it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/thread/event.h"
#include "base/thread/thread.h"
#include "base/thread/thread_interface.h"
#include "base/thread/thread_manager.h"
#include "platform/sync.h"
#include "tests/unit/thread_test_support.h"

namespace Tsumiki::Testing {
namespace {

using Base::Thread::CEvent;
using Base::Thread::CThread;
using Base::Thread::CThreadManager;
using Base::Thread::IThread;

// A listed thread that only records stop requests.
class StandInThread : public IThread {
 public:
  explicit StandInThread(std::uint32_t id) : id_(id) {}
  void ThreadProc() override {}
  bool Create(std::int32_t) override { return false; }
  void Terminate() override {}
  void RequestStop() override {
    requests.fetch_add(1);
    stopRequested.Set();
  }
  std::uint32_t Suspend() override { return 0; }
  std::uint32_t Resume() override { return 0; }
  // Reads as running only until the first stop request.
  bool IsRunning() override { return requests == 0; }
  std::int32_t GetPriority() override { return 0; }
  bool SetPriority(std::int32_t) override { return false; }
  std::uint32_t GetId() override { return id_; }
  // Never sleeps and never reports a stop.
  std::uint32_t WaitStop(std::uint32_t) override { return Platform::kWaitTimeout; }

  std::atomic<int> requests{0};
  CEvent stopRequested;

 private:
  const std::uint32_t id_;
};

// An identifier no thread has.
constexpr std::uint32_t kOtherId = CThread::kNoThreadId;

// TerminateAll asks every listed thread to stop (each of which here leaves
// the list when asked) and returns once only the caller, or nobody, is left.
// A second call returns false at once and asks nobody.
TEST(ThreadManager, TerminateAllStopsEveryoneButTheCallerOnce) {
  struct Case {
    const char* name;
    std::vector<bool> listedIsCaller;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"only the caller", {true}},
      {"one other", {false}},
      {"the caller and another", {true, false}},
      {"two others", {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CThreadManager manager;
    std::vector<std::unique_ptr<StandInThread>> listed;
    std::vector<std::unique_ptr<LambdaThread>> helpers;
    for (bool isCaller : c.listedIsCaller) {
      listed.push_back(std::make_unique<StandInThread>(isCaller ? Platform::GetCurrentThreadId() : kOtherId));
      StandInThread* thread = listed.back().get();
      manager.Register(thread);
      // The caller's own entry gets no helper: nobody removes it, so TerminateAll must return
      // while it is still listed.
      if (isCaller) continue;
      helpers.push_back(std::make_unique<LambdaThread>([&manager, thread](LambdaThread&) {
        thread->stopRequested.Wait(kFailAfterMs);
        manager.Unregister(thread);
      }));
      ASSERT_TRUE(helpers.back()->Create(0));
    }

    EXPECT_TRUE(manager.TerminateAll());
    // True when any entry is not the caller; for example, {true} gives false and {true, false}
    // gives true.
    const bool othersListed = c.listedIsCaller.size() > 1 || (c.listedIsCaller.size() == 1 && !c.listedIsCaller[0]);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.listedIsCaller[i]) {
        EXPECT_TRUE(manager.IsRegistered(listed[i].get()));
        // The caller's entry is asked to stop only when others were listed too, so "only the
        // caller" expects no request and "the caller and another" expects one.
        EXPECT_EQ(listed[i]->requests > 0, othersListed);
      } else {
        EXPECT_FALSE(manager.IsRegistered(listed[i].get()));
        EXPECT_GT(listed[i]->requests, 0);
      }
    }

    // Listed after the first TerminateAll. The second call must return false without asking it to
    // stop.
    StandInThread late(kOtherId);
    manager.Register(&late);
    EXPECT_FALSE(manager.TerminateAll());
    EXPECT_EQ(late.requests, 0);
    for (auto& helper : helpers) helper->Terminate();
  }
}

// Real workers that poll IsRunning, one of them without ever sleeping.
class ListedWorker : public CThread {
 public:
  ListedWorker(CThreadManager& manager, bool sleeps) : manager_(manager), sleeps_(sleeps) {}
  // Joins the thread if the test left it running.
  ~ListedWorker() override { Terminate(); }
  void ThreadProc() override {
    // Registers from its own thread, then signals registered.
    manager_.Register(this);
    registered.Set();
    // A sleeping worker wakes early from WaitStop on the stop request; the other spins on
    // IsRunning alone.
    while (IsRunning())
      if (sleeps_) WaitStop(kFailAfterMs);
    // Set before Unregister, so it is already true once TerminateAll sees the worker gone.
    finished = true;
    manager_.Unregister(this);
  }
  CEvent registered;
  std::atomic<bool> finished{false};

 private:
  CThreadManager& manager_;
  const bool sleeps_;
};

TEST(ThreadManager, TerminateAllReturnsAfterPollingWorkersEnded) {
  CThreadManager manager;
  std::vector<std::unique_ptr<ListedWorker>> workers;
  for (bool sleeps : {true, true, false}) {
    workers.push_back(std::make_unique<ListedWorker>(manager, sleeps));
    ASSERT_TRUE(workers.back()->Create(0));
    // Waiting here means all three workers are listed before TerminateAll runs.
    ASSERT_EQ(workers.back()->registered.Wait(kFailAfterMs), Platform::kWaitObject0);
  }
  EXPECT_TRUE(manager.TerminateAll());
  for (auto& worker : workers) {
    EXPECT_TRUE(worker->finished);
    EXPECT_FALSE(manager.IsRegistered(worker.get()));
  }
  EXPECT_FALSE(manager.TerminateAll());
}

TEST(ThreadManager, WaitAllReturnsOnceTheListIsEmpty) {
  CThreadManager manager;
  manager.WaitAll();  // nothing listed: at once

  StandInThread first(kOtherId), second(kOtherId);
  manager.Register(&first);
  manager.Register(&second);
  std::atomic<int> removed{0};
  // Each increment comes before its Unregister, so when WaitAll returns on the empty list, removed
  // already reads 2.
  LambdaThread remover([&](LambdaThread&) {
    for (StandInThread* thread : {&first, &second}) {
      removed.fetch_add(1);
      manager.Unregister(thread);
    }
  });
  ASSERT_TRUE(remover.Create(0));
  manager.WaitAll();
  EXPECT_EQ(removed, 2);
  EXPECT_FALSE(manager.IsRegistered(&second));
  remover.Terminate();
}

TEST(ThreadManager, UnregisterRemovesOneEntryAtATime) {
  CThreadManager manager;
  StandInThread thread(kOtherId), stranger(kOtherId);
  manager.Register(&thread);
  // A second Register adds a second entry rather than being ignored.
  manager.Register(&thread);
  // Unregistering a thread that is not listed changes nothing.
  manager.Unregister(&stranger);
  manager.Unregister(&thread);
  EXPECT_TRUE(manager.IsRegistered(&thread));
  manager.Unregister(&thread);
  EXPECT_FALSE(manager.IsRegistered(&thread));
}

TEST(ThreadManager, RegisteringBeyondTheLimitThrowsAndChangesNothing) {
  CThreadManager manager;
  // Two entries fit, so the third Register goes past the limit.
  manager.SetLimitForTesting(2);
  StandInThread first(1), second(2), third(3);
  manager.Register(&first);
  manager.Register(&second);
  try {
    manager.Register(&third);
    ADD_FAILURE() << "no length error";
  } catch (const std::length_error& error) {
    // Expects a std::length_error with exactly this message.
    EXPECT_STREQ(error.what(), "list<T> too long");
  }
  EXPECT_TRUE(manager.IsRegistered(&first));
  EXPECT_TRUE(manager.IsRegistered(&second));
  EXPECT_FALSE(manager.IsRegistered(&third));

  // Freeing one entry makes room for the third again.
  manager.Unregister(&first);
  manager.Register(&third);
  EXPECT_TRUE(manager.IsRegistered(&third));
}

}  // namespace
}  // namespace Tsumiki::Testing
