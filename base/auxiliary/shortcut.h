// Shell links (.lnk) that start a program in its own folder.
#pragma once

#include <string>

namespace Tsumiki::Base::Auxiliary {

// Makes a link at `link` (its folder created with all parents) to `target`,
// with the target's folder as working folder. Failures are not reported:
// the result is always true. A link path that does not fit the system's
// 260-character buffer is not saved at all.
bool CreateShortcut(const std::string& target, const std::string& link);

}  // namespace Tsumiki::Base::Auxiliary
