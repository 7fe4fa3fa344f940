// List definition 3: the grid of the shape spreadsheet. Row r of the list is row record r of the
// spreadsheet (kSpreadRowSize bytes: its kind first, the outline flag at byte 4, and from byte
// 276 a shade and a bold byte per column); column 0 starts with the picture of the row's kind.
#include "ui/framework/list_def_support.h"
#include "ui/framework/list_defs.h"

#include "platform/port_state.h"
#include "platform/resources.h"
#include "platform/themed_controls.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"

using namespace listdefs;

namespace {

constexpr RGBColor kOrange{0xFF00, 0xF800, 0x1000};
constexpr int16_t kScrollBand = 16;   // the scroll bars at the right and bottom of the port
constexpr int16_t kKindColumn = 17;   // room of the kind picture in column 0

// What a cell reads of its row record; a row or column the records do not hold reads as an
// empty, plain cell.
struct CellFlags {
  bool inRecords = false;
  int32_t kind = 0;
  bool outline = false;
  bool shade = false;
  bool bold = false;
};

int32_t RowCount(const SpreadListData& sheet) { return SizeOf(sheet.rows) / kSpreadRowSize; }

CellFlags FlagsOf(const SpreadListData& sheet, int16_t row, int16_t column) {
  CellFlags f;
  if (row < 0 || row >= RowCount(sheet)) return f;
  const int64_t base = int64_t(row) * kSpreadRowSize;
  uint8_t kind[4], outline = 0;
  if (!ReadAt(sheet.rows, base, kind, 4) || !ReadAt(sheet.rows, base + kSpreadRowOutlineByte, &outline, 1)) return f;
  f.kind = int32_t(uint32_t(kind[0]) | uint32_t(kind[1]) << 8 | uint32_t(kind[2]) << 16 | uint32_t(kind[3]) << 24);
  f.outline = outline != 0;
  const int32_t at = kSpreadRowCellFlags + 2 * int32_t(column);
  uint8_t cell[2];
  if (column < 0 || at + 2 > kSpreadRowSize || !ReadAt(sheet.rows, base + at, cell, 2)) return f;
  f.inRecords = true;
  f.shade = cell[0] != 0;
  f.bold = cell[1] != 0;
  return f;
}

// The cell drawing's port state: the list's port current and clipped to r, cut away from the
// scroll-bar band of the port; everything put back at the end.
class CellDrawing {
 public:
  CellDrawing(ListHandle l, const Rect& r) : scope_((**l).port, true) {
    const Rect& port = (**l).port->portRect;
    clip_ = r;
    const int16_t bandLeft = int16_t(port.right - kScrollBand), bandTop = int16_t(port.bottom - kScrollBand);
    if (clip_.left >= bandLeft || clip_.top >= bandTop) clip_ = Rect{0, 0, 0, 0};
    if (clip_.right > bandLeft) clip_.right = bandLeft;
    if (clip_.bottom > bandTop) clip_.bottom = bandTop;
    ClipRect(&clip_);
  }
  bool Empty() const { return EmptyRect(&clip_); }

 private:
  PortDrawingScope scope_;
  Rect clip_;
};

void Paint(const Rect& r, int16_t colour) {
  const RGBColor c = ZmkColor(colour);
  RGBForeColor(&c);
  PaintRect(&r);
}

void SunkenBox(const Rect& r) {
  if (ZMKXGetNativeMode()) {
    const Rect inner = OffsetRectEdges(r, 1, 1, -1, -1);
    ZMKXDrawControlBackground(37, 2, &inner);
  } else {
    const Rect inner = OffsetRectEdges(r, 4, 4, -4, -4);
    TKDrawSunkenFrame(&inner);
  }
}

void CellText(ListHandle l, int16_t row, int16_t column, const Rect& r, bool inBold) {
  char text[255];
  int16_t length = sizeof text;
  LGetCell(text, &length, Cell{row, column}, l);
  FontInfo fi;
  GetFontInfo(&fi);
  const RGBColor c = ZmkColor(15);
  RGBForeColor(&c);
  const uint8_t face = (**l).port->txFace;
  TextFace(int16_t(inBold ? face | ::bold : face & ~::bold));
  MoveTo(int16_t(r.left + 5), int16_t(r.top + fi.ascent + 3));
  if (length > 0) DrawText(text, 0, length);
  TextFace(face);
}

void HLine(int16_t left, int16_t right, int16_t v, const RGBColor& c) {
  RGBForeColor(&c);
  MoveTo(left, v);
  LineTo(int16_t(right - 1), v);
}

// How a cell is drawn beyond its own flags.
struct CellOptions {
  bool selected = false;
  bool neverBold = false;
};

// The draw steps for the cell (row, column) whose rectangle r is already moved out at the left
// and top.
void DrawCell(ListHandle l, const SpreadListData& sheet, int16_t row, int16_t column, Rect r, CellOptions opts) {
  CellDrawing drawing(l, r);
  if (drawing.Empty()) return;
  const CellFlags f = FlagsOf(sheet, row, column);
  if (column == 0) {
    Paint(r, 11);
    if (f.inRecords) {
      const int16_t saved = CurResFile();
      UseResFile(sheet.pictFile);
      PicHandle pic = reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), int16_t(kSpreadKindPictBase + f.kind)));
      UseResFile(saved);
      if (pic && *pic && SizeOf(reinterpret_cast<Handle>(pic)) >= int32_t(sizeof(Picture))) {
        const Rect frame = (**pic).picFrame;
        const Rect dst{r.top, r.left, int16_t(r.bottom - 1), int16_t(r.left + (frame.right - frame.left))};
        DrawPicture(pic, &dst);
      }
    }
    r.left = int16_t(r.left + kKindColumn);
  }
  const Rect inner = OffsetRectEdges(r, 1, 1, -1, -1);
  EraseRect(&inner);
  Paint(inner, f.shade ? 14 : 11);
  if (f.inRecords) {
    const bool current = row == sheet.currentRow;
    const bool bold = f.bold && !opts.selected && !opts.neverBold;
    if (!f.shade && current) {
      SunkenBox(r);
      CellText(l, row, column, r, bold);
    } else if (!f.shade || column == 0) {
      CellText(l, row, column, r, bold);
    }
  }
  const bool outline = FlagsOf(sheet, sheet.currentRow, 0).outline;
  const RGBColor line = ZmkColor(15);
  const RGBColor& edge = outline ? kOrange : line;
  RGBForeColor(&line);
  if (row == sheet.currentRow + 1) {
    FrameRect(&r);
    HLine(r.left, r.right, r.top, edge);
  } else if (row == sheet.currentRow - 1) {
    FrameRect(&r);
    HLine(r.left, r.right, int16_t(r.bottom - 1), edge);
  } else {
    RGBForeColor(row == sheet.currentRow && outline ? &kOrange : &line);
    FrameRect(&r);
  }
}

bool Sheet(ListHandle l, SpreadListData* out) { return UserRecord(l, out); }

// The highlight's rectangle of a cell: the draw steps' box, out by 1 at the left and top, past
// the kind picture in column 0.
Rect MovedOut(const Rect& r, int16_t column) {
  return OffsetRectEdges(r, int16_t(column == 0 ? kKindColumn - 1 : -1), -1, 0, 0);
}

void DrawRowCells(ListHandle l, const SpreadListData& sheet, int16_t row, int16_t selectedColumn) {
  const int16_t columns = (**l).dataBounds.right;
  for (int16_t c = 0; c < columns; ++c) {
    Rect r;
    LRect(&r, Cell{row, c}, l);
    if (EmptyRect(&r)) continue;
    CellOptions opts;
    opts.selected = c == selectedColumn;
    opts.neverBold = c == selectedColumn;
    DrawCell(l, sheet, row, c, OffsetRectEdges(r, -1, -1, 0, 0), opts);
  }
}

// The cell the highlight last dealt with, and its rectangle (moved out as the highlight does).
Cell gRemembered{-1, -1};
Rect gRememberedRect{0, 0, 0, 0};

void Highlight(ListHandle l, SpreadListData sheet, int16_t row, int16_t column, const Rect& cellRect, bool select) {
  const int32_t rows = RowCount(sheet);
  if (gRemembered.v < 0 || gRemembered.h < 0 || gRemembered.v >= rows) gRemembered = Cell{row, column};
  const Rect r = MovedOut(cellRect, column);
  if (!select) {
    gRemembered = Cell{row, column};
    gRememberedRect = r;
    return;
  }
  if (row != gRemembered.v) {
    const int16_t oldRow = gRemembered.v;
    sheet.currentRow = row;
    std::memcpy(*(**l).userHandle, &sheet, sizeof sheet);
    DrawRowCells(l, sheet, oldRow, -1);
    DrawRowCells(l, sheet, row, column);
    gRemembered = Cell{row, column};
    gRememberedRect = r;
    return;
  }
  const CellFlags f = FlagsOf(sheet, gRemembered.v, gRemembered.h);
  if (!f.bold) return;
  const Rect box = gRememberedRect;
  CellDrawing drawing(l, box);
  if (drawing.Empty()) return;
  const Rect inner = OffsetRectEdges(box, 1, 1, -1, -1);
  Paint(inner, 11);
  SunkenBox(box);
  CellText(l, gRemembered.v, gRemembered.h, box, true);
}

}  // namespace

int32_t ListDefProc3(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t, int16_t, void* list) {
  if (message != lDrawMsg && message != lHiliteMsg) return 0;
  ListHandle l = ListOf(list);
  SpreadListData sheet{};
  if (!l || !cellRect || !Sheet(l, &sheet)) return 0;
  const int16_t row = RowOf(cell), column = ColumnOf(cell);
  if (message == lDrawMsg) {
    CellOptions opts;
    opts.selected = selected;
    DrawCell(l, sheet, row, column, OffsetRectEdges(*cellRect, -1, -1, 0, 0), opts);
  } else {
    Highlight(l, sheet, row, column, *cellRect, selected);
  }
  return 0;
}
