#include "platform/posix/ui_script.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// The identity of the script file, so a new script starts from its first answer.
std::string Identity(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ":" +
         std::to_string(info.st_size);
}

}  // namespace

UiScript& UiScript::Instance() {
  static UiScript script;
  return script;
}

UiScript::UiScript() {
  const char* path = std::getenv("TSUMIKI_UI_SCRIPT");
  if (!path || !*path) return;
  path_ = path;
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 5, "when ") == 0) {
      if (std::optional<Trigger> trigger = ParseTrigger(line)) {
        triggers_.push_back(*trigger);
      } else {
        std::fprintf(stderr, "TSUMIKI_UI_SCRIPT: cannot read the line: %s\n", line.c_str());
      }
      continue;
    }
    answers_.push_back(line);
  }
}

std::optional<std::string> UiScript::NextAnswer() {
  if (!Active()) return std::nullopt;
  struct stat info;
  if (stat(path_.c_str(), &info) != 0) return std::nullopt;
  const std::string identity = Identity(info);
  // The shared position lives beside the script, under an exclusive lock.
  const std::string statePath = path_ + ".position";
  int state = open(statePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (state < 0) return std::nullopt;
  flock(state, LOCK_EX);
  char buffer[256] = {};
  ssize_t got = pread(state, buffer, sizeof buffer - 1, 0);
  std::string content = got > 0 ? std::string(buffer, got) : std::string();
  size_t position = 0;
  std::istringstream fields(content);
  std::string storedIdentity;
  if (fields >> storedIdentity >> position) {
    if (storedIdentity != identity) position = 0;
  } else {
    position = 0;
  }
  std::optional<std::string> answer;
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
