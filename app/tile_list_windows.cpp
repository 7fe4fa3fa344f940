/*
 * Builds the three tile-list windows to fit a whole number of tiles, places them on the desk and
 * handles resizing by an edge. The tile count drives everything: setting it records it in the
 * shared counts, rebuilds the dialog items and background, and then sets up the list record. The
 * native window hook only reports where a sizing edge lies; the drag comes through the registered
 * grow handler, which turns the new height back into a count. A list's wrapper must be attached
 * before its edge can be dragged.
 */
#include "app/tile_list_windows.h"

#include <algorithm>
#include <cstdlib>

#include "app/event_pending.h"
#include "app/offscreen_ports.h"
#include "app/tile_list_palettes.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/window_helpers.h"
#include "machine/def/mach_queries.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "plugins/script/script_player.h"
#include "services/log.h"
#include "services/port_utils.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/pictures/bitmap_pictures.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/uistate/ui_state.h"

namespace {

constexpr int16_t kOpsWindow = 3;
constexpr int16_t kToolsWindow = 4;
constexpr int16_t kProcessWindow = 5;
constexpr int16_t kActionsWindow = 2;
constexpr int16_t kTrashWindow = 8;
constexpr int16_t kTemplatePict = 10003;
constexpr int16_t kTemplatePosPict = 10103;
// A window's rectangles are 16-bit: no more tiles than keep its height there.
constexpr int16_t kMaxBuiltTiles = 900;
constexpr int16_t kEdgeRows = 4;

// For the life of the process: the wrappers are never destroyed after the native layer's state.
CTileListCtrl* const gCtrls = new CTileListCtrl[3];
PicHandle gBackgrounds[3] = {nullptr, nullptr, nullptr};
void* NativeHandleOf(WindowPtr w) { return reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(w)); }

void* (*gNativeHandleOf)(WindowPtr) = &NativeHandleOf;

// Any other number falls into slot 0 with the operation list, so TrackTileListEdge checks that the
// wrapper's window is the one it was asked about.
int Slot(int32_t window) { return window == kToolsWindow ? 1 : window == kProcessWindow ? 2 : 0; }

int16_t TileWidth() { return NeedsToolPosIDs() ? 46 : 35; }

Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

int16_t PortHeight(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  return w ? int16_t(w->portRect.bottom - w->portRect.top) : int16_t(0);
}

// The desk: the main screen below the menu bar.
Rect DeskRect() {
  Rect r = (**GetMainDevice()).gdRect;
  r.top = int16_t(r.top + GetMBarHeight());
  return r;
}

// The list's background for N tiles cut from the template; null when the template is missing
// or a port cannot be had.
PicHandle MakeBackground(int16_t tiles, int16_t width, int16_t height) {
  PicHandle tmpl = GetPictFromResFiles(NeedsToolPosIDs() ? kTemplatePosPict : kTemplatePict);
  if (!tmpl || CheckPicture(tmpl) != noErr) {
    KvLogDebug("tile list background template %d missing", NeedsToolPosIDs() ? kTemplatePosPict : kTemplatePict);
    return nullptr;
  }
  const Rect f = (**tmpl).picFrame;
  const Rect frame{0, 0, int16_t(f.bottom - f.top), int16_t(f.right - f.left)};
  const Rect whole{0, 0, height, width};
  OffscreenPortRec src{true, nullptr};
  OffscreenPortRec dst{true, nullptr};
  PicHandle made = nullptr;
  if (OpenOffscreenPort(&src, &frame, true, true, false) == noErr &&
      OpenOffscreenPort(&dst, &whole, true, true, false) == noErr) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(src.port));
    DrawPicture(tmpl, &frame);
    SetPort(saved);
    auto copyRows = [&](int16_t fromTop, int16_t fromBottom, int32_t toTop) {
      const Rect s{fromTop, frame.left, fromBottom, frame.right};
      const Rect d{int16_t(toTop), frame.left, int16_t(toTop + fromBottom - fromTop), frame.right};
      CopyBitsNormColors(reinterpret_cast<GrafPtr>(src.port), reinterpret_cast<GrafPtr>(dst.port), &s, &d, srcCopy,
                         nullptr);
    };
    // For 3 tiles the bands land at rows 20, 54 and 88, and the bottom cap at 122. Its 19 rows end
    // at 141, the height TileListHeight gives. The top cap reaches into row 20, which the first
    // band then covers, so the cap goes first.
    copyRows(2, 21, 2);  // top cap
    for (int16_t i = 0; i < tiles; ++i) copyRows(20, 54, 20 + kTileListTilePitch * i);
    copyRows(224, 243, 20 + kTileListTilePitch * tiles);  // bottom cap
    made = TKBitmapToPict(GetPortPixMap(dst.port));
  }
  CloseOffscreenPort(&dst);
  CloseOffscreenPort(&src);
  return made;
}

// x goes in the low half and y in the high half, as in the lParam of WM_NCHITTEST, so
// HitSizingEdge serves both callers. The step through uint16_t keeps a negative h from spilling
// into y.
uint32_t Pack(Point p) { return uint32_t(uint16_t(p.h)) | uint32_t(uint16_t(p.v)) << 16; }

bool ListEdgeGrow(WindowPtr, int16_t n, Point where) {
  return n >= kOpsWindow && n <= kProcessWindow && TrackTileListEdge(n, where);
}

}  // namespace

int16_t TileListWidth() { return int16_t(TileWidth() + 15); }
int32_t TileListHeight(int32_t tiles) { return tiles * kTileListTilePitch + 39; }
// Rounds down to whole tiles: heights 141 and 170 both give 3. Below 39 the absolute value counts
// up again, -29 giving 2, so TrackTileListEdge raises the height to 39 first.
int32_t TileCountForHeight(int32_t height) { return std::abs((height - 39) / kTileListTilePitch); }

PicHandle TileListBackground(int32_t window) { return gBackgrounds[Slot(window)]; }

void ReleaseTileListBackgrounds() {
  for (PicHandle& pic : gBackgrounds) {
    if (pic) KillPicture(pic);
    pic = nullptr;
  }
}

bool BuildTileListItems(int32_t window, int16_t tiles) {
  WindowPtr w = GetWindowOfNumber(int16_t(window));
  if (!w || !IsDialog(w)) return false;
  const int16_t n = std::clamp<int16_t>(tiles, 0, kMaxBuiltTiles);
  auto* d = reinterpret_cast<DialogPtr>(w);
  const int16_t tw = TileWidth();
  const int16_t width = int16_t(tw + 15);
  const int16_t height = int16_t(TileListHeight(n));

  // Item numbers follow the order of insertion, and the list setup expects the arrows as 1 and 2
  // and the tiles from 3. So the old items go first, and the background is added last, where it
  // shifts none of them.
  ZMKXDeleteDialogItem(d, -1);
  Rect r = MakeRect(13, 2, tw + 13, 19);
  ZMKXInsertDialogItem(d, userItem, nullptr, &r);
  r = MakeRect(13, n * 34 + 20, tw + 13, n * 34 + 37);
  ZMKXInsertDialogItem(d, userItem, nullptr, &r);
  for (int16_t i = 0; i < n; ++i) {
    r = MakeRect(13, 20 + 34 * i, tw + 13, 53 + 34 * i);
    ZMKXInsertDialogItem(d, userItem, nullptr, &r);
  }

  PicHandle background = MakeBackground(n, width, height);
  if (background) {
    r = MakeRect(0, 0, width, height);
    ZMKXInsertDialogItem(d, int16_t(picItem | itemDisable), reinterpret_cast<Handle>(background), &r);
  }
  SizeWindow(w, width, height, true);
  TKInitItemRecords(int16_t(window));
  PicHandle& kept = gBackgrounds[Slot(window)];
  // The old picture is killed only now, after the item that showed it was deleted. Without a new
  // background the slot becomes null and the answer false, though the items and the window size
  // are already in place.
  if (kept && kept != background) KillPicture(kept);
  kept = background;
  return background != nullptr;
}

// SetupOpList limits the rows to the items in the dialog, so the items must be built before it
// runs. Passing the list's own current index back keeps the selection. The other two setters work
// alike.
void SetOpsTileCount(int16_t tiles) {
  UiTileListCounts().ops = tiles;
  BuildTileListItems(kOpsWindow, tiles);
  SetupOpList(tiles, GetTileListCurrent(GetTileList(kOpsWindow)));
}

void SetToolsTileCount(int16_t tiles) {
  UiTileListCounts().tools = tiles;
  BuildTileListItems(kToolsWindow, tiles);
  SetupToolList(tiles, GetTileListCurrent(GetTileList(kToolsWindow)));
}

void SetProcessTileCount(int16_t tiles) {
  UiTileListCounts().processes = tiles;
  BuildTileListItems(kProcessWindow, tiles);
  SetupProcessList(tiles, GetTileListCurrent(GetTileList(kProcessWindow)));
}

void ArrangeTileLists() {
  const Rect desk = DeskRect();
  const int32_t h = desk.bottom - desk.top;
  const int32_t a = PortHeight(kActionsWindow);
  const int32_t t = PortHeight(kTrashWindow);
  AttachTileListCtrl(kOpsWindow);
  AttachTileListCtrl(kToolsWindow);
  AttachTileListCtrl(kProcessWindow);

  int32_t ops = 5, tools = 5, processes = 5;
  // 209 is the height of five tiles, 5 * 34 + 39, and 248 adds the tool list's own 39, so the tool
  // list gets what a five-tile process list leaves. With h = 740, a = 200 and t = 60 there are 12
  // operation and 14 tool tiles.
  if (h >= a + t + 209) {
    ops = TileCountForHeight(h - a - t);
    tools = std::abs((h - 248) / 34);
  }
  // SyncTileListCounts(false) answers through the shared counts, so they are copied here and put
  // back below; the three setters then record the counts in use.
  const TileListCounts before = UiTileListCounts();
  if (SyncTileListCounts(false)) {
    const TileListCounts stored = UiTileListCounts();
    ops = std::min<int32_t>(stored.ops, std::abs((h - a - t - 39) / 34));
    tools = stored.tools;
    processes = stored.processes;
    // The tool list keeps its stored count if five process tiles still fit under it. With h = 740,
    // 12 tool tiles (447) and 10 process tiles (379), the process list is cut to 7 (277), 724 in
    // all.
    if (TileListHeight(tools) + TileListHeight(processes) > h) {
      if (TileListHeight(tools) + 209 < h) {
        processes = std::abs((h - TileListHeight(tools) - 39) / 34);
      } else {
        processes = 5;
        tools = std::abs((h - 248) / 34);
      }
    }
  }
  UiTileListCounts() = before;
  SetOpsTileCount(int16_t(ops));
  SetToolsTileCount(int16_t(tools));
  SetProcessTileCount(int16_t(processes));

  if (WindowPtr w = GetWindowOfNumber(kOpsWindow)) {
    WindowPtr actions = GetWindowOfNumber(kActionsWindow);
    const int32_t x = desk.right - w->portRect.right + (actions ? actions->portRect.left : 0);
    MoveWindow(w, int16_t(x), int16_t(desk.top + a), false);
  }
  // The tool list's height is read only now, because SetToolsTileCount has just changed it and the
  // process list goes below it.
  if (WindowPtr w = GetWindowOfNumber(kProcessWindow))
    MoveWindow(w, desk.left, int16_t(desk.top + PortHeight(kToolsWindow)), false);
}

// Answers 2 for the bottom edge, 1 for the top edge and -1 for neither; only the process list has
// a top edge. With the bottom at 300, rows 296 to 299 hit.
int32_t CTileListCtrl::HitSizingEdge(uint32_t point) const {
  if (window < kOpsWindow || window > kProcessWindow || !GetWindowOfNumber(int16_t(window))) return -1;
  const Rect r = GetWindowGlobalRect(int16_t(window));
  const int32_t x = int32_t(point & 0xFFFF);
  const int32_t y = int32_t(point >> 16);
  if (x < r.left || x >= r.right) return -1;
  if (y >= r.bottom - kEdgeRows && y < r.bottom) return 2;
  if (window == kProcessWindow && y >= r.top && y < r.top + kEdgeRows) return 1;
  return -1;
}

// Copies the window number and handle but not the hook: the target ends up detached until it is
// attached again.
CTileListCtrl& CTileListCtrl::operator=(const CTileListCtrl& other) {
  if (this == &other) return *this;
  Release();
  window = other.window;
  nativeHandle = other.nativeHandle;
  return *this;
}

CTileListCtrl::~CTileListCtrl() { Release(); }

void CTileListCtrl::Release() {
  Detach();
  // The handle is the toolbox window's: it goes with that window, never with the wrapper.
  hwnd_ = nullptr;
  prevProc_ = nullptr;
}

LRESULT CTileListCtrl::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_NCHITTEST) return 0;
  switch (HitSizingEdge(uint32_t(lParam))) {
    case 2:
      // These answers make Windows treat the point as a sizing border, with the matching cursor.
      return HTBOTTOM;
    case 1:
      return HTTOP;
    default:
      return 0;  // the toolbox window's own answer
  }
}

CTileListCtrl& GetTileListCtrl(int32_t window) { return gCtrls[Slot(window)]; }

void AttachTileListCtrl(int32_t window) {
  CTileListCtrl& c = GetTileListCtrl(window);
  // Releasing first lets this be called again once a window has been remade. The window number is
  // set even without a native handle, which is enough for TrackTileListEdge.
  c.Release();
  c.nativeHandle = nullptr;
  c.window = window;
  WindowPtr w = GetWindowOfNumber(int16_t(window));
  if (w && gNativeHandleOf) c.nativeHandle = gNativeHandleOf(w);
  if (c.nativeHandle) c.Attach(static_cast<HWND>(c.nativeHandle));
}

void SetTileListNativeHandleProc(void* (*proc)(WindowPtr window)) { gNativeHandleOf = proc; }

bool TrackTileListEdge(int32_t window, Point where) {
  const CTileListCtrl& c = GetTileListCtrl(window);
  WindowPtr w = GetWindowOfNumber(int16_t(window));
  if (!w || c.window != window) return false;
  const int32_t edge = c.HitSizingEdge(Pack(where));
  if (edge < 1) return false;
  const Rect before = GetWindowGlobalRect(int16_t(window));
  const int32_t oldHeight = before.bottom - before.top;
  const int16_t width = int16_t(before.right - before.left);
  // The width stays; the height may go anywhere, the count is bounded below.
  const Rect limits{0, width, 32000, width};
  // A playing script answers the size the recorded drag ended at.
  int32_t grown = 0;
  if (!ScriptWindowSize(&grown)) grown = GrowWindow(w, where, &limits);
  if (grown == 0) return true;
  // The high half of the result is the height. For a top drag from height 209 with the mouse 68
  // pixels up, GrowWindow reports 141; 2 * 209 - 141 is 277, which is 7 tiles.
  int32_t height = grown >> 16;
  // The top edge grows the window upwards: the mouse's way up is height gained.
  if (edge == 1) height = 2 * oldHeight - height;
  const int16_t tiles = int16_t(std::clamp<int32_t>(TileCountForHeight(std::max<int32_t>(height, 39)),
                                                    kTileListMinTiles, kMaxBuiltTiles));
  switch (window) {
    case kOpsWindow:
      SetOpsTileCount(tiles);
      break;
    case kToolsWindow:
      SetToolsTileCount(tiles);
      break;
    default:
      SetProcessTileCount(tiles);
      break;
  }
  // Resizing keeps the top left corner, so after a top drag the window is moved to hold its bottom
  // edge: with the bottom at 600 and 7 tiles the top becomes 323.
  if (edge == 1) MoveWindow(w, before.left, int16_t(before.bottom - TileListHeight(tiles)), false);
  SyncTileListCounts(true);
  return true;
}

void WireTileListWindows() {
  // Renews the hook only for wrappers already set to their list; the grow handler is registered
  // for all three windows in any case.
  for (int32_t n : {kOpsWindow, kToolsWindow, kProcessWindow})
    if (GetTileListCtrl(n).window == n) AttachTileListCtrl(n);
  for (int16_t n : {int16_t(kOpsWindow), int16_t(kToolsWindow), int16_t(kProcessWindow)}) RegisterWindowGrowHandler(n, ListEdgeGrow);
}
