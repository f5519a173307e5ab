#include "platform/posix/share_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/posix/error.h"

namespace Tsumiki::Platform::Posix {

namespace {

// One byte per mark, far past the 4 GiB the programs use, so that the marks
// never meet real byte-range locks.
constexpr off_t kMarkBase = off_t{1} << 62;

enum Kind { kRead = 0, kWrite = 1, kRemove = 2 };
off_t HoldsByte(Kind kind) { return kMarkBase + kind; }
off_t DeniesByte(Kind kind) { return kMarkBase + 4 + kind; }

constexpr std::uint32_t kShareBitOf[] = {kShareRead, kShareWrite, kShareDelete};

struct flock LockOn(off_t byte, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;  // required for OFD locks
  return lock;
}

enum class Outcome { kDone, kUnsupported, kFailed };

Outcome Mark(int descriptor, off_t byte) {
  struct flock lock = LockOn(byte, F_RDLCK);
  if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return Outcome::kDone;
  if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return Outcome::kUnsupported;
  return Outcome::kFailed;
}

// True when an open file description other than the caller's has a mark on `byte`.
bool MarkedByOther(int descriptor, off_t byte) {
  struct flock lock = LockOn(byte, F_WRLCK);
  if (fcntl(descriptor, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

}  // namespace

bool AcquireShareMarks(int descriptor, const ShareRequest& request) {
  const bool holds[] = {request.read, request.write, request.remove};
  // Marks first, checks second: of two opens racing each other, at least
  // one sees the other's marks.
  for (Kind kind : {kRead, kWrite, kRemove}) {
    Outcome outcome = Outcome::kDone;
    if (holds[kind]) outcome = Mark(descriptor, HoldsByte(kind));
    if (outcome == Outcome::kDone && !(request.share & kShareBitOf[kind])) outcome = Mark(descriptor, DeniesByte(kind));
    if (outcome == Outcome::kUnsupported) return true;
    if (outcome == Outcome::kFailed) return FailWith(kErrorSharingViolation);
  }
  for (Kind kind : {kRead, kWrite, kRemove}) {
    if (holds[kind] && MarkedByOther(descriptor, DeniesByte(kind))) return FailWith(kErrorSharingViolation);
    if (!(request.share & kShareBitOf[kind]) && MarkedByOther(descriptor, HoldsByte(kind)))
      return FailWith(kErrorSharingViolation);
  }
  return true;
}

bool DeletionDenied(const std::string& hostPath) {
  int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return false;
  bool denied = MarkedByOther(descriptor, DeniesByte(kRemove));
  close(descriptor);
  return denied;
}

}  // namespace Tsumiki::Platform::Posix
