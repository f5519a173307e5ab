// Environment variables of the running process (SetEnvironmentVariableA).
// Children started afterwards inherit the changed environment.
#pragma once

#include <string>

namespace Tsumiki::Platform {

// Sets a variable (CP932 name and value); false with the last error on failure.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);
// Removes a variable; removing one that is not set succeeds.
bool RemoveEnvironmentVariable(const std::string& name);

}  // namespace Tsumiki::Platform
