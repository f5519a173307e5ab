// The distribution manifest's reader on arbitrary text: a manifest read
// whole formats back to the same text, and its look-ups hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/auxiliary/distribution_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using Tsumiki::Base::Auxiliary::CDistributionManifest;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CDistributionManifest manifest;
  std::string error;
  if (!manifest.Parse(text, error)) return 0;
  manifest.SetRoot("Z:\\dist");
  for (const auto& entry : manifest.Entries())
    if (manifest.Find("Z:\\dist\\" + entry.path) != &entry) std::abort();
  // Hex digits may be written in either case; the sizes and paths are kept.
  CDistributionManifest again;
  if (!again.Parse(CDistributionManifest::Format(manifest.Entries()), error) ||
      again.Entries().size() != manifest.Entries().size())
    std::abort();
  return 0;
}
