// Sets (or removes) an environment variable for the life of the object and
// puts back what was there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace Tsumiki::Testing {

class ScopedVariable {
 public:
  // A null value removes the variable for the time being.
  ScopedVariable(const std::string& name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name.c_str())) previous_ = old;
    if (value)
      Platform::SetEnvironmentVariable(name, value);
    else
      Platform::RemoveEnvironmentVariable(name);
  }
  ScopedVariable(const std::string& name, const std::string& value) : ScopedVariable(name, value.c_str()) {}
  ~ScopedVariable() {
    if (previous_)
      Platform::SetEnvironmentVariable(name_, *previous_);
    else
      Platform::RemoveEnvironmentVariable(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace Tsumiki::Testing
