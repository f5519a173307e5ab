// A member of a multi-member archive (magic "TSMKPACK4A"), looked up from
// the innermost folder of the wanted name outwards.
#pragma once

#include "base/file/compress_file_base.h"

namespace Tsumiki::Base::File {

class CZipArchiveFile : public CCompressFileBase {
 protected:
  // 1 loaded, 0 no archive for this name, -1 an archive was found but the
  // member is missing, corrupt or could not be loaded.
  int _Load(const std::string& full) override;
};

// The innermost archive for a full path: true with the archive's path and
// the member name (the rest of the path below the archive's folder).
bool FindMultiMemberArchive(const std::string& full, std::string& archive, std::string& member);

}  // namespace Tsumiki::Base::File
