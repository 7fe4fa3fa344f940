#pragma once
// The tile lists of the operation (window 3), tool (window 4) and process (window 5) palettes:
// selection rules (single click, toggle, extension from an anchor), rows and indices, scrolling
// by row and by page, select and clear all, the current operation and tool that follow the
// selection, the region shapes beside the tiles and the frame of the active list window.
//
// Each list keeps one selection byte per index in the store of its kind (operations, tools,
// processes): bit 2 selected, bit 4 range member (selected by the last click or extension).
// Drawing the tiles (the display layer), the palettes' buttons and the windows the selection
// refreshes are reached through TileListHooks; an empty hook draws or tells nothing.
#include "platform/quickdraw.h"
#include "ui/framework/tile_listeners.h"

#include <cstdint>

constexpr uint8_t kTileSelected = 0x02;
constexpr uint8_t kTileRangeMember = 0x04;
constexpr int16_t kTileRowHeight = 34;
constexpr int kTileRowRegions = 65;
constexpr int kTileMarkerRegions = 64;

struct TileList {
  int32_t window = 0;                 // 3, 4 or 5
  int32_t edgePorts[2] = {-1, -1};    // palette ports showing the tiles just outside the view
  int16_t count = 0;                  // tiles
  int16_t firstVisible = 1;           // index, from 1
  int16_t firstItem = 0;              // dialog item numbers of the visible tiles
  int16_t lastItem = -1;
  int16_t hitTile = -1;
  int16_t pageSize = 0;               // visible rows
  int16_t drawMarks[2] = {-1, -1};
  uint8_t drawingFlag = 0;
  int16_t drawMark3 = -1;
  // Drag tracking over the list (app/tile_drawing.h): the tile item and drop region shown as
  // the drop target (-1 none), the arrow item shown pressed (-1 none), and whether the arrow
  // hover timer must start again.
  int16_t hoveredTile = -1;
  int16_t hoveredRegion = -1;
  int16_t arrowState = -1;
  uint8_t scrollPending = 1;
  // The drop regions of the window: regions 1 to dropRegions - 1 are the row regions of the
  // tile region table B (region i is row i's, table index i - 1); 0 or 1: none.
  int16_t dropRegions = 0;
  // The anchor (the tile an extension starts from) lives in the store of the list's kind.
  // Non-zero when the tile may be selected; null: every tile may.
  int32_t (*tileAllowed)(int16_t index) = nullptr;
  // The scroll arrow held down (TrackScrollArrow): 1 up, 2 down, -1 none.
  int16_t pressedArrow = -1;
  // The table behind the list: the status of an index (0 an empty slot) and the renumbering of
  // one tile, which carries its selection byte (index 0 is the parking slot that holds one
  // lifted tile during a move); the refresh after a change of the list's tiles.
  int32_t (*exists)(int16_t index) = nullptr;
  void (*move)(int16_t from, int16_t to) = nullptr;
  void (*refresh)(int16_t index) = nullptr;
};
// How the fields read in the list windows' own terms: the highest index is count, the first
// index shown firstVisible, the visible rows pageSize, the first and last tile item firstItem and
// lastItem, the edge windows edgePorts; the current index is the store's current operation,
// tool or process (GetTileListCurrent, app/tile_moves.h) and the anchor the store's anchor; the
// draw and picture callbacks are the list's face and accept procedures (app/tile_drawing.h).
// The list of window 3, 4 or 5 (any other number gives the operation list).
TileList& GetTileList(int32_t window);
// The three records back to their first state (counts 16,000, 999 and 99).
void ResetTileListRecords();

struct TileListHooks {
  // Draws one tile at once as selected or normal, dimmed when disabled (the display layer).
  void (*drawTile)(int32_t window, int16_t index, int16_t item, bool selected, bool dimmed) = nullptr;
  // Redraws the tiles of the list and the two edge tiles; the neighbours' redraw answers.
  void (*drawTileList)(int32_t window) = nullptr;
  int32_t (*drawTileListNeighbours)(int32_t window) = nullptr;
  void (*drawTileText)(int32_t window, int16_t row, int16_t index) = nullptr;
  // Palettes and windows the selection refreshes.
  void (*updateCAMPaletteItems)() = nullptr;
  void (*tellPostDialogSelectedOpsChanged)() = nullptr;
  void (*refreshOpMenuItems)() = nullptr;
  // The geometry window, which shows the selected operations' toolpaths.
  void (*showSelectedOpPaths)() = nullptr;
  void (*updateSyncWindow)() = nullptr;
  void (*syncWindowSelectAll)() = nullptr;
  void (*closeProcessDialogs)() = nullptr;
  void (*tellInteractionTool)(bool keep) = nullptr;
  void (*updateRedoButton)() = nullptr;
  void (*updateActionsItems)() = nullptr;
  void (*updateTransformButton)() = nullptr;
  // The dialog list of window 52, 57 or 211: every row selected or deselected.
  void (*selectAllDialogListRows)(int32_t window, bool on) = nullptr;
  void (*selectAllGeometry)() = nullptr;
  void (*deselectAllGeometry)(bool redraw) = nullptr;
  // The shell's tile move of the selected tiles to index, and the operation list's mark.
  void (*moveSelectedTiles)(int32_t window, int16_t index) = nullptr;
  void (*markOpListRow)(int16_t row) = nullptr;
  // Pumps the pending update (GetNextAppEvent).
  void (*pumpUpdate)() = nullptr;
};
void SetTileListHooks(const TileListHooks& hooks);
const TileListHooks& GetTileListHooks();

// ---- Selection listeners -----------------------------------------------------------------
// The listeners' registry (ui/framework/tile_listeners.h) is told every change of a tile's
// selection with the code of its list (ListKindToNotifyCode).

// ---- Selection -----------------------------------------------------------------------------
uint8_t GetTileFlags(const TileList& list, int16_t index);
// The byte as it stands (no listener told, nothing drawn): the tile drag's mark (bit 0).
constexpr uint8_t kTileMarked = 0x01;
void SetTileFlags(const TileList& list, int16_t index, uint8_t flags);
int16_t GetTileAnchor(const TileList& list);
void SelectTile(TileList& list, int16_t index, bool toggle, bool extend);
int32_t ClickTileRow(TileList& list, int16_t item, bool toggle, bool extend);
void DeselectAllTiles(TileList& list);
void DeselectAllTileLists(bool keep);
int32_t ResetTileList(TileList& list);
// The list's pending redraw (the drawing flag a reset raises) is done.
void EndTileListRedraw(TileList& list);
int16_t TileRowToIndex(const TileList& list, int16_t number, bool rowFlag);
int16_t TileIndexToRow(const TileList& list, int16_t index, bool rowFlag);
void InvalTile(const TileList& list, int16_t index, bool regionFlag, bool selected);
bool IsTileDisabled(const TileList& list, int16_t index);
bool IsTileValid(const TileList& list, int16_t index);
void PageTileListDown(TileList& list);
void PageTileListUp(TileList& list);
// listRect: the tiles' area; the two edge rectangles take the edge tiles' images.
void ScrollTileListDown(TileList& list, const Rect& listRect, const Rect& topEdge, const Rect& bottomEdge);
void ScrollTileListUp(TileList& list, const Rect& listRect, const Rect& topEdge, const Rect& bottomEdge);
void SelectAllOpTiles();
void SelectAllToolTiles();
void SelectAllProcessTiles();
void SelectAllInFrontList();
void DeselectAllInFrontList();

// The current operation follows the selection (the store's own UpdateCurOpFromSel, which then
// refreshes the CAM palette, the posting dialog and the operation menu through this layer).
void InstallCurOpRefresh();
struct CurToolValues {
  bool mill = false;
  double radius = 0;
  double flatRadius = 0;
  bool bullNose = false;
};
void UpdateCurToolFromSel();
int32_t GetCurToolFromSel();
const CurToolValues& GetCurToolValues();
int16_t FindFirstSelectedOpTile();
int16_t GetLastTileItem(int32_t window);

// The active list window is gFrontWorkWindow (the shell's mouse handling sets it).
void FrameActiveListWindow(bool force);
int32_t FramedListWindow();  // 3, 4, 5, or -1

bool HitTileRowRegion(TileList& list, Point pt, bool move, bool extend, bool keep, int16_t* out);
bool FindTileMarker(TileList& list, Point pt);
void DrawTileMarker(TileList& list, int16_t row, int16_t index, int32_t value);
void DrawTileListEdges(TileList& list);
RgnHandle MakeTileMarkerRgn(int16_t row);
RgnHandle MakeTileTabRgn();
RgnHandle MakeTileEdgeRgn(int16_t edgeWidth);
int16_t TileEdgePictID();  // 10104 with tool position ids, else 10004
void PaintRgnColour(RgnHandle rgn, int32_t colour);
