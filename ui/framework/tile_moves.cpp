/*
 * Scrolls tile lists, moves tiles in them, searches them and places dialogs beside their rows. A
 * tile's place is its number in the operation, tool or process store, so MoveTile renumbers store
 * entries one by one and then hands over to ScrollTileList, which redraws and tells the listeners.
 * List lengths, drawing and row rectangles come through gReach, which SetTileListReach must fill
 * first.
 */
#include "ui/framework/tile_moves.h"

#include <algorithm>

#include "document/op_utools.h"
#include "document/operations.h"
#include "document/op_setters.h"
#include "document/palette_refresh.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_table.h"
#include "ui/framework/tile_dialogs.h"
#include "ui/framework/tile_listeners.h"

namespace {

TileListReach gReach;

constexpr int32_t kOpList = 3;
constexpr int32_t kToolList = 4;
constexpr int32_t kProcessList = 5;

// One tile takes the number of another (whatever stood there is deleted by the store).
void Renumber(int32_t list, int16_t from, int16_t to) {
  if (list == kOpList)
    MoveOp(from, to);
  else if (list == kToolList)
    MoveTool(from, to);
  else if (list == kProcessList)
    MoveProcess(from, to);
}

// The highest number the store of a list holds.
int16_t StoreLast(int32_t list) {
  if (list == kOpList) return kMaxOps;
  // Tool numbers stay below kToolTableEntries, the same bound TileExists uses.
  if (list == kToolList) return int16_t(kToolTableEntries - 1);
  return kMaxProcesses;
}

// A number of the store no tile holds outside [lo, hi], to park the moving tile on; 0 when
// there is none.
int16_t ParkingNumber(int32_t list, int16_t lo, int16_t hi) {
  // The range lo to hi is left out even where it has gaps, because the shifting tiles land there.
  // An occupied number would lose its tile.
  for (int16_t n = StoreLast(list); n >= 1; --n)
    if ((n < lo || n > hi) && !TileExists(list, n)) return n;
  return 0;
}

}  // namespace

void SetTileListReach(const TileListReach& reach) { gReach = reach; }
const TileListReach& GetTileListReach() { return gReach; }

TileListState GetTileListState(int32_t list) {
  TileListState s;
  // The defaults are returned afresh, so nothing a failing state call wrote into s gets out.
  if (!gReach.state || !gReach.state(list, &s)) return TileListState{0, 1, 0};
  return s;
}

bool TileExists(int32_t list, int16_t tile) {
  if (tile < 1) return false;
  switch (list) {
    case kOpList: return tile <= kMaxOps && GetOpStatus(tile) != 0;
    case kToolList: return tile < kToolTableEntries && GetToolTableStatus(tile) != 0;
    case kProcessList: return tile <= kMaxProcesses && GetProcessStatus(tile) != 0;
    default: return false;
  }
}

void ScrollTileList(int32_t list, int16_t tile) {
  const TileListState s = GetTileListState(list);
  if (tile < 1) tile = 1;
  int16_t first = tile;
  // With 20 tiles and 8 rows the last page starts at 13: tile 15 gives first 13, tile 5 stays 5.
  // With 3 tiles the result is -4, which is raised to 1 below.
  const int32_t lastPage = int32_t(s.length) - s.visibleRows + 1;
  if (first > lastPage) first = int16_t(std::max<int32_t>(lastPage, 1));
  if (gReach.setFirstVisible) gReach.setFirstVisible(list, first);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (gReach.drawTileList) gReach.drawTileList(list);
  if (gReach.drawTileListNeighbours) gReach.drawTileListNeighbours(list);
  // The port is put back before the listeners run, so they never see the one the drawing left
  // behind.
  SetPort(saved);
  NotifySelectionListeners(ListKindToNotifyCode(list), 4, tile, first, nullptr);
}

void MoveTile(int32_t list, int16_t from, int16_t to) {
  const TileListState s = GetTileListState(list);
  // The upper bound is at least 1 even for an empty list, since std::clamp needs it no lower than
  // the lower bound.
  to = std::clamp<int16_t>(to, 1, std::max<int16_t>(s.length, 1));
  if (from >= 1 && from <= s.length && from != to && TileExists(list, from)) {
    // The tile waits on a free number while the tiles between step into the gap it leaves.
    const int16_t lo = std::min(from, to), hi = std::max(from, to);
    const int16_t park = ParkingNumber(list, lo, hi);
    if (park > 0) {
      // From 2 to 5 with 200 free: 2 goes to 200, then 3 to 2, 4 to 3, 5 to 4, and last 200 to 5.
      // Each step fills the number just vacated; in another order a tile would be overwritten.
      Renumber(list, from, park);
      if (from < to)
        for (int16_t n = int16_t(from + 1); n <= to; ++n) Renumber(list, n, int16_t(n - 1));
      else
        for (int16_t n = int16_t(from - 1); n >= to; --n) Renumber(list, n, int16_t(n + 1));
      Renumber(list, park, to);
    }
  }
  // This also runs when from equals to, so such a call still scrolls to the tile.
  ScrollTileList(list, to);
  TileMoveToFollow(list, to);
  if (list == kOpList) {
    InitOpUTools(to);
    UpdateSyncWindow();
  }
}

int16_t FindLastTile(int32_t list) {
  const TileListState s = GetTileListState(list);
  for (int16_t n = s.length; n >= 1; --n)
    if (TileExists(list, n)) return n;
  return 1;
}

int16_t FindOpTileByTool(int32_t list, int32_t tool) {
  const TileListState s = GetTileListState(list);
  // With first visible 4 the shown operation is 6: the search takes 7 up to kMaxOps, then 1 to 5.
  // Operation 6 itself is not tested, so a tool used only there gives -1.
  const int16_t shown = int16_t(s.firstVisible + 2);  // row 3
  auto uses = [tool](int16_t op) { return GetOpStatus(op) != 0 && int32_t(GetOpTool(op)) == tool; };
  for (int16_t op = int16_t(shown + 1); op <= kMaxOps && op > shown; ++op)
    if (uses(op)) return op;
  for (int16_t op = 1; op < shown && op <= kMaxOps; ++op)
    if (uses(op)) return op;
  return -1;
}

Point DialogPlaceNearTile(int32_t listWindow, int16_t row, Point rowTopLeft, int16_t rowRight,
                          int16_t dialogWidth) {
  Point p = rowTopLeft;
  switch (listWindow) {
    // The dialog goes left of the row with a gap of 18: row left 500 and width 300 give 182.
    case kOpList: p.h = int16_t(rowTopLeft.h - dialogWidth - 18); break;
    case kToolList:
    case kProcessList:
      // The row's right edge stays in the list window's own coordinates, as the lists have
      // always placed their dialogs.
      p.h = int16_t(rowRight + 8);
      if (row == 1) p.v = int16_t(p.v + 22);
      if (row == 3) p.v = int16_t(p.v + 4);
      break;
    default: break;
  }
  return p;
}

void PlaceDialogNearTile(int16_t dialogWindow, int32_t listWindow, int16_t row) {
  WindowPtr dialog = GetWindowOfNumber(dialogWindow);
  WindowPtr listWin = GetWindowOfNumber(int16_t(listWindow));
  if (!dialog) return;
  Rect r{};
  // Without a row rectangle the dialog keeps its place but is still brought to the front and
  // shown.
  if (listWin && gReach.rowRect && gReach.rowRect(listWindow, row, &r)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // LocalToGlobal converts from the current port, so the list window must be the port for this
    // call.
    SetPort(listWin);
    // A Point holds the vertical coordinate first, hence top before left.
    Point tl{r.top, r.left};
    LocalToGlobal(&tl);
    SetPort(saved);
    const Rect bounds = dialog->portRect;
    const Point at = DialogPlaceNearTile(listWindow, row, tl, r.right, int16_t(bounds.right - bounds.left));
    MoveWindow(dialog, at.h, at.v, true);
  }
  SelectWindow(dialog);
  ShowWindow(dialog);
}
