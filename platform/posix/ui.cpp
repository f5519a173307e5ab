#include "platform/ui.h"

namespace Tsumiki::Platform {

// The terminal UI needs no control classes.
void InitCommonControls() {}

}  // namespace Tsumiki::Platform
