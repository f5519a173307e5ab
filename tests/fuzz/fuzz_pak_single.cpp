// The single-member archive reader on an arbitrary archive file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file/archive_select.h"
#include "base/file/zip_single_file.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Tsumiki::Fuzz::WriteScratch("hi116120116.pak", data, size);
  const std::string name = Tsumiki::Fuzz::ScratchFolder() + "\\hi.txt";
  // The result is discarded. The call is made only to exercise the archive lookup on the written
  // file.
  Tsumiki::Base::File::HasSingleMemberArchive(name);
  Tsumiki::Base::File::CZipSingleFile file;
  // Reading goes on only when Load returns 1, then repeats until Read returns 0.
  if (file.Load(name) == 1) {
    std::vector<char> buffer(128);
    while (file.Read(buffer.data(), 3, 21) != 0) {
    }
  }
  return 0;
}
