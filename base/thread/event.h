// Auto-reset (CEvent) and manual-reset (CEventManual) events with a flag that
// remembers the last Set or Reset.
#pragma once

#include <cstdint>

#include "base/thread/critical_section.h"
#include "platform/types.h"

namespace Tsumiki::Base::Thread {

class IEvent {
 public:
  virtual void Set() = 0;
  virtual void Reset() = 0;
  virtual std::uint32_t Wait(std::uint32_t milliseconds) = 0;
  virtual bool IsSignaled() = 0;
  virtual ~IEvent() = default;
  virtual Platform::Handle GetHandle() = 0;
};

class CEvent : public IEvent {
 public:
  CEvent();
  void Set() override;
  void Reset() override;
  // The system wait result; Platform::kInfinite milliseconds waits forever.
  std::uint32_t Wait(std::uint32_t milliseconds) override;
  bool IsSignaled() override;
  ~CEvent() override;
  Platform::Handle GetHandle() override;
  virtual bool Create();
  virtual void Close();

  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

 protected:
  bool CreateWithReset(bool manualReset);

 private:
  Platform::Handle handle_ = nullptr;
  bool signaled_ = false;
  CCriticalSection flagLock_;
};

class CEventManual : public CEvent {
 public:
  CEventManual();
  bool Create() override;
  ~CEventManual() override;
};

}  // namespace Tsumiki::Base::Thread
