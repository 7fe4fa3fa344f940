/*
 * Checks that ResetWindowPlacements returns the global placement records and gWindowsLaidOut to
 * their first state, both on a plain call and after records were overwritten.
 */
#include "app/window_table.h"

#include <gtest/gtest.h>

namespace {

void ExpectFirstState(int16_t n) {
  const WindowPlacementRec& r = gWindowPlacements[n];
  // The one field that starts true, so zero-filling a record would not reset it.
  EXPECT_TRUE(r.flag1) << n;
  EXPECT_FALSE(r.flag2) << n;
  EXPECT_EQ(r.position.h, 0);
  EXPECT_EQ(r.position.v, 0);
  EXPECT_EQ(r.rect.left, 0);
  EXPECT_EQ(r.rect.top, 0);
  EXPECT_EQ(r.rect.right, 0);
  EXPECT_EQ(r.rect.bottom, 0);
  EXPECT_EQ(r.size, 0);
  EXPECT_FALSE(r.placed) << n;
}

TEST(WindowPlacement, EveryWindowNumberHasARecordInItsFirstState) {
  ResetWindowPlacements();
  for (int16_t n = 0; n < kNoWindow; ++n) ExpectFirstState(n);
  EXPECT_FALSE(gWindowsLaidOut);
}

TEST(WindowPlacement, ResetUndoesWhatTheLayoutStored) {
  for (int16_t n : {int16_t(0), int16_t(200), int16_t(373)}) {
    WindowPlacementRec& r = gWindowPlacements[n];
    // Each value differs from the first state, so a field the reset skipped fails below.
    r.flag1 = false;
    r.flag2 = true;
    r.position = {12, 34};
    SetRect(&r.rect, 1, 2, 300, 400);
    r.size = 7;
    r.placed = true;
  }
  gWindowsLaidOut = true;
  ResetWindowPlacements();
  // 199 and 201 were not written; they show that the neighbours of 200 also hold the first state.
  for (int16_t n : {int16_t(0), int16_t(199), int16_t(200), int16_t(201), int16_t(373)}) ExpectFirstState(n);
  EXPECT_FALSE(gWindowsLaidOut);
}

}  // namespace
