// Output of the UI helper: texts as UTF-8 lines on stdout.
#ifndef TSUMIKI_TESTS_WINE_AUTOMATION_CONSOLE_TEXT_H
#define TSUMIKI_TESTS_WINE_AUTOMATION_CONSOLE_TEXT_H

#include <windows.h>

#include <cstdio>
#include <string>

// Makes two passes: the first asks for the UTF-8 length, the second fills a string of exactly that
// size. The explicit length keeps any terminator out.
inline std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                 nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

// Flushes after every line, so a process reading stdout gets each line at once.
inline void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

#endif
