// Windows share modes for host files. Every open handle marks, with OFD read
// locks (F_OFD_SETLK) on a few bytes far beyond any file data, which kinds
// of access it holds and which it denies to later opens. An open that meets
// a conflicting mark of another handle, in this process or another, fails
// with a sharing violation. The marks go away when the handle's descriptor
// is closed, or when its process ends.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Platform::Posix {

struct ShareRequest {
  bool read = false;    // the access the new handle holds
  bool write = false;
  bool remove = false;  // delete access
  std::uint32_t share = 0;  // kShareRead | kShareWrite | kShareDelete it grants to others
};

// Marks `descriptor` (which must be open for reading) and checks the marks of
// every other open of the same file. False with kErrorSharingViolation on a
// conflict; the caller then closes the descriptor, which drops its marks.
// File systems without lock support are let through unmarked.
bool AcquireShareMarks(int descriptor, const ShareRequest& request);

// True when an open handle of the file at `hostPath` denies deletion (was
// opened without kShareDelete). A file that cannot be opened for the check is
// taken as not denied.
bool DeletionDenied(const std::string& hostPath);

}  // namespace Tsumiki::Platform::Posix
