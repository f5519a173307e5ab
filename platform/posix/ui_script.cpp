/*
 * Loads the script named by TSUMIKI_UI_SCRIPT once per process through the Instance singleton,
 * which is created while the program loads. The constructor names the run, reusing TSUMIKI_UI_RUN
 * or building a name from the pid and the clock and exporting it. It then derives the state file
 * from the uid and a hash of the script's absolute path, and sorts the script's lines into
 * triggers and answers. NextAnswer reads and advances a position kept in that file under flock.
 * Processes of one run therefore take answers in turn, and a different run name starts again at
 * zero.
 */
#include "platform/posix/ui_script.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/host_path.h"

namespace Tsumiki::Platform::Posix {

namespace {

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// when <control> "<text>" press <control>
std::optional<Trigger> ParseTrigger(const std::string& line) {
  // The text lies between the first and the last quote, so it may itself hold quotes, and the
  // press number is read after the last quote. For example, `when 1001 "Done" press 2` gives
  // control 1001, "Done" converted to CP932, and press 2.
  int control = 0, press = 0;
  size_t open = line.find('"');
  size_t close = line.rfind('"');
  if (open == std::string::npos || close <= open) return std::nullopt;
  if (std::sscanf(line.c_str(), "when %d", &control) != 1) return std::nullopt;
  if (std::sscanf(line.c_str() + close + 1, " press %d", &press) != 1) return std::nullopt;
  std::optional<std::string> text = Utf8ToCp932(line.substr(open + 1, close - open - 1));
  if (!text) return std::nullopt;
  return Trigger{control, *text, press};
}

constexpr const char* kRunVariable = "TSUMIKI_UI_RUN";

// The folder for the shared position: the user's runtime folder, else /tmp.
std::string StateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime path is accepted.
  return runtime && *runtime == '/' ? runtime : "/tmp";
}

// Set up while the program loads, so the run is named before any child starts.
[[maybe_unused]] UiScript& loaded = UiScript::Instance();

}  // namespace

UiScript& UiScript::Instance() {
  static UiScript script;
  return script;
}

UiScript::UiScript() {
  const char* path = std::getenv("TSUMIKI_UI_SCRIPT");
  if (!path || !*path) return;
  path_ = path;
  const char* run = std::getenv(kRunVariable);
  if (run && *run) {
    run_ = run;
  } else {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    run_ = std::to_string(getpid()) + "." + std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec);
    // The variable is overwritten, so children started later inherit this run's name.
    setenv(kRunVariable, run_.c_str(), 1);
  }
  // Different spellings of one script path share one state file. When realpath fails, the path is
  // used as given.
  char* resolved = realpath(path_.c_str(), nullptr);
  std::string absolute = resolved ? resolved : path_;
  std::free(resolved);
  statePath_ = StateFolder() + "/tsumiki-ui-" + std::to_string(getuid()) + "-" +
               std::to_string(std::hash<std::string>()(absolute)) + ".position";
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // A "when " line that does not parse is reported and dropped, never taken as an answer.
    if (line.compare(0, 5, "when ") == 0) {
      if (std::optional<Trigger> trigger = ParseTrigger(line)) {
        triggers_.push_back(*trigger);
      } else {
        std::fprintf(stderr, "TSUMIKI_UI_SCRIPT: cannot read the line: %s\n", line.c_str());
      }
      continue;
    }
    // Every other trimmed line that is not blank and does not start with # is an answer, kept in
    // file order.
    answers_.push_back(line);
  }
}

std::optional<std::string> UiScript::NextAnswer() {
  if (!Active()) return std::nullopt;
  const std::string& identity = run_;
  // The shared position: this run's name and the answers taken, under an exclusive lock.
  int state = open(statePath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (state < 0) return std::nullopt;
  // The lock spans the read, the truncate and the write, so two processes cannot take the same
  // answer.
  flock(state, LOCK_EX);
  char buffer[256] = {};
  ssize_t got = pread(state, buffer, sizeof buffer - 1, 0);
  std::string content = got > 0 ? std::string(buffer, got) : std::string();
  size_t position = 0;
  std::istringstream fields(content);
  std::string storedIdentity;
  // Empty content, unreadable content or another run's name resets the position to 0. For this
  // run, "R 2" returns answers_[2] and writes back "R 3".
  if (fields >> storedIdentity >> position) {
    if (storedIdentity != identity) position = 0;
  } else {
    position = 0;
  }
  std::optional<std::string> answer;
  // When the answers have run out, nullopt is returned but the position is still written back
  // unchanged.
  if (position < answers_.size()) answer = answers_[position++];
  std::string updated = identity + " " + std::to_string(position) + "\n";
  if (ftruncate(state, 0) == 0) {
    ssize_t written = pwrite(state, updated.data(), updated.size(), 0);
    (void)written;
  }
  flock(state, LOCK_UN);
  close(state);
  return answer;
}

}  // namespace Tsumiki::Platform::Posix
