#include "base/file/file_win32.h"

#include "platform/file.h"

namespace Tsumiki::Base::File {

namespace {

constexpr int kAttempts = 10;
constexpr std::uint64_t kLargest = 0xFFFFFFFFu;

// A name the system can take whole: not empty, inside the 260-byte limit of
// its path buffers, no zero byte that would cut it short. Anything else is
// refused rather than opened under a shorter, different name.
bool IsUsableName(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    Platform::SetLastError(Platform::kErrorInvalidName);
    return false;
  }
  if (name.size() >= Platform::kMaxPath) {
    Platform::SetLastError(Platform::kErrorFilenameExcedRange);
    return false;
  }
  return true;
}

}  // namespace

CFileWin32::~CFileWin32() { Close(); }

bool CFileWin32::Create(const std::string& name, bool truncate) {
  Close();
  if (!IsUsableName(name)) return false;
  std::uint32_t flags = Platform::kAttributeNormal;
  if (writeThrough_) flags |= Platform::kFlagWriteThrough;
  Platform::Handle handle =
      Platform::CreateFile(name, Platform::kGenericRead | Platform::kGenericWrite, Platform::kShareNone,
                           truncate ? Platform::kCreateAlways : Platform::kOpenAlways, flags);
  if (!handle) return false;
  // Appending starts at the end; a position that cannot be set would write
  // over the old content instead, so that is a failure. An emptied file is
  // at 0 already.
  std::uint64_t position = 0;
  if (!truncate && !Platform::SetFilePointer(handle, 0, Platform::kFileEnd, &position)) {
    Platform::CloseFile(handle);
    return false;
  }
  handle_ = handle;
  position_ = position;
  openedForWriting_ = true;
  return true;
}

bool CFileWin32::Open(const std::string& name) {
  Close();
  if (!IsUsableName(name)) return false;
  handle_ = Platform::CreateFile(name, Platform::kGenericRead, Platform::kShareRead, Platform::kOpenExisting,
                                 Platform::kAttributeNormal | Platform::kFlagSequentialScan);
  position_ = 0;
  return handle_ != nullptr;
}

void CFileWin32::Close() {
  if (handle_) Platform::CloseFile(handle_);
  handle_ = nullptr;
  openedForWriting_ = false;
}

bool CFileWin32::Read(void* buffer, std::uint32_t n) {
  const std::uint64_t start = position_;
  if (!IsOpen() || start > kLargest) return false;
  const std::uint32_t p0 = static_cast<std::uint32_t>(start);
  char* bytes = static_cast<char*>(buffer);
  // The error of the failing call, kept across the seek back.
  std::uint32_t error = Platform::kErrorSuccess;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::uint32_t total = 0;
    std::uint32_t got = 0;
    if (!Platform::ReadFile(handle_, bytes, n, got)) {
      error = Platform::GetLastError();
      SeekTo(p0);
      continue;
    }
    total = got;
    bool failed = false;
    while (total < n) {
      // Fewer bytes than asked: the end of the file, or a read that stalled.
      std::uint64_t position = 0, size = 0;
      if ((Position(position) && Platform::GetFileSize(handle_, size) && position == size) || got == 0) {
        SeekTo(p0);
        Platform::SetLastError(Platform::kErrorHandleEof);
        return false;
      }
      if (!Platform::ReadFile(handle_, bytes + total, n - total, got)) {
        error = Platform::GetLastError();
        failed = true;
        break;
      }
      total += got;
    }
    if (!failed) {
      position_ = start + n;
      return true;
    }
    SeekTo(p0);
  }
  SeekTo(p0);
  Platform::SetLastError(error);
  return false;
}

bool CFileWin32::Write(const void* buffer, std::uint32_t n) {
  const std::uint64_t start = position_;
  if (!IsOpen() || start > kLargest) return false;
  const std::uint32_t p0 = static_cast<std::uint32_t>(start);
  const char* bytes = static_cast<const char*>(buffer);
  // The error of the failing call, kept across the seek back; a write that
  // takes nothing is a full disk.
  std::uint32_t error = Platform::kErrorDiskFull;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::uint32_t total = 0;
    std::uint32_t put = 0;
    // A write of nothing reports 0 bytes and so fails, like any other.
    for (;;) {
      if (!Platform::WriteFile(handle_, bytes + total, n - total, put)) {
        error = Platform::GetLastError();
        break;
      }
      if (put == 0) {
        error = Platform::kErrorDiskFull;
        break;
      }
      total += put;
      if (total >= n) {
        position_ = start + n;
        return true;
      }
    }
    SeekTo(p0);
  }
  SeekTo(p0);
  Platform::SetLastError(error);
  return false;
}

std::uint32_t CFileWin32::GetSize() const {
  std::uint64_t size = 0;
  // Sizes of 4 GiB or more do not fit the 32-bit model: unknown.
  if (!IsOpen() || !Platform::GetFileSize(handle_, size) || size > kLargest) return Platform::kInvalidFileSize;
  return static_cast<std::uint32_t>(size);
}

bool CFileWin32::GetSize64(std::uint64_t& size) const { return IsOpen() && Platform::GetFileSize(handle_, size); }

bool CFileWin32::Seek(std::int32_t offset, int origin) {
  if (!IsOpen() || origin < 0 || origin > 2) return false;
  std::uint64_t before = 0, after = 0;
  if (!Position(before)) return false;
  if (!Platform::SetFilePointer(handle_, offset, static_cast<std::uint32_t>(origin), &after)) return false;
  // Like SetFilePointer without a high part: a target past 32 bits fails.
  if (after > kLargest) {
    Platform::SetFilePointer(handle_, static_cast<std::int64_t>(before), Platform::kFileBegin, nullptr);
    return false;
  }
  position_ = after;
  return true;
}

std::uint32_t CFileWin32::Tell() const {
  std::uint64_t position = 0;
  if (!IsOpen() || !Position(position) || position > kLargest) return 0;
  return static_cast<std::uint32_t>(position);
}

void CFileWin32::Rewind() { Seek(0, Platform::kFileBegin); }

bool CFileWin32::Position(std::uint64_t& position) const {
  return Platform::SetFilePointer(handle_, 0, Platform::kFileCurrent, &position);
}

void CFileWin32::SeekTo(std::uint32_t position) {
  if (Platform::SetFilePointer(handle_, position, Platform::kFileBegin, nullptr)) position_ = position;
}

}  // namespace Tsumiki::Base::File
