/*
 * Keeps the one process-wide allocator manager in an atomic pointer. The first AllocateBlock
 * creates it from malloc, and Destroy tears it down. AllocateBlock and ReleaseBlock route every
 * block to the manager. While the manager itself is being constructed or destroyed they fall back
 * to malloc and free, so operator new and delete calls made inside those steps do not re-enter it.
 * A module counter goes up on each registration and down in each exit hook, and it tells
 * ReleaseBlock when the program is ending so that it destroys the manager.
 */
#include "base/allocator/allocator_manager.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Tsumiki::Base::Allocator {

namespace {

std::atomic<CAllocatorManager*> manager{nullptr};
// Break the recursion of the manager's own construction and destruction:
// while set, operator new and delete go straight to malloc and free.
std::atomic<bool> creating{false};
std::atomic<bool> destroying{false};

std::atomic<std::int32_t> moduleCount{0};
std::atomic<bool> moduleRegistered{false};
std::atomic<bool> operatorNewReplaced{false};

void ModuleExitHook() {
  UnregisterModule();
  ::operator delete(nullptr);
}

// This library is a framework module of its own.
struct AllocatorModule {
  AllocatorModule() {
    RegisterModule();
    std::atexit(&ModuleExitHook);
  }
} allocatorModule;

bool CreatingManager() { return creating.load(std::memory_order_relaxed); }
bool DestroyingManager() { return destroying.load(std::memory_order_relaxed); }

}  // namespace

void* CAllocatorManager::Alloc(std::size_t size) {
  Thread::CCriticalLock lock(&section_);
  // The default allocator is initialised on the first allocation and under the lock, so only one
  // thread runs Initialize.
  if (!initialized_) {
    initialized_ = true;
    default_.Initialize();
  }
  return default_.Alloc(size);
}

void CAllocatorManager::_Free(void* pointer) {
  Thread::CCriticalLock lock(&section_);
  default_.Free(pointer);
}

CAllocatorManager* CAllocatorManager::Current() { return manager.load(std::memory_order_acquire); }

CAllocatorManager* CAllocatorManager::Obtain() {
  CAllocatorManager* current = manager.load(std::memory_order_acquire);
  if (current) return current;
  void* memory = std::malloc(sizeof(CAllocatorManager));
  if (!memory) return nullptr;
  creating.store(true);
  auto* made = new (memory) CAllocatorManager;
  creating.store(false);
  // current is still null here; if the exchange fails, it is loaded with the winner's pointer, and
  // that pointer is returned.
  if (manager.compare_exchange_strong(current, made, std::memory_order_acq_rel)) return made;
  // Another thread made one first: ours goes again.
  destroying.store(true);
  made->~CAllocatorManager();
  destroying.store(false);
  std::free(made);
  return current;
}

void CAllocatorManager::Destroy() {
  // The pointer is taken out before destruction, so a second or concurrent Destroy finds null and
  // returns.
  CAllocatorManager* going = manager.exchange(nullptr, std::memory_order_acq_rel);
  if (!going) return;
  destroying.store(true);
  going->~CAllocatorManager();
  destroying.store(false);
  std::free(going);
}

void* AllocateBlock(std::size_t size) {
  // While the manager is being constructed, its own allocations must not call Obtain, which would
  // start another construction.
  if (CreatingManager()) return std::malloc(size);
  CAllocatorManager* current = CAllocatorManager::Obtain();
  return current ? current->Alloc(size) : nullptr;
}

void ReleaseBlock(void* pointer) {
  if (DestroyingManager()) {
    std::free(pointer);
    return;
  }
  if (CAllocatorManager* current = CAllocatorManager::Current())
    current->_Free(pointer);
  else
    std::free(pointer);  // every block of the manager came from malloc
  // Runs after every release, so once the count has reached 0, each later release destroys the
  // live manager and leaves none.
  if (ProgramEnding()) CAllocatorManager::Destroy();
}

void RegisterModule() {
  moduleCount.fetch_add(1);
  moduleRegistered.store(true);
}

void UnregisterModule() { moduleCount.fetch_sub(1); }

std::int32_t ModuleCount() { return moduleCount.load(); }

bool OperatorNewReplaced() { return operatorNewReplaced.load(); }
void NoteOperatorNewReplaced() { operatorNewReplaced.store(true); }

// The registered flag stops a count of 0 before any module registers from being read as the end of
// the program.
bool ProgramEnding() { return moduleRegistered.load(std::memory_order_relaxed) && moduleCount.load() <= 0; }

}  // namespace Tsumiki::Base::Allocator
