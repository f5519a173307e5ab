/*
 * Builds the process-wide arena in static storage on the first Obtain and registers its
 * destruction at exit. The constructor mallocs the arena. It then links one free-area node, taken
 * from the small allocator, that spans the arena between the head and tail sentinels. The
 * destructor compares the sum of the free areas with the arena size and shows any difference in a
 * message box. It then returns the nodes to the small allocator and frees the arena.
 */
#include "base/allocator/fixed_allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dialog.h"

namespace Tsumiki::Base::Allocator {

namespace {

// Static storage, for the same reason as the pool's.
alignas(CFixedAllocator) unsigned char arenaStorage[sizeof(CFixedAllocator)];
CFixedAllocator* arena = nullptr;
bool arenaMade = false;

void DestroyArena() {
  CFixedAllocator* going = arena;
  arena = nullptr;
  if (going) going->~CFixedAllocator();
}

}  // namespace

CFixedAllocator::CFixedAllocator(IAllocator* small) : small_(small) {
  // The sentinels are linked to each other first, so the list is valid and empty even when either
  // allocation below fails.
  head_.next = &tail_;
  tail_.previous = &head_;
  arena_ = static_cast<unsigned char*>(std::malloc(std::size_t{arenaSize_} + 1));
  if (!arena_) return;
  std::memset(arena_, 0, arenaSize_);
  auto* whole = small_ ? static_cast<FreeArea*>(small_->Alloc(sizeof(FreeArea))) : nullptr;
  if (!whole) return;  // no node: the arena then has no free area to report
  *whole = FreeArea{&head_, &tail_, arena_, arenaSize_};
  head_.next = whole;
  tail_.previous = whole;
}

CFixedAllocator::~CFixedAllocator() {
  if (!arena_) return;
  const std::uint32_t free = FreeBytes();
  // With no node in the list, FreeBytes is 0 and all 16777216 bytes are reported as leaked.
  if (free != arenaSize_) {
    char text[64];
    std::snprintf(text, sizeof text, "MemoryLeak!  :  [Size] %d byte", static_cast<int>(arenaSize_ - free));
    Platform::MessageBox(nullptr, text, "CFixedAllocator", Platform::kMbSystemModal | Platform::kMbIconError);
  }
  for (FreeArea* node = head_.next; node != &tail_;) {
    FreeArea* next = node->next;
    small_->Free(node);
    node = next;
  }
  head_.next = &tail_;
  tail_.previous = &head_;
  std::free(arena_);
  arena_ = nullptr;
}

std::uint32_t CFixedAllocator::FreeBytes() const {
  std::uint32_t sum = 0;
  for (const FreeArea* node = head_.next; node != &tail_; node = node->next) sum += node->size;
  return sum;
}

CFixedAllocator* CFixedAllocator::Obtain(IAllocator* small) {
  if (!arenaMade) {
    arenaMade = true;
    arena = new (arenaStorage) CFixedAllocator(small);
    // The pool's atexit hook was registered earlier and atexit runs hooks in reverse order, so the
    // arena goes first while the pool that owns its nodes still exists.
    std::atexit(&DestroyArena);
  }
  return arena;
}

CFixedAllocator* CFixedAllocator::Existing() { return arena; }

}  // namespace Tsumiki::Base::Allocator
