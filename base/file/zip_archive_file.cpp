#include "base/file/zip_archive_file.h"

#include <memory>

#include "base/allocator/allocator_manager.h"
#include "base/auxiliary/path_text.h"
#include "base/file/find_file.h"
#include "base/file/normal_file.h"
#include "base/file/pak_directory.h"
#include "base/file/pak_format.h"
#include "platform/file.h"

namespace Tsumiki::Base::File {

namespace {

// ToLowerText(name) == lowered, without making a string per entry: ASCII
// letters fold, the two bytes of a double-byte character compare as they are.
bool EqualsLowered(const char* name, std::uint32_t length, const std::string& lowered) {
  if (length != lowered.size()) return false;
  for (std::uint32_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(name[i]);
    if (Auxiliary::IsLeadByte(byte) && i + 1 < length) {
      if (name[i] != lowered[i] || name[i + 1] != lowered[i + 1]) return false;
      ++i;
      continue;
    }
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    if (static_cast<char>(byte) != lowered[i]) return false;
  }
  return true;
}

// A directory buffer from the allocator manager, released on every path.
struct BlockDeleter {
  void operator()(unsigned char* block) const { Allocator::ReleaseBlock(block); }
};
using Block = std::unique_ptr<unsigned char, BlockDeleter>;

}  // namespace

bool FindMultiMemberArchive(const std::string& full, std::string& archive, std::string& member) {
  CFindFile finder;
  std::string current = full;
  for (;;) {
    const std::string parent = Auxiliary::GetParentDirectory(current);
    if (parent == current) return false;
    const std::string candidate = parent + ".pak";
    if (finder.Exists(candidate)) {
      // The member is the rest of the path below the archive's folder.
      if (full.size() <= parent.size() + 1 || full.compare(0, parent.size(), parent) != 0 ||
          full[parent.size()] != '\\')
        return false;
      archive = candidate;
      member = full.substr(parent.size() + 1);
      return true;
    }
    current = candidate;
  }
}

int CZipArchiveFile::_Load(const std::string& full) {
  std::string archivePath, member;
  if (!FindMultiMemberArchive(full, archivePath, member)) return 0;

  CNormalFile archive;
  if (archive.Load(archivePath) != 1) return 0;
  unsigned char header[Pak::kHeaderSize];
  if (archive.Read(header, sizeof header, 1) != 1) return 0;
  if (std::string(reinterpret_cast<char*>(header), Pak::kMagicSize) != Pak::kMultiMagic) return 0;

  // The directory must fit in the archive; a size read from a damaged or
  // hostile file allocates nothing beyond that.
  const std::uint32_t archiveSize = archive.GetSize();
  const std::uint32_t directorySize = Pak::ReadU32(header + Pak::kMagicSize);
  if (archiveSize == Platform::kInvalidFileSize || directorySize > archiveSize - Pak::kHeaderSize) return -1;
  Block directory(static_cast<unsigned char*>(Allocator::AllocateBlock(directorySize ? directorySize : 1)));
  if (!directory) return -1;
  if (directorySize && archive.Read(directory.get(), directorySize, 1) != 1) return -1;

  const std::string backslashed =
      Auxiliary::ToLowerText(Auxiliary::CollapseBackslashes(Auxiliary::ToBackslashes(member)));
  const std::string slashed = Auxiliary::ToSlashes(backslashed);

  Pak::DirectoryWalker walker(directory.get(), directorySize);
  Pak::DirectoryEntry entry;
  for (;;) {
    const Pak::WalkResult step = walker.Next(entry);
    if (step != Pak::WalkResult::kFound) return -1;
    if (EqualsLowered(entry.name, entry.nameLength, backslashed) ||
        EqualsLowered(entry.name, entry.nameLength, slashed))
      break;
  }
  directory.reset();
  if (!LoadMember(archive, archiveSize, entry.offset, entry.storedSize, full, "CZipArchiveFile")) {
    Close();
    return -1;
  }
  return 1;
}

}  // namespace Tsumiki::Base::File
