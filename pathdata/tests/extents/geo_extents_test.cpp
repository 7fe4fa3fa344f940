#include "pathdata/extents/geo_extents.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/wg_test_support.h"
#include "services/plugin_registries.h"

#include <map>
#include <vector>

namespace {

struct World {
  int32_t wpCount = 1;
  bool lathe = false;
  std::map<int32_t, CBox3d> stock;  // what shrink wrap stored
  std::map<int32_t, bool> initialStock;
  std::map<int32_t, bool> shown;
  std::map<int32_t, int> undo;
  std::vector<int32_t> notified;
  int resets = 0;
  std::vector<CBox3d> solids;  // slot s - 1, in part units
  std::vector<int16_t> solidCS;
};
World gW;

void Notified(int32_t what) { gW.notified.push_back(what); }

class ShrinkWrap : public wgtest::CurveDocTest {
 protected:
  void SetUp() override {
    CurveDocTest::SetUp();
    gW = World{};
    SetPartUnits(true);
    SetModellerScale(true);
    MachineDefHooks m;
    m.wpCount = [] { return gW.wpCount; };
    m.wpExists = [](int32_t wp) { return wp >= 1 && wp <= gW.wpCount; };
    m.isLathePart = [] { return gW.lathe; };
    SetMachineDefHooks(m);
    BuildWPTable();
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gW.undo[kind]; };
    geo.solidSlotCount = [](int16_t sg) { return sg == 1 ? int32_t(gW.solids.size()) : 0; };
    geo.solidStatus = [](int16_t, int32_t) { return int32_t(0); };
    geo.solidCS = [](int16_t, int32_t s) { return gW.solidCS[size_t(s - 1)]; };
    SetGeoServiceHooks(geo);
    ShrinkWrapHooks h;
    h.setStockBox = [](int32_t wp, const CBox3d& b) {
      gW.stock[wp] = b;
      return true;
    };
    h.getStockBox = [](int32_t wp, CBox3d* b) {
      if (!gW.stock.count(wp)) return false;
      *b = gW.stock[wp];
      return true;
    };
    h.hasInitialStock = [](int32_t wp) { return gW.initialStock[wp]; };
    h.isShown = [](int32_t wp) { return !gW.shown.count(wp) || gW.shown[wp]; };
    h.solidBox = [](int32_t s, int16_t, CBox3d* b) {
      *b = gW.solids[size_t(s - 1)];
      return true;
    };
    h.resetWorkpiecePaths = [] { ++gW.resets; };
    SetShrinkWrapHooks(h);
    LoadCSList();
    qv_RemoveNamedCallback("cbMacroShrinkWrap");
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbMacroShrinkWrap");
    SetShrinkWrapHooks({});
    DeselectCurCS();
    ReleaseCSNames();
    SetMachineDefHooks({});
    BuildWPTable();
    CurveDocTest::TearDown();
  }

  GeoRef Arc(double cx, double cy, double r, double a0, double a1, double z) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.centre[2] = z;
    c.radius = r;
    c.start[0] = cx + r * std::cos(a0 * PI / 180);
    c.start[1] = cy + r * std::sin(a0 * PI / 180);
    c.end[0] = cx + r * std::cos(a1 * PI / 180);
    c.end[1] = cy + r * std::sin(a1 * PI / 180);
    c.start[2] = c.end[2] = z;
    c.dir = 1;
    c.joined = a0 != a1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    // An arc is a circle joined to the points at its ends.
    const GeoRef a = c.joined ? Point(c.start[0], c.start[1], z) : kNoGeoRef;
    const GeoRef b = c.joined ? Point(c.end[0], c.end[1], z) : kNoGeoRef;
    const trCircle want = c;  // the creation rewrites its record
    const GeoRef ref = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
    trCircle rec;
    EXPECT_TRUE(GetCircleRecord(ref.slot, false, rec));
    rec.joined = want.joined;
    std::copy(want.start, want.start + 3, rec.start);
    std::copy(want.end, want.end + 3, rec.end);
    rec.dir = want.dir;
    rec.join1 = a;
    rec.join2 = b;
    EXPECT_TRUE(PutCircleRecord(ref.slot, false, rec));
    return ref;
  }
};

void ExpectBox(const CBox3d& b, TPt3d min, TPt3d max, double tol = 1e-9) {
  EXPECT_NEAR(b.min.x, min.x, tol);
  EXPECT_NEAR(b.min.y, min.y, tol);
  EXPECT_NEAR(b.min.z, min.z, tol);
  EXPECT_NEAR(b.max.x, max.x, tol);
  EXPECT_NEAR(b.max.y, max.y, tol);
  EXPECT_NEAR(b.max.z, max.z, tol);
}

TEST_F(ShrinkWrap, ASinglePointGetsABoxTwoToleranceWide) {
  NamedCallbackProc proc = reinterpret_cast<NamedCallbackProc>(&Notified);
  ASSERT_EQ(qv_AddNamedCallback("cbMacroShrinkWrap", proc), 0);
  Point(1, 2, 3);
  ComputeGeoExtents();
  const double t = xAccuracy;
  ASSERT_TRUE(gW.stock.count(1));
  ExpectBox(gW.stock[1], {1 - t, 2 - t, 3 - t}, {1 + t, 2 + t, 3 + t}, 1e-12);
  EXPECT_EQ(gW.undo[kUndoStockBox], 1);
  EXPECT_EQ(gW.resets, 1);
  ShrinkWrapVisible();
  EXPECT_EQ(gW.notified, (std::vector<int32_t>{0, 1}));
}

TEST_F(ShrinkWrap, LinesArcsAndCirclesGiveTheirTrueExtents) {
  Line(0, 0, 1, -1);
  Arc(10, 0, 2, 0, 90, 0.5);     // quarter arc: x 10..12, y 0..2
  Arc(5, 5, 2, 0, 0, -1);        // full circle: x 3..7, y 3..7
  const GeoRef gone = Point(100, 100, 100);
  trPoint p;
  ASSERT_TRUE(GetPointRecord(gone.slot, false, p));
  p.status = 1;
  ASSERT_TRUE(PutPointRecord(gone.slot, false, p));
  ComputeGeoExtents();
  ASSERT_TRUE(gW.stock.count(1));
  ExpectBox(gW.stock[1], {0, -1, -1}, {12, 7, 0.5});
}

TEST_F(ShrinkWrap, NothingFoundStoresNothing) {
  ComputeGeoExtents();
  EXPECT_TRUE(gW.stock.empty());
  EXPECT_EQ(gW.resets, 0);
  EXPECT_FALSE(AnyListedWGHasSlots());
  Point(0, 0);
  EXPECT_TRUE(AnyListedWGHasSlots());
}

TEST_F(ShrinkWrap, LathePartIsSymmetricAboutTheSpindle) {
  gW.lathe = true;
  Line(1, -0.5, 3, 0.5);
  ComputeGeoExtents();
  ASSERT_TRUE(gW.stock.count(1));
  EXPECT_DOUBLE_EQ(gW.stock[1].max.x, 3);
  EXPECT_DOUBLE_EQ(gW.stock[1].max.y, 3);
  EXPECT_DOUBLE_EQ(gW.stock[1].min.x, -3);
  EXPECT_DOUBLE_EQ(gW.stock[1].min.y, -3);
}

TEST_F(ShrinkWrap, SecondWorkPieceLendsItsBoxUnlessTheFirstHoldsInitialStock) {
  for (const bool initial : {false, true}) {
    SCOPED_TRACE(initial);
    gW.wpCount = 2;
    gW.stock.clear();
    gW.initialStock[1] = initial;
    BuildWPTable();
    EnsureMachineCSs();
    const int16_t cs2 = NewCSFromMatrix(*GetCSMatrix(WPStdCS(2, kStdXY)), 2, "Second");
    ASSERT_TRUE(SetCurCS(cs2, false));
    Line(-1, -2, 4, 5);
    ComputeGeoExtents();
    ASSERT_TRUE(gW.stock.count(2));
    ExpectBox(gW.stock[2], {-1, -2, -xAccuracy}, {4, 5, xAccuracy});
    EXPECT_EQ(gW.stock.count(1) != 0, !initial);
    if (!initial) ExpectBox(gW.stock[1], {-1, -2, -xAccuracy}, {4, 5, xAccuracy});
  }
}

TEST_F(ShrinkWrap, WorkPieceWithoutGeometryTakesTheFirstOnesBox) {
  gW.wpCount = 3;
  BuildWPTable();
  Line(0, 0, 2, 2);
  gW.initialStock[3] = true;
  ComputeGeoExtents();
  ASSERT_TRUE(gW.stock.count(2));
  ExpectBox(gW.stock[2], gW.stock[1].min, gW.stock[1].max);
  EXPECT_FALSE(gW.stock.count(3)) << "a work piece holding initial stock keeps its own";
}

TEST_F(ShrinkWrap, HiddenWorkgroupCountsOnlyForTheFullWrap) {
  Point(0, 0, 0);
  const int16_t hidden = wgtest::NewWorkgroupWithPoints({{10, 20, 0}});
  ASSERT_GT(hidden, 0);
  GetWGRec(hidden)->displayState = 1;
  ComputeGeoExtents();
  EXPECT_DOUBLE_EQ(gW.stock[1].max.x, 10);
  gW.stock.clear();
  ShrinkWrapVisible();
  EXPECT_NEAR(gW.stock[1].max.x, xAccuracy, 1e-12);
  // A work piece that is not shown is left alone.
  gW.stock.clear();
  gW.shown[1] = false;
  ShrinkWrapVisible();
  EXPECT_TRUE(gW.stock.empty());
}

TEST_F(ShrinkWrap, SolidsBeyondTheSizeLimitAreIgnored) {
  const double limit = 2000 * PartUnitsPerModellerUnit();
  CBox3d near{{5, 6, 7}, {-1, -2, -3}};
  CBox3d far{{limit + 10, 1, 1}, {limit + 1, 0, 0}};
  CBox3d inverted{{-50, 1, 1}, {50, 0, 0}};
  gW.solids = {near, far, inverted};
  gW.solidCS = {1, 1, 1};
  Point(0, 0, 0);
  ComputeGeoExtents();
  ExpectBox(gW.stock[1], {-1, -2, -3}, {5, 6, 7});
}

TEST(GeoExtents, BoxExceedsXYLooksAtPlanExtentsOnly) {
  struct Case {
    CBox3d box;
    double limit;
    bool exceeds;
  };
  const Case cases[] = {
      {{{1, 1, 1e9}, {-1, -1, -1e9}}, 2, false},
      {{{3, 1, 0}, {0, 0, 0}}, 2, true},
      {{{1, 1, 0}, {0, -2.5, 0}}, -2, true},
      {{{2, 2, 0}, {-2, -2, 0}}, 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxExceedsXY(c.box, c.limit), c.exceeds);
}

TEST(ModellerUnits, ScalesFollowThePartUnits) {
  struct Case {
    bool inches;
    bool fixed;
    double perMetre;
  };
  const Case cases[] = {{true, false, 39.37007874015748}, {false, false, 1000}, {true, true, 1}};
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    SetModellerFixedScale(c.fixed);
    TPt3d v{0.0254, -1, 2};
    VectorFromModeller(v);
    EXPECT_NEAR(v.x, 0.0254 * c.perMetre, 1e-9);
    EXPECT_NEAR(v.y, -c.perMetre, 1e-9);
    Pt3dToModeller(v);
    EXPECT_NEAR(v.z, 2, 1e-12);
  }
  SetModellerFixedScale(false);
  SetPartUnits(true);
  SetModellerScale(true);
}

}  // namespace
