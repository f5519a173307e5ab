/*
 * Reads a file's attributes and writes them back with the hidden bit added, failing when either
 * the read or the write fails.
 */
#include "base/auxiliary/hidden_attribute.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/types.h"

namespace Tsumiki::Base::Auxiliary {

bool AddHiddenAttribute(const std::string& path) {
  const std::uint32_t attributes = Platform::GetFileAttributes(path);
  return attributes != Platform::kInvalidAttributes &&
         Platform::SetFileAttributes(path, attributes | Platform::kAttributeHidden);
}

}  // namespace Tsumiki::Base::Auxiliary
