/*
 * Builds the read-only registry tree from host defaults and a registry-editor text file.
 * LoadRegistry first seeds the Shell Folders values from host folders, then finds the file path
 * from the environment and reads the file with type and size checks. The Parser walks the lines in
 * order: the header decides whether hex(n) text is UTF-16, each section sets the current key, and
 * value lines write into that key. Parsing stops at the first syntax error, while conversion
 * problems only drop a value. RegistryTree keeps keys in an ordered map by folded path, so a key's
 * descendants sit together just after "path\", which RemoveKey and Exists rely on.
 */
#include "platform/posix/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/host_path.h"
#include "platform/registry.h"
#include "platform/utf8.h"

namespace Tsumiki::Platform::Posix {

namespace {

// Only this header sets unicode_, which makes hex(n) data of the string types decode as UTF-16; a
// REGEDIT4 file copies those bytes unchanged.
constexpr const char* kHeaderVersion5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeaderVersion4 = "REGEDIT4";
// Written unfolded and folded where it is used, so a section in the file with any ASCII case
// reaches the same key and overrides these defaults.
constexpr const char* kShellFolders =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Already upper-case, so they equal the folded root that FoldKeyPath compares against them.
constexpr const char* kRoots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                  "HKEY_CURRENT_CONFIG"};
// A registry file is small; anything past this is not one.
constexpr off_t kLargestFile = 64 << 20;

// Only space and tab, because SplitLines has already removed the line ends.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Returns -1 for anything that is not a hex digit, so every caller checks for a negative result
// before doing arithmetic with it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares case-insensitively, so "DWORD:1F" and "Hex(2):" match the lower-case prefixes Data
// looks for.
bool StartsWithFolded(const std::string& text, const char* prefix) {
  size_t length = std::strlen(prefix);
  return text.size() >= length && FoldRegistryName(text.substr(0, length)) == FoldRegistryName(prefix);
}

// The <= test keeps a final empty line: "a\r\nb\n" gives "a", "b" and "". Empty text still gives
// one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// UTF-16LE (a hex(n) string of a version 5 file) as UTF-8; false when malformed.
bool Utf16ToUtf8(const std::string& bytes, std::string& out) {
  if (bytes.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    std::uint32_t code = unit;
    // A high surrogate needs a low one after it: D83D followed by DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // Both bytes of the low surrogate must lie inside the buffer.
      if (i + 3 >= bytes.size()) return false;
      std::uint32_t low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      // Together with the loop's own step, this moves past all four bytes of the pair.
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // A low surrogate with no high surrogate before it is malformed.
      return false;
    }
    AppendUtf8(out, code);
  }
  return true;
}

// Reads the text line by line into the tree; stops at the first syntax error.
class Parser {
 public:
  // The tree and diagnostics are held by reference and must outlive the Parser. ParseRegistryText
  // keeps this true by using a temporary.
  Parser(const std::string& text, const std::string& source, RegistryTree& tree, std::vector<std::string>& diagnostics)
      : lines_(SplitLines(text)), source_(source), tree_(tree), diagnostics_(diagnostics) {}

  // The loop follows next_ rather than its own counter, because Hex consumes continuation lines by
  // advancing next_.
  void Run() {
    if (!ReadHeader()) return;
    while (next_ < lines_.size()) {
      current_ = next_++;
      std::string line = Trim(lines_[current_]);
      if (line.empty() || line[0] == ';') continue;
      // Fail returns false, so a line that is none of these ends the parse.
      bool ok = line[0] == '[' ? Section(line) : line[0] == '"' || line[0] == '@' ? Value(line) : Fail("not a section, value or comment");
      if (!ok) return;
    }
  }

 private:
  bool ReadHeader() {
    std::string first = lines_.empty() ? std::string() : lines_[0];
    // A UTF-8 byte order mark is dropped before the comparison; UTF-16 marks are caught so they
    // get their own message.
    if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
    if (first.compare(0, 2, "\xFF\xFE") == 0 || first.compare(0, 2, "\xFE\xFF") == 0)
      return Fail("a UTF-16 file; the registry file must be UTF-8");
    first = Trim(first);
    next_ = 1;
    if (first == kHeaderVersion5) {
      unicode_ = true;
      return true;
    }
    if (first == kHeaderVersion4) return true;
    return Fail(std::string("the first line must be \"") + kHeaderVersion5 + "\" or \"" + kHeaderVersion4 + "\"");
  }

  std::string Where() const { return source_ + ", line " + std::to_string(current_ + 1) + ": "; }

  // Always returns false, so callers can write "return Fail(...)".
  bool Fail(const std::string& what) {
    diagnostics_.push_back(Where() + what + "; the rest of the file is ignored");
    return false;
  }

  void Warn(const std::string& what) { diagnostics_.push_back(Where() + what); }

  // The line is trimmed and starts with '['. For "[-HKEY_CURRENT_USER\Software\X]", X and every
  // key below it are removed. "[]" fails in FoldKeyPath.
  bool Section(const std::string& line) {
    if (line.back() != ']') return Fail("a section must end with \"]\"");
    std::string path = line.substr(1, line.size() - 2);
    bool remove = !path.empty() && path[0] == '-';
    if (remove) path.erase(0, 1);
    std::string folded;
    if (!FoldKeyPath(path, folded)) return false;
    if (remove) {
      tree_.RemoveKey(folded);
      section_.clear();  // its values, if any follow, go nowhere
    } else {
      // Creates an empty entry, so a section without values still exists and Values returns an
      // empty map for it.
      tree_.Key(folded);
      section_ = folded;
    }
    // Stays true after a removal, so the values that follow are accepted and then discarded
    // instead of stopping the parse.
    inSection_ = true;
    return true;
  }

  // Unlike FullKeyPath for callers, an empty part (a doubled, leading or trailing backslash) is an
  // error here.
  bool FoldKeyPath(const std::string& path, std::string& folded) {
    folded.clear();
    size_t start = 0;
    for (;;) {
      size_t end = path.find('\\', start);
      std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (part.empty()) return Fail("a key name has an empty part");
      folded += (folded.empty() ? "" : "\\") + FoldRegistryName(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::string root = folded.substr(0, folded.find('\\'));
    for (const char* known : kRoots)
      if (root == known) return true;
    return Fail("unknown root key \"" + path.substr(0, path.find('\\')) + "\"");
  }

  // A quoted text from line[i] (the opening quote) with \\ and \" escapes;
  // i ends after the closing quote.
  bool Quoted(const std::string& line, size_t& i, std::string& out) {
    out.clear();
    for (++i; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"') {
        ++i;
        return true;
      }
      if (c == '\\') {
        if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"'))
          return Fail("a backslash in a string must be written \\\\ (and a quote \\\")");
        c = line[++i];
      }
      out += c;
    }
    return Fail("a string is not closed");
  }

  // '@' leaves the name empty, which is the default value. Names are stored folded.
  bool Value(const std::string& line) {
    if (!inSection_) return Fail("a value before the first section");
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
      i = 1;
    } else if (!Quoted(line, i, name)) {
      return false;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') return Fail("\"=\" expected after the value name");
    // Blanks are allowed on both sides of '='.
    std::string data = Trim(line.substr(i + 1));
    RegistryValue value;
    bool remove = false;
    bool keep = true;
    if (!Data(data, value, remove, keep)) return false;
    // After a removed section, or when a text could not convert (already warned about), the line
    // is accepted and nothing is stored.
    if (section_.empty() || !keep) return true;
    RegistryValues& values = tree_.Key(section_);
    if (remove)
      values.erase(FoldRegistryName(name));
    else
      values[FoldRegistryName(name)] = value;
    return true;
  }

  // remove and keep are outputs for Value. remove is set only by "-", and keep is cleared only by
  // a failed text conversion.
  bool Data(const std::string& data, RegistryValue& value, bool& remove, bool& keep) {
    if (data == "-") {
      remove = true;
      return true;
    }
    if (!data.empty() && data[0] == '"') {
      size_t i = 0;
      std::string text;
      if (!Quoted(data, i, text)) return false;
      if (!Trim(data.substr(i)).empty()) return Fail("text after the closing quote");
      value.type = kRegSz;
      // The appended zero makes the stored data carry its terminator, as the value is handed out.
      keep = Text(text + '\0', value.data);
      return true;
    }
    if (StartsWithFolded(data, "dword:")) {
      // Up to 8 digits can never overflow 32 bits: "dword:0000001f" gives 31, stored as bytes 1F
      // 00 00 00.
      std::string digits = data.substr(6);
      if (digits.empty() || digits.size() > 8) return Fail("a dword needs 1 to 8 hexadecimal digits");
      std::uint32_t number = 0;
      for (char c : digits) {
        if (HexValue(c) < 0) return Fail("a dword needs 1 to 8 hexadecimal digits");
        number = number * 16 + static_cast<std::uint32_t>(HexValue(c));
      }
      value.type = kRegDword;
      for (int shift = 0; shift < 32; shift += 8) value.data += static_cast<char>((number >> shift) & 0xFF);
      return true;
    }
    if (StartsWithFolded(data, "hex")) return Hex(data, value, keep);
    return Fail("unknown value data (a string, dword:, hex: or -)");
  }

  // hex:aa,bb,... (binary) or hex(n):... (type n), continued over lines
  // that end with a backslash.
  bool Hex(const std::string& data, RegistryValue& value, bool& keep) {
    // i points just past "hex". A "(n)" part holds the type in hex, so hex(a) is type 10.
    size_t i = 3;
    value.type = kRegBinary;
    if (i < data.size() && data[i] == '(') {
      size_t close = data.find(')', i);
      if (close == std::string::npos || close == i + 1 || close - i - 1 > 8) return Fail("hex(n) needs a type number");
      std::uint32_t type = 0;
      for (size_t k = i + 1; k < close; ++k) {
        if (HexValue(data[k]) < 0) return Fail("hex(n) needs a type number");
        type = type * 16 + static_cast<std::uint32_t>(HexValue(data[k]));
      }
      value.type = type;
      i = close + 1;
    }
    if (i >= data.size() || data[i] != ':') return Fail("\":\" expected after hex");
    std::string list = Trim(data.substr(i + 1));
    // A trailing backslash joins the next trimmed line: "01,02,\" followed by "  03" becomes
    // "01,02,03". current_ moves along so errors name the continuation line.
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      if (next_ >= lines_.size()) return Fail("the hex data goes on past the end of the file");
      current_ = next_++;
      list += Trim(lines_[current_]);
    }
    std::string bytes;
    size_t start = 0;
    // "hex:" gives empty data. A single digit is one byte ("1" is 0x01). An empty item, including
    // one after a trailing comma, fails.
    while (!list.empty()) {
      size_t comma = list.find(',', start);
      std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (item.empty() || item.size() > 2 || HexValue(item[0]) < 0 || (item.size() == 2 && HexValue(item[1]) < 0))
        return Fail("hex data must be bytes of two hexadecimal digits separated by commas");
      bytes += static_cast<char>(item.size() == 2 ? HexValue(item[0]) * 16 + HexValue(item[1]) : HexValue(item[0]));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // Only the string types in a version 5 file are decoded; everything else keeps the parsed
    // bytes.
    bool isText = value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
    if (!isText || !unicode_) {
      value.data = bytes;  // binary, or text already in the ANSI code page
      return true;
    }
    std::string utf8;
    // Malformed UTF-16 drops this value with a warning, and parsing goes on.
    if (!Utf16ToUtf8(bytes, utf8)) {
      Warn("a hex(" + std::to_string(value.type) + ") text is not UTF-16; the value is left out");
      keep = false;
      return true;
    }
    keep = Text(utf8, value.data);
    return true;
  }

  // UTF-8 text as the CP932 bytes the programs read.
  bool Text(const std::string& utf8, std::string& out) {
    std::optional<std::string> converted = Utf8ToCp932(utf8);
    if (!converted) {
      Warn("a text that code page 932 cannot hold (or that is not UTF-8); the value is left out");
      return false;
    }
    out = *converted;
    return true;
  }

  std::vector<std::string> lines_;
  std::string source_;
  RegistryTree& tree_;
  std::vector<std::string>& diagnostics_;
  // The index of the next unread line. current_ is the line being reported.
  size_t next_ = 0;
  size_t current_ = 0;
  bool unicode_ = false;
  bool inSection_ = false;
  std::string section_;  // folded path; empty after a removal
};

// An absolute HOME wins; otherwise the password database is used. The result is empty when neither
// gives an absolute folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

// Drops trailing slashes except a lone root: ("/home/u/", "Desktop") gives "/home/u/Desktop", and
// ("/", "x") gives "/x".
std::string HostJoin(std::string folder, const std::string& leaf) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (leaf.empty()) return folder;
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// An XDG base folder: the variable when it is an absolute path, else the
// fallback below $HOME.
std::string BaseFolder(const char* variable, const char* belowHome) {
  // A relative value is ignored, as if unset.
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : HostJoin(home, belowHome);
}

// A host folder as a Z: path in CP932 (repeated and trailing slashes
// dropped); empty when it does not convert.
std::string AsDriveZ(const std::string& host) {
  std::string windows = "Z:";
  for (char c : host) {
    if (c == '/' && !windows.empty() && windows.back() == '\\') continue;
    windows += c == '/' ? '\\' : c;
  }
  if (windows.size() > 3 && windows.back() == '\\') windows.pop_back();
  return Utf8ToCp932(windows).value_or(std::string());
}

// The key is created even when no folder resolves. A folder that is empty or does not convert to
// CP932 gets no value.
void AddShellFolderDefaults(RegistryTree& tree) {
  std::string home = HomeFolder();
  std::string config = BaseFolder("XDG_CONFIG_HOME", ".config");
  std::string data = BaseFolder("XDG_DATA_HOME", ".local/share");
  const struct {
    const char* name;
    std::string folder;
  } defaults[] = {
      {"Desktop", home.empty() ? std::string() : HostJoin(home, "Desktop")},
      {"AppData", config},
      {"Programs", data.empty() ? std::string() : HostJoin(data, "applications")},
  };
  RegistryValues& values = tree.Key(FoldRegistryName(kShellFolders));
  for (const auto& entry : defaults) {
    std::string path = entry.folder.empty() ? std::string() : AsDriveZ(entry.folder);
    if (!path.empty()) values[FoldRegistryName(entry.name)] = RegistryValue{kRegSz, path + '\0'};
  }
}

std::string RegistryFilePath() {
  // Any non-empty value is used as given, even a relative path.
  const char* chosen = std::getenv("TSUMIKI_REGISTRY");
  if (chosen && chosen[0]) return chosen;
  std::string config = BaseFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? std::string() : HostJoin(config, "tsumiki/registry.reg");
}

// The file's bytes; false when there is no file. Problems other than a
// missing file are reported.
bool ReadRegistryFile(const std::string& path, std::string& text, std::vector<std::string>& diagnostics) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat check below then rejects anything
  // that is not a regular file.
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    // A missing file is silent and leaves the registry with only its defaults.
    if (errno != ENOENT) diagnostics.push_back(path + ": cannot be opened (" + std::strerror(errno) + ")");
    return false;
  }
  struct stat info;
  bool usable = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestFile;
  if (!usable) {
    diagnostics.push_back(path + ": not a registry file (not a regular file, or larger than 64 MiB)");
    close(descriptor);
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(descriptor, buffer, sizeof buffer);
    // An interrupted read is retried, not reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      diagnostics.push_back(path + ": cannot be read (" + std::strerror(errno) + ")");
      close(descriptor);
      return false;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    // Guards against a file that grew after fstat: reading stops once more than kLargestFile bytes
    // have been gathered.
    if (text.size() > static_cast<size_t>(kLargestFile)) break;
  }
  close(descriptor);
  return true;
}

}  // namespace

void RegistryTree::RemoveKey(const std::string& foldedPath) {
  keys_.erase(foldedPath);
  const std::string below = foldedPath + "\\";
  // Descendants sort together after "path\". The backslash in the prefix keeps "...\A" from
  // removing "...\AB".
  auto it = keys_.lower_bound(below);
  while (it != keys_.end() && it->first.compare(0, below.size(), below) == 0) it = keys_.erase(it);
}

bool RegistryTree::Exists(const std::string& foldedPath) const {
  // A root name has no backslash, and every root is treated as existing.
  if (foldedPath.find('\\') == std::string::npos) return true;  // a root key
  if (keys_.count(foldedPath)) return true;
  const std::string below = foldedPath + "\\";
  auto it = keys_.lower_bound(below);
  // A key with no section of its own exists when any section lies below it.
  return it != keys_.end() && it->first.compare(0, below.size(), below) == 0;
}

// Null only when the key has no entry. A section without values gives an empty map.
const RegistryValues* RegistryTree::Values(const std::string& foldedPath) const {
  auto it = keys_.find(foldedPath);
  return it == keys_.end() ? nullptr : &it->second;
}

// Only ASCII letters are folded. Bytes of 0x80 and above stay unchanged, so non-ASCII names must
// match exactly.
std::string FoldRegistryName(const std::string& utf8) {
  std::string folded = utf8;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

void ParseRegistryText(const std::string& text, const std::string& source, RegistryTree& tree,
                       std::vector<std::string>& diagnostics) {
  Parser(text, source, tree, diagnostics).Run();
}

// Builds a fresh tree and rereads the file on every call. With no usable path, only the defaults
// are returned.
RegistryTree LoadRegistry(std::vector<std::string>& diagnostics) {
  RegistryTree tree;
  AddShellFolderDefaults(tree);
  std::string path = RegistryFilePath();
  std::string text;
  if (!path.empty() && ReadRegistryFile(path, text, diagnostics)) ParseRegistryText(text, path, tree, diagnostics);
  return tree;
}

}  // namespace Tsumiki::Platform::Posix
