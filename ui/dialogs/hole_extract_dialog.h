#pragma once
// The hole extraction dialog (window 164, dialog 15031): a tolerance and an action button that
// turns the hole faces of the active solids into circles with it. Modeless; opened and closed by
// item 11 of the CAD palette's solid-derived geometry level (sub-palette 10), whose switch it
// releases when it is closed by its own window.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kHoleExtractDialog = 15031, kHoleExtractWindow = 164;
constexpr int16_t kHoleExtractPaletteItem = 11;
constexpr double kHoleExtractDefaultTolerance = 0.01;

class CHoleExtract : public CDlog {
 public:
  CHoleExtract();
  // Releases the palette's switch when it is still on, then keeps the tolerance.
  ~CHoleExtract() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
};

// On: the dialog opened (brought forward when open); off: window 164 closed. The solid-derived
// level's item 11 (`HandleSolidFeatureTools`) reaches it through its hook.
void ToggleHoleExtractDialog(bool on);
