#include "base/file/enum_filename.h"

#include <stdexcept>

#include "base/auxiliary/path_text.h"
#include "base/file/find_file.h"
#include "platform/types.h"

namespace Tsumiki::Base::File {

namespace {

// folder, a backslash and the name; the folder alone for an empty name.
std::string Normalised(const std::string& folder, const std::string& name) {
  std::string joined = folder.empty() || name.empty() ? folder + name : folder + "\\" + name;
  return Auxiliary::CollapseBackslashes(Auxiliary::ToBackslashes(joined));
}

// The search found nothing or came to its end: no error to keep.
bool IsEndOfSearch(std::uint32_t error) {
  return error == Platform::kErrorFileNotFound || error == Platform::kErrorNoMoreFiles;
}

}  // namespace

void CEnumFilename::Enumerate(const std::string& folder, const std::string& pattern, bool recursive) {
  paths_.clear();
  refused_.clear();
  Collect(folder, pattern, recursive);
}

void CEnumFilename::Collect(const std::string& folder, const std::string& pattern, bool recursive) {
  const std::string searched = Normalised(folder, pattern);
  // The system's ANSI search takes no longer pattern; the native one would,
  // and would list files that no later step can open.
  if (searched.size() >= Platform::kMaxPath) {
    refused_.push_back({Normalised(folder, ""), RefusedEntry::kFolderNotSearched, Platform::kErrorFilenameExcedRange});
    return;
  }
  CFindFile search;
  Platform::FindData data;
  for (bool found = search.Find(searched, data); found; found = search.FindNext(data)) {
    if (data.name == "." || data.name == "..") continue;
    const std::string path = Normalised(folder, data.name);
    const bool isFolder = data.attributes & Platform::kAttributeDirectory;
    if (isFolder && !recursive) continue;
    if (data.entryError) {
      const bool unnamed = data.entryError == Platform::kErrorNoUnicodeTranslation ||
                           data.entryError == Platform::kErrorInvalidName;
      refused_.push_back({path, unnamed ? RefusedEntry::kNoUsableName : RefusedEntry::kUnreadable, data.entryError});
    } else if (isFolder) {
      Collect(path, pattern, recursive);
    } else if (data.attributes & Platform::kAttributeDevice) {
      refused_.push_back({path, RefusedEntry::kNotAFile, Platform::kErrorAccessDenied});
    } else {
      paths_.push_back(path);
    }
  }
  // Read after the search's last call: a folder that could not be searched,
  // or whose listing broke off, is kept with its error.
  const std::uint32_t error = Platform::GetLastError();
  if (!IsEndOfSearch(error)) refused_.push_back({Normalised(folder, ""), RefusedEntry::kFolderNotSearched, error});
}

std::string CEnumFilename::Get(std::size_t index) const {
  if (index >= paths_.size()) throw std::out_of_range("invalid vector<T> subscript");
  return paths_[index];
}

}  // namespace Tsumiki::Base::File
