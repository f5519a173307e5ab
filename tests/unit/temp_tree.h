// Scratch folders for tests: a fresh folder beside the test runner, named in
// Windows form and filled through the platform seam, removed with all it holds
// when the object goes.
#pragma once

#include <string>

namespace Tsumiki::Testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder itself, without a trailing backslash; empty when it could not be made.
  const std::string& Root() const { return root_; }
  // Root, a backslash and a relative name (the root alone for an empty name).
  std::string Path(const std::string& relative) const;

  // Creates the folder and every missing folder above it inside the tree.
  bool MakeFolder(const std::string& relative) const;
  // Writes a file with exactly these bytes, creating its folders first.
  bool WriteFile(const std::string& relative, const std::string& bytes) const;
  // Removes a file or folder of the tree with all it holds; true when gone.
  bool Remove(const std::string& relative) const;
  // Copies the test runner to this name in the tree (its folder must exist),
  // keeping it runnable.
  bool CopyRunner(const std::string& relative) const;

 private:
  std::string root_;
};

// Every byte of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates (or empties) a file and writes exactly these bytes.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Makes a folder current for the life of the object and restores the
// folder that was current before.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  bool Changed() const { return changed_; }

 private:
  std::string previous_;
  bool changed_;
};

}  // namespace Tsumiki::Testing
