// Threads with Win32 meaning: start with a stack size request, optionally
// suspended; suspend and resume counts; priorities; the handle is waitable
// with WaitForObject and closed with CloseHandle (platform/sync.h).
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace Tsumiki::Platform {

// The body of a thread. The thread ends with exit code 0 when it returns.
using ThreadRoutine = void (*)(void* argument);

// THREAD_PRIORITY_* values.
enum : std::int32_t {
  kThreadPriorityIdle = -15,
  kThreadPriorityLowest = -2,
  kThreadPriorityBelowNormal = -1,
  kThreadPriorityNormal = 0,
  kThreadPriorityAboveNormal = 1,
  kThreadPriorityHighest = 2,
  kThreadPriorityTimeCritical = 15,
  kThreadPriorityErrorReturn = 0x7FFFFFFF,
};

// What SuspendThread and ResumeThread answer on failure.
constexpr std::uint32_t kSuspendCountFailed = 0xFFFFFFFF;

// Starts `routine(argument)` on a new thread whose stack is `stackSize`
// bytes (0: the default). With `suspended` the routine does not run until
// ResumeThread brings the suspend count to 0. Returns the thread handle and
// sets `id` to the thread's identifier (as GetCurrentThreadId reports it on
// that thread); null with the last error when no thread could be started.
Handle StartThread(ThreadRoutine routine, void* argument, std::uint32_t stackSize, bool suspended,
                   std::uint32_t& id);

// The previous suspend count, or kSuspendCountFailed (last error set).
std::uint32_t SuspendThread(Handle thread);
std::uint32_t ResumeThread(Handle thread);

// The thread's priority, or kThreadPriorityErrorReturn (last error set).
std::int32_t GetThreadPriority(Handle thread);
// Accepts the THREAD_PRIORITY_* values above; anything else fails with
// kErrorInvalidParameter.
bool SetThreadPriority(Handle thread, std::int32_t priority);

}  // namespace Tsumiki::Platform
