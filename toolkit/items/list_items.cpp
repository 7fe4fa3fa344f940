/*
 * Runs the toolbox list that a List item holds. Calls turn a window and item number into the
 * item's record, take the list handle from it and, where they draw or change cells, work in the
 * dialog's port. Two selections exist side by side: the list's own highlight and the row and
 * column stored in the record. Some calls change one, some both, so a change here must settle
 * which of them it moves. A valid handle is needed for list work, while a List record alone is
 * enough to store a cell.
 */
#include "toolkit/items/list_items.h"

#include <algorithm>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Record access in this code starts here, so data.list is touched only once the kind is known to
// be List.
DlogItemRec* ListRecOf(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kTKList ? r : nullptr;
}

// A Cell is a Point, so the row goes first, as v, and the column second, as h.
Cell Stored(const DlogItemRec& r) { return Cell{r.data.list.row, r.data.list.column}; }

// Needs only the record, not a valid list, so the cell is kept even while the item has no list.
void Store(int16_t window, int16_t item, int16_t row, int16_t column) {
  if (DlogItemRec* r = ListRecOf(window, item)) {
    r->data.list.row = row;
    r->data.list.column = column;
  }
}

// The dialog's port for a while.
class DialogPort {
 public:
  // The old port is read before the new one is set, and the destructor puts it back on whichever
  // path the caller leaves. Without a dialog the port stays as it was.
  explicit DialogPort(int16_t window) {
    GetPort(&saved_);
    if (DialogPtr d = TKDialogOf(window)) SetPort(d);
  }
  ~DialogPort() {
    if (saved_) SetPort(saved_);
  }
  // A copy would put the saved port back a second time, at the wrong moment.
  DialogPort(const DialogPort&) = delete;
  DialogPort& operator=(const DialogPort&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

// Capped because lengths are 16-bit: 40000 characters give 32767, where a plain cast would turn
// negative. A null text counts as length 0.
int16_t TextLength(const char* text) {
  return text ? int16_t(std::min<size_t>(std::strlen(text), 0x7FFF)) : 0;
}

// LSetCell would draw at once with drawing on, so it is off during the change and LDraw then draws
// this one cell if asked. Drawing is on afterwards, whatever it was before.
void SetCellQuietly(ListHandle l, Cell c, const void* text, int16_t length, bool draw) {
  LSetDrawingMode(false, l);
  LSetCell(text, length, c, l);
  LSetDrawingMode(true, l);
  if (draw) LDraw(c, l);
}

}  // namespace

ListHandle TKGetItemList(int16_t window, int16_t item) {
  const DlogItemRec* r = ListRecOf(window, item);
  if (!r) return nullptr;
  ListHandle l = reinterpret_cast<ListHandle>(r->data.list.list);
  return IsValidListHandle(l) ? l : nullptr;
}

// LAddRow answers the row it really used: asking for row 10 in a list of 3 rows gives row 3.
int16_t TKListAddRow(int16_t window, int16_t item, int16_t row) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return -1;
  DialogPort port(window);
  LSetDrawingMode(false, l);
  const int16_t added = LAddRow(1, row, l);
  LSetDrawingMode(true, l);
  return added;
}

// Row 200 lies past the last row of a list with at most 200 rows, so the new rows are appended.
void TKListAddRows(int16_t window, int16_t item, int16_t count) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  LSetDrawingMode(false, l);
  LAddRow(count, 200, l);
  LSetDrawingMode(true, l);
}

void TKListSetCellAt(int16_t window, int16_t item, int16_t row, int16_t column, const void* text,
                     int16_t length, bool draw) {
  // Stored ahead of the list check, so it happens without a list too. The list's highlight does
  // not move.
  Store(window, item, row, column);
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  SetCellQuietly(l, Cell{row, column}, text, length, draw);
}

void TKListSetCell(int16_t window, int16_t item, int16_t row, const void* text, int16_t length, bool draw) {
  TKListSetCellAt(window, item, row, 0, text, length, draw);
}

// The text goes to the row LAddRow answered, not the one asked for: with row 50 asked in a list of
// 3 rows, cell (3, 0) is filled and stored.
void TKListAppendText(const char* text, int16_t window, int16_t item, int16_t row) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  const int16_t added = TKListAddRow(window, item, row);
  if (added < 0) return;
  TKListSetCellAt(window, item, added, 0, text, TextLength(text), true);
}

// Checks the list first, so unlike TKListSetCellAt it leaves the stored cell alone when there is
// none.
void TKListSetCellText(const char* text, int16_t window, int16_t item, int16_t row, int16_t column) {
  if (!TKGetItemList(window, item)) return;
  TKListSetCellAt(window, item, row, column, text, TextLength(text), true);
}

void TKListDeleteAllRows(int16_t window, int16_t item) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  // A count of 0 tells LDelRow to delete all rows.
  LDelRow(0, 0, l);
  if (DlogItemRec* r = ListRecOf(window, item)) r->data.list.row = -1;
}

void TKListDeleteRow(int16_t window, int16_t item, int16_t row) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  LDelRow(1, row, l);
}

Cell TKListGetSelCell(int16_t window, int16_t item) {
  const DlogItemRec* r = ListRecOf(window, item);
  return r ? Stored(*r) : Cell{-1, -1};
}

int16_t TKListGetSelection(int16_t window, int16_t item) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return -1;
  // LGetSelect searches from this cell onwards and moves it to the first highlighted one, so the
  // answer comes from the list and not from the stored cell.
  Cell c{0, 0};
  return LGetSelect(true, &c, l) ? c.v : int16_t(-1);
}

bool TKListClick(int16_t window, int16_t item, Point globalPt, bool keepSelection) {
  if (!TKIsItemEnabled(window, item)) return false;
  ListHandle l = TKGetItemList(window, item);
  if (!l) return false;
  // GlobalToLocal converts through the current port, so the dialog's port must be set before it.
  DialogPort port(window);
  Point pt = globalPt;
  GlobalToLocal(&pt);
  const bool isDouble = LClick(pt, 0, l);
  // LClick tracks the mouse and may run the list's click-loop procedure, so record and handle are
  // looked up again before they are used.
  DlogItemRec* r = ListRecOf(window, item);
  if (!r || !IsValidListHandle(l)) return isDouble;
  Cell c{0, 0};
  if (LGetSelect(true, &c, l)) {
    r->data.list.row = c.v;
    r->data.list.column = c.h;
  } else if (keepSelection) {
    // With (4, 0) stored and a click that leaves nothing highlighted, row 4 is highlighted again;
    // without keepSelection (-1, -1) is stored instead.
    LSetSelect(true, Stored(*r), l);
  } else {
    r->data.list.row = -1;
    r->data.list.column = -1;
  }
  return isDouble;
}

void TKListSelectRow(int16_t window, int16_t item, int16_t row) {
  DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  if (!r || !l) return;
  DialogPort port(window);
  // Must come before the row changes, since Stored reads the record. The column is kept: from (2,
  // 1), selecting row 5 highlights (5, 1).
  LSetSelect(false, Stored(*r), l);
  r->data.list.row = row;
  LSetSelect(true, Stored(*r), l);
}

void TKListSelectRowKeep(int16_t window, int16_t item, int16_t row) {
  DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  if (!r || !l) return;
  DialogPort port(window);
  r->data.list.row = row;
  LSetSelect(true, Stored(*r), l);
}

void TKListSetSelCell(int16_t window, int16_t item, int16_t row, int16_t column) {
  Store(window, item, row, column);
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  LSetSelect(true, Cell{row, column}, l);
}

void TKListDeselect(int16_t window, int16_t item) {
  DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  // A negative row means no stored cell, so a second call changes nothing.
  if (!r || !l || r->data.list.row < 0) return;
  DialogPort port(window);
  LSetSelect(false, Stored(*r), l);
  r->data.list.row = -1;
  r->data.list.column = -1;
}

// Keeping the column lets a later TKListSelectRow highlight in the same column.
void TKListDeselectRow(int16_t window, int16_t item) {
  DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  if (!r || !l || r->data.list.row < 0) return;
  DialogPort port(window);
  LSetSelect(false, Stored(*r), l);
  r->data.list.row = -1;
}

void TKListDeselectAll(int16_t window, int16_t item) {
  ListHandle l = TKGetItemList(window, item);
  if (!l) return;
  DialogPort port(window);
  // The search resumes from the cell just cleared, as those before it are already off. One
  // highlight goes per round, so the loop ends.
  Cell c{0, 0};
  while (LGetSelect(true, &c, l)) LSetSelect(false, c, l);
}

void TKListCellToItem(int16_t window, int16_t listItem, int16_t targetItem) {
  const DlogItemRec* r = ListRecOf(window, listItem);
  ListHandle l = TKGetItemList(window, listItem);
  if (!r || !l) return;
  Str255 text;
  // Room on the way in, bytes copied on the way out. A cell holding "M10" leaves 3, which becomes
  // the length byte in front of the text.
  int16_t len = 255;
  LGetCell(text + 1, &len, Stored(*r), l);
  text[0] = uint8_t(len);
  TKSetItemTitlePStr(window, targetItem, text);
  if (DialogPtr d = TKDialogOf(window)) SelectDialogItemText(d, targetItem, 0, 32767);
}

void TKListSetRefCon(int16_t window, int16_t item, intptr_t value) {
  if (ListHandle l = TKGetItemList(window, item)) (**l).refCon = value;
}

void TKListSetUserHandle(int16_t window, int16_t item, Handle handle) {
  if (ListHandle l = TKGetItemList(window, item)) (**l).userHandle = handle;
}

// Writes the list's storage directly: count 3 gives the cell bytes 1 1 1 0 0 0 and the offsets 0,
// 1, 2.
void TKListResetCells(int16_t window, int16_t item, int16_t count) {
  ListHandle l = TKGetItemList(window, item);
  if (!l || count < 0) return;
  ListRec& rec = **l;
  SetHandleSize(rec.cells, Size(2 * count));
  // If the resize failed, neither cell bytes nor offsets are touched.
  if (MemError() != noErr || GetHandleSize(rec.cells) != Size(2 * count)) return;
  if (count > 0) {
    std::memset(*rec.cells, 0, size_t(2 * count));
    std::memset(*rec.cells, 1, size_t(count));
  }
  // Keeps the loop inside the offset block when it has fewer words than count.
  const int32_t words = rec.cellArray && *rec.cellArray ? int32_t(GetHandleSize(rec.cellArray) / 2) : 0;
  for (int32_t i = 0; i < std::min<int32_t>(count, words); ++i) {
    const uint16_t w = uint16_t(i);
    std::memcpy(*rec.cellArray + size_t(i) * 2, &w, 2);
  }
}

void TKListRedraw(int16_t window, int16_t item, bool withFrame) {
  const DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  if (!r || !l) return;
  DialogPort port(window);
  if (withFrame) {
    const Rect box = r->rect;  // a copy: the record is packed, its rectangle maybe off its alignment
    TKDrawListFrame(&box);
  }
  // Drawing has to be on before the cell is selected, or its highlight would not show.
  LSetDrawingMode(true, l);
  LSetSelect(true, Stored(*r), l);
}

void TKListUpdate(int16_t window, int16_t item, bool withFrame, RgnHandle region) {
  const DlogItemRec* r = ListRecOf(window, item);
  ListHandle l = TKGetItemList(window, item);
  DialogPtr d = TKDialogOf(window);
  if (!r || !l || !d) return;
  DialogPort port(window);
  LUpdate(region ? region : d->visRgn, l);
  if (withFrame) {
    const Rect box = r->rect;  // a copy: the record is packed, its rectangle maybe off its alignment
    TKDrawListFrame(&box);
  }
}

// A rectangle's right and bottom lie one past its last pixel, hence the - 1: from 10 to 30 the
// line covers 10 to 29. The second colour is drawn last and so takes the top-right and bottom-left
// corners. Expects a pen one pixel wide.
void DrawBevelRect(const Rect* rect, const RGBColor* color1, const RGBColor* color2) {
  if (!rect || !color1 || !color2) return;
  RGBColor fore;
  GetForeColor(&fore);
  const int16_t right = int16_t(rect->right - 1), bottom = int16_t(rect->bottom - 1);
  RGBForeColor(color1);
  MoveTo(rect->left, bottom);
  LineTo(rect->left, rect->top);
  LineTo(right, rect->top);
  RGBForeColor(color2);
  LineTo(right, bottom);
  LineTo(rect->left, bottom);
  RGBForeColor(&fore);
}

// For left 10, top 10, right 110, bottom 90 the room for the scroll bar gives right 125 and bottom
// 89. The inner bevel then uses (9, 9) to (126, 90), the outer one (8, 8) to (127, 91). The pen
// state is put back here, the colour by DrawBevelRect.
void TKDrawListFrame(const Rect* rect) {
  if (!rect) return;
  Rect r = *rect;
  r.bottom = int16_t(r.bottom - 1);
  r.right = int16_t(r.right + 15);  // the scroll bar's room
  const RGBColor black{0, 0, 0}, face{0xDC28, 0xDC28, 0xDC28}, grey{0x8000, 0x8000, 0x8000},
      white{0xFFFF, 0xFFFF, 0xFFFF};
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  InsetRect(&r, -1, -1);
  DrawBevelRect(&r, &black, &face);
  InsetRect(&r, -1, -1);
  DrawBevelRect(&r, &grey, &white);
  SetPenState(&pen);
}

void TKListDispose(int16_t window, int16_t item) {
  DlogItemRec* r = ListRecOf(window, item);
  if (!r) return;
  LDispose(reinterpret_cast<ListHandle>(r->data.list.list));
  // Clearing the handle makes later calls find no list; the stored cell remains in the record.
  r->data.list.list = nullptr;
}
