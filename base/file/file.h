// The file handle that callers own: opens a name from disk or from a .pak
// archive (through its CFileImpl) and reads, writes and seeks it.
#pragma once

#include <cstdint>
#include <string>

#include "base/file/file_interface.h"

namespace Tsumiki::Base::File {

class CFileImpl;

class CFile : public IFile {
 public:
  CFile() = default;
  ~CFile() override;

  // Opens a plain file for writing; truncate discards what it held.
  bool Create(const std::string& name, bool truncate) override;
  // Opens a file for reading: 1 on success, 0 on failure (closed).
  int Load(const std::string& name) override;
  void Close() override;
  // With nothing open: Read, Write, GetSize and Tell give 0, Seek and IsOpen false.
  std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t GetSize() override;
  bool Seek(std::int32_t offset, int origin) override;
  std::uint32_t Tell() override;
  void Rewind() override;
  bool IsOpen() const override;

 private:
  CFileImpl* impl_ = nullptr;
};

}  // namespace Tsumiki::Base::File
