// The native registry: a text file in the registry editor's export format
// ("Windows Registry Editor Version 5.00" or "REGEDIT4", [HKEY_...\...]
// sections, "Name"="text" with \\ and \" escapes, @ for the default value,
// dword:, hex: and hex(n): data, "Name"=- and [-key] removals), UTF-8, read
// only. Its path is TSUMIKI_REGISTRY, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/tsumiki/registry.reg; a missing file is an
// empty registry. The Shell Folders values Desktop, AppData and Programs have
// defaults from the host's folders unless the file sets them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tsumiki::Platform::Posix {

// A value as RegQueryValueExA hands it out: strings in CP932 with their
// terminating zero, dwords as 4 little-endian bytes.
struct RegistryValue {
  std::uint32_t type = 0;
  std::string data;
};

// Values of one key by folded name (see FoldRegistryName).
using RegistryValues = std::map<std::string, RegistryValue>;

// Keys by folded full path ("HKEY_CURRENT_USER\SOFTWARE\..."). A key exists
// when it has a section of its own or lies above one.
class RegistryTree {
 public:
  RegistryValues& Key(const std::string& foldedPath) { return keys_[foldedPath]; }
  // Removes the key and every key below it.
  void RemoveKey(const std::string& foldedPath);
  bool Exists(const std::string& foldedPath) const;
  // The key's values; null when the key has none of its own.
  const RegistryValues* Values(const std::string& foldedPath) const;

 private:
  std::map<std::string, RegistryValues> keys_;
};

// Key and value names compare without regard to ASCII case, as on Windows.
std::string FoldRegistryName(const std::string& utf8);

// Reads registry editor text (UTF-8) into `tree` up to its first syntax error.
// Each problem adds one line to `diagnostics` (UTF-8), naming `source` and the
// line number.
void ParseRegistryText(const std::string& text, const std::string& source, RegistryTree& tree,
                       std::vector<std::string>& diagnostics);

// The registry as the programs see it: the defaults, then the registry file.
RegistryTree LoadRegistry(std::vector<std::string>& diagnostics);

}  // namespace Tsumiki::Platform::Posix
