// Every file and folder below a folder, with its bytes, DOS attributes and
// last write time, read through the platform seam: two snapshots are equal
// only when the trees are the same byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Tsumiki::Testing {

struct SnapshotEntry {
  bool folder = false;
  std::string bytes;
  std::uint32_t attributes = 0;
  std::uint64_t lastWriteTime = 0;

  bool operator==(const SnapshotEntry& other) const {
    return folder == other.folder && bytes == other.bytes && attributes == other.attributes &&
           lastWriteTime == other.lastWriteTime;
  }
};

using TreeSnapshot = std::map<std::string, SnapshotEntry>;

// Keyed by the path relative to `folder`; an absent folder gives an empty
// snapshot.
TreeSnapshot TakeSnapshot(const std::string& folder);
// The differences, one line each, for a failure message.
std::string DescribeDifference(const TreeSnapshot& expected, const TreeSnapshot& actual);

}  // namespace Tsumiki::Testing
