#include "base/thread/thread_local.h"

#include "base/appframe/callback_registry.h"
#include "base/template/function_callback.h"
#include "base/thread/singleton.h"

namespace Tsumiki::Base::Thread {

ThreadLocalManager& ThreadLocalManager::Instance() { return Singleton<ThreadLocalManager>::Instance(); }

ThreadLocalManager::ThreadLocalManager() {
  AppFrame::CAppCallbackRegistry::Instance().AddStartupCallback(
      new Template::function_callback_vm0<ThreadLocalManager>(this, &ThreadLocalManager::DetachAll));
}

void ThreadLocalManager::Add(ThreadLocalBase* value) {
  CCriticalLock lock(&lock_);
  values_.push_back(value);
}

void ThreadLocalManager::Remove(ThreadLocalBase* value) {
  CCriticalLock lock(&lock_);
  values_.remove(value);
}

void ThreadLocalManager::DetachAll() {
  CCriticalLock lock(&lock_);
  for (ThreadLocalBase* value : values_) value->SetDetached(true);
  // A detached value no longer reports its destruction, so keeping it would
  // leave a pointer that may outlive its object.
  values_.clear();
}

}  // namespace Tsumiki::Base::Thread
