// A file served from memory: an archive member, inflated whole on Load.
// Writing and creating are refused.
#pragma once

#include "base/file/file_interface.h"
#include "base/file/zip.h"

namespace Tsumiki::Base::File {

class CCompressFileBase : public IFile {
 public:
  ~CCompressFileBase() override = default;

  // Refused, with a debug message.
  bool Create(const std::string& name, bool truncate) override;
  // Close, _Load, Rewind: what _Load returned.
  int Load(const std::string& name) override;
  void Close() override;
  // The whole elements that fit before the end of the member; nothing when
  // the position is at or beyond the end.
  std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count) override;
  // Refused, with a debug message.
  std::uint32_t Write(const void* buffer, std::uint32_t size, std::uint32_t count) override;
  std::uint32_t GetSize() override { return size_; }
  // The position is not checked against the size.
  bool Seek(std::int32_t offset, int origin) override;
  std::uint32_t Tell() override { return position_; }
  void Rewind() override { Seek(0, 0); }
  bool IsOpen() const override { return data_ != nullptr; }

 protected:
  CCompressFileBase() = default;

  virtual int _Load(const std::string& full) = 0;
  virtual void ReleaseBuffers() { decoder_.Initialize(); }

  // Reads the stored member at `offset` of `storedSize` bytes from an open
  // archive and inflates it into this file. `archiveSize` bounds the member.
  // False on any failure; `who` names the reader in the allocation message.
  bool LoadMember(IFile& archive, std::uint32_t archiveSize, std::uint32_t offset, std::uint32_t storedSize,
                  const std::string& full, const char* who);

 private:
  unsigned char* data_ = nullptr;
  std::uint32_t size_ = 0;
  unsigned char* cursor_ = nullptr;
  std::uint32_t position_ = 0;
  CZip decoder_;
};

}  // namespace Tsumiki::Base::File
