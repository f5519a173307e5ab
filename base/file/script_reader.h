// Loads a whole text file and hands it out line by line, each significant
// line split into fields (see ReadFields).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tsumiki::Base::File {

class CScriptReader {
 public:
  CScriptReader() = default;
  virtual ~CScriptReader() = default;
  CScriptReader(const CScriptReader&) = delete;
  CScriptReader& operator=(const CScriptReader&) = delete;

  // Reads the whole file; false (and an empty reader) when it cannot be opened or read.
  bool Open(const std::string& path);

  // Clears the `count` strings, then fills them from the next significant
  // line. False, with every string empty, when no such line is left.
  // A significant line has its carriage returns dropped, runs of blanks
  // reduced to their first byte and "//" comments cut; fields end at a
  // space, a tab or a comma. Double-byte characters are never split.
  bool ReadFields(std::string* fields, int count);

  std::int32_t GetLineCount() const { return lineCount_; }

 private:
  bool AtEnd() const;
  // The next physical line without its line feed and carriage returns.
  std::string TakeLine();

  std::vector<char> buffer_;  // the file plus one appended line feed
  std::size_t cursor_ = 0;
  std::int32_t length_ = 0;
  std::int32_t lineCount_ = 0;
};

}  // namespace Tsumiki::Base::File
