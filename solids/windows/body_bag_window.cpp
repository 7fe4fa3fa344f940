/*
 * Runs the bag's window: places one icon per live row, draws it with its label, and turns clicks,
 * drags, keys and menu items into selection, renaming, resizing, restoring or deleting. Each
 * icon's place is the solid's stored thumbRect; adding the scroll origin gives window coordinates,
 * and subtracting it gives the content range handed to the scroll bars. A grid records which row
 * holds which cell, and it can be dropped at will because PrepareBagWindow fills it again from the
 * stored rectangles. InstallBodyBagWindow puts these functions into the view and scroll hooks.
 * Most of the work stops early when there is no window or when the plug-in is present.
 */
#include "solids/windows/body_bag_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/drag_rects.h"
#include "solids/windows/bag_drag_pictures.h"
#include "platform/memory.h"
#include "platform/textedit.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "solids/build/operation_edit.h"
#include "solids/dialogs/icon_grid.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/bag_thumbnails.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/solid_context_menus.h"
#include "solids/windows/solid_scroll.h"
#include "geometry/all_wg_mode.h"
#include "geometry/select_list.h"
#include "solids/windows/bag_plugin.h"
#include "platform/menus.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

BagWindowHooks gHooks;
// Made on first use by Grid() and dropped when the window is prepared or closed. Its occupants are
// row numbers, not solid numbers.
std::unique_ptr<CGrid> gGrid;
// Has a meaning only while gEdit is set; both are reset together.
int16_t gRenameRow = 0;
// Owned here: non-null exactly while a name is being edited, and released with TEDispose.
TEHandle gEdit = nullptr;

constexpr int16_t kLabelHeight = 12;
constexpr int16_t kBarWidth = 16;
constexpr uint16_t kLabelGrey = 35980;

WindowPtr Win() { return GetWindowOfNumber(kBagWindowNumber); }

// The vertical scroll origin kept while the window is closed, for its next opening.
int16_t gRememberedV = 0;

// The window's scroll origin: what the icons' stored rectangles are moved by on screen.
Point Origin() {
  // Window position = stored position + origin. With an origin of v = -40, an icon stored at top
  // 100 shows at top 60.
  if (!Win()) return Point{0, 0};
  const SolidScrollSet& s = GetSolidScrollSet(0);
  return Point{s.offsetV, s.offsetH};
}
Rect Moved(Rect r, int16_t dh, int16_t dv) {
  OffsetRect(&r, dh, dv);
  return r;
}
// The bars of the set belong to this window (not to an earlier one the shell closed).
// Only the window's own list is read: the set's handles may be those of a disposed window.
bool BarsInWindow(WindowPtr w) {
  const SolidScrollSet& s = GetSolidScrollSet(0);
  if (!w || !s.vertical || !s.horizontal) return false;
  bool vertical = false, horizontal = false;
  // Handles are compared by value and the set's own are never dereferenced, so a handle left from
  // a disposed window simply fails to match.
  for (ControlHandle c = w->controlList; c && *c; c = (**c).nextControl) {
    vertical = vertical || c == s.vertical;
    horizontal = horizontal || c == s.horizontal;
  }
  return vertical && horizontal;
}
bool Plugin() {
  const BodyBagViewHooks& h = GetBodyBagViewHooks();
  return h.pluginPresent && h.pluginPresent();
}

// The icon rectangle is moved to a zero origin, so {10, 10, 80, 80} becomes {0, 0, 70, 70}. The
// tag is written on every call, so a change of the keep-arranged flag reaches a grid that already
// exists.
CGrid& Grid() {
  if (!gGrid) {
    gGrid = std::make_unique<CGrid>();
    int16_t r[4];
    GetBagGridIconRect(r);
    gGrid->SetIconRect(Rect{0, 0, int16_t(r[2] - r[0]), int16_t(r[3] - r[1])});
  }
  gGrid->SetTag(BagGridKeepArranged() ? 1 : 0);
  return *gGrid;
}
bool KeepArranged() { return BagGridKeepArranged(); }

// A solid without a record gives an all-zero rectangle, which Empty() reports as having no place
// yet.
Rect Thumb(int32_t solid) {
  int16_t t[4] = {0, 0, 0, 0};
  if (const SolidRec* r = GetSolidRecPtr(solid)) std::memcpy(t, r->thumbRect, sizeof t);
  return Rect{t[0], t[1], t[2], t[3]};
}
void SetThumb(int32_t solid, const Rect& r) {
  const int16_t t[4] = {r.top, r.left, r.bottom, r.right};
  if (SolidRec* rec = GetSolidRecPtr(solid)) std::memcpy(rec->thumbRect, t, sizeof t);
}
// Inverted rectangles count as empty too, not only those of zero size.
bool Empty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }
// The rectangle moved so that its top left lies at the cell's, keeping its size.
Rect AtCell(const Rect& icon, const Rect& cell) {
  // An icon 70 high at top 5, put in a cell whose top is 80, ends up at 80 to 150.
  return Rect{cell.top, cell.left, int16_t(cell.top + icon.bottom - icon.top), int16_t(cell.left + icon.right - icon.left)};
}

// Makes a window the current port for one scope and puts the former port back on every way out. A
// null window leaves the port alone. Font, colours and pen set meanwhile stay with the window's
// port.
class PortScope {
 public:
  explicit PortScope(WindowPtr w) : saved_(GetQDPort()) {
    if (w) SetPort(w);
  }
  ~PortScope() { SetPort(saved_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr saved_;
};

// Works on the current port, so the caller sets the port first. Font 0 at size 9 is filled in
// before the resource is asked for.
void LabelFont() {
  FontRec f{0, 9};
  GetFontRes(&f, kBagLabelFont);
  TextFont(f.font);
  TextSize(f.size);
}
std::string Name(int32_t solid) {
  char buf[256] = {};
  GetSolidName(solid, buf);
  return buf;
}
// The first byte holds the length, so text past 255 bytes is cut.
void ToPascal(const std::string& s, Str255 out) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}
// Measures in the current port's font; LabelFont() has to come first or the label's width will not
// fit its text.
int16_t TextWidth(const std::string& s) {
  Str255 p;
  ToPascal(s, p);
  return StringWidth(p);
}

// Gives a copy in ascending row order, so loops may change rows or cells as they go. That order
// also decides which icon gets the earlier cell when several ask in turn.
std::vector<int16_t> LiveRows() {
  std::vector<int16_t> rows;
  for (int16_t r = 1; r <= GetBagRowCount(); ++r)
    if (IsBagRowLive(r)) rows.push_back(r);
  return rows;
}
void RefreshPalettes() {
  if (gHooks.refreshPalettes) gHooks.refreshPalettes();
}
void RedrawAll() {
  for (int16_t r : LiveRows()) DrawBagRow(r);
}
// Draws at once instead of waiting for an update event. The erase covers the whole port, scroll
// bars included, so the controls are drawn again after the icons.
void Invalidate() {
  WindowPtr w = Win();
  if (w) {
    PortScope port(w);
    const Rect all = w->portRect;
    EraseRect(&all);
  }
  RedrawAll();
  if (w) {
    PortScope port(w);
    DrawControls(w);
  }
}

// The grid's cell of a row, or (-1, -1).
// A name edit whose window the shell closed: its text is kept, the record goes.
void DropStaleEdit() {
  if (!gEdit || Win()) return;
  // The text is committed first because the commit reads both gEdit and gRenameRow. Nothing is
  // erased, as the window is already gone.
  CommitBagRename();
  TEDispose(gEdit);
  gEdit = nullptr;
  gRenameRow = 0;
}

GridCell CellOf(int16_t row) { return Grid().FindOccupant(row); }
// The range is counted in cells and is half open: top and left belong to it, bottom and right do
// not.
bool CellInBounds(GridCell c) {
  const Rect b = Grid().GetVisibleRange();
  return c.v >= b.top && c.v < b.bottom && c.h >= b.left && c.h < b.right;
}
// A cell outside the grid counts as not free, and the range test keeps GetOccupant from being
// asked about it.
bool CellFree(GridCell c) {
  if (c.v < 0 || c.h < 0 || c.v >= kGridSize || c.h >= kGridSize) return false;
  return Grid().GetOccupant(c) == kGridEmpty;
}

// The free cell nearest to `near` within the grid's bounds (the first free cell when none is),
// taken by the row.
Rect NearestFreeCellRect(int16_t row, GridCell near) {
  const Rect b = Grid().GetVisibleRange();
  GridCell best{-1, -1};
  int32_t bestDistance = 0;
  for (int16_t v = std::max<int16_t>(b.top, 0); v < std::min<int16_t>(b.bottom, kGridSize); ++v)
    for (int16_t h = std::max<int16_t>(b.left, 0); h < std::min<int16_t>(b.right, kGridSize); ++h) {
      const GridCell c{v, h};
      if (!CellFree(c)) continue;
      // Squared distance is enough for comparing. From (2,2), cell (2,3) scores 1 and (4,2) scores
      // 4. On a tie the cell met first stays, because only a smaller distance replaces it.
      const int32_t d = (v - near.v) * (v - near.v) + (h - near.h) * (h - near.h);
      if (best.v < 0 || d < bestDistance) {
        best = c;
        bestDistance = d;
      }
    }
  // No free cell in the visible range: fall back on the grid's own search, which also records the
  // row.
  if (best.v < 0) return NextFreeCellRect(row);
  Grid().SetOccupant(best, row);
  return Grid().CellRect(best);
}

// LocalToGlobal works in the current port, so both corners are converted with this window's port
// set.
Rect GlobalRectOf(WindowPtr w, Rect r) {
  PortScope port(w);
  Point a{r.top, r.left}, b{r.bottom, r.right};
  LocalToGlobal(&a);
  LocalToGlobal(&b);
  return Rect{a.v, a.h, b.v, b.h};
}
Point ToLocal(WindowPtr w, Point global) {
  PortScope port(w);
  GlobalToLocal(&global);
  return global;
}

// The drag's tracking: it counts as moved once the pointer is more than 2 pixels from the press
// in x or in y; from the first real move the delete button is highlighted while under it.
struct DragTrack {
  // In global coordinates, like the points the tracker is compared with.
  Point start{0, 0};
  bool moved = false;
  bool overDelete = false;
  // Stays empty when there is no delete button window, and an empty rectangle is never counted as
  // hit.
  Rect deleteRect{0, 0, 0, 0};
  BagDragPictures* pictures = nullptr;
};
// Called back during the drag with the DragTrack as its user pointer. The end message hides the
// pictures but still goes on to the last test against the delete button, so overDelete matches the
// release point.
void Track(int16_t message, Point pt, void* user) {
  DragTrack& t = *static_cast<DragTrack*>(user);
  if (message == kDragRectsCancel || message == kDragRectsEnd) {
    if (t.pictures) t.pictures->Hide();
  }
  if (message != kDragRectsMove && message != kDragRectsEnd) return;
  // Once set, the flag stays set, so coming back to the start is still a drag. From a start at h =
  // 100, a pointer at 102 has not moved yet and one at 103 has.
  if (!t.moved && (std::abs(pt.h - t.start.h) > 2 || std::abs(pt.v - t.start.v) > 2)) t.moved = true;
  if (!t.moved) return;
  if (message == kDragRectsMove && t.pictures) t.pictures->ShowAt(int16_t(pt.h - t.start.h), int16_t(pt.v - t.start.v));
  const bool over = !Empty(t.deleteRect) && PtInRect(pt, &t.deleteRect);
  // The hook is called only when the state changes, not on each mouse move.
  if (over != t.overDelete) {
    t.overDelete = over;
    if (gHooks.deleteButtonHilite) gHooks.deleteButtonHilite(over);
  }
}

}  // namespace

void SetBagWindowHooks(const BagWindowHooks& hooks) { gHooks = hooks; }

bool IsBagWindowOpen() { return Win() != nullptr; }

// Makes an existing window ready and shows it. The order matters: the grid and its bounds come
// before the icons, and the icons before the scroll bars, since the bars measure the content from
// the icon rectangles.
void PrepareBagWindow() {
  DropStaleEdit();
  WindowPtr w = Win();
  if (!w || Plugin()) return;
  // Forget all cells of an earlier opening; the loop below claims them anew.
  gGrid.reset();
  {
    // White on black: the icons' black is the window's own.
    PortScope port(w);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&black);
    RGBForeColor(&white);
    LabelFont();
  }
  // PlaceBagIcon tests cells against this range, so it must be set before any icon is placed.
  SetBagGridBounds(Point{0, 0});
  // Icons keep their stored places when their cells are free; the others take free cells.
  for (int16_t r : LiveRows()) {
    const int32_t s = GetBagRowSolid(r);
    // A solid without a stored place takes a whole cell rectangle. One with a place goes through
    // PlaceBagIcon, which keeps its size.
    if (Empty(Thumb(s)))
      SetThumb(s, NextFreeCellRect(r));
    else
      PlaceBagIcon(s);
  }
  // The bars, the content's range, then the origin of the last time the window was open.
  SolidScrollSet& bars = GetSolidScrollSet(0);
  if (!BarsInWindow(w)) {
    // Bars left by a window the shell closed itself still hold that window's origin.
    if (bars.vertical || bars.horizontal) gRememberedV = bars.offsetV;
    CreateSolidScrollBars(kBagWindowNumber, 0);
    // The -1 call scrolls to the top, so the remembered origin is written after it; the -2 call
    // below then puts the bars on that origin.
    AdjustScrollBar(kBagWindowNumber, 0, -1, false);
    GetSolidScrollSet(0).offsetV = gRememberedV;
  }
  AdjustScrollBar(kBagWindowNumber, 0, -2, false);
  ShowWindow(w);
  Invalidate();
}

// The rename and the clip are ended while the window still exists, because both draw in it or
// change its port. The icons' places survive the close, as they are stored with the solids.
void CloseBagWindow() {
  EndBagRename();
  SetBagClip(false);
  if (WindowPtr w = Win()) {
    // Read before the window closes, and only when the bars are really this window's.
    if (BarsInWindow(w)) gRememberedV = GetSolidScrollSet(0).offsetV;
    CloseSlotWindow(kBagWindowNumber);
  }
  // The bars went with the window.
  GetSolidScrollSet(0) = SolidScrollSet{};
  gGrid.reset();
}

Rect GetBagIconRect(int16_t row) {
  const Point o = Origin();
  return Moved(Thumb(GetBagRowSolid(row)), o.h, o.v);
}

int16_t GetBagRememberedOrigin() { return gRememberedV; }

// The label starts at the icon's bottom edge and is centred on the icon. For an icon from 10 to 80
// and a text 30 wide, the centre is 45 and the label runs from 30 to 60. With widest set, or for
// row 0, the width is that of 32 zeros, which does not depend on the name.
Rect GetBagLabelRect(int16_t row, const Rect& icon, bool widest) {
  int16_t width = 0;
  {
    PortScope port(Win());
    LabelFont();
    width = widest || row == 0 ? TextWidth(std::string(32, '0')) : TextWidth(Name(GetBagRowSolid(row)));
  }
  const int16_t centre = int16_t((icon.left + icon.right) / 2);
  return Rect{icon.bottom, int16_t(centre - width / 2), int16_t(icon.bottom + kLabelHeight),
              int16_t(centre - width / 2 + width)};
}

// The cell is claimed at once, so calls in a row give different cells. When the grid is full, the
// base rectangle is returned and no cell is taken, so such icons can lie on top of each other.
Rect NextFreeCellRect(int16_t row) {
  const GridCell c = Grid().FindFreeCell();
  if (c.v < 0) return Grid().GetBaseIconRect();
  Grid().SetOccupant(c, row);
  return Grid().CellRect(c);
}

void PlaceBagIcon(int32_t solid) {
  const int16_t row = FindBaggedSolid(solid);
  if (row <= 0) return;
  // The row gives up its own cell first; otherwise that cell would look occupied and the icon
  // would be moved for no reason.
  Grid().RemoveOccupant(row);
  const Rect icon = Thumb(solid);
  const GridCell c = Grid().RectToCell(icon);
  if (CellFree(c) && CellInBounds(c)) {
    // The stored rectangle is left as it is, so the icon may sit off the cell's corner until
    // SnapBagIcons aligns it.
    Grid().SetOccupant(c, row);
    return;
  }
  SetThumb(solid, AtCell(icon, NextFreeCellRect(row)));
}

// Gives each icon its cell's whole rectangle, size included, unlike AtCell, which keeps the icon's
// size. Rows without a cell are left where they are.
void SnapBagIcons() {
  bool moved = false;
  for (int16_t r : LiveRows()) {
    const GridCell c = CellOf(r);
    if (c.v < 0) continue;
    const Rect cell = Grid().CellRect(c);
    const int32_t s = GetBagRowSolid(r);
    const Rect t = Thumb(s);
    if (t.top != cell.top || t.left != cell.left || t.bottom != cell.bottom || t.right != cell.right) {
      SetThumb(s, cell);
      moved = true;
    }
  }
  if (moved) Invalidate();
}

// Moves only icons with no cell or with one outside the visible range. It does not redraw; the
// caller does that.
void PlaceStrayBagIcons() {
  for (int16_t r : LiveRows()) {
    const GridCell c = CellOf(r);
    if (c.v >= 0 && CellInBounds(c)) continue;
    Grid().RemoveOccupant(r);
    const int32_t s = GetBagRowSolid(r);
    SetThumb(s, AtCell(Thumb(s), NextFreeCellRect(r)));
  }
}

void ArrangeBagIcons() {
  // With all cells empty, the rows take free cells in ascending order, whatever places they had
  // before.
  Grid().ClearAll();
  for (int16_t r : LiveRows()) {
    const int32_t s = GetBagRowSolid(r);
    SetThumb(s, AtCell(Thumb(s), NextFreeCellRect(r)));
  }
  Invalidate();
}

void SetBagGridBounds(Point origin) {
  WindowPtr w = Win();
  if (!w) return;
  Rect r = w->portRect;
  // The strips of the two scroll bars are not part of the canvas: a port of 300 by 200 leaves 284
  // by 184 for icons.
  r.right = int16_t(r.right - kBarWidth);
  r.bottom = int16_t(r.bottom - kBarWidth);
  Grid().SetVisibleRange(r, origin);
}

// The result is in window coordinates, with the scroll origin still in it. Without live rows it is
// all zero.
Rect GetBagContentRect() {
  Rect all{0, 0, 0, 0};
  bool first = true;
  for (int16_t r : LiveRows()) {
    const Rect icon = GetBagIconRect(r);
    Rect label = GetBagLabelRect(r, icon, false);
    label.bottom = int16_t(label.bottom + 8);
    for (const Rect& part : {icon, label}) {
      // The first part replaces the zero rectangle instead of being joined to it, so the corner
      // (0,0) does not count as content.
      if (first) {
        all = part;
        first = false;
      } else {
        UnionRect(&all, &part, &all);
      }
    }
  }
  return all;
}

namespace {
// The clip to restore, owned here. Being non-null also marks that the canvas clip is on.
RgnHandle gSavedClip = nullptr;
}  // namespace

// Does not nest: a second call with true changes nothing, and one call with false ends the clip.
// Callers therefore look at gSavedClip first and switch the clip off only if they switched it on.
void SetBagClip(bool on) {
  WindowPtr w = Win();
  if (!w) {
    if (gSavedClip) DisposeRgn(gSavedClip);  // its window went
    gSavedClip = nullptr;
    return;
  }
  PortScope port(w);
  if (on) {
    if (gSavedClip) return;  // already clipped
    gSavedClip = NewRgn();
    GetClip(gSavedClip);
    Rect canvas = w->portRect;
    canvas.right = int16_t(canvas.right - kBarWidth);
    canvas.bottom = int16_t(canvas.bottom - kBarWidth);
    ClipRect(&canvas);
  } else if (gSavedClip) {
    SetClip(gSavedClip);
    DisposeRgn(gSavedClip);
    gSavedClip = nullptr;
  }
}

// Draws into an offscreen buffer first, then puts the picture in the window under the canvas clip.
// It may also change the solid: one without a place gets a cell, and one without a name gets a
// name.
void DrawBagRow(int16_t row) {
  WindowPtr w = Win();
  if (!w || Plugin() || !IsBagRowLive(row)) return;
  const int32_t s = GetBagRowSolid(row);
  if (Empty(Thumb(s))) SetThumb(s, NextFreeCellRect(row));
  int16_t a = 0, b = 0;
  BagIconTints(s, IsSolidInSelection(s), &a, &b);
  CGrafPtr buffer = SolidPicturePort();
  bool drawn = buffer && DrawSolidPicture(s, buffer, a, b);
  // When no picture could be drawn, the thumbnail is rendered once and the drawing tried again. If
  // that fails as well, only the label appears.
  if (!drawn && buffer && RenderSolidThumbnail(s)) drawn = DrawSolidPicture(s, buffer, a, b);
  // The made-up name is stored with the solid, not just shown; for solid 12 it ends in "#12".
  if (Name(s).empty()) {
    char text[256] = {};
    getlocalresstr(text, 41, 15);
    char name[300];
    std::snprintf(name, sizeof name, "%s #%d", text, int(s));
    SetSolidName(s, name);
  }
  PortScope port(w);
  // If a caller has already clipped, the clip must still be on when this row is done.
  const bool clipped = gSavedClip != nullptr;
  if (!clipped) SetBagClip(true);
  const Rect icon = GetBagIconRect(row);
  int16_t rows = 0, columns = 0;
  if (drawn && DrawThumbnailWithHalo(s, a, b, icon)) {
    // drawn over its halo
  } else if (drawn && SolidPictureSize(s, &rows, &columns)) {
    const Rect src{0, 0, rows, columns};
    CopyBitsAsIs(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(w)), &src,
                 &icon, nullptr);
  }
  // The label in grey, centred on the icon, its baseline 10 pixels below it.
  const std::string name = Name(s);
  LabelFont();
  const Rect label = GetBagLabelRect(row, icon, false);
  EraseRect(&label);
  // During a rename the text record draws the label itself; drawing the stored name too would
  // overlay the text being typed.
  if (!(gEdit && gRenameRow == row)) {
    const RGBColor grey{kLabelGrey, kLabelGrey, kLabelGrey};
    RGBForeColor(&grey);
    Str255 p;
    ToPascal(name, p);
    MoveTo(label.left, int16_t(icon.bottom + 10));
    DrawString(p);
    // White is the foreground PrepareBagWindow set for this window, so the grey must not stay
    // behind.
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
  } else {
    TEUpdate(&(**gEdit).viewRect, gEdit);
  }
  if (!clipped) SetBagClip(false);
}

// Reads the stored rectangle, so it has to run before an icon's place changes. The label is taken
// at its widest, which can wipe parts of neighbours; the drag code redraws everything afterwards.
void EraseBagIcon(int16_t row) {
  WindowPtr w = Win();
  if (!w) return;
  PortScope port(w);
  const Rect icon = GetBagIconRect(row);
  Rect label = GetBagLabelRect(row, icon, true);
  Rect all = icon;
  UnionRect(&all, &label, &all);
  EraseRect(&all);
}

// Any overlap with the icon counts; the label does not. Without toggle, solids are only added, so
// one already selected stays selected.
void RubberBandBagSelect(const Rect& r, bool toggle) {
  for (int16_t row : LiveRows()) {
    const Rect icon = GetBagIconRect(row);
    Rect common{};
    if (!SectRect(&icon, &r, &common)) continue;
    const int32_t s = GetBagRowSolid(row);
    if (toggle)
      ToggleSolidForBag(s);
    else if (!IsSolidInSelection(s))
      SelectSolidForBag(s);
    DrawBagRow(row);
  }
}

int16_t FindBagRowAt(Point where, bool* inLabel) {
  WindowPtr w = Win();
  if (inLabel) *inLabel = false;
  if (!w) return 0;
  // The icon's mask (its picture's rectangle when it has none) where the window's pixel is not
  // black, or its label.
  for (int16_t r : LiveRows()) {
    const Rect icon = GetBagIconRect(r);
    const Rect label = GetBagLabelRect(r, icon, false);
    // A label is tested before its own icon, and the lowest row wins where icons overlap.
    if (PtInRect(where, &label)) {
      if (inLabel) *inLabel = true;
      return r;
    }
    if (!PtInRect(where, &icon)) continue;
    bool inMask = true;
    if (RgnHandle mask = GetSolidMaskRegion(GetBagRowSolid(r))) {
      // The mask is shifted to the icon's place in the window before the test. It is released here
      // on every call.
      OffsetRgn(mask, icon.left, icon.top);
      inMask = PtInRgn(where, mask);
      DisposeRgn(mask);
    }
    if (inMask) {
      PortScope port(w);
      RGBColor c{};
      GetCPixel(where.h, where.v, &c);
      // Any non-zero colour part makes a hit. This reads the screen, so a press on a black spot
      // within an icon goes on to the next row and may end as a press on the background.
      if (c.red | c.green | c.blue) return r;
    }
  }
  return 0;
}

namespace {
// Puts the corners in order, so the drag may go in any direction. Points (v 50, h 80) and (v 20, h
// 100) give top 20, left 80, bottom 50, right 100.
Rect Spanned(Point a, Point b) {
  return Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}
// The selection rectangle from a press beside the icons: framed in XOR on the canvas while the
// button stays down, the rectangle at the release answered (empty when the mouse did not move).
Rect TrackSelectionRect(Point start) {
  PortScope port(Win());
  const bool clipped = gSavedClip != nullptr;
  if (!clipped) SetBagClip(true);
  PenMode(patXor);
  Rect shown{0, 0, 0, 0};
  bool drawn = false;
  Point now = start;
  while (StillDown()) {
    GetMouse(&now);
    const Rect r = Spanned(start, now);
    // An unchanged rectangle is not redrawn, which avoids flicker while the mouse rests.
    if (drawn && r.top == shown.top && r.left == shown.left && r.bottom == shown.bottom && r.right == shown.right)
      continue;
    // In XOR a second frame on the same rectangle removes the first, so the old one must be drawn
    // again unchanged before the new one.
    if (drawn) FrameRect(&shown);
    shown = r;
    FrameRect(&shown);
    drawn = true;
  }
  GetMouse(&now);
  if (drawn) FrameRect(&shown);
  PenMode(patCopy);
  if (!clipped) SetBagClip(false);
  return Spanned(start, now);
}
}  // namespace

// Tries in turn the scroll bars, the open name edit, the empty background and then the hit icon.
// The palettes are refreshed at the end of a background or icon click.
void ClickInBag(Point where, bool doubleClick, bool extend, bool pickMode, bool context) {
  WindowPtr w = Win();
  if (!w || Plugin()) return;
  // The scroll bars scroll; the origin they leave is the one the window reopens with.
  if (TrackSolidWindowScroll(kBagWindowNumber, where, 0)) {
    gRememberedV = GetSolidScrollSet(0).offsetV;
    return;
  }
  bool inLabel = false;
  const int16_t hit = FindBagRowAt(where, &inLabel);
  if (gEdit) {
    const Rect view = (**gEdit).viewRect;
    // A click in the edit's box belongs to the text, unless it falls on another row's icon or
    // label.
    if (PtInRect(where, &view) && (hit == 0 || hit == gRenameRow)) {
      PortScope port(w);
      TEClick(where, extend, gEdit);
      return;
    }
  }
  if (hit == 0) {
    if (!extend) ClearSelectionForBag();
    EndBagRename();
    RedrawAll();
    if (!context) {
      const Rect band = TrackSelectionRect(where);
      if (!Empty(band)) RubberBandBagSelect(band, extend);
    }
    RefreshPalettes();
    return;
  }
  const int32_t s = GetBagRowSolid(hit);
  EndEditOnPick(s);
  if (pickMode) return;
  // The solid is deselected before it leaves the bag and selected again after the update.
  if (doubleClick && IsSolidInSelection(s) && !gEdit && !context) {
    DeselectSolidForBag(s);
    RestoreBagRow(hit);
    UpdateAfterUnbag(false, true);
    SelectSolidForBag(s);
  } else {
    EndBagRename();
    // Remembered from before the click, since only a press on an icon already selected may toggle,
    // rename or narrow the selection below.
    const bool was = IsSolidInSelection(s);
    if (!was) {
      // Not done for an icon already selected, so a press on one of several selected icons can
      // drag them all.
      if (!extend) ClearSelectionForBag();
      SelectSolidForBag(s);
      RedrawAll();
    }
    // DragBagIcons answers false for a plain click. With two icons selected, such a click on one
    // icon's picture leaves only that one selected; on its label it starts a rename.
    if (!context && !DragBagIcons(where) && was) {
      if (extend) {
        ToggleSolidForBag(s);
      } else if (inLabel) {
        StartBagRename(hit);
      } else {
        ClearSelectionForBag();
        SelectSolidForBag(s);
      }
      RedrawAll();
    }
  }
  const BagSelectionHooks& sel = GetBagSelectionHooks();
  if (sel.followSelectionInHistory) sel.followSelectionInHistory();
  if (sel.propertiesOpen && sel.propertiesOpen() && sel.showSolidProperties) sel.showSolidProperties(s);
  if (context) {
    if (doubleClick) {
      EditSolidOperation(s);
    } else {
      // The menu wants a global point, and the conversion needs this window's port.
      PortScope port(w);
      Point global = where;
      LocalToGlobal(&global);
      SolidContextMenu(global, s, 0);
    }
  }
  RefreshPalettes();
}

// Moves, deletes or restores the selected icons, depending on where they are released. True means
// the press was used up as a drag, even if it ended in a beep; false lets ClickInBag treat it as a
// click.
bool DragBagIcons(Point where) {
  WindowPtr w = Win();
  if (!w) return false;
  // The button must stay down a moment (50 ms) for a drag.
  const uint32_t start = TickCount();
  while (TickCount() - start < 3)
    if (!StillDown()) return false;
  std::vector<int16_t> rows;
  std::vector<Rect> rects;
  for (int16_t r : LiveRows()) {
    if (!IsSolidInSelection(GetBagRowSolid(r))) continue;
    // rows and rects grow together, so index k means the same icon in both.
    rows.push_back(r);
    rects.push_back(GlobalRectOf(w, GetBagIconRect(r)));
  }
  if (rows.empty()) return false;
  DragTrack track;
  {
    PortScope port(w);
    track.start = where;
    LocalToGlobal(&track.start);
  }
  if (GetWindowOfNumber(8)) track.deleteRect = GlobalRectOf(GetWindowOfNumber(8), TKGetItemRectInSlot(8, 1));
  std::vector<std::pair<int32_t, Rect>> dragged;
  for (size_t k = 0; k < rows.size(); ++k) dragged.emplace_back(GetBagRowSolid(rows[k]), rects[k]);
  // Lives on this stack frame; the tracker's pointer to it is cleared once the drag has ended.
  BagDragPictures pictures(std::move(dragged));
  track.pictures = &pictures;
  ZMKXDragResult result;
  const bool ended = ZMKXDragRectangles(rects.data(), int16_t(rects.size()), track.start, Track, &track, &result);
  pictures.Hide();
  track.pictures = nullptr;
  if (!ended || !track.moved) return false;
  // Both points are global, but a difference needs no conversion and applies equally to the stored
  // rectangles.
  const int16_t dh = int16_t(result.release.h - track.start.h), dv = int16_t(result.release.v - track.start.v);
  Rect inside = w->portRect;
  // The 20 pixels above the content count as the bag's own window, so a release there beeps and
  // moves nothing instead of reaching the targets below.
  inside.top = int16_t(inside.top - 20);
  const Point local = ToLocal(w, result.release);
  if (PtInRect(local, &inside)) {
    if (local.v <= 0) {
      SysBeep(10);
      return true;
    }
    // All dragged icons give up their cells before any takes a new one, so they can move into each
    // other's old places.
    if (KeepArranged())
      for (int16_t r : rows) Grid().RemoveOccupant(r);
    for (int16_t r : rows) {
      const int32_t s = GetBagRowSolid(r);
      // Must come before SetThumb, since it finds the old place through the stored rectangle.
      EraseBagIcon(r);
      Rect moved = Thumb(s);
      OffsetRect(&moved, dh, dv);
      if (KeepArranged()) {
        const GridCell c = Grid().RectToCell(moved);
        if (CellFree(c)) {
          Grid().SetOccupant(c, r);
          moved = AtCell(moved, Grid().CellRect(c));
        } else {
          moved = AtCell(moved, NearestFreeCellRect(r, c));
        }
      }
      SetThumb(s, moved);
      MarkSolidGroupChanged(1);
    }
    Invalidate();
    return true;
  }
  if (track.overDelete) {
    DeleteBaggedSelection();
    if (gHooks.deleteButtonHilite) gHooks.deleteButtonHilite(false);
    return true;
  }
  if (WindowPtr geo = GetWindowOfNumber(9)) {
    const Point p = ToLocal(geo, result.release);
    const Rect r = geo->portRect;
    // Only a release more than 20 pixels below the top of this window takes the solids out of the
    // bag.
    if (PtInRect(p, &r) && p.v > r.top + 20) {
      for (int16_t row : rows) RestoreBagRow(row);
      UpdateAfterUnbag(true, true);
      return true;
    }
  }
  SysBeep(10);
  return true;
}

// Makes the selected icons square from their height plus dv, held between the two limits; a height
// of 70 and a dv of 10 ask for 80. The first selected icon also sets the size of the grid's cells.
// Then all rows are laid out afresh, selected or not.
void ResizeBagIconsBy(int16_t dv) {
  bool first = true;
  for (int16_t r : LiveRows()) {
    const int32_t s = GetBagRowSolid(r);
    if (!IsSolidInSelection(s)) continue;
    const Rect t = Thumb(s);
    const int16_t side = int16_t(std::clamp<int32_t>(t.bottom - t.top + dv, kBagMinIcon, kBagMaxIcon));
    SetThumb(s, Rect{t.top, t.left, int16_t(t.top + side), int16_t(t.left + side)});
    if (first) {
      first = false;
      const int16_t rect[4] = {0, 0, side, side};
      SetBagGridIconRect(rect);
      Grid().SetIconRect(Rect{0, 0, side, side});
      SetBagGridBounds(Point{0, 0});
    }
  }
  // Nothing was selected, so no size changed and the layout stays.
  if (first) return;
  MarkSolidGroupChanged(1);
  // New sizes lay the icons out afresh from the top left.
  gRememberedV = 0;
  AdjustScrollBar(kBagWindowNumber, 0, -1, false);
  Grid().ClearAll();
  for (int16_t r : LiveRows()) SetThumb(GetBagRowSolid(r), AtCell(Thumb(GetBagRowSolid(r)), NextFreeCellRect(r)));
  // Gives every icon that has a cell the cell's full rectangle, so unselected icons follow the new
  // cell as well.
  SnapBagIcons();
  Invalidate();
}

namespace {
// The hooks found at installation; sets and windows other than the bag's are passed on to them.
Rect (*gEarlierContent)(int16_t) = nullptr;
void (*gEarlierDraw)(int16_t) = nullptr;

Rect BagOrEarlierContent(int16_t set) {
  if (set == 0) {
    if (!Win() || Plugin()) return Rect{0, 0, 0, 0};
    const Point o = Origin();
    // GetBagContentRect includes the scroll origin, so it is taken out again: with an origin of v
    // = -40, an icon at 60 in the window is reported at 100.
    return Moved(GetBagContentRect(), int16_t(-o.h), int16_t(-o.v));
  }
  return gEarlierContent ? gEarlierContent(set) : Rect{0, 0, 0, 0};
}

void BagOrEarlierDraw(int16_t window) {
  if (window == kBagWindowNumber) {
    Invalidate();
    return;
  }
  if (gEarlierDraw) gEarlierDraw(window);
}
}  // namespace

bool IsBagRenaming() {
  // An edit left by a closed window is dropped first, so a true answer means there is a window to
  // edit in.
  DropStaleEdit();
  return gEdit != nullptr;
}
int16_t BagRenamingRow() { return gEdit ? gRenameRow : int16_t(0); }

// Ends and commits an earlier rename before starting. The port and font are set before TENew
// because the new record takes its text style from the current port.
void StartBagRename(int16_t row) {
  WindowPtr w = Win();
  if (!w || !IsBagRowLive(row)) return;
  EndBagRename();
  PortScope port(w);
  LabelFont();
  // The widest label leaves room for a name longer than the present one.
  const Rect label = GetBagLabelRect(row, GetBagIconRect(row), true);
  gEdit = TENew(&label, &label);
  if (!gEdit) return;
  gRenameRow = row;
  const std::string name = Name(GetBagRowSolid(row));
  TESetText(name.data(), int32_t(name.size()), gEdit);
  TESetAlignment(teCenter, gEdit);
  // The whole name is selected, so the first key typed replaces it.
  TESetSelect(0, int32_t(name.size()), gEdit);
  TEActivate(gEdit);
  EraseRect(&label);
  TEUpdate(&label, gEdit);
}

// Stores the text but leaves the edit open, so it can run repeatedly during one rename. If the row
// no longer holds a solid, the text is dropped.
void CommitBagRename() {
  if (!gEdit) return;
  const int32_t s = GetBagRowSolid(gRenameRow);
  if (s <= 0) return;
  // This handle belongs to the text record and must not be disposed here; its bytes are copied
  // into a string instead.
  Handle text = TEGetText(gEdit);
  const int32_t length = (**gEdit).teLength;
  std::string name(text && *text ? *text : "", size_t(std::max<int32_t>(length, 0)));
  if (name.size() > size_t(kBagNameLimit)) name.resize(size_t(kBagNameLimit));
  SetSolidName(s, name.c_str());
  MarkSolidGroupChanged(1);
}

void EndBagRename() {
  if (!gEdit) return;
  CommitBagRename();
  // Kept aside because gRenameRow is reset before the redraw. The redraw has to come last: while
  // gEdit is set, DrawBagRow would draw the edit instead of the label.
  const int16_t row = gRenameRow;
  {
    PortScope port(Win());
    const Rect view = (**gEdit).viewRect;
    EraseRect(&view);
  }
  TEDispose(gEdit);
  gEdit = nullptr;
  gRenameRow = 0;
  DrawBagRow(row);
}

void KeyInBag(const EventRecord& event) {
  DropStaleEdit();
  const char c = char(event.message & charCodeMask);
  const bool command = (event.modifiers & cmdKey) != 0;
  // Return or Enter does not close an open edit; it selects the whole text. Without an edit it
  // starts renaming the first selected solid, if that one is in the bag.
  if (c == '\r' || c == 3) {
    if (gEdit) {
      TESetSelect(0, (**gEdit).teLength, gEdit);
      return;
    }
    std::vector<int32_t> sel;
    GetSolidSelectList().GetSolidsInOrder(sel);
    if (!sel.empty())
      if (const int16_t row = FindBaggedSolid(sel.front()); row > 0) StartBagRename(row);
    return;
  }
  if (c == '\t' || !gEdit) return;
  PortScope port(Win());
  if (command && (c == 'c' || c == 'C')) {
    TECopy(gEdit);
  } else if (command && (c == 'v' || c == 'V')) {
    TEPaste(gEdit);
    // Pasted text is stored with the solid at once; typed text waits for a later commit.
    CommitBagRename();
  } else if (command && (c == 'x' || c == 'X')) {
    TECut(gEdit);
  } else {
    // The unsigned step keeps characters above 127 positive: 0x8E is passed as 142, not -114.
    TEKey(int16_t(uint8_t(c)), gEdit);
  }
}

namespace {
// Selected solids that are no longer live are passed over, so they do not enable a menu item.
bool AnySelected(bool bagged) {
  std::vector<int32_t> sel;
  GetSolidSelectList().GetSolidsInOrder(sel);
  for (int32_t s : sel) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && IsSolidLive(s) && (r->stashed != 0) == bagged) return true;
  }
  return false;
}
bool IsBagged(int32_t s) {
  const SolidRec* r = GetSolidRecPtr(s);
  return r && r->stashed;
}
// The handle of an icon: from 5 pixels inside its bottom-right corner to 3 outside.
Rect HandleOf(const Rect& icon) {
  return Rect{int16_t(icon.bottom - 5), int16_t(icon.right - 5), int16_t(icon.bottom + 3), int16_t(icon.right + 3)};
}
// Draws in XOR, so a second call with the same icons and grow removes the outlines. Only the
// bottom and right edges move with grow.
void XorOutlines(const std::vector<Rect>& icons, int16_t grow) {
  PenMode(patXor);
  for (const Rect& i : icons) {
    const Rect outline{i.top, i.left, int16_t(i.bottom + grow), int16_t(i.right + grow)};
    FrameRect(&outline);
    const Rect h = HandleOf(outline);
    PaintRect(&h);
  }
  PenMode(patCopy);
}
}  // namespace

void SelectShownBaggedSolids() {
  ClearSelectionForBag();
  for (int16_t r : LiveRows())
    if (IsSolidShownInBag(GetBagRowSolid(r))) SelectSolidForBag(GetBagRowSolid(r));
  RedrawAll();
}

void SelectAllButBagged() {
  ClearSelectionForBag();
  SelectAllCurrentWGGeometry();
  // Solid numbers run from 1 to SolidCount() inclusive and may include ones that are not live.
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n) && !IsBagged(n)) SelectSolidForBag(n);
  RedrawAll();
}

void DeselectBaggedSolids() {
  for (int16_t r : LiveRows()) DeselectSolidForBag(GetBagRowSolid(r));
  RedrawAll();
}

void DeselectAllButBagged() {
  std::vector<GeoRef> geo;
  // Works on a copied list, since removing entries changes the list itself.
  GetGeoSelectList().CollectAll(geo);
  for (const GeoRef& g : geo)
    if (g.type != kGeoSolid || !IsBagged(g.slot)) GetGeoSelectList().Remove(g, true);
  std::vector<int32_t> sel;
  GetSolidSelectList().GetSolidsInOrder(sel);
  for (int32_t s : sel)
    if (!IsBagged(s)) DeselectSolidForBag(s);
  RedrawAll();
}

// Runs its own mouse loop until the resize is done or given up. Every way out after the outlines
// appear draws them once more to remove them.
bool ResizeBagIcons() {
  WindowPtr w = Win();
  if (!w) return false;
  std::vector<Rect> icons;
  for (int16_t r : LiveRows())
    if (IsSolidInSelection(GetBagRowSolid(r))) icons.push_back(GetBagIconRect(r));
  if (icons.empty()) return false;
  PortScope port(w);
  XorOutlines(icons, 0);
  // The press that starts it, within 10 seconds.
  const uint32_t start = TickCount();
  // 600 ticks at 60 a second make the 10 seconds.
  while (!Button())
    if (TickCount() - start > 600) {
      XorOutlines(icons, 0);
      return false;
    }
  Point at{};
  GetMouse(&at);
  bool inHandle = false;
  for (const Rect& i : icons) {
    const Rect h = HandleOf(i);
    inHandle = inHandle || PtInRect(at, &h);
  }
  if (!inHandle) {
    XorOutlines(icons, 0);
    return false;
  }
  int16_t grow = 0;
  Point now = at;
  while (StillDown()) {
    GetMouse(&now);
    // Only vertical movement counts, and it changes both sides alike; moving up gives a negative
    // value and shrinks the outlines.
    const int16_t next = int16_t(now.v - at.v);
    if (next == grow) continue;
    // The old outlines are removed with the old grow before the value changes; otherwise they
    // would stay on screen.
    XorOutlines(icons, grow);
    grow = next;
    XorOutlines(icons, grow);
  }
  GetMouse(&now);
  XorOutlines(icons, grow);
  ResizeBagIconsBy(int16_t(now.v - at.v));
  return true;
}

void EnableBagMenuItems(MenuHandle menu) {
  if (!menu) return;
  const bool bagged = AnySelected(true), other = AnySelected(false);
  auto enable = [menu](int16_t k, bool on) {
    if (on)
      EnableMenuItem(menu, k);
    else
      DisableMenuItem(menu, k);
  };
  // These sets match the commands in DoBagMenuCommand: 2, 4 and 8 act on bagged solids, 3 and 9 on
  // the others.
  for (int16_t k : {2, 4, 8}) enable(k, bagged);
  for (int16_t k : {3, 9}) enable(k, other);
  enable(6, true);
  enable(7, true);
  CheckMenuItem(menu, 5, KeepArranged());
}

void DoBagMenuCommand(int16_t item) {
  const auto refresh = [] {
    if (const auto& h = GetBagSelectionHooks(); h.refreshPaletteButtons) h.refreshPaletteButtons();
  };
  switch (item) {
    case 1:
      SnapBagIcons();
      PlaceStrayBagIcons();
      Invalidate();
      break;
    case 2:
      // The new icon size is stored only when a resize was really carried out.
      if (ResizeBagIcons()) StoreBagDefaults();
      break;
    case 3: BagSelectedSolids(false); break;
    case 4: UnbagSelectedSolids(); break;
    case 5: {
      const bool on = !KeepArranged();
      int16_t rect[4];
      // The icon rectangle is read before CreateBagGrid and written back after it, so the icon
      // size is the same on both sides of the switch. The window's own grid sees the new flag
      // through its tag at the next Grid() call.
      GetBagGridIconRect(rect);
      CreateBagGrid(on);
      SetBagGridIconRect(rect);
      if (on) {
        // Switched on: every icon takes a cell again.
        Grid().ClearAll();
        for (int16_t r : LiveRows()) PlaceBagIcon(GetBagRowSolid(r));
        SnapBagIcons();
      }
      StoreBagDefaults();
      break;
    }
    case 6: SelectShownBaggedSolids(); refresh(); break;
    case 7: SelectAllButBagged(); refresh(); break;
    case 8: DeselectBaggedSolids(); refresh(); break;
    case 9: DeselectAllButBagged(); refresh(); break;
    default: break;
  }
}

void InstallBodyBagWindow() {
  // Starts from the hooks already set and replaces only the window's own, so those given by others
  // stay in place.
  BodyBagViewHooks h = GetBodyBagViewHooks();
  // A row that comes while the window is open (a part opened, a solid bagged) takes its
  // stored place when that cell is free, else a free cell.
  h.drawRow = [](int16_t row, bool) {
    if (!Win() || Plugin() || !IsBagRowLive(row)) return;
    const int32_t s = GetBagRowSolid(row);
    // A row that already has a cell is not placed again, so a redraw does not move its icon.
    if (CellOf(row).v < 0 && !Empty(Thumb(s))) PlaceBagIcon(s);
    DrawBagRow(row);
  };
  h.freeGridCell = [](int16_t row) {
    // Uses the pointer directly, because Grid() would create a grid just to remove a row from it.
    if (gGrid) gGrid->RemoveOccupant(row);
  };
  h.eraseIcon = EraseBagIcon;
  h.endNameEdit = [](int16_t row) {
    if (gEdit && gRenameRow == row) EndBagRename();
  };
  h.nameEditing = IsBagRenaming;
  h.windowOpen = [](bool collapsedCounts) {
    WindowPtr w = Win();
    return w && (!collapsedCounts || w->visible);
  };
  h.openWindow = [] {
    // An open window is used again and prepared anew; a dialog is created only when there is none.
    if (Win() || NewDlogWindow(kBagDialog, kBagWindowNumber)) PrepareBagWindow();
  };
  h.closeWindow = CloseBagWindow;
  h.redrawWindow = Invalidate;
  // -1 scrolls back to the top, -2 puts the bars on the origin, 0 recomputes the content; a
  // solid number grows the content by that solid's icon.
  h.adjustScrollBar = [](int32_t rescroll) {
    if (!Win() || Plugin()) return;
    // A positive value is a solid number and is turned into its row here, since the scroll code
    // asks bagItemRect by row.
    const int16_t row = rescroll > 0 ? FindBaggedSolid(rescroll) : int16_t(0);
    if (row > 0)
      AdjustScrollBar(kBagWindowNumber, 0, row, true);
    else
      AdjustScrollBar(kBagWindowNumber, 0, int16_t(rescroll < -2 ? 0 : rescroll), false);
    Invalidate();
  };
  h.resetScrollOrigin = [] {
    gRememberedV = 0;
    if (Win()) AdjustScrollBar(kBagWindowNumber, 0, -1, false);
  };
  SetBodyBagViewHooks(h);
  // The bag's canvas for its scroll bars, in the icons' stored coordinates; the history window's
  // set stays with whoever gave it (installed twice, the hooks do not come round to themselves).
  SolidScrollHooks s = GetSolidScrollHooks();
  if (s.contentOf != BagOrEarlierContent) {
    gEarlierContent = s.contentOf;
    s.contentOf = BagOrEarlierContent;
  }
  if (s.drawWindowNow != BagOrEarlierDraw) {
    gEarlierDraw = s.drawWindowNow;
    s.drawWindowNow = BagOrEarlierDraw;
  }
  s.bagItemRect = [](int32_t row) {
    // The range is tested on the full 32-bit value before it is narrowed to a row number.
    if (row <= 0 || row > GetBagRowCount() || !IsBagRowLive(int16_t(row))) return Rect{0, 0, 0, 0};
    const Rect icon = GetBagIconRect(int16_t(row));
    Rect label = GetBagLabelRect(int16_t(row), icon, false);
    // The same 8 pixels as in GetBagContentRect, so the item's rectangle and the whole content
    // agree at the bottom.
    label.bottom = int16_t(label.bottom + 8);
    Rect all = icon;
    UnionRect(&all, &label, &all);
    const Point o = Origin();
    return Moved(all, int16_t(-o.h), int16_t(-o.v));
  };
  s.layOutBag = [] { SetBagGridBounds(Point{0, 0}); };
  s.refreshBagIcons = [] {
    if (Win()) Invalidate();
  };
  SetSolidScrollHooks(s);
}
