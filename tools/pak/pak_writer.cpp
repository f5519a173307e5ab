/*
 * Builds and parses .pak archives in memory on top of the shared format helpers. EncodeMember
 * turns content into a stored member: a zlib stream at best compression, then a 32-bit
 * inflated-size trailer, then Scramble over the whole buffer. The two builders place members after
 * a header and XOR each offset and stored size with the key of the member's name. ReadEntries
 * undoes that layout into Entry records, and DecodeEntry reverses EncodeMember for one of them, so
 * it needs entries from ReadEntries on the same archive string.
 */
#include "tools/pak/pak_writer.h"

#include <zlib.h>

#include <cstring>

#include "base/file/pak_directory.h"
#include "base/file/pak_format.h"

namespace Tsumiki::Tools::Pak {

namespace Format = Base::File::Pak;

namespace {

// Empty names and names holding a zero byte are refused because directory names end in a NUL;
// limit is the caller's byte bound.
bool CheckName(const std::string& name, std::uint32_t limit, std::string& error) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    error = "bad member name";
    return false;
  }
  if (name.size() > limit) {
    error = "member name longer than " + std::to_string(limit) + " bytes: " + name;
    return false;
  }
  return true;
}

}  // namespace

std::string EncodeMember(const std::string& bytes) {
  // Worst-case deflate size; capacity then shrinks to the bytes compress2 actually produced.
  uLongf capacity = compressBound(static_cast<uLong>(bytes.size()));
  std::string stored(capacity, '\0');
  compress2(reinterpret_cast<Bytef*>(stored.data()), &capacity, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  stored.resize(capacity);
  // DecodeEntry reads this inflated size back from the last kSizeTrailer bytes.
  Format::AppendU32(stored, static_cast<std::uint32_t>(bytes.size()));
  // The trailer is scrambled too; DecodeEntry calls Scramble on the same bytes to undo it before
  // reading the trailer.
  Format::Scramble(reinterpret_cast<unsigned char*>(stored.data()), static_cast<std::uint32_t>(stored.size()));
  return stored;
}

bool BuildMultiArchive(const std::vector<Member>& members, std::string& archive, std::string& error) {
  std::vector<std::string> stored;
  // Starts at 4 for the zero word that ends the directory; each entry adds a 4-byte length, the
  // name, its NUL and 8 bytes of offset and size, so one member named "a.txt" gives 4 + 4 + 5 + 1
  // + 8 = 22.
  std::uint64_t directorySize = 4;
  for (const Member& member : members) {
    // One byte below kMaxEntryNameSize leaves room for the NUL stored after the name.
    if (!CheckName(member.name, Format::kMaxEntryNameSize - 1, error)) return false;
    directorySize += 4 + member.name.size() + 1 + 8;
    stored.push_back(EncodeMember(member.bytes));
  }
  std::uint64_t offset = Format::kHeaderSize + directorySize;
  std::string directory;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& name = members[i].name;
    const std::uint32_t key = Format::NameKey(name);
    // Checked in 64 bits before any cast, so a member ending past 32-bit offsets fails rather than
    // wrapping.
    if (offset + stored[i].size() > 0xFFFFFFFFu) {
      error = "archive larger than 4 GiB";
      return false;
    }
    Format::AppendU32(directory, static_cast<std::uint32_t>(name.size() + 1));
    directory += name;
    directory.push_back('\0');
    Format::AppendU32(directory, static_cast<std::uint32_t>(offset) ^ key);
    Format::AppendU32(directory, static_cast<std::uint32_t>(stored[i].size()) ^ key);
    offset += stored[i].size();
  }
  Format::AppendU32(directory, 0);
  archive.assign(Format::kMultiMagic, Format::kMagicSize);
  Format::AppendU32(archive, static_cast<std::uint32_t>(directory.size()));
  archive += directory;
  for (const std::string& bytes : stored) archive += bytes;
  return true;
}

bool BuildSingleArchive(const std::string& fileName, const std::string& bytes, std::string& archive,
                        std::string& error) {
  if (!CheckName(fileName, Format::kMaxSingleNameSize, error)) return false;
  const std::string stored = EncodeMember(bytes);
  const std::uint32_t key = Format::NameKey(fileName);
  // The member's data directly follows the header, the name and the two 32-bit words.
  const std::uint32_t offset = static_cast<std::uint32_t>(Format::kHeaderSize + fileName.size() + 8);
  archive.assign(Format::kSingleMagic, Format::kMagicSize);
  Format::AppendU32(archive, static_cast<std::uint32_t>(fileName.size()));
  archive += fileName;
  Format::AppendU32(archive, offset ^ key);
  Format::AppendU32(archive, static_cast<std::uint32_t>(stored.size()) ^ key);
  archive += stored;
  return true;
}

bool ReadEntries(const std::string& archive, std::vector<Entry>& entries, bool& single, std::string& error) {
  entries.clear();
  // Preset so that every early false that sets no message of its own reports this one.
  error = "not a .pak archive";
  if (archive.size() < Format::kHeaderSize) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
  const std::uint32_t value = Format::ReadU32(bytes + Format::kMagicSize);
  const std::string magic = archive.substr(0, Format::kMagicSize);
  if (magic == Format::kSingleMagic) {
    single = true;
    // The subtraction cannot wrap after the header-size check, and value is bounded first, so
    // value + 8 cannot overflow.
    if (value > Format::kMaxSingleNameSize || archive.size() - Format::kHeaderSize < value + 8) {
      error = "damaged single-member header";
      return false;
    }
    Entry entry;
    entry.name = archive.substr(Format::kHeaderSize, value);
    const std::uint32_t key = Format::NameKey(entry.name);
    entry.offset = Format::ReadU32(bytes + Format::kHeaderSize + value) ^ key;
    entry.storedSize = Format::ReadU32(bytes + Format::kHeaderSize + value + 4) ^ key;
    entries.push_back(entry);
    return true;
  }
  if (magic != Format::kMultiMagic) return false;
  single = false;
  // Keeps the walker's range inside the archive's bytes.
  if (value > archive.size() - Format::kHeaderSize) {
    error = "directory runs past the end of the archive";
    return false;
  }
  Format::DirectoryWalker walker(bytes + Format::kHeaderSize, value);
  Format::DirectoryEntry found;
  for (;;) {
    const Format::WalkResult step = walker.Next(found);
    if (step == Format::WalkResult::kEnd) return true;
    if (step == Format::WalkResult::kCorrupt) {
      error = "damaged directory entry";
      return false;
    }
    entries.push_back(Entry{std::string(found.name, found.nameLength), found.offset, found.storedSize});
  }
}

bool DecodeEntry(const std::string& archive, const Entry& entry, std::string& bytes, std::string& error) {
  // Offset is tested before the subtraction so it cannot wrap; needing more than kSizeTrailer
  // bytes leaves a non-empty zlib stream.
  if (entry.offset > archive.size() || entry.storedSize > archive.size() - entry.offset ||
      entry.storedSize <= Format::kSizeTrailer) {
    error = "member lies outside the archive: " + entry.name;
    return false;
  }
  // A copy, because Scramble works in place and the archive must stay intact for the other
  // entries.
  std::string stored = archive.substr(entry.offset, entry.storedSize);
  auto* raw = reinterpret_cast<unsigned char*>(stored.data());
  Format::Scramble(raw, entry.storedSize);
  const std::uint32_t streamSize = entry.storedSize - Format::kSizeTrailer;
  const std::uint32_t size = Format::ReadU32(raw + streamSize);
  // Checked before the recorded size is used to allocate the output.
  if (!Format::PlausibleInflatedSize(entry.storedSize, size)) {
    error = "implausible inflated size: " + entry.name;
    return false;
  }
  bytes.assign(std::size_t{size} + 1, '\0');
  uLongf produced = size;
  // The produced != size test also catches a stream that ends short of the recorded size.
  if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &produced, raw, streamSize) != Z_OK || produced != size) {
    error = "member does not inflate to its recorded size: " + entry.name;
    return false;
  }
  bytes.resize(size);
  return true;
}

}  // namespace Tsumiki::Tools::Pak
