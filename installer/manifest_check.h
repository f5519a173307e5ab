// The installation's check of the distribution against its manifest, made
// before the copy: every file to copy is listed, and every listed file the
// copy should take is there. The bytes themselves are checked while they
// are copied (CSetupHelper2::SetManifest).
#pragma once

#include <string>
#include <vector>

#include "base/auxiliary/distribution_manifest.h"

namespace Tsumiki::Installer {

struct ManifestCheck {
  bool present = false;  // the folder holds a manifest, read whole
  std::string refusal;   // the box text when the distribution is refused
};

// The refusal of a copy list against a read manifest: the first file to
// copy that the manifest does not list, else the first listed file below
// the source folder (or the variant program) that is not to be copied.
// `copySources` and `sourceFolder` are absolute; `variantFile` is the
// variant program's path whether it exists or not (empty: none). Empty
// when the lists agree.
std::string ListRefusal(const Base::Auxiliary::CDistributionManifest& manifest,
                        const std::vector<std::string>& copySources, const std::string& sourceFolder,
                        const std::string& variantFile);

// Reads the manifest in `folder` (the installer's own) into `manifest` and
// checks the copy list against it. No manifest: not present, no refusal.
ManifestCheck CheckDistribution(const std::string& folder, const std::vector<std::string>& copySources,
                                const std::string& sourceFolder, const std::string& variantFile,
                                Base::Auxiliary::CDistributionManifest& manifest);

}  // namespace Tsumiki::Installer
