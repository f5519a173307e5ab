/*
 * Creates a shell link at `link` pointing to `target`. The link path is split so its folder tree
 * can be created, and the target path is split to get its folder. The link is saved between COM
 * initialization and uninitialization, and the result is true whatever happened.
 */
#include "base/auxiliary/shortcut.h"

#include "base/appframe/com.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "platform/shell.h"

namespace Tsumiki::Base::Auxiliary {

bool CreateShortcut(const std::string& target, const std::string& link) {
  std::string linkFolder, linkFile;
  SplitDirectoryFile(link, linkFolder, linkFile);
  CreateDirectoryTree(linkFolder);
  std::string targetFolder, targetFile;
  SplitDirectoryFile(target, targetFolder, targetFile);
  AppFrame::InitializeCom();
  Platform::SaveShellLink(target, targetFolder, link);
  AppFrame::UninitializeCom();
  return true;
}

}  // namespace Tsumiki::Base::Auxiliary
