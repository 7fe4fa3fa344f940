#pragma once
// The selection as the body bag changes it: through the geometry selection and the solid
// selection list, and, while the CAM palette is open, only in the palette's current selection
// modes (the geometry mode and the two solid modes). The bag window and the bag plug-in share it.
#include <cstdint>

class CSolidListBody;

// What this reaches above solids. Empty members: the CAM palette is closed, no selection colour
// is known, nothing is refreshed.
struct BagSelectionHooks {
  bool (*camPaletteOpen)() = nullptr;
  // The 0..1 colour of a CAM selection colour number; false when the table has none.
  bool (*selectionColour)(int32_t number, float rgb[3]) = nullptr;
  void (*refreshPaletteButtons)() = nullptr;
  void (*updateProcessDialogs)() = nullptr;
  void (*followSelectionInHistory)() = nullptr;
  bool (*propertiesOpen)() = nullptr;
  void (*showSolidProperties)(int32_t solid) = nullptr;
};
void SetBagSelectionHooks(const BagSelectionHooks& hooks);
const BagSelectionHooks& GetBagSelectionHooks();

void ClearSelectionForBag();
void SelectSolidForBag(int32_t solid);
void ToggleSolidForBag(int32_t solid);
// The deselecting half of the toggle (nothing when the solid is not in the selection).
void DeselectSolidForBag(int32_t solid);
bool IsSolidInSelection(int32_t solid, CSolidListBody** entry = nullptr);
bool IsSolidSelectable(int32_t solid);
// The colour numbers the CAM selection gives the solid (the mark values its entry holds).
// Outside the CAM palette, or with no number but 0 and 3: false. One number: its colour from the
// table (each 0..1 component times 255), or 0xC8C8C8 when the table has none; two or more: grey
// 0x646464. The colour is 0x00RRGGBB.
bool GetSolidSelectionColour(int32_t solid, uint32_t* colour);
