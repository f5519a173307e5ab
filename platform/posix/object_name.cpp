/*
 * Resolves CP932 object names into a namespace and a last part by walking the backslash-separated
 * heads. It also derives lock file names from a resolved name by escaping bytes. A name too long
 * for a file is cut and ended with a 128-bit hash of the whole. Lead bytes are always stepped over
 * in pairs, so a trail byte equal to a backslash is never taken for a separator.
 */
#include "platform/posix/object_name.h"

#include <cstdio>

#include "platform/types.h"

namespace Tsumiki::Platform::Posix {

namespace {

// The longest object name that CreateMutexA converts, in characters.
constexpr std::size_t kMaxNameCharacters = 260;
// Lock file names stay well below the 255 bytes of a file name.
constexpr std::size_t kMaxFileName = 200;
// The 40 bytes left hold the hash: "~" and 32 hex digits make 33 bytes, so 160 + 33 = 193 stays
// within 200.
constexpr std::size_t kKeptBeforeHash = kMaxFileName - 40;

// A lead byte starts a two-byte CP932 character whose second byte may be 0x5C, the backslash.
bool IsLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Index of the first backslash that is not a second byte, or npos.
std::size_t FirstBackslash(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // A lead byte in the last position has no second byte and is counted alone.
    if (IsLead(byte) && i + 1 < text.size()) {
      i += 2;
    } else if (byte == '\\') {
      return i;
    } else {
      ++i;
    }
  }
  return std::string::npos;
}

std::size_t CharacterCount(const std::string& text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters)
    i += IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  return characters;
}

// FNV-1a, 64 bits, from a given basis; two bases give a 128-bit fingerprint.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t basis) {
  std::uint64_t hash = basis;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

std::uint32_t ResolveObjectName(const std::string& text, ObjectName& resolved) {
  // The limit is counted in characters, so 260 double-byte characters (520 bytes) still pass.
  if (CharacterCount(text) > kMaxNameCharacters) return kErrorFilenameExcedRange;
  if (!text.empty() && text[0] == '\\') return kErrorBadPathname;
  std::string space = "local";
  std::string rest = text;
  for (;;) {
    std::size_t separator = FirstBackslash(rest);
    if (separator == std::string::npos) break;
    const std::string part = rest.substr(0, separator);
    if (part.empty()) return kErrorInvalidName;
    // After "Session\", the next part must be a session number.
    if (space == "links") {
      // Below "Session\": a session number names that session's namespace.
      if (part == "0") {
        space = "global";
      } else if (part == "1") {
        space = "local";
      } else {
        return kErrorPathNotFound;
      }
    } else if (part == "Global") {
      space = "global";
    } else if (part == "Session") {
      space = "links";
    } else if (part != "Local") {
      return kErrorPathNotFound;
    }
    rest = rest.substr(separator + 1);
  }
  // A name that ends in a backslash, such as "Global\", leaves an empty last part.
  if (rest.empty()) return kErrorInvalidName;
  // The links themselves are objects of another kind.
  bool isLink = space == "links" ? rest == "0" || rest == "1" : rest == "Global" || rest == "Local" || rest == "Session";
  if (isLink) return kErrorInvalidHandle;
  resolved.space = space;
  resolved.name = rest;
  return kErrorSuccess;
}

std::string LockFileName(const ObjectName& resolved) {
  std::string file = resolved.space + "-";
  // "%" is never plain, so each escaped name decodes back to one byte sequence and file names stay
  // distinct.
  for (unsigned char byte : resolved.name) {
    bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                 byte == '.' || byte == '_' || byte == '-';
    if (plain) {
      file += static_cast<char>(byte);
    } else {
      char escaped[4];
      // Four bytes hold "%" and two hex digits and the terminator; 0x81 becomes "%81".
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      file += escaped;
    }
  }
  if (file.size() <= kMaxFileName) return file;
  // The hash covers the unescaped namespace and name, so two long names that share their first 160
  // bytes still differ.
  const std::string whole = resolved.space + "\\" + resolved.name;
  char hash[40];
  std::snprintf(hash, sizeof hash, "~%016llx%016llx",
                static_cast<unsigned long long>(Fnv1a(whole, 0xCBF29CE484222325ull)),
                static_cast<unsigned long long>(Fnv1a(whole, 0x84222325CBF29CE4ull)));
  return file.substr(0, kKeptBeforeHash) + hash;
}

}  // namespace Tsumiki::Platform::Posix
