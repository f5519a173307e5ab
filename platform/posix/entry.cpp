// The native programs' entry: main hands the WinMain values to ProgramMain.
#include <cstring>

#include "platform/entry.h"
#include "platform/process.h"

namespace {
// Any non-null value stands for the program module.
char moduleToken;
}

int main() {
  // The arguments after the program token, as WinMain's command line gives them.
  const char* line = Tsumiki::Platform::GetCommandLine();
  const char* rest = line;
  if (*rest == '"') {
    const char* close = std::strchr(rest + 1, '"');
    rest = close ? close + 1 : rest + std::strlen(rest);
  } else {
    while (*rest && *rest != ' ') ++rest;
  }
  while (*rest == ' ') ++rest;
  constexpr int kShowNormal = 1;
  return ProgramMain(&moduleToken, nullptr, const_cast<char*>(rest), kShowNormal);
}
