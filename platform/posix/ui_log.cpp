/*
 * Builds one JSON object per UI event as a string and appends it to the file named by
 * TSUMIKI_UI_LOG. The constructor opens the object with the event name and the process id. Each
 * field method adds a comma, a quoted key and a value, and returns the line so calls can be
 * chained. Write closes the object with a brace and a newline. It does nothing when the variable
 * is unset or empty or the file cannot be opened.
 */
#include "platform/posix/ui_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/host_path.h"

namespace Tsumiki::Platform::Posix {

std::string JsonQuoted(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

JsonLine::JsonLine(const char* event) {
  line_ = "{\"event\":" + JsonQuoted(event) + ",\"pid\":" + std::to_string(getpid());
}

void JsonLine::Key(const char* key) { line_ += "," + JsonQuoted(key) + ":"; }

JsonLine& JsonLine::Text(const char* key, const std::string& cp932) {
  // A text that is not valid CP932 is shown byte by byte as Latin-1.
  std::optional<std::string> utf8 = Cp932ToUtf8(cp932);
  if (!utf8) {
    utf8 = std::string();
    // Each byte of 0x80 or above becomes the two-byte UTF-8 form of the same Latin-1 code point:
    // 0xE9 gives 0xC3 0xA9.
    for (unsigned char c : cp932) {
      if (c < 0x80) {
        *utf8 += static_cast<char>(c);
      } else {
        *utf8 += static_cast<char>(0xC0 | (c >> 6));
        *utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return Raw(key, *utf8);
}

JsonLine& JsonLine::Raw(const char* key, const std::string& utf8) {
  Key(key);
  line_ += JsonQuoted(utf8);
  return *this;
}

JsonLine& JsonLine::Number(const char* key, long long value) {
  Key(key);
  line_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Bool(const char* key, bool value) {
  Key(key);
  line_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Null(const char* key) {
  Key(key);
  line_ += "null";
  return *this;
}

JsonLine& JsonLine::OptionalNumber(const char* key, std::optional<long long> value) {
  return value ? Number(key, *value) : Null(key);
}

JsonLine& JsonLine::Pair(const char* key, long long first, long long second) {
  Key(key);
  line_ += "[" + std::to_string(first) + "," + std::to_string(second) + "]";
  return *this;
}

void JsonLine::Write() {
  const char* path = std::getenv("TSUMIKI_UI_LOG");
  if (!path || !*path) return;
  // The whole line goes out in one write to an O_APPEND descriptor, so lines from several
  // processes sharing the log follow one another. The file is opened and closed for each event.
  std::string whole = line_ + "}\n";
  int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  ssize_t written = write(file, whole.data(), whole.size());
  (void)written;
  close(file);
}

}  // namespace Tsumiki::Platform::Posix
