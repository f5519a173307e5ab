// The member decoder on arbitrary stored bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/file/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::vector<unsigned char> input(data, data + size);
  Tsumiki::Base::File::CZip zip;
  // Empty input passes an explicit null pointer with size 0 rather than the empty vector's data().
  zip.SetInput(input.empty() ? nullptr : input.data(), static_cast<std::uint32_t>(input.size()));
  if (zip.Decode() && zip.OutputSize() > 0) {
    // The volatile read of the last byte makes the reported output size actually touch the buffer.
    volatile unsigned char last = zip.Output()[zip.OutputSize() - 1];
    (void)last;
  }
  return 0;
}
