// Named mutexes for the native port. Within the process, one shared state per
// name holds the owning thread and its recursion depth. Across processes, the
// name is a lock file in the runtime folder with two open-file-description
// locks (released by the kernel when a holder ends, however it ends):
//   byte 0, shared: held by every process with a handle open, so the name
//           exists while any is held; a creator first takes it exclusively,
//           which succeeds only when no other process has the name, then turns
//           it shared in one step;
//   byte 1, exclusive: held by the process whose thread owns the mutex.
// The file's first byte records ownership, so the next owner after a holder
// that ended without releasing learns that the mutex was abandoned.
// The last process to close the name removes the file while it holds byte 0
// exclusively; a process that joins checks, once it holds its lock, that the
// name still leads to the file it locked, and starts over when it does not.
#include "platform/mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/posix/error.h"
#include "platform/posix/kernel_object.h"
#include "platform/posix/object_name.h"
#include "platform/posix/runtime_folder.h"
#include "platform/sync.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

constexpr off_t kExistenceByte = 0;
constexpr off_t kOwnershipByte = 1;
// How often a waiter looks again while another process owns the mutex.
constexpr auto kCrossProcessPoll = std::chrono::milliseconds(10);

bool SetLock(int fd, short type, off_t start, bool wait) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool OwnershipMarked(int fd) {
  char byte = 0;
  return pread(fd, &byte, 1, 0) == 1 && byte == 1;
}

void MarkOwnership(int fd, bool owned) {
  const char byte = owned ? 1 : 0;
  ssize_t ignored = pwrite(fd, &byte, 1, 0);
  (void)ignored;
}

// One mutex as this process sees it; shared by all its handles.
struct MutexState {
  std::string fileName;  // empty for an unnamed mutex
  std::string path;      // the lock file's host path
  int fd = -1;           // the lock file, -1 for an unnamed mutex
  int handles = 0;
  std::uint32_t owner = 0;  // owning thread id, 0 when not owned here
  std::uint32_t depth = 0;
};

// Every state of the process, and the one lock that guards them all.
struct Registry {
  std::mutex lock;
  std::condition_variable released;
  std::map<std::string, MutexState*> byName;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // lives to the end of the process
  return *registry;
}

void TakeOwnership(MutexState& state) {
  state.owner = GetCurrentThreadId();
  state.depth = 1;
}

class MutexHandle : public KernelObject {
 public:
  explicit MutexHandle(MutexState* state) : state_(state) {}

  ~MutexHandle() override {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (--state_->handles > 0) return;
    // The last handle: the mutex ends in this process, with any ownership.
    if (!state_->fileName.empty()) registry.byName.erase(state_->fileName);
    if (state_->fd >= 0) {
      if (state_->owner) MarkOwnership(state_->fd, false);
      // No other process has the name: the file goes with it.
      if (SetLock(state_->fd, F_WRLCK, kExistenceByte, false)) unlink(state_->path.c_str());
      close(state_->fd);
    }
    delete state_;
  }

  std::uint32_t Wait(std::uint32_t milliseconds) override {
    Registry& registry = TheRegistry();
    const std::uint32_t self = GetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> guard(registry.lock);
    for (;;) {
      MutexState& state = *state_;
      if (state.owner == self) {
        ++state.depth;
        return kWaitObject0;
      }
      bool otherProcess = false;
      if (state.owner == 0) {
        if (state.fd < 0) {
          TakeOwnership(state);
          return kWaitObject0;
        }
        if (SetLock(state.fd, F_WRLCK, kOwnershipByte, false)) {
          bool abandoned = OwnershipMarked(state.fd);
          MarkOwnership(state.fd, true);
          TakeOwnership(state);
          return abandoned ? kWaitAbandoned : kWaitObject0;
        }
        otherProcess = true;
      }
      if (milliseconds == 0) return kWaitTimeout;
      if (milliseconds == kInfinite) {
        if (otherProcess)
          registry.released.wait_for(guard, kCrossProcessPoll);
        else
          registry.released.wait(guard);
        continue;
      }
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return kWaitTimeout;
      auto until = otherProcess ? std::min(deadline, now + kCrossProcessPoll) : deadline;
      registry.released.wait_until(guard, until);
    }
  }

  bool Release() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    MutexState& state = *state_;
    if (state.owner != GetCurrentThreadId()) return FailWith(kErrorNotOwner);
    if (--state.depth > 0) return true;
    state.owner = 0;
    if (state.fd >= 0) {
      MarkOwnership(state.fd, false);
      SetLock(state.fd, F_UNLCK, kOwnershipByte, false);
    }
    registry.released.notify_all();
    return true;
  }

 private:
  MutexState* state_;
};

bool SameFile(int fd, const std::string& path) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Opens the name's lock file and joins the processes that have the name:
// true in `created` when no other process had it.
int JoinLockFile(const std::string& path, bool& created) {
  // A file that its last holder removed meanwhile is opened anew.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      FailWithErrno();
      return -1;
    }
    created = SetLock(fd, F_WRLCK, kExistenceByte, false);
    // A creator turns its lock shared in one step; others wait out a creator's moment.
    bool joined = created ? SetLock(fd, F_RDLCK, kExistenceByte, false)
                          : (errno == EAGAIN || errno == EACCES) && SetLock(fd, F_RDLCK, kExistenceByte, true);
    if (!joined) {
      FailWithErrno();
      close(fd);
      return -1;
    }
    if (!SameFile(fd, path)) {
      close(fd);
      continue;
    }
    // A new mutex is not owned, whatever an ended holder left in the file.
    if (created && ftruncate(fd, 0) != 0) {
      FailWithErrno();
      close(fd);
      return -1;
    }
    return fd;
  }
  FailWith(kErrorSharingViolation);
  return -1;
}

}  // namespace

Handle CreateMutex(bool initialOwner, const std::string& name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (name.empty()) {
    MutexState* state = new MutexState;
    state->handles = 1;
    if (initialOwner) TakeOwnership(*state);
    SetLastError(kErrorSuccess);
    return static_cast<KernelObject*>(new MutexHandle(state));
  }
  ObjectName resolved;
  if (std::uint32_t error = ResolveObjectName(name, resolved)) {
    FailWith(error);
    return nullptr;
  }
  const std::string fileName = LockFileName(resolved);
  auto found = registry.byName.find(fileName);
  if (found != registry.byName.end()) {
    ++found->second->handles;
    SetLastError(kErrorAlreadyExists);
    return static_cast<KernelObject*>(new MutexHandle(found->second));
  }
  std::optional<std::string> folder = RuntimeFolder();
  if (!folder) return nullptr;
  const std::string path = *folder + "/" + fileName;
  bool created = false;
  int fd = JoinLockFile(path, created);
  if (fd < 0) return nullptr;
  MutexState* state = new MutexState;
  state->fileName = fileName;
  state->path = path;
  state->fd = fd;
  state->handles = 1;
  registry.byName[fileName] = state;
  if (created && initialOwner && SetLock(fd, F_WRLCK, kOwnershipByte, false)) {
    MarkOwnership(fd, true);
    TakeOwnership(*state);
  }
  SetLastError(created ? kErrorSuccess : kErrorAlreadyExists);
  return static_cast<KernelObject*>(new MutexHandle(state));
}

bool ReleaseMutex(Handle mutex) {
  auto* handle = mutex ? dynamic_cast<MutexHandle*>(static_cast<KernelObject*>(mutex)) : nullptr;
  if (!handle) return FailWith(kErrorInvalidHandle);
  return handle->Release();
}

}  // namespace Tsumiki::Platform
