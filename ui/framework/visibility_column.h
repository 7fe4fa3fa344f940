#pragma once
// The visibility column of the workgroup list (window 52), the coordinate-system list (window
// 57) and the work piece list (window 211): left of each row a 16-pixel picture that tells
// whether the row's object is displayed, the row's selection shown inverted in the highlight
// colour. The windows fill the column and take its clicks themselves.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/types.h"

inline constexpr int16_t kWGVisibilityWindow = 52;
inline constexpr int16_t kCSVisibilityWindow = 57;
inline constexpr int16_t kWPVisibilityWindow = 211;
inline constexpr int16_t kVisibilityRowHeight = 16;
// The band at the bottom of the window that the horizontal scroll bar takes.
inline constexpr int16_t kVisibilityScrollBand = 16;

// One row of the rows handle: the object's number, a byte not used here, the selected flag.
#pragma pack(push, 1)
struct VisibilityRow {
  int16_t object;
  uint8_t spare;
  uint8_t selected;
};
#pragma pack(pop)
static_assert(sizeof(VisibilityRow) == 4);

struct VisibilityColumn {
  Handle rows = nullptr;  // VisibilityRow per row
  int16_t rowCount = 0;
  int32_t window = 0;     // 52, 57 or 211
  int16_t extra = 0;      // a value of the owning window, kept with the column
};

VisibilityColumn* InitVisibilityColumn(VisibilityColumn* column, Handle rows, int16_t count, int32_t window,
                                       int16_t extra);

// The program-wide pictures: the first for an object shown (display state 0 or 2), the second
// for any other state (hidden). Not owned.
void SetVisibilityPictures(PicHandle shown, PicHandle hidden);

// The display state of a row's object: the workgroup record's state (window 52), the CS
// record's (57), 2 for a displayed work piece and 1 for another (211). -1 when the row is
// outside the column or its object has no record.
int32_t VisibilityRowState(const VisibilityColumn& column, int16_t row);

// Draws row `row` into its line of the window: line = row minus the first visible row of the
// window's list (item 2); the rectangle spans item 1's left and right edges, 16 pixels high at
// line x 16. A row reaching into the scroll-bar band is clipped above it. A selected row is
// inverted in the highlight colour. Nothing for a row outside the column, a window that is not
// open or a row whose picture is not set.
void DrawVisibilityRow(const VisibilityColumn& column, int16_t row);
