// Tells a program whether another instance of the same program file runs:
// a mutex named after the program's path is created and owned at
// construction and kept until destruction.
#pragma once

#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::AppFrame {

class CSingleApp {
 public:
  CSingleApp();
  // Closes the handle without releasing the mutex.
  virtual ~CSingleApp();
  // False when another instance of this program file holds the name.
  bool IsFirstInstance() const { return firstInstance_; }

  CSingleApp(const CSingleApp&) = delete;
  CSingleApp& operator=(const CSingleApp&) = delete;

 private:
  Platform::Handle mutex_ = nullptr;
  bool firstInstance_ = false;
};

// The mutex name of a program path: backslashes turned into slashes, ASCII
// letters upper-cased (second bytes of double-byte characters untouched), so
// C:\Dist\setup.exe gives C:/DIST/SETUP.EXE. A path of 260 bytes or more
// keeps its first bytes and ends with "#" and a hash of the whole name, so
// that long paths stay distinct and fit the system's name limit.
std::string SingleInstanceName(const std::string& programPath);

}  // namespace Tsumiki::Base::AppFrame
