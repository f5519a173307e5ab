// The menu road, taken when the confirmation box could not be shown: menu,
// edition, destination, installer, and back to the menu.
#pragma once

#include "base/appframe/initializer_script.h"
#include "setup/setup_values.h"

namespace Tsumiki::Setup {

void RunMenuLoop(const Base::AppFrame::CInitializerScript& script, SetupValues& values);

}  // namespace Tsumiki::Setup
