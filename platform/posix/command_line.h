// The Windows-style command line of a native process. A parent that starts
// a child hands it the exact line in TSUMIKI_COMMAND_LINE, paired with its
// own pid in TSUMIKI_COMMAND_LINE_PARENT so that no grandchild takes it up.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki::Platform::Posix {

inline constexpr const char* kCommandLineVariable = "TSUMIKI_COMMAND_LINE";
inline constexpr const char* kCommandLineParentVariable = "TSUMIKI_COMMAND_LINE_PARENT";

// Rebuilds a command line from host arguments (UTF-8): argument 0 is the
// program's path in quotes, others are quoted when they hold a space or are
// empty; the result is CP932.
std::string CommandLineFromArguments(const std::string& programPath, const std::vector<std::string>& arguments);

// Splits a command line the way the C runtime of a Windows program does
// (quotes group, backslashes before a quote escape it); used to pass host
// arguments to a native child beside the exact line.
std::vector<std::string> SplitForHost(const std::string& commandLine);

}  // namespace Tsumiki::Platform::Posix
