/*
 * Provides the process's Windows-style command line on POSIX and the two conversions between such
 * a line and host argument lists. At static initialisation the line is taken once: from the
 * handed-over variable when a parent left it for this exact process, otherwise rebuilt from
 * /proc/self/cmdline. Both variables are removed from the environment either way. GetCommandLine
 * then returns the cached string for the rest of the run.
 */
#include "platform/posix/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/posix/host_path.h"
#include "platform/process.h"

namespace Tsumiki::Platform {

namespace Posix {

// Starts at index 1 because argument 0 is replaced by `programPath`. An argument that cannot be
// converted to CP932 is kept as its UTF-8 bytes.
std::string CommandLineFromArguments(const std::string& programPath, const std::vector<std::string>& arguments) {
  std::string line = "\"" + programPath + "\"";
  for (size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = Utf8ToCp932(arguments[i]).value_or(arguments[i]);
    bool quote = argument.empty() || argument.find(' ') != std::string::npos;
    line += " ";
    line += quote ? "\"" + argument + "\"" : argument;
  }
  return line;
}

// A backslash run counts only before a quote. For example, `a\\\"b` (three backslashes) gives one
// backslash and a literal quote, so the token is `a\"b`. The input `"x y" z` gives the tokens `x
// y` and `z`, and `""` gives one empty token.
std::vector<std::string> SplitForHost(const std::string& commandLine) {
  std::vector<std::string> result;
  size_t i = 0;
  const size_t n = commandLine.size();
  while (true) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    if (i >= n) break;
    std::string token;
    bool quoted = false;
    while (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
      size_t slashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        token.append(slashes / 2, '\\');
        if (slashes % 2) {
          token += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        token.append(slashes, '\\');
        if (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) token += commandLine[i++];
      }
    }
    result.push_back(token);
  }
  return result;
}

namespace {

// Splits at each NUL. The final NUL ends the loop without adding an empty argument, but an empty
// argument in the middle stays as "".
std::vector<std::string> ReadOwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// Taken at load time, before any child can inherit the variables.
std::string TakeCommandLine() {
  const char* line = std::getenv(kCommandLineVariable);
  const char* parent = std::getenv(kCommandLineParentVariable);
  std::string result;
  // The line is accepted only when both variables are set and the parent pid matches, so a
  // grandchild that inherited them falls back to its own arguments.
  bool fromParent = line && parent && std::to_string(getppid()) == parent;
  if (fromParent) result = line;
  // Both variables are removed in every case, so no child started later inherits them.
  unsetenv(kCommandLineVariable);
  unsetenv(kCommandLineParentVariable);
  if (fromParent) return result;
  return CommandLineFromArguments(GetModuleFileName(), ReadOwnArguments());
}

const std::string& ProcessCommandLine() {
  // Runs TakeCommandLine once; the variables are already gone on any later call.
  static const std::string line = TakeCommandLine();
  return line;
}

// Reads the line during static initialisation so the variables are cleared early.
[[maybe_unused]] const std::string& takenAtLoad = ProcessCommandLine();

}  // namespace
}  // namespace Posix

// The pointer stays valid for the whole run because it points into the static string.
const char* GetCommandLine() { return Posix::ProcessCommandLine().c_str(); }

}  // namespace Tsumiki::Platform
