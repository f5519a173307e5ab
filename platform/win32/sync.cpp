/*
 * Provides critical sections, events, waits and handle closing over the Win32 primitives. A
 * critical section handle is a heap-allocated CRITICAL_SECTION owned by the caller: enter and
 * leave it in pairs, then pass it to DeleteCriticalSection, which uninitialises and frees it.
 */
#include "platform/sync.h"

#include <new>

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

Handle CreateCriticalSection() {
  // nothrow turns an allocation failure into a null handle with an out-of-memory error instead of
  // an exception.
  CRITICAL_SECTION* section = new (std::nothrow) CRITICAL_SECTION;
  if (!section) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ::InitializeCriticalSection(section);
  return section;
}

void EnterCriticalSection(Handle section) { ::EnterCriticalSection(static_cast<CRITICAL_SECTION*>(section)); }
void LeaveCriticalSection(Handle section) { ::LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(section)); }

void DeleteCriticalSection(Handle section) {
  // A null handle is ignored.
  if (!section) return;
  ::DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(section));
  delete static_cast<CRITICAL_SECTION*>(section);
}

Handle CreateEvent(bool manualReset, bool initiallySignaled) {
  // An unnamed event with default security.
  return ::CreateEventA(nullptr, manualReset, initiallySignaled, nullptr);
}

bool SetEvent(Handle event) { return ::SetEvent(event) != FALSE; }
bool ResetEvent(Handle event) { return ::ResetEvent(event) != FALSE; }

// Returns the raw wait result, such as kWaitObject0 or kWaitTimeout.
std::uint32_t WaitForObject(Handle object, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(object, milliseconds);
}

bool CloseHandle(Handle object) { return ::CloseHandle(object) != FALSE; }

std::uint32_t GetCurrentThreadId() { return ::GetCurrentThreadId(); }

}  // namespace Tsumiki::Platform
