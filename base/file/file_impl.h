// The dispatcher behind a CFile: decides for a name whether its bytes come
// from a plain file on disk or out of a .pak archive, and owns that file.
#pragma once

#include "base/file/file_interface.h"

namespace Tsumiki::Base::File {

class CFileImpl : public IFile {
 public:
  CFileImpl() = default;
  ~CFileImpl() override;

  // A plain file at the full path of `name`; on failure a debug message
  // names `name` as given.
  bool Create(const std::string& name, bool truncate) override;
  // 1 when the name is served from disk or an archive, else 0.
  int Load(const std::string& name) override;
  void Close() override;
  std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t GetSize() override;
  bool Seek(std::int32_t offset, int origin) override;
  std::uint32_t Tell() override;
  void Rewind() override;
  bool IsOpen() const override;

 private:
  // Creates the concrete file for a full path: 0 plain file on disk,
  // 1 multi-member archive search, 2 single-member archive.
  int SelectType(const std::string& full);

  IFile* file_ = nullptr;
};

}  // namespace Tsumiki::Base::File
