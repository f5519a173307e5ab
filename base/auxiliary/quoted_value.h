// Whether a value can travel as one quoted token of a command line and be
// written as one line of a record.
#pragma once

#include <string>

namespace Tsumiki::Base::Auxiliary {

// True when the text holds no double quote (which would end its token) and
// no control character (bytes below 0x20 and 0x7F; a CR or LF would start a
// new line in uninstall.ini). A CP932 second byte is never below 0x40 nor
// 0x7F, so each such byte is a character of its own.
bool IsQuotableValue(const std::string& text);

// The text with every control character shown as "?", for a box that names
// a refused value on one line.
std::string WithoutControlCharacters(const std::string& text);

}  // namespace Tsumiki::Base::Auxiliary
