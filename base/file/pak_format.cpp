/*
 * Holds the encodings both .pak formats share: the additive name key, the XOR scramble of a
 * member's first bytes, little-endian 32-bit values, the bound on inflated sizes and the
 * single-member archive name built from a file's extension bytes.
 */
#include "base/file/pak_format.h"

#include "base/auxiliary/path_text.h"

namespace Tsumiki::Base::File::Pak {

std::uint32_t NameKey(const char* name, std::size_t length) {
  std::uint32_t key = 0;
  // Each byte passes through signed char, so a byte of 0x80 or more subtracts: 0xFF adds -1.
  for (std::size_t i = 0; i < length && name[i] != '\0'; ++i)
    key += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(name[i])));
  return key;
}

void Scramble(unsigned char* bytes, std::uint32_t size) {
  // The start key comes from the size; each step shifts it left by 3 inside 8 bits. For size 16:
  // 0x24, then 0x20, then 0, so from the fourth byte on the XOR leaves bytes as they are.
  unsigned char key = static_cast<unsigned char>((size >> 3) + 0x22);
  const std::uint32_t count = size < 32 ? size : 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    bytes[i] ^= key;
    key = static_cast<unsigned char>(key << 3);
  }
}

std::uint32_t ReadU32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

void AppendU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool PlausibleInflatedSize(std::uint32_t storedSize, std::uint32_t inflatedSize) {
  // A member no bigger than the trailer has no stream.
  if (storedSize <= kSizeTrailer) return false;
  const std::uint64_t stream = storedSize - kSizeTrailer;
  // In 64 bits so the product cannot overflow: a 100-byte member has a 96-byte stream and allows
  // up to 96 * 1032 + 1024 = 100096 bytes.
  return inflatedSize <= stream * kMaxInflateRatio + kInflateSlack && inflatedSize < 0xFFFFFFFFu;
}

std::string SingleMemberArchiveName(const std::string& fileName) {
  std::string name, extension;
  Auxiliary::SplitNameExtension(fileName, name, extension);
  std::string archive = name;
  // A byte above 0x7F comes out negative, sign included.
  for (char byte : extension) archive += Auxiliary::IntToText(static_cast<signed char>(byte));
  return archive + ".pak";
}

std::string SingleMemberArchivePath(const std::string& full) {
  std::string folder, file;
  Auxiliary::SplitDirectoryFile(full, folder, file);
  return Auxiliary::CollapseBackslashes(folder + "\\" + SingleMemberArchiveName(file));
}

}  // namespace Tsumiki::Base::File::Pak
