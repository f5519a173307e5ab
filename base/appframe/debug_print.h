// The framework's debug output: internal failure texts are formatted and
// dropped. Tests observe them through a sink of their own.
#pragma once

#include <string>

namespace Tsumiki::Base::AppFrame {

void DebugPrint(const char* format, ...);

// Test-only: receives every formatted text; null removes the sink.
using DebugSink = void (*)(const std::string& text);
void SetDebugSinkForTesting(DebugSink sink);

}  // namespace Tsumiki::Base::AppFrame
