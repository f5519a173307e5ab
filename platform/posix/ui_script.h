// The UI script of the native port (TSUMIKI_UI_SCRIPT): answers for message
// boxes and modal dialogs, consumed in order by every process of a run, and
// "when <control> "<text>" press <control>" triggers for modeless dialogs.
// A run is the process started from outside and every process it starts:
// the first one names the run in TSUMIKI_UI_RUN, which children inherit, and
// the shared position (in the runtime folder, not beside the script) starts
// over for each new run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tsumiki::Platform::Posix {

struct Trigger {
  int control;
  std::string text;  // CP932
  int press;
  bool fired = false;
};

class UiScript {
 public:
  static UiScript& Instance();

  bool Active() const { return !path_.empty(); }
  // The next unread answer ("ok", "yes", "1003", "fail", ...); nullopt when
  // the answers have run out. The position is shared between processes.
  std::optional<std::string> NextAnswer();
  std::vector<Trigger>& Triggers() { return triggers_; }

 private:
  UiScript();
  std::string path_;
  std::string run_;        // this run's name
  std::string statePath_;  // the shared position
  std::vector<std::string> answers_;
  std::vector<Trigger> triggers_;
};

}  // namespace Tsumiki::Platform::Posix
