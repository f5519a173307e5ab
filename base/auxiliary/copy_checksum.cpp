/*
 * Computes zlib CRC-32 values, feeding large buffers in pieces of at most 1 GiB so that each
 * length fits zlib's uInt.
 */
#include "base/auxiliary/copy_checksum.h"

#include <zlib.h>

namespace Tsumiki::Base::Auxiliary {

namespace {

// zlib takes at most a uInt per call.
constexpr std::size_t kCrcChunk = 1u << 30;

std::uint32_t Extend(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
  uLong value = crc;
  while (count > 0) {
    const std::size_t chunk = count < kCrcChunk ? count : kCrcChunk;
    value = crc32(value, bytes, static_cast<uInt>(chunk));
    bytes += chunk;
    count -= chunk;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void CCopyChecksum::Add(const void* bytes, std::size_t count) {
  // Adding buffers one after another gives the same CRC as Of over their concatenation, because
  // crc32 continues from the running value.
  crc_ = Extend(crc_, static_cast<const unsigned char*>(bytes), count);
  size_ += count;
}

std::uint32_t CCopyChecksum::Of(const void* bytes, std::size_t count) {
  return Extend(0, static_cast<const unsigned char*>(bytes), count);
}

}  // namespace Tsumiki::Base::Auxiliary
