// The process-wide allocator manager behind the program's operator new and
// delete: it serialises every allocation and release and hands them to the
// default allocator. It is created by the first allocation and torn down by
// the first release after the last framework module's exit hook.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/allocator/allocator.h"
#include "base/thread/critical_section.h"

namespace Tsumiki::Base::Allocator {

class CAllocatorManager {
 public:
  CAllocatorManager() = default;
  virtual ~CAllocatorManager() = default;
  CAllocatorManager(const CAllocatorManager&) = delete;
  CAllocatorManager& operator=(const CAllocatorManager&) = delete;

  // Under the section: initialises the default allocator once, then allocates.
  void* Alloc(std::size_t size);
  void _Free(void* pointer);

  // The live manager, or null.
  static CAllocatorManager* Current();
  // The live manager, created (from malloc) when there is none.
  static CAllocatorManager* Obtain();
  // Destroys the live manager if there is one; its memory goes back to free.
  static void Destroy();

 private:
  CAllocator default_;
  bool initialized_ = false;
  Thread::CCriticalSection section_;
};

// Large buffers of the file layer come from the manager directly: null when
// the heap cannot serve the size.
void* AllocateBlock(std::size_t size);
void ReleaseBlock(void* pointer);

// The count of live framework modules. Each module registers during static
// initialisation; its exit hook unregisters and releases a null pointer, so
// that the hook of the last module destroys the manager.
void RegisterModule();
void UnregisterModule();
std::int32_t ModuleCount();
// True once the count has reached 0 after a module registered: every
// release then tears the manager down.
bool ProgramEnding();

// True when the program's operator new and delete are the framework's
// (builds with a sanitizer keep the sanitizer's own).
bool OperatorNewReplaced();
void NoteOperatorNewReplaced();

}  // namespace Tsumiki::Base::Allocator
