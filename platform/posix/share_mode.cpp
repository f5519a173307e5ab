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

struct flock LockOn(off_t byte, short type, off_t length = 1) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = length;
  lock.l_pid = 0;  // required for OFD locks
  return lock;
}

enum class Outcome { kDone, kUnsupported, kFailed };

// Marks `length` bytes from `byte` with one call.
Outcome Mark(int descriptor, off_t byte, off_t length = 1) {
  struct flock lock = LockOn(byte, F_RDLCK, length);
  if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return Outcome::kDone;
  if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return Outcome::kUnsupported;
  return Outcome::kFailed;
}

// True when an open file description other than the caller's has a mark on
// one of `length` bytes from `byte`.
bool MarkedByOther(int descriptor, off_t byte, off_t length = 1) {
  struct flock lock = LockOn(byte, F_WRLCK, length);
  if (fcntl(descriptor, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// The mark bytes as bits from kMarkBase: holds at 0-2, denials at 4-6.
using MarkSet = unsigned;
MarkSet BitOf(off_t byte) { return 1u << (byte - kMarkBase); }

// Each run of neighbouring bytes in the set, as (first byte, length).
template <typename Visit>
bool EachRun(MarkSet set, Visit visit) {
  for (unsigned bit = 0; bit < 8;) {
    if (!(set & (1u << bit))) {
      ++bit;
      continue;
    }
    unsigned end = bit;
    while (end < 8 && (set & (1u << end))) ++end;
    if (!visit(kMarkBase + bit, static_cast<off_t>(end - bit))) return false;
    bit = end;
  }
  return true;
}

}  // namespace

bool AcquireShareMarks(int descriptor, const ShareRequest& request) {
  const bool holds[] = {request.read, request.write, request.remove};
  // What this open marks, and the marks of others that refuse it; each run
  // of neighbouring bytes is one call.
  MarkSet mine = 0, refusing = 0;
  for (Kind kind : {kRead, kWrite, kRemove}) {
    if (holds[kind]) {
      mine |= BitOf(HoldsByte(kind));
      refusing |= BitOf(DeniesByte(kind));
    }
    if (!(request.share & kShareBitOf[kind])) {
      mine |= BitOf(DeniesByte(kind));
      refusing |= BitOf(HoldsByte(kind));
    }
  }
  // Marks first, checks second: of two opens racing each other, at least
  // one sees the other's marks.
  Outcome outcome = Outcome::kDone;
  EachRun(mine, [&](off_t byte, off_t length) {
    outcome = Mark(descriptor, byte, length);
    return outcome == Outcome::kDone;
  });
  if (outcome == Outcome::kUnsupported) return true;
  if (outcome == Outcome::kFailed) return FailWith(kErrorSharingViolation);
  const bool free = EachRun(refusing, [&](off_t byte, off_t length) { return !MarkedByOther(descriptor, byte, length); });
  return free || FailWith(kErrorSharingViolation);
}

bool DeletionDenied(const std::string& hostPath) {
  int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return false;
  bool denied = MarkedByOther(descriptor, DeniesByte(kRemove));
  close(descriptor);
  return denied;
}

}  // namespace Tsumiki::Platform::Posix
