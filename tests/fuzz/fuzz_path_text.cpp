// The path text functions on arbitrary byte strings (split at the first
// zero byte into a path and a base).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/auxiliary/path_text.h"
#include "base/file/pak_format.h"

using namespace Tsumiki::Base::Auxiliary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const std::string path = bytes.substr(0, zero);
  const std::string base = zero == std::string::npos ? std::string() : bytes.substr(zero + 1);
  ToLowerText(path);
  ToUpperText(path);
  ToSlashes(ToBackslashes(path));
  CollapseBackslashes(path);
  IsAbsolutePath(path);
  GetParentDirectory(path);
  std::string a, b;
  SplitNameExtension(path, a, b);
  SplitDirectoryFile(path, a, b);
  GetRelativePath(path, base);
  GetDriveRoot(path);
  TextToInt(path);
  if (IsAbsolutePath(path)) FullPath(path);
  Tsumiki::Base::File::Pak::SingleMemberArchivePath(path);
  return 0;
}
