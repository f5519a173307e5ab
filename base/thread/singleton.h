// Process-wide singletons, created on first use with double locking: a
// global creation section guards the creation of each singleton's own
// section, under which the object is built once; it is destroyed at exit.
#pragma once

#include <atomic>
#include <cstdlib>

#include "base/thread/critical_section.h"

namespace Tsumiki::Base::Thread {

// The section that guards the creation of every singleton's own section.
CCriticalSection& GlobalCreationSection();

template <typename T>
class Singleton {
 public:
  static T& Instance() {
    T* object = instance_.load(std::memory_order_acquire);
    if (object) return *object;
    CCriticalSection* section = OwnSection();
    CCriticalLock lock(section);
    object = instance_.load(std::memory_order_relaxed);
    if (!object) {
      object = new T;
      instance_.store(object, std::memory_order_release);
      std::atexit(&Destroy);
    }
    return *object;
  }

 private:
  static CCriticalSection* OwnSection() {
    CCriticalSection* section = section_.load(std::memory_order_acquire);
    if (section) return section;
    CCriticalLock lock(&GlobalCreationSection());
    section = section_.load(std::memory_order_relaxed);
    if (!section) {
      section = new CCriticalSection;
      section_.store(section, std::memory_order_release);
    }
    return section;
  }

  static void Destroy() {
    delete instance_.exchange(nullptr);
  }

  static inline std::atomic<T*> instance_{nullptr};
  static inline std::atomic<CCriticalSection*> section_{nullptr};
};

}  // namespace Tsumiki::Base::Thread
