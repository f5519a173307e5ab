// Stored calls: a callback is a heap object with a virtual invoke, shared
// through the reference-counted holder function_callback_obj<void>.
#pragma once

#include <atomic>
#include <cstdint>

namespace Tsumiki::Base::Template {

class function_callback {
 public:
  virtual void invoke() = 0;
  virtual ~function_callback() = default;
  // Attaches the object on which a member function is called.
  virtual void inner_bind(void* /*object*/) {}
};

// Callbacks with no result.
class function_callback_v : public function_callback {};

// Calls a member function of T that takes no arguments; the object is not owned.
template <typename T>
class function_callback_vm0 : public function_callback_v {
 public:
  using Method = void (T::*)();
  function_callback_vm0(T* object, Method method) : object_(object), method_(method) {}
  void invoke() override { (object_->*method_)(); }
  void inner_bind(void* object) override { object_ = static_cast<T*>(object); }

 private:
  T* object_;
  Method method_;
};

template <typename R>
class function_callback_obj;

// The shared holder. Copies share one counted block; the last release deletes
// the block and with it the callback.
template <>
class function_callback_obj<void> {
 public:
  class ref_object {
   public:
    function_callback* callback = nullptr;
    // Atomic: a thread's copy and its creator's may be released at the same time.
    std::atomic<std::int32_t> count{0};
    virtual ~ref_object() { delete callback; }
  };

  function_callback_obj() = default;
  // Takes ownership of the callback.
  explicit function_callback_obj(function_callback* callback) : ref_(new ref_object) {
    ++ref_->count;
    set_callback(callback);
  }
  function_callback_obj(const function_callback_obj& other) : ref_(other.ref_) {
    if (ref_) ++ref_->count;
  }
  function_callback_obj& operator=(const function_callback_obj& other) {
    if (ref_ != other.ref_) {
      release();
      ref_ = other.ref_;
      if (ref_) ++ref_->count;
    }
    return *this;
  }
  ~function_callback_obj() { release(); }

  void release() {
    if (!ref_) return;
    if (--ref_->count <= 0) delete ref_;
    ref_ = nullptr;
  }

  // Replaces the callback in the shared block; every copy calls the new one.
  void set_callback(function_callback* callback) {
    if (!ref_) {
      ref_ = new ref_object;
      ++ref_->count;
    }
    if (ref_->callback != callback) delete ref_->callback;
    ref_->callback = callback;
  }

  bool has_callback() const { return ref_ && ref_->callback; }

  void call() const {
    if (has_callback()) ref_->callback->invoke();
  }

  function_callback* get() const { return ref_ ? ref_->callback : nullptr; }

 private:
  ref_object* ref_ = nullptr;
};

}  // namespace Tsumiki::Base::Template
