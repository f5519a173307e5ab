/*
 * Implements the application initializer, which records itself in a file-local pointer so the
 * static getters can reach the live instance. Construction splits the platform's command line,
 * initialises common controls, runs the start-up callbacks and makes the module's folder current.
 * Destruction stops and waits for all threads, then runs the exit callbacks and clears the
 * pointer.
 */
#include "base/appframe/app_initializer.h"

#include <cstring>

#include "base/appframe/callback_registry.h"
#include "base/auxiliary/path_text.h"
#include "base/thread/thread_manager.h"
#include "platform/process.h"
#include "platform/ui.h"

namespace Tsumiki::Base::AppFrame {

namespace {
CAppInitializer* current = nullptr;
}

std::vector<std::string> CAppInitializer::SplitCommandLine(const char* line) {
  std::vector<std::string> arguments;
  if (!line) return arguments;
  const std::size_t length = std::strlen(line);
  std::size_t i = 0;
  while (i < length) {
    if (line[i] == '"') {
      const std::size_t open = i++;
      const std::size_t start = i;
      std::size_t end = std::string::npos;
      while (i < length) {
        if (line[i] != '"') {
          ++i;
          continue;
        }
        end = i++;
        // A closing quote at the very end of the line finishes the token without a following
        // space.
        if (i >= length) break;
        if (line[i] == ' ') {
          ++i;
          break;
        }
        // The byte after an inner quote is taken without looking at it.
        ++i;
        // For example, "x"y z" gives the single token x"y z: the y is skipped, and the scan goes
        // on to the final quote.
        end = std::string::npos;
      }
      if (end == std::string::npos) {
        // Never closed: the token keeps its opening quote and runs to the end.
        arguments.emplace_back(line + open, length - open);
        break;
      }
      arguments.emplace_back(line + start, end - start);
    } else {
      const std::size_t start = i;
      while (i < length && line[i] != ' ') ++i;
      arguments.emplace_back(line + start, i - start);
      // Only one space is consumed, so "a  b" gives three arguments, with an empty one in the
      // middle.
      if (i < length) ++i;
    }
  }
  return arguments;
}

CAppInitializer::CAppInitializer(Platform::InstanceHandle instance, Platform::InstanceHandle previousInstance,
                                 char* commandLine, int showCommand)
    : instance_(instance),
      previousInstance_(previousInstance),
      commandLine_(commandLine),
      showCommand_(showCommand),
      arguments_(SplitCommandLine(Platform::GetCommandLine())) {
  // The pointer is set before the callbacks run, so they can already use the static getters.
  current = this;
  Platform::InitCommonControls();
  CAppCallbackRegistry::Instance().RunStartupCallbacks();
  Platform::SetCurrentDirectory(Auxiliary::GetModuleDirectory());
}

CAppInitializer::~CAppInitializer() {
  Thread::CThreadManager& threads = Thread::CThreadManager::Instance();
  // Threads are stopped and joined before the exit callbacks run, so those callbacks do not run
  // alongside program threads.
  threads.TerminateAll();
  threads.WaitAll();
  CAppCallbackRegistry::Instance().RunExitCallbacks();
  current = nullptr;
}

Platform::InstanceHandle CAppInitializer::GetInstanceHandle() { return current ? current->instance_ : nullptr; }

std::string CAppInitializer::GetArgument(unsigned index) {
  if (!current || index >= current->arguments_.size()) return std::string();
  return current->arguments_[index];
}

const CInitializerScript& CAppInitializer::GetInitScript() {
  if (current) return current->script_;
  // Outside the initializer's life there is no script; answer with an empty one.
  static const CInitializerScript* empty = new CInitializerScript(std::string());
  return *empty;
}

}  // namespace Tsumiki::Base::AppFrame
