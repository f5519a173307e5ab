// The allocator interface of the framework's allocator layer.
#pragma once

#include <cstddef>

namespace Tsumiki::Base::Allocator {

class IAllocator {
 public:
  virtual void Initialize() = 0;
  // A block of at least `size` bytes, or null.
  virtual void* Alloc(std::size_t size) = 0;
  // True when the block belonged to this allocator (and is released).
  virtual bool Free(void* pointer) = 0;
  virtual ~IAllocator() = default;
};

}  // namespace Tsumiki::Base::Allocator
