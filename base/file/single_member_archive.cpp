/*
 * Opens the single-member archive of a full path and reads its header in two reads: the magic and
 * name length, then the name and the masked offset and size, unmasked with the stored name's key.
 */
#include "base/file/single_member_archive.h"

#include "base/auxiliary/path_text.h"
#include "base/file/pak_format.h"

namespace Tsumiki::Base::File {

bool OpenSingleMemberArchive(const std::string& full, CNormalFile& archive, SingleMemberHeader& header) {
  std::string folder, file;
  Auxiliary::SplitDirectoryFile(full, folder, file);
  // An empty file part cannot match any stored name.
  if (file.empty()) return false;
  if (archive.Load(Pak::SingleMemberArchivePath(full)) != 1) return false;

  unsigned char fixed[Pak::kHeaderSize];
  if (archive.Read(fixed, sizeof fixed, 1) != 1) return false;
  if (std::string(reinterpret_cast<char*>(fixed), Pak::kMagicSize) != Pak::kSingleMagic) return false;
  const std::uint32_t nameSize = Pak::ReadU32(fixed + Pak::kMagicSize);
  // The bound keeps the second read inside `rest`.
  if (nameSize > Pak::kMaxSingleNameSize) return false;

  // The name and the two masked values after it.
  unsigned char rest[Pak::kMaxSingleNameSize + 8];
  if (archive.Read(rest, nameSize + 8, 1) != 1) return false;
  const std::string stored(reinterpret_cast<char*>(rest), nameSize);
  // Both names are lower-cased, so Title.BMP matches an archive that stores title.bmp.
  if (Auxiliary::ToLowerText(stored) != Auxiliary::ToLowerText(file)) return false;
  // The key comes from the stored name, not the requested one.
  const std::uint32_t key = Pak::NameKey(stored);
  header.offset = Pak::ReadU32(rest + nameSize) ^ key;
  header.storedSize = Pak::ReadU32(rest + nameSize + 4) ^ key;
  return true;
}

}  // namespace Tsumiki::Base::File
