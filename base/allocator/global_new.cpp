// The program-wide operator new and delete: every allocation of the program
// passes through the allocator manager. All forms live in this one unit, so
// the linker takes them together or not at all.
#include <cstdlib>
#include <new>

#include "base/allocator/allocator_manager.h"

namespace {

using Tsumiki::Base::Allocator::AllocateBlock;
using Tsumiki::Base::Allocator::ReleaseBlock;

void* AllocateOrNull(std::size_t size) {
  // A request of 0 bytes still gets a block of its own.
  return AllocateBlock(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = AllocateOrNull(size);
  if (!block) throw std::bad_alloc();
  return block;
}

struct Replaced {
  Replaced() { Tsumiki::Base::Allocator::NoteOperatorNewReplaced(); }
} replaced;

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }

void operator delete(void* pointer) noexcept { ReleaseBlock(pointer); }
void operator delete[](void* pointer) noexcept { ReleaseBlock(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { ReleaseBlock(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { ReleaseBlock(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { ReleaseBlock(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { ReleaseBlock(pointer); }
