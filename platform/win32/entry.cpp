// The Windows programs' entry: WinMain hands its four values to ProgramMain.
#include "platform/entry.h"
#include "platform/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  return ProgramMain(instance, previousInstance, commandLine, showCommand);
}
