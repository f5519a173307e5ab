// The allocator layer: the manager behind operator new and delete, the block
// pool and the arena it sets up, and the end-of-program teardown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/allocator/allocator_manager.h"
#include "base/allocator/fixed_allocator.h"
#include "base/allocator/fixed_size_pool_allocator.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace {

namespace Allocator = Tsumiki::Base::Allocator;
namespace Platform = Tsumiki::Platform;
using Allocator::CAllocatorManager;
using Allocator::CFixedAllocator;
using Allocator::CFixedSizePoolAllocator;
using Tsumiki::Testing::ChildResult;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::RunChild;
using Tsumiki::Testing::TempTree;

// Builds with a sanitizer keep the sanitizer's operator new.
#define SKIP_WITHOUT_REPLACED_NEW() \
  if (!Allocator::OperatorNewReplaced()) GTEST_SKIP() << "operator new is the sanitizer's in this build"

TEST(AllocatorManager, FirstAllocationSetUpManagerPoolAndArena) {
  SKIP_WITHOUT_REPLACED_NEW();
  // The runner allocated long before this test: everything is in place.
  EXPECT_NE(CAllocatorManager::Current(), nullptr);
  EXPECT_GE(Allocator::ModuleCount(), 1);
  CFixedSizePoolAllocator* pool = CFixedSizePoolAllocator::Existing();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->StorageSize(), 0x42000u);
  CFixedAllocator* arena = CFixedAllocator::Existing();
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(arena->StorageSize(), 0x1000001u);
  // The arena's one free area covers it whole; its node is the pool's only block.
  EXPECT_EQ(arena->FreeBytes(), 0x1000000u);
  EXPECT_EQ(pool->BlocksInUse(), 1u);
}

TEST(AllocatorManager, ServesEveryFormOfNewAndDelete) {
  SKIP_WITHOUT_REPLACED_NEW();
  auto* one = new int(7);
  auto* many = new int[1000]();
  auto* none = new (std::nothrow) char[0];
  auto* empty = ::operator new(0);
  ASSERT_NE(none, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(static_cast<void*>(none), empty);  // a block of its own even for 0 bytes
  many[999] = *one;
  EXPECT_EQ(many[999], 7);
  delete one;
  delete[] many;
  delete[] none;
  ::operator delete(empty);
  ::operator delete(nullptr);  // a null release is harmless
  EXPECT_NE(CAllocatorManager::Current(), nullptr);
}

TEST(AllocatorManager, SerialisesAllocationsFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      std::vector<std::unique_ptr<std::string>> held;
      for (int i = 0; i < 4000; ++i) {
        held.push_back(std::make_unique<std::string>(static_cast<size_t>(i % 97 + 1), static_cast<char>('a' + t)));
        if (i % 3 == 0) held.erase(held.begin() + static_cast<long>(held.size() / 2));
      }
      for (const auto& text : held)
        if (text->find_first_not_of(static_cast<char>('a' + t)) != std::string::npos) ++failures[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(FixedSizePoolAllocator, HandsOutBlocksInAddressOrder) {
  CFixedSizePoolAllocator pool;
  ASSERT_EQ(pool.StorageSize(), 0x42000u);
  auto* first = static_cast<unsigned char*>(pool.Alloc(32));
  auto* second = static_cast<unsigned char*>(pool.Alloc(32));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first + 33);  // each block is followed by its in-use byte

  int outside = 0;
  struct Case {
    const char* what;
    void* pointer;
    bool result;
  };
  const std::vector<Case> cases = {
      {"null", nullptr, true},
      {"outside the storage", &outside, false},
      {"inside a block", first + 1, false},
      {"the in-use byte", first + 32, false},
      {"one past the storage", first + 0x42000, false},
      {"a block", first, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pool.Free(c.pointer), c.result);
  }
  EXPECT_EQ(pool.BlocksInUse(), 1u);
  EXPECT_EQ(pool.Alloc(32), first);  // the first free block again

  // Exhaustion, then every block back.
  std::vector<void*> blocks = {first, second};
  while (void* block = pool.Alloc(1)) blocks.push_back(block);
  EXPECT_EQ(blocks.size(), CFixedSizePoolAllocator::kBlockCount);
  for (void* block : blocks) EXPECT_TRUE(pool.Free(block));
  EXPECT_EQ(pool.BlocksInUse(), 0u);
}

// Child modes: the boxes shown at the end of the program go to a file, one
// line per box, instead of the screen.
// The file is opened while the program runs: the boxes come after the
// program's static objects (and the native path conversion) are gone.
Platform::Handle boxLog = nullptr;
void SetBoxLog(const std::string& path) {
  boxLog = Platform::CreateFile(path, Platform::kGenericWrite, Platform::kShareRead, Platform::kCreateAlways, 0);
}
int RecordBox(Platform::WindowHandle, const std::string& text, const std::string& caption, std::uint32_t style) {
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%s|%s|%X\n", caption.c_str(), text.c_str(), style);
  std::uint32_t written = 0;
  if (boxLog && length > 0) Platform::WriteFile(boxLog, line, static_cast<std::uint32_t>(length), written);
  return Platform::kIdOk;
}

int FreeEverything(const std::vector<std::string>& arguments, std::vector<std::string>&) {
  SetBoxLog(arguments.at(0));
  Platform::SetMessageBoxAnswerer(RecordBox);
  std::vector<std::string> texts(1000, std::string(100, 'x'));
  auto* array = new double[5000];
  delete[] array;
  return 0;
}

int LeakPoolBlock(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  SetBoxLog(arguments.at(0));
  Platform::SetMessageBoxAnswerer(RecordBox);
  void* block = CFixedSizePoolAllocator::Existing()->Alloc(32);
  char address[32];
  std::snprintf(address, sizeof address, "%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(block)));
  records.push_back(address);
  return 0;
}

int TeardownCycle(const std::vector<std::string>&, std::vector<std::string>& records) {
  // States are kept in plain storage while the module count is 0: any
  // allocation or release in between would create or destroy a manager.
  bool present[5];
  auto* early = new std::string(64, 'e');
  present[0] = CAllocatorManager::Current() != nullptr;
  // The last module's exit hook, ahead of time.
  Allocator::UnregisterModule();
  ::operator delete(nullptr);
  present[1] = CAllocatorManager::Current() != nullptr;
  delete early;  // released without a manager
  present[2] = CAllocatorManager::Current() != nullptr;
  // Called directly: a new-expression paired with its delete may be elided.
  void* later = ::operator new(sizeof(int));
  present[3] = CAllocatorManager::Current() != nullptr;
  ::operator delete(later);
  present[4] = CAllocatorManager::Current() != nullptr;
  Allocator::RegisterModule();
  const char* steps[5] = {"start", "after the hook", "after a release", "after new", "after delete"};
  for (int i = 0; i < 5; ++i) records.push_back(std::string(steps[i]) + (present[i] ? " present" : " absent"));
  return 0;
}

[[maybe_unused]] const bool registered = Tsumiki::Testing::RegisterChildMode("allocator-free-all", FreeEverything) &&
                                         Tsumiki::Testing::RegisterChildMode("allocator-pool-leak", LeakPoolBlock) &&
                                         Tsumiki::Testing::RegisterChildMode("allocator-teardown", TeardownCycle);

TEST(AllocatorTeardown, ProgramThatFreesEverythingShowsNoBox) {
  SKIP_WITHOUT_REPLACED_NEW();
  TempTree tree;
  const std::string log = tree.Path("boxes.txt");
  ChildResult child = RunChild("allocator-free-all", "\"" + log + "\"");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  EXPECT_EQ(ReadFileBytes(log), "");
}

TEST(AllocatorTeardown, LeakedPoolBlockIsReportedAtTheEnd) {
  SKIP_WITHOUT_REPLACED_NEW();
  TempTree tree;
  const std::string log = tree.Path("boxes.txt");
  ChildResult child = RunChild("allocator-pool-leak", "\"" + log + "\"");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  ASSERT_EQ(child.records.size(), 1u);
  EXPECT_EQ(ReadFileBytes(log), "CFixedSizePoolAllocator|MemoryLeak!  :  0x" + child.records[0] + "|1010\n");
}

TEST(AllocatorTeardown, LastModuleHookDestroysTheManagerAndNewMakesAnother) {
  SKIP_WITHOUT_REPLACED_NEW();
  ChildResult child = RunChild("allocator-teardown", "");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  const std::vector<std::string> expected = {"start present", "after the hook absent", "after a release absent",
                                             "after new present", "after delete absent"};
  EXPECT_EQ(child.records, expected);
}

}  // namespace
