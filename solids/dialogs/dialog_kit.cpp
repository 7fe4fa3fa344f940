#include "solids/dialogs/dialog_kit.h"

#include <map>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "platform/window_slots.h"

namespace dlogstandin {

namespace {
bool gTrackInside = true;
int16_t gIcons[kIconSlotCount] = {};
std::map<int16_t, FontRec> gEditFonts;
std::map<int16_t, std::map<int16_t, int16_t>> gPictGroups;  // slot -> item -> group
}  // namespace

CDlog::CDlog(int16_t dialogId, int16_t slot, bool fromResFile)
    : dialogId_(dialogId), slot_(slot), fromResFile_(fromResFile), defaults_(dialogId) {
  TKResetWindowItems(slot);
  gPictGroups.erase(slot);
}

CDlog::~CDlog() {
  if (SlotObject(slot_) == this) SetSlot(slot_, nullptr, nullptr);
  if (window_) DisposeDialog(window_);
  TKResetWindowItems(slot_);
  gPictGroups.erase(slot_);
  gEditFonts.erase(slot_);
}

void CDlog::Open() {
  if (!window_) {
    // A dialog without a file of its own comes from the program's resources, whichever file
    // the set-up above left current.
    const int16_t keep = CurResFile();
    if (!fromResFile_ && refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
    window_ = GetNewDialog(dialogId_, nullptr, nullptr);
    UseResFile(keep);
  }
  SetSlot(slot_, window_, this);
}

CDlog* DialogOfSlot(int16_t slot) { return static_cast<CDlog*>(SlotObject(slot)); }

void TKInitPictButton(int16_t slot, int16_t item, int16_t group, int16_t pictId, bool pressed) {
  TKInitCheck(slot, item, pressed);
  TKSetItemPicture(slot, item, pictId);
  gPictGroups[slot][item] = group;
}

void TKSelectPictButton(int16_t slot, int16_t item) {
  const auto s = gPictGroups.find(slot);
  if (s == gPictGroups.end() || !s->second.count(item)) return;
  const int16_t group = s->second[item];
  for (const auto& [other, g] : s->second)
    if (g == group) TKSetItemValue(slot, other, other == item ? 1 : 0);
}

bool TKTrackDrawnButton(int16_t, int16_t) { return gTrackInside; }
void SetTrackDrawnButtonAnswer(bool inside) { gTrackInside = inside; }

bool TKToggleCheck(int16_t slot, int16_t item) {
  const bool on = TKGetItemValue(slot, item) == 0;
  TKSetItemValue(slot, item, on ? 1 : 0);
  return on;
}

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

void SetDlogEditFont(int16_t slot, const FontRec& font) { gEditFonts[slot] = font; }
FontRec DlogEditFont(int16_t slot) {
  const auto it = gEditFonts.find(slot);
  return it == gEditFonts.end() ? FontRec{0, 0} : it->second;
}

}  // namespace dlogstandin
