/*
 * Loads a file stored alone in its single-member archive. The opener finds and checks the archive
 * and its header, then the base class reads the stored bytes.
 */
#include "base/file/zip_single_file.h"

#include <cstring>

#include "base/auxiliary/path_text.h"
#include "base/file/normal_file.h"
#include "base/file/pak_format.h"
#include "base/file/single_member_archive.h"

namespace Tsumiki::Base::File {

int CZipSingleFile::_Load(const std::string& full) {
  CNormalFile archive;
  SingleMemberHeader header;
  if (!OpenSingleMemberArchive(full, archive, header)) return 0;
  // A failed member load closes any partial state and returns 0, just as a missing archive does.
  if (!LoadMember(archive, archive.GetSize(), header.offset, header.storedSize, full, "CZipSingleFile")) {
    Close();
    return 0;
  }
  return 1;
}

}  // namespace Tsumiki::Base::File
