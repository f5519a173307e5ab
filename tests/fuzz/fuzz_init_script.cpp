// The init-script reader on arbitrary file content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/appframe/initializer_script.h"
#include "base/file/script_reader.h"
#include "tests/fuzz/scratch.h"

// Writes the bytes as a file and reads it two ways: through the init-script class with one string
// and one integer look-up, then record by record through the script reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Tsumiki::Fuzz::WriteScratch("init.ini", data, size);
  const std::string path = Tsumiki::Fuzz::ScratchFolder() + "\\init.ini";
  Tsumiki::Base::AppFrame::CInitializerScript script(path);
  script.GetString("AppName");
  script.GetInt("Version");
  Tsumiki::Base::File::CScriptReader reader;
  if (reader.Open(path)) {
    std::string fields[4];
    // The loop keeps reading up to four fields a record until ReadFields reports false.
    while (reader.ReadFields(fields, 4)) {
    }
  }
  return 0;
}
