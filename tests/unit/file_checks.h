// What tests ask of files and folders through the seam: whether a name is
// there, a folder or hidden, what a folder holds, and where a Z: path lies
// on the host.
#pragma once

#include <set>
#include <string>

namespace Tsumiki::Testing {

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsHidden(const std::string& path);
// The names in a folder, without "." and "..".
std::set<std::string> NamesIn(const std::string& folder);
// The host form of a path on the native port's Z: drive ("Z:\a\b" -> "/a/b");
// other paths only get their backslashes turned.
std::string HostPath(const std::string& windowsPath);

}  // namespace Tsumiki::Testing
