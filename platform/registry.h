// The registry, read only: RegOpenKeyExA / RegQueryValueExA / RegCloseKey.
// Names and string data are CP932. The native backend serves a registry file
// in the registry editor's export format (see the README); the Win32 backend
// the system's registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Tsumiki::Platform {

// The predefined keys that keys are opened under.
enum class RegistryRoot { kCurrentUser, kLocalMachine };

// Access rights of a key (REGSAM). Only reading is offered.
enum : std::uint32_t {
  kKeyQueryValue = 0x0001,
  kKeyRead = 0x20019,        // KEY_READ
  kKeyWow64_64Key = 0x0100,  // the 64-bit view, on 64-bit Windows
  kKeyWow64_32Key = 0x0200,  // the 32-bit view
};

// Value types (REG_*).
enum : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

// Opens `subKey` of `root` (an empty sub-key opens the root itself). Returns
// the key, or null with the last error: kErrorFileNotFound for a missing key,
// kErrorAccessDenied for an access the registry does not grant.
Handle OpenRegistryKey(RegistryRoot root, const std::string& subKey, std::uint32_t access);

// The type and data of a value ("" names the key's default value). `size`
// gives the buffer's size and returns the data's size; a null `data` asks
// for the type and size only. A string's size counts its terminating zero.
// False with the last error: kErrorFileNotFound for a missing value,
// kErrorMoreData (and the needed size) when the buffer is too small.
bool QueryRegistryValue(Handle key, const std::string& name, std::uint32_t& type, void* data,
                        std::uint32_t& size);

bool CloseRegistryKey(Handle key);

// What the last reading of the registry on this thread found wrong (the
// native registry file's syntax errors, one line of text each), handed out
// once; always empty with the system's registry. The platform layer reports
// nothing itself: the framework passes these texts on to its debug output.
std::vector<std::string> TakeRegistryDiagnostics();

}  // namespace Tsumiki::Platform
