/*
 * Checks the display helpers that surround the geometry window: dialog positions, hatch clipping,
 * window boxes, label text, the busy picture, bitmap conversion, scratch points and axis captions.
 * Most cases run from tables of inputs and expected results, and pixel checks draw into a real
 * window filled with 0 first. What the shell would supply comes in through hooks whose lambdas
 * read globals, so a test steers the code by changing those globals between calls. Hooks and the
 * creation function outlive a test, which is why they are set back at the end or in TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_services.h"
#include "display/tests/support/geo_window_fixture.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "services/counted_strings.h"

#include <map>
#include <set>

namespace {

using geowin::GeoWindowTest;

class DisplayServicesTest : public GeoWindowTest {};

TEST_F(DisplayServicesTest, AnUnsetDialogSlotMovesNothing) {
  // Slot 0 has to be empty for AlignToDlogPos to return false, so the slots are cleared first.
  ResetDlogPosSlots();
  const Rect before = (**window_->contRgn).rgnBBox;
  EXPECT_FALSE(AlignToDlogPos(window_, 0));
  EXPECT_TRUE(EqualRect(&before, &(**window_->contRgn).rgnBBox));
  // Marking stores the top left corner of the window's content, so aligning to slot 1 straight
  // afterwards finds a set position and returns true.
  MarkDlogPos(window_, 1);
  EXPECT_EQ(GetDlogPos(1).v, before.top);
  EXPECT_EQ(GetDlogPos(1).h, before.left);
  EXPECT_TRUE(AlignToDlogPos(window_, 1));
  EXPECT_TRUE(AlignToDlogPos(nullptr, 1)) << "no window: an alert, and true";
}

TEST_F(DisplayServicesTest, HatchSegmentsAreClippedToThePolygon) {
  // A square 0..10; a horizontal segment across it is cut to the sides.
  const TPt3d square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  struct Case {
    trLineGeo seg;
    // When false, x0 and x1 are not compared.
    bool kept;
    double x0, x1;
  } cases[] = {
      {{{-5, 5, 0}, {15, 5, 0}}, true, 0, 10},
      {{{2, 5, 0}, {15, 5, 0}}, true, 2, 10},   // starts inside: the start stays
      {{{-5, 5, 0}, {-1, 5, 0}}, false, 0, 0},  // before the polygon
      {{{-5, 10, 0}, {15, 10, 0}}, true, 0, 10},  // along an edge: the two corners
  };
  for (const Case& k : cases) {
    trLineGeo s = k.seg;
    EXPECT_EQ(ClipSegmentToPolygon(s, square, 4), k.kept) << k.seg.start.x << "," << k.seg.start.y;
    if (k.kept) {
      // The order of the two ends is not part of the check: the smaller x is compared with x0 and
      // the larger with x1.
      EXPECT_NEAR(std::min(s.start.x, s.end.x), k.x0, 1e-9);
      EXPECT_NEAR(std::max(s.start.x, s.end.x), k.x1, 1e-9);
    }
  }
  // A corner touched in one point only is not a hatch line.
  const TPt3d diamond[4] = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}};
  // At y = 10 this line meets the diamond only in its corner (5, 10), whereas the same line runs
  // along a whole side of the square above and is kept there.
  trLineGeo touch{{-5, 10, 0}, {15, 10, 0}};
  EXPECT_FALSE(ClipSegmentToPolygon(touch, diamond, 4));
  std::vector<trLineGeo> pieces;
  // The seed line gives the direction and the first position; further lines follow at steps of 2.5
  // and are clipped to the square one by one. Each piece that remains goes to the callback.
  HatchPolygon(1, 4, 2.5, square, 4, trLineGeo{{-5, 0.5, 0}, {15, 0.5, 0}},
               [&](const trLineGeo& s) { pieces.push_back(s); });
  EXPECT_EQ(pieces.size(), 4u);  // y = 0.5, 3, 5.5, 8; 10.5 lies outside
}

TEST_F(DisplayServicesTest, WindowBoxAndSmallTests) {
  CBox3d box;
  ASSERT_TRUE(GetWindowBoxInCS(ViewWorldCS(), &box));
  // Zoom 8, origin at (100, 75): the 200 x 150 window covers x -12.5..12.5, y -9.375..9.375.
  EXPECT_DOUBLE_EQ(box.min.x, -12.5);
  EXPECT_DOUBLE_EQ(box.max.x, 12.5);
  EXPECT_DOUBLE_EQ(box.max.y, 9.375);
  // The points span x 10..30 and y 0..5. Only the right side passes the window's edge, so max.x is
  // cut from 30 to 12.5.
  const TPt3d pts[2] = {{10, 0, 0}, {30, 5, 0}};
  CBox3d clipped;
  EXPECT_TRUE(ClipBoxToWindow(pts, 2, ViewWorldCS(), &clipped));
  EXPECT_DOUBLE_EQ(clipped.max.x, 12.5);
  // Both coordinates lie beyond 12.5 and 9.375, so nothing of the box is left and the result is
  // false.
  const TPt3d far[1] = {{100, 100, 0}};
  EXPECT_FALSE(ClipBoxToWindow(far, 1, ViewWorldCS(), &clipped));
  // The two lists include neighbours on both sides of a change: 2 and 3, 18 and 19, 32 and 33.
  for (int32_t t : {3, 12, 19, 33, 44}) EXPECT_TRUE(IsRapidOrThreadType(t)) << t;
  for (int32_t t : {0, 1, 2, 18, 32}) EXPECT_FALSE(IsRapidOrThreadType(t)) << t;
  CFeature f;
  MakeArcFeature(&f, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 1, 1);
  const int32_t type = f.type;
  const double radius = f.u.std_feat.feat_type.acircle.radius;
  EXPECT_EQ(type, kFeatCircle);
  EXPECT_DOUBLE_EQ(radius, 1);
  // The queue is shared, so it is emptied before the counts are compared.
  ClearGeoLabels();
  // This segment starts in the middle of the window and runs far out of it; being partly visible
  // is enough for a label.
  QueueSegmentLabel('L', 4, {0, 0, 0}, {1000, 0, 0});
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
  QueueSegmentLabel('L', 5, {500, 500, 0}, {600, 500, 0});  // off screen
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
}

}  // namespace

namespace {

TEST(DisplayOptionLabels, BlanksReversalAndPrefixes) {
  char text[300] = " a b  c ";
  RemoveBlanks(text);
  EXPECT_STREQ(text, "abc");
  ReverseString(text);
  EXPECT_STREQ(text, "cba");
  std::string longText(280, 'x');
  // The single 'y' at the front shows where the first character ends up after the reversal.
  longText[0] = 'y';
  std::strcpy(text, longText.c_str());
  ReverseString(text);
  EXPECT_EQ(std::strlen(text), 255u);
  // ReverseString works on at most 255 characters: the 280 are cut to the first 255 and then
  // reversed, so index 0 moves to index 254.
  EXPECT_EQ(text[254], 'y');
  char buffer[256] = "R12.5";
  // The prefix is overwritten with a blank rather than removed, so "R12.5" keeps its length of 5.
  EXPECT_TRUE(StripLabelPrefix(buffer, "R", 6, false));
  EXPECT_STREQ(buffer, " 12.5");
  char other[256] = "D4";
  EXPECT_FALSE(StripLabelPrefix(other, "R", 6, false)) << "no list 143 here: nothing to strip";
  EXPECT_STREQ(other, "D4");
}

// ---- Busy animation ----

int32_t gCadCam = 0;
// The hook lambdas capture nothing and read the window and the state from these two globals, so a
// test can change either between calls.
WindowPtr gBusyWindow = nullptr;

// No window is supplied here, so the cases follow the picture number alone: it advances even when
// there is nothing to draw into.
TEST_F(DisplayServicesTest, TheBusyPictureLoopsFromItsRestartPointAtMostEveryThreeTicks) {
  struct Case {
    int32_t state;
    int16_t first, last, loop;
    Rect rect;
  } cases[] = {{0, 80, 90, 85, {151, 9, 166, 21}}, {2, 21000, 21013, 21006, {152, 6, 162, 14}}};
  gBusyWindow = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    gCadCam = c.state;
    SetBusyPictureHooks(BusyPictureHooks{[] { return gBusyWindow; }, [] { return gCadCam; }});
    geowin::gTicks = 100;
    AnimateBusyPicture(false);  // the first use chooses the loop and draws nothing
    EXPECT_EQ(GetBusyPictureId(), c.first);
    const Rect r = GetBusyPictureRect();
    EXPECT_TRUE(EqualRect(&r, &c.rect));
    // Only 2 ticks have passed since 100, so the number must stay.
    geowin::gTicks = 102;
    AnimateBusyPicture(false);
    EXPECT_EQ(GetBusyPictureId(), c.first) << "within 3 ticks";
    std::vector<int16_t> seen;
    // Three steps more than the distance from first to last, to see the wrap. For 80..90 that is
    // 13 steps: 81 to 90, then 85, 86 and 87.
    for (int i = 0; i < c.last - c.first + 3; ++i) {
      geowin::gTicks += 3;
      AnimateBusyPicture(false);
      seen.push_back(GetBusyPictureId());
    }
    EXPECT_EQ(seen.front(), c.first + 1);
    // The first entry is already first + 1, so the last picture stands one index earlier than the
    // distance: 90 - 80 - 1 = 9.
    const size_t atLast = size_t(c.last - c.first - 1);
    EXPECT_EQ(seen[atLast], c.last);
    EXPECT_EQ(seen[atLast + 1], c.loop) << "after the last, the loop start";
    EXPECT_EQ(seen[atLast + 2], c.loop + 1);
    // The ticks have not moved since the last step, so a restart does not wait for the 3 ticks.
    AnimateBusyPicture(true);
    EXPECT_EQ(GetBusyPictureId(), c.first);
  }
  SetBusyPictureHooks(BusyPictureHooks{});
}

TEST_F(DisplayServicesTest, TheBusyPictureIsDrawnIntoItsRectangleOfTheWindow) {
  // Picture 80: 12 x 15 red pixels.
  std::vector<uint32_t> red(12 * 15, 0x00FF0000u);
  // A Rect is top, left, bottom, right: 15 rows of 12 pixels, the size of the destination
  // rectangle {151, 9, 166, 21}.
  Rect frame{0, 0, 15, 12};
  PicHandle pic = NewPictureFromPixels(&frame, 32, red.data(), 12 * 4, false);
  ASSERT_NE(pic, nullptr);
  addresource(reinterpret_cast<Handle>(pic), FourCC("PICT"), 80, "");
  ASSERT_EQ(ResError(), noErr);
  // Window slot 2 stands 100 x 200 pixels at the screen's left.
  Rect bounds{20, 0, 220, 100};
  WindowPtr slot2 = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(slot2, nullptr);
  gCadCam = 0;
  gBusyWindow = slot2;
  SetBusyPictureHooks(BusyPictureHooks{[] { return gBusyWindow; }, [] { return gCadCam; }});
  // The content is cleared to 0, so a pixel that is not 0 later was drawn by the animation.
  Fill(slot2, 0);
  geowin::gTicks = 10;
  AnimateBusyPicture(true);
  EXPECT_EQ(Px(slot2, 15, 158), 0u) << "restarting draws nothing";
  geowin::gTicks = 13;
  // A step draws the current picture and then moves on. Tick 13 draws 80 and leaves 81 current;
  // tick 16 finds no picture 81 and leaves 82 current.
  AnimateBusyPicture(false);
  // Right and bottom of a rectangle are exclusive, so (9, 151) and (20, 165) are its extreme
  // pixels, while columns 8 and 21 lie just outside.
  EXPECT_EQ(Px(slot2, 9, 151), 0xFF0000u);
  EXPECT_EQ(Px(slot2, 20, 165), 0xFF0000u);
  EXPECT_EQ(Px(slot2, 21, 158), 0u);
  EXPECT_EQ(Px(slot2, 8, 158), 0u);
  // Picture 81 does not exist: nothing is drawn, the loop goes on.
  Fill(slot2, 0);
  geowin::gTicks = 16;
  AnimateBusyPicture(false);
  for (int v = 151; v < 166; ++v)
    for (int h = 9; h < 21; ++h) EXPECT_EQ(Px(slot2, h, v), 0u);
  EXPECT_EQ(GetBusyPictureId(), 82);
  // gBusyWindow still holds slot2, so the hook that returns it is taken out before the window is
  // disposed.
  SetBusyPictureHooks(BusyPictureHooks{});
  DisposeWindow(slot2);
}

// ---- Pictures from bitmaps ----

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Put together from single bytes, so it works at unaligned offsets and does not depend on the byte
// order of the host.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(BitmapPictures, TheBMPImageCarriesTheHeaderTableAndRows) {
  struct Case {
    int32_t w, h;
    int16_t planes, bits;
    int16_t bitCount;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits need 9 bytes and take 12. The table has 2 to
    // the power of bitCount entries up to 16 bits and none above, so 4 planes of 1 bit count as 4
    // bits and give 16 colours.
    uint32_t colours, rowBytes;
  } cases[] = {
      {3, 2, 1, 24, 24, 0, 12},  {10, 3, 1, 1, 1, 2, 4},   {2, 2, 1, 8, 8, 256, 4},
      {2, 1, 1, 32, 32, 0, 8},   {5, 1, 4, 1, 4, 16, 4},   {1, 1, 1, 16, 16, 65536, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.planes << " x " << c.bits << " bits");
    DeviceBitmap b;
    b.width = c.w;
    b.height = c.h;
    b.planes = c.planes;
    b.bitsPerPixel = c.bits;
    b.bits.resize(size_t(c.rowBytes) * size_t(c.h));
    // Varying bytes make a shifted or reordered row show up in the comparison below.
    for (size_t i = 0; i < b.bits.size(); ++i) b.bits[i] = uint8_t(i * 7 + 1);
    b.colours.assign(size_t(c.colours) * 4, 0x5A);
    const BitmapInfoHeader info = MakeBitmapInfo(b);
    EXPECT_EQ(info.bitCount, c.bitCount);
    EXPECT_EQ(uint32_t(info.clrUsed), c.colours);
    EXPECT_EQ(uint32_t(info.sizeImage), c.rowBytes * uint32_t(c.h));
    const std::vector<uint8_t> bmp = BitmapToBMPBytes(b);
    // The rows start after the 14-byte file header, the 40-byte info header and 4 bytes per
    // colour; with 2 colours that is 54 + 8 = 62.
    const uint32_t offset = 54 + 4 * c.colours;
    ASSERT_EQ(bmp.size(), offset + c.rowBytes * uint32_t(c.h));
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(&bmp[2]), bmp.size());
    EXPECT_EQ(Le32(&bmp[6]), 0u);
    EXPECT_EQ(Le32(&bmp[10]), offset);
    EXPECT_EQ(Le32(&bmp[14]), 40u);
    EXPECT_EQ(int32_t(Le32(&bmp[18])), c.w);
    EXPECT_EQ(int32_t(Le32(&bmp[22])), c.h);
    // The image is written with one plane whatever the bitmap had: 4 planes of 1 bit become 1
    // plane of 4 bits.
    EXPECT_EQ(Le16(&bmp[26]), 1u);
    EXPECT_EQ(Le16(&bmp[28]), uint16_t(c.bitCount));
    EXPECT_EQ(Le32(&bmp[30]), 0u);
    EXPECT_EQ(Le32(&bmp[46]), c.colours);
    if (c.colours) EXPECT_EQ(bmp[54], 0x5A);
    // The rows are copied unchanged, padding included and in the order given.
    EXPECT_EQ(std::memcmp(&bmp[offset], b.bits.data(), b.bits.size()), 0);

    Handle h = BitmapToPictHandle(b);
    ASSERT_NE(h, nullptr);
    // The picture is the whole BMP image behind a 10-byte header: a 16-bit size, then the frame as
    // top, left, bottom, right.
    ASSERT_EQ(size_t(GetHandleSize(h)), bmp.size() + 10);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    // With 65536 colours the size is 54 + 262144 + 4 + 10 = 262212, of which 16 bits keep 68. The
    // handle's own size is the one to rely on.
    EXPECT_EQ(Le16(p), uint16_t((bmp.size() + 10) & 0xFFFF)) << "kept in 16 bits";
    EXPECT_EQ(Le16(p + 2), 0u);
    EXPECT_EQ(Le16(p + 4), 0u);
    EXPECT_EQ(Le16(p + 6), uint16_t(c.h));
    EXPECT_EQ(Le16(p + 8), uint16_t(c.w));
    EXPECT_EQ(std::memcmp(p + 10, bmp.data(), bmp.size()), 0);
    // BitmapToPictHandle hands over a new handle, and the caller disposes of it.
    DisposeHandle(h);
  }
}

TEST(BitmapPictures, ABitmapThatDoesNotFitItsHeaderMakesNoPicture) {
  DeviceBitmap empty;
  empty.width = 0;
  EXPECT_TRUE(BitmapToBMPBytes(empty).empty());
  EXPECT_EQ(BitmapToPictHandle(empty), nullptr);
  DeviceBitmap shortRows;
  shortRows.width = 4;
  shortRows.height = 2;
  shortRows.bits.resize(12 + 11);  // two rows of 12 bytes, one byte missing
  EXPECT_TRUE(BitmapToBMPBytes(shortRows).empty());
  DeviceBitmap twoBits;  // the header keeps 4 bits: the rows would have to be repacked
  twoBits.width = 4;
  twoBits.height = 1;
  twoBits.bitsPerPixel = 2;
  // 4 pixels of 2 bits fit in one padded row of 4 bytes, so the size is right and the refusal
  // comes from the depth alone.
  twoBits.bits.resize(4);
  EXPECT_TRUE(BitmapToBMPBytes(twoBits).empty());
}

// ---- Scratch points ----

TEST_F(DisplayServicesTest, ScratchPointsCoincidingWithAnEarlierOneAreItsTargets) {
  // Points 0, 2 and 4 share x and y but differ in z, so coincidence is judged without the depth.
  const TPt3d pts[5] = {{0, 0, 0}, {1, 1, 0}, {0, 0, 5}, {2, 2, 0}, {0, 0, -1}};
  struct Case {
    int32_t function, index;
    bool drawn, coincident;
  } cases[] = {
      {34, 0, false, true},  // its partners come later: left to them
      {34, 2, true, true},   // point 0 comes first: the target
      {34, 4, true, true},
      {34, 1, true, false},  // no partner
      {0, 0, true, false},   // outside function 34 every point is plain
      {34, 7, true, false},  // outside the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "function " << c.function << " index " << c.index);
    SetGeoCreationFunction(c.function);
    // Starts as the opposite of the expected value, so the check fails if the function leaves the
    // flag unwritten.
    bool coincident = !c.coincident;
    EXPECT_EQ(ScratchPointIsDrawn(c.index, &coincident, pts, 5), c.drawn);
    EXPECT_EQ(coincident, c.coincident);
  }
  SetGeoCreationFunction(0);
}

// ---- Axis labels and captions ----

// The window layer as the axis texts see it: open windows, item states and the titles set.
struct FakeWindows {
  std::set<int16_t> open;
  std::set<std::pair<int16_t, int16_t>> on;
  std::map<std::pair<int16_t, int16_t>, std::string> titles;  // item 0: the window's title
  std::map<std::pair<int16_t, int16_t>, bool> shown;
  // One answer for every radio group: the hook ignores which window and item are asked for.
  int32_t radio = 0;
  int32_t mode = 0;
  std::vector<int16_t> refreshed;
  int calls = 0;  // process tabs, process dialogs and status
};
// The hooks write here and the tests read it; assigning a new FakeWindows forgets whatever was
// recorded.
FakeWindows gWin;

// Turns a Pascal string, whose first byte is its length, into a std::string.
std::string P(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Builds hooks that answer from gWin and record into it, so the label code runs without any real
// dialog.
AxisLabelWindowHooks FakeHooks() {
  AxisLabelWindowHooks h;
  h.isOpen = [](int16_t w) { return gWin.open.count(w) != 0; };
  h.setItemTitle = [](int16_t w, int16_t item, ConstStr255Param t) { gWin.titles[{w, item}] = P(t); };
  h.setWindowTitle = [](int16_t w, ConstStr255Param t) { gWin.titles[{w, 0}] = P(t); };
  h.itemOn = [](int16_t w, int16_t item) { return gWin.on.count({w, item}) != 0; };
  h.radioChoice = [](int16_t, int16_t) { return gWin.radio; };
  h.showItem = [](int16_t w, int16_t item, bool v) { gWin.shown[{w, item}] = v; };
  h.refreshWindow = [](int16_t w) { gWin.refreshed.push_back(w); };
  h.refreshProcessTabs = [] { ++gWin.calls; };
  h.updateProcessDialogs = [] { ++gWin.calls; };
  h.refreshStatus = [] { ++gWin.calls; };
  h.interactionMode = [] { return gWin.mode; };
  return h;
}

// Supplies the two string lists that the axis texts are built from and replaces the window layer
// with FakeWindows, with a part reported as open.
class AxisLabelsTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    // Resources are added to the current resource file, so the language file is selected for the
    // two lists and the part file again afterwards.
    UseResFile(langRef_);
    addresource(StrList({"A", "B", "C", "R", "X", "Y", "Z", "X'", "Y'", "Z'", " rad", " dia"}), FourCC("STR#"),
                530, "");
    std::vector<std::string> list50(21, "");
    // String lists are numbered from 1, so these are strings 20 and 21 of list 50; the others stay
    // empty.
    list50[19] = "Wrapped view";
    list50[20] = "Flat view";
    addresource(StrList(list50), FourCC("STR#"), 50, "");
    UseResFile(partRef_);
    gWin = FakeWindows{};
    SetAxisLabelWindowHooks(FakeHooks());
    SetAxisLabelPartOpenHook([] { return true; });
  }
  void TearDown() override {
    SetAxisLabelWindowHooks(AxisLabelWindowHooks{});
    SetAxisLabelPartOpenHook(nullptr);
    GeoWindowTest::TearDown();
  }
  // An item for which showItem was never called also reads as false.
  static bool Shown(int16_t item) { return gWin.shown[std::make_pair(int16_t(69), item)]; }
  // Returns "<unset>" for a title that was never set, which keeps it apart from one set to an
  // empty string.
  static std::string Title(int16_t w, int16_t item) {
    auto it = gWin.titles.find({w, item});
    return it == gWin.titles.end() ? "<unset>" : it->second;
  }
};

TEST_F(AxisLabelsTest, OpenWindowsGetTheCurrentCSsAxisTexts) {
  gWin.open = {28, 109, 110, 32, 96};
  gWin.on = {{110, 3}};
  // With 375 the texts go to every open window in the table below, and 375 itself is refreshed
  // although it is not in the open set. With the number of a single window only that one is
  // served.
  UpdateAxisLabels(375);
  struct Case {
    int16_t window, item;
    const char* text;
  } cases[] = {
      {28, 6, "X1"}, {28, 4, "Y1"}, {28, 14, "X2"}, {28, 12, "Y2"}, {28, 10, "X"}, {28, 8, "Y"}, {28, 20, "Z"},
      {109, 4, "Z+"}, {109, 7, "Z-"}, {110, 6, "X"}, {32, 3, "Z"}, {32, 0, "Flat view"},
      {96, 111, "X"}, {96, 112, "Y"}, {96, 113, "Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Title(c.window, c.item), c.text) << c.window << "/" << c.item;
  EXPECT_EQ(Title(97, 4), "<unset>") << "a closed window is left alone";
  EXPECT_EQ(gWin.refreshed, std::vector<int16_t>{375});
  EXPECT_EQ(gWin.calls, 3);
  // The item states choose the texts.
  gWin.on = {{109, 11}};
  // Item 11 of window 109 now being on changes its item 4 from "Z+" to "Z"; item 3 of window 110
  // being off changes its item 6 from "X" to "Y".
  UpdateAxisLabels(375);
  EXPECT_EQ(Title(109, 4), "Z");
  EXPECT_EQ(Title(110, 6), "Y");
}

TEST_F(AxisLabelsTest, OneWindowOnlyAndNothingWithoutAPart) {
  gWin.open = {28, 96};
  UpdateAxisLabels(96);
  EXPECT_EQ(Title(96, 111), "X");
  EXPECT_EQ(Title(28, 6), "<unset>");
  EXPECT_EQ(gWin.refreshed, std::vector<int16_t>{96});
  gWin = FakeWindows{};
  gWin.open = {28, 96};
  // Without an open part the update ends before it sets a title, refreshes a window or calls the
  // process and status hooks.
  SetAxisLabelPartOpenHook([] { return false; });
  UpdateAxisLabels(375);
  EXPECT_TRUE(gWin.titles.empty());
  EXPECT_TRUE(gWin.refreshed.empty());
  EXPECT_EQ(gWin.calls, 0);
}

TEST_F(AxisLabelsTest, WindowSixtyNineFollowsItsRadioGroup) {
  gWin.open = {69};
  struct Case {
    int32_t choice;
    bool item89;
    const char* item30;
    bool shown;
  } cases[] = {{0, false, "", true}, {7, false, "X", false}, {89, false, "X", false}, {3, true, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    gWin.radio = c.choice;
    gWin.on.clear();
    // Items 30, 104 and 111 follow the radio choice alone. Items 20 and 22 are hidden, and 21
    // shown, when the choice is 7 or 89 or when item 89 is on, as the row with choice 3 shows.
    if (c.item89) gWin.on.insert({69, 89});
    UpdateAxisLabels(69);
    // Not a lathe part: the second form of axis 1 is empty.
    EXPECT_EQ(Title(69, 30), c.item30);
    EXPECT_EQ(Title(69, 111), c.item30);
    EXPECT_EQ(Title(69, 104), c.choice == 7 || c.choice == 89 ? "X" : "Y");
    EXPECT_EQ(Title(69, 22), "Y");
    EXPECT_EQ(Shown(22), c.shown);
    EXPECT_EQ(Shown(20), c.shown);
    EXPECT_EQ(Shown(21), !c.shown);
  }
}

TEST_F(AxisLabelsTest, WindowElevenFollowsTheInteractionMode) {
  gWin.open = {11};
  gWin.mode = 3;
  UpdateAxisLabels(11);
  EXPECT_EQ(Title(11, 4), "X");
  EXPECT_EQ(Title(11, 8), "Z");
  gWin.mode = 13;
  UpdateAxisLabels(11);
  EXPECT_EQ(Title(11, 43), "X");
  EXPECT_EQ(Title(11, 56), "Y");
  EXPECT_EQ(Title(11, 59), "Z");
  // Titles from modes 3 and 13 are still recorded, so they are cleared before checking that mode 7
  // sets none.
  gWin.titles.clear();
  gWin.mode = 7;
  UpdateAxisLabels(11);
  EXPECT_TRUE(gWin.titles.empty()) << "mode 7 shows no axis texts";
}

TEST_F(AxisLabelsTest, CaptionsNameTheCurrentWorkgroupWithoutItsNumber) {
  ASSERT_TRUE(LoadWorkgroupTable());
  const int16_t wg = GetCurWG();
  ASSERT_GE(wg, 1);
  SetWGName(wg, "Roughing", true);
  SetWGWindowCaption();
  EXPECT_EQ(Title(10, 0), "<unset>") << "the workgroup list is closed";
  gWin.open = {10};
  SetWGWindowCaption();
  EXPECT_EQ(Title(10, 0), "Roughing");
  // The CS list's title is always set: the current CS's name without its number.
  LoadCSList();
  trMatrix m;
  RotationMatrix(m, {1, 0, 0}, 1, 0);
  const int16_t cs = NewCSFromMatrix(m, 1, "Side");
  ASSERT_GT(cs, 0);
  ASSERT_TRUE(SetCurCS(cs, false));
  const std::string full = GetCSNameString(cs, false);
  SetCSWindowCaption();
  EXPECT_EQ(Title(122, 0), "Side") << "from " << full;
  FreeCSRecord(cs);
  DeselectCurCS();
  ReleaseCSNames();
}

TEST_F(AxisLabelsTest, ALathePartAddsTheSecondFormOfAxisOne) {
  // A lathe CS: its first axis along part Z, its second (radial) along part X.
  MachineDefHooks lathe;
  lathe.isLathePart = [] { return true; };
  lathe.isLatheWP = [](int32_t) { return true; };
  SetMachineDefHooks(lathe);
  LoadCSList();
  trMatrix m;
  // The columns are the axes of the CS in part coordinates: (0, 0, 1), (1, 0, 0) and (0, 1, 0).
  // They form a right-handed system, since Z x X = Y.
  m.m[0][0] = 0; m.m[1][0] = 0; m.m[2][0] = 1;
  m.m[0][1] = 1; m.m[1][1] = 0; m.m[2][1] = 0;
  m.m[0][2] = 0; m.m[1][2] = 1; m.m[2][2] = 0;
  // The elements were written directly, so the matrix is classified before it is used.
  ClassifyMatrix(m);
  const int16_t cs = NewCSFromMatrix(m, 1, "Turn");
  ASSERT_GT(cs, 0);
  ASSERT_TRUE(SetCurCS(cs, false));
  AxisLabelTexts t;
  GetAxisLabelTexts(&t);
  EXPECT_EQ(P(t.L[0]), "Z");
  EXPECT_EQ(P(t.L[1]), "X dia");
  EXPECT_EQ(P(t.D1), "X rad") << "the second form, for this call only";
  GetAxisLabelTexts(&t);
  EXPECT_EQ(P(t.L[1]), "X dia") << "the switch is put back";
  // The switch already set: the plain texts are copied.
  CSServiceHooks rad = GetCSServiceHooks();
  // Only this answer is replaced in a copy of the current hooks, so the other services stay as
  // they were.
  rad.diameterDisplaySuppressed = [] { return true; };
  SetCSServiceHooks(rad);
  GetAxisLabelTexts(&t);
  EXPECT_EQ(P(t.L[1]), "X rad");
  EXPECT_EQ(P(t.D1), "X rad");
  EXPECT_EQ(P(t.DM1), P(t.M[1]));
  SetCSServiceHooks(CSServiceHooks{});
  // Not a lathe part: no second form.
  SetMachineDefHooks(MachineDefHooks{});
  GetAxisLabelTexts(&t);
  // Element 0 is the length byte, so 0 means an empty text.
  EXPECT_EQ(t.D1[0], 0);
  EXPECT_EQ(t.DM1[0], 0);
  FreeCSRecord(cs);
  DeselectCurCS();
  ReleaseCSNames();
}

}  // namespace
