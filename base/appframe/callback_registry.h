// The start-up and exit callback lists that the application initializer runs.
#pragma once

#include <vector>

#include "base/template/function_callback.h"
#include "base/thread/critical_section.h"

namespace Tsumiki::Base::AppFrame {

class CAppCallbackRegistry {
 public:
  static CAppCallbackRegistry& Instance();

  // Append a callback (owned from now on); a null callback is ignored.
  void AddStartupCallback(Template::function_callback* callback);
  void AddExitCallback(Template::function_callback* callback);

  // Run each list in order of registration, then empty it.
  void RunStartupCallbacks();
  void RunExitCallbacks();

 private:
  using List = std::vector<Template::function_callback_obj<void>>;
  void Add(List& list, Template::function_callback* callback);
  void Run(List& list);

  List startup_;
  List exit_;
  Thread::CCriticalSection lock_;
};

}  // namespace Tsumiki::Base::AppFrame
