// The copy that serves reads of archive members from memory.
#pragma once

#include <cstddef>

namespace Tsumiki::Base::File {

// The compiler's memcpy: measured (bench/pak_bench) at least as fast as a
// hand-written SSE streaming copy for the sizes the readers serve.
void BlockCopy(void* destination, const void* source, std::size_t size);

}  // namespace Tsumiki::Base::File
