/*
 * Tests the update pass of the geometry window: what is drawn between BeginGeoUpdate and
 * EndGeoUpdate goes to an offscreen image, and copies bring it to the window, either when
 * FlushGeoUpdateIfDue finds one due or when the pass ends. An observer notes the tick and
 * rectangle of a copy, so the tests can tell when and where the window changed; others count hook
 * and callback calls or compare pixels. These records are globals and are reset before use.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

using geowin::GeoWindowTest;
using geowin::gTicks;

std::vector<std::pair<uint32_t, Rect>> gCopies;
void RecordCopy(const Rect& r) { gCopies.push_back({gTicks, r}); }

class GeoPassTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    // Cleared after the base set-up and before the observer goes in, so that the list starts with
    // the test's own copies.
    gCopies.clear();
    SetGeoCopyObserver(RecordCopy);
  }
};

TEST_F(GeoPassTest, ALongPassCopiesAtGrowingIntervals) {
  BeginGeoUpdate(false);
  // A copy falls due when more ticks than the interval have gone by since the last one, and each
  // timed copy lengthens the interval by 10. Starting from tick 0 and 20, the first comes at 21,
  // then 21 + 31 = 52, 52 + 41 = 93 and 93 + 51 = 144; the next would be at 205, after the pass.
  for (gTicks = 0; gTicks <= 200; ++gTicks) {
    GeoMoveTo(int16_t(gTicks % 150), 10);
    GeoLineTo(int16_t(gTicks % 150), 12);
    FlushGeoUpdateIfDue();
  }
  gTicks = 200;
  EndGeoUpdate();
  // Intervals 20, 30, 40, 50, then the end of the pass: about 20, 50, 90, 140 and 200.
  std::vector<uint32_t> at;
  for (const auto& c : gCopies) at.push_back(c.first);
  EXPECT_EQ(at, (std::vector<uint32_t>{21, 52, 93, 144, 200}));
  // Four timed copies took the interval from 20 to 60; the closing copy does not lengthen it.
  EXPECT_EQ(GetGeoFlushInterval(), 60u);
}

int gShown = 0;

// On the port interface every end of a pass puts the image on the window, nested or not; the
// hook hears each of them and nothing else.
TEST_F(GeoPassTest, EveryEndOfAPassTellsTheImageShownHook) {
  gShown = 0;
  SetGeoImageShownHook([] { ++gShown; });
  BeginGeoUpdate(false);
  EXPECT_EQ(gShown, 0);
  EndGeoUpdate();
  EXPECT_EQ(gShown, 1);
  BeginGeoUpdate(true);
  BeginGeoUpdate(false);
  EndGeoUpdate();
  EXPECT_EQ(gShown, 2);
  EndGeoUpdate();
  EXPECT_EQ(gShown, 3);
  FlushGeoUpdateIfDue();
  SetGeoImageShownHook(nullptr);
  BeginGeoUpdate(false);
  EndGeoUpdate();
  // Neither the flush outside a pass nor the pass run after the hook was removed has added to the
  // count.
  EXPECT_EQ(gShown, 3);
}

TEST_F(GeoPassTest, AFullPassCopiesItsRectAndAnEmptyPartialPassNothing) {
  BeginGeoUpdate(true);
  EndGeoUpdate();
  ASSERT_EQ(gCopies.size(), 1u);
  const Rect whole = window_->portRect;
  EXPECT_TRUE(ZMKEqualRect(&gCopies[0].second, &whole));
  gCopies.clear();
  BeginGeoUpdate(false);
  EndGeoUpdate();
  EXPECT_TRUE(gCopies.empty());
  EXPECT_EQ(GetGeoUpdateDepth(), 0);
  // A drawn point: its rect grown by 2, and by 5 widths of "P" with labels shown, cut to the
  // window.
  for (bool labels : {false, true}) {
    SetEntityLabelsShown(labels);
    gCopies.clear();
    BeginGeoUpdate(false);
    // A move alone counts as drawing. Without labels (3, 40) gives left 1, top 38, right 5 and
    // bottom 42; with labels the left side would fall below 0 and is cut there.
    GeoMoveTo(3, 40);
    const int grow = 2 + (labels ? 5 * CharWidth('P') : 0);
    EndGeoUpdate();
    ASSERT_EQ(gCopies.size(), 1u);
    const Rect& r = gCopies[0].second;
    EXPECT_EQ(r.left, std::max(0, 3 - grow));
    EXPECT_EQ(r.top, std::max(0, 40 - grow));
    EXPECT_EQ(r.right, 3 + grow);
    EXPECT_EQ(r.bottom, 40 + grow);
  }
}

TEST_F(GeoPassTest, WhatTheOffscreenImageHoldsReachesTheWindow) {
  BeginGeoUpdate(false);
  const RGBColor red{0xFFFF, 0, 0};
  SetGeoForeColor(red);
  PenNormal();
  GeoMoveTo(10, 10);
  GeoLineTo(50, 10);
  EXPECT_EQ(Px(window_, 30, 10), 0xFFFFFFu) << "the window is white until the copy";
  EndGeoUpdate();
  EXPECT_EQ(Px(window_, 30, 10), 0xFF0000u);
  EXPECT_EQ(Px(offscreen_, 30, 10), 0xFF0000u);
}

TEST_F(GeoPassTest, LabelsOnePerCellTheFirstQueuedWins) {
  BeginGeoUpdate(false);
  const RGBColor green{0, 0xFFFF, 0};
  RGBForeColor(&green);
  QueueGeoLabel(Point{40, 40}, 'P', 1, 1);
  QueueGeoLabel(Point{45, 44}, 'P', 2, 1);    // same 16 x 16 cell
  QueueGeoLabel(Point{40, 80}, 'L', 3, 1);    // another cell
  QueueGeoLabel(Point{400, 400}, 'C', 4, 1);  // outside the grown window
  // The second label shares a cell and the fourth lies outside, which leaves two of the four.
  // Drawing empties the queue, the refused labels included.
  EXPECT_EQ(DrawQueuedGeoLabels(true), 2);
  EXPECT_EQ(GetQueuedGeoLabelCount(), 0);
  EndGeoUpdate();
}

// The first label font is 'fntr' 21 of the prompt file, the second (labels of kind 2) 'fntr'
// 22: the labels' pixels are those of the same characters drawn by hand in those fonts.
TEST_F(GeoPassTest, LabelsAreDrawnInTheLabelFontsOfThePromptFile) {
  const std::string path = (std::filesystem::temp_directory_path() / ("kvlabels" + std::to_string(::getpid()) + ".rsc")).string();
  std::filesystem::remove(path);
  createresfile(path.c_str());
  const int16_t prompt = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(prompt, 0);
  for (auto [id, bytes] : {std::pair<int16_t, std::string>{21, std::string("\x04\x00\x0E\x00", 4)},
                           std::pair<int16_t, std::string>{22, std::string("\x14\x00\x08\x00", 4)}}) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    ASSERT_EQ(AddResInFile(h, prompt, FourCC("fntr"), id, ""), noErr);
  }
  refnums.promptRefNum = prompt;
  BeginGeoUpdate(false);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  QueueGeoLabel(Point{40, 30}, 'P', 7, 1);
  QueueGeoLabel(Point{100, 60}, 'L', 23, 2);
  EXPECT_EQ(DrawQueuedGeoLabels(true), 2);
  EndGeoUpdate();
  // Taken back before the file is closed, so that no later lookup goes to a closed file.
  refnums.promptRefNum = -1;
  CloseResFile(prompt);
  std::filesystem::remove(path);

  Rect r = offscreen_->portRect;
  CGrafPtr byHand = NewOffscreenPort(&r, 32);
  ASSERT_NE(byHand, nullptr);
  Fill(byHand, 0x000000);
  SetPort(byHand);
  RGBForeColor(&white);
  TextFont(4);
  TextSize(14);
  // A Point holds v before h while MoveTo takes h first, so the label queued at Point{40, 30}
  // starts at MoveTo(30, 40). Its text is the letter followed by the number, written here as a
  // Pascal string with the length in the first byte.
  MoveTo(30, 40);
  DrawString(reinterpret_cast<const unsigned char*>("\x02" "P7"));
  TextFont(20);
  TextSize(8);
  MoveTo(60, 100);
  DrawString(reinterpret_cast<const unsigned char*>("\x03" "L23"));
  int wrong = 0;
  for (int v = 0; v < geowin::kHeight; ++v)
    for (int h = 0; h < geowin::kWidth; ++h) wrong += Px(offscreen_, h, v) != Px(byHand, h, v);
  EXPECT_EQ(wrong, 0);
  // Two blank images would agree as well, so some white pixels are required.
  EXPECT_GT(Count(offscreen_, 0xFFFFFF), 30);
  DisposeOffscreenPort(byHand);
}

TEST_F(GeoPassTest, AnUpdateClipOfTheWholeWindowIsDropped) {
  RgnHandle rgn = NewRgn();
  Rect whole = window_->portRect;
  Point origin{0, 0};
  SetPort(window_);
  LocalToGlobal(&origin);
  OffsetRect(&whole, origin.h, origin.v);
  RectRgn(rgn, &whole);
  SetGeoUpdateClip(rgn);
  EXPECT_EQ(GetGeoUpdateClip(), nullptr);
  Rect part{int16_t(origin.v + 10), int16_t(origin.h + 10), int16_t(origin.v + 30), int16_t(origin.h + 40)};
  RectRgn(rgn, &part);
  SetGeoUpdateClip(rgn);
  ASSERT_NE(GetGeoUpdateClip(), nullptr);
  // The clip is handed over in global coordinates and kept in the window's own: a left side of
  // origin.h + 10 reads back as 10.
  EXPECT_EQ((**GetGeoUpdateClip()).rgnBBox.left, 10);
  BeginGeoUpdate(true);
  // Even a full pass is narrowed to the clip, so its rect ends at 40.
  EXPECT_EQ(GetGeoUpdateRect().right, 40);
  EndGeoUpdate();
  SetGeoUpdateClip(nullptr);
  DisposeRgn(rgn);
}

int32_t gCalls = 0;
int32_t CountCall(void*) { return ++gCalls; }

TEST_F(GeoPassTest, DrawCallbacksAreKeptOnceAndRunWithTheInDialogFlag) {
  AddDrawCallback(8, CountCall);
  AddDrawCallback(8, CountCall);
  // The count is absolute: a callback left in list 8 by another test would make it 2, so whoever
  // adds one must remove it.
  EXPECT_EQ(DrawCallbackCount(8), 1);
  gCalls = 0;
  BeginGeoUpdate(false);
  EndGeoUpdate();
  EXPECT_EQ(gCalls, 1);
  AddDrawCallback(12, CountCall);  // no such list
  RemoveDrawCallback(8, CountCall);
  EXPECT_EQ(DrawCallbackCount(8), 0);
  EXPECT_FALSE(IsInWinDialog());
}

TEST_F(GeoPassTest, MirroringIsOffInsideAPassAndComesBackAfter) {
  EXPECT_FALSE(UseGeoOffscreen(true));
  EXPECT_TRUE(IsGeoOffscreenInUse());
  BeginGeoUpdate(false);
  EXPECT_FALSE(IsGeoOffscreenInUse());
  BeginGeoUpdate(false);  // nested on the port path: the whole set-up again
  // EndGeoUpdate answers how many passes are still open. After the last one mirroring has the
  // setting it had before the first began.
  EXPECT_EQ(EndGeoUpdate(), 1);
  EXPECT_EQ(EndGeoUpdate(), 0);
  EXPECT_TRUE(IsGeoOffscreenInUse());
  UseGeoOffscreen(false);
}

}  // namespace
