// FormatPrintf of the platform seam: the wvsprintfA conversions the programs
// use read the same on every backend, and the output is cut at 1023 bytes.
#include <gtest/gtest.h>

#include <cstdarg>

#include "platform/text.h"

namespace Tsumiki::Platform {
namespace {

// Packs the variadic arguments into a va_list for FormatPrintf and ends the list after the call,
// so tests can write printf-style calls directly.
std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatPrintf(format, arguments);
  va_end(arguments);
  return text;
}

TEST(PlatformText, ConversionsMatchWvsprintf) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Format("%d MB", 1234), "1234 MB"},
      {Format("%d", -5), "-5"},
      {Format("%u", 0xFFFFFFFFu), "4294967295"},
      {Format("[%5d|%-5d|%05d]", 42, 42, 42), "[   42|42   |00042]"},
      {Format("%x %X %08X", 0xBEEFu, 0xBEEFu, 0xBEEFu), "beef BEEF 0000BEEF"},
      {Format("%s インストール", "ミナモ"), "ミナモ インストール"},
      {Format("%-6s|%6s", "ab", "cd"), "ab    |    cd"},
      {Format("%c%c", 'o', 'k'), "ok"},
      {Format("100%%"), "100%"},
      {Format("%ld", 123456789L), "123456789"},
      {Format("%s", ""), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(PlatformText, OutputIsCutAt1023Bytes) {
  // The lengths straddle the limit: 1022 fits whole, 1023 is exactly the limit, and the longer
  // ones are cut to 1023.
  for (std::size_t length : {1022u, 1023u, 1024u, 1025u, 4000u}) {
    SCOPED_TRACE(length);
    const std::string long_text(length, 'x');
    std::string text = Format("%s", long_text.c_str());
    EXPECT_EQ(text, long_text.substr(0, 1023));
    // The two-byte prefix counts toward the limit. For length 1022 that gives min(1024, 1023) =
    // 1023.
    EXPECT_EQ(Format("ab%s", long_text.c_str()).size(), std::min<std::size_t>(length + 2, 1023));
  }
}

}  // namespace
}  // namespace Tsumiki::Platform
