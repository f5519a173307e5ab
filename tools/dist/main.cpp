// tsumiki-dist: builds a distribution folder from a description, and checks
// a distribution against its manifest.
//   tsumiki-dist build <description> <out folder> [--programs <folder>] [--base <folder>]
//   tsumiki-dist verify <folder>
// The description is UTF-8 (description.h has its keys, description_parser.h
// its syntax). --programs names the folder with setup.exe and installer.exe
// (or the native setup and installer; default: the build folder this tool
// belongs to); --base the folder the description's files are relative to
// (default: the description's own folder). Messages name the field.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/dist/description.h"
#include "tools/dist/description_parser.h"
#include "tools/dist/distribution_builder.h"
#include "tools/dist/manifest_files.h"

namespace fs = std::filesystem;
using namespace Tsumiki::Tools::Dist;

namespace {

int Fail(const std::string& message) {
  std::cerr << "tsumiki-dist: " << message << "\n";
  return 1;
}

// The native build folder: this program lives in <build>/tools/dist.
fs::path DefaultPrograms() {
  std::error_code code;
  const fs::path self = fs::read_symlink("/proc/self/exe", code);
  return code ? fs::path() : self.parent_path().parent_path().parent_path();
}

int Build(const std::vector<std::string>& args) {
  fs::path description, out, programs = DefaultPrograms(), base;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--programs" || args[i] == "--base") && i + 1 < args.size()) {
      (args[i] == "--programs" ? programs : base) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return Fail("unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Fail("build needs a description and an out folder");
  description = positional[0];
  out = positional[1];
  if (base.empty()) base = description.parent_path().empty() ? fs::path(".") : description.parent_path();

  std::ifstream in(description, std::ios::binary);
  if (!in) return Fail("cannot read " + description.string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Document document;
  std::string error;
  if (!ParseDescription(text, document, error)) return Fail(description.string() + ":" + error);
  Description read;
  if (!ReadDescription(document, base, read, error)) return Fail(description.string() + ": " + error);
  if (!BuildDistribution(read, programs, out, error)) return Fail(description.string() + ": " + error);
  std::size_t files = 0;
  const std::vector<std::string> problems = VerifyDistribution(out, files);
  for (const std::string& problem : problems) std::cerr << "tsumiki-dist: " << out.string() << ": " << problem << "\n";
  if (!problems.empty()) return 1;
  std::cout << out.string() << ": " << files << " files, manifest.txt written\n";
  return 0;
}

int Verify(const std::string& folder) {
  std::size_t files = 0;
  const std::vector<std::string> problems = VerifyDistribution(folder, files);
  for (const std::string& problem : problems) std::cerr << "tsumiki-dist: " << folder << ": " << problem << "\n";
  if (!problems.empty()) return 1;
  std::cout << folder << ": " << files << " files ok\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: tsumiki-dist build <description> <out folder> [--programs <folder>] [--base <folder>]\n"
               "       tsumiki-dist verify <folder>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  if (args[0] == "build") return Build(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "verify" && args.size() == 2) return Verify(args[1]);
  return Usage();
}
