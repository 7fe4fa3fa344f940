#pragma once
// Insertion mark and selection of the operation tile list, with its first state.
#include <cstdint>

struct OpTileListState {
  int16_t marks[6] = {-1, -1, -1, -1, -1, -1};  // no position
  int16_t positions[3] = {0, 0, 0};
  uint8_t flags[2] = {1, 1};
  double value = -1.0;
};
OpTileListState& GetOpTileListState();
void ResetOpTileListState();
