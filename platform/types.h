// Portable names for the OS values that cross the platform seam.
// Errors are Win32 error codes on every platform; texts are CP932 byte
// strings with Windows paths ("Z:\dir\file").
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
  kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19,
  kErrorNotReady = 21,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleEof = 38,
  kErrorNegativeSeek = 131,
  kErrorHandleDiskFull = 39,
  kErrorNotSupported = 50,
  kErrorBadNetpath = 53,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorDiskFull = 112,
  kErrorInsufficientBuffer = 122,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorBadPathname = 161,
  kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206,
  kErrorNoData = 232,
  kErrorMoreData = 234,
  kErrorDirectory = 267,
  kErrorNotOwner = 288,
  kErrorNoUnicodeTranslation = 1113,
  kErrorInvalidWindowHandle = 1400,
  kErrorControlIdNotFound = 1421,
  kErrorTimeout = 1460,
  kErrorResourceNameNotFound = 1814,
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
