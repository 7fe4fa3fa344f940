#pragma once
// Drawing and drag tracking of the tile lists (operations window 3, tools 4, processes 5, and
// window 13): invalidating and validating one tile's item, drawing a tile into its item or into
// the list's edge windows (the small offscreen images of the tile just before and just after
// the visible range), the embossed tile numbers, the status marks and highlights of a tile, the
// XOR frames of a drag, and the drop target under the mouse while tiles are dragged.
//
// A tile is an item of the list's window: items 1 and 2 are the scroll arrows, items 3 and up
// the visible tiles (TileIndexToRow with the item flag). Every call draws with the window (or
// edge image) as current port and puts the previous port, pen and colours back.
#include "app/tile_lists.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <vector>

// ---- Items ---------------------------------------------------------------------------------

// The frame width a tile's rectangle is inset by, when one is given.
struct TileFrameInset {
  int16_t frameWidth = 0;
};
void InvalTileRect(int16_t window, int16_t item, const TileFrameInset* inset);
void ValidTileRect(int16_t window, int16_t item, const TileFrameInset* inset);
// first <= index < first + the visible rows.
bool IsTileVisible(const TileList& list, int16_t index);
// A visible tile's item is invalidated; another is drawn where it shows (DrawTile): into an edge
// window when it is just outside the visible range, else nowhere.
void RefreshTile(TileList& list, int16_t index);
// inner's size centred in outer (integer halves).
Rect CenterRectIn(const Rect& outer, const Rect& inner);

// ---- Faces ---------------------------------------------------------------------------------

// The face of one tile into its rectangle, and whether the list shows a tile at all.
using TileFaceProc = void (*)(const Rect& rect, int16_t index);
using TileAcceptProc = bool (*)(int16_t index);
struct TileListProcs {
  TileFaceProc face = nullptr;      // none: the tile has no face to draw
  TileAcceptProc accept = nullptr;  // none: every tile is accepted
};
void SetTileListProcs(int32_t window, const TileListProcs& procs);
const TileListProcs& GetTileListProcs(int32_t window);

// Draws the tile where it shows: a visible one its face into its item rectangle (when the list
// accepts it), index first - 1 into the previous edge window, first + count into the next one.
// In a silent run only while the post callback "MRK:Duz3 test init" is registered. Returns
// first + count.
int16_t DrawTile(TileList& list, int16_t index);
constexpr const char* kTileTestInitCallback = "MRK:Duz3 test init";
// The edge-window form for an index of the list (1 to its length): the edge image's background,
// separator, the tile's number and face at the top of the image, its selection highlight.
void DrawTileIntoEdgeWindow(int16_t index, TileList& list, CGrafPtr edge);
// Tile first - 1 into the previous edge window and first + count into the next one.
int32_t DrawTileListNeighbours(TileList& list);
// The rectangle of the list's upper (side 0) or lower (side 1) edge window, the image a row
// scroll fills the uncovered strip from; empty when the list has no such window.
Rect TileListEdgeRect(const TileList& list, int side);

// The tile's number, embossed: each glyph white, then black one pixel left and up. One or two
// characters in a row (black at (h + 5, v + 20), or (h + 3, v + 20)); three stacked at h + 6 on
// baselines v + 12, 20 and 28; longer numbers are cut to their last three. Font 'fntr' 26, one
// size smaller; afterwards font 0, size 12 and the text mode as it was.
void DrawTileNumber(int32_t number, Point origin);

// Draws the visible tiles in order, each in its item while the item shows: with eraseFirst the
// item's rows (from 19, 34 pixels a tile) are erased in the toolkit background over the tile
// background picture's width and the picture is drawn there; the face when the list has content
// for the tile; the selection frame of a selected tile (filled when it has no content); the
// marked tile's row region in blue; after an erased tile its number.
void DrawTileList(TileList& list, bool eraseFirst);

// The operation list's insertion mark (document/op_tile_list_state.h) in window 3: between
// tiles the row's mark region painted yellow (0xE6E6, 0xE6E6, 0) and framed in black; on an
// empty slot the slot's item rectangle, inset by 1, painted yellow. A slot that got an operation
// clears the mark instead. Nothing is drawn for a mark outside the visible rows. DrawTileList
// draws it for window 3; the mark's moves invalidate and erase through the other two.
void DrawOpListInsertion(TileList& list);
void InvalOpListInsertion(int16_t mode, int16_t position);
// Redraws the list clipped to the mark's place, without the mark.
void EraseOpListInsertion(int16_t mode, int16_t position);
// Before each scroll step of a held arrow of the operation list: a mark between tiles standing
// before the first or after the last visible tile is erased (it scrolls away with the rows),
// unless arrow 1 is held while tile 1 is the first visible one.
void EraseInsertionBeforeScroll(int16_t arrow);
constexpr RGBColor kOpListMarkColour{0xE6E6, 0xE6E6, 0};

// The button item of a tile: enabled, not hilited, the palette's light grey face, a
// text-picture button with the picture, the number as value and the rectangle. Tools and
// processes move the top down by 12 and 15 pixels unless the picture is 35 by 33 pixels;
// operations move the bottom up by 8 and take their default picture when none is given; with
// tool position numbers the bottom moves up 2 more (9 for operations).
struct TileButtonItem {
  bool enabled = false;
  bool hilite = true;
  RGBColor face{};
  int16_t pictId = -1;  // the picture's resource id, -1 none
  int32_t value = 0;
  Rect rect{};
};
enum class TileButtonKind { kTool, kProcess, kOperation };
void InitTileButtonItem(TileButtonKind kind, const Rect& tile, int16_t pictId, int32_t number,
                        TileButtonItem* item, int16_t defaultPictId = -1);
constexpr uint16_t kPaletteLightGrey = 0xDEDE;

// ---- Marks and highlights -------------------------------------------------------------------

// A red cross, pen 3 by 3, from 12 pixels left to 11 right and 7 above to 6 below the centre.
void DrawInvalidMark(const Rect& tile);
// A 3 by 3 square 4 to 7 pixels in from the left edge, 4 pixels below the top (upper) or 7
// pixels above the bottom, on a bevel (white above and left, black below and right), filled in
// red (code 2), green (3), blue (4) or light grey 57015 (any other code).
void DrawCornerFlag(const Rect& tile, bool upper, int16_t colourCode);
// A black square with a white bump (two pixels in the middle of its top row).
void DrawNotchMark(const Rect& r);
// filled: r inset by 1 painted in one of the two palette highlight colours (alternate picks the
// second); else a two-colour frame inset by 2 (dark above and left, light below and right).
void HiliteTile(const Rect& r, bool filled, bool alternate);
void HiliteRegion(RgnHandle rgn);  // painted blue
constexpr uint32_t kTileHiliteRGB = 0x3399FF, kTileHiliteAltRGB = 0x99CCFF;
constexpr uint16_t kTileFlagGrey = 57015;

// ---- Drag frames ---------------------------------------------------------------------------

constexpr int kDragFrameSlots = 64;
void ClearDragFrames();
bool AddDragFrame(const Rect& globalRect);  // false when every slot is used
int CountDragFrames();
// The port the frames are drawn in (the screen's, by default the current port at the call).
void SetDragFramePort(GrafPtr port);
// XOR-draws every used frame (black, size 1): twice leaves the pixels as they were.
void ToggleDragFrames();

// ---- Drop tracking --------------------------------------------------------------------------

// The window whose item 1 is the bin; its rectangle is the bin's.
constexpr int16_t kTileBinWindow = 8;

// Finds and, when tracking, highlights the drop target under a global point: a tile item gives
// its item number, drop region i (between the items) i + 2 with *inRegion set, an arrow item 0
// (it scrolls after 21 ticks of hovering, then at most once per 10 ticks), anything else -1
// (window 13 never tests the bin).
int32_t TrackTileDrop(Point global, TileList& list, int16_t window, bool tracking, bool* inRegion,
                      bool* inBin, bool* onArrow);
// The pressed picture of an arrow item and one tile of scrolling (item 1 back, item 2 forward),
// at most once per 10 ticks.
void ShowArrowPicture(TileList& list, int16_t item);
void RestoreArrowPicture(TileList& list);
void ClearTileHover(TileList& list);
// The hovered drop region painted back in the palette's light grey, and forgotten.
void ClearRegionHover(TileList& list);
// Drop region i of the list (1 to dropRegions - 1): row i's region of table B; null otherwise.
RgnHandle TileDropRegion(const TileList& list, int16_t region);
// Paints the region in the palette's light grey; black is the foreground afterwards.
void UnhiliteDropRegion(RgnHandle rgn);
// Forgets the hover timer and the last arrow animation (start of a drag, tests).
void ResetTileDropTracking();

struct TileDragRecord {
  bool cursorSet = false;
  bool samePoint = false;
  Point lastPoint{-32768, -32768};
  uint32_t startTick = 0;
  int32_t result = -1;
  TileList* list = nullptr;
  TileList* secondList = nullptr;  // the other list a drop may go to (null: none)
  bool framesShown = false;
  bool inBin = false;
  bool onArrow = false;
  std::vector<int16_t> tiles;  // the dragged tile indices
  std::vector<Rect> frames;    // the dragged frames (global), one per dragged tile shown
};
enum : int16_t { kTileDragStart = 2, kTileDragMove = 3, kTileDragEnd = 4, kTileDragCancel = 5 };
// The callback of the rectangle drag: 2 marks every dragged tile, 3 tracks the drop target when
// the mouse moved, 4 and 5 give every dragged tile its selection look back (not in window 13).
void TrackTileDrag(int16_t event, Point pt, TileDragRecord& drag);

// ---- Tile drag ------------------------------------------------------------------------------

// What a drop asks of the layers above. Empty: nothing deleted, nothing recorded or told.
struct TileDragHooks {
  void (*deleteSelected)(int32_t window) = nullptr;              // the bin: the palette's DeleteSelected
  void (*recordDrop)(int32_t window, int32_t value) = nullptr;   // the journal's drop entry
  void (*notifyScripts)(int32_t window, int32_t target) = nullptr;
};
void SetTileDragHooks(const TileDragHooks& hooks);
const TileDragHooks& GetTileDragHooks();

// Drags the tiles of a list from the mouse point: window 13 drags the clicked tile (its item is
// the tile index + 2), the others their visible selected tiles. The mouse is followed through
// TrackTileDrag while the button is down. The answer is the drop target under the release
// point (TrackTileDrop; -1 none, and always -1 for window 13). A drop on the bin deletes the
// selected items; for windows 4 and 13 a drop beside every target of the list is tried on the
// process list (window 5), and a hit there sets *movedToOtherList and gives its target in
// *otherTarget.
int32_t DragTiles(TileList& list, Point mouse, int16_t clicked, bool* movedToOtherList, bool* inRegion,
                  int32_t* otherTarget = nullptr);

// ---- The shift animation ---------------------------------------------------------------------

// The height of one tile: the tile frame picture's (10101 with tool position ids, else 10001),
// the row height when the picture is missing.
int16_t TileFramePictID();
int16_t TileFrameHeight();
// Slides the rows of rect (local to the list's window) by one tile height, one pixel a step, down
// for an insertion and up (up true) for a removal; with oneStep the whole height in one step. The
// rows that come into view are drawn at the next update: rect is invalidated and the edge tiles
// redrawn afterwards. While a presenter paces the steps, each step is shown and the next one waits
// for the clock's next tick; without one the steps run at once (headless, scripts).
void AnimateTileScroll(TileList& list, const Rect& rect, bool up, bool oneStep);
// The rectangle of the visible rows holding indexes low to high (empty when none shows).
Rect VisibleRowsRect(const TileList& list, int16_t low, int16_t high);
// Shows one animation step on the screen; true when the steps are to be paced by the clock.
// Null: no pacing.
void SetTileAnimationPresenter(bool (*present)());

// Fills the tile lists' drawing hooks (one tile, the edge tiles) with the calls above.
void InstallTileDrawing();

// ---- The palette label ----------------------------------------------------------------------

// The label of the display toolbar (window 121): the current workgroup ("W" and its number, only
// while the workgroup label is enabled), coordinate system ("C" and its number, items 14 and 15
// of string list 25) or view set ("VS" and its number), in font 'fntr' 22 at the toolbar's
// right end. With onlyWhenNeeded nothing is drawn unless the rectangle needs an update; the text
// shows only while a part is open.
void DrawCSWGLabel(bool workgroup, bool onlyWhenNeeded, bool viewSet);
// The rectangle the label takes in window 121 (local), for a text size.
Rect CSWGLabelRect(bool workgroup, bool viewSet, int16_t textSize);
struct PaletteLabelHooks {
  bool (*workgroupLabelEnabled)() = nullptr;  // empty: enabled
  int32_t (*activeViewSet)() = nullptr;       // empty: 0
};
void SetPaletteLabelHooks(const PaletteLabelHooks& hooks);

