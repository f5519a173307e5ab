/*
 * Supplies CFileImpl's archive readers: HasSingleMemberArchive only reports whether
 * OpenSingleMemberArchive succeeds with a local file and header, and the factories return new
 * readers.
 */
#include "base/file/archive_select.h"

#include "base/file/normal_file.h"
#include "base/file/single_member_archive.h"
#include "base/file/zip_archive_file.h"
#include "base/file/zip_single_file.h"

namespace Tsumiki::Base::File {

bool HasSingleMemberArchive(const std::string& full) {
  CNormalFile archive;
  SingleMemberHeader header;
  return OpenSingleMemberArchive(full, archive, header);
}

IFile* NewSingleMemberReader() { return new CZipSingleFile; }

IFile* NewMultiMemberReader() { return new CZipArchiveFile; }

}  // namespace Tsumiki::Base::File
