// The figures the progress dialog shows.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Installer {

// Progress in tenths of a percent (0 to 1000): copied × 1000 / total,
// truncated. A total of 0 has nothing left to copy and reads as complete;
// a copied count beyond the total reads as complete too.
int ProgressTenths(std::uint64_t copied, std::uint64_t total);

// The percent text for tenths of a percent: "%3d %%" of the whole percent.
std::string PercentText(int tenths);

}  // namespace Tsumiki::Installer
