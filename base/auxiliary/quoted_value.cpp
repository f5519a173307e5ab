/*
 * Tests and masks, one byte at a time and with no CP932 pairing, the bytes that cannot sit in one
 * quoted token or one record line. IsControl's range makes the pairing unneeded.
 */
#include "base/auxiliary/quoted_value.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

bool IsQuotableValue(const std::string& text) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || IsControl(byte)) return false;
  }
  return true;
}

std::string WithoutControlCharacters(const std::string& text) {
  std::string shown = text;
  for (char& c : shown)
    if (IsControl(static_cast<unsigned char>(c))) c = '?';
  return shown;
}

}  // namespace Tsumiki::Base::Auxiliary
