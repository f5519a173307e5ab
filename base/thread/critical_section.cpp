#include "base/thread/critical_section.h"

#include "base/appframe/debug_print.h"
#include "platform/sync.h"

namespace Tsumiki::Base::Thread {

using AppFrame::DebugPrint;

CCriticalSection::CCriticalSection() : section_(Platform::CreateCriticalSection()) {}

void CCriticalSection::Enter() {
  Platform::EnterCriticalSection(section_);
  ++enterCount_;
}

void CCriticalSection::Leave() {
  if (enterCount_ == 0) {
    DebugPrint("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    return;
  }
  --enterCount_;
  Platform::LeaveCriticalSection(section_);
}

CCriticalSection::~CCriticalSection() {
  if (enterCount_ > 0) {
    DebugPrint("CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。");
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
