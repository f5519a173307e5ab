// Values kept per thread, keyed by the calling thread's identifier, and the
// process-wide manager that knows every such value.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>

#include "base/thread/critical_section.h"
#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

class ThreadLocalBase {
 public:
  virtual void ReleaseCurrentThread() = 0;
  virtual void ReleaseAll() = 0;
  virtual void SetDetached(bool detached) = 0;
  virtual ~ThreadLocalBase() = default;
};

class ThreadLocalManager {
 public:
  static ThreadLocalManager& Instance();
  ThreadLocalManager();

  void Add(ThreadLocalBase* value);
  void Remove(ThreadLocalBase* value);
  // Start-up callback: values registered so far no longer touch the manager
  // when they are destroyed, and the manager lets go of them.
  void DetachAll();

 private:
  std::list<ThreadLocalBase*> values_;
  CCriticalSection lock_;
};

template <typename T>
class ThreadLocal : public ThreadLocalBase {
 public:
  ThreadLocal() { ThreadLocalManager::Instance().Add(this); }
  ~ThreadLocal() override {
    ReleaseAll();
    if (!detached_) ThreadLocalManager::Instance().Remove(this);
  }

  void Set(const T& value) {
    CCriticalLock lock(&lock_);
    const std::uint32_t id = Platform::GetCurrentThreadId();
    for (auto& entry : entries_) {
      if (entry.first == id) {
        *entry.second = value;
        return;
      }
    }
    entries_.emplace_back(id, std::make_unique<T>(value));
  }

  // The caller's value, or null when the caller has none.
  T* Get() {
    CCriticalLock lock(&lock_);
    const std::uint32_t id = Platform::GetCurrentThreadId();
    for (auto& entry : entries_)
      if (entry.first == id) return entry.second.get();
    return nullptr;
  }

  void ReleaseCurrentThread() override {
    CCriticalLock lock(&lock_);
    const std::uint32_t id = Platform::GetCurrentThreadId();
    entries_.remove_if([id](const auto& entry) { return entry.first == id; });
  }

  void ReleaseAll() override {
    CCriticalLock lock(&lock_);
    entries_.clear();
  }

  void SetDetached(bool detached) override { detached_ = detached; }

 private:
  std::list<std::pair<std::uint32_t, std::unique_ptr<T>>> entries_;
  std::atomic<bool> detached_{false};
  CCriticalSection lock_;
};

}  // namespace Tsumiki::Base::Thread
