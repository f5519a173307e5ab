/*
 * Parses description text: key = value lines, [table] headers, quoted and bare keys, basic and
 * literal strings, decimal integers, true and false, arrays and one-line inline tables. Parser
 * moves one byte cursor through the text and keeps the current line and the offset where that line
 * starts. This lets the first Fail record a line and column, which Report formats as "line:column:
 * reason". Run first checks that the whole text is UTF-8. Keys before any header go into an
 * unnamed first table, and each header appends a table that takes the keys after it. Repeated
 * table names and repeated keys within one table or inline table are refused.
 */
#include "tools/dist/description_parser.h"
#include "platform/utf8.h"

#include <cstdio>

namespace Tsumiki::Tools::Dist {

namespace {

// Only ASCII letters, digits, '_' and '-' are allowed.
bool IsBareKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  // `least` is the smallest code point for each length, so overlong forms are refused: C0 80
  // decodes to 0, which is below 0x80. Lead bytes 0x80 to 0xBF and F8 up return 0. F5 to F7 decode
  // above 0x10FFFF and are refused at the range check below.
  const unsigned char first = static_cast<unsigned char>(text[at]);
  std::size_t length;
  std::uint32_t code, least;
  if (first < 0x80) return 1;
  if ((first & 0xE0) == 0xC0) length = 2, code = first & 0x1F, least = 0x80;
  else if ((first & 0xF0) == 0xE0) length = 3, code = first & 0x0F, least = 0x800;
  else if ((first & 0xF8) == 0xF0) length = 4, code = first & 0x07, least = 0x10000;
  else return 0;
  // A sequence cut off at the end of the text is refused.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  bool Run(Document& document, std::string& error) {
    // On failure the document keeps what was parsed up to that point.
    document.tables.clear();
    document.tables.push_back(Table{});
    document.tables.back().line = 1;
    // Checking the encoding up front lets the code below copy any byte of 0x80 or more into
    // strings without checking it again.
    if (!CheckEncoding()) return Report(error);
    while (!AtEnd()) {
      SkipBlanks();
      // Handles a blank line or a line with only a comment.
      if (AtLineEnd()) {
        if (!EndLine()) return Report(error);
        continue;
      }
      if (Peek() == '[') {
        if (!TableHeader(document)) return Report(error);
      } else {
        Fields& fields = document.tables.back().fields;
        std::string key;
        Value value;
        if (!KeyValue(key, value, fields)) return Report(error);
        fields.emplace_back(std::move(key), std::move(value));
      }
      // After a header or a value, only blanks and a comment may follow on the line.
      SkipBlanks();
      if (!EndLine()) return Report(error);
    }
    return true;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  // Must not be called at the end of the text, because it indexes text_[at_]. Every caller checks
  // Peek or AtEnd first.
  void Advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }
  // The column counts bytes from 1. For example, a failure at 'x' after "あ" (three bytes) is
  // reported as column 4.
  bool Fail(const std::string& reason) {
    if (reason_.empty()) {
      reason_ = reason;
      failLine_ = line_;
      failColumn_ = static_cast<int>(at_ - lineStart_) + 1;
    }
    return false;
  }
  bool Report(std::string& error) {
    error = std::to_string(failLine_) + ":" + std::to_string(failColumn_) + ": " + reason_;
    return false;
  }

  bool CheckEncoding() {
    for (std::size_t i = 0; i < text_.size();) {
      const std::size_t length = Utf8Length(text_, i);
      // Moves the cursor to the bad byte so the report names that byte's line and column.
      if (length == 0) {
        while (at_ < i) Advance();
        return Fail("not UTF-8");
      }
      i += length;
    }
    return true;
  }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Advance();
  }
  bool AtLineEnd() const {
    // A lone CR is not a line end, so it later fails as "expected the end of the line".
    return AtEnd() || Peek() == '\n' || Peek() == '#' || (Peek() == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n');
  }
  // A comment, then the line's end (LF or CR LF) or the file's end.
  bool EndLine() {
    if (Peek() == '#') {
      while (!AtEnd() && Peek() != '\n') {
        const unsigned char c = static_cast<unsigned char>(Peek());
        // Tab is allowed, and CR is allowed only when LF follows it.
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return Fail("control character in a comment");
        if (c == '\r' && !(at_ + 1 < text_.size() && text_[at_ + 1] == '\n')) return Fail("stray carriage return");
        Advance();
      }
    }
    if (AtEnd()) return true;
    if (Peek() == '\r') Advance();
    if (Peek() != '\n') return Fail("expected the end of the line");
    Advance();
    return true;
  }
  // Blanks, line ends and comments between the values of an array.
  bool SkipArraySpace() {
    // Lets arrays span lines and hold comments; reaching the end of the text inside an array is an
    // error.
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return Fail("array not closed");
      if (!AtLineEnd()) return true;
      if (!EndLine()) return false;
    }
  }

  bool TableHeader(Document& document) {
    // The table's line is taken before the '[' is consumed.
    const int line = line_;
    Advance();
    SkipBlanks();
    if (Peek() == '[') return Fail("arrays of tables ([[...]]) are not supported");
    std::string name;
    if (!Key(name)) return false;
    SkipBlanks();
    if (Peek() != ']') return Fail("expected ']'");
    Advance();
    // Only a quoted key can be empty here, because an empty bare key already fails in Key.
    if (name.empty()) return Fail("empty table name");
    for (const Table& table : document.tables)
      if (table.name == name) return Fail("table [" + name + "] given twice");
    document.tables.push_back(Table{name, line, {}});
    return true;
  }

  // After a quoted key there is no check for '.'; only a bare key followed by '.' is refused.
  bool Key(std::string& key) {
    if (Peek() == '"') return BasicString(key);
    if (Peek() == '\'') return LiteralString(key);
    while (!AtEnd() && IsBareKeyCharacter(Peek())) {
      key += Peek();
      Advance();
    }
    if (key.empty()) return Fail("expected a key");
    if (Peek() == '.') return Fail("dotted keys are not supported");
    return true;
  }

  bool KeyValue(std::string& key, Value& value, const Fields& existing) {
    if (!Key(key)) return false;
    // Keys are compared after their escapes are resolved, so "a" and a count as the same key.
    for (const auto& field : existing)
      if (field.first == key) return Fail("key '" + key + "' given twice");
    SkipBlanks();
    if (Peek() != '=') return Fail("expected '=' after the key");
    Advance();
    SkipBlanks();
    return ParseValue(value);
  }

  bool ParseValue(Value& value) {
    value.line = line_;
    const char c = Peek();
    if (c == '"') {
      value.kind = Value::Kind::kString;
      return BasicString(value.text);
    }
    if (c == '\'') {
      value.kind = Value::Kind::kString;
      return LiteralString(value.text);
    }
    if (c == '[') return Array(value);
    if (c == '{') return InlineTable(value);
    // Any sign or digit goes to Integer; other values are picked by their first character.
    if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return Integer(value);
    std::string word;
    while (!AtEnd() && IsBareKeyCharacter(Peek())) {
      word += Peek();
      Advance();
    }
    if (word == "true" || word == "false") {
      value.kind = Value::Kind::kBoolean;
      value.boolean = word == "true";
      return true;
    }
    // For example, `x = yes` gives "unknown value 'yes'".
    return Fail(word.empty() ? "expected a value" : "unknown value '" + word + "' (strings need quotes)");
  }

  bool BasicString(std::string& out) {
    Advance();
    for (;;) {
      // A string must close on the line where it starts.
      if (AtEnd() || Peek() == '\n' || Peek() == '\r') return Fail("string not closed on its line");
      const char c = Peek();
      if (c == '"') {
        Advance();
        return true;
      }
      if (c == '\\') {
        Advance();
        if (!Escape(out)) return false;
        continue;
      }
      const unsigned char byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7F) return Fail("control character in a string (write an escape)");
      out += c;
      Advance();
    }
  }

  bool Escape(std::string& out) {
    const char c = Peek();
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u':
      case 'U': {
        const int digits = c == 'u' ? 4 : 8;
        Advance();
        std::uint32_t code = 0;
        for (int i = 0; i < digits; ++i) {
          const char d = Peek();
          int v;
          if (d >= '0' && d <= '9') v = d - '0';
          else if (d >= 'a' && d <= 'f') v = d - 'a' + 10;
          else if (d >= 'A' && d <= 'F') v = d - 'A' + 10;
          else return Fail("expected a hex digit in a \\u escape");
          code = code * 16 + static_cast<std::uint32_t>(v);
          Advance();
        }
        // The same code points that Utf8Length refuses are refused here.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Fail("escape of no Unicode character");
        Platform::AppendUtf8(out, code);
        return true;
      }
      default:
        return Fail("unknown escape");
    }
    Advance();
    return true;
  }

  // No escapes are read, so a backslash is kept as it is.
  bool LiteralString(std::string& out) {
    Advance();
    for (;;) {
      if (AtEnd() || Peek() == '\n' || Peek() == '\r') return Fail("string not closed on its line");
      const unsigned char byte = static_cast<unsigned char>(Peek());
      if (Peek() == '\'') {
        Advance();
        return true;
      }
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return Fail("control character in a string");
      out += Peek();
      Advance();
    }
  }

  bool Integer(Value& value) {
    value.kind = Value::Kind::kInteger;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = Peek() == '-';
      Advance();
    }
    std::string digits;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      digits += Peek();
      Advance();
    }
    if (digits.empty()) return Fail("expected digits");
    // "007" is refused, but "0" and "-0" are accepted.
    if (digits.size() > 1 && digits[0] == '0') return Fail("leading zeros in a number");
    // "1.5", "12ab" and "0x10" are refused here; for "0x10", the 'x' after the digit "0" fails.
    if (!AtEnd() && (IsBareKeyCharacter(Peek()) || Peek() == '.')) return Fail("not a decimal integer");
    std::uint64_t magnitude = 0;
    for (char d : digits) {
      // The magnitude may reach INT64_MAX + 1 so that the most negative value parses. Testing
      // magnitude against (2^63 - d) / 10 before multiplying keeps magnitude * 10 + d within 2^63.
      if (magnitude > (static_cast<std::uint64_t>(INT64_MAX) + 1 - static_cast<std::uint64_t>(d - '0')) / 10)
        return Fail("number out of range");
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(d - '0');
    }
    // For a positive number, 2^63 is one past the largest value and is refused.
    if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) return Fail("number out of range");
    // The magnitude is negated as an unsigned number and then cast. For "-5", 0 - 5 wraps to 2^64
    // - 5, which casts to -5.
    value.integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
  }

  // Items may be of any kind, mixed. A trailing comma is allowed: for [1, 2,], the loop comes
  // back, finds ']' and ends with two items.
  bool Array(Value& value) {
    value.kind = Value::Kind::kArray;
    Advance();
    for (;;) {
      if (!SkipArraySpace()) return false;
      if (Peek() == ']') {
        Advance();
        return true;
      }
      Value item;
      if (!ParseValue(item)) return false;
      value.items.push_back(std::move(item));
      if (!SkipArraySpace()) return false;
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() != ']') return Fail("expected ',' or ']'");
    }
  }

  // Only blanks are skipped, not line ends, so an inline table stays on one line. "{a = 1,}" fails
  // with "expected a key".
  bool InlineTable(Value& value) {
    value.kind = Value::Kind::kTable;
    Advance();
    SkipBlanks();
    if (Peek() == '}') {
      Advance();
      return true;
    }
    for (;;) {
      SkipBlanks();
      std::string key;
      Value item;
      if (!KeyValue(key, item, value.fields)) return false;
      value.fields.emplace_back(std::move(key), std::move(item));
      SkipBlanks();
      if (Peek() == '}') {
        Advance();
        return true;
      }
      if (Peek() != ',') return Fail("expected ',' or '}' (an inline table stays on one line)");
      Advance();
    }
  }

  // A reference to the caller's text, so a Parser must not outlive that string.
  const std::string& text_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  // Counts lines from 1; Advance moves it on at each LF.
  int line_ = 1;
  std::string reason_;
  int failLine_ = 0;
  int failColumn_ = 0;
};

}  // namespace

bool ParseDescription(const std::string& text, Document& document, std::string& error) {
  return Parser(text).Run(document, error);
}

// Gives the wording for "must be ..." messages. The last return covers values outside the
// enumerators.
const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kString: return "a string";
    case Value::Kind::kInteger: return "an integer";
    case Value::Kind::kBoolean: return "true or false";
    case Value::Kind::kArray: return "an array";
    case Value::Kind::kTable: return "a table";
  }
  return "a value";
}

}  // namespace Tsumiki::Tools::Dist
