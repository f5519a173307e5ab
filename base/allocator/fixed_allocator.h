// A 16 MiB arena with a list of free areas whose nodes come from the block
// pool. Nothing is served from it; at program exit a shortfall of its free
// areas is reported as a leak.
#pragma once

#include <cstdint>

#include "base/allocator/allocator_interface.h"

namespace Tsumiki::Base::Allocator {

class CFixedAllocator : public IAllocator {
 public:
  static constexpr std::uint32_t kArenaSize = 0x1000000;
  static constexpr std::uint32_t kLargeRequest = 409600;

  explicit CFixedAllocator(IAllocator* small);
  ~CFixedAllocator() override;
  CFixedAllocator(const CFixedAllocator&) = delete;
  CFixedAllocator& operator=(const CFixedAllocator&) = delete;

  void Initialize() override {}
  void* Alloc(std::size_t) override { return nullptr; }
  bool Free(void*) override { return false; }

  // The process-wide arena, made by the default allocator's first
  // Initialize and destroyed at program exit (before the pool).
  static CFixedAllocator* Obtain(IAllocator* small);
  static CFixedAllocator* Existing();

  // Bytes held for the arena (its size plus one), 0 without one.
  std::uint32_t StorageSize() const { return arena_ ? arenaSize_ + 1 : 0; }
  // The sum of the free areas' sizes.
  std::uint32_t FreeBytes() const;

 private:
  // 16 bytes on the 32-bit target, as the pool's blocks expect.
  struct FreeArea {
    FreeArea* previous;
    FreeArea* next;
    unsigned char* start;
    std::uint32_t size;
  };
  static_assert(sizeof(FreeArea) <= 32, "a free-area node must fit a pool block");

  IAllocator* small_;
  std::uint32_t arenaSize_ = kArenaSize;
  std::uint32_t largeRequest_ = kLargeRequest;
  unsigned char* arena_ = nullptr;
  FreeArea head_{};
  FreeArea tail_{};
};

}  // namespace Tsumiki::Base::Allocator
