// Answers the message boxes of the code under test from a queue and records
// each box; installed for the life of the object (both backends).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace Tsumiki::Testing {

struct RecordedBox {
  Platform::WindowHandle owner;
  std::string text;
  std::string caption;
  std::uint32_t style;
};

class MessageBoxRecorder {
 public:
  // Answers in order; when they run out, a box counts as not shown (0).
  explicit MessageBoxRecorder(std::deque<int> answers = {}) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.lock);
    state.answers = std::move(answers);
    state.boxes.clear();
    state.onBox = nullptr;
    Platform::SetMessageBoxAnswerer(&Answer);
  }
  ~MessageBoxRecorder() { Platform::SetMessageBoxAnswerer(nullptr); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Runs on the thread that shows the box, before it is answered.
  void OnBox(std::function<void(const RecordedBox&)> action) {
    std::lock_guard<std::mutex> lock(Shared().lock);
    Shared().onBox = std::move(action);
  }
  std::vector<RecordedBox> Boxes() const {
    std::lock_guard<std::mutex> lock(Shared().lock);
    return Shared().boxes;
  }

 private:
  struct State {
    std::mutex lock;
    std::deque<int> answers;
    std::vector<RecordedBox> boxes;
    std::function<void(const RecordedBox&)> onBox;
  };
  static State& Shared() {
    static State state;
    return state;
  }
  static int Answer(Platform::WindowHandle owner, const std::string& text, const std::string& caption,
                    std::uint32_t style) {
    State& state = Shared();
    std::function<void(const RecordedBox&)> action;
    RecordedBox box{owner, text, caption, style};
    int answer = 0;
    {
      std::lock_guard<std::mutex> lock(state.lock);
      state.boxes.push_back(box);
      action = state.onBox;
      if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
      }
    }
    if (action) action(box);
    return answer;
  }
};

}  // namespace Tsumiki::Testing
