// A plain file on disk, served through one CFileWin32.
#pragma once

#include "base/file/file_interface.h"
#include "base/file/file_win32.h"

namespace Tsumiki::Base::File {

class CNormalFile : public IFile {
 public:
  CNormalFile() = default;
  ~CNormalFile() override = default;

  bool Create(const std::string& name, bool truncate) override;
  int Load(const std::string& name) override;
  void Close() override;
  // All `count` elements, or else the whole elements up to the end of the
  // file (a trailing part of an element is still stored), or 0.
  std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count) override;
  // `count`, or 0 when not every byte was written.
  std::uint32_t Write(const void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t GetSize() override;
  bool Seek(std::int32_t offset, int origin) override;
  std::uint32_t Tell() override;
  void Rewind() override;
  bool IsOpen() const override;

 private:
  CFileWin32 file_;
};

}  // namespace Tsumiki::Base::File
