// The thin wrapper of one system file handle: create with no sharing (and
// optionally write-through), open for shared sequential reading, and reads
// and writes that retry and put the position back when they fail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::File {

class CFileWin32 {
 public:
  CFileWin32() = default;
  virtual ~CFileWin32();
  CFileWin32(const CFileWin32&) = delete;
  CFileWin32& operator=(const CFileWin32&) = delete;

  // Takes effect at the next Create: every write then reaches the disk
  // before it is reported done.
  void SetWriteThrough(bool on) { writeThrough_ = on; }
  bool IsWriteThrough() const { return writeThrough_; }
  bool IsOpenedForWriting() const { return openedForWriting_; }

  // Reading and writing, no sharing; created if absent. truncate: emptied,
  // position 0; otherwise kept, position at the end.
  bool Create(const std::string& name, bool truncate);
  // An existing file for reading, shared with other readers.
  bool Open(const std::string& name);
  void Close();

  // Exactly n bytes, or false with the position where it was.
  bool Read(void* buffer, std::uint32_t n);
  bool Write(const void* buffer, std::uint32_t n);

  // Platform::kInvalidFileSize when closed or unknown.
  std::uint32_t GetSize() const;
  // The whole 64-bit size; false when closed or unknown.
  bool GetSize64(std::uint64_t& size) const;
  bool Seek(std::int32_t offset, int origin);
  // 0 when closed or unknown.
  std::uint32_t Tell() const;
  void Rewind();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  bool Position(std::uint64_t& position) const;
  void SeekTo(std::uint32_t position);

  Platform::Handle handle_ = nullptr;
  // Where the next read or write starts, kept here so that a block needs no
  // position query; every move goes through this class.
  std::uint64_t position_ = 0;
  bool writeThrough_ = false;
  bool openedForWriting_ = false;
};

}  // namespace Tsumiki::Base::File
