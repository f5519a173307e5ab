// Shell path queries (shlwapi): whether a path names a folder or anything.
#pragma once

#include <string>

namespace Tsumiki::Platform {

// PathIsDirectoryA: true when the path names an existing folder.
bool PathIsDirectory(const std::string& path);
// PathFileExistsA: true when the path names an existing file or folder.
bool PathFileExists(const std::string& path);

}  // namespace Tsumiki::Platform
