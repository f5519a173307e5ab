// The checks tsumiki-dist makes on each value before it writes anything:
// every value the programs would refuse or mangle is refused, with the
// reason. Each returns the reason (empty when the value can be used) and
// gives the value's CP932 form.
#pragma once

#include <string>

namespace Tsumiki::Tools::Dist {

// Whether the UTF-8 text has a CP932 form that reads back as the same text.
bool ToExactCp932(const std::string& utf8, std::string& cp932);

// A value of cfg\init.ini: an exact CP932 form, no control character, and
// none of what ends or cuts a value there (space, tab, comma, "//").
std::string InitValueRefusal(const std::string& utf8, std::string& cp932);

// The product's title (AppName): an init value that can travel in quotes
// (no double quote) and fits the setup-information record's 259 bytes.
std::string TitleRefusal(const std::string& utf8, std::string& cp932);

// A program or uninstaller name (GameExecute, GameUninstall): an init value
// that is one file name Windows takes, within setup's 263 bytes.
std::string ProgramNameRefusal(const std::string& utf8, std::string& cp932);

// A file's path below the distribution folder ("/" between names), as the
// installer will meet it: every name one Windows takes, shorter than the
// 260-byte path limit even without the folder in front of it.
std::string DistributionPathRefusal(const std::string& utf8, std::string& cp932);

}  // namespace Tsumiki::Tools::Dist
