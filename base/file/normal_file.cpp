/*
 * Adapts CFileWin32 to the IFile interface with element-counted reads and writes: size times count
 * bytes become one block transfer, and the result is reported in whole elements.
 */
#include "base/file/normal_file.h"

#include "platform/file.h"

namespace Tsumiki::Base::File {

namespace {
// No file of the 32-bit model holds more bytes than this.
constexpr std::uint64_t kLargest = 0xFFFFFFFFu;
}

bool CNormalFile::Create(const std::string& name, bool truncate) { return file_.Create(name, truncate); }

// 1 when the file opened for reading, else 0.
int CNormalFile::Load(const std::string& name) { return file_.Open(name) ? 1 : 0; }

void CNormalFile::Close() { file_.Close(); }

std::uint32_t CNormalFile::Read(void* buffer, std::uint32_t size, std::uint32_t count) {
  if (size == 0 || count == 0) return 0;
  // In 64 bits: a product past 32 bits must not wrap into a small request.
  const std::uint64_t wanted = static_cast<std::uint64_t>(size) * count;
  if (wanted <= kLargest && file_.Read(buffer, static_cast<std::uint32_t>(wanted))) return count;
  // The failed read has put the position back, so position and size show what remains.
  const std::uint64_t position = file_.Tell();
  const std::uint64_t fileSize = file_.GetSize();
  // When the whole request fit inside the file, the failure was not the end of the file, so
  // nothing more is tried.
  if (fileSize == Platform::kInvalidFileSize || position >= fileSize || position + wanted <= fileSize) return 0;
  const std::uint32_t left = static_cast<std::uint32_t>(fileSize - position);
  if (!file_.Read(buffer, left)) return 0;
  // size 4, count 3, position 90, file size 100: the 12-byte read fails, the 10 bytes left are
  // read and 10 / 4 gives 2.
  return left / size;
}

std::uint32_t CNormalFile::Write(const void* buffer, std::uint32_t size, std::uint32_t count) {
  if (size == 0 || count == 0) return 0;
  const std::uint64_t wanted = static_cast<std::uint64_t>(size) * count;
  // A request past 32 bits is refused whole, never written in part.
  if (wanted > kLargest) return 0;
  return file_.Write(buffer, static_cast<std::uint32_t>(wanted)) ? count : 0;
}

std::uint32_t CNormalFile::GetSize() { return file_.GetSize(); }

bool CNormalFile::Seek(std::int32_t offset, int origin) {
  if (origin < 0 || origin > 2) return false;
  return file_.Seek(offset, origin);
}

std::uint32_t CNormalFile::Tell() { return file_.Tell(); }

void CNormalFile::Rewind() { file_.Rewind(); }

bool CNormalFile::IsOpen() const { return file_.IsOpen(); }

}  // namespace Tsumiki::Base::File
