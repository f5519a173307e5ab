// Writes that reach stable storage whole: every byte written, then flushed,
// or false with the error of the call that failed.
#pragma once

#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::File {

// Writes all of `bytes` at the handle's position in pieces of at most 1 MiB
// and flushes. A write that takes nothing is a full disk.
bool WriteAllDurably(Platform::Handle file, const std::string& bytes);
// Creates (or empties) a file with exactly these bytes on stable storage.
bool WriteFileDurably(const std::string& path, const std::string& bytes);

}  // namespace Tsumiki::Base::File
