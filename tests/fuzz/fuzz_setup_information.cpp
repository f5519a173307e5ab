// The Information.reg loader on an arbitrary file: look-ups and a merge.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/auxiliary/setup_information.h"
#include "base/file/file_win32.h"
#include "tests/fuzz/scratch.h"

// Writes the bytes as Information.reg and stops if the loader cannot open it. Otherwise it looks
// up the "Title" record, overwrites its title and folder, and merges it back. It then looks it up
// again, so the second lookup reads the file as the merge left it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace Tsumiki::Base;
  Tsumiki::Fuzz::WriteScratch("Information.reg", data, size);
  const std::string path = Tsumiki::Fuzz::ScratchFolder() + "\\Information.reg";
  File::CFileWin32 file;
  if (!Auxiliary::OpenSetupInformationFile(file, Tsumiki::Fuzz::ScratchFolder(), path)) return 0;
  Auxiliary::SetupInformationRecord record;
  Auxiliary::FindSetupInformationRecord(file, "Title", record);
  record.Title = "Title";
  record.Directory = "Z:\\tmp";
  Auxiliary::MergeSetupInformationRecord(file, record);
  Auxiliary::FindSetupInformationRecord(file, "Title", record);
  return 0;
}
