/*
 * Thin wrappers that start and stop COM on the calling thread.
 */
#include "platform/com.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

std::int32_t ComInitialize() { return ::CoInitialize(nullptr); }
void ComUninitialize() { ::CoUninitialize(); }

}  // namespace Tsumiki::Platform
