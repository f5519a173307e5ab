// Named mutexes with Win32 meaning (CreateMutexA / ReleaseMutex). A handle is
// waited on with WaitForObject and closed with CloseHandle (platform/sync.h).
//
// Names are taken and refused as Windows does: "Global\", "Local\" and
// "Session\<n>\" heads are allowed ("abc" and "Local\abc" are one mutex,
// "Global\abc" another); any other backslash is refused with
// kErrorPathNotFound, more than 260 characters with kErrorFilenameExcedRange.
// An empty name makes an unnamed mutex of its own.
#pragma once

#include <string>

#include "platform/types.h"

namespace Tsumiki::Platform {

// CreateMutexA with no security attributes. Returns the handle, or null with
// the last error. On success the last error is kErrorAlreadyExists when the
// name existed already (the caller then does not own it, whatever
// `initialOwner` says), else kErrorSuccess.
Handle CreateMutex(bool initialOwner, const std::string& name);

// ReleaseMutex: gives up one level of ownership; false with kErrorNotOwner
// when the calling thread does not own the mutex.
bool ReleaseMutex(Handle mutex);

}  // namespace Tsumiki::Platform
