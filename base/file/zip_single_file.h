// A file stored alone in its single-member archive (magic "TSMKPACK4S")
// beside where the file would be: title.bmp in title98109112.pak.
#pragma once

#include "base/file/compress_file_base.h"

namespace Tsumiki::Base::File {

class CZipSingleFile : public CCompressFileBase {
 protected:
  // 1 loaded, 0 otherwise.
  int _Load(const std::string& full) override;
};

}  // namespace Tsumiki::Base::File
