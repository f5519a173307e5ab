// Per-thread COM initialisation with a count, so nested users share one
// CoInitialize / CoUninitialize pair per thread.
#pragma once

namespace Tsumiki::Base::AppFrame {

bool InitializeCom();
void UninitializeCom();

}  // namespace Tsumiki::Base::AppFrame
