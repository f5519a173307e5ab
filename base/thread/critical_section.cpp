/*
 * Wraps a platform critical section with an entry count and an owner thread, so that a Leave from
 * a thread that never entered, or a destruction while held, is caught and reported. CCriticalLock
 * counts its own entries and leaves each one when it is destroyed.
 */
#include "base/thread/critical_section.h"

#include "base/appframe/debug_print.h"
#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

using AppFrame::DebugPrint;

CCriticalSection::CCriticalSection() : section_(Platform::CreateCriticalSection()) {}

void CCriticalSection::Enter() {
  Platform::EnterCriticalSection(section_);
  // Only the first entry records the owner; nested entries by the same thread only raise the
  // count.
  if (enterCount_++ == 0) owner_ = Platform::GetCurrentThreadId();
}

void CCriticalSection::Leave() {
  // Not entered by this thread: nothing of the section is this thread's to leave.
  if (owner_ != Platform::GetCurrentThreadId()) {
    DebugPrint("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    return;
  }
  // The owner is cleared before the platform leave, because a thread that enters right afterwards
  // sets its own identifier, and clearing later would erase it.
  if (--enterCount_ == 0) owner_ = 0;
  Platform::LeaveCriticalSection(section_);
}

CCriticalSection::~CCriticalSection() {
  const std::uint32_t owner = owner_;
  if (owner != 0) {
    DebugPrint("CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。");
    // Only the owner can leave it; another thread's hold cannot be undone.
    if (owner == Platform::GetCurrentThreadId())
      for (std::int32_t i = enterCount_; i > 0; --i) Leave();
  }
  Platform::DeleteCriticalSection(section_);
}

CCriticalLock::CCriticalLock(ICriticalSection* section) : section_(section) {
  if (!section_) DebugPrint("CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。");
  Enter();
}

void CCriticalLock::Enter() {
  if (section_) section_->Enter();
  // The count rises even with a null section, so Leave and the destructor stay balanced with
  // Enter.
  ++enterCount_;
}

void CCriticalLock::Leave() {
  if (enterCount_ == 0) {
    DebugPrint("CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。");
    return;
  }
  --enterCount_;
  if (section_) section_->Leave();
}

CCriticalLock::~CCriticalLock() {
  while (enterCount_ > 0) Leave();
}

}  // namespace Tsumiki::Base::Thread
