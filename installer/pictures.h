// The progress dialog's pictures: 50 slots of a bitmap and a threshold in
// whole percent, read from "InstallBitmap%d" / "InstallBitmapPer%d".
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/dialog.h"

namespace Tsumiki::Installer {

constexpr int kPictureSlotCount = 50;
constexpr int kNoThreshold = -1;

struct PictureSlot {
  Platform::BitmapHandle bitmap = nullptr;
  int threshold = kNoThreshold;
};

class PictureTable {
 public:
  PictureTable() = default;
  ~PictureTable();
  PictureTable(const PictureTable&) = delete;
  PictureTable& operator=(const PictureTable&) = delete;

  // Reads the 50 keys: a non-empty file name is loaded (a failed load leaves
  // the slot without bitmap) and its threshold read (0 when absent).
  using StringLookup = std::function<std::string(const std::string& key)>;
  using IntLookup = std::function<int(const std::string& key)>;
  using BitmapLoader = std::function<Platform::BitmapHandle(const std::string& path)>;
  void Load(const StringLookup& getString, const IntLookup& getInt, const BitmapLoader& loadBitmap);

  // The bitmap of the highest slot that has a bitmap and a threshold at most
  // `percent`; null when none qualifies.
  Platform::BitmapHandle Choose(int percent) const;

  const PictureSlot& Slot(int index) const { return slots_[index]; }
  void SetSlot(int index, Platform::BitmapHandle bitmap, int threshold) { slots_[index] = {bitmap, threshold}; }

  // Deletes every loaded bitmap.
  void Release();

 private:
  std::array<PictureSlot, kPictureSlotCount> slots_;
};

}  // namespace Tsumiki::Installer
