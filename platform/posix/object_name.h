// Names of named kernel objects (mutexes) resolved the way Windows resolves
// them in the object namespace of session 1, and the file name of the lock
// file that stands for one on the native port.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Platform::Posix {

// An object name resolved to its namespace and its last part.
struct ObjectName {
  std::string space;  // "global", "local" (this session) or "links" (the session links)
  std::string name;   // the last part, CP932 bytes
};

// Resolves a CP932 object name. Heads "Global\", "Local\" and "Session\<n>\"
// (n 0 or 1) may come first, in any number; the rest must be one part.
// Returns kErrorSuccess, or the Win32 error that Windows gives:
// kErrorFilenameExcedRange for more than 260 characters, kErrorBadPathname
// for a leading backslash, kErrorInvalidName for an empty part,
// kErrorPathNotFound for a further backslash or an unknown session, and
// kErrorInvalidHandle for a name that is one of the namespace links.
std::uint32_t ResolveObjectName(const std::string& text, ObjectName& resolved);

// The lock file name of a resolved name: the namespace, "-", and the last
// part with every byte outside [A-Za-z0-9._-] written as %XX; a result too
// long for a file name is cut and ended with "~" and a hash of the whole.
// Distinct resolved names give distinct file names.
std::string LockFileName(const ObjectName& resolved);

}  // namespace Tsumiki::Platform::Posix
