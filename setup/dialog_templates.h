// Setup's dialog templates as the native port sees them; generated at build
// time from dialogs.rc.
#pragma once

#include <vector>

#include "platform/dialog.h"

std::vector<Tsumiki::Platform::DialogTemplate> SetupDialogTemplates();
