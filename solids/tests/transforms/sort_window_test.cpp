// The sort window (82), headless, through item hits with the program's own dialog resource.
// Oracles: the slot order of the sorted points worked out by hand and the stored defaults bytes.
#include "solids/transforms/sort_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"

namespace {

class SortWindow : public xformtest::XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    xformtest::InstallTestWindowSlots();
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    DlogDefaults(kSortWindow).Delete();
  }
  void TearDown() override {
    CloseSortWindow();
    DlogDefaults(kSortWindow).Delete();
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();
    SetWindowSlotAccess(WindowSlotAccess{});
    XformTest::TearDown();
  }
  static void Hit(int16_t item) {
    EventRecord event{};
    event.what = mouseDown;
    CDlog* d = DialogObjectOf(kSortWindow);
    ASSERT_NE(d, nullptr);
    d->ItemHit(item, event);
  }
  static bool On(int16_t item) { return TKGetItemValue(kSortWindow, item) != 0; }
  TPt3d PointAt(int32_t slot) {
    trPoint p;
    EXPECT_TRUE(GetPointRecord(slot, false, p));
    return {p.x, p.y, p.z};
  }
  int16_t keepRes_ = 0, program_ = 0, savedApp_ = 0;
};

TEST_F(SortWindow, OpensWithTheDefaultsAndTheBandsIllustrations) {
  OpenSortWindow(false);
  ASSERT_NE(OpenSortWindowObject(), nullptr);
  EXPECT_TRUE(On(kSortBandsRadio));
  EXPECT_TRUE(On(kSortRowsRadio));
  EXPECT_TRUE(On(kSortMaxXRadio));
  EXPECT_TRUE(On(kSortMaxYRadio));
  EXPECT_EQ(GetItemReal(kSortWindow, kSortWidthItem), 0.1);
  EXPECT_EQ(GetItemReal(kSortWindow, kSortGapItem), 0.1);
  EXPECT_FALSE(TKIsItemEnabled(kSortWindow, kSortDoIt)) << "nothing selected";
  const bool shown[] = {false, false, true, true, false, false};  // pictures 21 to 26
  for (int16_t p = 21; p <= 26; ++p) EXPECT_EQ(TKIsItemVisible(kSortWindow, p), shown[p - 21]) << p;
}

TEST_F(SortWindow, RadiosApplyTheVisibilityRule) {
  OpenSortWindow(false);
  struct Case {
    int16_t hit;
    bool pictures[6];  // 21 to 26
    bool bandItems, cornerItems;
  } cases[] = {
      {kSortColumnsRadio, {true, true, false, false, false, false}, true, true},
      {kSortNearestRadio, {false, false, false, false, false, false}, false, true},
      {kSortReverseRadio, {false, false, false, false, true, true}, false, false},
      {kSortBandsRadio, {true, true, false, false, false, false}, true, true},
      {kSortRowsRadio, {false, false, true, true, false, false}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    Hit(c.hit);
    EXPECT_TRUE(On(c.hit));
    for (int16_t p = 21; p <= 26; ++p) EXPECT_EQ(TKIsItemVisible(kSortWindow, p), c.pictures[p - 21]) << p;
    for (int16_t i : {5, 6, 8, 11}) EXPECT_EQ(TKIsItemEnabled(kSortWindow, i), c.bandItems) << i;
    for (int16_t i : {14, 15, 16, 17}) EXPECT_EQ(TKIsItemEnabled(kSortWindow, i), c.cornerItems) << i;
  }
}

TEST_F(SortWindow, ItemOneStoresTheItemsAndSortsTheSelection) {
  // Three points in a row along X, made left to right; sorted from max X they run right to left.
  const GeoRef a = Point(0, 0), b = Point(1, 0), c = Point(2, 0);
  Select({a, b, c});
  OpenSortWindow(false);
  EXPECT_TRUE(TKIsItemEnabled(kSortWindow, kSortDoIt));
  Hit(kSortNearestRadio);
  Hit(kSortMinYRadio);
  SetItemRealValue(kSortWindow, kSortGapItem, 0.5);
  Hit(kSortDoIt);
  ExpectPt(PointAt(a.slot), {2, 0, 0});
  ExpectPt(PointAt(b.slot), {1, 0, 0});
  ExpectPt(PointAt(c.slot), {0, 0, 0});
  EXPECT_TRUE(CanUndo());

  const SortRecord stored = StoredSortRecord();
  const double gap = stored.gap;
  EXPECT_EQ(stored.method, kSortNearest);
  EXPECT_EQ(stored.startMaxX, 1);
  EXPECT_EQ(stored.startMaxY, 0);
  EXPECT_EQ(gap, 0.5);
  // Opened again, the window shows what was stored.
  CloseSortWindow();
  OpenSortWindow(false);
  EXPECT_TRUE(On(kSortNearestRadio));
  EXPECT_TRUE(On(kSortMinYRadio));
  EXPECT_EQ(GetItemReal(kSortWindow, kSortGapItem), 0.5);
}

TEST_F(SortWindow, ARefusedWidthChangesNothing) {
  const GeoRef a = Point(0, 0), b = Point(1, 0);
  Select({a, b});
  OpenSortWindow(false);
  SetItemRealValue(kSortWindow, kSortWidthItem, 0);
  Hit(kSortDoIt);
  ExpectPt(PointAt(a.slot), {0, 0, 0});
  ExpectPt(PointAt(b.slot), {1, 0, 0});
  EXPECT_FALSE(CanUndo());
}

TEST_F(SortWindow, TheAllWorkgroupsCheckEnablesItemOne) {
  OpenSortWindow(false);
  EXPECT_FALSE(TKIsItemEnabled(kSortWindow, kSortDoIt));
  Hit(kSortAllWorkgroups);
  EXPECT_TRUE(On(kSortAllWorkgroups));
  EXPECT_TRUE(TKIsItemEnabled(kSortWindow, kSortDoIt));
  Hit(kSortAllWorkgroups);
  EXPECT_FALSE(TKIsItemEnabled(kSortWindow, kSortDoIt));
}

int gFlows = 0;
TEST_F(SortWindow, WithTheCheckOnItemOneSortsThroughTheAllWorkgroupsFlow) {
  const GeoRef a = Point(0, 0), b = Point(1, 0);
  Select({a, b});
  TransformHooks h = GetTransformHooks();
  gFlows = 0;
  // The flow makes each visible workgroup current and runs the step: here the one workgroup.
  h.allWorkgroups = [](bool (*step)(void*), void* arg) {
    ++gFlows;
    return step(arg);
  };
  SetTransformHooks(h);
  OpenSortWindow(true);
  EXPECT_TRUE(On(kSortAllWorkgroups));
  Hit(kSortDoIt);  // bands from max X: the right point first
  EXPECT_EQ(gFlows, 1);
  ExpectPt(PointAt(a.slot), {1, 0, 0});
  ExpectPt(PointAt(b.slot), {0, 0, 0});
}

// The window drawn with the program's images file: what items 20 to 26 show.
class SortWindowPictures : public SortWindow {
 protected:
  static inline int16_t images_ = -1;
  void SetUp() override {
    SortWindow::SetUp();
    images_ = openresfile(KV_IMAGES_FILE, fsRdPerm);
    ASSERT_GT(images_, 0) << KV_IMAGES_FILE;
    saved_ = GetToolkitHooks();
    ToolkitHooks t = saved_;
    t.imagesFile = [] { return images_; };
    SetToolkitHooks(t);
  }
  void TearDown() override {
    CloseSortWindow();
    SetToolkitHooks(saved_);
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
    SortWindow::TearDown();
  }
  static WindowPtr Window() {
    CDlog* d = DialogObjectOf(kSortWindow);
    return d ? d->GetWindow() : nullptr;
  }
  static Rect ItemBox(int16_t item) { return TKGetItemRect(Window(), item); }
  static uint32_t Pixel(GrafPtr port, int16_t h, int16_t v) {
    SetPort(port);
    RGBColor c;
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }
  // True when the item's rectangle of the drawn window holds exactly picture id drawn alone.
  static bool ShowsPicture(int16_t item, int16_t id) {
    const Rect box = ItemBox(item);
    const Rect r{0, 0, int16_t(box.bottom - box.top), int16_t(box.right - box.left)};
    CGrafPtr alone = NewOffscreenPort(&r, 32);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(alone));
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&r);
    PicHandle pic = GetPictFromResFiles(id);
    if (pic) DrawPicture(pic, &r);
    bool same = pic != nullptr;
    for (int16_t v = 0; same && v < r.bottom; ++v)
      for (int16_t h = 0; same && h < r.right; ++h)
        same = Pixel(reinterpret_cast<GrafPtr>(alone), h, v) ==
               Pixel(reinterpret_cast<GrafPtr>(Window()), int16_t(box.left + h), int16_t(box.top + v));
    SetPort(saved);
    DisposeOffscreenPort(alone);
    return same;
  }
  static void Redraw() {
    WindowPtr w = Window();
    SetPort(w);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&w->portRect);
    DrawDialog(w);
  }
  // The colour at a point of the pattern picture (its own coordinates).
  static uint32_t PatternAt(int16_t x, int16_t y) {
    const Rect box = ItemBox(kSortPatternItem);
    return Pixel(reinterpret_cast<GrafPtr>(Window()), int16_t(box.left + x), int16_t(box.top + y));
  }
  ToolkitHooks saved_{};
};

constexpr uint32_t kStartRed = 0xD21E1E, kPathBlue = 0x0050C8;

// What the pattern picture must say for each setting: where the visit starts (the red dot) and,
// for the bands, which way it leaves the start (a point of the path half way to the second
// position). The 3 x 3 grid lies at 20, 48 and 76 in the picture, maximum Y at the top.
TEST_F(SortWindowPictures, ThePatternPictureShowsWhereAndHowTheSortStarts) {
  OpenSortWindow(false);
  ASSERT_NE(Window(), nullptr);
  struct Case {
    int16_t hit;  // 0: as opened
    int16_t picture;
    int16_t startX, startY;
    int16_t pathX, pathY;  // -1: not checked
  } cases[] = {
      {0, 8210, 76, 20, 62, 20},                  // rows from maximum X and Y: along the top row
      {kSortMinXRadio, 8211, 20, 20, 34, 20},     // from the left end of the top row
      {kSortMinYRadio, 8213, 20, 76, 34, 76},     // the bottom row first
      {kSortColumnsRadio, 8223, 20, 76, 20, 62},  // columns: up the left column
      {kSortMaxXRadio, 8222, 76, 76, 76, 62},     // up the right column
      {kSortNearestRadio, 8232, 62, 82, -1, -1},  // the position nearest the bottom right corner
      {kSortReverseRadio, 8240, 16, 22, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    if (c.hit) Hit(c.hit);
    EXPECT_EQ(ShownSortPatternPicture(), c.picture);
    Redraw();
    EXPECT_TRUE(ShowsPicture(kSortPatternItem, c.picture));
    EXPECT_EQ(PatternAt(c.startX, c.startY), kStartRed);
    if (c.pathX >= 0) EXPECT_EQ(PatternAt(c.pathX, c.pathY), kPathBlue);
  }
}

TEST_F(SortWindowPictures, EachShownIllustrationIsDrawnAndTheHiddenOnesAreNot) {
  OpenSortWindow(false);
  struct Case {
    int16_t hit;
    int16_t shown[2];  // the two illustrations the setting shows
  } cases[] = {{0, {23, 24}}, {kSortColumnsRadio, {21, 22}}, {kSortReverseRadio, {25, 26}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown[0]);
    if (c.hit) Hit(c.hit);
    Redraw();
    // Items 21 + 2k and 22 + 2k share their rectangles: each shows its own picture only when
    // its pair is the one shown.
    for (int16_t item : c.shown) EXPECT_TRUE(ShowsPicture(item, int16_t(kSortIllustrations + item - 21))) << item;
    for (int16_t item = 21; item <= 26; ++item) {
      if (item == c.shown[0] || item == c.shown[1]) continue;
      EXPECT_FALSE(ShowsPicture(item, int16_t(kSortIllustrations + item - 21))) << item;
    }
  }
  // Nearest neighbour shows none: the rectangles stay blank.
  Hit(kSortNearestRadio);
  Redraw();
  for (int16_t item = 21; item <= 26; ++item)
    EXPECT_FALSE(ShowsPicture(item, int16_t(kSortIllustrations + item - 21))) << item;
}

// A distance picked in the geometry window: the band width across the bands and the gap along
// them, whichever band axis is chosen.
TEST_F(SortWindow, APickedDistanceFillsTheWidthAndTheGapAlongTheirAxes) {
  const GeoRef point = Point(2, 5), line = Line({1, 1, 0}, {4, -1, 0}), circle = Circle({0, 0, 0}, 1);
  OpenSortWindow(false);
  ItemPick at;
  at.pointGiven = true;
  at.x = 3, at.y = -4;  // a position below the origin: the distance is its size
  ItemPick onPoint;
  onPoint.refIndex = point.slot, onPoint.refType = kGeoPoint;
  ItemPick onLine;
  onLine.refIndex = line.slot, onLine.refType = kGeoLine;
  struct Case {
    int16_t axisRadio;
    const ItemPick* pick;
    int16_t item;
    double width, gap;  // what items 8 and 11 hold afterwards (both start at 0.1)
  } cases[] = {
      {kSortRowsRadio, &at, kSortWidthItem, 4, 0.1},
      {kSortRowsRadio, &at, kSortGapItem, 0.1, 3},
      {kSortColumnsRadio, &at, kSortWidthItem, 3, 0.1},
      {kSortColumnsRadio, &at, kSortGapItem, 0.1, 4},
      {kSortRowsRadio, &onPoint, kSortWidthItem, 5, 0.1},
      {kSortColumnsRadio, &onPoint, kSortGapItem, 0.1, 5},
      // A line is a distance of its own: both items, whichever holds the cursor.
      {kSortRowsRadio, &onLine, kSortGapItem, 2, 3},
      {kSortColumnsRadio, &onLine, kSortWidthItem, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axisRadio << " " << c.item << " " << c.width);
    Hit(c.axisRadio);
    SetItemRealValue(kSortWindow, kSortWidthItem, 0.1);
    SetItemRealValue(kSortWindow, kSortGapItem, 0.1);
    EXPECT_TRUE(DeliverItemPick(kSortWindow, c.item, *c.pick));
    EXPECT_DOUBLE_EQ(GetItemReal(kSortWindow, kSortWidthItem), c.width);
    EXPECT_DOUBLE_EQ(GetItemReal(kSortWindow, kSortGapItem), c.gap);
  }
  // A circle is no distance: nothing changes.
  ItemPick onCircle;
  onCircle.refIndex = circle.slot, onCircle.refType = kGeoCircle;
  SetItemRealValue(kSortWindow, kSortWidthItem, 0.1);
  EXPECT_TRUE(DeliverItemPick(kSortWindow, kSortWidthItem, onCircle));
  EXPECT_DOUBLE_EQ(GetItemReal(kSortWindow, kSortWidthItem), 0.1);
  // The picked width is the one item 1 sorts with.
  ItemPick tall;
  tall.pointGiven = true;
  tall.x = 0, tall.y = 1.2;
  Hit(kSortRowsRadio);
  ASSERT_TRUE(DeliverItemPick(kSortWindow, kSortWidthItem, tall));
  EXPECT_DOUBLE_EQ(SortRecordFromItems().bandWidth, 1.2);
}

}  // namespace
