/*
 * Implements the block pool: one zeroed buffer of 8192 strides of 33 bytes. Each stride is a
 * 32-byte block followed by a flag byte that is nonzero while the block is handed out. Alloc scans
 * for the first clear flag and sets it. Free clears the flag of a block start inside the buffer.
 * The destructor reports each flag still set before freeing the buffer. The single pool is
 * placement-built in static storage on the first Obtain and destroyed by an atexit hook.
 */
#include "base/allocator/fixed_size_pool_allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dialog.h"

namespace Tsumiki::Base::Allocator {

namespace {

// The pool lives in static storage: it is made from inside the allocator
// manager, where an operator new would come back to the manager.
alignas(CFixedSizePoolAllocator) unsigned char poolStorage[sizeof(CFixedSizePoolAllocator)];
CFixedSizePoolAllocator* pool = nullptr;
bool poolMade = false;

void DestroyPool() {
  CFixedSizePoolAllocator* going = pool;
  pool = nullptr;
  if (going) going->~CFixedSizePoolAllocator();
}

}  // namespace

CFixedSizePoolAllocator::CFixedSizePoolAllocator() {
  // 8192 blocks of 33 bytes come to 270336 bytes; calloc leaves every flag at 0, so the pool
  // starts with all blocks free.
  const std::size_t bytes = std::size_t{blockCount_} * (blockSize_ + 1);
  storage_ = static_cast<unsigned char*>(std::calloc(bytes, 1));
}

CFixedSizePoolAllocator::~CFixedSizePoolAllocator() {
  if (!storage_) return;
  for (std::uint32_t i = 0; i < blockCount_; ++i) {
    unsigned char* block = storage_ + std::size_t{i} * (blockSize_ + 1);
    if (block[blockSize_] == 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "MemoryLeak!  :  0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(block)));
    Platform::MessageBox(nullptr, text, "CFixedSizePoolAllocator", Platform::kMbSystemModal | Platform::kMbIconError);
  }
  std::free(storage_);
  storage_ = nullptr;
}

void* CFixedSizePoolAllocator::Alloc(std::size_t) {
  // When calloc failed, every request gets null.
  if (!storage_) return nullptr;
  for (std::uint32_t i = 0; i < blockCount_; ++i) {
    unsigned char* block = storage_ + std::size_t{i} * (blockSize_ + 1);
    if (block[blockSize_] == 0) {
      block[blockSize_] = 1;
      return block;
    }
  }
  return nullptr;
}

bool CFixedSizePoolAllocator::Free(void* pointer) {
  if (!storage_) return false;
  // A null pointer counts as owned and released, and nothing changes.
  if (!pointer) return true;
  const auto* bytes = static_cast<unsigned char*>(pointer);
  const std::size_t stride = blockSize_ + 1;
  // A pointer outside the buffer returns false, so callers can tell blocks that are not the pool's
  // apart.
  if (bytes < storage_ || bytes >= storage_ + stride * blockCount_) return false;
  const std::size_t offset = static_cast<std::size_t>(bytes - storage_);
  // Only the start of a block is one of ours; anything else is not released.
  if (offset % stride != 0) return false;
  storage_[offset + blockSize_] = 0;
  return true;
}

CFixedSizePoolAllocator* CFixedSizePoolAllocator::Obtain() {
  // poolMade stays true after DestroyPool, so an Obtain after exit returns null rather than
  // rebuilding the pool.
  if (!poolMade) {
    poolMade = true;
    pool = new (poolStorage) CFixedSizePoolAllocator;
    std::atexit(&DestroyPool);
  }
  return pool;
}

CFixedSizePoolAllocator* CFixedSizePoolAllocator::Existing() { return pool; }

std::uint32_t CFixedSizePoolAllocator::StorageSize() const {
  return storage_ ? blockCount_ * (blockSize_ + 1) : 0;
}

std::uint32_t CFixedSizePoolAllocator::BlocksInUse() const {
  if (!storage_) return 0;
  std::uint32_t used = 0;
  // Each nonzero flag adds 1 through the conversion of the comparison to an integer.
  for (std::uint32_t i = 0; i < blockCount_; ++i) used += storage_[std::size_t{i} * (blockSize_ + 1) + blockSize_] != 0;
  return used;
}

}  // namespace Tsumiki::Base::Allocator
