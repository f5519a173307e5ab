/*
 * Decodes directory entries in order: each call reads a 4-byte length, the name, and two values
 * unmasked with the name's key, then moves the cursor past them.
 */
#include "base/file/pak_directory.h"

#include <cstring>

#include "base/file/pak_format.h"

namespace Tsumiki::Base::File::Pak {

WalkResult DirectoryWalker::Next(DirectoryEntry& entry) {
  // The cursor is checked first so that the unsigned subtraction cannot wrap.
  if (cursor_ > size_ || size_ - cursor_ < 4) return WalkResult::kCorrupt;
  const std::uint32_t length = ReadU32(bytes_ + cursor_);
  if (length == 0) return WalkResult::kEnd;
  if (length > kMaxEntryNameSize) return WalkResult::kCorrupt;
  const std::uint32_t left = size_ - cursor_ - 4;
  // The name and both 4-byte values must fit in what is left.
  if (left < length || left - length < 8) return WalkResult::kCorrupt;
  const char* name = reinterpret_cast<const char*>(bytes_ + cursor_ + 4);
  const void* zero = std::memchr(name, '\0', length);
  if (!zero) return WalkResult::kCorrupt;
  entry.name = name;
  entry.nameLength = static_cast<std::uint32_t>(static_cast<const char*>(zero) - name);
  const std::uint32_t key = NameKey(name, entry.nameLength);
  entry.offset = ReadU32(bytes_ + cursor_ + 4 + length) ^ key;
  entry.storedSize = ReadU32(bytes_ + cursor_ + 8 + length) ^ key;
  // A 10-byte name moves the cursor by 22.
  cursor_ += 4 + length + 8;
  return WalkResult::kFound;
}

}  // namespace Tsumiki::Base::File::Pak
