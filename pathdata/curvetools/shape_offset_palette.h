#pragma once
// The shape-offset palette (window 103, dialog 62): a modeless window whose apply button offsets
// the selected shapes to both sides with the stored settings. Items: 1 apply, 2 distance, 4 and 7
// static texts, 5 joining tolerance, 8 the option check box. The values typed into 2 and 5 and the
// check are stored at once, so they outlive a palette closed without applying.
//
// The window and its items belong to the dialog toolkit, reached through these hooks; an unset
// hook does the least (no window opens, items read 0 and are off, nothing is shown).
#include <cstdint>

inline constexpr int16_t kShapeOffsetWindow = 103;
inline constexpr int16_t kShapeOffsetDlog = 62;

enum : int16_t {
  kShapeOffsetApplyItem = 1,
  kShapeOffsetDistanceItem = 2,
  kShapeOffsetToleranceItem = 5,
  kShapeOffsetOptionItem = 8,
};

struct ShapeOffsetPaletteHooks {
  // Creates the window from the dialog resource (NewDlogWindow (dlog, window, 0)); false when
  // it could not be made.
  bool (*newDlogWindow)(int16_t dlog, int16_t window) = nullptr;
  // Gives an item its kind: 1 button, 2 numeric edit, 3 static text, 4 check box.
  void (*setupItem)(int16_t window, int16_t item, int32_t kind) = nullptr;
  double (*itemReal)(int16_t window, int16_t item) = nullptr;
  void (*setItemReal)(int16_t window, int16_t item, double value) = nullptr;
  bool (*itemOn)(int16_t window, int16_t item) = nullptr;
  void (*setItemOn)(int16_t window, int16_t item, bool on) = nullptr;
  void (*selectItemText)(int16_t window, int16_t item) = nullptr;  // the whole text
  void (*showWindow)(int16_t window) = nullptr;                    // ShowWindowSlot
};
void SetShapeOffsetPaletteHooks(const ShapeOffsetPaletteHooks& hooks);

enum : int32_t { kItemButton = 1, kItemNumber = 2, kItemStatic = 3, kItemCheck = 4 };

// Sets up the items, fills them from the stored settings, selects the distance and shows the
// window. Nothing is shown when the window cannot be made.
void OpenShapeOffsetPalette();
// An item of window 103 was hit.
void ShapeOffsetItemHit(int16_t item);
