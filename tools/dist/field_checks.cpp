/*
 * Each check converts a UTF-8 value to CP932 and walks its bytes, stepping over the second byte of
 * each double-byte character so that a trail byte equal to a space, comma, slash or backslash is
 * not taken for one. InitValueRefusal is the base on which the title and program-name checks add
 * their own limits, while DistributionPathRefusal checks each name of a path separately and the
 * path's whole length.
 */
#include "tools/dist/field_checks.h"

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/quoted_value.h"
#include "base/auxiliary/setup_information.h"
#include "installer/input_checks.h"
#include "platform/text.h"
#include "platform/types.h"
#include "setup/setup_values.h"

namespace Tsumiki::Tools::Dist {

// The round trip refuses text that converts but reads back differently, so only text with one
// exact CP932 form passes; `cp932` is left unchanged on failure.
bool ToExactCp932(const std::string& utf8, std::string& cp932) {
  std::optional<std::string> converted = Platform::Utf8ToCp932(utf8);
  if (!converted) return false;
  std::optional<std::string> back = Platform::Cp932ToUtf8(*converted);
  if (!back || *back != utf8) return false;
  cp932 = *converted;
  return true;
}

std::string InitValueRefusal(const std::string& utf8, std::string& cp932) {
  if (!ToExactCp932(utf8, cp932)) return "has a character with no CP932 form";
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(cp932[i]);
    // The trail byte is skipped unchecked, since it may hold any value, including those of '/',
    // ',' or a space.
    if (Base::Auxiliary::IsLeadByte(byte)) {
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
    if (byte == ' ' || byte == ',') return "holds a space or a comma, where cfg\\init.ini ends a value";
    if (byte == '/' && i + 1 < cp932.size() && cp932[i + 1] == '/')
      return "holds \"//\", which starts a comment in cfg\\init.ini";
  }
  return std::string();
}

std::string TitleRefusal(const std::string& utf8, std::string& cp932) {
  if (utf8.empty()) return "is empty";
  std::string reason = InitValueRefusal(utf8, cp932);
  if (!reason.empty()) return reason;
  if (!Base::Auxiliary::IsQuotableValue(cp932)) return "holds a double quote, which cannot travel to installer";
  // Using >= leaves one byte of the record's size free, which matches the "at most size - 1" in
  // the message.
  if (cp932.size() >= Base::Auxiliary::kSetupInformationTextSize)
    return "is " + std::to_string(cp932.size()) + " bytes in CP932; Information.reg holds at most " +
           std::to_string(Base::Auxiliary::kSetupInformationTextSize - 1);
  return std::string();
}

std::string ProgramNameRefusal(const std::string& utf8, std::string& cp932) {
  if (utf8.empty()) return "is empty";
  std::string reason = InitValueRefusal(utf8, cp932);
  if (!reason.empty()) return reason;
  if (!Installer::IsSingleFileName(cp932))
    return "is not a single file name Windows takes (no \\ / : * ? \" < > |, no trailing dot or space, no "
           "device name)";
  if (!Setup::FitsSetupValue(cp932))
    return "is " + std::to_string(cp932.size()) + " bytes in CP932; setup holds at most " +
           std::to_string(Setup::kSetupValueLimit);
  return std::string();
}

std::string DistributionPathRefusal(const std::string& utf8, std::string& cp932) {
  std::string windows;
  if (!ToExactCp932(utf8, windows)) return "has a character with no CP932 form";
  windows = Base::Auxiliary::ToBackslashes(windows);
  std::size_t start = 0;
  for (;;) {
    // ToBackslashes left every second byte alone, so each "\" here parts names.
    std::size_t end = start;
    // Names are cut at each backslash; an empty name, from a leading, doubled or trailing
    // separator, goes to IsSingleFileName like any other.
    while (end < windows.size() && windows[end] != '\\')
      end += Base::Auxiliary::IsLeadByte(static_cast<unsigned char>(windows[end])) ? 2 : 1;
    const std::string name = windows.substr(start, end - start);
    if (!Installer::IsSingleFileName(name))
      return "has a name Windows refuses: \"" + Platform::Cp932ToUtf8(name).value_or("?") + "\"";
    if (end >= windows.size()) break;
    start = end + 1;
  }
  // The length is measured without the install folder in front; >= leaves one byte of kMaxPath
  // free.
  if (windows.size() >= Platform::kMaxPath)
    return "is " + std::to_string(windows.size()) + " bytes in CP932; a path holds at most " +
           std::to_string(Platform::kMaxPath - 1);
  cp932 = windows;
  return std::string();
}

}  // namespace Tsumiki::Tools::Dist
