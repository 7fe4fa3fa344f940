/*
 * Carries the bag's changes into the solid selection list, and a full clear into the geometry list
 * too. With the CAM palette closed a solid's entry is taken whole; with it open, what counts is
 * whether the entry holds marks of the current solid mode. The toggle asks for membership first,
 * then runs the deselecting or the selecting half.
 */
#include "solids/windows/bag_selection.h"

#include <vector>

#include "geometry/select_list.h"
#include "solids/selection/solid_list.h"

namespace {
BagSelectionHooks gHooks;
bool Cam() { return gHooks.camPaletteOpen && gHooks.camPaletteOpen(); }
}  // namespace

void SetBagSelectionHooks(const BagSelectionHooks& hooks) { gHooks = hooks; }
const BagSelectionHooks& GetBagSelectionHooks() { return gHooks; }

void ClearSelectionForBag() {
  CSolidList& list = GetSolidSelectList();
  if (Cam()) {
    GetGeoSelectList().RemoveAllOfMode(GetGeoSelectionMode(), true);
    list.RemoveValue(GetSolidSelMode(), true);
    list.RemoveValue(GetSolidSelMode2(), true);
    return;
  }
  GetGeoSelectList().Clear(true);
  list.Clear(true);
}

void SelectSolidForBag(int32_t solid) {
  CSolidList& list = GetSolidSelectList();
  if (Cam()) list.RemoveBody(solid, true);
  list.AddBody(solid, true);
}

bool IsSolidInSelection(int32_t solid, CSolidListBody** entry) {
  CSolidListBody* e = nullptr;
  if (!GetSolidSelectList().FindBody(solid, &e)) return false;
  // The entry is handed out even when the result is false because it has no mark of the current
  // mode.
  if (entry) *entry = e;
  return !Cam() || e->CountValue(GetSolidSelMode()) > 0;
}

void DeselectSolidForBag(int32_t solid) {
  CSolidListBody* e = nullptr;
  if (!IsSolidInSelection(solid, &e)) return;
  CSolidList& list = GetSolidSelectList();
  const int32_t mode = GetSolidSelMode();
  // With 2 of 3 items in the current mode only those 2 go; with 3 of 3 the whole entry does.
  if (Cam() && e->CountValue(mode) != e->Count(0)) {
    e->RemoveValue(mode);  // other modes' items stay, so the entry does
  } else {
    list.RemoveBodyEntry(e, true);
  }
}

void ToggleSolidForBag(int32_t solid) {
  if (IsSolidInSelection(solid))
    DeselectSolidForBag(solid);
  else
    SelectSolidForBag(solid);
}

bool IsSolidSelectable(int32_t solid) {
  if (!Cam()) return true;
  CSolidListBody* e = nullptr;
  // A solid with no entry is selectable; one whose entry has marks of other modes only is not.
  if (!GetSolidSelectList().FindBody(solid, &e)) return true;
  return e->CountValue(GetSolidSelMode()) > 0;
}

bool GetSolidSelectionColour(int32_t solid, uint32_t* colour) {
  if (!Cam()) return false;
  CSolidListBody* e = nullptr;
  if (!GetSolidSelectList().FindBody(solid, &e)) return false;
  std::vector<int32_t> values, numbers;
  e->GetValues(values);
  bool other = false;
  for (int32_t v : values) {
    if (e->CountValue(v) <= 0) continue;  // a key whose items went
    numbers.push_back(v);
    // 0 and 3 give no colour alone but still count as numbers: 0 with 5 is grey, 5 alone takes the
    // table's colour.
    other = other || (v != 0 && v != 3);
  }
  if (!other) return false;
  uint32_t c = 0x646464;
  if (numbers.size() == 1) {
    float rgb[3];
    c = 0xC8C8C8;
    if (gHooks.selectionColour && gHooks.selectionColour(numbers[0], rgb))
      c = (uint32_t(rgb[0] * 255.0f) << 16) | (uint32_t(rgb[1] * 255.0f) << 8) | uint32_t(rgb[2] * 255.0f);
  }
  if (colour) *colour = c;
  return true;
}
