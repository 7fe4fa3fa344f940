/*
 * Draws the picture and selection of a visibility column row and reports the display state behind
 * it. Both public row calls fetch their row through one bounds-checked copy out of the rows
 * handle. Drawing then turns the state into one of two shared pictures, so SetVisibilityPictures
 * has to run before anything appears.
 */
#include "ui/framework/visibility_column.h"

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/memory.h"
#include "platform/port_state.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"

#include <cstring>

namespace {

PicHandle gPictures[2] = {nullptr, nullptr};

bool RowOf(const VisibilityColumn& c, int16_t row, VisibilityRow* out) {
  if (!c.rows || !*c.rows || row < 0 || row >= c.rowCount) return false;
  const int64_t at = int64_t(row) * int64_t(sizeof(VisibilityRow));
  // The handle's real size is checked as well as rowCount: with 4-byte rows, row 3 needs a handle
  // of at least 16 bytes.
  if (at + int64_t(sizeof(VisibilityRow)) > int64_t(GetHandleSize(c.rows))) return false;
  // The row is copied out, so callers hold no pointer into the handle's block.
  std::memcpy(out, *c.rows + at, sizeof *out);
  return true;
}

int16_t FirstVisibleRow(int16_t window) {
  ListHandle l = TKGetItemList(window, 2);
  return l && *l ? (**l).visible.top : int16_t(0);
}

}  // namespace

VisibilityColumn* InitVisibilityColumn(VisibilityColumn* column, Handle rows, int16_t count, int32_t window,
                                       int16_t extra) {
  if (!column) return nullptr;
  column->rows = rows;
  column->rowCount = count;
  column->window = window;
  column->extra = extra;
  return column;
}

void SetVisibilityPictures(PicHandle shown, PicHandle hidden) {
  gPictures[0] = shown;
  gPictures[1] = hidden;
}

int32_t VisibilityRowState(const VisibilityColumn& column, int16_t row) {
  VisibilityRow r;
  if (!RowOf(column, row, &r)) return -1;
  switch (column.window) {
    case kWGVisibilityWindow: {
      const WGRec* wg = GetWGRec(r.object);
      return wg ? wg->displayState : -1;
    }
    case kCSVisibilityWindow: {
      const CSRec* cs = GetCSRec(r.object);
      return cs ? cs->displayState : -1;
    }
    case kWPVisibilityWindow: return IsWPShown(r.object, false) ? 2 : 1;
    default: return -1;
  }
}

void DrawVisibilityRow(const VisibilityColumn& column, int16_t row) {
  VisibilityRow r;
  if (!RowOf(column, row, &r)) return;
  const int16_t number = int16_t(column.window);
  WindowPtr window = GetWindowOfNumber(number);
  if (!window) return;
  const int32_t state = VisibilityRowState(column, row);
  // State 1 and the -1 of an object without a record both take the second picture.
  PicHandle picture = gPictures[state == 0 || state == 2 ? 0 : 1];
  if (!picture) return;
  const int16_t line = int16_t(row - FirstVisibleRow(number));
  const Rect item = TKGetItemRectInSlot(number, 1);
  const Rect box{int16_t(line * kVisibilityRowHeight), item.left, int16_t(line * kVisibilityRowHeight + kVisibilityRowHeight),
                 item.right};
  PortDrawingScope scope(reinterpret_cast<GrafPtr>(window), true);
  const Rect port = window->portRect;
  // In a port with bottom 200 the limit is 184: a box from 176 to 192 is cut after its first 8
  // pixels.
  const int16_t limit = int16_t(port.bottom - kVisibilityScrollBand);
  RgnHandle saved = nullptr;
  if (box.bottom > limit) {
    // The row reaches into the scroll bar's band: only the part above it is drawn.
    saved = NewRgn();
    GetClip(saved);
    const Rect above{port.top, port.left, limit, port.right};
    ClipRect(&above);
  }
  DrawPicture(picture, &box);
  if (r.selected) {
    RGBColor stored;
    GetHiliteColor(&stored);
    uint8_t mode = LMGetHiliteMode();
    mode = uint8_t(mode & ~0x80);  // the highlight bit cleared: the inversion uses the colour
    LMSetHiliteMode(mode);
    InvertRect(&box);
    HiliteColor(&stored);
  }
  // The saved clip goes back last, so the inversion is cut at the same limit as the picture.
  if (saved) {
    SetClip(saved);
    DisposeRgn(saved);
  }
}
