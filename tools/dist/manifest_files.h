// The manifest of a distribution folder on the host: written after the
// folder is laid out, and checked against the folder by "verify".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Tsumiki::Tools::Dist {

// Lists every file below `folder` (but the manifest) with its size and
// CRC-32 in manifest.txt. False with a message.
bool WriteManifest(const std::filesystem::path& folder, std::string& error);

// Checks the folder against its manifest; every problem is one line
// ("damaged: ...", "missing: ...", "not listed: ...", or why the manifest
// itself cannot be used). `files` is the number of listed files.
std::vector<std::string> VerifyDistribution(const std::filesystem::path& folder, std::size_t& files);

}  // namespace Tsumiki::Tools::Dist
