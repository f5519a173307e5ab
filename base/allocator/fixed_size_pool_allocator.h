// A pool of 8192 blocks of 32 bytes, each followed by its in-use byte.
// Blocks still in use when the pool goes are reported in message boxes.
#pragma once

#include <cstdint>

#include "base/allocator/allocator_interface.h"

namespace Tsumiki::Base::Allocator {

class CFixedSizePoolAllocator : public IAllocator {
 public:
  static constexpr std::uint32_t kBlockSize = 32;
  static constexpr std::uint32_t kBlockCount = 8192;

  CFixedSizePoolAllocator();
  ~CFixedSizePoolAllocator() override;
  CFixedSizePoolAllocator(const CFixedSizePoolAllocator&) = delete;
  CFixedSizePoolAllocator& operator=(const CFixedSizePoolAllocator&) = delete;

  void Initialize() override {}
  // The first free block in address order; the size is not examined.
  void* Alloc(std::size_t size) override;
  bool Free(void* pointer) override;

  // The process-wide pool, created on first use and destroyed at program
  // exit; null before it was made and after it is gone.
  static CFixedSizePoolAllocator* Obtain();
  static CFixedSizePoolAllocator* Existing();

  // Bytes of storage (0 without storage) and blocks in use.
  std::uint32_t StorageSize() const;
  std::uint32_t BlocksInUse() const;

 private:
  std::uint32_t blockSize_ = kBlockSize;
  std::uint32_t blockCount_ = kBlockCount;
  unsigned char* storage_ = nullptr;
};

}  // namespace Tsumiki::Base::Allocator
