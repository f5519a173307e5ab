// Synchronisation primitives with Win32 meaning: recursive critical
// sections, auto- and manual-reset events, waits and thread identity.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace Tsumiki::Platform {

enum : std::uint32_t {
  kWaitObject0 = 0,
  kWaitAbandoned = 0x80,
  kWaitTimeout = 0x102,
  kWaitFailed = 0xFFFFFFFF,
  kInfinite = 0xFFFFFFFF,
};

// A recursive critical section (InitializeCriticalSection and friends).
Handle CreateCriticalSection();
void EnterCriticalSection(Handle section);
void LeaveCriticalSection(Handle section);
void DeleteCriticalSection(Handle section);

// CreateEventA with no name; null with the last error on failure.
Handle CreateEvent(bool manualReset, bool initiallySignaled);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// WaitForSingleObject on an event, thread or mutex handle.
std::uint32_t WaitForObject(Handle object, std::uint32_t milliseconds);
// CloseHandle for event, thread and mutex handles.
bool CloseHandle(Handle object);

std::uint32_t GetCurrentThreadId();

}  // namespace Tsumiki::Platform
