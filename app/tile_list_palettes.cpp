#include "app/tile_list_palettes.h"

#include <algorithm>

#include "app/tile_list_windows.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

struct ListPalette {
  int16_t window;
  int16_t dlog;
  int32_t resizeId;
  int32_t resizeFlags;
};
constexpr ListPalette kPalettes[] = {
    {3, 2, -2400, 6},
    {4, 10, -2200, 3},
    {5, 13, -2300, 3},
};

bool gCreated = false;

// The first of the two edge windows of a list: operations 14 and 15, tools 16 and 17,
// processes 18 and 19. The window number is the palette port that holds its image.
int32_t FirstEdgeWindow(int16_t window) { return 14 + 2 * (window - 3); }

void SetupList(int16_t window, int16_t rows, int16_t current) {
  TileList& l = GetTileList(window);
  l.window = window;
  l.edgePorts[0] = FirstEdgeWindow(window);
  l.edgePorts[1] = FirstEdgeWindow(window) + 1;
  // A list shows no more rows than its window has tile items.
  int16_t available = rows;
  if (WindowPtr w = GetWindowOfNumber(window))
    available = int16_t(std::max(0, CountDITL(reinterpret_cast<DialogPtr>(w)) - (kFirstTileItem - 1)));
  const int16_t shown = std::clamp<int16_t>(rows, 0, available);
  l.pageSize = shown;
  l.firstItem = kFirstTileItem;
  l.lastItem = int16_t(kFirstTileItem + shown - 1);
  SetTileListCurrent(l, current);
  // The arrows are the toolkit's picture buttons (their pictures from the palette table, pressed
  // while held); the rows are generic items the list draws itself.
  if (GetWindowOfNumber(window) && TKGetLastItem(window) >= 2) {
    TKInitPictureButton(true, false, window, 1, -1, 0);
    TKInitPictureButton(true, false, window, 2, -1, 0);
    for (int16_t item = l.firstItem; item <= l.lastItem && item <= TKGetLastItem(window); ++item)
      TKInitGenericItem(true, window, item, -1);
  }
  DrawTileListEdges(l);
  ResetTileList(l);
}

}  // namespace

void SetupOpList(int16_t rows, int16_t current) { SetupList(3, rows, current); }
void SetupToolList(int16_t rows, int16_t current) { SetupList(4, rows, current); }
void SetupProcessList(int16_t rows, int16_t current) { SetupList(5, rows, current); }

bool TileListPalettesCreated() { return gCreated; }

bool CreateTileListPalettes() {
  // The lists belong to the main window: without window 0 there is nothing to place them on.
  if (!GetWindowOfNumber(0)) return false;
  for (const ListPalette& p : kPalettes)
    if (GetWindowOfNumber(p.window)) CloseWindowByNumber(p.window);
  // The windows come back with their dialogs' items: a background laid out before is no longer theirs.
  ReleaseTileListBackgrounds();
  bool all = true;
  for (const ListPalette& p : kPalettes) {
    ZMKXSetResizeFlags(nullptr, p.resizeId, p.resizeFlags);
    if (!NewDlogWindow(p.dlog, p.window)) {
      all = false;
      continue;
    }
    PlaceWindowSlot(p.window);
  }
  SetupOpList(kDefaultTileRows, GetTileListCurrent(GetTileList(3)));
  SetupToolList(kDefaultTileRows, GetTileListCurrent(GetTileList(4)));
  SetupProcessList(kDefaultTileRows, GetTileListCurrent(GetTileList(5)));
  gCreated = all;
  return all;
}
