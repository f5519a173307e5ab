// The destination check: where the content goes, the space it needs and the
// space free there; the installation starts only on a writable drive with
// room to spare.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "setup/setup_values.h"

namespace Tsumiki::Setup {

// Results of the destination dialog.
enum : int {
  kDestinationClosed = 0,
  kDestinationStart = 1,
  kDestinationBack = 2,
};

// The sum of the low 32 bits of every file size below the folder (0 for an
// empty folder name).
std::uint64_t RequiredBytes(const std::string& dataFolder);

// "%d MB" of bytes / 1024 / 1024, its low 32 bits read as signed.
std::string MegabyteText(std::uint64_t bytes);

// Why the installation cannot start there: the message text, or empty when
// it may.
std::string DestinationProblem(const std::string& destination, std::uint64_t requiredBytes);

class DestinationDialogProcedure : public Platform::DialogProcedure {
 public:
  explicit DestinationDialogProcedure(const SetupValues& values) : values_(values) {}
  ~DestinationDialogProcedure() override;
  void OnInitialize(Platform::WindowHandle dialog) override;
  bool OnCommand(Platform::WindowHandle dialog, int control) override;

 private:
  void End(Platform::WindowHandle dialog, int result);

  const SetupValues& values_;
  Platform::BitmapHandle bitmap_ = nullptr;
  std::uint64_t requiredBytes_ = 0;
};

}  // namespace Tsumiki::Setup
