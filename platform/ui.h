// User-interface services of the platform.
#pragma once

namespace Tsumiki::Platform {

// InitCommonControls: registers the common control classes (progress bar).
void InitCommonControls();

}  // namespace Tsumiki::Platform
