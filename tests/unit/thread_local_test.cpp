// Per-thread values and the manager that detaches them at start-up.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/appframe/callback_registry.h"
#include "base/thread/event.h"
#include "base/thread/thread_local.h"
#include "platform/sync.h"
#include "tests/unit/thread_test_support.h"

namespace Tsumiki::Testing {
namespace {

using Base::Thread::CEvent;
using Base::Thread::CEventManual;
using Base::Thread::ThreadLocal;
using Base::Thread::ThreadLocalBase;
using Base::Thread::ThreadLocalManager;

// Two threads live at the same time (so their identifiers differ), each
// with a value of its own beside the main thread's; one releases its own.
TEST(ThreadLocal, EachThreadSeesOnlyItsOwnValue) {
  constexpr int kThreads = 2;
  ThreadLocal<int> value;
  EXPECT_EQ(value.Get(), nullptr);
  value.Set(1);
  int* mine = value.Get();
  ASSERT_NE(mine, nullptr);
  value.Set(2);
  EXPECT_EQ(value.Get(), mine);  // overwritten in place
  EXPECT_EQ(*mine, 2);

  struct Seen {
    bool emptyAtStart = false;
    int afterOthersSet = 0;
    bool emptyAfterRelease = false;
  };
  std::vector<Seen> seen(kThreads);
  std::atomic<int> haveSet{0};
  CEvent allSet;
  CEventManual gate;
  std::vector<std::unique_ptr<LambdaThread>> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.push_back(std::make_unique<LambdaThread>([&, i](LambdaThread&) {
      seen[i].emptyAtStart = value.Get() == nullptr;
      value.Set(100 + i);
      if (++haveSet == kThreads) allSet.Set();
      gate.Wait(kFailAfterMs);
      seen[i].afterOthersSet = value.Get() ? *value.Get() : -1;
      if (i == 0) {
        value.ReleaseCurrentThread();
        seen[i].emptyAfterRelease = value.Get() == nullptr;
      }
    }));
    ASSERT_TRUE(threads.back()->Create(0));
  }
  ASSERT_EQ(allSet.Wait(kFailAfterMs), Platform::kWaitObject0);
  value.Set(3);
  gate.Set();
  for (auto& thread : threads) thread->Terminate();

  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen[i].emptyAtStart);
    EXPECT_EQ(seen[i].afterOthersSet, 100 + i);
  }
  EXPECT_TRUE(seen[0].emptyAfterRelease);
  ASSERT_NE(value.Get(), nullptr);
  EXPECT_EQ(*value.Get(), 3);

  value.ReleaseAll();
  EXPECT_EQ(value.Get(), nullptr);
}

class SpyValue : public ThreadLocalBase {
 public:
  void ReleaseCurrentThread() override {}
  void ReleaseAll() override {}
  void SetDetached(bool detached) override {
    ++detachCalls;
    this->detached = detached;
  }
  int detachCalls = 0;
  bool detached = false;
};

// The manager adds its start-up callback when it is built; running the
// start-up list detaches what is registered by then, and the manager keeps
// no pointer to it afterwards.
TEST(ThreadLocalManager, StartUpDetachesTheValuesRegisteredSoFar) {
  ThreadLocalManager manager;
  SpyValue before;
  manager.Add(&before);
  Base::AppFrame::CAppCallbackRegistry::Instance().RunStartupCallbacks();
  EXPECT_TRUE(before.detached);
  EXPECT_EQ(before.detachCalls, 1);

  SpyValue after;
  manager.Add(&after);
  manager.DetachAll();
  EXPECT_EQ(before.detachCalls, 1);
  EXPECT_EQ(after.detachCalls, 1);
  EXPECT_TRUE(after.detached);
}

}  // namespace
}  // namespace Tsumiki::Testing
