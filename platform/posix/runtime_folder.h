// The per-user folder that holds the lock files of named objects:
// $XDG_RUNTIME_DIR/tsumiki when XDG_RUNTIME_DIR is an absolute path of a
// usable folder, else /tmp/tsumiki-<uid>. Created with mode 0700; a folder
// that is a symbolic link, or owned by another user, is refused.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki::Platform::Posix {

// The folder's host path, created when missing; nullopt with the last error
// when it cannot be made or is not safe to use.
std::optional<std::string> RuntimeFolder();

}  // namespace Tsumiki::Platform::Posix
