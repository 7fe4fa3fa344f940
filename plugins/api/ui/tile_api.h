#pragma once
// The three tile lists of the main window as plug-ins drive them: the lists live in the shell
// (app/tile_lists.h), which fills these hooks at start-up. The lengths, first visible numbers and
// rows come through the tile lists' reach (ui/framework/tile_moves.h), the selection bytes from
// the stores of tools, processes and operations. An unset hook answers 0 and does nothing.
#include <cstdint>

struct TileApiHooks {
  // The rows the list window of that number shows at once, and the number at display row
  // `row` (from 1) for its first visible number.
  int32_t (*rows)(int32_t window) = nullptr;
  int32_t (*rowToNumber)(int32_t window, int32_t row) = nullptr;
  // The tile item of a number (items 3 and up are the visible tiles) invalidated in the list
  // window; the whole window invalidated; a number's tile refreshed where it shows (its item or an
  // edge window). Each does nothing while the window is closed.
  void (*invalTileItem)(int32_t window, int32_t item) = nullptr;
  void (*invalWindow)(int32_t window) = nullptr;
  void (*refreshTile)(int32_t window, int32_t number) = nullptr;
  bool (*windowOpen)(int32_t window) = nullptr;
  // The first selected tool becomes the current tool.
  void (*updateCurToolFromSel)() = nullptr;
  // The palette's delete button follows the selection.
  void (*updateDeleteButton)() = nullptr;
  // Frees number by moving the entries from there up to the first free number one place on;
  // false, nothing moved, when no number from there to the list's end is free.
  bool (*openGap)(int32_t window, int32_t number) = nullptr;
  // Moves the selected entries of the list to the number `to` (force: also onto a taken number
  // or onto the moved entry itself); from is the entry the move starts from.
  void (*moveSelected)(int32_t window, int32_t from, int32_t to, bool force) = nullptr;
};
void SetTileApiHooks(const TileApiHooks& hooks);
const TileApiHooks& GetTileApiHooks();
