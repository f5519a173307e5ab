// Helpers for the threading tests: a thread whose body is a lambda, and a
// capture of the framework's debug texts.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/appframe/debug_print.h"
#include "base/thread/thread.h"

namespace Tsumiki::Testing {

// An upper bound for waits that end at once when the code is right; it only
// keeps a faulty build from hanging.
constexpr std::uint32_t kFailAfterMs = 10000;

// A CThread whose ThreadProc runs a lambda given the thread itself.
class LambdaThread : public Base::Thread::CThread {
 public:
  using Body = std::function<void(LambdaThread&)>;
  LambdaThread() = default;
  explicit LambdaThread(Body body) : body_(std::move(body)) {}
  ~LambdaThread() override { Terminate(); }
  // Only between runs: the body is read on the thread.
  void SetBody(Body body) { body_ = std::move(body); }
  void ThreadProc() override {
    if (body_) body_(*this);
  }

 private:
  Body body_;
};

// Collects every text sent to DebugPrint while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    Take();
    Base::AppFrame::SetDebugSinkForTesting(&Collect);
  }
  ~DebugCapture() { Base::AppFrame::SetDebugSinkForTesting(nullptr); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(Mutex());
    std::vector<std::string> texts;
    texts.swap(Texts());
    return texts;
  }

 private:
  static void Collect(const std::string& text) {
    std::lock_guard<std::mutex> lock(Mutex());
    Texts().push_back(text);
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
};

}  // namespace Tsumiki::Testing
