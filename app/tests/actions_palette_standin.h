#pragma once
// The actions palette in a test: a dialog of 16 picture on/off items in the palette's window,
// whose toggle flips the item and counts the flips (the shell's toggle also shows or hides the
// windows the items stand for, which these tests do not need).
#include "app/tests/test_dialog.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/actions_pal.h"

#include <gtest/gtest.h>

namespace kvtest {

// The flips since the stand-in opened.
inline int& ActionsPaletteToggles() {
  static int toggles = 0;
  return toggles;
}

class ActionsPaletteStandIn {
 public:
  // Opens the palette's dialog and installs the counting toggle; a fatal failure when the
  // dialog cannot be made.
  void Open() {
    ASSERT_NE(OpenTestDialog(kActionsPalWindow, TestItems(16), Rect{10, 10, 60, 400}, false), nullptr);
    for (int16_t i = 1; i <= 16; ++i) TKSetItemKind(kActionsPalWindow, i, kTKPictureCOCO);
    saved_ = GetActionsPalHooks();
    ActionsPalHooks pal = saved_;
    pal.toggleItem = [](int16_t item) {
      ++ActionsPaletteToggles();
      TKSetItemValue(kActionsPalWindow, item, TKGetItemValue(kActionsPalWindow, item) ? 0 : 1, false);
    };
    SetActionsPalHooks(pal);
    ActionsPaletteToggles() = 0;
  }
  // The palette's hooks back as they were and its dialog closed.
  void Close() {
    SetActionsPalHooks(saved_);
    TKCloseDialog(kActionsPalWindow);
  }

 private:
  ActionsPalHooks saved_;
};

}  // namespace kvtest
