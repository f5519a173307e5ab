/*
 * Opens, reads and closes registry keys under one of two roots. The registry returns its error
 * codes instead of setting them, so each result is copied into the thread's last error and callers
 * read failures as elsewhere. Names holding a zero byte are refused before any call.
 */
#include "platform/registry.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

namespace {

// Any root other than kLocalMachine maps to the current user's hive.
HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// The registry functions return their error instead of setting it.
bool Succeeded(LONG result) {
  if (result == ERROR_SUCCESS) return true;
  ::SetLastError(static_cast<DWORD>(result));
  return false;
}

}  // namespace

Handle OpenRegistryKey(RegistryRoot root, const std::string& subKey, std::uint32_t access) {
  // A zero byte would cut the name short and open a different key.
  if (subKey.find('\0') != std::string::npos) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HKEY key = nullptr;
  if (!Succeeded(::RegOpenKeyExA(RootKey(root), subKey.c_str(), 0, access, &key))) return nullptr;
  return key;
}

bool QueryRegistryValue(Handle key, const std::string& name, std::uint32_t& type, void* data,
                        std::uint32_t& size) {
  if (name.find('\0') != std::string::npos) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD valueType = 0;
  // size goes in as the buffer's capacity and comes back as the value's byte length, also when the
  // buffer is too small, so the caller can resize and retry.
  DWORD valueSize = size;
  LONG result = ::RegQueryValueExA(static_cast<HKEY>(key), name.c_str(), nullptr, &valueType,
                                   static_cast<BYTE*>(data), &valueSize);
  // Type and size are written back even on failure.
  type = valueType;
  size = valueSize;
  return Succeeded(result);
}

bool CloseRegistryKey(Handle key) { return Succeeded(::RegCloseKey(static_cast<HKEY>(key))); }

// No diagnostics are gathered here; always empty.
std::vector<std::string> TakeRegistryDiagnostics() { return {}; }

}  // namespace Tsumiki::Platform
