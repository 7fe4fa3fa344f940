#include "document/op_tile_list_state.h"

OpTileListState& GetOpTileListState() {
  static OpTileListState state;
  return state;
}

void ResetOpTileListState() { GetOpTileListState() = OpTileListState{}; }
