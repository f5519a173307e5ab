// Per-thread COM initialisation (CoInitialize / CoUninitialize).
#pragma once

#include <cstdint>

namespace Tsumiki::Platform {

// The HRESULT of CoInitialize(NULL): 0 (S_OK) for the thread's first call,
// 1 (S_FALSE) when the thread was initialised already, negative on failure.
std::int32_t ComInitialize();
void ComUninitialize();

}  // namespace Tsumiki::Platform
