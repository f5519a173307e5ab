// Collects the full paths of the files under a folder, depth first, and what
// it met there but could not take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tsumiki::Base::File {

// An entry the enumeration could not take, why, and the Win32 error behind
// it.
struct RefusedEntry {
  enum Reason {
    kFolderNotSearched,  // its search failed, or its pattern would pass the
                         // path limit (kErrorFilenameExcedRange)
    kNoUsableName,       // no exact CP932 form (the path holds "?" for what
                         // has none) or a name that would read as a path
    kUnreadable,         // listed, but its record could not be read
    kNotAFile,           // a device, FIFO or socket
  };
  std::string path;
  Reason reason;
  std::uint32_t error;
};

class CEnumFilename {
 public:
  CEnumFilename() = default;
  virtual ~CEnumFilename() = default;

  // Replaces the result with the files of `folder` matching `pattern`; with
  // `recursive`, subfolders whose own names match the pattern are entered
  // where they are met, so their files come before the folder's later entries.
  // What cannot be taken is left out of the result and kept as refused.
  void Enumerate(const std::string& folder, const std::string& pattern, bool recursive);
  std::size_t GetCount() const { return paths_.size(); }
  // Throws std::out_of_range for an index at or beyond the count.
  std::string Get(std::size_t index) const;
  // The refused entries of the last Enumerate, in the order they were met.
  const std::vector<RefusedEntry>& GetRefused() const { return refused_; }

 private:
  void Collect(const std::string& folder, const std::string& pattern, bool recursive);

  std::vector<std::string> paths_;
  std::vector<RefusedEntry> refused_;
};

}  // namespace Tsumiki::Base::File
