// The terminal face of the native UI: boxes and dialogs drawn as text and
// answered at a prompt, and a one-line progress display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tsumiki::Platform::Posix {

struct TerminalChoice {
  std::string word;  // what the user may type ("yes", "1003")
  std::string label;  // shown beside it, UTF-8
};

// True when both the input and the error output are a terminal.
bool TerminalAvailable();

// Shows a caption, body lines and choices; returns the chosen word, or
// nullopt at the end of input.
std::optional<std::string> TerminalAsk(const std::string& caption, const std::vector<std::string>& lines,
                                       const std::vector<TerminalChoice>& choices);

// Rewrites the progress line in place; an empty text ends the line.
void TerminalProgress(const std::string& text);

}  // namespace Tsumiki::Platform::Posix
