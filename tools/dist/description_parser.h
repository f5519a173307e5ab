// The reader of tsumiki-dist's description files: a small subset of TOML,
// UTF-8. What it takes:
//
//   # a comment, to the end of the line
//   key = value           bare keys of A-Z a-z 0-9 _ -, or "quoted" keys
//   [table]               the keys after it belong to the table
//
// Values: "basic strings" (escapes \" \\ \n \t \r \b \f \uXXXX \UXXXXXXXX),
// 'literal strings' (no escapes), decimal integers (optional sign, no
// leading zeros), true and false, [arrays, of, values] (over several lines,
// a comma after the last value allowed) and { inline = "tables" } (on one
// line). No key and no table may be given twice. Dotted keys, multi-line
// strings, floats, dates and arrays of tables are not part of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tsumiki::Tools::Dist {

struct Value;
using Fields = std::vector<std::pair<std::string, Value>>;

struct Value {
  enum class Kind { kString, kInteger, kBoolean, kArray, kTable };
  Kind kind = Kind::kString;
  std::string text;
  std::int64_t integer = 0;
  bool boolean = false;
  std::vector<Value> items;  // an array's values
  Fields fields;             // an inline table's keys, in their order
  int line = 0;              // where the value starts, for messages
};

struct Table {
  std::string name;  // empty for the keys before the first [table]
  int line = 0;
  Fields fields;
};

// The tables in file order, the unnamed one first.
struct Document {
  std::vector<Table> tables;
};

// Parses a whole file; false with "line:column: reason" in `error`.
bool ParseDescription(const std::string& text, Document& document, std::string& error);

const char* KindName(Value::Kind kind);

}  // namespace Tsumiki::Tools::Dist
