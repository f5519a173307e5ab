/*
 * Builds a map of every file and folder below a folder by walking it recursively with the
 * platform's find calls, and reports how two such maps differ. TakeSnapshot starts Walk with an
 * empty relative prefix, and Walk adds one entry per name, keyed by its backslash-joined path
 * below the root. DescribeDifference compares by key, so its lines follow the map's sorted key
 * order.
 */
#include "tests/unit/tree_snapshot.h"

#include "platform/find.h"
#include "platform/types.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Testing {

namespace {

void Walk(const std::string& folder, const std::string& relative, TreeSnapshot& snapshot) {
  Platform::FindData data;
  Platform::Handle search = Platform::FindFirstFile(folder + "\\*", data);
  // A folder that cannot be searched, such as a missing one, adds no entries instead of failing.
  if (!search) return;
  do {
    if (data.name == "." || data.name == "..") continue;
    const std::string path = folder + "\\" + data.name;
    // Top-level names take no prefix, so a file "a.txt" in "sub" gets the key "sub\\a.txt".
    const std::string key = relative.empty() ? data.name : relative + "\\" + data.name;
    SnapshotEntry entry;
    entry.folder = (data.attributes & Platform::kAttributeDirectory) != 0;
    entry.attributes = data.attributes;
    // Folder entries keep empty bytes and a zero time, so only their presence and attributes can
    // differ.
    if (entry.folder) {
      Walk(path, key, snapshot);
    } else {
      entry.bytes = ReadFileBytes(path);
      entry.lastWriteTime = data.lastWriteTime;
    }
    snapshot[key] = entry;
  } while (Platform::FindNextFile(search, data));
  Platform::FindClose(search);
}

}  // namespace

TreeSnapshot TakeSnapshot(const std::string& folder) {
  TreeSnapshot snapshot;
  Walk(folder, "", snapshot);
  return snapshot;
}

std::string DescribeDifference(const TreeSnapshot& expected, const TreeSnapshot& actual) {
  std::string out;
  for (const auto& [name, entry] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      out += "missing: " + name + "\n";
    } else if (!(found->second == entry)) {
      out += "changed: " + name + " (attributes " + std::to_string(entry.attributes) + " -> " +
             std::to_string(found->second.attributes) + ", " + std::to_string(entry.bytes.size()) + " -> " +
             std::to_string(found->second.bytes.size()) + " bytes)\n";
    }
  }
  for (const auto& [name, entry] : actual)
    if (!expected.count(name)) out += "extra: " + name + "\n";
  return out;
}

}  // namespace Tsumiki::Testing
