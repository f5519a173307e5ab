// Finding and opening the single-member archive of a full path.
#pragma once

#include <cstdint>
#include <string>

#include "base/file/normal_file.h"

namespace Tsumiki::Base::File {

struct SingleMemberHeader {
  std::uint32_t offset = 0;      // unmasked
  std::uint32_t storedSize = 0;  // unmasked
};

// Opens the archive beside `full` and checks its magic and stored name
// (letter case aside) against the file part of `full`. A name longer than
// 259 bytes or a short header makes it no archive of this name.
bool OpenSingleMemberArchive(const std::string& full, CNormalFile& archive, SingleMemberHeader& header);

}  // namespace Tsumiki::Base::File
