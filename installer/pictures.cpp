/*
 * Loads up to fifty progress pictures, each paired with a percent threshold, and picks the one to
 * show for the current percent. Release frees the loaded bitmaps, and the destructor calls it.
 */
#include "installer/pictures.h"

#include "base/auxiliary/path_text.h"

namespace Tsumiki::Installer {

PictureTable::~PictureTable() { Release(); }

void PictureTable::Load(const StringLookup& getString, const IntLookup& getInt, const BitmapLoader& loadBitmap) {
  for (int i = 1; i <= kPictureSlotCount; ++i) {
    std::string file = getString(Base::Auxiliary::FormatText("InstallBitmap%d", i));
    if (file.empty()) continue;
    PictureSlot& slot = slots_[i - 1];
    slot.bitmap = loadBitmap(file);
    slot.threshold = getInt(Base::Auxiliary::FormatText("InstallBitmapPer%d", i));
  }
}

Platform::BitmapHandle PictureTable::Choose(int percent) const {
  // The scan runs from the last slot down, so the highest-numbered slot that qualifies wins. With
  // thresholds 0, 40 and 80 in slots 1 to 3 and percent 50, slot 2's bitmap is returned.
  for (int i = kPictureSlotCount - 1; i >= 0; --i) {
    const PictureSlot& slot = slots_[i];
    if (slot.threshold == kNoThreshold || !slot.bitmap) continue;
    if (slot.threshold <= percent) return slot.bitmap;
  }
  return nullptr;
}

void PictureTable::Release() {
  for (PictureSlot& slot : slots_) {
    if (slot.bitmap) Platform::DeleteBitmap(slot.bitmap);
    slot.bitmap = nullptr;
  }
}

}  // namespace Tsumiki::Installer
