/*
 * Win32 backends for drive type, free disk space, the OS version and the local time. Each fills an
 * out parameter and returns false on failure; only GetOSVersionInfo resets its parameter first,
 * the others leave it as it was. The free-space and version calls try a richer form before an
 * older one.
 */
#include "platform/system.h"

#include <cstring>

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

unsigned GetDriveType(const std::string& root) { return ::GetDriveTypeA(root.c_str()); }

bool GetDiskFreeSpace(const std::string& path, std::uint64_t& freeBytes) {
  // Looked up by name: the first Windows 95 lacks it.
  using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  FARPROC found = kernel ? ::GetProcAddress(kernel, "GetDiskFreeSpaceExA") : nullptr;
  if (found) {
    auto freeSpaceEx = reinterpret_cast<FreeSpaceEx>(reinterpret_cast<void*>(found));
    ULARGE_INTEGER forCaller, total, free;
    if (!freeSpaceEx(path.c_str(), &forCaller, &total, &free)) return false;
    // The first output is the space open to the calling user, which under disk quotas can be less
    // than the volume's whole free space.
    freeBytes = forCaller.QuadPart;
    return true;
  }
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!::GetDiskFreeSpaceA(path.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return false;
  // In 64 bits: the product passes 4 GiB on any disk of that size.
  freeBytes = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
  return true;
}

bool GetOSVersionInfo(OSVersionInfo& info) {
  info = OSVersionInfo();
  OSVERSIONINFOEXA extended = {};
  extended.dwOSVersionInfoSize = sizeof extended;
  // Tries the larger structure first; where GetVersionExA refuses its size the else branch runs,
  // and the service-pack numbers keep the zeros of the reset.
  if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    info.extended = true;
    info.servicePackMajor = extended.wServicePackMajor;
    info.servicePackMinor = extended.wServicePackMinor;
  } else {
    OSVERSIONINFOA plain = {};
    plain.dwOSVersionInfoSize = sizeof plain;
    if (!::GetVersionExA(&plain)) return false;
    // The plain structure is the leading part of the extended one, so the lines below read the
    // shared fields from one place.
    std::memcpy(&extended, &plain, sizeof plain);
  }
  info.platformId = extended.dwPlatformId;
  info.major = extended.dwMajorVersion;
  info.minor = extended.dwMinorVersion;
  info.build = extended.dwBuildNumber;
  // strnlen stops at the array's end if the text has no terminator.
  info.servicePack.assign(extended.szCSDVersion, ::strnlen(extended.szCSDVersion, sizeof extended.szCSDVersion));
  return true;
}

bool GetLocalTimeNow(std::tm& local) {
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  // The C runtime's localtime keeps its result per thread.
  std::tm* converted = std::localtime(&now);
  if (!converted) return false;
  // Copied out so the caller's value does not change with the next localtime call on this thread.
  local = *converted;
  return true;
}

}  // namespace Tsumiki::Platform
