#include "base/appframe/callback_registry.h"

#include "base/thread/singleton.h"

namespace Tsumiki::Base::AppFrame {

CAppCallbackRegistry& CAppCallbackRegistry::Instance() { return Thread::Singleton<CAppCallbackRegistry>::Instance(); }

void CAppCallbackRegistry::AddStartupCallback(Template::function_callback* callback) { Add(startup_, callback); }
void CAppCallbackRegistry::AddExitCallback(Template::function_callback* callback) { Add(exit_, callback); }
void CAppCallbackRegistry::RunStartupCallbacks() { Run(startup_); }
void CAppCallbackRegistry::RunExitCallbacks() { Run(exit_); }

void CAppCallbackRegistry::Add(List& list, Template::function_callback* callback) {
  if (!callback) return;
  Thread::CCriticalLock lock(&lock_);
  list.emplace_back(callback);
}

void CAppCallbackRegistry::Run(List& list) {
  // Taken out first, so a callback may register further ones without
  // invalidating the walk; those wait for the next run.
  List taken;
  {
    Thread::CCriticalLock lock(&lock_);
    taken.swap(list);
  }
  for (const auto& callback : taken) callback.call();
}

}  // namespace Tsumiki::Base::AppFrame
