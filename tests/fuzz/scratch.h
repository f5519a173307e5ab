// A scratch folder for one fuzzing process, and files written into it.
#pragma once

#include <string>

namespace Tsumiki::Fuzz {

// The folder in the framework's form (Z:\tmp\...), without a trailing backslash.
const std::string& ScratchFolder();
// Writes the bytes to a file named relative to the scratch folder.
void WriteScratch(const std::string& relative, const unsigned char* data, size_t size);

}  // namespace Tsumiki::Fuzz
