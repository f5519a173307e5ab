#include "base/auxiliary/setup_information.h"

#include <cstring>

#include "base/auxiliary/hidden_attribute.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/file/find_file.h"
#include "platform/file.h"
#include "platform/shell.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

constexpr std::uint32_t kCountSize = 4;
constexpr std::uint32_t kFlagOffset = 4 * kSetupInformationTextSize;
// The file model holds 32-bit sizes: no record may end beyond this.
constexpr std::uint64_t kLargestFileSize = 0xFFFFFFFFu;

using RecordBytes = unsigned char[kSetupInformationRecordSize];

std::uint32_t ReadLittleEndian(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteLittleEndian(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t RecordOffset(std::uint64_t index) { return kCountSize + kSetupInformationRecordSize * index; }

// CFileWin32 seeks with a signed 32-bit distance; a position up to 4 GiB
// takes two steps.
bool SeekTo(File::CFileWin32& file, std::uint64_t position) {
  if (position > kLargestFileSize) return false;
  if (!file.Seek(0, Platform::kFileBegin)) return false;
  while (position != 0) {
    std::uint64_t step = position > 0x7FFFFFFFu ? 0x7FFFFFFFu : position;
    if (!file.Seek(static_cast<std::int32_t>(step), Platform::kFileCurrent)) return false;
    position -= step;
  }
  return true;
}

// The bytes of record `index`; the part beyond the end of the file reads as
// zeros, so a record the count promises but the file lacks is empty.
void LoadRecord(File::CFileWin32& file, std::uint32_t fileSize, std::uint64_t index, RecordBytes& bytes) {
  std::memset(bytes, 0, sizeof bytes);
  const std::uint64_t offset = RecordOffset(index);
  if (offset >= fileSize || !SeekTo(file, offset)) return;
  std::uint64_t available = fileSize - offset;
  std::uint32_t length = available < kSetupInformationRecordSize ? static_cast<std::uint32_t>(available)
                                                                 : kSetupInformationRecordSize;
  if (!file.Read(bytes, length)) std::memset(bytes, 0, sizeof bytes);
}

std::string FieldText(const unsigned char* field) {
  const void* end = std::memchr(field, 0, kSetupInformationTextSize);
  std::size_t length = end ? static_cast<const unsigned char*>(end) - field : kSetupInformationTextSize;
  return std::string(reinterpret_cast<const char*>(field), length);
}

void StoreField(unsigned char* field, const std::string& text) {
  std::memset(field, 0, kSetupInformationTextSize);
  std::memcpy(field, text.data(), text.size());
}

// A text the file can hold whole: at most 259 bytes and no zero byte, which
// a reader would take for the end.
bool FitsField(const std::string& text) {
  return text.size() < kSetupInformationTextSize && text.find('\0') == std::string::npos;
}

SetupInformationRecord ToRecord(const RecordBytes& bytes) {
  SetupInformationRecord record;
  record.Title = FieldText(bytes);
  record.Directory = FieldText(bytes + kSetupInformationTextSize);
  record.ExecutePath = FieldText(bytes + 2 * kSetupInformationTextSize);
  record.UninstallPath = FieldText(bytes + 3 * kSetupInformationTextSize);
  record.Flag = ReadLittleEndian(bytes + kFlagOffset) != 0;
  return record;
}

void FromRecord(const SetupInformationRecord& record, RecordBytes& bytes) {
  StoreField(bytes, record.Title);
  StoreField(bytes + kSetupInformationTextSize, record.Directory);
  StoreField(bytes + 2 * kSetupInformationTextSize, record.ExecutePath);
  StoreField(bytes + 3 * kSetupInformationTextSize, record.UninstallPath);
  WriteLittleEndian(bytes + kFlagOffset, record.Flag ? 1 : 0);
}

// The record count; an empty file holds none. False when it cannot be read.
bool ReadCount(File::CFileWin32& file, std::uint32_t& fileSize, std::uint32_t& count) {
  fileSize = file.GetSize();
  count = 0;
  if (fileSize == 0) return true;
  unsigned char bytes[kCountSize];
  if (fileSize == Platform::kInvalidFileSize || !file.Seek(0, Platform::kFileBegin) || !file.Read(bytes, kCountSize)) return false;
  count = ReadLittleEndian(bytes);
  return true;
}

// The number of records that have at least one byte in the file.
std::uint64_t RecordsPresent(std::uint32_t fileSize, std::uint32_t count) {
  if (fileSize <= kCountSize) return 0;
  std::uint64_t present = (fileSize - kCountSize + kSetupInformationRecordSize - 1) / kSetupInformationRecordSize;
  return present < count ? present : count;
}

}  // namespace

std::string GetSetupInformationDirectory() {
  std::string appData = GetSpecialFolderPath(Platform::kCsidlAppData);
  // Without the application-data folder the name would fall to the drive root.
  if (appData.empty()) return std::string();
  return CollapseBackslashes(appData + "\\Komugi\\SetupInformation");
}

std::string GetSetupInformationPath() {
  std::string directory = GetSetupInformationDirectory();
  if (directory.empty()) return std::string();
  return directory + "\\Information.reg";
}

bool OpenSetupInformationFile(File::CFileWin32& file, const std::string& directory, const std::string& path) {
  file.Close();
  if (directory.empty() || path.empty()) return false;
  CreateDirectoryTree(directory);
  File::CFindFile find;
  const bool exists = find.Exists(path);
  if (!file.Create(path, !exists)) return false;
  AddHiddenAttribute(directory);
  AddHiddenAttribute(path);
  return true;
}

namespace {

// Writes `length` bytes at `offset` of a file image, growing it as a write
// past the end would.
void PutBytes(std::string& image, std::uint64_t offset, const void* data, std::size_t length) {
  if (image.size() < offset + length) image.resize(static_cast<std::size_t>(offset + length), '\0');
  std::memcpy(&image[static_cast<std::size_t>(offset)], data, length);
}

}  // namespace

bool ReadSetupInformationBytes(File::CFileWin32& file, std::string& bytes) {
  std::uint64_t size = 0;
  if (!file.IsOpen() || !file.GetSize64(size)) return false;
  if (size > kLargestSetupInformationFile) {
    Platform::SetLastError(Platform::kErrorInvalidData);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(size), '\0');
  if (size == 0) return true;
  return file.Seek(0, Platform::kFileBegin) && file.Read(&bytes[0], static_cast<std::uint32_t>(size));
}

bool MergeSetupInformationBytes(std::string& image, const SetupInformationRecord& record) {
  if (!FitsField(record.Title) || !FitsField(record.Directory) || !FitsField(record.ExecutePath) ||
      !FitsField(record.UninstallPath) || image.size() > kLargestSetupInformationFile) {
    Platform::SetLastError(Platform::kErrorInvalidData);
    return false;
  }
  const std::uint32_t fileSize = static_cast<std::uint32_t>(image.size());
  std::uint32_t count = 0;
  if (fileSize != 0) {
    if (fileSize < kCountSize) {
      Platform::SetLastError(Platform::kErrorInvalidData);
      return false;
    }
    count = ReadLittleEndian(reinterpret_cast<const unsigned char*>(image.data()));
  }
  // A count beyond the records the file holds is damage: the records it
  // lacks read as empty ones and are not written back, so the merge never
  // makes the file larger than its records and the new one.
  const std::uint64_t present = RecordsPresent(fileSize, count);
  bool found = false;
  RecordBytes bytes;
  for (std::uint64_t i = 0; i < present; ++i) {
    std::memset(bytes, 0, sizeof bytes);
    const std::uint64_t offset = RecordOffset(i);
    const std::uint64_t available = fileSize - offset;
    std::memcpy(bytes, image.data() + offset,
                available < kSetupInformationRecordSize ? static_cast<std::size_t>(available)
                                                        : kSetupInformationRecordSize);
    if (std::memcmp(bytes, record.Title.c_str(), record.Title.size() + 1) != 0) continue;
    found = true;
    if (!record.Directory.empty()) StoreField(bytes + kSetupInformationTextSize, record.Directory);
    if (!record.ExecutePath.empty()) StoreField(bytes + 2 * kSetupInformationTextSize, record.ExecutePath);
    if (!record.UninstallPath.empty()) StoreField(bytes + 3 * kSetupInformationTextSize, record.UninstallPath);
    if (!record.KeepsExistingFlag) WriteLittleEndian(bytes + kFlagOffset, record.Flag ? 1 : 0);
    PutBytes(image, offset, bytes, sizeof bytes);
  }
  std::uint32_t newCount = static_cast<std::uint32_t>(present);
  if (!found) {
    FromRecord(record, bytes);
    PutBytes(image, RecordOffset(present), bytes, sizeof bytes);
    ++newCount;
  }
  unsigned char countBytes[kCountSize];
  WriteLittleEndian(countBytes, newCount);
  PutBytes(image, 0, countBytes, kCountSize);
  return true;
}

bool MergeSetupInformationRecord(File::CFileWin32& file, const SetupInformationRecord& record) {
  std::string image;
  if (!ReadSetupInformationBytes(file, image) || !MergeSetupInformationBytes(image, record)) return false;
  return file.Seek(0, Platform::kFileBegin) && file.Write(image.data(), static_cast<std::uint32_t>(image.size()));
}

bool FindSetupInformationRecord(File::CFileWin32& file, const std::string& title, SetupInformationRecord& record) {
  if (!file.IsOpen()) return false;
  std::uint32_t fileSize = 0, count = 0;
  if (!ReadCount(file, fileSize, count)) return false;
  // Records beyond the end of the file are empty: no program file, never kept.
  const std::uint64_t present = RecordsPresent(fileSize, count);
  RecordBytes bytes;
  File::CFindFile find;
  for (std::uint64_t i = 0; i < present; ++i) {
    LoadRecord(file, fileSize, i, bytes);
    SetupInformationRecord candidate = ToRecord(bytes);
    if (candidate.Title != title || !find.Exists(candidate.ExecutePath)) continue;
    record = candidate;
    return true;
  }
  return false;
}

}  // namespace Tsumiki::Base::Auxiliary
