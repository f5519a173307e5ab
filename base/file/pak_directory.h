// The directory of a multi-member archive: a run of entries (name length
// with terminator, name, masked offset, masked size) ended by a zero length.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Base::File::Pak {

struct DirectoryEntry {
  const char* name = nullptr;  // inside the directory, zero-terminated
  std::uint32_t nameLength = 0;  // without the terminator
  std::uint32_t offset = 0;      // unmasked
  std::uint32_t storedSize = 0;  // unmasked
};

enum class WalkResult { kFound, kEnd, kCorrupt };

// Walks the directory bytes, one entry per call, from `cursor` on. kCorrupt
// when an entry's name length is 0-less, beyond 260, runs past the
// directory or has no terminator inside it.
class DirectoryWalker {
 public:
  DirectoryWalker(const unsigned char* directory, std::uint32_t size) : bytes_(directory), size_(size) {}
  WalkResult Next(DirectoryEntry& entry);

 private:
  const unsigned char* bytes_;
  std::uint32_t size_;
  std::uint32_t cursor_ = 0;
};

}  // namespace Tsumiki::Base::File::Pak
