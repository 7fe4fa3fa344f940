// The prompt window (window 11) set up from the program's dialog 14002: what each layout flag
// shows and hides and where the text selection goes, the workgroup switches that follow their
// windows, the OK and apply pictures, and the axis letters written for the palette state.
#include "ui/dialogs/cadpalette/prompt_window.h"

#include "display/geowindow/display_options.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/support/item_look.h"
#include "platform/tests/support/screen_pixels.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::pair<int16_t, int16_t>, std::string> gTitles;
std::vector<std::string> gCalls;

class PromptWindowSetUp : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    gTitles.clear();
    gCalls.clear();
    SetAxisLabelPartOpenHook([] { return true; });
    AxisLabelWindowHooks axis;
    axis.isOpen = [](int16_t w) { return GetWindowOfNumber(w) != nullptr; };
    axis.setItemTitle = [](int16_t w, int16_t item, ConstStr255Param text) {
      gTitles[{w, item}] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    axis.interactionMode = [] { return GetPaletteState(); };
    SetAxisLabelWindowHooks(axis);
    PromptSetupHooks h;
    h.alignToPalette = [] { gCalls.push_back("align"); };
    SetPromptSetupHooks(h);
    SetPaletteState(kPromptToolResting);
  }
  void TearDown() override {
    for (int16_t n : {kPromptWindow, int16_t(52)}) delete WindowObjectOf(n);
    SetPromptSetupHooks(PromptSetupHooks{});
    SetAxisLabelWindowHooks(AxisLabelWindowHooks{});
    SetAxisLabelPartOpenHook(nullptr);
    SetPaletteState(kPromptToolResting);
    CloseResFile(program_);
    refnums = saved_;
    AnnotationTest::TearDown();
  }
  static int16_t SelectedField() {
    WindowPtr w = GetWindowOfNumber(kPromptWindow);
    return w ? int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1) : 0;
  }
  RefNums saved_;
  int16_t program_ = -1;
};

PromptRecord TwoGeoEntries(uint8_t extra, uint8_t alt) {
  PromptRecord r = EmptyPromptRecord();
  SetPromptEntry(r.entries[0], kPromptFieldGeo, kPromptFormatGeo, "First", true);
  SetPromptEntry(r.entries[1], kPromptFieldNumber, kPromptFormatNumber, "Value", false);
  r.extraFields = extra;
  r.altLayout = alt;
  return r;
}

TEST_F(PromptWindowSetUp, EachLayoutShowsItsItemsAndSelectsItsField) {
  struct Case {
    uint8_t extra, alt;
    int32_t state;
    std::vector<int16_t> shown, hidden;
    int16_t selected;
  };
  const Case cases[] = {
      // The entry fields: OK and apply shown, the radios and the extra fields hidden.
      {0, 0, 16, {2, 3, 4, 5, 6, 7}, {12, 13, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11}, 5},
      // The alternative layout: the radios instead of the third field and its unit.
      {0, 1, 14, {2, 3, 22, 23}, {9, 16, 12, 13}, 7},
      // The extra numeric fields; check 12 only in the cursor chain (state 15).
      {1, 0, 15, {12, 13, 19, 20, 21}, {2, 3, 5, 7, 10, 11, 14, 15, 17, 22, 23}, 9},
      {1, 0, 3, {13, 19, 20, 21}, {12, 2, 3, 5, 7}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.extra) << int(c.alt) << " state " << c.state);
    SetPaletteState(c.state);
    ASSERT_TRUE(OpenPromptDialog(TwoGeoEntries(c.extra, c.alt)));
    for (int16_t i : c.shown) EXPECT_TRUE(TKIsItemVisible(kPromptWindow, i)) << i;
    for (int16_t i : c.hidden) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, i)) << i;
    EXPECT_EQ(SelectedField(), c.selected);
    EXPECT_EQ(TKGetItemKind(kPromptWindow, 5), kTKEditText);
    EXPECT_EQ(TKGetItemKind(kPromptWindow, 7), kTKNumericEditText);
    EXPECT_TRUE(TKIsItemEnabled(kPromptWindow, 4)) << "an active label";
    EXPECT_FALSE(TKIsItemEnabled(kPromptWindow, 6)) << "a label that is not active";
    if (c.extra) {
      char text[32] = {};
      TKGetItemText(kPromptWindow, 19, text);
      EXPECT_STREQ(text, "0");
    }
    delete WindowObjectOf(kPromptWindow);
  }
}

TEST_F(PromptWindowSetUp, TheWorkgroupSwitchesAndThePlacementFollowTheShell) {
  ASSERT_TRUE(OpenPromptDialog(TwoGeoEntries(0, 0)));
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 24), 0) << "no workgroup list open";
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 25), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"align"});
  delete WindowObjectOf(kPromptWindow);

  // With the workgroup list (window 52) up, its switch shows on.
  ASSERT_TRUE((new CDlog(14002, 52, false))->HasWindow());
  ASSERT_TRUE(OpenPromptDialog(TwoGeoEntries(0, 0)));
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 24), 1);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 25), 0);
}

TEST_F(PromptWindowSetUp, TheAxisLettersFollowThePaletteState) {
  struct Case {
    int32_t state;
    std::vector<std::pair<int16_t, std::string>> titles;
  };
  const Case cases[] = {
      {0, {{4, "X"}, {6, "Y"}, {8, "Z"}}},
      {16, {{33, "X"}, {43, "X"}, {53, "X"}, {36, "Y"}, {46, "Y"}, {56, "Y"}, {39, "Z"}, {49, "Z"}, {59, "Z"}}},
      {4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    gTitles.clear();
    SetPaletteState(c.state);
    ASSERT_TRUE(OpenPromptDialog(TwoGeoEntries(0, 0)));
    std::map<std::pair<int16_t, int16_t>, std::string> want;
    for (const auto& [item, text] : c.titles) want[{kPromptWindow, item}] = text;
    EXPECT_EQ(gTitles, want);
    delete WindowObjectOf(kPromptWindow);
  }
}

TEST_F(PromptWindowSetUp, OnlyApplyOutsideTheCursorStatesKeepsItsStateToComeBackTo) {
  PromptSetupHooks h;
  h.applyConstruction = [] { gCalls.push_back("apply " + std::to_string(GetPaletteState())); };
  SetPromptSetupHooks(h);
  struct Case {
    int32_t state;
    int16_t item;
    int32_t back;
    std::vector<std::string> calls;
  } cases[] = {
      {16, kPromptApplyItem, 16, {"apply 16"}},
      {16, kPromptOKItem, 40, {"apply 16"}},
      {15, kPromptApplyItem, 40, {}},
      {3, kPromptApplyItem, 40, {}},
      {20, 13, 40, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " item " << c.item);
    ASSERT_TRUE(OpenPromptDialog(TwoGeoEntries(0, 0)));
    // A value left by the one before, which every hit starts again from.
    HandlePromptItem(kPromptApplyItem);
    gCalls.clear();
    SetPaletteState(c.state);
    HandlePromptItem(c.item);
    EXPECT_EQ(GetReturnToolState(), c.back);
    EXPECT_EQ(gCalls, c.calls);
    delete WindowObjectOf(kPromptWindow);
  }
  ClearReturnToolState();
  EXPECT_EQ(GetReturnToolState(), 40);
}

// A label of an entry that takes no pick is drawn inactive: its text in the disabled ink, the
// label's rectangle then dimmed as the toolkit dims a disabled item; the same label active is
// its text in black. The rectangle is the item's in the program's 'DITL' 14002; the text's
// pixels are the black ones of the active label, everything else there the window's ground.
TEST_F(PromptWindowSetUp, AnInactiveLabelIsDrawnDimmedInTheDisabledInkAndAnActiveOneInBlack) {
  const int16_t label = PromptLabelItem(1);
  Rect box{};
  {
    Handle h = Get1ResInFile(program_, FourCC("DITL"), kPromptDlog, true);
    ASSERT_NE(h, nullptr);
    DitlRecord ditl;
    ASSERT_EQ(DecodeDitl(*h, size_t(GetHandleSize(h)), &ditl), 0);
    ASSERT_GE(int(ditl.items.size()), label);
    const RecRect r = ditl.items[size_t(label - 1)].rect;
    box = Rect{r.top, r.left, r.bottom, r.right};
  }
  auto drawn = [&](bool active) {
    PromptRecord rec = TwoGeoEntries(0, 0);
    SetPromptEntry(rec.entries[1], kPromptFieldNumber, kPromptFormatNumber, "Value", active);
    EXPECT_TRUE(OpenPromptDialog(rec));
    DecodedPNG item;
    WindowPtr w = GetWindowOfNumber(kPromptWindow);
    if (!w) return item;
    EXPECT_EQ(TKIsItemEnabled(kPromptWindow, label), active);
    ShowWindow(w);
    DrawDialog(w);
    item = itemlook::Block(xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), box.right, box.bottom), box.left, box.top,
                           box.right - box.left, box.bottom - box.top);
    delete WindowObjectOf(kPromptWindow);
    return item;
  };
  const DecodedPNG active = drawn(true), inactive = drawn(false);
  ASSERT_FALSE(active.rgb.empty());
  ASSERT_EQ(active.rgb.size(), inactive.rgb.size());
  // The active label: the ground (its top left pixel) and the text in black, nothing else.
  const uint8_t* ground = &active.rgb[0];
  DecodedPNG expected = active;
  int text = 0;
  for (size_t i = 0; i < active.rgb.size(); i += 3) {
    const uint8_t* c = &active.rgb[i];
    if (std::memcmp(c, ground, 3) == 0) continue;
    ASSERT_TRUE(c[0] == 0 && c[1] == 0 && c[2] == 0) << "pixel " << i / 3 << " is neither ground nor text";
    ++text;
    expected.rgb[i] = expected.rgb[i + 1] = expected.rgb[i + 2] = itemlook::kMidGrey;
  }
  ASSERT_GT(text, 10) << "the active label shows its text";
  EXPECT_EQ(itemlook::Differing(inactive, itemlook::Dimmed(expected)), 0);
}

}  // namespace
