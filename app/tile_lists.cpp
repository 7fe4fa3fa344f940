/*
 * Runs selection, scrolling and redrawing for the operations, tools and processes lists with one
 * set of routines over a TileList record per window. The record holds the scroll position and item
 * range, while selection bytes and anchors stay in the document's stores, which Flags, SetFlags,
 * Anchor and SetAnchor choose by window number. A click passes through ClickTileRow to SelectTile,
 * which changes the bytes, tells the selection listeners and redraws through InvalTile. Drawing
 * and effects outside the lists go through gHooks, where an empty hook means that step is skipped.
 * Tile indices start at 1, and a negative anchor means there is none.
 */
#include "app/tile_lists.h"

#include "app/globals.h"
#include "app/offscreen_ports.h"
#include "app/tile_titles.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/cur_op_refresh.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/framework/tile_dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kOpWindow = 3;
constexpr int32_t kToolWindow = 4;
constexpr int32_t kProcessWindow = 5;
constexpr int16_t kOpTiles = 16000;
constexpr int16_t kToolTiles = 999;
constexpr int16_t kProcessTiles = 99;

// Replaced as a whole by SetTileListHooks, so a caller that changes one hook has to start from
// GetTileListHooks. ResetTileListRecords leaves the hooks in place.
TileListHooks gHooks;

// The process list's refresh: the open dialog of the current process retitled, and the hole
// groups brought up to date so that a selected hole feature's groups show. A part without hole
// features has no groups to refresh, and the display is left as it is.
void RefreshProcessList(int16_t index) {
  RetitleProcessDialog(index);
  if (LastValidHole() > 0) RefreshHoleGroupDisplay();
}

struct Lists {
  TileList ops, tools, processes;
  Lists() { Reset(); }
  void Reset() {
    // Assigning a fresh record also returns the scroll position, item range and edge ports to
    // their defaults; the lines after it set what differs per list.
    ops = TileList{};
    ops.window = kOpWindow;
    ops.count = kOpTiles;
    ops.exists = GetOpStatus;
    ops.move = MoveOp;
    // The index handed in is ignored: the window is retitled for the current operation, which need
    // not be the tile that was moved.
    ops.refresh = [](int16_t) { RetitleUtilityWindowForOp(GetCurrentOp()); };
    tools = TileList{};
    tools.window = kToolWindow;
    tools.count = kToolTiles;
    tools.exists = [](int16_t i) { return GetToolStatus(i); };
    tools.move = [](int16_t from, int16_t to) { MoveTool(from, to); };
    tools.refresh = [](int16_t) { UpdateCurToolFromSel(); };
    processes = TileList{};
    processes.window = kProcessWindow;
    processes.count = kProcessTiles;
    processes.exists = GetProcessStatus;
    processes.move = MoveProcess;
    processes.refresh = RefreshProcessList;
  }
};
// Built on the first call, so the records do not depend on the order in which static objects of
// different source files are initialised.
Lists& L() {
  static Lists lists;
  return lists;
}

// Lowest selected tool index as of the last UpdateCurToolFromSel, 0 when no tool is selected.
// gCurToolValues belongs to this same index.
int32_t gCurTool = 0;
CurToolValues gCurToolValues;
// Front work window at the last FrameActiveListWindow that got past its change test. It may be a
// window that is no list, and -1 makes the next call count as a change.
int32_t gLastActiveSeen = -1;
// List that last got the active frame. It is kept while some other kind of window is in front, so
// that its frame can still be taken back when another list becomes active.
int32_t gFramedList = -1;

bool IsOps(const TileList& l) { return l.window == kOpWindow; }
bool IsTools(const TileList& l) { return l.window == kToolWindow; }

bool InList(const TileList& l, int16_t i) { return i >= 1 && i <= l.count; }

// Only the three lists keep selection bytes in a store; the tiles of any other window (the CAM
// palette's kind tiles, window 13) have none, so their drag marks never land on a process.
uint8_t Flags(const TileList& l, int16_t i) {
  // An index outside the list reads as unselected, so callers may ask without a range test of
  // their own.
  if (!InList(l, i)) return 0;
  if (IsOps(l)) return GetOpTileFlags(i);
  if (IsTools(l)) return GetToolListFlags(i);
  return l.window == kProcessWindow ? GetProcessFlag(i) : 0;
}

// Replaces the whole byte, so a caller that changes one bit must merge it with Flags first. It
// neither tells the listeners nor draws; Deselect and SelectAsRangeMember do all three.
void SetFlags(const TileList& l, int16_t i, uint8_t f) {
  if (!InList(l, i)) return;
  if (IsOps(l))
    SetOpTileFlags(i, f);
  else if (IsTools(l))
    SetToolListFlags(i, f);
  else if (l.window == kProcessWindow)
    SetProcessFlag(i, f);
}

// The anchor is the fixed end of a range selection: extending moves the other end and leaves the
// anchor where it is.
int16_t Anchor(const TileList& l) {
  if (IsOps(l)) return GetOpTileAnchor();
  if (IsTools(l)) return int16_t(AnchorToolNumber());
  return GetProcessAnchor();
}

void SetAnchor(TileList& l, int16_t a) {
  if (IsOps(l))
    SetOpTileAnchor(a);
  else if (IsTools(l))
    SetAnchorToolNumber(a);
  else
    SetProcessAnchor(a);
}

bool Selected(const TileList& l, int16_t i) { return (Flags(l, i) & kTileSelected) != 0; }
// A range member belongs to the run that grows from the anchor. A later extension may drop range
// members that fall outside it, while tiles selected without this bit stay selected.
bool RangeMember(const TileList& l, int16_t i) { return (Flags(l, i) & kTileRangeMember) != 0; }

// Code 0 reports a selection change and expects no answer, hence the null pointer; DrawTileMarker
// uses code 7 with a pointer to get a colour back.
void Tell(const TileList& l, int16_t i, bool on) {
  NotifySelectionListeners(ListKindToNotifyCode(l.window), 0, i, on ? 1 : 0, nullptr);
}

// One tile's state changes: told to the listeners and drawn.
void Deselect(const TileList& l, int16_t i) {
  // Both bits go together: a tile left as a range member while unselected could be picked as the
  // next anchor by SelectTile.
  SetFlags(l, i, uint8_t(Flags(l, i) & ~(kTileSelected | kTileRangeMember)));
  Tell(l, i, false);
  InvalTile(l, i, false, false);
}

void SelectAsRangeMember(const TileList& l, int16_t i) {
  SetFlags(l, i, uint8_t(Flags(l, i) | kTileSelected | kTileRangeMember));
  Tell(l, i, true);
  InvalTile(l, i, false, true);
}

void UpdateDeleteButton() {
  if (GetWindowTableHooks().updateDeleteButton) GetWindowTableHooks().updateDeleteButton();
}

int32_t DrawNeighbours(const TileList& l) {
  return gHooks.drawTileListNeighbours ? gHooks.drawTileListNeighbours(l.window) : 0;
}

WindowPtr ListWindow(const TileList& l) { return GetWindowOfNumber(int16_t(l.window)); }

// The processes list has no current item to work out from its selection, so nothing happens for
// it.
void RefreshCurrent(const TileList& l) {
  if (IsOps(l))
    UpdateCurOpFromSel();
  else if (IsTools(l))
    UpdateCurToolFromSel();
}

void CloseUtilMarkers() {
  const WindowHelperHooks& h = GetWindowHelperHooks();
  if (h.callDlogModule) h.callDlogModule(3, 2, -1, 0);
}

// After a page: the content but a 20-pixel band at top and bottom is drawn again.
void RedrawAfterPage(TileList& l) {
  if (WindowPtr w = ListWindow(l)) {
    // A copy is shrunk, so the window's own port rectangle stays as it is.
    Rect r = w->portRect;
    r.top = int16_t(r.top + 20);
    r.bottom = int16_t(r.bottom - 20);
    InvalWindowRect(w, &r);
  }
  if (gHooks.pumpUpdate) gHooks.pumpUpdate();
  FrameActiveListWindow(false);
  if (gHooks.drawTileList) gHooks.drawTileList(l.window);
  DrawNeighbours(l);
}

// One row of scrolling: 17 steps of 2 pixels, the strip left behind filled from the edge tile.
void ScrollOneRow(TileList& l, const Rect& listRect, const Rect& edge, bool down) {
  WindowPtr w = ListWindow(l);
  // Without a window the scroll position is left alone too, because firstVisible changes only
  // after the pixels have moved.
  if (!w) return;
  // In native mode no edge image is copied during the scroll; the uncovered row is invalidated and
  // the list drawn once at the end.
  const bool native = ZMKXGetNativeMode();
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // Entry 0 is the image for the top edge, entry 1 for the bottom edge. A number outside the port
  // table gives a null port, and the rows then scroll without an edge image.
  const int32_t portIndex = l.edgePorts[down ? 1 : 0];
  CGrafPtr edgePort = portIndex >= 0 && portIndex < kPaletteOffscreenPortCount
                          ? gPaletteOffscreenPorts[portIndex].port
                          : nullptr;
  // 17 steps of 2 pixels make 34, the distance from one tile to the next, so the rows end exactly
  // one place further.
  for (int step = 1; step <= 17; ++step) {
    RgnHandle strip = NewRgn();
    ScrollRect(&listRect, 0, int16_t(down ? -2 : 2), strip);
    if (!native && edgePort) {
      // The part of the edge tile that has come into view so far.
      const int16_t shown = int16_t(2 * step);
      const int16_t edgeHeight = int16_t(edge.bottom - edge.top);
      Rect src = edgePort->portRect;
      Rect dst = listRect;
      // At step 5 scrolling down, shown is 10: the top 10 rows of the edge image go to the bottom
      // 10 rows of the list. Scrolling up, its bottom 10 rows go to the top of the list. The clamp
      // to edgeHeight keeps the source from growing past the edge tile.
      if (down) {
        src.bottom = int16_t(std::min<int32_t>(src.top + shown, src.top + edgeHeight));
        dst.top = int16_t(dst.bottom - (src.bottom - src.top));
      } else {
        src.top = int16_t(std::max<int32_t>(src.bottom - shown, src.bottom - edgeHeight));
        dst.bottom = int16_t(dst.top + (src.bottom - src.top));
      }
      // The width follows the source, so the image is copied without horizontal scaling.
      dst.right = int16_t(dst.left + (src.right - src.left));
      // The image keeps its own colours, whatever the window's pen colours are.
      CopyBitsAsIs(GetPortBitMapForCopyBits(edgePort), GetPortBitMapForCopyBits(w), &src, &dst, nullptr);
    }
    DisposeRgn(strip);
  }
  SetPort(saved);
  // Moved before the neighbours and the native row are drawn, since index and item conversions
  // depend on firstVisible.
  l.firstVisible = int16_t(l.firstVisible + (down ? 1 : -1));
  DrawNeighbours(l);
  if (native) {
    Rect row = listRect;
    if (down)
      row.top = int16_t(row.bottom - kTileRowHeight);
    else
      row.bottom = int16_t(row.top + kTileRowHeight);
    InvalWindowRect(w, &row);
    if (gHooks.drawTileList) gHooks.drawTileList(l.window);
  }
}

// Builds a region from a start point and relative {h, v} moves; the caller must dispose of it.
// Points are joined in the order given, and no edge is added from the last back to the first.
RgnHandle PolygonRgn(int16_t h, int16_t v, const int16_t (*moves)[2], int count) {
  RgnHandle rgn = NewRgn();
  std::vector<Point> pts;
  pts.push_back(Point{v, h});
  for (int i = 0; i < count; ++i) {
    h = int16_t(h + moves[i][0]);
    v = int16_t(v + moves[i][1]);
    pts.push_back(Point{v, h});
  }
  // Scan-convert: for each pixel row, the spans inside the closed polygon (even-odd rule).
  int16_t top = pts[0].v, bottom = pts[0].v;
  for (const Point& p : pts) {
    top = std::min(top, p.v);
    bottom = std::max(bottom, p.v);
  }
  RgnHandle row = NewRgn();
  for (int16_t y = top; y < bottom; ++y) {
    // Vertices have whole coordinates, so sampling at the middle of a row never meets one and no
    // corner is counted twice. For row 3 of the MakeTileTabRgn shape yc is 3.5: the slanted edge
    // from (-10, 7) to (-3, 0) crosses at -6.5 and the right side at 0, which gives the span -7 to
    // 0.
    const double yc = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const Point a = pts[i], b = pts[i + 1];
      // Skips edges that do not cross this row. Horizontal edges are among them, which keeps the
      // division below from dividing by zero.
      if ((a.v <= yc) == (b.v <= yc)) continue;
      xs.push_back(a.h + (yc - a.v) * (b.h - a.h) / double(b.v - a.v));
    }
    // Edges come in path order, but the even-odd pairing needs the crossings from left to right.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      SetRectRgn(row, int16_t(std::lround(xs[i])), y, int16_t(std::lround(xs[i + 1])), int16_t(y + 1));
      UnionRgn(rgn, row, rgn);
    }
  }
  DisposeRgn(row);
  return rgn;
}

void CurOpRefresh() {
  if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  if (gHooks.tellPostDialogSelectedOpsChanged) gHooks.tellPostDialogSelectedOpsChanged();
  if (gHooks.refreshOpMenuItems) gHooks.refreshOpMenuItems();
  if (gHooks.showSelectedOpPaths) gHooks.showSelectedOpPaths();
}

}  // namespace

// Any number other than 4 or 5 gives the operations list, so a caller with an arbitrary window
// number has to test it first, as GetLastTileItem does.
TileList& GetTileList(int32_t window) {
  if (window == kToolWindow) return L().tools;
  if (window == kProcessWindow) return L().processes;
  return L().ops;
}

// Clears the records and the values derived from the selection, but not the selection bytes or
// anchors, which live in the document's stores.
void ResetTileListRecords() {
  L().Reset();
  gCurTool = 0;
  gCurToolValues = CurToolValues{};
  gLastActiveSeen = -1;
  gFramedList = -1;
}

void SetTileListHooks(const TileListHooks& hooks) { gHooks = hooks; }
const TileListHooks& GetTileListHooks() { return gHooks; }

uint8_t GetTileFlags(const TileList& list, int16_t index) { return Flags(list, index); }
void SetTileFlags(const TileList& list, int16_t index, uint8_t flags) { SetFlags(list, index, flags); }
int16_t GetTileAnchor(const TileList& list) { return Anchor(list); }

// Extend takes precedence over toggle. With anchor 3 and range 3 to 7, extending to 5 gives lo 3
// and hi 5: range members 6 and 7 are deselected, 3 to 5 stay and the anchor remains 3. Extending
// to 2 afterwards turns the range over to 2 to 3.
void SelectTile(TileList& l, int16_t p, bool toggle, bool extend) {
  if (!InList(l, p)) return;
  if (IsOps(l)) SetOpListInsertion(0, 0);
  const int16_t a = Anchor(l);
  if (extend && a >= 0) {
    const int16_t lo = std::min(a, p), hi = std::max(a, p);
    for (int16_t i = 1; i < lo; ++i)
      if (RangeMember(l, i)) Deselect(l, i);
    // Tiles already selected are passed over and keep their bits, so one selected outside the
    // range does not become a member and survives when the range shrinks again. Disabled tiles are
    // left out.
    for (int16_t i = lo; i <= hi; ++i)
      if (!Selected(l, i) && !IsTileDisabled(l, i)) SelectAsRangeMember(l, i);
    // The test against hi ends the loop should the 16-bit index wrap to a negative number.
    for (int16_t i = int16_t(hi + 1); i <= l.count && i > hi; ++i)
      if (RangeMember(l, i)) Deselect(l, i);
    UpdateDeleteButton();
    return;
  }
  if (extend) {
    // No anchor yet: the extension starts here, as a first click.
    SetAnchor(l, p);
    // Tiles selected earlier without an anchor stay selected; only the clicked one becomes a range
    // member.
    SetFlags(l, p, uint8_t(Flags(l, p) | kTileSelected | kTileRangeMember));
    Tell(l, p, true);
  } else if (toggle) {
    if (Selected(l, p)) {
      SetFlags(l, p, uint8_t(Flags(l, p) & ~(kTileSelected | kTileRangeMember)));
      Tell(l, p, false);
      // When the anchor itself is switched off, the lowest remaining range member takes over, or
      // -1 when none is left. Switching off another tile leaves the anchor alone.
      if (p == a) {
        int16_t next = -1;
        for (int16_t i = 1; i <= l.count; ++i)
          if (RangeMember(l, i)) {
            next = i;
            break;
          }
        SetAnchor(l, next);
      }
    } else {
      // The tile switched on starts a range of its own. Former members lose just the range bit and
      // stay selected, so there is nothing to tell or draw for them.
      for (int16_t i = 1; i <= l.count; ++i)
        if (RangeMember(l, i)) SetFlags(l, i, uint8_t(Flags(l, i) & ~kTileRangeMember));
      SetAnchor(l, p);
      SetFlags(l, p, uint8_t(Flags(l, p) | kTileSelected | kTileRangeMember));
      Tell(l, p, true);
    }
  } else if (!Selected(l, p)) {
    // A plain click on an unselected tile replaces the selection. On a tile already selected this
    // branch is not entered, so a multiple selection survives the click.
    for (int16_t i = 1; i <= l.count; ++i)
      if (Selected(l, i)) Deselect(l, i);
    SetAnchor(l, p);
    SetFlags(l, p, uint8_t(Flags(l, p) | kTileSelected | kTileRangeMember));
    Tell(l, p, true);
  }
  // Drawn after the branches, so that one redraw shows the clicked tile's final state.
  InvalTile(l, p, false, Selected(l, p));
  UpdateDeleteButton();
}

int32_t ClickTileRow(TileList& l, int16_t item, bool toggle, bool extend) {
  if (WindowPtr w = ListWindow(l)) SetPort(w);
  SelectTile(l, TileRowToIndex(l, item, false), toggle, extend);
  // An open move dialog on this list takes the clicked tile as the one it moves.
  TileMoveToRowClicked(l.window, int16_t(item - l.firstItem + 1));
  return DrawNeighbours(l);
}

// Listeners hear of each tile that was selected, and the anchor is dropped so that the next
// extension starts afresh.
void DeselectAllTiles(TileList& l) {
  for (int16_t i = 1; i <= l.count; ++i)
    if (Selected(l, i)) Deselect(l, i);
  SetAnchor(l, -1);
  UpdateDeleteButton();
  if (IsOps(l)) {
    if (gHooks.updateSyncWindow) gHooks.updateSyncWindow();
    UpdateCurOpFromSel();
  }
}

// With keep set, selections, dialogs and work windows stay, and just the tool, buttons and the
// three windows at the end are brought up to date.
void DeselectAllTileLists(bool keep) {
  if (!keep) {
    if (gPaletteToolKind != 12) ResetPaletteState();
    CloseWorkWindows(false);
    if (gHooks.closeProcessDialogs) gHooks.closeProcessDialogs();
    DeselectAllTiles(L().ops);
    DeselectAllTiles(L().tools);
    DeselectAllTiles(L().processes);
    UpdateCurOpFromSel();
    UpdateCurToolFromSel();
  }
  if (gHooks.tellInteractionTool) gHooks.tellInteractionTool(keep);
  UpdateDeleteButton();
  if (gHooks.updateRedoButton) gHooks.updateRedoButton();
  if (gHooks.updateActionsItems) gHooks.updateActionsItems();
  InvalWindow(9);
  InvalWindow(2);
  InvalWindow(121);
}

// Leaves drawingFlag set; EndTileListRedraw is the counterpart that clears it. The -1 values stand
// for no hit tile and no marks.
int32_t ResetTileList(TileList& l) {
  l.drawingFlag = 1;
  l.firstVisible = 1;
  l.hitTile = -1;
  l.drawMarks[0] = l.drawMarks[1] = -1;
  l.drawMark3 = -1;
  return DrawNeighbours(l);
}

void EndTileListRedraw(TileList& l) { l.drawingFlag = 0; }

// Without rowFlag the number is a dialog item, with it a row counted from 1. With firstItem 3 and
// firstVisible 10, item 5 and row 3 both give index 12. The result is not checked against the
// list's count.
int16_t TileRowToIndex(const TileList& l, int16_t number, bool rowFlag) {
  return rowFlag ? int16_t(number + l.firstVisible - 1) : int16_t(l.firstVisible + number - l.firstItem);
}

// Inverse of TileRowToIndex for the same rowFlag. A tile scrolled out of view gives a number
// outside the visible rows or items, which the caller must test.
int16_t TileIndexToRow(const TileList& l, int16_t index, bool rowFlag) {
  return rowFlag ? int16_t(index - l.firstVisible + 1) : int16_t(l.firstItem + index - l.firstVisible);
}

// With regionFlag the tile's region is invalidated for a later update, and selected is not used.
// Otherwise the tile is drawn at once through the hook with the state passed in, not the stored
// one. Nothing happens in silent mode or without a window.
void InvalTile(const TileList& l, int16_t index, bool regionFlag, bool selected) {
  WindowPtr w = ListWindow(l);
  if (qvi_GetSilent() != 0 || !w) return;
  if (regionFlag) {
    const int16_t row = TileIndexToRow(l, index, true);
    // Rows count from 1 but regions from 0, hence row - 1 below.
    if (row < 1 || row > kTileRowRegions) return;
    RgnHandle rgn = GetTileRegionB(row - 1);
    if (!rgn) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // InvalRgn works on the current port, so the list's window has to be current during the call.
    SetPort(w);
    InvalRgn(rgn);
    SetPort(saved);
    return;
  }
  const int16_t item = TileIndexToRow(l, index, false);
  if (item < l.firstItem || item > l.lastItem) return;
  if (gHooks.drawTile) gHooks.drawTile(l.window, index, item, selected, IsTileDisabled(l, index));
}

// A list without a tileAllowed callback has no disabled tiles.
bool IsTileDisabled(const TileList& l, int16_t index) {
  return l.tileAllowed && l.tileAllowed(index) == 0;
}

// False for tools and processes, so FindTileMarker finds no marker in those lists.
bool IsTileValid(const TileList& l, int16_t index) {
  return IsOps(l) && index >= 1 && index <= kMaxOps && GetOpStatus(index) != 0;
}

void PageTileListDown(TileList& l) {
  // Highest first tile that still fills the page. With 99 tiles and a page of 10 it is 90: paging
  // from 85 stops at 90 rather than 95 and shows 90 to 99. A list no longer than its page gives 1
  // or less and does not move.
  const int32_t last = int32_t(l.count) - l.pageSize + 1;
  if (l.firstVisible >= last) return;
  l.firstVisible = int16_t(std::min<int32_t>(l.firstVisible + l.pageSize, last));
  RedrawAfterPage(l);
}

void PageTileListUp(TileList& l) {
  if (l.firstVisible < 2) return;
  // Paging up from tile 4 with a page of 10 would give -6 and stops at 1.
  l.firstVisible = int16_t(std::max<int32_t>(l.firstVisible - l.pageSize, 1));
  RedrawAfterPage(l);
}

void ScrollTileListDown(TileList& l, const Rect& listRect, const Rect&, const Rect& bottomEdge) {
  if (l.firstVisible >= int32_t(l.count) - l.pageSize + 1) return;
  ScrollOneRow(l, listRect, bottomEdge, true);
}

void ScrollTileListUp(TileList& l, const Rect& listRect, const Rect& topEdge, const Rect&) {
  if (l.firstVisible < 2) return;
  ScrollOneRow(l, listRect, topEdge, false);
}

namespace {

// Select-all over the indices that exist: a new range starts at the first one selected when
// there is no anchor yet; the others join the selection but not the range.
template <typename Exists>
void SelectAllOf(TileList& l, Exists exists) {
  for (int16_t i = 1; i <= l.count; ++i) {
    if (!exists(i) || Selected(l, i)) continue;
    uint8_t f = uint8_t(Flags(l, i) | kTileSelected);
    // Asked again for each tile: once the first one has become the anchor, the rest take the other
    // branch. Tiles that were already selected are skipped above and keep their range bit.
    if (Anchor(l) < 0) {
      f = uint8_t(f | kTileRangeMember);
      SetAnchor(l, i);
    } else {
      f = uint8_t(f & ~kTileRangeMember);
    }
    SetFlags(l, i, f);
    Tell(l, i, true);
    InvalTile(l, i, false, true);
  }
}

}  // namespace

void SelectAllOpTiles() {
  SetOpListInsertion(0, 0);
  SelectAllOf(L().ops, [](int16_t i) { return GetOpStatus(i) != 0; });
  UpdateCurOpFromSel();
  DrawNeighbours(L().ops);
  if (gHooks.updateSyncWindow) gHooks.updateSyncWindow();
}

void SelectAllToolTiles() {
  SelectAllOf(L().tools, [](int16_t i) { return GetToolTableStatus(i) != 0; });
  UpdateCurToolFromSel();
  DrawNeighbours(L().tools);
}

void SelectAllProcessTiles() {
  SelectAllOf(L().processes, [](int16_t i) { return GetProcessStatus(i) != 0; });
  DrawNeighbours(L().processes);
}

void SelectAllInFrontList() {
  switch (gFrontWorkWindow) {
    case kOpWindow: SelectAllOpTiles(); break;
    case kToolWindow: SelectAllToolTiles(); break;
    case kProcessWindow: SelectAllProcessTiles(); break;
    case 52:
    case 57:
    case 211:
      if (gHooks.selectAllDialogListRows) gHooks.selectAllDialogListRows(gFrontWorkWindow, true);
      break;
    case 201:
      if (gHooks.syncWindowSelectAll) gHooks.syncWindowSelectAll();
      break;
    default:
      if (gHooks.selectAllGeometry) gHooks.selectAllGeometry();
      break;
  }
  UpdateDeleteButton();
}

void DeselectAllInFrontList() {
  switch (gFrontWorkWindow) {
    case 52:
    case 57:
    case 211:
      if (gHooks.selectAllDialogListRows) gHooks.selectAllDialogListRows(gFrontWorkWindow, false);
      break;
    // The tile lists keep their selection here, and just the buttons are refreshed;
    // DeselectAllTiles is what clears a list.
    case kOpWindow:
    case kToolWindow:
    case kProcessWindow: break;
    default:
      if (gHooks.deselectAllGeometry) gHooks.deselectAllGeometry(true);
      break;
  }
  UpdateDeleteButton();
  if (gHooks.updateTransformButton) gHooks.updateTransformButton();
}

// Registers the callback through which a change of the current operation reaches the palette, post
// dialog, menu and path hooks.
void InstallCurOpRefresh() { SetCurOpRefresh(CurOpRefresh); }

void UpdateCurToolFromSel() {
  int32_t tool = 0;
  for (int16_t i = 1; i <= L().tools.count && i < 1000; ++i)
    if (Selected(L().tools, i)) {
      tool = i;
      break;
    }
  // The values below are read again only when the lowest selected index changes.
  if (tool == gCurTool) return;
  gCurTool = tool;
  CurToolValues v;
  // For any other tool, and for none, v keeps its defaults, so values of the previous tool do not
  // linger.
  if (tool > 0 && GetToolStatus(tool) == 2 && GetToolType(tool) == 0) {
    v.mill = true;
    v.radius = GetMTlRad(tool);
    const double r = GetMTlCornerRad(tool);
    v.flatRadius = v.radius - r;
    const double tol = UnitTolerance();
    // True when the corner radius is neither zero nor the full radius, within tolerance. Radius 10
    // with corner 2 gives flat radius 8 and a bull nose; corner 0 (flat 10) and corner 10 (flat 0)
    // do not count as one.
    v.bullNose = std::fabs(r) > tol && std::fabs(r - v.radius) > tol;
  }
  gCurToolValues = v;
}

int32_t GetCurToolFromSel() { return gCurTool; }
const CurToolValues& GetCurToolValues() { return gCurToolValues; }

int16_t FindFirstSelectedOpTile() {
  const TileList& l = L().ops;
  for (int16_t i = 1; i <= l.count; ++i)
    if (Selected(l, i)) return i;
  return -1;
}

int16_t GetLastTileItem(int32_t window) {
  if (window < kOpWindow || window > kProcessWindow) return 0;
  return GetTileList(window).lastItem;
}

void FrameActiveListWindow(bool force) {
  // A closed active window is replaced first, so that its replacement counts as a change.
  if (!GetWindowOfNumber(int16_t(gFrontWorkWindow))) gFrontWorkWindow = FindFrontWorkWindow();
  if (!force && gFrontWorkWindow == gLastActiveSeen) return;
  gLastActiveSeen = gFrontWorkWindow;
  const int32_t active = gFrontWorkWindow;
  // Another kind of window in front changes no frame and leaves gFramedList as it is. If list 3
  // was framed, window 52 comes forward and then list 4, list 4 gets colour 12 and list 3 goes
  // back to 22.
  if (active < kOpWindow || active > kProcessWindow) return;
  auto frame = [](int32_t n, int16_t colour) { FrameWindowPort(int16_t(n), colour); };
  frame(active, 12);  // the selection blue marks the active list
  if (!force && gFramedList != active && gFramedList >= kOpWindow && gFramedList <= kProcessWindow)
    frame(gFramedList, 22);
  gFramedList = active;
}

int32_t FramedListWindow() { return gFramedList; }

// Returns whether the point lies in a row region, and out receives the region's index from 0. With
// extend the selection is kept, and move also moves the selected tiles; with keep it is a mere hit
// test; otherwise a hit clears the list's selection.
bool HitTileRowRegion(TileList& l, Point pt, bool move, bool extend, bool keep, int16_t* out) {
  int16_t hit = -1;
  for (int i = 0; i < kTileRowRegions; ++i) {
    RgnHandle rgn = GetTileRegionB(i);
    if (rgn && PtInRgn(pt, rgn)) {
      hit = int16_t(i);
      break;
    }
  }
  if (hit < 0) return false;
  if (out) *out = hit;
  if (extend) {
    if (move) {
      if (gHooks.moveSelectedTiles)
        gHooks.moveSelectedTiles(l.window, TileRowToIndex(l, int16_t(hit + 1), false));
      RefreshCurrent(l);
    }
    return true;
  }
  if (keep) return true;
  DeselectAllTiles(l);
  RefreshCurrent(l);
  DrawNeighbours(l);
  CloseUtilMarkers();
  if (IsOps(l) && gHooks.markOpListRow) gHooks.markOpListRow(hit);
  return true;
}

// On a hit the tile index is left in hitTile; on a miss hitTile keeps its earlier value.
bool FindTileMarker(TileList& l, Point pt) {
  for (int16_t row = 1; row <= kTileMarkerRegions; ++row) {
    const int16_t index = TileRowToIndex(l, row, true);
    if (!IsTileValid(l, index)) continue;
    RgnHandle rgn = GetTileRegionA(row - 1);
    if (rgn && PtInRgn(pt, rgn)) {
      l.hitTile = index;
      return true;
    }
  }
  return false;
}

void DrawTileMarker(TileList& l, int16_t row, int16_t index, int32_t value) {
  // The colour comes back through the extra pointer: the last listener that writes one wins.
  int32_t colour = -1;
  NotifySelectionListeners(ListKindToNotifyCode(l.window), 7, index, value, &colour);
  // Still -1 means no listener supplied a colour: no marker is painted, but the text is drawn all
  // the same.
  if (colour != -1) {
    RgnHandle rgn = MakeTileMarkerRgn(row);
    PaintRgnColour(rgn, colour);
    DisposeRgn(rgn);
  }
  if (gHooks.drawTileText) gHooks.drawTileText(l.window, row, index);
}

void DrawTileListEdges(TileList& l) {
  Handle pic = GetResource(FourCC("PICT"), TileEdgePictID());
  if (!pic) return;
  // Keeps the picture from being purged while the ports are made, as that allocates memory.
  HNoPurge(pic);
  // Copied out of the handle, whose block may move during later allocations.
  const Rect frame = (*reinterpret_cast<PicHandle>(pic))->picFrame;
  for (int32_t port : l.edgePorts) {
    if (port < 0 || port >= kPaletteOffscreenPortCount) continue;
    OpenOffscreenPort(&gPaletteOffscreenPorts[port], &frame, true, false, false);
  }
}

// The shape is built at the origin and then shifted to its row, counted from 1; it covers columns
// 3 to 13. The caller disposes of the region.
RgnHandle MakeTileMarkerRgn(int16_t row) {
  static constexpr int16_t kMoves[][2] = {{0, 31}, {-3, 0}, {-7, -8}, {0, -15}, {7, -7}, {3, 0}};
  RgnHandle rgn = PolygonRgn(1, 0, kMoves, 6);
  OffsetRgn(rgn, 12, int16_t(kTileRowHeight * row - 14));
  return rgn;
}

// Lies left of the origin, 10 pixels wide and 32 high with its left corners cut, so the caller has
// to shift it into place and dispose of it.
RgnHandle MakeTileTabRgn() {
  static constexpr int16_t kMoves[][2] = {{0, 32}, {-3, 0}, {-7, -7}, {0, -18}, {7, -7}, {3, 0}};
  return PolygonRgn(0, 0, kMoves, 6);
}

// An arrow head 8 pixels wide and 17 high whose tip runs on as a line one pixel high, in row 8, to
// column w - 4; with w 35 the line ends at 31. The caller disposes of the region.
RgnHandle MakeTileEdgeRgn(int16_t w) {
  const int16_t kMoves[][2] = {{8, 8}, {int16_t(w - 12), 0}, {0, 1}, {int16_t(12 - w), 0}, {-8, 8}, {0, -17}};
  return PolygonRgn(0, 0, kMoves, 6);
}

int16_t TileEdgePictID() { return NeedsToolPosIDs() ? 10104 : 10004; }

void PaintRgnColour(RgnHandle rgn, int32_t colour) {
  if (!rgn) return;
  RGBColor saved{};
  GetForeColor(&saved);
  const uint32_t c = uint32_t(colour);
  // The low byte is red, the next green and the third blue, each moved to the high byte of a
  // 16-bit component: 0x0000FF becomes red 0xFF00 with green and blue 0.
  const RGBColor rgb{uint16_t((c & 0xFF) << 8), uint16_t(((c >> 8) & 0xFF) << 8),
                     uint16_t(((c >> 16) & 0xFF) << 8)};
  RGBForeColor(&rgb);
  PenMode(srcCopy);
  PaintRgn(rgn);
  // The pen colour is put back, while the pen mode stays at srcCopy.
  RGBForeColor(&saved);
}
