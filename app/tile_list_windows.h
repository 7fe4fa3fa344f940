#pragma once
// The windows of the three tile lists (operations 3, tools 4, processes 5): their dialog items
// and background picture for a number of tiles, their arrangement on the desk, their sizing
// edges (the bottom edge of each, and the top edge of the processes list) and the drag that
// adds or takes tiles. The counts are kept in "UIState.dat" (toolkit/uistate/ui_state.h) for
// the next run.
//
// A list window with N tiles is W + 15 by N x 34 + 39 pixels, W 35, or 46 when tool position
// ids are shown: item 1 the button above the tiles, item 2 the one below, items 3 to N + 2 the
// tiles (33 pixels high, 34 apart), item N + 3 the background picture (a disabled picture item
// over the whole window) laid out from 'PICT' 10003 (10103 with tool position ids): its top cap
// rows 2 to 21, its tile band rows 20 to 54 once per tile and its bottom cap rows 224 to 243.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/native/simple_wnd.h"

constexpr int16_t kTileListTilePitch = 34;
constexpr int16_t kTileListMinTiles = 1;

int16_t TileListWidth();  // W + 15
int32_t TileListHeight(int32_t tiles);
int32_t TileCountForHeight(int32_t height);

// Rebuilds window 3, 4 or 5 for `tiles` tiles; false when the window is not open or its
// background cannot be made (its items are then in place without one).
bool BuildTileListItems(int32_t window, int16_t tiles);
// The list's background picture (null before a build).
PicHandle TileListBackground(int32_t window);
// Disposes the three backgrounds (the lists' windows are closed or made again without them).
void ReleaseTileListBackgrounds();

// The count setters: keep the visible count, rebuild the window and set its list record up.
void SetOpsTileCount(int16_t tiles);
void SetToolsTileCount(int16_t tiles);
void SetProcessTileCount(int16_t tiles);

// The counts that fit the desk (stored ones when "UIState.dat" holds them), applied, and the
// operations and processes windows placed.
void ArrangeTileLists();

// The sizing edges of the list windows: the wrapper of a list's native window, whose procedure
// answers WM_NCHITTEST on an edge (HTBOTTOM, HTTOP for the processes list's top), so that the
// toolbox's FindWindow, asking the handle, takes the edge as the grow part.
class CTileListCtrl : public COSKSimpleWnd {
 public:
  CTileListCtrl() = default;
  // A copy is detached: it keeps the window number and handle value, never the subclassing.
  CTileListCtrl& operator=(const CTileListCtrl& other);
  ~CTileListCtrl() override;

  int32_t window = 0;          // 3, 4 or 5; 0 while detached
  void* nativeHandle = nullptr;
  // 2 in the bottom strip of the window rectangle (its lowest 4 pixel rows), 1 in its first 4
  // rows for the processes list, else -1. The point is global: x in the low and y in the high
  // 16 bits, unsigned.
  int32_t HitSizingEdge(uint32_t point) const;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Gives the window's procedure back and forgets the handle.
  void Release();
};
// The wrappers of windows 3, 4 and 5 (indices 0, 1, 2).
CTileListCtrl& GetTileListCtrl(int32_t window);
// Attaches the list's wrapper to the native window of its toolbox window (the previous handle
// detached first) and records the window number in it.
void AttachTileListCtrl(int32_t window);

// The native window of a toolbox window; the native-window layer's handle unless set (the
// wrappers hold no handle when the procedure answers none).
void SetTileListNativeHandleProc(void* (*proc)(WindowPtr window));

// The drag of a sizing edge from where (global), the mouse tracked by the toolbox's grow
// tracking: the count follows the new height (at least one tile), the processes window's top
// edge moves its top, and the three counts are saved. False when where is on no sizing edge.
bool TrackTileListEdge(int32_t window, Point where);

// Attaches the wrappers of the lists that are made and installs the grow route of the three.
void WireTileListWindows();
