// A counting, re-entrant critical section and its scoped lock. Misuse
// (leaving what was not entered, destroying while entered) is reported to
// the debug output and repaired; it is never fatal.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace Tsumiki::Base::Thread {

class ICriticalSection {
 public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual ~ICriticalSection() = default;
};

class CCriticalSection : public ICriticalSection {
 public:
  CCriticalSection();
  void Enter() override;
  void Leave() override;
  ~CCriticalSection() override;

  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

 private:
  Platform::Handle section_;
  // Touched only by the owner while inside.
  std::int32_t enterCount_ = 0;
  // The thread inside (0 when none), so a Leave from any other thread is
  // told apart from a balanced one and cannot release the owner's hold.
  std::atomic<std::uint32_t> owner_{0};
};

class CCriticalLock {
 public:
  explicit CCriticalLock(ICriticalSection* section);
  virtual void Enter();
  virtual void Leave();
  virtual ~CCriticalLock();

  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

 private:
  ICriticalSection* section_;
  std::int32_t enterCount_ = 0;
};

}  // namespace Tsumiki::Base::Thread
