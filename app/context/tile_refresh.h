#pragma once
// Refreshing the tiles that show a tool or every operation and process after something they
// display changed (a tool's data or turret group, the machine the part is made for). Each tile
// is refreshed where it shows: a visible tile's item is invalidated, a tile just outside the
// visible rows is drawn into its edge window (RefreshTile).
#include <cstdint>
#include <utility>
#include <vector>

// (list window, index) in the order the refresh goes through them: the current tool's tile in
// the tool list (4), then every live operation (3) and every live process (5) that uses it.
// Nothing without a current tool.
std::vector<std::pair<int32_t, int16_t>> CurrentToolTiles();
void RefreshCurrentToolTiles();
// Every live operation (1 to 16,000), then every live process (1 to 99).
std::vector<std::pair<int32_t, int16_t>> AllOpAndProcessTiles();
void RefreshAllOpAndProcessTiles();
