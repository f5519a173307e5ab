// The two .pak archive formats: headers, the name key that masks member
// offsets and sizes, the scrambling of a stored member's first bytes, and the
// name of a file's single-member archive. Shared by the readers and the packer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tsumiki::Base::File::Pak {

// "TSMKPACK4A": magic, then the directory size; "TSMKPACK4S": magic, then the
// name length.
constexpr char kMultiMagic[] = "TSMKPACK4A";
constexpr char kSingleMagic[] = "TSMKPACK4S";
constexpr std::uint32_t kMagicSize = 10;
constexpr std::uint32_t kHeaderSize = 14;
// A directory entry's name length counts its terminating zero.
constexpr std::uint32_t kMaxEntryNameSize = 260;
constexpr std::uint32_t kMaxSingleNameSize = 259;
// A stored member ends with its inflated size.
constexpr std::uint32_t kSizeTrailer = 4;
// The most deflate can shrink data: 1032 to 1 at best, plus a little for
// the smallest streams. An inflated size beyond this is not believed.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 1024;

// The sum of the name's bytes up to its first zero byte, each as a signed
// 8-bit value, in 32-bit arithmetic.
std::uint32_t NameKey(const char* name, std::size_t length);
inline std::uint32_t NameKey(const std::string& name) { return NameKey(name.data(), name.size()); }

// XORs the first min(size, 32) bytes with the running key; its own inverse.
void Scramble(unsigned char* bytes, std::uint32_t size);

// Little-endian 32-bit values.
std::uint32_t ReadU32(const unsigned char* bytes);
void AppendU32(std::string& out, std::uint32_t value);

// True when an inflated size can come from a stored member of this size.
bool PlausibleInflatedSize(std::uint32_t storedSize, std::uint32_t inflatedSize);

// The single-member archive of a full path: folder, a backslash, the file
// name, the decimal value of each extension byte as a signed 8-bit number,
// ".pak". C:\game\data\title.bmp -> C:\game\data\title98109112.pak.
std::string SingleMemberArchivePath(const std::string& full);
// The archive file name alone for a file name: title.bmp -> title98109112.pak.
std::string SingleMemberArchiveName(const std::string& fileName);

}  // namespace Tsumiki::Base::File::Pak
