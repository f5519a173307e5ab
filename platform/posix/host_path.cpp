#include "platform/posix/host_path.h"

#include <iconv.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/error.h"
#include "platform/types.h"

namespace Tsumiki::Platform::Posix {

namespace {

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One converter per direction and thread; iconv_t is not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    // Texts converted at program end, after this thread's converters are
    // gone (the allocator's leak boxes), then fail instead of crashing.
    cd_ = reinterpret_cast<iconv_t>(-1);
  }
  std::optional<std::string> Convert(const std::string& text) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // ASCII is the same in CP932 and UTF-8: most paths need no converter.
    if (IsAscii(text)) return text;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(text.size() * 3 + 8);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

// Bytes of the UTF-8 sequence that starts at `at`: 1 for a stray byte or a
// sequence cut short, so each such byte counts as one character.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

std::string SlashesFor(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Joins a drive's host folder and a rooted rest ("/x/y" or "/").
std::string JoinHost(const std::string& folder, const std::string& rest) {
  if (folder == "/") return rest;
  if (rest == "/") return folder;
  return folder + rest;
}

// A rooted path with no empty, "." or ".." component (a trailing separator
// aside): already in its normal form.
bool IsNormalRooted(const std::string& rooted) {
  if (rooted.empty() || rooted[0] != '/') return false;
  for (size_t start = 1; start < rooted.size();) {
    size_t end = rooted.find('/', start);
    if (end == std::string::npos) end = rooted.size();
    const size_t length = end - start;
    if (length == 0) return false;
    if (rooted[start] == '.' && (length == 1 || (length == 2 && rooted[start + 1] == '.'))) return false;
    start = end + 1;
  }
  return true;
}

// Resolves "." and ".." and drops empty components of a rooted path
// ("/a/./b/../c" -> "/a/c"); ".." stops at the root. A trailing separator
// stays, as GetFullPathNameA keeps it ("/a/b/" -> "/a/b/").
std::string NormaliseRooted(const std::string& rooted) {
  if (IsNormalRooted(rooted)) return rooted;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rooted.size()) {
    size_t end = rooted.find('/', start);
    if (end == std::string::npos) end = rooted.size();
    std::string part = rooted.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  if (out.empty()) return "/";
  if (rooted.back() == '/') out += '/';
  return out;
}

// "Z:/home/me" (UTF-8, slashes) of an absolute host path.
std::string HostToWindowsUtf8(const std::string& host) {
  char best = 'Z';
  size_t bestLength = 0;
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    std::optional<std::string> folder = DriveFolder(letter);
    if (!folder || folder->size() <= bestLength) continue;
    const std::string& f = *folder;
    if (host == f || (host.compare(0, f.size(), f) == 0 && host.size() > f.size() && host[f.size()] == '/')) {
      best = letter;
      bestLength = f.size();
    }
  }
  std::string rest = bestLength ? host.substr(bestLength) : host;
  if (rest.empty()) rest = "/";
  return std::string(1, best) + ":" + rest;
}

std::optional<std::string> CurrentWindowsUtf8() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) {
      FailWithErrno();
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
  return HostToWindowsUtf8(buffer.data());
}

// The absolute Windows form ("Z:/home/me") of a converted path with slashes,
// made absolute against the current folder as GetFullPathNameA does: the
// drive letter keeps its case, ".." never climbs above the drive's root or a
// UNC name's share.
std::optional<std::string> AbsoluteUtf8(const std::string& path) {
  if (path.compare(0, 2, "//") == 0) {
    size_t server = path.find('/', 2);
    size_t share = server == std::string::npos ? std::string::npos : path.find('/', server + 1);
    if (share == std::string::npos) return path;
    return path.substr(0, share) + NormaliseRooted(path.substr(share));
  }
  // A path with its drive and root needs no current folder.
  if (HasDriveLetter(path) && path.size() > 2 && path[2] == '/')
    return path.substr(0, 2) + NormaliseRooted(path.substr(2));
  std::optional<std::string> current = CurrentWindowsUtf8();
  if (!current) return std::nullopt;
  char letter;
  std::string rooted;
  if (HasDriveLetter(path)) {
    letter = path[0];
    std::string rest = path.substr(2);
    if (!rest.empty() && rest[0] == '/')
      rooted = rest;
    else if (std::toupper(static_cast<unsigned char>(letter)) == (*current)[0])
      rooted = current->substr(2) + "/" + rest;
    else
      rooted = "/" + rest;
  } else {
    letter = (*current)[0];
    rooted = !path.empty() && path[0] == '/' ? path : current->substr(2) + "/" + path;
  }
  return std::string(1, letter) + ":" + NormaliseRooted(rooted);
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(const std::string& text) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Convert(text);
}

std::optional<std::string> Utf8ToCp932(const std::string& text) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Convert(text);
}

std::optional<std::string> ExactCp932Name(const std::string& utf8) {
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  if (!cp932) return std::nullopt;
  std::optional<std::string> back = Cp932ToUtf8(*cp932);
  if (!back || *back != utf8) return std::nullopt;
  return cp932;
}

std::string Cp932NameWithReplacements(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = Utf8SequenceLength(utf8, i);
    std::optional<std::string> one = ExactCp932Name(utf8.substr(i, length));
    out += one ? *one : std::string("?");
    i += length;
  }
  return out;
}

std::optional<std::string> DriveFolder(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  if (letter == 'Z') return std::string("/");
  std::string variable = std::string("TSUMIKI_DRIVE_") + letter;
  const char* value = std::getenv(variable.c_str());
  if (!value || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

unsigned DriveType(char letter) {
  if (!DriveFolder(letter)) return 1;  // DRIVE_NO_ROOT_DIR
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string variable = std::string("TSUMIKI_DRIVE_") + letter + "_TYPE";
  const char* value = std::getenv(variable.c_str());
  if (!value) return 3;
  struct Kind { const char* name; unsigned type; };
  static const Kind kinds[] = {{"removable", 2}, {"fixed", 3}, {"remote", 4}, {"cdrom", 5}, {"ramdisk", 6}};
  for (const Kind& kind : kinds)
    if (std::strcmp(kind.name, value) == 0) return kind.type;
  return 3;
}

std::optional<std::string> ToHostPath(const std::string& windowsPath) {
  if (windowsPath.empty()) {
    FailWith(kErrorPathNotFound);
    return std::nullopt;
  }
  std::optional<std::string> utf8 = Cp932ToUtf8(windowsPath);
  if (!utf8) {
    FailWith(kErrorInvalidName);
    return std::nullopt;
  }
  std::string path = SlashesFor(*utf8, '\\', '/');
  if (path.compare(0, 2, "//") == 0) {
    FailWith(kErrorBadNetpath);
    return std::nullopt;
  }
  // Made absolute first, as Windows does, so that "." and ".." are resolved
  // by name and never lead above the drive's folder on the host.
  std::optional<std::string> absolute = AbsoluteUtf8(path);
  if (!absolute) return std::nullopt;
  std::optional<std::string> folder = DriveFolder((*absolute)[0]);
  if (!folder) {
    FailWith(kErrorPathNotFound);
    return std::nullopt;
  }
  return JoinHost(*folder, absolute->substr(2));
}

std::optional<std::string> ToWindowsPath(const std::string& hostPath) {
  std::string windows = SlashesFor(HostToWindowsUtf8(hostPath), '/', '\\');
  return Utf8ToCp932(windows);
}

std::optional<std::string> AbsoluteWindowsPathUtf8(const std::string& windowsPath) {
  std::optional<std::string> utf8 = Cp932ToUtf8(windowsPath);
  if (!utf8) {
    FailWith(kErrorInvalidName);
    return std::nullopt;
  }
  return AbsoluteUtf8(SlashesFor(*utf8, '\\', '/'));
}

}  // namespace Tsumiki::Platform::Posix
