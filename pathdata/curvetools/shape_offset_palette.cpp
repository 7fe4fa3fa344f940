/*
 * Connects the shape-offset window to the stored settings through hooks that may be empty. Opening
 * the window fills its items from the stored record. Each hit on an edit or the option loads that
 * record, changes one field and writes it back, so the store, not a variable here, holds the state
 * between hits. The apply item hands the values to ShapeOffsetDialogOK.
 */
#include "pathdata/curvetools/shape_offset_palette.h"

#include "pathdata/curvetools/shape_offset.h"

namespace {

ShapeOffsetPaletteHooks gHooks;

double ItemReal(int16_t item) {
  return gHooks.itemReal ? gHooks.itemReal(kShapeOffsetWindow, item) : 0.0;
}
bool ItemOn(int16_t item) { return gHooks.itemOn && gHooks.itemOn(kShapeOffsetWindow, item); }

}  // namespace

void SetShapeOffsetPaletteHooks(const ShapeOffsetPaletteHooks& hooks) { gHooks = hooks; }

void OpenShapeOffsetPalette() {
  // Without a window there is nothing to fill, so the settings are not even loaded.
  if (!gHooks.newDlogWindow || !gHooks.newDlogWindow(kShapeOffsetDlog, kShapeOffsetWindow)) return;
  struct {
    int16_t item;
    int32_t kind;
  } const items[] = {{1, kItemButton}, {2, kItemNumber}, {4, kItemStatic},
                     {5, kItemNumber}, {7, kItemStatic}, {8, kItemCheck}};
  if (gHooks.setupItem)
    for (const auto& it : items) gHooks.setupItem(kShapeOffsetWindow, it.item, it.kind);
  const ShapeOffsetSettings s = LoadShapeOffsetSettings();
  if (gHooks.setItemReal) {
    gHooks.setItemReal(kShapeOffsetWindow, kShapeOffsetDistanceItem, s.distance);
    gHooks.setItemReal(kShapeOffsetWindow, kShapeOffsetToleranceItem, s.tolerance);
  }
  if (gHooks.setItemOn) gHooks.setItemOn(kShapeOffsetWindow, kShapeOffsetOptionItem, s.option != 0);
  if (gHooks.selectItemText) gHooks.selectItemText(kShapeOffsetWindow, kShapeOffsetDistanceItem);
  if (gHooks.showWindow) gHooks.showWindow(kShapeOffsetWindow);
}

void ShapeOffsetItemHit(int16_t item) {
  // Loaded afresh for every hit, so that storing one changed field keeps the other two.
  ShapeOffsetSettings s = LoadShapeOffsetSettings();
  switch (item) {
    case kShapeOffsetDistanceItem:
      s.distance = ItemReal(item);
      StoreShapeOffsetSettings(s);
      break;
    case kShapeOffsetToleranceItem:
      s.tolerance = ItemReal(item);
      StoreShapeOffsetSettings(s);
      break;
    case kShapeOffsetOptionItem: {
      // The hit itself does not switch the check item; the new state is the opposite of the one
      // shown. An item that is on is set off here and the option is stored as 0.
      const bool on = !ItemOn(item);
      if (gHooks.setItemOn) gHooks.setItemOn(kShapeOffsetWindow, item, on);
      s.option = on ? 1 : 0;
      StoreShapeOffsetSettings(s);
      break;
    }
    case kShapeOffsetApplyItem:
      // The edits' values as they stand now, the option as stored; the OK action stores them,
      // records the undo state and runs the offset.
      s.distance = ItemReal(kShapeOffsetDistanceItem);
      // Both edits are read again, so a value typed without an item hit of its own still counts.
      s.tolerance = ItemReal(kShapeOffsetToleranceItem);
      ShapeOffsetDialogOK(s);
      break;
    default:
      break;
  }
}
