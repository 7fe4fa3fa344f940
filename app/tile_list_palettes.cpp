#include "app/tile_list_palettes.h"

#include <algorithm>

#include "app/tile_list_windows.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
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

void SetupList(int16_t window, int16_t rows) {
  TileList& l = GetTileList(window);
  l.window = window;
  // A list shows no more rows than its window has tile items.
  int16_t available = rows;
  if (WindowPtr w = GetWindowOfNumber(window))
    available = int16_t(std::max(0, CountDITL(reinterpret_cast<DialogPtr>(w)) - (kFirstTileItem - 1)));
  const int16_t shown = std::clamp<int16_t>(rows, 0, available);
  l.pageSize = shown;
  l.firstItem = kFirstTileItem;
  l.lastItem = int16_t(kFirstTileItem + shown - 1);
  ResetTileList(l);
}

}  // namespace

void SetupOpList(int16_t rows) { SetupList(3, rows); }
void SetupToolList(int16_t rows) { SetupList(4, rows); }
void SetupProcessList(int16_t rows) { SetupList(5, rows); }

bool TileListPalettesCreated() { return gCreated; }

bool CreateTileListPalettes() {
  // The shell makes no application window (window 0) of its own: the lists are made without it.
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
  SetupOpList(kDefaultTileRows);
  SetupToolList(kDefaultTileRows);
  SetupProcessList(kDefaultTileRows);
  gCreated = all;
  return all;
}
