/*
 * Wraps memcpy, skipping it for a zero size so empty copies may pass null pointers.
 */
#include "base/file/block_copy.h"

#include <cstring>

namespace Tsumiki::Base::File {

void BlockCopy(void* destination, const void* source, std::size_t size) {
  if (size) std::memcpy(destination, source, size);
}

}  // namespace Tsumiki::Base::File
