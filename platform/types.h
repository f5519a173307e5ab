// Portable names for the OS values that cross the platform seam.
// Errors are Win32 error codes on every platform; texts are CP932 byte
// strings with Windows paths ("Z:\dir\file"). Each OS value has its one
// name in a header of platform/; the Win32 backend pins every one of them
// to <windows.h> (platform/win32/seam_constants.cpp).
//
// The error contract, for every function of the seam:
// - A call that fails (false, null, or the failure value its header names)
//   has set the calling thread's last error to the Win32 code of the
//   failure before it returns. It is never left at kErrorSuccess.
// - A call that succeeds leaves the last error undefined, unless its header
//   names the value (CreateMutex: kErrorAlreadyExists for a mutex that was
//   there). Read it only after a failure, and before any other call that
//   may set it (a close, a delete, a box on the way).
// - Each backend sets it: Win32 through the system itself, POSIX from errno
//   (Posix::Win32ErrorFromErrno) or with the code Windows gives for the case.
// - Code above the seam that fails because a seam call failed, and says
//   in its header that the last error is set, keeps that code: cleanup
//   calls in between save and restore it. Code that fails for a reason of
//   its own sets a code that says why (SetLastError) before it returns.
#pragma once

#include <cstdint>

namespace Tsumiki::Platform {

using Handle = void*;          // an OS object (file, search, thread, event, mutex, key)
using InstanceHandle = void*;  // the program module

// Win32 error codes, as GetLastError reports them.
enum : std::uint32_t {
  kErrorSuccess = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidData = 13,
  kErrorInvalidDrive = 15,
  kErrorNotSameDevice = 17,
  kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19,
  kErrorNotReady = 21,
  kErrorSeek = 25,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorSharingBufferExceeded = 36,
  kErrorHandleEof = 38,
  kErrorHandleDiskFull = 39,
  kErrorNotSupported = 50,
  kErrorBadNetpath = 53,
  kErrorUnexpectedNetworkError = 59,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorDiskFull = 112,
  kErrorInsufficientBuffer = 122,
  kErrorInvalidName = 123,
  kErrorNegativeSeek = 131,
  kErrorDirNotEmpty = 145,
  kErrorBadPathname = 161,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorBadExeFormat = 193,
  kErrorFilenameExcedRange = 206,
  kErrorFileTooLarge = 223,
  kErrorNoData = 232,
  kErrorMoreData = 234,
  kErrorDirectory = 267,
  kErrorNotOwner = 288,
  kErrorOperationAborted = 995,
  kErrorIoDevice = 1117,
  kErrorNoUnicodeTranslation = 1113,
  kErrorInvalidWindowHandle = 1400,
  kErrorControlIdNotFound = 1421,
  kErrorTimeout = 1460,
  kErrorResourceNameNotFound = 1814,
  kErrorCantResolveFilename = 1921,
};

// File attributes (FILE_ATTRIBUTE_*).
enum : std::uint32_t {
  kAttributeReadonly = 0x1,
  kAttributeHidden = 0x2,
  kAttributeSystem = 0x4,
  kAttributeDirectory = 0x10,
  kAttributeArchive = 0x20,
  kAttributeDevice = 0x40,  // not a file one can read as such (FIFO, device, socket)
  kAttributeNormal = 0x80,
  kAttributeReparsePoint = 0x400,
  kInvalidAttributes = 0xFFFFFFFF,
};

// Which backend this build runs on, for the few tests and messages that differ.
#ifdef _WIN32
constexpr bool kIsWin32 = true;
#else
constexpr bool kIsWin32 = false;
#endif

// The largest path the programs' fixed buffers hold, terminator included.
constexpr unsigned kMaxPath = 260;

// Last error of the calling thread (GetLastError / SetLastError).
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

}  // namespace Tsumiki::Platform
