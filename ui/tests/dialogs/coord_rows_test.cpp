// The coordinate rows of the geometry-creation palette, on window 11 made from the program's own
// dialog: the rows each combination of ticked boxes uses, the captions, the typed point read
// back, and the window fitted to the rows and kept above the geometry window's bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "geometry/coord_systems.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/coord_rows.h"

namespace {

std::vector<int16_t> gSaved;

class CoordRowsTest : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    // Window 11 comes from the program's own dialog; the test file, opened before it, stays in
    // the search chain for the test's own windows.
    refnums.appRefNum = program_;
    gSaved.clear();
    CoordRowsHooks h;
    h.savePosition = [](int16_t n) { gSaved.push_back(n); };
    SetCoordRowsHooks(h);
    rec_ = EmptyPromptRecord();
    SetPromptEntry(rec_.entries[0], kPromptFieldGeo, kPromptFormatGeo, "Start", true);
    SetPromptEntry(rec_.entries[1], kPromptFieldGeo, kPromptFormatGeo, "Middle", true);
    SetPromptEntry(rec_.entries[2], kPromptFieldGeo, kPromptFormatGeo, "End", true);
    ASSERT_TRUE(OpenPromptDialog(rec_));
    // A geometry window far below, so that nothing has to move unless a test says so.
    DitlRecord one;
    one.items.push_back(DitlItem{0, RecRect{0, 0, 10, 10}, uint8_t(statText), ""});
    AddDialog(600, Rect{40, 0, 2000, 2000}, one);
    ASSERT_TRUE((new CDlog(600, 9, false))->HasWindow());
  }
  void TearDown() override {
    SetCoordRowsHooks(CoordRowsHooks{});
    ZMKXSetNativeModeForTests(false);
    CloseResFile(program_);
    WindowObjectTest::TearDown();
  }
  static void Tick(int16_t box) { HandleCoordRowCheck(box); }
  static int16_t Height() {
    WindowPtr w = GetWindowOfNumber(11);
    return int16_t(w->portRect.bottom - w->portRect.top);
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemTextN(11, item, t, int32_t(sizeof t));
    return t;
  }
  int16_t program_ = -1;
  PromptRecord rec_{};
};

TEST_F(CoordRowsTest, EveryCombinationOfBoxesGetsItsRows) {
  struct Case {
    bool first, second, third;
    int16_t rowOfFirst, rowOfSecond, rowOfThird, bottomItem;
  };
  const Case cases[] = {
      {false, false, false, -1, -1, -1, 8}, {true, false, false, 0, -1, -1, 33}, {false, true, false, -1, 0, -1, 33},
      {false, false, true, -1, -1, 0, 33},  {true, true, false, 0, 1, -1, 43},   {true, false, true, 0, -1, 1, 43},
      {false, true, true, -1, 0, 1, 43},    {true, true, true, 0, 1, 2, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << c.second << c.third);
    CoordRowsState& s = GetCoordRowsState();
    CopyCoordRowsTemplate(s, rec_);
    const bool on[3] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
      TKSetItemValue(11, int16_t(4 + 2 * i), on[i] ? 1 : 0, false);
      SetCoordRowFromCheck(s, int16_t(4 + 2 * i));
    }
    FitCoordRowsWindow(s);
    EXPECT_EQ(CoordRowOf(s, 4), c.rowOfFirst);
    EXPECT_EQ(CoordRowOf(s, 6), c.rowOfSecond);
    EXPECT_EQ(CoordRowOf(s, 8), c.rowOfThird);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsCoordRowOn(s, int16_t(4 + 2 * i)), on[i]);
    EXPECT_EQ(Height(), TKGetItemRecRect(11, c.bottomItem).bottom + 3);
  }
}

TEST_F(CoordRowsTest, SecondBoxAloneShowsItsPointInTheFirstRow) {
  Tick(6);
  CoordRowsState& s = GetCoordRowsState();
  EXPECT_TRUE(IsCoordRowOn(s, 6));
  EXPECT_FALSE(TKIsItemVisible(11, 7));  // its reference field goes while the box is on
  EXPECT_TRUE(TKIsItemVisible(11, 5));
  EXPECT_EQ(Text(40), "Middle");
  TKSetItemText(11, 31, "1.5");
  TKSetItemText(11, 34, "-2");
  TKSetItemText(11, 37, "0.25");
  TPt3d p;
  GetCoordRowPoint(s, p, 6);
  EXPECT_DOUBLE_EQ(p.x, 1.5);
  EXPECT_DOUBLE_EQ(p.y, -2);
  EXPECT_DOUBLE_EQ(p.z, 0.25);
  EXPECT_EQ(Height(), TKGetItemRecRect(11, 33).bottom + 3);
  // An input without a row reads the origin.
  GetCoordRowPoint(s, p, 4);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
}

TEST_F(CoordRowsTest, UntickingMovesTheFollowingInputsUp) {
  Tick(4);
  Tick(6);
  Tick(8);
  CoordRowsState& s = GetCoordRowsState();
  EXPECT_EQ(CoordRowOf(s, 8), 2);
  EXPECT_EQ(Text(60), "End");
  Tick(4);  // off
  EXPECT_TRUE(TKIsItemVisible(11, 5));
  EXPECT_EQ(CoordRowOf(s, 6), 0);
  EXPECT_EQ(CoordRowOf(s, 8), 1);
  EXPECT_EQ(CoordRowOf(s, 4), -1);
  EXPECT_EQ(Text(40), "Middle");
  EXPECT_EQ(Text(50), "End");
  EXPECT_EQ(Height(), TKGetItemRecRect(11, 43).bottom + 3);
}

TEST_F(CoordRowsTest, PaletteBelowTheGeometryWindowMovesUpAndKeepsItsPlace) {
  // A geometry window that ends just below the palette's fixed part.
  WindowPtr geo = GetWindowOfNumber(9);
  const Rect pal = GetWindowFullGlobalRect(11);
  SizeWindow(geo, 2000, int16_t(pal.top + TKGetItemRecRect(11, 8).bottom + 20 - 40), true);
  const Rect geoRect = GetWindowFullGlobalRect(9);
  Tick(4);
  Tick(6);
  const Rect after = GetWindowFullGlobalRect(11);
  EXPECT_EQ(after.bottom, geoRect.bottom + 16);
  EXPECT_NE(std::find(gSaved.begin(), gSaved.end(), int16_t(11)), gSaved.end());
}

TEST_F(CoordRowsTest, NativeModeResizesWithoutMoving) {
  WindowPtr geo = GetWindowOfNumber(9);
  const Rect pal = GetWindowFullGlobalRect(11);
  SizeWindow(geo, 2000, int16_t(pal.top + 10 - 40), true);
  ZMKXSetNativeModeForTests(true);
  Tick(4);
  const Rect after = GetWindowFullGlobalRect(11);
  EXPECT_EQ(after.top, pal.top);
  EXPECT_EQ(Height(), TKGetItemRecRect(11, 33).bottom + 3);
  EXPECT_TRUE(gSaved.empty());
}

TEST_F(CoordRowsTest, CaptionsStayInStateTwentyThree) {
  CoordRowsHooks h;
  h.creationState = [] { return int32_t(23); };
  SetCoordRowsHooks(h);
  TKSetItemText(11, 40, "kept");
  Tick(4);
  EXPECT_EQ(Text(40), "kept");
}

}  // namespace
