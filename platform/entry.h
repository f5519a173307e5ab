// The program entry: each platform's entry routine (WinMain, or main on
// POSIX) hands the four WinMain values to the program's own ProgramMain.
#pragma once

#include "platform/types.h"

int ProgramMain(Tsumiki::Platform::InstanceHandle instance,
                Tsumiki::Platform::InstanceHandle previousInstance,
                char* commandLine, int showCommand);
