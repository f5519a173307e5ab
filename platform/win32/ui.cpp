/*
 * Forwards to the Win32 common-controls initialization, which returns nothing.
 */
#include "platform/ui.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

void InitCommonControls() { ::InitCommonControls(); }

}  // namespace Tsumiki::Platform
