#include "platform/file.h"
#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

bool MoveFile(const std::string& from, const std::string& to) { return MoveFileA(from.c_str(), to.c_str()) != 0; }

}  // namespace Tsumiki::Platform
