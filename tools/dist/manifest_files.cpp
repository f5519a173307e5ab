/*
 * Writes and checks a distribution folder's manifest, which lists each file by its CP932 path with
 * backslashes, its size and its CRC-32. WriteManifest lists the folder, refuses anything that is
 * not a regular file, measures each file and sorts the entries by CP932 path before formatting
 * them. VerifyDistribution parses the manifest, measures each listed file again, then lists the
 * folder a second time to find files the manifest does not name, collecting every problem instead
 * of stopping at the first. Both skip the top-level manifest itself and share Measure and
 * ListFiles.
 */
#include "tools/dist/manifest_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "base/auxiliary/copy_checksum.h"
#include "base/auxiliary/distribution_manifest.h"
#include "base/auxiliary/path_text.h"
#include "platform/text.h"
#include "tools/dist/field_checks.h"

namespace Tsumiki::Tools::Dist {

namespace {

namespace fs = std::filesystem;
using Base::Auxiliary::CCopyChecksum;
using Base::Auxiliary::CDistributionManifest;
using Base::Auxiliary::ManifestEntry;

// Size and CRC-32 of a host file, read in blocks.
bool Measure(const fs::path& file, ManifestEntry& entry) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  CCopyChecksum checksum;
  // Fixed 64 KiB blocks keep memory use the same whatever the file's size.
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read stops short and sets failbit, but gcount still gives the bytes it got, so the
    // tail is counted; a read of zero bytes adds nothing.
    checksum.Add(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Only bad() marks a real read error; failbit is expected at the end of the file.
  if (in.bad()) return false;
  entry.size = checksum.Size();
  entry.crc = checksum.Crc();
  return true;
}

// The files below a folder (but its manifest), by their UTF-8 relative
// names with "/"; what is not a regular file goes to `others`.
bool ListFiles(const fs::path& folder, std::vector<std::string>& files, std::vector<std::string>& others,
               std::string& error) {
  std::error_code code;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    const std::string relative = fs::relative(it->path(), folder).generic_string();
    if (it->is_directory()) continue;
    if (!it->is_regular_file()) {
      others.push_back(relative);
      continue;
    }
    // Only the top-level manifest is skipped; a file of that name in a subfolder has a longer
    // relative name and is listed.
    if (relative != Base::Auxiliary::kManifestFileName) files.push_back(relative);
  }
  if (code) {
    error = folder.string() + ": " + code.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  return true;
}

std::string HostName(const std::string& cp932Path) {
  // A path with no UTF-8 form becomes empty, which VerifyDistribution reports as missing.
  std::string host = Platform::Cp932ToUtf8(cp932Path).value_or(std::string());
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

}  // namespace

bool WriteManifest(const fs::path& folder, std::string& error) {
  std::vector<std::string> files, others;
  if (!ListFiles(folder, files, others, error)) return false;
  if (!others.empty()) {
    error = "not a regular file: " + others.front();
    return false;
  }
  std::vector<ManifestEntry> entries;
  for (const std::string& file : files) {
    ManifestEntry entry;
    if (!ToExactCp932(file, entry.path)) {
      error = "name has no CP932 form: " + file;
      return false;
    }
    entry.path = Base::Auxiliary::ToBackslashes(entry.path);
    if (!Measure(folder / file, entry)) {
      error = "cannot read " + (folder / file).string();
      return false;
    }
    entries.push_back(std::move(entry));
  }
  // Sorted by CP932 bytes, an order that can differ from the UTF-8 order ListFiles gave.
  std::sort(entries.begin(), entries.end(),
            [](const ManifestEntry& a, const ManifestEntry& b) { return a.path < b.path; });
  const std::string text = CDistributionManifest::Format(entries);
  std::ofstream out(folder / Base::Auxiliary::kManifestFileName, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    error = "cannot write " + (folder / Base::Auxiliary::kManifestFileName).string();
    return false;
  }
  return true;
}

std::vector<std::string> VerifyDistribution(const fs::path& folder, std::size_t& files) {
  files = 0;
  std::vector<std::string> problems;
  const fs::path manifestPath = folder / Base::Auxiliary::kManifestFileName;
  std::ifstream in(manifestPath, std::ios::binary);
  if (!in) return {"no manifest: " + manifestPath.string()};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CDistributionManifest manifest;
  std::string error;
  if (!manifest.Parse(text, error)) return {"damaged manifest: " + manifestPath.string() + ": " + error};

  std::set<std::string> listed;
  for (const ManifestEntry& entry : manifest.Entries()) {
    const std::string host = HostName(entry.path);
    // The set holds lower-cased CP932 paths, so the extra-file check below matches names
    // regardless of case, as Windows does.
    listed.insert(Base::Auxiliary::ToLowerText(entry.path));
    ++files;
    ManifestEntry found;
    std::error_code code;
    if (host.empty() || !fs::is_regular_file(folder / host, code)) {
      problems.push_back("missing: " + (host.empty() ? std::string("(a name with no UTF-8 form)") : host));
      continue;
    }
    if (!Measure(folder / host, found)) {
      problems.push_back("unreadable: " + host);
      continue;
    }
    // Size is compared first, so a truncated file reports both sizes; the CRC is compared only
    // when the sizes agree.
    if (found.size != entry.size)
      problems.push_back("damaged: " + host + " (" + std::to_string(found.size) + " bytes, listed " +
                         std::to_string(entry.size) + ")");
    else if (found.crc != entry.crc)
      problems.push_back("damaged: " + host + " (CRC-32 differs)");
  }
  std::vector<std::string> present, others;
  // The second listing looks for extra files; an error here ends verification but keeps the
  // problems already found.
  if (!ListFiles(folder, present, others, error)) {
    problems.push_back(error);
    return problems;
  }
  for (const std::string& other : others) problems.push_back("not a regular file: " + other);
  for (const std::string& file : present) {
    std::string cp932;
    // A present file passes only when its CP932 form, with backslashes and lower-cased, is in the
    // listed set; a name with no exact CP932 form is always reported as not listed.
    if (!ToExactCp932(file, cp932) ||
        !listed.count(Base::Auxiliary::ToLowerText(Base::Auxiliary::ToBackslashes(cp932))))
      problems.push_back("not listed: " + file);
  }
  return problems;
}

}  // namespace Tsumiki::Tools::Dist
