// The command-line split on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/appframe/app_initializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Copying into a string puts a zero after the bytes, which the raw fuzz buffer does not
  // guarantee.
  const std::string line(reinterpret_cast<const char*>(data), size);
  Tsumiki::Base::AppFrame::CAppInitializer::SplitCommandLine(line.c_str());
  return 0;
}
