/*
 * Compares a copy list with the distribution's manifest in both directions before anything is
 * copied. CheckDistribution loads the manifest from the given folder, turns an unreadable or
 * damaged one into a refusal, and on success marks it present and runs ListRefusal. Paths are
 * matched case-insensitively by their manifest-relative names.
 */
#include "installer/manifest_check.h"

#include <unordered_set>

#include "base/auxiliary/integrity_messages.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/quoted_value.h"

namespace Tsumiki::Installer {

namespace {

using Base::Auxiliary::CDistributionManifest;
using Base::Auxiliary::ToLowerText;
namespace Texts = Base::Auxiliary::IntegrityMessages;

std::string Refusal(const char* text, const std::string& file) {
  return text + std::string("\n") + Base::Auxiliary::WithoutControlCharacters(file);
}

std::string Joined(const std::string& folder, const std::string& relative) {
  return Base::Auxiliary::CollapseBackslashes(folder + "\\" + relative);
}

}  // namespace

std::string ListRefusal(const CDistributionManifest& manifest, const std::vector<std::string>& copySources,
                        const std::string& sourceFolder, const std::string& variantFile) {
  std::unordered_set<std::string> copied;
  for (const std::string& source : copySources) {
    const std::string relative = manifest.RelativeName(Base::Auxiliary::CollapseBackslashes(source));
    // A file with no relative name in the manifest, or one it does not list, is refused; the rest
    // are recorded in lower case for the reverse check.
    if (relative.empty() || !manifest.FindRelative(relative)) return Refusal(Texts::kUnlistedFile, source);
    copied.insert(ToLowerText(relative));
  }
  // The listed files below the source folder: its name and a backslash
  // begin theirs; every listed file when the source is the folder itself.
  const std::string source = Base::Auxiliary::CollapseBackslashes(sourceFolder);
  std::string prefix;
  // When the source folder is the manifest root the prefix stays empty and matches every entry;
  // otherwise its relative name plus a backslash, such as "data\" for root\data, limits the check
  // to entries below it.
  if (ToLowerText(source) != ToLowerText(manifest.Root())) {
    prefix = manifest.RelativeName(source);
    if (!prefix.empty()) prefix = ToLowerText(prefix + "\\");
  }
  // A source whose relative name is empty gets no prefix and, unless it is the root, has no listed
  // file demanded of it.
  const bool sourceListed = !prefix.empty() || ToLowerText(source) == ToLowerText(manifest.Root());
  for (const Base::Auxiliary::ManifestEntry& entry : manifest.Entries()) {
    const std::string key = ToLowerText(entry.path);
    if (sourceListed && key.compare(0, prefix.size(), prefix) == 0 && !copied.count(key))
      return Refusal(Texts::kMissingFile, Joined(manifest.Root(), entry.path));
  }
  if (!variantFile.empty()) {
    const std::string relative = manifest.RelativeName(Base::Auxiliary::CollapseBackslashes(variantFile));
    // The variant is demanded only when the manifest lists it; a listed variant that was not found
    // on disk, and so not copied, is refused as missing.
    if (!relative.empty() && manifest.FindRelative(relative) && !copied.count(ToLowerText(relative)))
      return Refusal(Texts::kMissingFile, variantFile);
  }
  return std::string();
}

ManifestCheck CheckDistribution(const std::string& folder, const std::vector<std::string>& copySources,
                                const std::string& sourceFolder, const std::string& variantFile,
                                CDistributionManifest& manifest) {
  ManifestCheck check;
  const std::string path = Joined(folder, Base::Auxiliary::kManifestFileName);
  switch (Base::Auxiliary::LoadManifest(folder, manifest)) {
    case Base::Auxiliary::ManifestLoad::kAbsent:
      return check;
    case Base::Auxiliary::ManifestLoad::kUnreadable:
      check.refusal = Refusal(Texts::kManifestUnreadable, path);
      return check;
    case Base::Auxiliary::ManifestLoad::kDamaged:
      check.refusal = Refusal(Texts::kManifestDamaged, path);
      return check;
    case Base::Auxiliary::ManifestLoad::kLoaded:
      break;
  }
  check.present = true;
  check.refusal = ListRefusal(manifest, copySources, sourceFolder, variantFile);
  return check;
}

}  // namespace Tsumiki::Installer
