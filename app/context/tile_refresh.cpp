/*
 * Finds the tiles affected by a change and refreshes them. Each collecting function scans the
 * operation and process slots and returns pairs of list window and index; its refreshing partner
 * passes that finished list on, so collecting never mixes with drawing.
 */
#include "app/context/tile_refresh.h"

#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "document/operations.h"
#include "document/processes.h"

namespace {

constexpr int32_t kOpList = 3, kToolList = 4, kProcessList = 5;
constexpr int16_t kLastOp = 16000, kLastProcess = 99;

using Tiles = std::vector<std::pair<int32_t, int16_t>>;

void Refresh(const Tiles& tiles) {
  for (const auto& [window, index] : tiles) RefreshTile(GetTileList(window), index);
}

}  // namespace

Tiles CurrentToolTiles() {
  Tiles tiles;
  const int16_t tool = GetTileListCurrent(GetTileList(kToolList));
  if (tool <= 0) return tiles;
  tiles.emplace_back(kToolList, tool);
  // Every slot is tested because live operations need not be contiguous; status 0 marks a free
  // one. The tool number is positive here, so the unsigned cast keeps its value.
  for (int16_t op = 1; op <= kLastOp; ++op)
    if (GetOpStatus(op) != 0 && GetOpTool(op) == uint16_t(tool)) tiles.emplace_back(kOpList, op);
  for (int16_t p = 1; p <= kLastProcess; ++p)
    if (GetProcessStatus(p) != 0 && GetProcessTool(p) == tool) tiles.emplace_back(kProcessList, p);
  return tiles;
}

void RefreshCurrentToolTiles() { Refresh(CurrentToolTiles()); }

Tiles AllOpAndProcessTiles() {
  Tiles tiles;
  for (int16_t op = 1; op <= kLastOp; ++op)
    if (GetOpStatus(op) != 0) tiles.emplace_back(kOpList, op);
  for (int16_t p = 1; p <= kLastProcess; ++p)
    if (GetProcessStatus(p) != 0) tiles.emplace_back(kProcessList, p);
  return tiles;
}

void RefreshAllOpAndProcessTiles() { Refresh(AllOpAndProcessTiles()); }
