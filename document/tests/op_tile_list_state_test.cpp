/*
 * Checks that a reset undoes edits to the shared tile list state: marks return to -1, positions to
 * 0, both flags to 1, the value to -1.0.
 */
#include <gtest/gtest.h>

#include "document/op_tile_list_state.h"

namespace {

TEST(OpTileListState, FirstStateAndReset) {
  GetOpTileListState().marks[5] = 2;
  GetOpTileListState().positions[2] = 7;
  GetOpTileListState().flags[0] = 0;
  GetOpTileListState().value = 3.0;
  ResetOpTileListState();
  const OpTileListState& t = GetOpTileListState();
  for (int16_t m : t.marks) EXPECT_EQ(m, -1);
  for (int16_t p : t.positions) EXPECT_EQ(p, 0);
  EXPECT_EQ(t.flags[0], 1);
  EXPECT_EQ(t.flags[1], 1);
  EXPECT_EQ(t.value, -1.0);
}

}  // namespace
