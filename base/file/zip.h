// The member decoder of .pak archives: unscrambles a stored member in place
// and inflates it with zlib's one-call uncompress into a buffer of its own.
#pragma once

#include <cstdint>

namespace Tsumiki::Base::File {

class CZip {
 public:
  CZip() = default;
  ~CZip();
  CZip(const CZip&) = delete;
  CZip& operator=(const CZip&) = delete;

  // Releases the output and clears every field.
  void Initialize();
  // The stored member (borrowed; its first bytes are unscrambled in place).
  void SetInput(unsigned char* input, std::uint32_t size) {
    input_ = input;
    inputSize_ = size;
  }
  // Inflates the input. False for no input, an inflated size that the
  // stored size cannot hold, a failed allocation or any zlib error; the
  // output is then released.
  bool Decode();
  void ReleaseOutput();

  unsigned char* Output() const { return output_; }
  std::uint32_t OutputSize() const { return outputSize_; }

 private:
  unsigned char* input_ = nullptr;
  std::uint32_t inputSize_ = 0;
  unsigned char* output_ = nullptr;
  std::uint32_t outputSize_ = 0;
};

}  // namespace Tsumiki::Base::File
