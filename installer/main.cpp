// The installer's entry point: started by setup with twelve values, it
// re-launches itself elevated and, in the elevated instance, installs.
#include "base/appframe/app_initializer.h"
#include "installer/command_line.h"
#include "installer/dialog_templates.h"
#include "installer/startup.h"
#include "platform/dialog.h"
#include "platform/entry.h"

int ProgramMain(Tsumiki::Platform::InstanceHandle instance, Tsumiki::Platform::InstanceHandle previousInstance,
                char* commandLine, int showCommand) {
  Tsumiki::Platform::RegisterDialogTemplates(InstallerDialogTemplates());
  Tsumiki::Base::AppFrame::CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  Tsumiki::Installer::RunStartup(Tsumiki::Installer::ReadInstallerArguments());
  return 0;
}
