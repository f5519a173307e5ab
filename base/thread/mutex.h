// A named mutex that the creating thread owns, reporting whether the name was
// taken already (setup uses it to see that the game runs).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::Thread {

class CMutex {
 public:
  CMutex() = default;
  // 0: the system refused the name or could not create the mutex;
  // 1: a new mutex, owned by the calling thread;
  // 2: the name existed already (the handle is kept, not owned).
  // A mutex held from an earlier Create is closed first.
  virtual int Create(const std::string& name);
  // Waits on the mutex with a time-out in milliseconds; nothing without one.
  virtual void Wait(std::uint32_t milliseconds);
  // Releases (failing silently when not owned) and closes the mutex.
  virtual void Close();
  virtual ~CMutex();

  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

 private:
  Platform::Handle handle_ = nullptr;
};

}  // namespace Tsumiki::Base::Thread
