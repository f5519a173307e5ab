/*
 * Turns byte counts into the progress dialog's tenths and percent text.
 */
#include "installer/progress_figures.h"

#include "base/auxiliary/path_text.h"

namespace Tsumiki::Installer {

int ProgressTenths(std::uint64_t copied, std::uint64_t total) {
  if (total == 0 || copied >= total) return 1000;
  // copied × 1000 overflows only beyond 18 petabytes; divide first there.
  if (copied > UINT64_MAX / 1000) return static_cast<int>(copied / (total / 1000));
  return static_cast<int>(copied * 1000 / total);
}

// Integer division drops the tenths, so 999 tenths reads " 99 %" and only 1000 tenths reads "100
// %".
std::string PercentText(int tenths) { return Base::Auxiliary::FormatText("%3d %%", tenths / 10); }

}  // namespace Tsumiki::Installer
