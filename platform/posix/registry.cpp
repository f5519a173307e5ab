#include "platform/registry.h"

#include <cstring>

#include "platform/posix/error.h"
#include "platform/posix/host_path.h"
#include "platform/posix/registry_file.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// The registry file is read only: reading access and the view flags.
constexpr std::uint32_t kGrantedAccess = kKeyRead | kKeyWow64_64Key | kKeyWow64_32Key;

// An open key holds its values as they were when it was opened.
struct OpenKey {
  RegistryValues values;
};

thread_local std::vector<std::string> pendingDiagnostics;

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// CP932 for the framework; a diagnostic that does not convert (a host path
// in another encoding) keeps its ASCII and shows "?" for the rest.
std::string DiagnosticText(const std::string& utf8) {
  if (std::optional<std::string> converted = Utf8ToCp932(utf8)) return *converted;
  std::string ascii;
  for (char c : utf8) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return ascii;
}

// The folded full path of a sub-key, read as Windows reads it: a leading
// backslash is a bad path; empty parts (doubled or trailing backslashes)
// are skipped.
bool FullKeyPath(RegistryRoot root, const std::string& subKeyUtf8, std::string& folded) {
  if (!subKeyUtf8.empty() && subKeyUtf8[0] == '\\') return FailWith(kErrorBadPathname);
  std::string path = RootName(root);
  size_t start = 0;
  while (start < subKeyUtf8.size()) {
    size_t end = subKeyUtf8.find('\\', start);
    if (end == std::string::npos) end = subKeyUtf8.size();
    if (end > start) path += "\\" + subKeyUtf8.substr(start, end - start);
    start = end + 1;
  }
  folded = FoldRegistryName(path);
  return true;
}

}  // namespace

Handle OpenRegistryKey(RegistryRoot root, const std::string& subKey, std::uint32_t access) {
  if (access & ~kGrantedAccess) {
    FailWith(kErrorAccessDenied);
    return nullptr;
  }
  if (subKey.find('\0') != std::string::npos) {
    FailWith(kErrorInvalidParameter);
    return nullptr;
  }
  std::optional<std::string> utf8 = Cp932ToUtf8(subKey);
  if (!utf8) {
    FailWith(kErrorFileNotFound);
    return nullptr;
  }
  std::string path;
  if (!FullKeyPath(root, *utf8, path)) return nullptr;
  std::vector<std::string> diagnostics;
  RegistryTree tree = LoadRegistry(diagnostics);
  pendingDiagnostics.clear();
  for (const std::string& diagnostic : diagnostics) pendingDiagnostics.push_back(DiagnosticText(diagnostic));
  if (!tree.Exists(path)) {
    FailWith(kErrorFileNotFound);
    return nullptr;
  }
  OpenKey* key = new OpenKey;
  if (const RegistryValues* values = tree.Values(path)) key->values = *values;
  SetLastError(kErrorSuccess);
  return key;
}

bool QueryRegistryValue(Handle key, const std::string& name, std::uint32_t& type, void* data,
                        std::uint32_t& size) {
  if (!key) return FailWith(kErrorInvalidHandle);
  if (name.find('\0') != std::string::npos) return FailWith(kErrorInvalidParameter);
  std::optional<std::string> utf8 = Cp932ToUtf8(name);
  if (!utf8) return FailWith(kErrorFileNotFound);
  const RegistryValues& values = static_cast<OpenKey*>(key)->values;
  auto found = values.find(FoldRegistryName(*utf8));
  if (found == values.end()) return FailWith(kErrorFileNotFound);
  const RegistryValue& value = found->second;
  const std::uint32_t needed = static_cast<std::uint32_t>(value.data.size());
  type = value.type;
  if (!data) {
    size = needed;
    return true;
  }
  if (size < needed) {
    size = needed;
    return FailWith(kErrorMoreData);
  }
  if (needed) std::memcpy(data, value.data.data(), needed);
  size = needed;
  return true;
}

bool CloseRegistryKey(Handle key) {
  if (!key) return FailWith(kErrorInvalidHandle);
  delete static_cast<OpenKey*>(key);
  return true;
}

std::vector<std::string> TakeRegistryDiagnostics() {
  std::vector<std::string> taken;
  taken.swap(pendingDiagnostics);
  return taken;
}

}  // namespace Tsumiki::Platform
