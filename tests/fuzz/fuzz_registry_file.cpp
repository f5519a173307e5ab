// The native registry file's parser on arbitrary text (ASan+UBSan): no
// overrun, and what it keeps can be found and removed by its folded name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/registry_file.h"

namespace {

using Tsumiki::Platform::Posix::FoldRegistryName;
using Tsumiki::Platform::Posix::ParseRegistryText;
using Tsumiki::Platform::Posix::RegistryTree;
using Tsumiki::Platform::Posix::RegistryValues;

// Names are kept folded. Data is what the file says: hex(n) may give a
// string without its zero or a dword of another size, as on Windows, and the
// readers above the seam take that.
void CheckValues(const RegistryValues* values) {
  if (!values) return;
  for (const auto& [name, value] : *values)
    if (name != FoldRegistryName(name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RegistryTree tree;
  std::vector<std::string> diagnostics;
  ParseRegistryText(text, "fuzz.reg", tree, diagnostics);
  for (const std::string& line : diagnostics)
    if (line.empty()) std::abort();
  // The keys the programs open, and the section named by the input's first
  // bracketed line, if any.
  const char* keys[] = {
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\DMM GAMES\\LAUNCHER\\CONTENT\\GP_R4T7W2K9",
      "HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\EXPLORER\\SHELL FOLDERS",
      "HKEY_LOCAL_MACHINE",
  };
  for (const char* key : keys) {
    const std::string folded = FoldRegistryName(key);
    if (tree.Values(folded) && !tree.Exists(folded)) std::abort();
    CheckValues(tree.Values(folded));
  }
  const std::size_t open = text.find('['), close = text.find(']', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) {
    const std::string folded = FoldRegistryName(text.substr(open + 1, close - open - 1));
    CheckValues(tree.Values(folded));
    tree.RemoveKey(folded);
    if (tree.Values(folded)) std::abort();
  }
  return 0;
}
