#pragma once
// The rebuild's progress window (window 129, dialog 15020): the rebuild tree drawn in item 2,
// scrolled so that the row being rebuilt lies in a framed band across the item.
#include <cstdint>

#include "platform/quickdraw.h"

enum : int16_t {
  kRebuildWindow = 129,
  kRebuildDialogId = 15020,
  kRebuildTreeItem = 2,
  kRebuildFontRecord = 16,
};

// Opens the dialog into its slot (nothing when it cannot be made), lays the rebuild tree out
// with every row open and places the band.
void OpenRebuildWindow();
// The tree drawn with row r in the band.
void DrawAtRow(int16_t row);
void CloseRebuildWindow();

// The band across the item's rectangle at the height of row 0's picture, moved to the item's
// middle.
void PlaceBand(const Rect& item);
void ScrollToRow(int16_t row);
void FrameBand();
