// The UI event log of the native port (TSUMIKI_UI_LOG): one JSON object per
// line, UTF-8, each written whole with one append so processes can share it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tsumiki::Platform::Posix {

class JsonLine {
 public:
  explicit JsonLine(const char* event);
  JsonLine& Text(const char* key, const std::string& cp932);  // converted to UTF-8
  JsonLine& Raw(const char* key, const std::string& utf8);
  JsonLine& Number(const char* key, long long value);
  JsonLine& Bool(const char* key, bool value);
  JsonLine& Null(const char* key);
  JsonLine& OptionalNumber(const char* key, std::optional<long long> value);
  JsonLine& Pair(const char* key, long long first, long long second);
  // Appends the line to the log when one is configured.
  void Write();

 private:
  void Key(const char* key);
  std::string line_;
};

std::string JsonQuoted(const std::string& utf8);

}  // namespace Tsumiki::Platform::Posix
