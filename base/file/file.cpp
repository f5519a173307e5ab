#include "base/file/file.h"

#include "base/auxiliary/path_text.h"
#include "platform/file.h"

namespace Tsumiki::Base::File {

int CFile::Load(const std::string& name) {
  Close();
  if (name.empty()) return 0;
  std::string full = Auxiliary::FullPath(name);
  if (full.empty()) return 0;
  handle_ = Platform::CreateFile(full, Platform::kGenericRead, Platform::kShareRead, Platform::kOpenExisting,
                                 Platform::kAttributeNormal | Platform::kFlagSequentialScan);
  return handle_ ? 1 : 0;
}

void CFile::Close() {
  if (handle_) Platform::CloseFile(handle_);
  handle_ = nullptr;
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t size, std::uint32_t count) {
  if (!handle_ || size == 0 || count == 0) return 0;
  std::uint64_t wanted = static_cast<std::uint64_t>(size) * count;
  if (wanted > 0xFFFFFFFFu) return 0;
  std::uint32_t total = 0;
  char* out = static_cast<char*>(buffer);
  while (total < wanted) {
    std::uint32_t got = 0;
    if (!Platform::ReadFile(handle_, out + total, static_cast<std::uint32_t>(wanted) - total, got) || got == 0) break;
    total += got;
  }
  return total / size;
}

std::uint32_t CFile::GetSize() {
  std::uint64_t size = 0;
  if (!handle_ || !Platform::GetFileSize(handle_, size) || size > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(size);
}

}  // namespace Tsumiki::Base::File
