// Stored callbacks and their shared, counted holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/template/function_callback.h"

namespace {

using Tsumiki::Base::Template::function_callback;
using Tsumiki::Base::Template::function_callback_obj;
using Tsumiki::Base::Template::function_callback_vm0;
using Holder = function_callback_obj<void>;

// A callback that logs its calls and its deletion.
class Logged : public function_callback {
 public:
  // The log is held by reference and must outlive the callback. Each test declares its log before
  // the holders, so deletions land in a live vector.
  Logged(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  // Logging the deletion lets the tests count how many times the shared callback was deleted.
  ~Logged() override { log_.push_back("delete " + name_); }
  void invoke() override { log_.push_back("call " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Two holders share one callback, and the callback must be deleted exactly once, at the last
// release. Each case varies how the second holder gets it and which holder lets go first.
TEST(Callback, LastReleaseDeletesOnce) {
  // Two holders share one callback; they let go in various ways and orders.
  enum Copy { kCopyConstruct, kAssign, kAssignOverOther };
  enum Release { kReleaseFirstThenSecond, kReleaseSecondThenFirst, kReleaseTwiceThenDestroy };
  struct Case {
    const char* what;
    Copy copy;
    Release release;
  };
  const std::vector<Case> cases = {
      {"copy, release in order", kCopyConstruct, kReleaseFirstThenSecond},
      {"copy, release the copy first", kCopyConstruct, kReleaseSecondThenFirst},
      {"assignment to an empty holder", kAssign, kReleaseFirstThenSecond},
      {"assignment over another callback", kAssignOverOther, kReleaseSecondThenFirst},
      {"explicit releases, then destructors", kCopyConstruct, kReleaseTwiceThenDestroy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    {
      Holder first(new Logged(log, "a"));
      // Only copy construction shares here; in the other cases second starts empty and gets the
      // callback by assignment below.
      Holder second = c.copy == kCopyConstruct ? Holder(first) : Holder();
      if (c.copy == kAssign) {
        second = first;
      } else if (c.copy == kAssignOverOther) {
        second = Holder(new Logged(log, "other"));
        second = first;  // lets go of "other", its only holder
        EXPECT_EQ(log, (std::vector<std::string>{"delete other"}));
        log.clear();
      }
      second.call();
      EXPECT_EQ(log, (std::vector<std::string>{"call a"}));
      // early and late are references, so releasing through them acts on the chosen holders
      // themselves, not on copies.
      Holder& early = c.release == kReleaseSecondThenFirst ? second : first;
      Holder& late = c.release == kReleaseSecondThenFirst ? first : second;
      early.release();
      // The first release must leave the callback alive, because the other holder still shares it.
      EXPECT_EQ(log, (std::vector<std::string>{"call a"})) << "deleted while a copy still holds it";
      EXPECT_FALSE(early.has_callback());
      early.call();  // a released holder calls nothing
      late.call();
      late.release();
      // The last release deletes the callback at once, not later when the holders go out of scope.
      EXPECT_EQ(log, (std::vector<std::string>{"call a", "call a", "delete a"}));
      if (c.release == kReleaseTwiceThenDestroy) {
        early.release();
        late.release();
      }
    }
    EXPECT_EQ(log, (std::vector<std::string>{"call a", "call a", "delete a"})) << "deleted more than once";
  }
}

// Self-assignment must not drop the shared count to zero: the callback stays callable and is
// deleted only when the holder goes out of scope.
TEST(Callback, SelfAssignmentKeepsTheCallback) {
  std::vector<std::string> log;
  {
    Holder holder(new Logged(log, "a"));
    Holder& same = holder;
    holder = same;
    holder.call();
    EXPECT_EQ(log, (std::vector<std::string>{"call a"}));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"call a", "delete a"}));
}

// set_callback swaps the callback inside the block that every copy shares. The old callback is
// deleted unless the replacement is the same pointer, and a null replacement makes calls do
// nothing.
TEST(Callback, SettingANewCallbackIntoASharedBlock) {
  struct Case {
    const char* what;
    bool replacementIsNull;
    bool replacementIsSame;
    std::vector<std::string> afterSet;   // log right after set_callback
    std::vector<std::string> afterCall;  // log after both copies were called
  };
  const std::vector<Case> cases = {
      {"new callback", false, false, {"delete old"}, {"delete old", "call new", "call new"}},
      {"null callback", true, false, {"delete old"}, {"delete old"}},
      {"the same callback again", false, true, {}, {"call old", "call old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    {
      function_callback* old = new Logged(log, "old");
      Holder first(old);
      Holder second(first);
      // The three cases give a fresh callback, null, or the pointer already held.
      function_callback* replacement = c.replacementIsNull ? nullptr : c.replacementIsSame ? old : new Logged(log, "new");
      second.set_callback(replacement);
      EXPECT_EQ(log, c.afterSet);
      // Both holders see the replacement, because the callback lives in the shared block, not in
      // each holder.
      EXPECT_EQ(first.get(), replacement) << "every copy shares the block";
      first.call();
      second.call();
      EXPECT_EQ(log, c.afterCall);
    }
    // The block goes with the last copy, and with it whatever it holds now.
    std::vector<std::string> expected = c.afterCall;
    // Whatever the block holds at the end is deleted once by the last copy; a null replacement
    // leaves nothing to delete.
    if (!c.replacementIsNull) expected.push_back(c.replacementIsSame ? "delete old" : "delete new");
    EXPECT_EQ(log, expected);
  }
}

// Every operation on an empty holder is a no-op, and copying it shares nothing.
TEST(Callback, EmptyHolder) {
  std::vector<std::string> log;
  Holder empty;
  EXPECT_FALSE(empty.has_callback());
  EXPECT_EQ(empty.get(), nullptr);
  empty.call();
  empty.release();
  Holder copy(empty);
  EXPECT_FALSE(copy.has_callback());
  // Setting a callback into an empty holder gives it a block of its own.
  copy.set_callback(new Logged(log, "a"));
  copy.call();
  // The original stays empty, so the copy did not share a block with it.
  EXPECT_FALSE(empty.has_callback());
  copy.release();
  EXPECT_EQ(log, (std::vector<std::string>{"call a", "delete a"}));
}

struct Counter {
  int calls = 0;
  void Bump() { ++calls; }
};

// inner_bind changes the object the stored member function is called on. Calls before it go to
// first (2) and after it to second (1).
TEST(Callback, MemberFunctionCallbackAndRebinding) {
  Counter first, second;
  Holder holder(new function_callback_vm0<Counter>(&first, &Counter::Bump));
  holder.call();
  holder.call();
  holder.get()->inner_bind(&second);
  holder.call();
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(second.calls, 1);
}

}  // namespace
