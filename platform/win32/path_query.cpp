#include "platform/path_query.h"

#include "platform/win32/windows_api.h"

// shlwapi is needed here only; its ANSI/wide macros share the seam's names.
#include <shlwapi.h>
#undef PathIsDirectory
#undef PathFileExists

namespace Tsumiki::Platform {

bool PathIsDirectory(const std::string& path) { return ::PathIsDirectoryA(path.c_str()) != FALSE; }

bool PathFileExists(const std::string& path) { return ::PathFileExistsA(path.c_str()) != FALSE; }

}  // namespace Tsumiki::Platform
