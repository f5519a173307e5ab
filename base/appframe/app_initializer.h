// The first object each program builds and the last it destroys: it keeps
// the entry values, the split command line and the init script, runs the
// start-up and exit callbacks and makes the program's folder current.
#pragma once

#include <string>
#include <vector>

#include "base/appframe/initializer_script.h"
#include "platform/types.h"

namespace Tsumiki::Base::AppFrame {

class CAppInitializer {
 public:
  CAppInitializer(Platform::InstanceHandle instance, Platform::InstanceHandle previousInstance, char* commandLine,
                  int showCommand);
  virtual ~CAppInitializer();
  CAppInitializer(const CAppInitializer&) = delete;
  CAppInitializer& operator=(const CAppInitializer&) = delete;

  static Platform::InstanceHandle GetInstanceHandle();
  // The argument at a 0-based index; empty when the index is out of range.
  static std::string GetArgument(unsigned index);
  static const CInitializerScript& GetInitScript();

  // Splits a command line into arguments: only the space separates, each
  // token consumes one following space, quotes group without escapes.
  static std::vector<std::string> SplitCommandLine(const char* commandLine);

 private:
  Platform::InstanceHandle instance_;
  Platform::InstanceHandle previousInstance_;
  char* commandLine_;
  int showCommand_;
  CInitializerScript script_;
  std::vector<std::string> arguments_;
};

}  // namespace Tsumiki::Base::AppFrame
