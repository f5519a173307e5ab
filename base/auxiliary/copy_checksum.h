// The running CRC-32 and byte count of the bytes one copy read, fed block
// by block from the copy loop, so checking a file costs no second read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tsumiki::Base::Auxiliary {

class CCopyChecksum {
 public:
  void Add(const void* bytes, std::size_t count);
  std::uint32_t Crc() const { return crc_; }
  std::uint64_t Size() const { return size_; }

  // The CRC-32 (zlib's) of a whole buffer.
  static std::uint32_t Of(const void* bytes, std::size_t count);

 private:
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace Tsumiki::Base::Auxiliary
