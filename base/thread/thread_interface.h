// The operations every framework thread offers; CThread implements them.
#pragma once

#include <cstdint>

namespace Tsumiki::Base::Thread {

// The thread operations that CThread implements: ThreadProc is the body, Create starts it with a
// priority, RequestStop and Terminate end it, and WaitStop lets the body sleep until a stop is
// requested.
class IThread {
 public:
  virtual void ThreadProc() = 0;
  virtual bool Create(std::int32_t priority) = 0;
  virtual void Terminate() = 0;
  virtual void RequestStop() = 0;
  virtual std::uint32_t Suspend() = 0;
  virtual std::uint32_t Resume() = 0;
  virtual bool IsRunning() = 0;
  virtual std::int32_t GetPriority() = 0;
  virtual bool SetPriority(std::int32_t priority) = 0;
  virtual std::uint32_t GetId() = 0;
  virtual std::uint32_t WaitStop(std::uint32_t milliseconds) = 0;
  virtual ~IThread() = default;
};

}  // namespace Tsumiki::Base::Thread
