// The default allocator: the standard library heap. Its first Initialize
// also sets up the process-wide block pool and arena.
#pragma once

#include "base/allocator/allocator_interface.h"

namespace Tsumiki::Base::Allocator {

class CAllocator : public IAllocator {
 public:
  void Initialize() override;
  void* Alloc(std::size_t size) override;
  bool Free(void* pointer) override;
};

}  // namespace Tsumiki::Base::Allocator
