/*
 * Sets and removes variables in the process environment through setenv and unsetenv, reporting
 * each failure as a Win32 last error with a false return.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "platform/posix/error.h"
#include "platform/types.h"

namespace Tsumiki::Platform {

using namespace Posix;

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // An empty name or one holding '=' is refused with kErrorInvalidParameter before setenv sees it;
  // the third argument 1 replaces any existing value.
  if (name.empty() || name.find('=') != std::string::npos) return FailWith(kErrorInvalidParameter);
  if (setenv(name.c_str(), value.c_str(), 1) != 0) return FailWithErrno();
  return true;
}

bool RemoveEnvironmentVariable(const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos) return FailWith(kErrorInvalidParameter);
  if (unsetenv(name.c_str()) != 0) return FailWithErrno();
  return true;
}

}  // namespace Tsumiki::Platform
