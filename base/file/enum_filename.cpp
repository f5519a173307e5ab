#include "base/file/enum_filename.h"

#include <stdexcept>

#include "base/auxiliary/path_text.h"
#include "base/file/find_file.h"
#include "platform/types.h"

namespace Tsumiki::Base::File {

namespace {

std::string Normalised(const std::string& folder, const std::string& name) {
  std::string joined = folder.empty() ? name : folder + "\\" + name;
  return Auxiliary::CollapseBackslashes(Auxiliary::ToBackslashes(joined));
}

}  // namespace

void CEnumFilename::Enumerate(const std::string& folder, const std::string& pattern, bool recursive) {
  paths_.clear();
  Collect(folder, pattern, recursive);
}

void CEnumFilename::Collect(const std::string& folder, const std::string& pattern, bool recursive) {
  CFindFile search;
  Platform::FindData data;
  for (bool found = search.Find(Normalised(folder, pattern), data); found; found = search.FindNext(data)) {
    if (data.name == "." || data.name == "..") continue;
    if (!(data.attributes & Platform::kAttributeDirectory))
      paths_.push_back(Normalised(folder, data.name));
    else if (recursive)
      Collect(Normalised(folder, data.name), pattern, recursive);
  }
}

std::string CEnumFilename::Get(std::size_t index) const {
  if (index >= paths_.size()) throw std::out_of_range("invalid vector<T> subscript");
  return paths_[index];
}

}  // namespace Tsumiki::Base::File
