// Threads through the C runtime's _beginthreadex, so the runtime's per-thread
// data is set up for the routine; the rest are the plain Win32 calls.
#include "platform/thread.h"

#include <process.h>

#include <cerrno>
#include <new>

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

namespace {

struct StartRecord {
  ThreadRoutine routine;
  void* argument;
};

unsigned __stdcall Trampoline(void* raw) {
  const StartRecord start = *static_cast<StartRecord*>(raw);
  delete static_cast<StartRecord*>(raw);
  start.routine(start.argument);
  return 0;
}

}  // namespace

Handle StartThread(ThreadRoutine routine, void* argument, std::uint32_t stackSize, bool suspended,
                   std::uint32_t& id) {
  if (!routine) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  StartRecord* start = new (std::nothrow) StartRecord{routine, argument};
  if (!start) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  unsigned threadId = 0;
  ::SetLastError(ERROR_SUCCESS);
  const std::uintptr_t thread =
      _beginthreadex(nullptr, stackSize, &Trampoline, start, suspended ? CREATE_SUSPENDED : 0, &threadId);
  if (thread == 0) {
    // The runtime keeps CreateThread's error; its own checks only set errno.
    DWORD error = ::GetLastError();
    if (error == ERROR_SUCCESS) error = errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY;
    delete start;
    ::SetLastError(error);
    return nullptr;
  }
  id = threadId;
  return reinterpret_cast<HANDLE>(thread);
}

std::uint32_t SuspendThread(Handle thread) { return ::SuspendThread(thread); }
std::uint32_t ResumeThread(Handle thread) { return ::ResumeThread(thread); }

std::int32_t GetThreadPriority(Handle thread) { return ::GetThreadPriority(thread); }
bool SetThreadPriority(Handle thread, std::int32_t priority) { return ::SetThreadPriority(thread, priority) != FALSE; }

}  // namespace Tsumiki::Platform
