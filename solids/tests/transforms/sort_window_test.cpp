// The sort window (82), headless, through item hits with the program's own dialog resource.
// Oracles: the slot order of the sorted points worked out by hand and the stored defaults bytes.
#include "solids/transforms/sort_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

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

}  // namespace
