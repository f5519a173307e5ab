/*
 * Implements the default allocator over malloc and free. Initialize obtains the process-wide block
 * pool, initialises it, and builds the arena over it when the pool exists.
 */
#include "base/allocator/allocator.h"

#include <cstdlib>

#include "base/allocator/fixed_allocator.h"
#include "base/allocator/fixed_size_pool_allocator.h"

namespace Tsumiki::Base::Allocator {

void CAllocator::Initialize() {
  CFixedSizePoolAllocator* pool = CFixedSizePoolAllocator::Obtain();
  if (!pool) return;
  pool->Initialize();
  // The arena takes its free-area nodes from the pool, so the pool must be obtained first.
  if (CFixedAllocator* arena = CFixedAllocator::Obtain(pool)) arena->Initialize();
}

void* CAllocator::Alloc(std::size_t size) { return std::malloc(size); }

bool CAllocator::Free(void* pointer) {
  std::free(pointer);
  return true;
}

}  // namespace Tsumiki::Base::Allocator
