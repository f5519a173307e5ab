// Writing .pak archives in memory: a multi-member archive from named
// members, a single-member archive for one file, and reading them back
// for listing, extracting and verifying.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tsumiki::Tools::Pak {

struct Member {
  std::string name;   // relative name as stored, `\` or `/` separated, CP932
  std::string bytes;  // the member's content
};

// A stored member: the zlib stream of `bytes`, its size, the first bytes
// scrambled.
std::string EncodeMember(const std::string& bytes);

// Every member after the directory, in the given order. False (with a
// message) for a name that is empty, holds a zero byte or exceeds 259 bytes,
// or an archive that would not fit 32-bit offsets.
bool BuildMultiArchive(const std::vector<Member>& members, std::string& archive, std::string& error);
// A single-member archive for a file name (no folder), at most 259 bytes.
bool BuildSingleArchive(const std::string& fileName, const std::string& bytes, std::string& archive,
                        std::string& error);

struct Entry {
  std::string name;
  std::uint32_t offset = 0;
  std::uint32_t storedSize = 0;
};

// Parses either format: the entries (one for a single-member archive) or
// false with a message for anything malformed.
bool ReadEntries(const std::string& archive, std::vector<Entry>& entries, bool& single, std::string& error);
// Unscrambles and inflates one member; false with a message when it is
// out of bounds or does not inflate to its recorded size.
bool DecodeEntry(const std::string& archive, const Entry& entry, std::string& bytes, std::string& error);

}  // namespace Tsumiki::Tools::Pak
