#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

void ExpectFirstState(int16_t n) {
  const WindowPlacementRec* r = GetWindowPlacement(n);
  ASSERT_NE(r, nullptr) << n;
  EXPECT_TRUE(r->flagA) << n;
  EXPECT_FALSE(r->flagB) << n;
  EXPECT_EQ(r->position.h, 0);
  EXPECT_EQ(r->position.v, 0);
  EXPECT_EQ(r->bounds.left, 0);
  EXPECT_EQ(r->bounds.top, 0);
  EXPECT_EQ(r->bounds.right, 0);
  EXPECT_EQ(r->bounds.bottom, 0);
  EXPECT_EQ(r->size, 0);
  EXPECT_FALSE(r->placed) << n;
}

TEST(WindowPlacement, EveryWindowNumberHasARecordInItsFirstState) {
  ResetWindowPlacementTable();
  for (int16_t n = 0; n < kWindowPlacementCount; ++n) ExpectFirstState(n);
  EXPECT_FALSE(WindowsLaidOut());
  for (int16_t n : {int16_t(-1), int16_t(374), int16_t(-32768), int16_t(32767)})
    EXPECT_EQ(GetWindowPlacement(n), nullptr) << n;
}

TEST(WindowPlacement, ResetUndoesWhatTheLayoutStored) {
  for (int16_t n : {int16_t(0), int16_t(200), int16_t(373)}) {
    WindowPlacementRec* r = GetWindowPlacement(n);
    r->flagA = false;
    r->flagB = true;
    r->position = {12, 34};
    SetRect(&r->bounds, 1, 2, 300, 400);
    r->size = 7;
    r->placed = true;
  }
  SetWindowsLaidOut(true);
  EXPECT_TRUE(WindowsLaidOut());
  EXPECT_EQ(GetWindowPlacement(200)->bounds.right, 300);
  ResetWindowPlacementTable();
  for (int16_t n : {int16_t(0), int16_t(199), int16_t(200), int16_t(201), int16_t(373)}) ExpectFirstState(n);
  EXPECT_FALSE(WindowsLaidOut());
}

}  // namespace
