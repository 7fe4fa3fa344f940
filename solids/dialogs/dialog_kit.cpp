/*
 * Keeps a picture id per icon slot, 0 standing for none: a load outside the table is dropped, a
 * lookup there gives 0, and kind 12 loads picture 7012 with mask 7512.
 */
#include "solids/dialogs/dialog_kit.h"

namespace {
int16_t gIcons[kIconSlotCount] = {};
}  // namespace

void LoadIconPicture(int16_t pictureId, int16_t slot) {
  if (slot >= 0 && slot < kIconSlotCount) gIcons[slot] = pictureId;
}
void LoadToolPictures(int16_t kind, int16_t pictureSlot, int16_t maskSlot) {
  LoadIconPicture(int16_t(7000 + kind), pictureSlot);
  LoadIconPicture(int16_t(7500 + kind), maskSlot);
}
void ReleaseToolPictures(int16_t pictureSlot, int16_t maskSlot) {
  LoadIconPicture(0, pictureSlot);
  LoadIconPicture(0, maskSlot);
}
int16_t IconSlotPicture(int16_t slot) { return slot >= 0 && slot < kIconSlotCount ? gIcons[slot] : 0; }
