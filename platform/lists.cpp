#include "platform/lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/port_state.h"
#include "platform/toolbox_util.h"

namespace {

std::set<ListHandle>& LiveLists() {
  static std::set<ListHandle> live;
  return live;
}

bool Live(ListHandle l) { return l && LiveLists().count(l) != 0; }

// Offsets are 15 bits, so every cell's bytes together fit below this.
constexpr int32_t kMaxCellData = 0x7FFF;
// One offset word per cell and the end word in a handle the size of a 16-bit count of bytes.
constexpr int32_t kMaxCells = 0x3FFE;

int32_t Rows(const ListRec& l) { return std::max(0, l.dataBounds.bottom - l.dataBounds.top); }
int32_t Cols(const ListRec& l) { return std::max(0, l.dataBounds.right - l.dataBounds.left); }
int32_t CellCount(const ListRec& l) { return Rows(l) * Cols(l); }

bool InData(const ListRec& l, Cell c) {
  return c.v >= l.dataBounds.top && c.v < l.dataBounds.bottom && c.h >= l.dataBounds.left &&
         c.h < l.dataBounds.right;
}

int32_t IndexOf(const ListRec& l, Cell c) {
  if (!InData(l, c)) return -1;
  return (c.v - l.dataBounds.top) * Cols(l) + (c.h - l.dataBounds.left);
}

Cell CellOf(const ListRec& l, int32_t index) {
  const int32_t cols = std::max(1, Cols(l));
  return Cell{int16_t(l.dataBounds.top + index / cols), int16_t(l.dataBounds.left + index % cols)};
}

// The offset word of a cell (or the end word), 0 where the handle holds none.
uint16_t Word(const ListRec& l, int32_t i) {
  if (!l.cellArray || !*l.cellArray || i < 0) return 0;
  if (Size(i + 1) * 2 > GetHandleSize(l.cellArray)) return 0;
  uint16_t w;
  std::memcpy(&w, *l.cellArray + size_t(i) * 2, 2);
  return w;
}

void SetWord(ListRec& l, int32_t i, uint16_t w) {
  if (!l.cellArray || !*l.cellArray || i < 0) return;
  if (Size(i + 1) * 2 > GetHandleSize(l.cellArray)) return;
  std::memcpy(*l.cellArray + size_t(i) * 2, &w, 2);
}

// Where a cell's bytes lie in `cells`, cut to the handle: records written directly by callers
// may hold any offsets.
void Location(const ListRec& l, int32_t index, int32_t* offset, int32_t* len) {
  const int32_t size = l.cells && *l.cells ? int32_t(GetHandleSize(l.cells)) : 0;
  const int32_t start = std::min<int32_t>(Word(l, index) & kCellOffsetMask, size);
  const int32_t end = std::min<int32_t>(Word(l, index + 1) & kCellOffsetMask, size);
  *offset = start;
  *len = std::max(0, end - start);
}

bool Selected(const ListRec& l, int32_t index) { return (Word(l, index) & kCellSelectedBit) != 0; }

// Every cell's bytes and selection, row by row, for the changes that move cells.
struct CellTable {
  std::vector<std::string> data;
  std::vector<bool> selected;
};

CellTable Decode(const ListRec& l) {
  CellTable t;
  const int32_t n = CellCount(l);
  t.data.resize(size_t(n));
  t.selected.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    int32_t off = 0, len = 0;
    Location(l, i, &off, &len);
    if (len > 0) t.data[size_t(i)].assign(*l.cells + off, size_t(len));
    t.selected[size_t(i)] = Selected(l, i);
  }
  return t;
}

// Lays the table out again (data bounds already set to its shape); false, nothing changed, when
// it would not fit the 15-bit offsets or memory.
bool Encode(ListRec& l, const CellTable& t) {
  size_t total = 0;
  for (const std::string& s : t.data) total += s.size();
  if (total > size_t(kMaxCellData) || t.data.size() > size_t(kMaxCells)) return false;
  const Size arraySize = Size((t.data.size() + 1) * 2);
  SetHandleSize(l.cells, Size(total));
  if (MemError() != noErr && total != 0) return false;
  SetHandleSize(l.cellArray, arraySize);
  if (MemError() != noErr) return false;
  size_t at = 0;
  for (size_t i = 0; i < t.data.size(); ++i) {
    if (!t.data[i].empty()) std::memcpy(*l.cells + at, t.data[i].data(), t.data[i].size());
    SetWord(l, int32_t(i), uint16_t(at | (t.selected[i] ? kCellSelectedBit : 0)));
    at += t.data[i].size();
  }
  SetWord(l, int32_t(t.data.size()), uint16_t(at));
  return true;
}

bool DrawingOn(const ListRec& l) { return (l.listFlags & lDrawingModeOff) == 0; }

int32_t ViewHeight(const ListRec& l) { return std::max(0, l.rView.bottom - l.rView.top); }
int32_t ViewWidth(const ListRec& l) { return std::max(0, l.rView.right - l.rView.left); }
int32_t CellH(const ListRec& l) { return std::max<int32_t>(1, l.cellSize.v); }
int32_t CellW(const ListRec& l) { return std::max<int32_t>(1, l.cellSize.h); }
// Whole rows (columns) the view shows; at least one, so that paging always moves.
int32_t FullRows(const ListRec& l) { return std::max<int32_t>(1, ViewHeight(l) / CellH(l)); }
int32_t FullCols(const ListRec& l) { return std::max<int32_t>(1, ViewWidth(l) / CellW(l)); }
int32_t MaxTopRow(const ListRec& l) { return std::max(0, Rows(l) - ViewHeight(l) / CellH(l)); }
int32_t MaxLeftCol(const ListRec& l) { return std::max(0, Cols(l) - ViewWidth(l) / CellW(l)); }

// Sets the visible cells from the scroll position (rows and columns from the data's top-left).
void SetVisible(ListRec& l, int32_t topRow, int32_t leftCol) {
  topRow = std::clamp(topRow, 0, MaxTopRow(l));
  leftCol = std::clamp(leftCol, 0, MaxLeftCol(l));
  const int32_t rows = (ViewHeight(l) + CellH(l) - 1) / CellH(l);
  const int32_t cols = (ViewWidth(l) + CellW(l) - 1) / CellW(l);
  l.visible.top = int16_t(l.dataBounds.top + topRow);
  l.visible.left = int16_t(l.dataBounds.left + leftCol);
  l.visible.bottom = int16_t(l.visible.top + rows);
  l.visible.right = int16_t(l.visible.left + cols);
}

int32_t TopRow(const ListRec& l) { return l.visible.top - l.dataBounds.top; }
int32_t LeftCol(const ListRec& l) { return l.visible.left - l.dataBounds.left; }

// The scroll bars follow the data and the position; they are drawn only while the list draws.
void SyncBar(ControlHandle bar, int32_t max, int32_t value, bool draw) {
  if (!IsValidControlHandle(bar)) return;
  if (draw) {
    SetControlMaximum(bar, int16_t(max));
    SetControlValue(bar, int16_t(value));
    return;
  }
  (**bar).contrlMin = 0;
  (**bar).contrlMax = int16_t(max);
  (**bar).contrlValue = int16_t(std::clamp<int32_t>(value, 0, max));
}

void SyncBars(ListRec& l) {
  SyncBar(l.vScroll, MaxTopRow(l), TopRow(l), DrawingOn(l));
  SyncBar(l.hScroll, MaxLeftCol(l), LeftCol(l), DrawingOn(l));
}

Rect CellRect(const ListRec& l, Cell c) {
  if (!InData(l, c)) return Rect{0, 0, 0, 0};
  const int32_t top = l.rView.top + (c.v - l.visible.top) * CellH(l);
  const int32_t left = l.rView.left + (c.h - l.visible.left) * CellW(l);
  return Rect{int16_t(top), int16_t(left), int16_t(top + CellH(l)), int16_t(left + CellW(l))};
}

bool Shown(const ListRec& l, Cell c) {
  return c.v >= l.visible.top && c.v < l.visible.bottom && c.h >= l.visible.left && c.h < l.visible.right;
}

int32_t PackCell(Cell c) { return int32_t((uint32_t(uint16_t(c.h)) << 16) | uint16_t(c.v)); }

// ---- The built-in definition (id 0) -----------------------------------------------------------

int32_t BuiltInListDef(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                       int16_t dataLen, void* list) {
  ListHandle l = static_cast<ListHandle>(list);
  if (!cellRect || !l) return cell;
  if (message == lHiliteMsg) {
    InvertRect(cellRect);
    return cell;
  }
  if (message != lDrawMsg) return cell;
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
  RGBBackColor(&white);
  RGBForeColor(&black);
  EraseRect(cellRect);
  FontInfo fi;
  GetFontInfo(&fi);
  const ListRec& r = **l;
  const int32_t size = r.cells && *r.cells ? int32_t(GetHandleSize(r.cells)) : 0;
  const int32_t off = std::clamp<int32_t>(dataOffset, 0, size);
  const int32_t len = std::clamp<int32_t>(dataLen, 0, size - off);
  if (len > 0) {
    MoveTo(int16_t(cellRect->left + r.indent.h), int16_t(cellRect->top + r.indent.v + fi.ascent));
    DrawText(*r.cells, int16_t(off), int16_t(len));
  }
  if (selected) InvertRect(cellRect);
  return cell;
}

ListDefProcPtr DefOf(const ListRec& l) {
  if (ListDefProcPtr registered = GetLdefProc(l.listDefID)) return registered;
  if (l.listDefID == 0) return BuiltInListDef;
  return nullptr;
}

// The list's port, clipped to the list's view, for the definition's drawing, with the drawing
// state a definition may change put back afterwards.
class ListScope : PortDrawingScope {
 public:
  explicit ListScope(const ListRec& l) : PortDrawingScope(l.port, true) {}
  // Clips to r within the view and the port's own clip.
  void ClipTo(const Rect& r) {
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    SectRgn(rgn, SavedClip(), rgn);
    SetClip(rgn);
    DisposeRgn(rgn);
  }
};

bool CanDraw(const ListRec& l) { return IsValidWindowPtr(reinterpret_cast<WindowPtr>(l.port)); }

bool EmptyCell(const ListRec& l, int32_t index) {
  int32_t off = 0, len = 0;
  Location(l, index, &off, &len);
  return len == 0;
}

// Sends a draw or highlight message for a shown cell.
void SendCell(ListHandle lh, Cell c, int16_t message) {
  ListRec& l = **lh;
  if (!CanDraw(l) || !Shown(l, c)) return;
  ListDefProcPtr def = DefOf(l);
  if (!def) return;
  const int32_t index = IndexOf(l, c);
  if (index < 0) return;
  bool selected = Selected(l, index);
  if ((l.selFlags & lNoNilHilite) && EmptyCell(l, index)) {
    if (message == lHiliteMsg) return;
    selected = false;
  }
  Rect r = CellRect(l, c);
  Rect inView;
  if (!SectRect(&r, &l.rView, &inView)) return;
  int32_t off = 0, len = 0;
  Location(l, index, &off, &len);
  ListScope scope(l);
  scope.ClipTo(inView);
  def(message, selected, &r, PackCell(c), int16_t(off), int16_t(len), lh);
}

// Erases the view and draws every shown cell.
void RedrawView(ListHandle lh, RgnHandle only) {
  ListRec& l = **lh;
  if (!CanDraw(l)) return;
  {
    ListScope scope(l);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    if (only) {
      RgnHandle rgn = NewRgn();
      RectRgn(rgn, &l.rView);
      SectRgn(rgn, only, rgn);
      EraseRgn(rgn);
      DisposeRgn(rgn);
    } else {
      EraseRect(&l.rView);
    }
  }
  for (int32_t v = l.visible.top; v < l.visible.bottom; ++v)
    for (int32_t h = l.visible.left; h < l.visible.right; ++h) {
      const Cell c{int16_t(v), int16_t(h)};
      if (!InData(**lh, c)) continue;
      if (only) {
        Rect r = CellRect(**lh, c);
        if (!RectInRgn(&r, only)) continue;
      }
      SendCell(lh, c, lDrawMsg);
    }
}

// Changes one cell's selection, highlighting it when the list draws.
void SetSel(ListHandle lh, int32_t index, bool on) {
  ListRec& l = **lh;
  const uint16_t w = Word(l, index);
  if (((w & kCellSelectedBit) != 0) == on) return;
  SetWord(l, index, uint16_t(on ? (w | kCellSelectedBit) : (w & kCellOffsetMask)));
  if (DrawingOn(l)) SendCell(lh, CellOf(l, index), lHiliteMsg);
}

// Selects exactly the cells for which keep answers true.
template <typename Keep>
void SelectOnly(ListHandle lh, Keep keep) {
  const int32_t n = CellCount(**lh);
  for (int32_t i = 0; i < n; ++i) SetSel(lh, i, keep(CellOf(**lh, i), i));
}

void ScrollTo(ListHandle lh, int32_t topRow, int32_t leftCol) {
  ListRec& l = **lh;
  const int16_t oldTop = l.visible.top, oldLeft = l.visible.left;
  SetVisible(l, topRow, leftCol);
  if (l.visible.top == oldTop && l.visible.left == oldLeft) return;
  SyncBars(l);
  if (DrawingOn(l)) RedrawView(lh, nullptr);
}

// The scroll bar's action while an arrow or the page part is held: one step per poll.
void ScrollAction(ControlHandle bar, int16_t part) {
  ListHandle lh = reinterpret_cast<ListHandle>((**bar).contrlRfCon);
  if (!Live(lh) || part == 0) return;
  ListRec& l = **lh;
  const bool vertical = bar == l.vScroll;
  const int32_t page = vertical ? std::max(1, FullRows(l) - 1) : std::max(1, FullCols(l) - 1);
  int32_t step = 0;
  if (part == inUpButton) step = -1;
  if (part == inDownButton) step = 1;
  if (part == inPageUp) step = -page;
  if (part == inPageDown) step = page;
  if (vertical)
    LScroll(0, int16_t(step), lh);
  else
    LScroll(int16_t(step), 0, lh);
}

bool TrackBar(ListHandle lh, ControlHandle bar, Point pt) {
  if (!IsValidControlHandle(bar) || !PtInRect(pt, &(**bar).contrlRect)) return false;
  const int16_t part = TestControl(bar, pt);
  if (part == 0) return true;
  if (part == inThumb) {
    if (TrackControl(bar, pt, nullptr) == inThumb && Live(lh)) {
      const int16_t value = GetControlValue(bar);
      if (bar == (**lh).vScroll)
        ScrollTo(lh, value, LeftCol(**lh));
      else
        ScrollTo(lh, TopRow(**lh), value);
    }
    return true;
  }
  TrackControl(bar, pt, ScrollAction);
  return true;
}

// The cell under a point of the view; false outside the view or the data.
bool CellAt(const ListRec& l, Point pt, Cell* c) {
  if (!PtInRect(pt, &l.rView)) return false;
  const Cell at{int16_t(l.visible.top + (pt.v - l.rView.top) / CellH(l)),
                int16_t(l.visible.left + (pt.h - l.rView.left) / CellW(l))};
  if (!InData(l, at)) return false;
  *c = at;
  return true;
}

bool InRange(Cell c, Cell a, Cell b, bool byRows, const ListRec& l) {
  if (byRows) {
    const int32_t i = IndexOf(l, c), ia = IndexOf(l, a), ib = IndexOf(l, b);
    return i >= std::min(ia, ib) && i <= std::max(ia, ib);
  }
  return c.v >= std::min(a.v, b.v) && c.v <= std::max(a.v, b.v) && c.h >= std::min(a.h, b.h) &&
         c.h <= std::max(a.h, b.h);
}

}  // namespace

ListHandle LNew(const Rect* rView, const Rect* dataBounds, Point cSize, int16_t theProc, WindowPtr theWindow,
                bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert) {
  if (!rView || !dataBounds || !IsValidWindowPtr(theWindow)) return nullptr;
  const int32_t rows = dataBounds->bottom - dataBounds->top, cols = dataBounds->right - dataBounds->left;
  if (rows < 0 || cols < 0 || rows * cols > kMaxCells) {
    std::fprintf(stderr, "LNew: bad data bounds (%d rows, %d columns)\n", int(rows), int(cols));
    return nullptr;
  }
  Handle h = NewHandleClear(Size(sizeof(ListRec)));
  if (!h) return nullptr;
  ListHandle lh = reinterpret_cast<ListHandle>(h);
  ListRec& l = **lh;
  l.rView = *rView;
  l.port = theWindow;
  l.indent = Point{0, 4};
  l.dataBounds = *dataBounds;
  if (cSize.h <= 0) cSize.h = int16_t(std::max<int32_t>(1, ViewWidth(l) / std::max<int32_t>(1, cols)));
  if (cSize.v <= 0) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(theWindow);
    FontInfo fi;
    GetFontInfo(&fi);
    if (saved) SetPort(saved);
    cSize.v = int16_t(std::max(1, fi.ascent + fi.descent + fi.leading));
  }
  l.cellSize = cSize;
  l.lActive = true;
  l.listFlags = drawIt ? 0 : lDrawingModeOff;
  l.lastClick = Cell{-1, -1};
  l.listDefID = theProc;
  l.cells = NewHandle(0);
  l.cellArray = NewHandleClear(Size((rows * cols + 1) * 2));
  if (!l.cells || !l.cellArray) {
    if (l.cells) DisposeHandle(l.cells);
    if (l.cellArray) DisposeHandle(l.cellArray);
    DisposeHandle(h);
    return nullptr;
  }
  SetVisible(l, 0, 0);
  LiveLists().insert(lh);
  // Outside the view, overlapping its frame by one pixel; shortened where they meet or where a
  // grow box sits in the corner.
  const bool corner = hasGrow || (scrollHoriz && scrollVert);
  if (scrollVert) {
    const Rect r{int16_t(rView->top - 1), rView->right, int16_t(rView->bottom + 1 - (corner ? 15 : 0)),
                 int16_t(rView->right + 16)};
    (**lh).vScroll = NewControl(theWindow, &r, nullptr, true, 0, 0, int16_t(MaxTopRow(**lh)), scrollBarProc,
                                reinterpret_cast<intptr_t>(lh));
  }
  if (scrollHoriz) {
    const Rect r{rView->bottom, int16_t(rView->left - 1), int16_t(rView->bottom + 16),
                 int16_t(rView->right + 1 - (corner ? 15 : 0))};
    (**lh).hScroll = NewControl(theWindow, &r, nullptr, true, 0, 0, int16_t(MaxLeftCol(**lh)), scrollBarProc,
                                reinterpret_cast<intptr_t>(lh));
  }
  if (ListDefProcPtr def = DefOf(**lh)) {
    Rect none{0, 0, 0, 0};
    def(lInitMsg, false, &none, 0, 0, 0, lh);
  } else {
    std::fprintf(stderr, "LNew: no list definition %d: the list draws nothing\n", int(theProc));
  }
  return lh;
}

void LDispose(ListHandle lHandle) {
  if (!Live(lHandle)) return;
  if (ListDefProcPtr def = DefOf(**lHandle)) {
    Rect none{0, 0, 0, 0};
    def(lCloseMsg, false, &none, 0, 0, 0, lHandle);
  }
  LiveLists().erase(lHandle);
  ListRec& l = **lHandle;
  // A window disposed first took its controls with it.
  if (IsValidControlHandle(l.vScroll)) DisposeControl(l.vScroll);
  if (IsValidControlHandle(l.hScroll)) DisposeControl(l.hScroll);
  if (l.cells) DisposeHandle(l.cells);
  if (l.cellArray) DisposeHandle(l.cellArray);
  DisposeHandle(reinterpret_cast<Handle>(lHandle));
}

bool IsValidListHandle(ListHandle lHandle) { return Live(lHandle); }

int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lHandle) {
  if (!Live(lHandle) || count <= 0) return -1;
  ListRec& l = **lHandle;
  const int32_t cols = Cols(l);
  const int32_t at = std::clamp<int32_t>(rowNum, l.dataBounds.top, l.dataBounds.bottom);
  if ((Rows(l) + count) * cols > kMaxCells || l.dataBounds.bottom + count > 0x7FFF) {
    std::fprintf(stderr, "LAddRow: %d more rows do not fit the list\n", int(count));
    return -1;
  }
  CellTable t = Decode(l);
  const size_t pos = size_t((at - l.dataBounds.top) * cols);
  t.data.insert(t.data.begin() + ptrdiff_t(pos), size_t(count * cols), std::string());
  t.selected.insert(t.selected.begin() + ptrdiff_t(pos), size_t(count * cols), false);
  l.dataBounds.bottom = int16_t(l.dataBounds.bottom + count);
  if (!Encode(l, t)) {
    l.dataBounds.bottom = int16_t(l.dataBounds.bottom - count);
    return -1;
  }
  SetVisible(l, TopRow(l), LeftCol(l));
  SyncBars(l);
  if (DrawingOn(l)) RedrawView(lHandle, nullptr);
  return int16_t(at);
}

void LDelRow(int16_t count, int16_t rowNum, ListHandle lHandle) {
  if (!Live(lHandle) || count < 0) return;
  ListRec& l = **lHandle;
  int32_t from = rowNum, n = count;
  if (count == 0) {
    from = l.dataBounds.top;
    n = Rows(l);
  }
  if (from < l.dataBounds.top || from >= l.dataBounds.bottom) return;
  n = std::min<int32_t>(n, l.dataBounds.bottom - from);
  if (n <= 0) return;
  const int32_t cols = Cols(l);
  CellTable t = Decode(l);
  const size_t pos = size_t((from - l.dataBounds.top) * cols);
  t.data.erase(t.data.begin() + ptrdiff_t(pos), t.data.begin() + ptrdiff_t(pos + size_t(n * cols)));
  t.selected.erase(t.selected.begin() + ptrdiff_t(pos), t.selected.begin() + ptrdiff_t(pos + size_t(n * cols)));
  l.dataBounds.bottom = int16_t(l.dataBounds.bottom - n);
  Encode(l, t);  // smaller than before: always fits
  if (l.lastClick.v >= from) l.lastClick = Cell{-1, -1};
  SetVisible(l, TopRow(l), LeftCol(l));
  SyncBars(l);
  if (DrawingOn(l)) RedrawView(lHandle, nullptr);
}

void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle) {
  if (!Live(lHandle)) return;
  ListRec& l = **lHandle;
  const int32_t index = IndexOf(l, theCell);
  if (index < 0) return;
  CellTable t = Decode(l);
  if (dataPtr && dataLen > 0)
    t.data[size_t(index)].assign(static_cast<const char*>(dataPtr), size_t(dataLen));
  else
    t.data[size_t(index)].clear();
  if (!Encode(l, t)) {
    std::fprintf(stderr, "LSetCell: %d bytes do not fit the list's cell data\n", int(dataLen));
    return;
  }
  if (DrawingOn(l)) SendCell(lHandle, theCell, lDrawMsg);
}

void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lHandle) {
  if (!dataLen) return;
  const int32_t room = std::max<int16_t>(0, *dataLen);
  *dataLen = 0;
  if (!Live(lHandle)) return;
  const ListRec& l = **lHandle;
  const int32_t index = IndexOf(l, theCell);
  if (index < 0) return;
  int32_t off = 0, len = 0;
  Location(l, index, &off, &len);
  len = std::min(len, room);
  if (len > 0 && dataPtr) std::memcpy(dataPtr, *l.cells + off, size_t(len));
  *dataLen = int16_t(dataPtr ? len : 0);
}

void LSetSelect(bool setIt, Cell theCell, ListHandle lHandle) {
  if (!Live(lHandle)) return;
  const int32_t index = IndexOf(**lHandle, theCell);
  if (index >= 0) SetSel(lHandle, index, setIt);
}

bool LGetSelect(bool next, Cell* theCell, ListHandle lHandle) {
  if (!Live(lHandle) || !theCell) return false;
  const ListRec& l = **lHandle;
  if (!next) {
    const int32_t index = IndexOf(l, *theCell);
    return index >= 0 && Selected(l, index);
  }
  const int32_t n = CellCount(l);
  // From the given cell, or from the first one when it lies before the data.
  int32_t start = IndexOf(l, *theCell);
  if (start < 0) {
    if (theCell->v >= l.dataBounds.bottom) return false;
    start = theCell->v < l.dataBounds.top ? 0 : (theCell->v - l.dataBounds.top) * Cols(l);
    if (theCell->v >= l.dataBounds.top && theCell->h >= l.dataBounds.right) start += Cols(l);
  }
  for (int32_t i = start; i < n; ++i)
    if (Selected(l, i)) {
      *theCell = CellOf(l, i);
      return true;
    }
  return false;
}

bool LNextCell(bool hNext, bool vNext, Cell* theCell, ListHandle lHandle) {
  if (!Live(lHandle) || !theCell) return false;
  const ListRec& l = **lHandle;
  Cell c = *theCell;
  if (hNext && c.h + 1 < l.dataBounds.right) {
    c.h = int16_t(c.h + 1);
  } else if (vNext && c.v + 1 < l.dataBounds.bottom) {
    c.v = int16_t(c.v + 1);
    if (hNext) c.h = l.dataBounds.left;
  } else {
    return false;
  }
  if (!InData(l, c)) return false;
  *theCell = c;
  return true;
}

void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle) {
  if (!cellRect) return;
  *cellRect = Live(lHandle) ? CellRect(**lHandle, theCell) : Rect{0, 0, 0, 0};
}

bool LClick(Point pt, EventModifiers modifiers, ListHandle lHandle) {
  if (!Live(lHandle) || !CanDraw(**lHandle)) return false;
  if (TrackBar(lHandle, (**lHandle).vScroll, pt)) return false;
  if (!Live(lHandle) || TrackBar(lHandle, (**lHandle).hScroll, pt)) return false;
  if (!Live(lHandle)) return false;
  ListRec& l = **lHandle;
  if (!PtInRect(pt, &l.rView)) return false;
  const uint32_t now = TickCount();
  Cell clicked;
  if (!CellAt(l, pt, &clicked)) {
    // The empty part of the view.
    SelectOnly(lHandle, [](Cell, int32_t) { return false; });
    (**lHandle).lastClick = Cell{-1, -1};
    (**lHandle).clikTime = now;
    (**lHandle).clikLoc = pt;
    while (StillDown()) {
    }
    return false;
  }
  const bool isDouble = clicked.v == l.lastClick.v && clicked.h == l.lastClick.h && now - l.clikTime <= GetDblTime();
  const uint8_t flags = l.selFlags;
  const bool onlyOne = (flags & lOnlyOne) != 0;
  const bool toggle = !onlyOne && (modifiers & cmdKey) && !(flags & lNoDisjoint);
  const bool extend = !onlyOne && (modifiers & shiftKey) && !(flags & lNoExtend) && InData(l, l.lastClick);
  const bool byRows = (flags & lNoRect) != 0;
  const Cell anchor = extend ? l.lastClick : clicked;
  auto apply = [&](Cell to) {
    if (onlyOne) {
      SelectOnly(lHandle, [to](Cell c, int32_t) { return c.v == to.v && c.h == to.h; });
    } else {
      ListRec& r = **lHandle;
      SelectOnly(lHandle, [&](Cell c, int32_t) { return InRange(c, anchor, to, byRows, r); });
    }
  };
  if (toggle) {
    const int32_t index = IndexOf(l, clicked);
    SetSel(lHandle, index, !Selected(l, index));
  } else {
    apply(clicked);
  }
  // GetMouse answers in the current port's coordinates: the list's, for the whole loop.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort((**lHandle).port);
  Cell last = clicked;
  // The place of the release counts too: the last poll reports it.
  for (bool down = true; down;) {
    down = StillDown();
    Point m;
    GetMouse(&m);
    if (!Live(lHandle)) break;
    (**lHandle).mouseLoc = m;
    if (toggle) continue;
    ListRec& r = **lHandle;
    // Above or below the view the list scrolls a row toward the mouse.
    if (m.v < r.rView.top && TopRow(r) > 0) ScrollTo(lHandle, TopRow(r) - 1, LeftCol(r));
    if (m.v >= r.rView.bottom && TopRow(r) < MaxTopRow(r)) ScrollTo(lHandle, TopRow(r) + 1, LeftCol(r));
    Point inside{int16_t(std::clamp<int32_t>(m.v, r.rView.top, r.rView.bottom - 1)),
                 int16_t(std::clamp<int32_t>(m.h, r.rView.left, r.rView.right - 1))};
    Cell at;
    if (!CellAt(**lHandle, inside, &at) || (at.v == last.v && at.h == last.h)) continue;
    last = at;
    apply(at);
  }
  if (saved) SetPort(saved);
  if (!Live(lHandle)) return false;
  ListRec& r = **lHandle;
  r.lastClick = last;
  r.clikLoc = pt;
  // A double click counts once: a third click starts again.
  r.clikTime = isDouble ? now - GetDblTime() - 1 : now;
  return isDouble;
}

void LUpdate(RgnHandle theRgn, ListHandle lHandle) {
  if (!Live(lHandle) || !theRgn || !CanDraw(**lHandle)) return;
  RedrawView(lHandle, theRgn);
  for (ControlHandle bar : {(**lHandle).vScroll, (**lHandle).hScroll}) {
    if (!IsValidControlHandle(bar)) continue;
    const Rect r = (**bar).contrlRect;
    if (RectInRgn(&r, theRgn)) Draw1Control(bar);
  }
}

void LDraw(Cell theCell, ListHandle lHandle) {
  if (Live(lHandle)) SendCell(lHandle, theCell, lDrawMsg);
}

void LSetDrawingMode(bool drawIt, ListHandle lHandle) {
  if (!Live(lHandle)) return;
  ListRec& l = **lHandle;
  if (drawIt)
    l.listFlags = uint8_t(l.listFlags & ~lDrawingModeOff);
  else
    l.listFlags = uint8_t(l.listFlags | lDrawingModeOff);
}

void LSize(int16_t listWidth, int16_t listHeight, ListHandle lHandle) {
  if (!Live(lHandle) || listWidth < 0 || listHeight < 0) return;
  ListRec& l = **lHandle;
  const Rect old = l.rView;
  l.rView.right = int16_t(l.rView.left + listWidth);
  l.rView.bottom = int16_t(l.rView.top + listHeight);
  SetVisible(l, TopRow(l), LeftCol(l));
  // The bars keep their frame overlap and the corner they left free when the list was made.
  if (IsValidControlHandle(l.vScroll)) {
    const int16_t cut = int16_t(old.bottom + 1 - (**l.vScroll).contrlRect.bottom);
    MoveControl(l.vScroll, l.rView.right, int16_t(l.rView.top - 1));
    SizeControl(l.vScroll, 16, int16_t(listHeight + 2 - cut));
  }
  if (IsValidControlHandle(l.hScroll)) {
    const int16_t cut = int16_t(old.right + 1 - (**l.hScroll).contrlRect.right);
    MoveControl(l.hScroll, int16_t(l.rView.left - 1), l.rView.bottom);
    SizeControl(l.hScroll, int16_t(listWidth + 2 - cut), 16);
  }
  SyncBars(l);
}

void LScroll(int16_t dCols, int16_t dRows, ListHandle lHandle) {
  if (!Live(lHandle)) return;
  ScrollTo(lHandle, TopRow(**lHandle) + dRows, LeftCol(**lHandle) + dCols);
}

void LAutoScroll(ListHandle lHandle) {
  if (!Live(lHandle)) return;
  Cell c{(**lHandle).dataBounds.top, (**lHandle).dataBounds.left};
  if (!LGetSelect(true, &c, lHandle)) return;
  const ListRec& l = **lHandle;
  const bool rowShown = c.v >= l.visible.top && c.v < l.visible.top + FullRows(l);
  const bool colShown = c.h >= l.visible.left && c.h < l.visible.left + FullCols(l);
  ScrollTo(lHandle, rowShown ? TopRow(l) : c.v - l.dataBounds.top, colShown ? LeftCol(l) : c.h - l.dataBounds.left);
}
