#include "base/file/zip.h"

#include <zlib.h>

#include "base/allocator/allocator_manager.h"
#include "base/file/pak_format.h"

namespace Tsumiki::Base::File {

CZip::~CZip() { ReleaseOutput(); }

void CZip::Initialize() {
  ReleaseOutput();
  input_ = nullptr;
  inputSize_ = 0;
}

void CZip::ReleaseOutput() {
  Allocator::ReleaseBlock(output_);
  output_ = nullptr;
  outputSize_ = 0;
}

bool CZip::Decode() {
  if (!input_ || inputSize_ == 0) return false;
  ReleaseOutput();
  Pak::Scramble(input_, inputSize_);
  // The stream must leave room for the size that follows it.
  if (inputSize_ <= Pak::kSizeTrailer) return false;
  const std::uint32_t streamSize = inputSize_ - Pak::kSizeTrailer;
  const std::uint32_t inflated = Pak::ReadU32(input_ + streamSize);
  // A size that deflate could never have produced from these bytes is a
  // corrupt or hostile member: refuse it before allocating anything.
  if (!Pak::PlausibleInflatedSize(inputSize_, inflated)) return false;
  output_ = static_cast<unsigned char*>(Allocator::AllocateBlock(std::size_t{inflated} + 1));
  if (!output_) return false;
  uLongf produced = inflated;
  if (uncompress(output_, &produced, input_, streamSize) != Z_OK) {
    ReleaseOutput();
    return false;
  }
  outputSize_ = static_cast<std::uint32_t>(produced);
  return true;
}

}  // namespace Tsumiki::Base::File
