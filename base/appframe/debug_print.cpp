/*
 * Formats debug text through the platform's printf formatter and strips one trailing newline.
 * Under the debug window's lock, it hands the text only to a test sink, if one is set. The debug
 * window singleton registers a no-op exit callback when it is first built.
 */
#include "base/appframe/debug_print.h"

#include <atomic>
#include <cstdarg>

#include "base/appframe/callback_registry.h"
#include "base/appframe/debug_window.h"
#include "base/template/function_callback.h"
#include "base/thread/singleton.h"
#include "platform/text.h"

namespace Tsumiki::Base {

namespace Auxiliary {

CDebugWindow& CDebugWindow::Instance() { return Thread::Singleton<CDebugWindow>::Instance(); }

CDebugWindow::CDebugWindow() {
  AppFrame::CAppCallbackRegistry::Instance().AddExitCallback(
      new Template::function_callback_vm0<CDebugWindow>(this, &CDebugWindow::OnExit));
}

}  // namespace Auxiliary

namespace AppFrame {

namespace {
std::atomic<DebugSink> testSink{nullptr};
}

void SetDebugSinkForTesting(DebugSink sink) { testSink.store(sink); }

void DebugPrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = Platform::FormatPrintf(format, arguments);
  va_end(arguments);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Taking the lock also builds the debug window on first use, and each print, sink call included,
  // runs under that one lock.
  Thread::CCriticalLock lock(&Auxiliary::CDebugWindow::Instance().Lock());
  // The text goes nowhere; only a test may look at it.
  if (DebugSink sink = testSink.load()) sink(text);
}

}  // namespace AppFrame
}  // namespace Tsumiki::Base
