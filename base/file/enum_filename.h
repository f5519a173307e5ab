// Collects the full paths of the files under a folder, depth first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tsumiki::Base::File {

class CEnumFilename {
 public:
  CEnumFilename() = default;
  virtual ~CEnumFilename() = default;

  // Replaces the result with the files of `folder` matching `pattern`; with
  // `recursive`, subfolders whose own names match the pattern are entered
  // where they are met, so their files come before the folder's later entries.
  void Enumerate(const std::string& folder, const std::string& pattern, bool recursive);
  std::size_t GetCount() const { return paths_.size(); }
  // Throws std::out_of_range for an index at or beyond the count.
  std::string Get(std::size_t index) const;

 private:
  void Collect(const std::string& folder, const std::string& pattern, bool recursive);

  std::vector<std::string> paths_;
};

}  // namespace Tsumiki::Base::File
