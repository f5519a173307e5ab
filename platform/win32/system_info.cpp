/*
 * Asks kernel32 at run time for two functions that older Windows versions lack. IsOwnProcessWow64
 * returns false both when the function is missing and when its call fails.
 */
#include "platform/system_info.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

bool GetNativeProcessorArchitecture(std::uint16_t& architecture) {
  // Looked up by name: Windows 2000 lacks it.
  using NativeSystemInfo = void(WINAPI*)(LPSYSTEM_INFO);
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  FARPROC found = kernel ? ::GetProcAddress(kernel, "GetNativeSystemInfo") : nullptr;
  if (!found) return false;
  SYSTEM_INFO info = {};
  reinterpret_cast<NativeSystemInfo>(reinterpret_cast<void*>(found))(&info);
  // This field gives the machine's own architecture, also for a 32-bit process under WOW64.
  architecture = info.wProcessorArchitecture;
  return true;
}

bool IsOwnProcessWow64() {
  using IsWow64 = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = ::GetModuleHandleA("kernel32");
  FARPROC found = kernel ? ::GetProcAddress(kernel, "IsWow64Process") : nullptr;
  if (!found) return false;
  BOOL wow64 = FALSE;
  if (!reinterpret_cast<IsWow64>(reinterpret_cast<void*>(found))(::GetCurrentProcess(), &wow64)) return false;
  // Only an exact TRUE counts.
  return wow64 == TRUE;
}

}  // namespace Tsumiki::Platform
