// Following the mouse on drawn buttons and picture buttons through the headless input queue, the
// numeric fields' pick and change extras, the dialogs' edit font and the text style blocks, on
// the twelve-item test dialog (content at global (100, 100)).
#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::ItemsTest;
using items_test::kWin;

// Items 9 and 10 ({100, 10, 120, 200} and {100, 210, 120, 300} local) as global points.
constexpr Point kIn9{210, 150};
constexpr Point kIn10{210, 350};
constexpr Point kOutside{50, 50};

class ItemTracking : public ItemsTest {
 protected:
  void TearDown() override {
    ClearQueuedMouseStates();
    ItemsTest::TearDown();
  }
  static void Press(std::initializer_list<std::pair<Point, bool>> states) {
    for (const auto& [p, down] : states) QueueMouseState(p, down);
  }
  // Items 9 and 10 as the picture buttons of group 4, item 9 pressed; item 11 of group 5.
  static void PictureButtons() {
    TKInitPictureButton(true, true, kWin, 9, 0, 4);
    TKInitPictureButton(true, false, kWin, 10, 0, 4);
    TKInitPictureButton(true, true, kWin, 11, 0, 5);
  }
};

TEST_F(ItemTracking, ADrawnButtonCountsWhenTheButtonComesUpInsideIt) {
  const TextStyleBlock text = TKTextStyle("Apply", 0, 12);
  TKInitTextPictButton(true, false, kWin, 9, &text, 0);
  EXPECT_TRUE(TKTrackDrawnButton(kWin, 9)) << "already up: nothing to follow";
  struct Case {
    std::vector<std::pair<Point, bool>> states;
    bool counts;
  };
  const Case cases[] = {
      {{{kIn9, true}, {kIn9, true}, {kIn9, false}}, true},
      {{{kIn9, true}, {kOutside, true}, {kOutside, false}}, false},
      {{{kIn9, true}, {kOutside, true}, {kIn9, true}, {kIn9, false}}, true},
      {{{kIn9, true}, {kIn10, false}}, false},
  };
  for (const Case& c : cases) {
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    EXPECT_EQ(TKTrackDrawnButton(kWin, 9), c.counts);
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u) << "followed until the release";
    ClearQueuedMouseStates();
  }
  // A disabled button answers false at once and leaves the mouse alone.
  TKEnableItem(kWin, 9, false);
  Press({{kIn9, true}, {kIn9, false}});
  EXPECT_FALSE(TKTrackDrawnButton(kWin, 9));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  // No such item, no such window.
  EXPECT_FALSE(TKTrackDrawnButton(kWin, 13));
  EXPECT_FALSE(TKTrackDrawnButton(items_test::kWin2, 1));
}

TEST_F(ItemTracking, APictureButtonTakesOverItsGroupWhileTheMouseStaysOnIt) {
  PictureButtons();
  // The pressed one again: true, and nothing is tracked.
  Press({{kIn9, true}, {kIn9, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  ClearQueuedMouseStates();
  // Without tracking the other one is pressed at once; the group of item 11 is left alone.
  EXPECT_TRUE(TKSelectPictButton(kWin, 10, true));
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  EXPECT_EQ(TKGetItemValue(kWin, 9), 0);
  EXPECT_EQ(TKGetItemValue(kWin, 11), 1);
  // Pressed on 9, dragged off and released: 10 is the pressed one again.
  Press({{kIn9, true}, {kIn9, true}, {kOutside, true}, {kOutside, false}});
  EXPECT_FALSE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 0);
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  ClearQueuedMouseStates();
  // Released on it: it stays pressed.
  Press({{kIn9, true}, {kOutside, true}, {kIn9, true}, {kIn9, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 1);
  EXPECT_EQ(TKGetItemValue(kWin, 10), 0);
  ClearQueuedMouseStates();
  // A disabled picture button changes nothing; another kind is no picture button.
  TKEnableItem(kWin, 10, false);
  EXPECT_FALSE(TKSelectPictButton(kWin, 10, true));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 1);
  TKInitCheck(true, 0, kWin, 3, 0);
  EXPECT_FALSE(TKSelectPictButton(kWin, 3, true));
  EXPECT_EQ(TKGetItemValue(kWin, 3), 0);
}

TEST_F(ItemTracking, ALonePictureButtonIsPressedWithoutTracking) {
  TKInitPictureButton(true, false, kWin, 10, 0, 4);
  Press({{kIn10, true}, {kOutside, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 10, false));
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
}

int gPicks = 0;
ItemPick gPick;
bool gChanged = true;

TEST_F(ItemTracking, NumericFieldsKeepTheirPickProcedureAndChangeCheckInTheirExtras) {
  gPicks = 0;
  auto pick = [](int16_t window, int16_t item, const ItemPick& p) {
    ++gPicks;
    EXPECT_EQ(window, kWin);
    EXPECT_EQ(item, 6);
    gPick = p;
  };
  auto changed = [](int16_t, int16_t) { return gChanged; };
  ItemPick p;
  p.pointGiven = true;
  p.x = 1.5;
  EXPECT_FALSE(DeliverItemPick(kWin, 6, p)) << "not a numeric field yet";
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, AsExtra(ItemChangeCheck(changed)),
                        AsExtra(ItemPickProc(pick)));
  EXPECT_TRUE(DeliverItemPick(kWin, 6, p));
  EXPECT_EQ(gPicks, 1);
  EXPECT_EQ(gPick.x, 1.5);
  gChanged = false;
  EXPECT_FALSE(ItemValueChanged(kWin, 6));
  gChanged = true;
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  // A field without extras: no pick, every shown value a change; item 0 and items past the last
  // are no fields.
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(DeliverItemPick(kWin, 6, p));
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  EXPECT_FALSE(DeliverItemPick(kWin, 0, p));
  EXPECT_FALSE(DeliverItemPick(kWin, 13, p));
  // A RadDiaNumericEditText's second extra is its own procedure, not a change check.
  TKInitRadDiaNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, nullptr,
                              AsExtra(ItemChangeCheck(changed)), AsExtra(ItemPickProc(pick)));
  gChanged = false;
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  EXPECT_TRUE(DeliverItemPick(kWin, 6, p));
  EXPECT_EQ(gPicks, 2);
  gChanged = true;
}

TEST_F(ItemTracking, TheEditFontIsSetInTheDialogsPortAndForgottenWithItsWindow) {
  SetDlogEditFont(kWin, 4, 9, false);
  EXPECT_EQ(GetWindowPort(Dlg())->txFont, 4);
  EXPECT_EQ(GetWindowPort(Dlg())->txSize, 9);
  int16_t font = -1, size = -1;
  GetDlogEditFont(kWin, &font, &size);
  EXPECT_EQ(font, 4);
  EXPECT_EQ(size, 9);
  // A window that is not open: nothing set, nothing answered.
  SetDlogEditFont(items_test::kWin2, 5, 10, true);
  GetDlogEditFont(items_test::kWin2, &font, &size);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(size, 0);
  // A new dialog in the slot starts without one.
  TKCloseDialog(kWin);
  ASSERT_TRUE(Open(kWin));
  GetDlogEditFont(kWin, &font, &size);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(size, 0);
}

TEST_F(ItemTracking, TextStyleBlocksHoldACountedTerminatedTextOfAtMost255Characters) {
  const TextStyleBlock b = TKTextStyle("Apply", 3, 10);
  EXPECT_EQ(b.text[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.text + 1), 5), "Apply");
  EXPECT_EQ(b.text[6], 0);
  // By value: the fields of the packed block cannot be bound to references.
  EXPECT_EQ(items_test::Val(b.font), 3);
  EXPECT_EQ(items_test::Val(b.size), 10);
  EXPECT_EQ(items_test::Val(b.justification), 0);
  const std::string longer(300, 'x');
  const TextStyleBlock cut = TKTextStyle(longer.c_str(), 0, 12);
  EXPECT_EQ(cut.text[0], 255);
  EXPECT_EQ(cut.text[255], 'x');
  EXPECT_EQ(cut.text[256], 0);
  EXPECT_EQ(TKTextStyle(nullptr, 0, 0).text[0], 0);
}

}  // namespace
