// The manifest of a distribution: every published file with its size and
// CRC-32, so an installation can prove it copied what was published. A text
// file "manifest.txt" in the distribution folder, CP932, every line ended by
// CR LF:
//
//   TSUMIKI-MANIFEST 1
//   <CRC-32, 8 hex digits> <size in bytes, decimal> <path below the folder>
//   ...
//   END <CRC-32 of every byte before this line, 8 hex digits>
//
// Paths use "\" between names, hold no control character, no empty name,
// no "." or ".." and no ":"; no two are equal ignoring ASCII case. The
// manifest does not list itself.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tsumiki::Base::Auxiliary {

inline constexpr char kManifestFileName[] = "manifest.txt";

struct ManifestEntry {
  std::string path;  // relative to the distribution folder, CP932
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

class CDistributionManifest {
 public:
  // Takes a manifest's whole text; false, with the reason and line in
  // `error`, when it is not one whole manifest (the entries are then none).
  bool Parse(const std::string& text, std::string& error);
  // The text of a manifest of these entries, in their order.
  static std::string Format(const std::vector<ManifestEntry>& entries);
  // Whether a path can stand in a manifest.
  static bool IsUsablePath(const std::string& path);

  // The absolute folder the paths are relative to.
  void SetRoot(const std::string& folder);
  const std::string& Root() const { return root_; }
  const std::vector<ManifestEntry>& Entries() const { return entries_; }

  // A path below the root relative to it, else empty. `path` is absolute.
  std::string RelativeName(const std::string& path) const;
  // The entry of a file given by its absolute path; null when not listed.
  const ManifestEntry* Find(const std::string& path) const;
  const ManifestEntry* FindRelative(const std::string& relative) const;

 private:
  std::string root_;
  std::vector<ManifestEntry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

enum class ManifestLoad { kAbsent, kLoaded, kUnreadable, kDamaged };

// Reads "manifest.txt" in `folder` (absolute) and sets the root to it.
ManifestLoad LoadManifest(const std::string& folder, CDistributionManifest& manifest);

}  // namespace Tsumiki::Base::Auxiliary
