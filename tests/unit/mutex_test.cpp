// Named mutexes: the names the system takes and refuses, ownership within a
// process, and what a second process sees (held, released, abandoned).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/thread/mutex.h"
#include "platform/file.h"
#include "platform/mutex.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "tests/unit/child_process.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki {
namespace {

using Base::Thread::CMutex;

// A name that no other test run on the machine uses at the same time.
std::string UniqueName(const std::string& base) {
  // The thread id and a counter that rises with each call keep the names of one run apart: two
  // calls to UniqueName("new") on one thread end in "-0" and "-1".
  static unsigned counter = 0;
  return "tsumiki-test-" + base + "-" + std::to_string(Platform::GetCurrentThreadId()) + "-" +
         std::to_string(counter++);
}

// A failed attribute query counts as absent, whatever the reason.
bool FileExists(const std::string& path) { return Platform::GetFileAttributes(path) != Platform::kInvalidAttributes; }

bool WriteText(const std::string& path, const std::string& text) {
  // Create-always truncates an older file of the same name, and the result is true only if every
  // byte was written.
  Platform::Handle file = Platform::CreateFile(path, Platform::kGenericWrite, 0, Platform::kCreateAlways, 0x80);
  if (!file) return false;
  std::uint32_t written = 0;
  bool ok = Platform::WriteFile(file, text.data(), static_cast<std::uint32_t>(text.size()), written);
  Platform::CloseFile(file);
  return ok && written == text.size();
}

std::string ReadText(const std::string& path) {
  // One read of at most 64 bytes, enough for a result code or "go"; a failed open or read gives an
  // empty string.
  Platform::Handle file = Platform::CreateFile(path, Platform::kGenericRead, 1, Platform::kOpenExisting, 0x80);
  if (!file) return std::string();
  char buffer[64];
  std::uint32_t got = 0;
  Platform::ReadFile(file, buffer, sizeof buffer, got);
  Platform::CloseFile(file);
  return std::string(buffer, got);
}

// Polls for a file that another process writes; false after 20 seconds.
bool AwaitFile(const std::string& path) {
  // 2000 tries of 10 ms make the 20 seconds. The text is checked as well as the file, because
  // WriteText creates the file before it writes, so an existing but empty file is not yet ready.
  for (int i = 0; i < 2000; ++i) {
    if (FileExists(path) && !ReadText(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Child: CMutex::Create on the name, the result as the record.
int CreateMode(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  // Exit code 2 makes ChildCreate report "child failed".
  if (arguments.empty()) return 2;
  CMutex mutex;
  // The record is Create's result as text, "1", "2" or "0".
  records.push_back(std::to_string(mutex.Create(arguments[0])));
  return 0;
}

// Child: creates and owns the name, writes the result code into the ready
// file, waits for the go file and then ends at once, neither releasing nor
// closing the mutex (as a holder that is killed).
int HoldMode(const std::vector<std::string>& arguments, std::vector<std::string>&) {
  if (arguments.size() < 3) return 2;
  // Asks for ownership; when a handle comes back, the last error is recorded ("0" for a new name,
  // the already-exists code otherwise), and "failed" when none does.
  Platform::Handle mutex = Platform::CreateMutex(true, arguments[0]);
  std::string result = mutex ? std::to_string(Platform::GetLastError()) : "failed";
  // The ready file is written only after the mutex is held, so a parent that sees it knows the
  // name is owned.
  if (!WriteText(arguments[1], result)) return 3;
  // Waits at most 20 seconds for the go file, then ends either way.
  for (int i = 0; i < 2000 && !FileExists(arguments[2]); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // std::_Exit runs no destructors and no exit handlers, so the handle is neither released nor
  // closed by the program itself; the tests at 740 and 752 check what the system then does with
  // it.
  std::_Exit(0);
}

// The mode names must match those given to RunChild and the --tsumiki-child= argument that Holder
// builds.
const bool registered = Testing::RegisterChildMode("mutex-create", CreateMode) &&
                        Testing::RegisterChildMode("mutex-hold", HoldMode);

// Anything but one record from a clean exit becomes "child failed", so a comparison with "1" or
// "2" fails and shows why.
std::string ChildCreate(const std::string& name) {
  Testing::ChildResult child = Testing::RunChild("mutex-create", "\"" + name + "\"");
  if (!child.started || child.exitCode != 0 || child.records.size() != 1) return "child failed";
  return child.records[0];
}

// A child that holds a name until told to end.
class Holder {
 public:
  // The ready and go files take the mutex's name, in the current folder.
  explicit Holder(const std::string& name) {
    const std::string folder = Platform::GetCurrentDirectory();
    ready_ = folder + "\\" + name + ".ready";
    go_ = folder + "\\" + name + ".go";
    // Stale files from an earlier run are removed first; otherwise AwaitFile could read an old
    // result, or the child could see an old go file and end at once.
    Platform::DeleteFile(ready_);
    Platform::DeleteFile(go_);
    // HoldMode receives the quoted name, ready file and go file as its arguments 0 to 2.
    const std::string line = "\"" + Testing::RunnerPath() + "\" --tsumiki-child=mutex-hold " + folder + "\\" +
                             name + ".out \"" + name + "\" \"" + ready_ + "\" \"" + go_ + "\"";
    process_ = Platform::StartProcess(line, std::string());
    // If the child does not start or the ready file does not appear within 20 seconds, result_
    // stays empty and the tests' check for "0" fails.
    if (process_ && AwaitFile(ready_)) result_ = ReadText(ready_);
  }
  ~Holder() { End(); }

  // The last error that the holder's CreateMutex left ("0" for a new mutex).
  const std::string& Result() const { return result_; }

  // Calling End again does nothing, since process_ is null after the first call; the destructor
  // relies on this after an explicit End.
  void End() {
    if (!process_) return;
    WriteText(go_, "go");
    std::uint32_t code = 0;
    // Waiting for the process to end means the tests that follow see the state it left at its
    // death, not a child still running.
    Platform::WaitProcess(process_, code);
    Platform::CloseProcess(process_);
    process_ = nullptr;
    Platform::DeleteFile(ready_);
    Platform::DeleteFile(go_);
  }

 private:
  // Null while no child is running.
  Platform::Handle process_ = nullptr;
  std::string ready_, go_, result_;
};

// ---------------------------------------------------------------------------
// CMutex::Create in one process: new (1), existing (2), refused (0).

// A unique name padded to a length in bytes.
std::string NameOfLength(std::size_t length) {
  std::string name = UniqueName("long");
  // Pads with 'x' to exactly length bytes; for 261 that is 261 minus the length of the unique
  // name.
  return name + std::string(length - name.size(), 'x');
}

TEST(CMutex, CreateResultsByName) {
  const std::string held = UniqueName("held");
  const std::string heldGlobal = UniqueName("global");
  struct Case {
    const char* what;
    std::string name;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a new name", UniqueName("new"), 1},
      {"a name this process holds", held, 2},
      {"the Local\\ head names the same mutex", "Local\\" + held, 2},
      {"so does the head of this session", "Session\\1\\" + held, 2},
      {"Global\\ is a namespace of its own", "Global\\" + held, 1},
      {"which session 0 names too", "Session\\0\\" + heldGlobal, 2},
      {"a backslash after the first part", "abc\\def", 0},
      {"a program path with backslashes", "C:\\DIST\\SETUP.EXE", 0},
      {"a backslash after the Global\\ head", "Global\\a\\b", 0},
      {"a second byte 0x5C is no backslash", UniqueName("\x83\x5C\x83\x74\x83\x67"), 1},
      {"the program path with slashes", UniqueName("C:/DIST/SETUP.EXE"), 1},
      {"a name of 260 characters", NameOfLength(260), 1},
      {"a name of 261 characters", NameOfLength(261), 0},
      {"260 characters in 262 bytes", NameOfLength(256) + "\x83\x5C\x83\x5C", 1},
  };
  // Both names are held for the whole loop, so the cases that expect 2 find them taken.
  CMutex holder, globalHolder;
  ASSERT_EQ(holder.Create(held), 1);
  ASSERT_EQ(globalHolder.Create("Global\\" + heldGlobal), 1);
  for (const Case& c : cases) {
    // A fresh object for each case; its destructor frees the name before the next case, as
    // CloseAndDestructionFreeTheName shows.
    CMutex mutex;
    EXPECT_EQ(mutex.Create(c.name), c.expected) << c.what << ": " << c.name;
  }
}

TEST(CMutex, SecondCreateOnOneObjectGivesUpTheFirstMutex) {
  const std::string name = UniqueName("again");
  CMutex mutex;
  ASSERT_EQ(mutex.Create(name), 1);
  // The earlier handle is closed first, so the name is new again.
  EXPECT_EQ(mutex.Create(name), 1);
  // The second mutex of the first object still holds the name, so a new object finds it: 2.
  CMutex other;
  EXPECT_EQ(other.Create(name), 2);
}

TEST(CMutex, CloseAndDestructionFreeTheName) {
  const std::string name = UniqueName("close");
  {
    CMutex mutex;
    ASSERT_EQ(mutex.Create(name), 1);
    // After Close the name has no handle left in this process and counts as new again.
    mutex.Close();
    CMutex again;
    EXPECT_EQ(again.Create(name), 1);
  }
  // The end of the scope freed the name just as Close did.
  CMutex afterDestruction;
  EXPECT_EQ(afterDestruction.Create(name), 1);
}

// ---------------------------------------------------------------------------
// Ownership within one process, at the platform level.

TEST(NamedMutex, NamesRefusedWithTheSystemsErrors) {
  struct Case {
    std::string name;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"abc\\def", Platform::kErrorPathNotFound},
      {"C:\\DIST\\SETUP.EXE", Platform::kErrorPathNotFound},
      {"abc\\", Platform::kErrorPathNotFound},
      {"Local\\x\\y", Platform::kErrorPathNotFound},
      {"global\\x", Platform::kErrorPathNotFound},
      {"Session\\2\\x", Platform::kErrorPathNotFound},
      {"\\x", Platform::kErrorBadPathname},
      {"Global\\", Platform::kErrorInvalidName},
      {"Local\\\\x", Platform::kErrorInvalidName},
      {"Global", Platform::kErrorInvalidHandle},
      {"Session\\1", Platform::kErrorInvalidHandle},
      {NameOfLength(261), Platform::kErrorFilenameExcedRange},
  };
  for (const Case& c : cases) {
    // Cleared first, so an error left by an earlier case cannot satisfy the check.
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::CreateMutex(true, c.name), nullptr) << c.name;
    EXPECT_EQ(Platform::GetLastError(), c.error) << c.name;
  }
}

TEST(NamedMutex, EmptyNameMakesAMutexOfItsOwn) {
  // An empty name gives a mutex of its own each time: the second call reports no existing object,
  // and another thread takes the second one at once although the first is owned.
  Platform::Handle first = Platform::CreateMutex(true, "");
  ASSERT_NE(first, nullptr);
  Platform::Handle second = Platform::CreateMutex(false, "");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorSuccess);
  std::uint32_t waited = 0;
  // The thread releases what it took, since only the thread that acquired a mutex may release it.
  std::thread([&] { waited = Platform::WaitForObject(second, 0); Platform::ReleaseMutex(second); }).join();
  EXPECT_EQ(waited, Platform::kWaitObject0);
  EXPECT_TRUE(Platform::ReleaseMutex(first));
  Platform::CloseHandle(first);
  Platform::CloseHandle(second);
}

TEST(NamedMutex, OwnerIsOneThreadAndCountsItsWaits) {
  const std::string name = UniqueName("owner");
  Platform::Handle mutex = Platform::CreateMutex(true, name);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorSuccess);
  EXPECT_EQ(Platform::WaitForObject(mutex, 0), Platform::kWaitObject0);  // depth 2

  // otherRelease starts at 1, so only a release that really fails sets it to 0.
  std::uint32_t otherWait = 0, otherRelease = 1, otherError = 0;
  std::thread([&] {
    otherWait = Platform::WaitForObject(mutex, 0);
    otherRelease = Platform::ReleaseMutex(mutex);
    otherError = Platform::GetLastError();
  }).join();
  // While this thread owns the mutex, another can neither take it without waiting nor release it.
  EXPECT_EQ(otherWait, Platform::kWaitTimeout);
  EXPECT_EQ(otherRelease, 0u);
  EXPECT_EQ(otherError, Platform::kErrorNotOwner);

  // Depth 2 needs two releases; the third at 688 fails because this thread no longer owns it.
  EXPECT_TRUE(Platform::ReleaseMutex(mutex));
  EXPECT_TRUE(Platform::ReleaseMutex(mutex));
  EXPECT_FALSE(Platform::ReleaseMutex(mutex));
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorNotOwner);

  // Released: another thread takes it at once.
  std::uint32_t takenWait = 0;
  bool releasedThere = false;
  std::thread([&] {
    // Fully released, it is taken with a zero timeout.
    takenWait = Platform::WaitForObject(mutex, 0);
    releasedThere = Platform::ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(takenWait, Platform::kWaitObject0);
  EXPECT_TRUE(releasedThere);
  EXPECT_TRUE(Platform::CloseHandle(mutex));
}

TEST(NamedMutex, WaiterGetsTheMutexWhenTheOwnerReleases) {
  const std::string name = UniqueName("handoff");
  Platform::Handle mutex = Platform::CreateMutex(true, name);
  ASSERT_NE(mutex, nullptr);
  // Signalled once the waiter has its own handle, so the owner's release cannot come before the
  // waiter has opened the name.
  Platform::Handle started = Platform::CreateEvent(true, false);
  std::uint32_t waited = 0;
  bool releasedByWaiter = false;
  std::thread waiter([&] {
    // Opens the existing name without asking for ownership; ownership comes only from the wait.
    Platform::Handle own = Platform::CreateMutex(false, name);
    Platform::SetEvent(started);
    waited = Platform::WaitForObject(own, 20000);
    releasedByWaiter = Platform::ReleaseMutex(own);
    Platform::CloseHandle(own);
  });
  Platform::WaitForObject(started, Platform::kInfinite);
  // Even if the waiter has not begun to wait yet, the mutex is then free and its wait of up to 20
  // seconds takes it.
  EXPECT_TRUE(Platform::ReleaseMutex(mutex));
  waiter.join();
  EXPECT_EQ(waited, Platform::kWaitObject0);
  EXPECT_TRUE(releasedByWaiter);
  Platform::CloseHandle(started);
  Platform::CloseHandle(mutex);
}

// ---------------------------------------------------------------------------
// Two processes.

TEST(NamedMutexProcesses, ChildSeesTheNameWhileTheParentHoldsIt) {
  const std::string name = UniqueName("parent");
  {
    CMutex mutex;
    ASSERT_EQ(mutex.Create(name), 1);
    EXPECT_EQ(ChildCreate(name), "2");
    EXPECT_EQ(ChildCreate("Local\\" + name), "2");
  }
  // The object's destructor freed the name, so the child finds it new.
  EXPECT_EQ(ChildCreate(name), "1");
}

TEST(NamedMutexProcesses, HolderThatEndsWithoutReleasingFreesTheName) {
  const std::string name = UniqueName("ended");
  Holder holder(name);
  // "0" means the holder created the name itself.
  ASSERT_EQ(holder.Result(), "0");
  CMutex seen;
  EXPECT_EQ(seen.Create(name), 2);
  // Closed here so that after the child ends no handle in this process keeps the name alive.
  seen.Close();
  // The child ends without releasing or closing, yet its ending frees the name.
  holder.End();
  CMutex after;
  EXPECT_EQ(after.Create(name), 1);
}

TEST(NamedMutexProcesses, OwnershipStaysWithTheHolderAndIsAbandonedWhenItEnds) {
  const std::string name = UniqueName("abandoned");
  Holder holder(name);
  ASSERT_EQ(holder.Result(), "0");

  // The name exists, so a handle comes back with the already-exists error but without ownership;
  // the zero wait times out because the holder owns it.
  Platform::Handle mutex = Platform::CreateMutex(true, name);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorAlreadyExists);
  EXPECT_EQ(Platform::WaitForObject(mutex, 0), Platform::kWaitTimeout);

  // CMutex on a name another process owns: 2, and Close releases nothing.
  CMutex notOwner;
  EXPECT_EQ(notOwner.Create(name), 2);
  // The 50 ms wait below still times out, so Close of a non-owner released nothing.
  notOwner.Close();
  EXPECT_EQ(Platform::WaitForObject(mutex, 50), Platform::kWaitTimeout);

  holder.End();
  // The owner died holding it: the wait reports abandonment and still hands ownership over, which
  // is why the release at 770 succeeds.
  EXPECT_EQ(Platform::WaitForObject(mutex, 20000), Platform::kWaitAbandoned);
  EXPECT_TRUE(Platform::ReleaseMutex(mutex));
  // Released properly now: the next owner finds it in order.
  EXPECT_EQ(Platform::WaitForObject(mutex, 0), Platform::kWaitObject0);
  EXPECT_TRUE(Platform::ReleaseMutex(mutex));
  Platform::CloseHandle(mutex);
}

// ---------------------------------------------------------------------------
// The native port's lock files.

TEST(PosixNamedMutex, LockFileInTheRuntimeFolderGoesWithTheLastHandle) {
  if (Platform::kIsWin32) GTEST_SKIP() << "lock files are the native port's";
  Testing::TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  // The scratch root without its first two characters and with slashes becomes the runtime folder,
  // so the lock files land inside the scratch tree where tree.Path finds them.
  std::string host = tree.Root().substr(2);
  for (char& c : host)
    if (c == '\\') c = '/';
  Testing::ScopedVariable runtime("XDG_RUNTIME_DIR", host.c_str());
  // The thread id keeps the lock files of concurrent runs apart.
  const std::string tag = std::to_string(Platform::GetCurrentThreadId());
  struct Case {
    std::string name;
    std::string file;  // below the runtime folder
  };
  const std::vector<Case> cases = {
      {"plain-" + tag, "tsumiki\\local-plain-" + tag},
      {"Local\\plain-" + tag, "tsumiki\\local-plain-" + tag},
      {"Global\\g-" + tag, "tsumiki\\global-g-" + tag},
      // "ソ" (83 5C), a slash, a space and a percent sign are written as bytes.
      {"a/b \x83\x5C%-" + tag, "tsumiki\\local-a%2Fb%20%83%5C%25-" + tag},
  };
  for (const Case& c : cases) {
    Platform::Handle first = Platform::CreateMutex(true, c.name);
    ASSERT_NE(first, nullptr) << c.name;
    Platform::Handle second = Platform::CreateMutex(false, c.name);
    ASSERT_NE(second, nullptr) << c.name;
    EXPECT_TRUE(FileExists(tree.Path(c.file))) << c.name;
    Platform::CloseHandle(first);
    EXPECT_TRUE(FileExists(tree.Path(c.file))) << c.name << ": a handle is still open";
    Platform::CloseHandle(second);
    EXPECT_FALSE(FileExists(tree.Path(c.file))) << c.name;
  }
  // A runtime folder that cannot be used: the per-user folder below /tmp serves.
  Testing::ScopedVariable stale("XDG_RUNTIME_DIR", (host + "/missing/run").c_str());
  CMutex mutex;
  // Even without a usable runtime folder, Create still reports a new name.
  EXPECT_EQ(mutex.Create(UniqueName("stale")), 1);
}

TEST(PosixNamedMutex, FileOfTheLastHolderIsKeptWhileAChildHasTheName) {
  if (Platform::kIsWin32) GTEST_SKIP() << "lock files are the native port's";
  const std::string name = UniqueName("shared");
  Holder holder(name);
  ASSERT_EQ(holder.Result(), "0");
  // This process opens and closes the name: the child still has it.
  for (int round = 0; round < 3; ++round) {
    CMutex mutex;
    // Every round finds the name taken, since the child's handle keeps it and the lock file alive.
    EXPECT_EQ(mutex.Create(name), 2) << round;
  }
  holder.End();
  CMutex after;
  // After the child's _Exit, which closes nothing itself, the name is new again.
  EXPECT_EQ(after.Create(name), 1);
}

}  // namespace
}  // namespace Tsumiki
