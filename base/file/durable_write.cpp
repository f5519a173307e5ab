/*
 * Writes a string whole and flushes it, into an open handle or into a file it creates or empties.
 * It keeps the failing call's error across CloseFile.
 */
#include "base/file/durable_write.h"

#include <cstdint>

#include "platform/file.h"

namespace Tsumiki::Base::File {

namespace {
// Pieces of 1 MiB keep each count within the 32-bit size WriteFile takes.
constexpr std::size_t kPiece = 1u << 20;
}

bool WriteAllDurably(Platform::Handle file, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t left = bytes.size() - done;
    std::uint32_t written = 0;
    if (!Platform::WriteFile(file, bytes.data() + done,
                             static_cast<std::uint32_t>(left < kPiece ? left : kPiece), written))
      return false;
    // Without this stop, a write that takes zero bytes would loop forever.
    if (written == 0) {
      Platform::SetLastError(Platform::kErrorDiskFull);
      return false;
    }
    done += written;
  }
  return Platform::FlushFileBuffers(file);
}

bool WriteFileDurably(const std::string& path, const std::string& bytes) {
  Platform::Handle file = Platform::CreateFile(path, Platform::kGenericRead | Platform::kGenericWrite,
                                               Platform::kShareNone, Platform::kCreateAlways, 0);
  if (!file) return false;
  const bool ok = WriteAllDurably(file, bytes);
  // Restored even on success, so callers see the write's or flush's error, not the close's.
  const std::uint32_t error = Platform::GetLastError();
  Platform::CloseFile(file);
  Platform::SetLastError(error);
  return ok;
}

}  // namespace Tsumiki::Base::File
