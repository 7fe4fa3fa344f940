// The palette state bytes in the defaults file: made zero-filled and named when missing, read
// back in a later run, guarded against buttons beyond the palette, and a record shorter than
// the palette read only as far as it goes.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/dialogs/pal_state.h"
#include "solids/tests/windows/palette_fixture.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

// The edges-to-geometry dialog: three items, so buttons 0 to 3.
constexpr int16_t kWindow = 114, kDialog = 15005, kLast = 3;
constexpr ResType kPalS = FourCC("PalS");

class PalStateTest : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_TRUE(NewDlogWindow(kDialog, kWindow));
    ASSERT_EQ(TKGetLastItem(kWindow), kLast);
  }
};

TEST_F(PalStateTest, AMissingRecordIsMadeZeroFilledUnderItsName) {
  ASSERT_EQ(GetDefaultRes(kPalS, kWindow), nullptr);
  CPalState state(kWindow);
  Handle h = GetDefaultRes(kPalS, kWindow);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), kLast + 1);
  for (int i = 0; i <= kLast; ++i) EXPECT_EQ((*h)[i], 0) << i;
  int16_t id = 0;
  ResType type = 0;
  char name[256] = {};
  getresinfo(h, &id, &type, name);
  EXPECT_EQ(id, kWindow);
  EXPECT_STREQ(name, "Solid Palette State");
}

TEST_F(PalStateTest, ButtonsBeyondTheLastAlertAndChangeNothing) {
  CPalState state(kWindow);
  state.SetState(0, 7);  // button 0 is a valid index
  state.SetState(kLast, 1);
  EXPECT_EQ(state.GetState(0), 7);
  ASSERT_TRUE(OSKMessageBoxLog().empty());

  EXPECT_EQ(state.GetState(kLast + 1), 0);
  EXPECT_EQ(LastBox(), "CPalState::GetState - Button ID > maximum palette buttons");
  state.SetState(kLast + 1, 9);
  EXPECT_EQ(LastBox(), "CPalState::SetState - Button ID > maximum palette buttons");
  EXPECT_EQ(GetHandleSize(GetDefaultRes(kPalS, kWindow)), kLast + 1);
  EXPECT_EQ(state.GetState(kLast), 1);
}

TEST_F(PalStateTest, TheStatesSurviveARestart) {
  {
    CPalState state(kWindow);
    state.SetState(1, 1);
    state.SetState(3, 1);
    state.Save();
  }
  solidtest::CloseForTest(kWindow);
  RestartDefaults();
  ASSERT_TRUE(NewDlogWindow(kDialog, kWindow));
  CPalState again(kWindow);
  EXPECT_EQ(again.GetState(1), 1);
  EXPECT_EQ(again.GetState(2), 0);
  EXPECT_EQ(again.GetState(3), 1);
}

TEST_F(PalStateTest, AShortRecordReadsItsBytesAndLeavesTheOtherButtonsOff) {
  Handle old = NewHandleClear(2);
  (*old)[1] = 1;
  AddDefaultResCk(old, kPalS, kWindow, kPalStateResName);
  CPalState state(kWindow);
  EXPECT_EQ(state.GetState(1), 1);
  EXPECT_EQ(state.GetState(2), 0);  // beyond the record: off, never read past it
  EXPECT_EQ(state.GetState(3), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The first store past its end grows it to the palette's size, keeping what it held.
  state.SetState(3, 1);
  Handle h = GetDefaultRes(kPalS, kWindow);
  ASSERT_EQ(GetHandleSize(h), kLast + 1);
  EXPECT_EQ(state.GetState(1), 1);
  EXPECT_EQ(state.GetState(2), 0);
  EXPECT_EQ(state.GetState(3), 1);
}

}  // namespace
