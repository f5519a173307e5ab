#include "platform/posix/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "platform/posix/end_signals.h"

namespace Tsumiki::Platform::Posix {

namespace {
bool progressShown = false;

// One line typed at the terminal, without its newline; false at the end of
// input and when the system asks the program to end, which nobody answers.
bool ReadAnswerLine(std::string& line) {
  line.clear();
  for (;;) {
    if (EndRequested()) return false;
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    // The wake pipe may be drained by another waiter: look again now and then.
    if (poll(watched, 2, 250) < 0 && errno != EINTR) return false;
    if (watched[1].revents) DrainSignalWake();
    if (!watched[0].revents) continue;
    // One byte at a time, so what is typed ahead stays for the next question.
    char byte;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return !line.empty();
    if (byte == '\n') return true;
    line += byte;
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

std::optional<std::string> TerminalAsk(const std::string& caption, const std::vector<std::string>& lines,
                                       const std::vector<TerminalChoice>& choices) {
  if (progressShown) {
    std::fputs("\n", stderr);
    progressShown = false;
  }
  std::fprintf(stderr, "\n== %s ==\n", caption.c_str());
  for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
  std::string prompt;
  for (const TerminalChoice& choice : choices) prompt += "[" + choice.word + "] " + choice.label + "  ";
  for (;;) {
    std::fprintf(stderr, "%s> ", prompt.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!ReadAnswerLine(answer)) {
      std::fputs("\n", stderr);
      return std::nullopt;
    }
    answer = Lower(answer);
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
    for (const TerminalChoice& choice : choices)
      if (answer == choice.word || (answer.size() == 1 && !choice.word.empty() && choice.word[0] == answer[0] &&
                                    !std::isdigit(static_cast<unsigned char>(answer[0]))))
        return choice.word;
  }
}

void TerminalProgress(const std::string& text) {
  if (text.empty()) {
    if (progressShown) std::fputs("\n", stderr);
    progressShown = false;
    return;
  }
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  progressShown = true;
}

}  // namespace Tsumiki::Platform::Posix
