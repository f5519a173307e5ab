// Shell links for the native port, written in the Shell Link binary format
// that the Windows shell reads: the header, a LinkInfo with the target's
// volume and local path (in CP932 and in UTF-16), the working folder as a
// UTF-16 string, and the terminal block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/posix/error.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/host_path.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

// LinkFlags.
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kIsUnicode = 0x80;
// LinkInfoFlags.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kShowNormal = 1;
constexpr std::size_t kMaxLinkCharacters = 259;

// The shell link class {00021401-0000-0000-C000-000000000046} as stored.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

class Writer {
 public:
  void U16(std::uint32_t value) {
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>((value >> 8) & 0xFF);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void U64(std::uint64_t value) {
    U32(static_cast<std::uint32_t>(value));
    U32(static_cast<std::uint32_t>(value >> 32));
  }
  void Raw(const std::string& text) { bytes_ += text; }
  void Raw(const unsigned char* data, std::size_t size) { bytes_.append(reinterpret_cast<const char*>(data), size); }
  void Utf16(const std::u16string& text) {
    for (char16_t unit : text) U16(unit);
  }
  void PutU32At(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  std::size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool Utf8ToUtf16(const std::string& text, std::u16string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code;
    std::size_t length;
    if (lead < 0x80) {
      code = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F, length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F, length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07, length = 4;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return true;
}

bool Cp932ToUtf16(const std::string& text, std::u16string& out) {
  std::optional<std::string> utf8 = Cp932ToUtf8(text);
  return utf8 && Utf8ToUtf16(*utf8, out);
}

// What the header says of the target: attributes, times and size.
struct TargetFacts {
  std::uint32_t attributes = 0;
  std::uint64_t created = 0, accessed = 0, written = 0;
  std::uint32_t size = 0;
};

TargetFacts FactsOf(const std::string& hostPath) {
  TargetFacts facts;
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return facts;  // a link may name a file still to come
  std::size_t slash = hostPath.rfind('/');
  facts.attributes = AttributesOf(hostPath, hostPath.substr(slash + 1), info);
  facts.created = FileTimeOf(info.st_mtim);
  facts.accessed = FileTimeOf(info.st_atim);
  facts.written = FileTimeOf(info.st_mtim);
  facts.size = static_cast<std::uint32_t>(info.st_size);  // the low 32 bits, as the format keeps them
  return facts;
}

void WriteHeader(Writer& out, const TargetFacts& facts) {
  out.U32(0x4C);
  out.Raw(kLinkClsid, sizeof kLinkClsid);
  out.U32(kHasLinkInfo | kHasWorkingDir | kIsUnicode);
  out.U32(facts.attributes);
  out.U64(facts.created);
  out.U64(facts.accessed);
  out.U64(facts.written);
  out.U32(facts.size);
  out.U32(0);  // icon index
  out.U32(kShowNormal);
  out.U16(0);  // hot key
  out.U16(0);  // reserved
  out.U32(0);
  out.U32(0);
}

void WriteLinkInfo(Writer& out, const std::string& target, const std::u16string& targetWide, unsigned driveType) {
  const std::size_t start = out.Size();
  constexpr std::uint32_t kHeaderSize = 0x24;
  out.U32(0);  // LinkInfoSize, set below
  out.U32(kHeaderSize);
  out.U32(kVolumeIdAndLocalBasePath);
  out.U32(kHeaderSize);  // VolumeIDOffset
  const std::size_t offsets = out.Size();
  for (int i = 0; i < 5; ++i) out.U32(0);  // base path, network link, suffix, Unicode base path, Unicode suffix
  // VolumeID: size, drive type, serial number, label offset, empty label.
  out.U32(0x11);
  out.U32(driveType);
  out.U32(0);
  out.U32(0x10);
  out.Raw(std::string(1, '\0'));
  const std::uint32_t basePath = static_cast<std::uint32_t>(out.Size() - start);
  out.Raw(target + '\0');
  const std::uint32_t suffix = static_cast<std::uint32_t>(out.Size() - start);
  out.Raw(std::string(1, '\0'));
  if ((out.Size() - start) % 2) out.Raw(std::string(1, '\0'));  // UTF-16 on even offsets
  const std::uint32_t basePathWide = static_cast<std::uint32_t>(out.Size() - start);
  out.Utf16(targetWide);
  out.U16(0);
  const std::uint32_t suffixWide = static_cast<std::uint32_t>(out.Size() - start);
  out.U16(0);
  out.PutU32At(start, static_cast<std::uint32_t>(out.Size() - start));
  out.PutU32At(offsets, basePath);
  out.PutU32At(offsets + 4, 0);
  out.PutU32At(offsets + 8, suffix);
  out.PutU32At(offsets + 12, basePathWide);
  out.PutU32At(offsets + 16, suffixWide);
}

// Writes the whole file under a temporary name, then renames it into place.
bool WriteWhole(const std::string& hostPath, const std::string& bytes) {
  std::string temporary = hostPath + ".tmp-" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return FailWithErrno();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      FailWithErrno();
      close(fd);
      unlink(temporary.c_str());
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  if (close(fd) != 0 || rename(temporary.c_str(), hostPath.c_str()) != 0) {
    FailWithErrno();
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool SaveShellLink(const std::string& target, const std::string& workingFolder, const std::string& link) {
  std::u16string linkWide;
  if (!Cp932ToUtf16(link, linkWide)) return FailWith(kErrorInvalidName);
  if (linkWide.size() > kMaxLinkCharacters) return FailWith(kErrorFilenameExcedRange);
  std::string fullTarget;
  if (!GetFullPathName(target, fullTarget)) return false;
  if (fullTarget.size() < 3 || fullTarget[1] != ':') return FailWith(kErrorBadNetpath);  // no UNC targets here
  std::u16string targetWide, folderWide;
  if (!Cp932ToUtf16(fullTarget, targetWide) || !Cp932ToUtf16(workingFolder, folderWide))
    return FailWith(kErrorInvalidName);
  if (folderWide.size() > 0xFFFF) return FailWith(kErrorFilenameExcedRange);
  std::optional<std::string> hostLink = ToHostPath(link);
  if (!hostLink) return false;
  std::optional<std::string> hostTarget = ToHostPath(fullTarget);

  Writer out;
  WriteHeader(out, hostTarget ? FactsOf(*hostTarget) : TargetFacts());
  WriteLinkInfo(out, fullTarget, targetWide, DriveType(fullTarget[0]));
  out.U16(static_cast<std::uint32_t>(folderWide.size()));  // working folder, counted in characters
  out.Utf16(folderWide);
  out.U32(0);  // terminal block
  return WriteWhole(*hostLink, out.Bytes());
}

}  // namespace Tsumiki::Platform
