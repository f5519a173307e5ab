/*
 * Keeps a per-thread last error code and maps errno values to Win32 codes. FailWith and
 * FailWithErrno store a code and return false, so a failing platform call can end in one return
 * statement, and GetLastError later reads the same thread's code. Because the store is
 * thread_local, an error set on one thread is never seen by another.
 */
#include "platform/posix/error.h"

#include <cerrno>

#include "platform/types.h"

namespace Tsumiki::Platform {

namespace {
// Each thread starts at kErrorSuccess until a failure or SetLastError writes its own copy.
thread_local std::uint32_t lastError = kErrorSuccess;
}

std::uint32_t GetLastError() { return lastError; }
void SetLastError(std::uint32_t code) { lastError = code; }

namespace Posix {

std::uint32_t Win32ErrorFromErrno(int error, Transfer transfer) {
  switch (error) {
    // Several errno values share one code: EACCES, EPERM and EISDIR all give kErrorAccessDenied,
    // and ENOSYS falls into the default branch.
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EBADF: return kErrorInvalidHandle;
    case EINVAL: return kErrorInvalidParameter;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EWOULDBLOCK: return kErrorLockViolation;
    case ENOTSUP: return kErrorNotSupported;
    case EPIPE: return kErrorBrokenPipe;
    case ETIMEDOUT: return kErrorTimeout;
    case EIO:
      if (transfer == Transfer::kRead) return kErrorReadFault;
      if (transfer == Transfer::kWrite) return kErrorWriteFault;
      return kErrorIoDevice;
    case ENXIO:
    case ENODEV: return kErrorNotReady;
    case EXDEV: return kErrorNotSameDevice;
    case ELOOP: return kErrorCantResolveFilename;
    case EFBIG:
    case EOVERFLOW: return kErrorFileTooLarge;
    case ESPIPE: return kErrorSeek;
    case ENOLCK: return kErrorSharingBufferExceeded;
    case ENOEXEC: return kErrorBadExeFormat;
    case EILSEQ: return kErrorNoUnicodeTranslation;
    case ERANGE: return kErrorInsufficientBuffer;
    case EINTR:
    case ECANCELED: return kErrorOperationAborted;
    case ESTALE:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ECONNRESET:
    case ECONNABORTED: return kErrorUnexpectedNetworkError;
    case ENOSYS:
    default: return kErrorInvalidFunction;
  }
}

bool FailWithErrno(Transfer transfer) {
  // errno is read here, so this must run before anything else can overwrite the errno left by the
  // failing call.
  SetLastError(Win32ErrorFromErrno(errno, transfer));
  return false;
}

bool FailWith(std::uint32_t code) {
  SetLastError(code);
  return false;
}

}  // namespace Posix
}  // namespace Tsumiki::Platform
