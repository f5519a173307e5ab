/*
 * Reads and writes a distribution manifest. It is CR LF text: a header line, one line per file
 * with an eight-digit hex CRC-32, a decimal size and a backslash path, and an END line carrying
 * the CRC-32 of all text before it. Parse checks every line and fills the entries and their
 * case-folded lookup index only when the whole text is valid; Format writes the same layout. Find
 * turns a full path into one relative to the set root folder before looking it up. LoadManifest
 * reads the manifest file of a folder into a manifest and sorts the outcome into absent,
 * unreadable, damaged or loaded.
 */
#include "base/auxiliary/distribution_manifest.h"

#include <cstdio>

#include "base/auxiliary/copy_checksum.h"
#include "base/auxiliary/path_text.h"
#include "base/file/file_win32.h"
#include "platform/file.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

constexpr char kHeader[] = "TSUMIKI-MANIFEST 1";
constexpr char kEnd[] = "END ";
constexpr char kLineEnd[] = "\r\n";
// Far more than any distribution's list; a bigger file is not a manifest.
constexpr std::uint64_t kLargestManifest = 64ull << 20;

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// Exactly eight digits, in either case; for example, 0000001f gives 31.
bool ReadHex8(const std::string& text, std::uint32_t& value) {
  if (text.size() != 8) return false;
  value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return true;
}

bool ReadSize(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Rejects a value before the step that would wrap, so 18446744073709551616 fails while
    // UINT64_MAX itself passes.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Whether the text ends in a backslash that is not the second byte of a
// double-byte character.
bool EndsWithSeparator(const std::string& text) {
  bool separator = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    separator = text[i] == '\\';
    // A lead byte skips its trail byte, so a trail byte that equals a backslash never sets the
    // flag.
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return separator;
}

// The key a path is found by: names compare ignoring ASCII case, as on Windows.
std::string KeyOf(const std::string& relative) { return ToLowerText(relative); }

std::string LineError(std::size_t line, const char* reason) {
  return "line " + std::to_string(line) + ": " + reason;
}

}  // namespace

bool CDistributionManifest::IsUsablePath(const std::string& path) {
  if (path.empty()) return false;
  std::string name;
  auto nameIsUsable = [&name]() { return !name.empty() && name != "." && name != ".."; };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(byte)) {
      if (i + 1 == path.size()) return false;  // a cut double-byte character
      name += path.substr(i, 2);
      ++i;
      continue;
    }
    // Control bytes, colon and slash are refused, which keeps drive prefixes and forward-slash
    // paths out.
    if (byte < 0x20 || byte == 0x7F || byte == ':' || byte == '/') return false;
    if (byte == '\\') {
      if (!nameIsUsable()) return false;
      name.clear();
      continue;
    }
    name += static_cast<char>(byte);
  }
  return nameIsUsable();
}

bool CDistributionManifest::Parse(const std::string& text, std::string& error) {
  entries_.clear();
  index_.clear();
  // Results build in locals and the members were cleared above, so any failure leaves the manifest
  // empty.
  std::vector<ManifestEntry> entries;
  std::unordered_map<std::string, std::size_t> index;
  std::size_t start = 0, line = 0;
  bool ended = false;
  while (start < text.size()) {
    ++line;
    const std::size_t end = text.find(kLineEnd, start);
    // A last line without CR LF fails, even when it is the END line.
    if (end == std::string::npos) {
      error = LineError(line, "no CR LF at the end of the line");
      return false;
    }
    const std::string content = text.substr(start, end - start);
    // Any line after END, even an empty one, is an error.
    if (ended) {
      error = LineError(line, "text after the END line");
      return false;
    }
    if (line == 1) {
      if (content != kHeader) {
        error = LineError(line, "not a manifest (no TSUMIKI-MANIFEST 1 header)");
        return false;
      }
    } else if (content.compare(0, sizeof kEnd - 1, kEnd) == 0) {
      std::uint32_t crc;
      if (!ReadHex8(content.substr(sizeof kEnd - 1), crc)) {
        error = LineError(line, "END line without its checksum");
        return false;
      }
      // start is the offset of the END line, so the checksum covers the header and every entry
      // line with their CR LFs, just as Format hashes them.
      if (crc != CCopyChecksum::Of(text.data(), start)) {
        error = LineError(line, "the manifest's checksum does not match its text");
        return false;
      }
      ended = true;
    } else {
      const std::size_t first = content.find(' ');
      // Only the first two spaces split fields; the path keeps any further spaces.
      const std::size_t second = first == std::string::npos ? first : content.find(' ', first + 1);
      ManifestEntry entry;
      if (second == std::string::npos || !ReadHex8(content.substr(0, first), entry.crc) ||
          !ReadSize(content.substr(first + 1, second - first - 1), entry.size)) {
        error = LineError(line, "not an entry (checksum, size, path)");
        return false;
      }
      entry.path = content.substr(second + 1);
      if (!IsUsablePath(entry.path)) {
        error = LineError(line, "a path that cannot name a file below the folder");
        return false;
      }
      // Keys are lowercased, so two paths that differ only in ASCII case count as listed twice.
      if (!index.emplace(KeyOf(entry.path), entries.size()).second) {
        error = LineError(line, "a path listed twice");
        return false;
      }
      entries.push_back(std::move(entry));
    }
    start = end + 2;
  }
  if (!ended) {
    // line stays 0 only for empty text.
    error = line == 0 ? "empty file" : LineError(line, "no END line (the manifest is cut short)");
    return false;
  }
  entries_ = std::move(entries);
  index_ = std::move(index);
  return true;
}

std::string CDistributionManifest::Format(const std::vector<ManifestEntry>& entries) {
  std::string text = std::string(kHeader) + kLineEnd;
  for (const ManifestEntry& entry : entries)
    text += Hex8(entry.crc) + " " + std::to_string(entry.size) + " " + entry.path + kLineEnd;
  const std::uint32_t crc = CCopyChecksum::Of(text.data(), text.size());
  return text + kEnd + Hex8(crc) + kLineEnd;
}

void CDistributionManifest::SetRoot(const std::string& folder) { root_ = folder; }

std::string CDistributionManifest::RelativeName(const std::string& path) const {
  if (root_.empty()) return std::string();
  // For root C:\dist, the path C:\dist\a.txt gives a.txt; C:\distx\a.txt and C:\dist itself give
  // an empty name.
  const std::string prefix = EndsWithSeparator(root_) ? root_ : root_ + "\\";
  if (path.size() <= prefix.size() || KeyOf(path.substr(0, prefix.size())) != KeyOf(prefix)) return std::string();
  // The cut must fall between characters of the path itself.
  if (!EndsWithSeparator(path.substr(0, prefix.size()))) return std::string();
  return path.substr(prefix.size());
}

const ManifestEntry* CDistributionManifest::FindRelative(const std::string& relative) const {
  // The relative name passes through CollapseBackslashes before case folding, the same way Find
  // treats full paths.
  auto found = index_.find(KeyOf(CollapseBackslashes(relative)));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

const ManifestEntry* CDistributionManifest::Find(const std::string& path) const {
  const std::string relative = RelativeName(CollapseBackslashes(path));
  return relative.empty() ? nullptr : FindRelative(relative);
}

ManifestLoad LoadManifest(const std::string& folder, CDistributionManifest& manifest) {
  // The manifest is reset and given its root first, so every result other than loaded leaves it
  // empty but rooted.
  manifest = CDistributionManifest();
  manifest.SetRoot(folder);
  const std::string path = folder + (EndsWithSeparator(folder) ? "" : "\\") + kManifestFileName;
  const std::uint32_t attributes = Platform::GetFileAttributes(path);
  if (attributes == Platform::kInvalidAttributes) {
    const std::uint32_t error = Platform::GetLastError();
    // Only a missing file or folder counts as absent; any other error of the attribute query is
    // unreadable.
    return error == Platform::kErrorFileNotFound || error == Platform::kErrorPathNotFound ? ManifestLoad::kAbsent
                                                                                         : ManifestLoad::kUnreadable;
  }
  if (attributes & Platform::kAttributeDirectory) return ManifestLoad::kUnreadable;
  File::CFileWin32 file;
  std::uint64_t size = 0;
  if (!file.Open(path) || !file.GetSize64(size)) return ManifestLoad::kUnreadable;
  // An oversized file is reported as damaged without being read.
  if (size > kLargestManifest) return ManifestLoad::kDamaged;
  std::string text(static_cast<std::size_t>(size), '\0');
  // An empty file skips the read and then fails Parse as empty, giving damaged.
  if (size > 0 && !file.Read(text.data(), static_cast<std::uint32_t>(size))) return ManifestLoad::kUnreadable;
  std::string error;
  if (!manifest.Parse(text, error)) return ManifestLoad::kDamaged;
  return ManifestLoad::kLoaded;
}

}  // namespace Tsumiki::Base::Auxiliary
