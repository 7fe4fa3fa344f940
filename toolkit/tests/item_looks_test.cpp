// The toolkit's own item looks drawn into a headless dialog: pop-ups, the strip of tabs, frames,
// etched lines, user texts and background pictures in the classic look against golden PNGs
// (toolkit/tests/data/looks/; KV_UPDATE_GOLDENS=1 rewrites them) and by the pixels their rules
// fix, and the native branches by the calls they hand to the themed drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/resource_records.h"
#include "platform/themed_controls.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/tests/looks_fixture.h"

namespace {

using items_test::Logged;
using items_test::Val;
using namespace looks_test;

// The rectangle is a copy, so the caller's stays as it was, and the negative insets push every
// edge outwards: {10, 10, 14, 14} grown by 2 becomes {8, 8, 16, 16}. Golden comparisons use it
// because looks also paint just outside their item's box.
Rect Grown(Rect r, int16_t by) {
  InsetRect(&r, int16_t(-by), int16_t(-by));
  return r;
}

// For a user item the Dialog Manager hands back the drawing procedure in the place of the item's
// handle, which is why the tests can compare this result with a function's address. The type and
// box must still be passed, though they are dropped.
Handle ItemHandle(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  return h;
}

// ---- the shared dimming ----------------------------------------------------------------------

TEST_F(LooksTest, DimmingSwapsNearBlackAndTheDisabledGreyOnly) {
  // SetCPixel and InvertRect draw into the current port, so the dialog has to be made current
  // before the pixels are set.
  SetPort(Looks());
  const Rect r{10, 10, 14, 14};
  const RGBColor nearBlack{0x0505, 0x0505, 0x0505}, grey{0x7373, 0x7373, 0x7373}, red{0xCCCC, 0x2020, 0x2020};
  // SetCPixel takes h before v, so the three colours lie side by side on row 10. A 16-bit channel
  // such as 0x0505 is read back by Px as its 8-bit value 0x05.
  SetCPixel(10, 10, &nearBlack);
  SetCPixel(11, 10, &grey);
  SetCPixel(12, 10, &red);
  TKDimRect(&r);
  EXPECT_EQ(Px(10, 10), kDisabledPx);
  EXPECT_EQ(Px(11, 10), 0x050505u);
  EXPECT_EQ(Px(12, 10), 0xCC2020u);
  EXPECT_EQ(Px(13, 13), kFace) << "the face is neither colour";
  EXPECT_EQ(Px(14, 10), kFace) << "outside the rectangle";
  // The highlight mode is whole again: a plain inversion inverts.
  InvertRect(&r);
  // 0xFF less 0xDC is 0x23, so a face pixel of 0xDCDCDC comes out as 0x232323. Were the highlight
  // mode still on, this pixel would keep the face colour, as it is neither of the two swapped
  // ones.
  EXPECT_EQ(Px(13, 13), 0x232323u);
}

// ---- PopUp ---------------------------------------------------------------------------------

TEST_F(LooksTest, PopUpsInTheClassicLook) {
  struct Case {
    const char* golden;
    int16_t item, menu, selected;
    bool enabled;
  };
  const Case cases[] = {
      {"popup_second", kPopUp, 600, 2, true},
      {"popup_disabled", kPopUp, 600, 3, false},
      {"popup_single", kPopUpSingle, 602, 1, true},
  };
  for (const Case& c : cases) {
    // All cases share one dialog, so what the case before drew has to go first or it would show up
    // in this golden comparison.
    Clear();
    TKInitPopUp(c.enabled, c.menu, c.selected, kLooks, c.item, 0, true);
    TKDrawPopUp(Looks(), c.item);
    EXPECT_EQ(CompareWithGolden(Grown(LooksBox(c.item), 2), c.golden), "") << c.golden;
  }
}

TEST_F(LooksTest, PopUpArrowTextRoomAndDimming) {
  const Rect R = LooksBox(kPopUp);
  // The arrow's place is 15 pixels wide and 8 high, counted from the bottom right corner of the
  // box.
  const Rect arrow{int16_t(R.bottom - 13), int16_t(R.right - 21), int16_t(R.bottom - 5), int16_t(R.right - 6)};
  TKInitPopUp(true, 600, 1, kLooks, kPopUp, 0, true);
  TKDrawPopUp(Looks(), kPopUp);
  // The count is kept for the disabled drawing below, which must turn exactly as many pixels grey.
  // That proves the same arrow in another colour, not just some grey in the area.
  const int ink = CountColour(arrow, 0x050505);
  EXPECT_GT(ink, 20) << "the arrow is drawn in near black";
  // Disabled: the arrow's ink turns to the disabled grey.
  Clear();
  TKEnableItem(kLooks, kPopUp, false);
  TKDrawPopUp(Looks(), kPopUp);
  EXPECT_EQ(CountColour(arrow, 0x050505), 0);
  EXPECT_EQ(CountColour(arrow, kDisabledPx), ink);

  // One entry: no arrow, and its long text runs on into the arrow's room.
  const Rect S = LooksBox(kPopUpSingle);
  TKInitPopUp(true, 602, 1, kLooks, kPopUpSingle, 0, true);
  TKDrawPopUp(Looks(), kPopUpSingle);
  // The rectangle stays 2 pixels inside the box so that the outline is not counted. Arrow and text
  // can be told apart by colour: the arrow is 0x050505, enabled text is pure black.
  const Rect room{int16_t(S.top + 2), int16_t(S.right - 26), int16_t(S.bottom - 2), int16_t(S.right - 2)};
  EXPECT_EQ(CountColour(room, 0x050505), 0) << "no arrow";
  EXPECT_GT(CountColour(room, 0x000000), 0) << "the text reaches the arrow's room";
  // With three entries the same room holds nothing of the text but the arrow.
  const Rect textRoom{int16_t(R.top + 2), int16_t(R.right - 26), int16_t(R.bottom - 2), int16_t(R.right - 2)};
  EXPECT_EQ(CountColour(textRoom, 0x000000), 0);
}

TEST_F(LooksTest, PopUpWithoutASelectionShowsAndKeepsTheFirstEntry) {
  const Rect r = Grown(LooksBox(kPopUp), 2);
  TKInitPopUp(true, 601, 1, kLooks, kPopUp, 0, true);
  TKDrawPopUp(Looks(), kPopUp);
  // The later comparison with the same golden means something only if the normal first entry
  // matches it, so a mismatch here ends the test.
  ASSERT_EQ(CompareWithGolden(r, "popup_first"), "");
  Clear();
  // The selection is cleared straight in the record, after the set-up, because another TKInitPopUp
  // would store a selection of its own.
  TKItemRec(kLooks, kPopUp)->data.popUp.selected = 0;
  TKDrawPopUp(Looks(), kPopUp);
  // The drawing must write the 1 back into the record, not merely show the first entry, so that
  // code reading the selection afterwards agrees with the screen.
  EXPECT_EQ(Val(Rec(kPopUp, kLooks).data.popUp.selected), 1);
  EXPECT_EQ(CompareWithGolden(r, "popup_first"), "");
  // A pop-up that is not drawable draws nothing.
  Clear();
  TKInitPopUp(true, 601, 2, kLooks, kPopUp, 0, false);
  TKDrawPopUp(Looks(), kPopUp);
  // Each pixel of the grown rectangle must still be face: the count has to equal width times
  // height, margin included.
  EXPECT_EQ(CountColour(r, kFace), (r.right - r.left) * (r.bottom - r.top));
}

TEST_F(LooksTest, PopUpNativePartsStatesAndRectangles) {
  ZMKXSetNativeModeForTests(true);
  const Rect R = LooksBox(kPopUp);
  struct Case {
    int16_t item, menu;
    bool enabled;
    uint16_t hotValue;  // the hot item's value for this item (0: another item is hot)
    int16_t part;
    int32_t state;
  };
  // Part 3 is the pop-up with several entries, part 1 the one with a single entry. A disabled item
  // has state 2 and a hot one adds 8, so disabled and hot gives 2 + 8 = 10. The hot values 0x100
  // and 0x1FF count, 0xFF does not.
  const Case cases[] = {
      {kPopUp, 601, true, 0, 3, 0},
      {kPopUp, 601, false, 0, 3, 2},
      {kPopUp, 601, true, 0x100, 3, 8},
      {kPopUp, 601, false, 0x1FF, 3, 10},
      {kPopUp, 601, true, 0xFF, 3, 0},  // a hot value of 255 is not hot
      {kPopUpSingle, 602, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<ZMKXThemedCall> log;
    // The log is a local of this round. It is taken away again right after the drawing, before an
    // ASSERT can leave the test, so that later drawing does not write to a vector that is gone.
    ZMKXSetThemedDrawingLogForTests(&log);
    ZMKXHotItem hot;
    hot.window = Looks();
    // When this item is not to be hot, item 12 gets a value that would count as hot. The state can
    // then stay 0 only if the drawing compares the item number too.
    hot.item = c.hotValue ? c.item : int16_t(12);
    hot.hot = c.hotValue ? c.hotValue : 0x100;
    ZMKXSetHotItemForTests(&hot);
    TKInitPopUp(c.enabled, c.menu, c.part == 3 ? 2 : 1, kLooks, c.item, 0, true);
    TKDrawPopUp(Looks(), c.item);
    ZMKXSetThemedDrawingLogForTests(nullptr);
    const Rect box = LooksBox(c.item);
    const bool arrow = c.part == 3;
    // The order of the calls is fixed: background, text, then the arrow when there is more than
    // one entry. The size is checked first because the indexes below rely on it.
    ASSERT_EQ(log.size(), arrow ? 3u : 2u) << c.item;
    EXPECT_EQ(log[0].kind, ZMKXThemedCall::kBackground);
    EXPECT_EQ(log[0].part, c.part);
    EXPECT_EQ(log[0].state, c.state) << c.hotValue;
    EXPECT_TRUE(EqualRect(&log[0].rect, &box));
    EXPECT_EQ(log[1].kind, ZMKXThemedCall::kText);
    EXPECT_EQ(log[1].state, c.state);
    // The text starts 4 pixels in from the left and ends 2 before the right edge, or 2 + 17 = 19
    // before it when there is an arrow. That is exactly where the arrow's rectangle begins, so the
    // two touch without overlapping.
    const Rect text{int16_t(box.top + 2), int16_t(box.left + 4), int16_t(box.bottom - 2),
                    int16_t(box.right - 2 - (arrow ? 17 : 0))};
    EXPECT_TRUE(EqualRect(&log[1].rect, &text)) << c.item;
    EXPECT_EQ(log[1].text, arrow ? "Entry 2" : "Coolant flood and mist through the spindle");
    if (arrow) {
      // R is the box of kPopUp, which fits here because the cases with an arrow all use that item.
      const Rect a{int16_t(R.top + 2), int16_t(R.right - 19), int16_t(R.bottom - 2), int16_t(R.right - 2)};
      EXPECT_EQ(log[2].part, 7);
      EXPECT_EQ(log[2].state, c.state);
      EXPECT_TRUE(EqualRect(&log[2].rect, &a));
    }
  }
}

// ---- TABS ----------------------------------------------------------------------------------

constexpr int16_t kTabH = 20, kEnd = 5;

TEST_F(LooksTest, TabsInTheClassicLook) {
  struct Case {
    const char* golden;
    int16_t selected;
    int16_t disabled;  // 0 for none
  };
  const Case cases[] = {
      {"tabs_first", 1, 0},
      {"tabs_second", 2, 0},
      {"tabs_last", 3, 0},
      {"tabs_disabled", 1, 3},
  };
  for (const Case& c : cases) {
    Clear();
    // The 3 is the number of tabs, 710 the label list and the 1 after it the first label taken
    // from that list. A start of 2 would make the first tab show the list's second string.
    TKInitTabs(true, kLooks, kTabs, 3, c.selected, 710, 1, 0);
    if (c.disabled) TKSetTabEnabled(kLooks, kTabs, c.disabled, false);
    TKRedrawTabs(Looks(), kTabs);
    EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kTabs), 2), c.golden), "") << c.golden;
  }
}

TEST_F(LooksTest, TheBaseLineOpensUnderTheSelectedTab) {
  const Rect A = LooksBox(kTabs);
  // The base line lies in the row just below the tabs, one tab height under the top of the area.
  const int16_t B = int16_t(A.top + kTabH);
  TKInitTabs(true, kLooks, kTabs, 3, 1, 710, 1, 0);
  TKRedrawTabs(Looks(), kTabs);
  const int16_t W = Val(Rec(kTabs, kLooks).data.tabs.tabWidth);
  SetPort(Looks());
  // StringWidth measures with the current port's font and size, so these must be set to the ones
  // the tabs use before the labels are measured.
  TextFont(0);
  TextSize(12);
  int16_t widest = 0;
  for (const char* label : {"Roughing", "Finishing", "Drilling"}) {
    Str255 p{};
    // A Str255 holds its length in the first byte and has no terminator, so the C string is copied
    // in behind that byte.
    p[0] = uint8_t(std::strlen(label));
    std::memcpy(p + 1, label, p[0]);
    widest = std::max(widest, StringWidth(p));
  }
  EXPECT_EQ(W, widest + 4) << "the widest label plus 4";
  EXPECT_EQ(Val(Rec(kTabs, kLooks).data.tabs.tabHeight), kTabH);
  // First tab: the gap starts at the strip's left edge (that pixel is the tab's own outline) and
  // ends after the joint that follows the tab.
  EXPECT_EQ(Px(A.left, B), kWhitePx);
  EXPECT_EQ(Px(int16_t(A.left + 1), B), kFace);
  // From the left come the 5-pixel end piece, the tab's body of W and the 5-pixel joint. With W =
  // 60 the gap covers A.left + 1 to A.left + 69, and the base line is white again from A.left +
  // 70.
  const int16_t end1 = int16_t(A.left + kEnd + W + kEnd);
  EXPECT_EQ(Px(int16_t(end1 - 1), B), kFace);
  EXPECT_EQ(Px(end1, B), kWhitePx);
  EXPECT_EQ(Px(int16_t(A.right - 1), B), kWhitePx);
  // Last tab: the gap ends at the right end piece, the base line runs on from there.
  Clear();
  TKInitTabs(true, kLooks, kTabs, 3, 3, 710, 1, 0);
  TKRedrawTabs(Looks(), kTabs);
  // Three bodies, two joints and an end piece on either side: with W = 60 this is A.left + 200,
  // the first white pixel after the gap.
  const int16_t rightEnd = int16_t(A.left + kEnd + 3 * W + 2 * kEnd + kEnd);
  // This is the last column of the second tab's body. With W = 60 it is A.left + 129, and the gap
  // opens at A.left + 130, where the joint before the third tab starts.
  const int16_t start3 = int16_t(A.left + kEnd + 2 * W + kEnd - 1);
  EXPECT_EQ(Px(start3, B), kWhitePx);
  EXPECT_EQ(Px(int16_t(start3 + 1), B), kFace);
  EXPECT_EQ(Px(int16_t(rightEnd - 1), B), kFace);
  EXPECT_EQ(Px(rightEnd, B), kWhitePx);
  // The same pixel was face while the first tab was selected, so the gap moves with the selection
  // and closes behind it.
  EXPECT_EQ(Px(A.left + 1, B), kWhitePx);
  // The sides: white up the left, dark grey down the right edge and along the bottom.
  EXPECT_EQ(Px(A.left, int16_t(A.bottom - 1)), kWhitePx);
  // A rectangle's right and bottom are exclusive, so the dark edges lie one pixel outside the area
  // while the white left edge lies inside it. The goldens of the tabs need their margin for this.
  EXPECT_EQ(Px(A.right, int16_t(A.bottom - 1)), 0x3C3C3Cu);
  EXPECT_EQ(Px(int16_t(A.left + 40), A.bottom), 0x3C3C3Cu);
}

TEST_F(LooksTest, TabLabelsWiderThanTheAreaLessThirtyGiveTabsThirtyNarrower) {
  // The list has to be in the resource file before the tabs are set up and drawn. One long label
  // is enough to reach the limit, since all tabs share a single width; an area 240 wide gives 210.
  file_.Add("STR#", 711, EncodeStrList({"Spindle speed, feed and coolant override settings of the post", "B"}));
  TKInitTabs(true, kLooks, kTabs, 2, 1, 711, 1, 0);
  TKRedrawTabs(Looks(), kTabs);
  const Rect A = LooksBox(kTabs);
  EXPECT_EQ(Val(Rec(kTabs, kLooks).data.tabs.tabWidth), A.right - A.left - 30);
}

TEST_F(LooksTest, ADisabledTabKeepsItsLabelInTheDisabledGrey) {
  TKInitTabs(true, kLooks, kTabs, 3, 1, 710, 1, 0);
  TKSetTabEnabled(kLooks, kTabs, 2, false);
  TKRedrawTabs(Looks(), kTabs);
  const Rect A = LooksBox(kTabs);
  const int16_t W = Val(Rec(kTabs, kLooks).data.tabs.tabWidth);
  // Each body is W wide. The second starts after an end piece, one body and a joint, the third
  // after a further body and joint, hence 3 * kEnd + 2 * W. The top 2 rows are left out to keep
  // clear of the outline.
  const Rect body2{int16_t(A.top + 2), int16_t(A.left + kEnd + W + kEnd), int16_t(A.top + kTabH),
                   int16_t(A.left + kEnd + 2 * W + kEnd)};
  const Rect body3{int16_t(A.top + 2), int16_t(A.left + 3 * kEnd + 2 * W), int16_t(A.top + kTabH),
                   int16_t(A.left + 3 * kEnd + 3 * W)};
  EXPECT_GT(CountColour(body2, kDisabledPx), 10);
  EXPECT_EQ(CountColour(body2, 0x000000), 0);
  EXPECT_GT(CountColour(body3, 0x000000), 10);
  EXPECT_EQ(CountColour(body3, kDisabledPx), 0);
}

TEST_F(LooksTest, SelectingATabErasesTheStripAndDrawsItAgain) {
  TKInitTabs(true, kLooks, kTabs, 3, 1, 710, 1, 0);
  TKRedrawTabs(Looks(), kTabs);
  // There is no Clear and no redraw call after this, so the selection itself has to erase and
  // draw. Anything left of the first tab's raised look would differ from the golden, which was
  // made on an empty face.
  TKSetSelectedTab(kLooks, kTabs, 2);
  EXPECT_EQ(TKGetSelectedTab(kLooks, kTabs), 2);
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kTabs), 2), "tabs_second"), "");
}

TEST_F(LooksTest, TabsWhoseLabelListIsMissingAreDrawnWithoutLabelsAndLogged) {
  for (bool native : {false, true}) {
    ZMKXSetNativeModeForTests(native);
    Clear();
    // Without this the line logged in the classic round would satisfy the native round's check as
    // well.
    items_test::LogLines().clear();
    TKInitTabs(true, kLooks, kTabs, 3, 1, 799, 1, 0);
    TKRedrawTabs(Looks(), kTabs);
    EXPECT_TRUE(Logged("no 'STR#' 799")) << native;
    const Rect strip{LooksBox(kTabs).top, LooksBox(kTabs).left, int16_t(LooksBox(kTabs).top + kTabH),
                     LooksBox(kTabs).right};
    EXPECT_EQ(CountColour(strip, 0x000000), 0) << "no label ink";
    if (!native) {
      EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kTabs), 2), "tabs_no_labels"), "");
    }
    // The next round sets the same item up again in the other mode, so the handles of this one are
    // released first.
    TKDisposeItemHandles(kLooks, kTabs);
  }
}

TEST_F(LooksTest, NativeTabsTakeTheirSizesFromTheThemedRectangles) {
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  // The labels start at the list's second string, so the expected ones begin with "Finishing". The
  // selected tab is 2, which the themed drawing counts from 0.
  TKInitTabs(true, kLooks, kTabs, 3, 2, 710, 2, 0);
  TKItemRec(kLooks, kTabs)->data.tabs.hotTab = 3;
  TKRedrawTabs(Looks(), kTabs);
  ASSERT_EQ(log.size(), 1u);
  const ZMKXThemedCall& call = log[0];
  EXPECT_EQ(call.kind, ZMKXThemedCall::kTabs);
  EXPECT_EQ(call.part, 3) << "the tab count";
  EXPECT_EQ(call.state, 1) << "the selected tab less 1";
  EXPECT_EQ(call.labels, (std::vector<std::string>{"Finishing", "Drilling", "Tapping"}));
  EXPECT_EQ(call.hot, 3);
  EXPECT_TRUE(call.redraw);
  // This is the full area. The dialog item itself is fitted to the tabs by the first drawing, so
  // from then on the area can no longer be taken from the item's box.
  const Rect area{70, 10, 130, 250};
  EXPECT_TRUE(EqualRect(&call.rect, &area));
  // The widest and highest of the rectangles the drawing filled.
  const auto* rects = reinterpret_cast<const Rect*>(*Rec(kTabs, kLooks).data.tabs.rects);
  int16_t widest = 0;
  for (int i = 0; i < 3; ++i) widest = std::max<int16_t>(widest, int16_t(rects[i].right - rects[i].left));
  EXPECT_EQ(Val(Rec(kTabs, kLooks).data.tabs.tabWidth), widest);
  EXPECT_EQ(Val(Rec(kTabs, kLooks).data.tabs.tabHeight), kZMKXTabHeight);
  EXPECT_EQ(rects[1].top, 70) << "the selected tab stands higher";
  EXPECT_EQ(rects[0].top, 72);
  // The first drawing fits the dialog item to the tab height plus 2; later drawings keep it.
  EXPECT_EQ(LooksBox(kTabs).bottom, 70 + kZMKXTabHeight + 2);
  EXPECT_EQ(LooksBox(kTabs).top, 70);
  // The last argument reaches the themed call as its redraw flag; TKRedrawTabs above passed true.
  // The log is still installed, so this call is added as the second entry.
  TKDrawTabs(Looks(), kTabs, false);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[1].redraw);
  EXPECT_TRUE(EqualRect(&log[1].rect, &area)) << "the stored area";
  ZMKXSetThemedDrawingLogForTests(nullptr);
}

TEST_F(LooksTest, NativeTabLabelsThatDoNotFitTheBufferAreLeftOutAndLogged) {
  ZMKXSetNativeModeForTests(true);
  std::vector<std::string> labels;
  for (int i = 0; i < 40; ++i) labels.push_back("Label " + std::to_string(i) + std::string(33, 'x'));  // 40 or 41
  file_.Add("STR#", 712, EncodeStrList(labels));
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  TKInitTabs(true, kLooks, kTabs, 40, 1, 712, 1, 0);
  TKRedrawTabs(Looks(), kTabs);
  ZMKXSetThemedDrawingLogForTests(nullptr);
  ASSERT_EQ(log.size(), 1u);
  // The list keeps one entry for each tab even where the text was dropped, so the labels that
  // remain stay with their own tabs.
  ASSERT_EQ(log[0].labels.size(), 40u);
  size_t bytes = 0, kept = 0;
  for (size_t i = 0; i < 40; ++i) {
    // Every label costs its length byte, an empty one too. Ten labels of 41 bytes and fourteen of
    // 42 make 410 + 588 = 998, and the 16 empty ones bring it to 1014 of 1024. One more full label
    // would make 1040 before the other length bytes.
    bytes += 1 + log[0].labels[i].size();
    if (!log[0].labels[i].empty()) {
      EXPECT_EQ(log[0].labels[i], labels[i]);
      ++kept;
    }
  }
  EXPECT_LE(bytes, 1024u);
  // 24 labels of 41 or 42 bytes fit with a length byte for each tab after them; the rest are empty.
  EXPECT_EQ(kept, 24u);
  for (size_t i = kept; i < 40; ++i) EXPECT_TRUE(log[0].labels[i].empty()) << i;
  EXPECT_TRUE(Logged("16 of 40 tab labels do not fit"));
}

// ---- Frames, etched lines ------------------------------------------------------------------

TEST_F(LooksTest, FramesAndEtchedLines) {
  TKInitStaticFrame(true, kLooks, kEtchedBox, 0);
  TKInitStaticFrame(true, kLooks, kEtchedRule, 0);
  // The two set-ups differ in the look they install: this one gives the sunken frame and the next
  // the raised one, as the checks of the drawing procedures show.
  TKInitFrame(true, kLooks, kSunken, -1);
  TKInitDiameterFrame(true, kLooks, kRaised);
  // Each set-up installs its look as the item's drawing procedure.
  EXPECT_EQ(ItemHandle(Looks(), kEtchedBox), reinterpret_cast<Handle>(&TKDrawStaticFrameProc));
  EXPECT_EQ(ItemHandle(Looks(), kSunken), reinterpret_cast<Handle>(&TKDrawSunkenFrameItem));
  EXPECT_EQ(ItemHandle(Looks(), kRaised), reinterpret_cast<Handle>(&TKDrawRaisedFrameItem));
  // The dialog calls the installed procedures itself, so the goldens cover the whole way from
  // set-up to pixels.
  DrawDialog(Looks());
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kEtchedBox), 4), "etched_box"), "");
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kEtchedRule), 3), "etched_rule"), "");
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kSunken), 5), "frame_sunken"), "");
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kRaised), 5), "frame_raised"), "");
  // The two frames are one another's colours exchanged, ring by ring.
  const Rect s = LooksBox(kSunken), r = LooksBox(kRaised);
  // Across a row through both frames, from 3 outside the left edge to 3 outside the right one.
  const int16_t width = int16_t(r.right - r.left);
  ASSERT_EQ(s.right - s.left, width);
  // The row 5 pixels below the top avoids the horizontal edges and the corners. Columns -3 to
  // width + 2 take in three rings outside the box on either side.
  for (int16_t dh = -3; dh <= width + 2; ++dh) {
    const uint32_t raised = Px(int16_t(r.left + dh), int16_t(r.top + 5));
    const uint32_t sunken = Px(int16_t(s.left + dh), int16_t(s.top + 5));
    // White in one frame must be dark in the other and the reverse; columns of any other colour
    // are not compared.
    if (raised == kWhitePx) {
      EXPECT_EQ(sunken, 0x3C3C3Cu) << dh;
    }
    if (raised == 0x3C3C3Cu) {
      EXPECT_EQ(sunken, kWhitePx) << dh;
    }
  }
  // The loop would also pass if neither frame were drawn, so the outermost ring on the right is
  // fixed by its colour in both.
  EXPECT_EQ(Px(int16_t(r.right + 2), int16_t(r.top + 5)), kWhitePx);
  EXPECT_EQ(Px(int16_t(s.right + 2), int16_t(s.top + 5)), 0x3C3C3Cu);
  // Native: the sunken frame is themed part 4 with state 0.
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  TKDrawSunkenFrameItem(Looks(), kSunken);
  ZMKXSetThemedDrawingLogForTests(nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].part, 4);
  EXPECT_EQ(log[0].state, 0);
  EXPECT_TRUE(EqualRect(&log[0].rect, &s));
}

// ---- UserText ------------------------------------------------------------------------------

TextStyleBlock Style(const char* text, int16_t justification, int16_t value = 0, int16_t indent = 0) {
  TextStyleBlock b{};
  // The length is one byte, so a text must stay within 255 characters: one of 260 would be cut to
  // 4. The copy below uses the stored length, so the two agree.
  b.text[0] = uint8_t(std::strlen(text));
  std::memcpy(b.text + 1, text, b.text[0]);
  b.font = 0;
  b.size = 12;
  b.style = 0;
  b.color = RGBColor{0, 0, 0};
  b.justification = justification;
  b.value = value;
  b.indent = indent;
  return b;
}

TEST_F(LooksTest, UserTextIsPlacedByItsJustification) {
  const Rect R = LooksBox(kUserText);
  Str255 text{};
  text[0] = 5;
  std::memcpy(text + 1, "Depth", 5);
  SetPort(Looks());
  TextFont(0);
  TextSize(12);
  // Measured in font 0 at size 12, the same settings Style puts into the block, so the expected
  // positions for right and centred text match what is drawn.
  const int16_t width = StringWidth(text);
  struct Case {
    int16_t justification, value, indent;
    int32_t start;  // where the text's pen starts; -1: where the pen was (at h 30)
  };
  // 0 is left, 1 right, 2 centred and 3 indented from the left. 6 is centred too but goes through
  // the themed text call. The last two cases match no rule, so the text starts wherever the pen
  // stands.
  const Case cases[] = {
      {0, 0, 0, R.left},
      {1, 0, 0, R.right - width},
      {2, 0, 0, R.left + (R.right - R.left - width) / 2},
      {3, 0, 17, R.left + 17},
      {6, 0, 0, R.left + (R.right - R.left - width) / 2},
      {4, 0, 0, -1},
      {0, 1, 0, -1},  // the value after the justification makes it another number
  };
  for (const Case& c : cases) {
    Clear();
    const TextStyleBlock s = Style("Depth", c.justification, c.value, c.indent);
    TKInitUserText(true, kLooks, kUserText, &s, 0);
    SetPort(Looks());
    // The pen is placed after the set-up and right before the drawing, so that the cases without a
    // known justification have a start the test can predict.
    MoveTo(30, int16_t(R.top + 15));
    std::vector<ZMKXThemedCall> log;
    ZMKXSetThemedDrawingLogForTests(&log);
    TKDrawUserTextProc(Looks(), kUserText);
    ZMKXSetThemedDrawingLogForTests(nullptr);
    EXPECT_EQ(log.size(), c.justification == 6 ? 1u : 0u) << c.justification;
    // A drawn "Depth" inks its first column within 2 pixels right of the pen.
    const int32_t pen = c.start < 0 ? 30 : c.start;
    const auto [first, last] = ColumnsOf(Grown(R, 0), 0x000000);
    EXPECT_GE(first, pen) << c.justification << "/" << c.value;
    EXPECT_LE(first, pen + 2) << c.justification << "/" << c.value;
    EXPECT_GT(last, first);
  }
  // The port's text settings are reset afterwards.
  EXPECT_EQ(GetQDPort()->txFont, 0);
  EXPECT_EQ(GetQDPort()->txSize, 12);
  EXPECT_EQ(GetQDPort()->txFace, 0);
}

TEST_F(LooksTest, UserTextLookAndItsDisabledGrey) {
  TextStyleBlock s = Style("Feed rate", 2);
  s.color = RGBColor{0x2020, 0x4040, 0xA0A0};
  TKInitUserText(true, kLooks, kUserText, &s, 0);
  EXPECT_EQ(ItemHandle(Looks(), kUserText), reinterpret_cast<Handle>(&TKDrawUserTextProc));
  DrawDialog(Looks());
  const Rect R = LooksBox(kUserText);
  EXPECT_EQ(CompareWithGolden(R, "user_text"), "");
  EXPECT_GT(CountColour(R, 0x2040A0), 10);
  // The coloured text has to be wiped first, or its pixels would still be counted after the
  // disabled drawing.
  Clear();
  TKEnableItem(kLooks, kUserText, false);
  TKDrawUserTextProc(Looks(), kUserText);
  EXPECT_EQ(CountColour(R, 0x2040A0), 0);
  EXPECT_GT(CountColour(R, kDisabledPx), 10);
}

// ---- BGPict --------------------------------------------------------------------------------

TEST_F(LooksTest, BackgroundPicturesAreClippedAroundTheOtherVisibleItems) {
  constexpr uint32_t kRed = 0xCC2020;
  const Rect R = LooksBox(kBGPict), text = LooksBox(kInsideText), frame = LooksBox(kInsideFrame);
  // The clipping looks at the other items, so these two must be set up, and as what they are,
  // before the picture is drawn: the frame keeps a margin free and the text does not.
  TKInitStaticText(true, kLooks, kInsideText, 0);
  TKInitStaticFrame(true, kLooks, kInsideFrame, 0);
  // The sums hold while the text and the grown frame lie inside the picture without overlapping. A
  // picture of 100 by 50 with a text of 40 by 10 and a frame of 20 by 10, grown to 24 by 14,
  // leaves 5000 - 400 - 336 = 4264 red pixels.
  const int area = (R.right - R.left) * (R.bottom - R.top);
  const int textArea = (text.right - text.left) * (text.bottom - text.top);
  const Rect grown = Grown(frame, 2);
  const int frameArea = (grown.right - grown.left) * (grown.bottom - grown.top);
  for (bool clip : {false, true}) {
    Clear();
    TKInitBGPict(true, kLooks, kBGPict, 900, 0, clip, false);
    TKDrawClippedPicture(Looks(), kBGPict);
    EXPECT_EQ(CountColour(R, kRed), clip ? area - textArea - frameArea : area) << clip;
    EXPECT_EQ(CountColour(text, kRed), clip ? 0 : textArea);
    // A static frame's 2 pixels round it are kept free too.
    EXPECT_EQ(Px(int16_t(frame.left - 2), int16_t(frame.top - 2)), clip ? kFace : kRed);
    // Three pixels out the picture shows again in both rounds, so the margin is exactly 2.
    EXPECT_EQ(Px(int16_t(frame.left - 3), int16_t(frame.top - 3)), kRed);
  }
  // A hidden item does not keep its place free.
  Clear();
  // This relies on the loop ending with clip set to true: the picture is not set up again and
  // still clips round the visible items.
  TKSetItemVisible(kLooks, kInsideText, false);
  TKDrawClippedPicture(Looks(), kBGPict);
  EXPECT_EQ(CountColour(text, kRed), textArea);
  // The clip is the caller's again afterwards.
  SetPort(Looks());
  // GetClip copies the port's clip into a region the caller must supply, so the test allocates one
  // and disposes of it itself. A Point takes v before h.
  RgnHandle clipNow = NewRgn();
  GetClip(clipNow);
  EXPECT_TRUE(PtInRgn(Point{int16_t(text.top + 2), int16_t(text.left + 2)}, clipNow));
  DisposeRgn(clipNow);
}

TEST_F(LooksTest, NativeBackgroundPicturesEraseUnlessTheyKeepTheBackground) {
  ZMKXSetNativeModeForTests(true);
  for (bool keep : {false, true}) {
    std::vector<ZMKXThemedCall> log;
    ZMKXSetThemedDrawingLogForTests(&log);
    TKInitBGPict(true, kLooks, kBGPict, 900, 0, false, keep);
    TKDrawClippedPicture(Looks(), kBGPict);
    ZMKXSetThemedDrawingLogForTests(nullptr);
    // The erase covers the picture's whole box and is left out when the background is kept.
    ASSERT_EQ(log.size(), keep ? 0u : 1u);
    if (!keep) {
      EXPECT_EQ(log[0].kind, ZMKXThemedCall::kErase);
      const Rect R = LooksBox(kBGPict);
      EXPECT_TRUE(EqualRect(&log[0].rect, &R));
    }
    // The picture's red must be there in both rounds, which also shows that the erase comes before
    // the picture and does not wipe it.
    EXPECT_EQ(Px(int16_t(LooksBox(kBGPict).left + 5), int16_t(LooksBox(kBGPict).top + 5)), 0xCC2020u);
  }
}

// ---- the dialog draws its items through their looks ------------------------------------------

TEST_F(LooksTest, SetUpInstallsEachLookAsTheItemsDrawingProcedure) {
  TKInitPopUp(true, 600, 1, kLooks, kPopUp, 0, true);
  TKInitTabs(true, kLooks, kTabs, 3, 1, 710, 1, 0);
  TKInitBGPict(true, kLooks, kBGPict, 900, 0, true, false);
  EXPECT_EQ(ItemHandle(Looks(), kPopUp), reinterpret_cast<Handle>(&TKDrawPopUp));
  EXPECT_EQ(ItemHandle(Looks(), kTabs), reinterpret_cast<Handle>(&TKRedrawTabs));
  EXPECT_EQ(ItemHandle(Looks(), kBGPict), reinterpret_cast<Handle>(&TKDrawClippedPicture));
  // The goldens are the same ones the direct calls are compared with, so drawing through the
  // dialog must give the same pixels as calling the looks by hand.
  DrawDialog(Looks());
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kPopUp), 2), "popup_first"), "");
  EXPECT_EQ(CompareWithGolden(Grown(LooksBox(kTabs), 2), "tabs_first"), "");
}

}  // namespace
