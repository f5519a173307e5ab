// The multi-member archive reader on an arbitrary archive file, asked for a
// few member names (the first bytes of a name in the directory included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file/zip_archive_file.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Tsumiki::Fuzz::WriteScratch("pack.pak", data, size);
  const std::string folder = Tsumiki::Fuzz::ScratchFolder() + "\\pack\\";
  for (const char* member : {"a.txt", "dir\\hi.txt", "Dir/Hi.txt", "\x83\x5c.bmp"}) {
    Tsumiki::Base::File::CZipArchiveFile file;
    if (file.Load(folder + member) != 1) continue;
    std::vector<char> buffer(128);
    file.Seek(-3, 2);
    file.Read(buffer.data(), 1, 64);
    file.Seek(1000, 1);
    file.Read(buffer.data(), 7, 9);
    file.Rewind();
    while (file.Read(buffer.data(), 5, 13) != 0) {
    }
  }
  return 0;
}
