// errno as the Win32 codes a Windows user would see for the same failure
// (platform/posix/error.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/posix/error.h"
#include "platform/types.h"

namespace {

namespace Platform = Tsumiki::Platform;
using Platform::Posix::Transfer;
using Platform::Posix::Win32ErrorFromErrno;

// Each errno is paired with its name so a failure message shows the name, not just the raw number.
// EDOM has no Windows counterpart and is expected to give InvalidFunction, the same code as
// ENOSYS.
TEST(PosixErrorCodes, EachErrnoAsTheWin32CodeOfTheSameFailure) {
  struct Case {
    int error;
    const char* name;
    std::uint32_t expected;
  };
  // Several errnos share one code. ENOENT gives FileNotFound, but ENOTDIR, a path component that
  // is not a folder, gives PathNotFound. EISDIR gives AccessDenied, the same code as opening a
  // folder as a file.
  const std::vector<Case> cases = {
      {0, "0", Platform::kErrorSuccess},
      {ENOENT, "ENOENT", Platform::kErrorFileNotFound},
      {ENOTDIR, "ENOTDIR", Platform::kErrorPathNotFound},
      {EACCES, "EACCES", Platform::kErrorAccessDenied},
      {EPERM, "EPERM", Platform::kErrorAccessDenied},
      {EISDIR, "EISDIR", Platform::kErrorAccessDenied},
      {EROFS, "EROFS", Platform::kErrorWriteProtect},
      {EEXIST, "EEXIST", Platform::kErrorAlreadyExists},
      {ENOTEMPTY, "ENOTEMPTY", Platform::kErrorDirNotEmpty},
      {ENOSPC, "ENOSPC", Platform::kErrorDiskFull},
      {EDQUOT, "EDQUOT", Platform::kErrorDiskFull},
      {ENAMETOOLONG, "ENAMETOOLONG", Platform::kErrorFilenameExcedRange},
      {EMFILE, "EMFILE", Platform::kErrorTooManyOpenFiles},
      {ENFILE, "ENFILE", Platform::kErrorTooManyOpenFiles},
      {ENOMEM, "ENOMEM", Platform::kErrorNotEnoughMemory},
      {EBADF, "EBADF", Platform::kErrorInvalidHandle},
      {EINVAL, "EINVAL", Platform::kErrorInvalidParameter},
      {EBUSY, "EBUSY", Platform::kErrorSharingViolation},
      {ETXTBSY, "ETXTBSY", Platform::kErrorSharingViolation},
      {EWOULDBLOCK, "EWOULDBLOCK", Platform::kErrorLockViolation},
      {ENOTSUP, "ENOTSUP", Platform::kErrorNotSupported},
      {EPIPE, "EPIPE", Platform::kErrorBrokenPipe},
      {ETIMEDOUT, "ETIMEDOUT", Platform::kErrorTimeout},
      {EIO, "EIO", Platform::kErrorIoDevice},
      {ENXIO, "ENXIO", Platform::kErrorNotReady},
      {ENODEV, "ENODEV", Platform::kErrorNotReady},
      {EXDEV, "EXDEV", Platform::kErrorNotSameDevice},
      {ELOOP, "ELOOP", Platform::kErrorCantResolveFilename},
      {EFBIG, "EFBIG", Platform::kErrorFileTooLarge},
      {EOVERFLOW, "EOVERFLOW", Platform::kErrorFileTooLarge},
      {ESPIPE, "ESPIPE", Platform::kErrorSeek},
      {ENOLCK, "ENOLCK", Platform::kErrorSharingBufferExceeded},
      {ENOEXEC, "ENOEXEC", Platform::kErrorBadExeFormat},
      {EILSEQ, "EILSEQ", Platform::kErrorNoUnicodeTranslation},
      {ERANGE, "ERANGE", Platform::kErrorInsufficientBuffer},
      {EINTR, "EINTR", Platform::kErrorOperationAborted},
      {ECANCELED, "ECANCELED", Platform::kErrorOperationAborted},
      {ESTALE, "ESTALE", Platform::kErrorUnexpectedNetworkError},
      {ENETDOWN, "ENETDOWN", Platform::kErrorUnexpectedNetworkError},
      {ECONNRESET, "ECONNRESET", Platform::kErrorUnexpectedNetworkError},
      {ENOSYS, "ENOSYS", Platform::kErrorInvalidFunction},
      {EDOM, "EDOM (no Windows counterpart)", Platform::kErrorInvalidFunction},
  };
  // This single-argument call is expected to give IoDevice for EIO, the same result as
  // Transfer::kNone below.
  for (const Case& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.error), c.expected) << c.name;
}

// The Transfer argument affects only EIO here. It turns EIO into a read or write fault, while
// ENOSPC and EBADF map the same whatever the call did.
TEST(PosixErrorCodes, AnIoErrorIsAReadOrWriteFaultWhereTheCallMovedBytes) {
  EXPECT_EQ(Win32ErrorFromErrno(EIO, Transfer::kRead), Platform::kErrorReadFault);
  EXPECT_EQ(Win32ErrorFromErrno(EIO, Transfer::kWrite), Platform::kErrorWriteFault);
  EXPECT_EQ(Win32ErrorFromErrno(EIO, Transfer::kNone), Platform::kErrorIoDevice);
  // Other errors read the same whatever the call did.
  EXPECT_EQ(Win32ErrorFromErrno(ENOSPC, Transfer::kWrite), Platform::kErrorDiskFull);
  EXPECT_EQ(Win32ErrorFromErrno(EBADF, Transfer::kRead), Platform::kErrorInvalidHandle);
}

TEST(PosixErrorCodes, FailuresSetTheLastErrorOfTheirThreadOnly) {
  // FailWithErrno reads the errno set just before it and converts it with the given Transfer. It
  // stores the result as the last error and returns false, so EIO with kWrite becomes WriteFault.
  errno = EIO;
  EXPECT_FALSE(Platform::Posix::FailWithErrno(Transfer::kWrite));
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorWriteFault);
  std::uint32_t seenByOther = 0;
  // The other thread clears its own last error before failing. Joining before seenByOther is read
  // ensures its write is complete.
  std::thread other([&] {
    Platform::SetLastError(Platform::kErrorSuccess);
    EXPECT_FALSE(Platform::Posix::FailWith(Platform::kErrorDiskFull));
    seenByOther = Platform::GetLastError();
  });
  other.join();
  EXPECT_EQ(seenByOther, Platform::kErrorDiskFull);
  // The main thread still sees WriteFault after the other thread failed with DiskFull, which shows
  // each thread keeps its own last error.
  EXPECT_EQ(Platform::GetLastError(), Platform::kErrorWriteFault) << "another thread's failure";
}

}  // namespace
