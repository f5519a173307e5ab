/*
 * Reads a whole text file into memory with one line feed appended, then hands out lines through a
 * cursor. ReadFields takes physical lines with TakeLine, normalises each with Rewrite, skips lines
 * left blank and splits the next one into fields with Split. Lead bytes of double-byte characters
 * carry their second byte along, so no step splits a character. Open must succeed before
 * ReadFields returns anything.
 */
#include "base/file/script_reader.h"

#include "base/auxiliary/path_text.h"
#include "base/file/file.h"
#include "platform/file.h"

namespace Tsumiki::Base::File {

using Auxiliary::IsLeadByte;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsField(char c) { return c == ' ' || c == '\t' || c == ','; }
bool IsLead(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Reduces each run of blanks to its first byte and cuts a "//" comment.
std::string Rewrite(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    char c = line[i];
    // A lead byte at the very end of the line is kept alone as an ordinary byte.
    if (IsLead(c) && i + 1 < line.size()) {
      out.append(line, i, 2);
      i += 2;
    } else if (IsBlank(c)) {
      // Only the first blank of a run is kept, so a tab followed by spaces stays a tab.
      out += c;
      while (i < line.size() && IsBlank(line[i])) ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      // A '/' inside a double-byte character never starts a comment, since that pair was taken
      // whole above.
      break;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool OnlyBlanks(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

void Split(const std::string& line, std::string* fields, int count) {
  // Rewrite leaves at most one leading blank; a leading space is skipped, but a leading tab still
  // ends an empty first field.
  std::size_t i = !line.empty() && line[0] == ' ' ? 1 : 0;
  for (int field = 0; field < count && i < line.size(); ++field) {
    while (i < line.size()) {
      char c = line[i];
      if (IsLead(c) && i + 1 < line.size()) {
        fields[field].append(line, i, 2);
        i += 2;
      } else if (EndsField(c)) {
        ++i;
        break;
      } else {
        fields[field] += c;
        ++i;
      }
    }
  }
}

}  // namespace

bool CScriptReader::Open(const std::string& path) {
  buffer_.clear();
  cursor_ = 0;
  length_ = 0;
  lineCount_ = 0;
  CFile file;
  if (!file.Load(path)) return false;
  std::uint32_t size = file.GetSize();
  // The limit keeps size + 1 within the vector and size within length_'s signed 32-bit range.
  if (size == Platform::kInvalidFileSize || size > 0x7FFFFFFEu) return false;
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  if (size > 0 && file.Read(buffer.data(), size, 1) != 1) return false;
  // The appended line feed ends the last line even when the file does not.
  buffer[size] = '\n';
  buffer_.swap(buffer);
  length_ = static_cast<std::int32_t>(size);
  return true;
}

// cursor_ passes length_ only once the appended line feed has been taken.
bool CScriptReader::AtEnd() const { return buffer_.empty() || cursor_ > static_cast<std::size_t>(length_); }

std::string CScriptReader::TakeLine() {
  std::string line;
  const std::size_t fileEnd = static_cast<std::size_t>(length_);
  while (cursor_ < buffer_.size()) {
    char c = buffer_[cursor_];
    // A lead byte takes its second byte with it, unless that would be the
    // appended line feed (a file cut in the middle of a character).
    if (IsLead(c) && cursor_ + 1 < fileEnd) {
      line.append(&buffer_[cursor_], 2);
      cursor_ += 2;
      continue;
    }
    ++cursor_;
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

bool CScriptReader::ReadFields(std::string* fields, int count) {
  for (int i = 0; i < count; ++i) fields[i].clear();
  while (!AtEnd()) {
    std::string line = Rewrite(TakeLine());
    // Lines that are empty or only blanks once the comment is cut are skipped and not counted.
    if (OnlyBlanks(line)) continue;
    Split(line, fields, count);
    // Counts significant lines only, not physical ones.
    ++lineCount_;
    return true;
  }
  return false;
}

}  // namespace Tsumiki::Base::File
