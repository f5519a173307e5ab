// The hidden attribute that bookkeeping files get, added to the attributes a
// file has.
#pragma once

#include <string>

namespace Tsumiki::Base::Auxiliary {

// Adds the hidden attribute and keeps the others; false with the last error
// set when the attributes cannot be read or written.
bool AddHiddenAttribute(const std::string& path);

}  // namespace Tsumiki::Base::Auxiliary
