// The installer's entry point.
#include "base/appframe/app_initializer.h"
#include "platform/entry.h"

int ProgramMain(Tsumiki::Platform::InstanceHandle instance, Tsumiki::Platform::InstanceHandle previousInstance,
                char* commandLine, int showCommand) {
  Tsumiki::Base::AppFrame::CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  return 0;
}
