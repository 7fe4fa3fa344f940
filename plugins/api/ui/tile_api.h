#pragma once
// The three tile lists of the main window as plug-ins read, show and hide them: the lists live
// in the shell (app/tile_lists.h), which fills these hooks at start-up; an unset hook answers 0.
#include <cstdint>

struct TileApiHooks {
  // The rows the list window of that number shows at once, and the number at display row
  // `row` (from 1) for its first visible number.
  int32_t (*rows)(int32_t window) = nullptr;
  int32_t (*rowToNumber)(int32_t window, int32_t row) = nullptr;
};
void SetTileApiHooks(const TileApiHooks& hooks);
const TileApiHooks& GetTileApiHooks();
