#include "platform/environment.h"

#include <cstdlib>

#include "platform/win32/windows_api.h"

#undef SetEnvironmentVariable

namespace Tsumiki::Platform {

namespace {

// The C runtime keeps its own copy of the environment (getenv); _putenv
// changes that copy and the process's block that children inherit.
bool PutEnvironment(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string setting = name + "=" + value;
  if (_putenv(setting.c_str()) != 0) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

}  // namespace

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  if (!PutEnvironment(name, value)) return false;
  // "NAME=" removes the variable from the runtime's copy; the process block keeps it, empty.
  return value.empty() ? ::SetEnvironmentVariableA(name.c_str(), "") != FALSE : true;
}

bool RemoveEnvironmentVariable(const std::string& name) {
  if (!PutEnvironment(name, std::string())) return false;
  if (!::SetEnvironmentVariableA(name.c_str(), nullptr) && ::GetLastError() != ERROR_ENVVAR_NOT_FOUND) return false;
  return true;
}

}  // namespace Tsumiki::Platform
