// The archive side of the name resolution in CFileImpl: the readers that
// serve a name which is not on disk, out of a .pak archive.
#pragma once

#include <string>

namespace Tsumiki::Base::File {

class IFile;

// True when the full path has a single-member archive of its own beside it.
bool HasSingleMemberArchive(const std::string& full);

// A new, closed reader, owned by the caller: for a single-member archive
// (CZipSingleFile) or for the multi-member archive search (CZipArchiveFile).
IFile* NewSingleMemberReader();
IFile* NewMultiMemberReader();

}  // namespace Tsumiki::Base::File
