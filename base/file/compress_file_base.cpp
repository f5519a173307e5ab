/*
 * Serves an archive member from memory. Load clears the object, then the subclass's _Load finds
 * the member and calls LoadMember, which reads the stored bytes into a temporary block and
 * inflates them with decoder_; Load then rewinds. data_ points into the decoder's output, and
 * Read, Seek and Tell work on data_, size_ and position_ alone. Close releases the output through
 * ReleaseBuffers and resets all four.
 */
#include "base/file/compress_file_base.h"

#include "base/allocator/allocator_manager.h"
#include "base/appframe/debug_print.h"
#include "base/file/block_copy.h"
#include "base/file/pak_format.h"

namespace Tsumiki::Base::File {

using AppFrame::DebugPrint;

bool CCompressFileBase::Create(const std::string&, bool) {
  Close();
  DebugPrint("CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
  return false;
}

int CCompressFileBase::Load(const std::string& name) {
  Close();
  const int result = _Load(name);
  // After a failed _Load data_ is null, so this Rewind leaves position 0 and the cursor null.
  Rewind();
  return result;
}

void CCompressFileBase::Close() {
  // data_ points into the decoder's output, so the buffers are released before the fields are
  // cleared.
  ReleaseBuffers();
  data_ = nullptr;
  size_ = 0;
  cursor_ = nullptr;
  position_ = 0;
}

std::uint32_t CCompressFileBase::Read(void* buffer, std::uint32_t size, std::uint32_t count) {
  if (size == 0 || count == 0 || !data_) return 0;
  // Beyond the end (a Seek is not clamped) nothing of the member is left.
  if (position_ >= size_) return 0;
  // Example: size 4, count 3 with 10 bytes left copies all 10 but returns 2, leaving the position
  // at the end; the partial element is consumed but not counted.
  const std::uint64_t wanted = std::uint64_t{size} * count;
  const std::uint32_t left = size_ - position_;
  const std::uint32_t bytes = wanted > left ? left : static_cast<std::uint32_t>(wanted);
  BlockCopy(buffer, data_ + position_, bytes);
  position_ += bytes;
  cursor_ = data_ + position_;
  return wanted > left ? bytes / size : count;
}

std::uint32_t CCompressFileBase::Write(const void*, std::uint32_t, std::uint32_t) {
  DebugPrint("CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。");
  return 0;
}

bool CCompressFileBase::Seek(std::int32_t offset, int origin) {
  switch (origin) {
    // Offsets wrap as unsigned: origin 2 with -10 on a 100-byte member gives 90. A move before the
    // start gives a huge position that Read treats as past the end.
    case 0: position_ = static_cast<std::uint32_t>(offset); break;
    case 1: position_ += static_cast<std::uint32_t>(offset); break;
    case 2: position_ = size_ + static_cast<std::uint32_t>(offset); break;
    default: return false;
  }
  // The cursor never points outside the member, whatever the position.
  cursor_ = data_ ? data_ + (position_ < size_ ? position_ : size_) : nullptr;
  return true;
}

bool CCompressFileBase::LoadMember(IFile& archive, std::uint32_t archiveSize, std::uint32_t offset,
                                   std::uint32_t storedSize, const std::string& full, const char* who) {
  // The member must lie inside the archive and hold a stream and its size.
  if (offset > archiveSize || storedSize > archiveSize - offset || storedSize <= Pak::kSizeTrailer) return false;
  if (!archive.Seek(static_cast<std::int32_t>(offset), 0)) return false;
  auto* stored = static_cast<unsigned char*>(Allocator::AllocateBlock(std::size_t{storedSize} + 8));
  if (!stored) {
    DebugPrint("%s::_Load() メモリ割り当てに失敗！[%s][src_size:%dbyte]", who, full.c_str(),
               static_cast<int>(storedSize));
    return false;
  }
  bool loaded = archive.Read(stored, storedSize, 1) == 1;
  if (loaded) {
    decoder_.SetInput(stored, storedSize);
    loaded = decoder_.Decode();
  }
  // The input is cleared before the stored block is released, so the decoder keeps no pointer to
  // freed memory.
  decoder_.SetInput(nullptr, 0);
  Allocator::ReleaseBlock(stored);
  if (!loaded) {
    // A failed decode leaves the decoder reset, so no partial output is exposed.
    decoder_.Initialize();
    return false;
  }
  // The decoder owns these bytes; they stay valid until decoder_.Initialize runs, as the default
  // ReleaseBuffers does.
  data_ = decoder_.Output();
  size_ = decoder_.OutputSize();
  cursor_ = data_;
  position_ = 0;
  // An empty member still counts as open.
  return data_ != nullptr;
}

}  // namespace Tsumiki::Base::File
