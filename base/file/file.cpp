/*
 * Owns one CFileImpl per open file. Create and Load replace it with a fresh one, and every other
 * call forwards to it, or gives the empty result when there is none.
 */
#include "base/file/file.h"

#include "base/file/file_impl.h"

namespace Tsumiki::Base::File {

CFile::~CFile() { Close(); }

bool CFile::Create(const std::string& name, bool truncate) {
  Close();
  // The impl is kept even when creating fails, but it has closed its own file, so IsOpen is then
  // false.
  impl_ = new CFileImpl;
  return impl_->Create(name, truncate);
}

int CFile::Load(const std::string& name) {
  Close();
  impl_ = new CFileImpl;
  // On 0 the impl is deleted, so a failed Load leaves impl_ null.
  if (impl_->Load(name) != 0) return 1;
  Close();
  return 0;
}

void CFile::Close() {
  delete impl_;
  impl_ = nullptr;
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t size, std::uint32_t count) {
  return impl_ ? impl_->Read(buffer, size, count) : 0;
}

std::uint32_t CFile::Write(const void* buffer, std::uint32_t size, std::uint32_t count) {
  return impl_ ? impl_->Write(buffer, size, count) : 0;
}

std::uint32_t CFile::GetSize() { return impl_ ? impl_->GetSize() : 0; }

bool CFile::Seek(std::int32_t offset, int origin) { return impl_ && impl_->Seek(offset, origin); }

std::uint32_t CFile::Tell() { return impl_ ? impl_->Tell() : 0; }

void CFile::Rewind() {
  if (impl_) impl_->Rewind();
}

bool CFile::IsOpen() const { return impl_ && impl_->IsOpen(); }

}  // namespace Tsumiki::Base::File
