// Stored stock paths of work pieces: built from stock workgroups or, for a lathe, from the bar
// of the stock box; forgotten on reset and rebuilt on the next use. Oracles: the circles and
// boxes the tests make, measured by Boost.Geometry (areas) and by the path's own extent.
#include "toolpaths/solidsupport/stock_paths.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <cmath>

#include "document/op_info.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "toolpaths/solidsupport/stock_sections.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"

namespace {

using stocktest::StockPartTest;

// The stored path as one region (a plain loop or the first region of a region table).
bool StoredStockRegion(int32_t w, CPathRgn& out) {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, int16_t(3 * w - 3), 0, false);
  if (c && RgnContainerCount(c) > 0) {
    out = *c->regions[0];
    CloseRgnPath(&c);
    return true;
  }
  if (c) CloseRgnPath(&c);
  CPath p;
  if (!p.open_ex(5, int16_t(3 * w - 3), false, 0, 0)) return false;
  CPathRgn r(1, 0);
  CPathReader reader(&p);
  const bool ok = r.add_shape(reader, true, true);
  p.close();
  out = r;
  return ok;
}

double Area(CPathRgn& r) { return boost::geometry::area(boostrgn::ToBoost(r, 1e-4)); }

int gRenderMarks = 0;

class StockPaths : public StockPartTest {
 protected:
  void SetUp() override {
    StockPartTest::SetUp();
    gRenderMarks = 0;
    StockPathHooks h;
    h.setRenderCurrent = [](bool current, int32_t op, bool) {
      if (!current && op == -1) ++gRenderMarks;
    };
    SetStockPathHooks(h);
  }
  void TearDown() override {
    SetStockPathHooks({});
    StockPartTest::TearDown();
  }
};

TEST_F(StockPaths, AMillWorkPieceWithoutStockWorkgroupHasNoPath) {
  NewWG(0);
  FullCircle(0, 0, 10);
  EXPECT_FALSE(EnsureWPStockPath(1));
  EXPECT_FALSE(StoredPathExists(5, 0));
  EXPECT_EQ(FindStockWorkgroup(1, nullptr), 0);
  EXPECT_FALSE(EnsureWPStockPath(0));
  EXPECT_FALSE(EnsureWPStockPath(2));  // no such work piece
}

TEST_F(StockPaths, AStockCircleIsStoredAndRebuiltAfterAReset) {
  const int16_t wg = NewWG(1);
  FullCircle(5, 2, 10);
  ASSERT_TRUE(EnsureWPStockPath(1));
  int16_t cs = -99;
  EXPECT_EQ(FindStockWorkgroup(1, &cs), wg);
  EXPECT_NE(cs, -99);
  CPathRgn r;
  ASSERT_TRUE(StoredStockRegion(1, r));
  EXPECT_NEAR(Area(r), M_PI * 100, 0.01);
  const CBox3d b = r.bbox();
  EXPECT_NEAR(b.min.x, -5, 1e-9);
  EXPECT_NEAR(b.max.y, 12, 1e-9);
  EXPECT_TRUE(StockIsExtruded(1));
  int32_t answer = -1;
  EXPECT_EQ(qv_StockIsExtruded(1, &answer), 0);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(qv_StockIsExtruded(1, nullptr), -1);
  EXPECT_EQ(qv_StockIsExtruded(7, &answer), -1);

  // The stock changes: the path goes, the render is marked, and the next use rebuilds it from
  // the workgroup as it is now.
  ResetWorkpiecePaths();
  EXPECT_FALSE(StoredPathExists(5, 0));
  EXPECT_EQ(FindStockWorkgroup(1, nullptr), 0);
  EXPECT_EQ(gRenderMarks, 1);
  SetCurWG(wg);
  GetWGRec(wg)->info3 = 1;  // now revolved
  ASSERT_TRUE(EnsureWPStockPath(1));
  EXPECT_FALSE(StockIsExtruded(1));
  ASSERT_TRUE(StoredStockRegion(1, r));
  EXPECT_NEAR(Area(r), M_PI * 100, 0.01);
}

// Reading a stock workgroup's shapes makes it current for the while only: the workgroup the
// caller had current is current again afterwards, not the clipboard's.
TEST_F(StockPaths, FindingAndBuildingFromTheStockWorkgroupLeaveTheCurrentWorkgroupAsItWas) {
  const int16_t other = NewWG(0);
  const int16_t wg = NewWG(1);
  FullCircle(5, 2, 10);
  SetCurWG(other);
  ASSERT_TRUE(EnsureWPStockPath(1));
  EXPECT_EQ(GetCurWG(), other);
  EXPECT_EQ(FindStockWorkgroup(1, nullptr), wg);
  EXPECT_EQ(GetCurWG(), other);
  EXPECT_NE(WorkgroupShapeCS(wg), -1);
  EXPECT_EQ(GetCurWG(), other);
}

// Two nested circles of the stock workgroup become one keyhole outline: a bridge into the hole
// at the probe height, the hole, a bridge back 0.2 x the tolerance higher, the outer circle. The
// bridge ends are worked out by hand from the circles: at height y a circle of radius r about
// (cx, cy) is first met at x = cx - sqrt(r^2 - (y - cy)^2).
TEST_F(StockPaths, TwoNestedCirclesBecomeOneKeyholeOutline) {
  struct Case {
    const char* name;
    double innerY, innerR, z;
    double bridgeY, outerX, innerX;  // by hand
    int regions;
  };
  const Case cases[] = {
      // The hole about the middle: bridged at the outer box's middle, at the stock top.
      {"centred", 30, 3, 0, 30, 20, 27, 1},
      // The hole wholly above the middle: bridged at its own middle; the outline lies above the
      // stock top, so a second region there holds the hole alone.
      {"above the middle", 36, 2, 3, 36, 22, 28, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorkpiecePaths();
    for (int16_t i = GetWGListCount(); i >= 1; --i) GetWGRec(GetWGListEntry(i))->role = 0;
    NewWG(1);
    FullCircle(30, c.innerY, c.innerR, c.z);  // the inner circle first: the outer one is found by containment
    FullCircle(30, 30, 10, c.z);
    ASSERT_TRUE(EnsureWPStockPath(1));
    CRgnContainer* t = nullptr;
    OpenRgnPath(&t, 5, 0, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(RgnContainerCount(t), c.regions);
    CPathRgn& r = *t->regions[0];
    EXPECT_NEAR(r.z(), c.z, 1e-12);
    ASSERT_EQ(r.shape_count(), 1);
    EXPECT_TRUE(boostrgn::LoopsClosed(r));
    // Counter-clockwise, as an outer loop of a region of direction 1; the area is the ring's.
    EXPECT_NEAR(Area(r), M_PI * (100 - c.innerR * c.innerR), 0.01);
    const double gap = 0.2 * xAccuracy;
    int bridges = 0;
    for (const CFeature& f : boostrgn::ShapeChain(r, 0)) {
      EXPECT_NEAR(f.start().z, c.z, 1e-12);
      if (f.type != kFeatLine) continue;
      const double lo = std::min(f.start().x, f.end().x), hi = std::max(f.start().x, f.end().x);
      for (const double y : {c.bridgeY, c.bridgeY + gap}) {
        if (std::fabs(f.start().y - y) > 1e-9 || std::fabs(f.end().y - y) > 1e-9) continue;
        ++bridges;
        EXPECT_NEAR(lo, 30 - std::sqrt(100 - (y - 30) * (y - 30)), 1e-6);
        EXPECT_NEAR(hi, 30 - std::sqrt(c.innerR * c.innerR - (y - c.innerY) * (y - c.innerY)), 1e-6);
        EXPECT_NEAR(lo, c.outerX, 1e-3);
        EXPECT_NEAR(hi, c.innerX, 1e-3);
      }
    }
    EXPECT_EQ(bridges, 2);
    CloseRgnPath(&t);
    if (c.regions == 1) {
      // The stock sections read the keyhole as the ring it bounds.
      CRgnContainer* set = nullptr;
      OpenRgnPath(&set, 2, -1, 1, true);
      ASSERT_NE(set, nullptr);
      const trOpInfo info{};
      EXPECT_EQ(GetStockSlices(WPStdCS(1, kStdXY), 0, info, 1, {-2}, *set), 0);
      CPathRgn* at = set->find_level(-2);
      ASSERT_NE(at, nullptr);
      EXPECT_NEAR(std::fabs(Area(*at)), M_PI * (100 - 9), 0.01);
      CloseRgnPath(&set);
    }
    OpenRgnPath(&t, 5, 0, 0, false);
    ASSERT_NE(t, nullptr);
    if (c.regions == 2) {
      CPathRgn& hole = *t->regions[1];
      EXPECT_NEAR(hole.z(), 0, 1e-12);
      ASSERT_EQ(hole.shape_count(), 1);
      EXPECT_NEAR(Area(hole), M_PI * c.innerR * c.innerR, 0.01);
    }
    CloseRgnPath(&t);
  }
}

// A notch between the stock's left edge and the hole: the probe meets the outer outline three
// times before the hole, and only the last of them starts a bridge that stays in the stock. The
// outline is a 40 x 20 rectangle with a notch 4 wide cut down from its top to y 5; the hole a
// circle of radius 3 about (25, 10), whose leftmost point on y 10 is x 22.
TEST_F(StockPaths, TheBridgeStartsAtTheOuterEdgeNearestTheHole) {
  NewWG(1);
  FullCircle(25, 10, 3);
  const double outline[][2] = {{0, 0}, {40, 0}, {40, 20}, {14, 20}, {14, 5}, {10, 5}, {10, 20}, {0, 20}};
  {
    // As joined part geometry, the way the stock record's profiles are made.
    CPath path;
    path.open(2, -1);
    for (size_t i = 0; i < 8; ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start({outline[i][0], outline[i][1], 0});
      f.set_end({outline[(i + 1) % 8][0], outline[(i + 1) % 8][1], 0});
      path.append(f);
    }
    CPathReader reader(&path);
    MakeGeoOptions options;
    options.closeChain = 1;
    options.jointTol = 2e-4 * xAccuracy;
    MakeGeometryFromPath(reader, false, options);
    path.close();
  }
  ASSERT_TRUE(EnsureWPStockPath(1));
  CRgnContainer* t = nullptr;
  OpenRgnPath(&t, 5, 0, 0, false);
  ASSERT_NE(t, nullptr);
  ASSERT_GE(RgnContainerCount(t), 1);
  CPathRgn& r = *t->regions[0];
  ASSERT_EQ(r.shape_count(), 1);
  const auto ring = boostrgn::ToBoost(r, 1e-4);
  EXPECT_TRUE(boost::geometry::is_valid(ring));
  EXPECT_NEAR(Area(r), 800 - 4 * 15 - M_PI * 9, 0.01);
  int bridges = 0;
  for (const CFeature& f : boostrgn::ShapeChain(r, 0)) {
    if (f.type != kFeatLine || std::fabs(f.start().y - f.end().y) > 1e-9) continue;
    if (std::fabs(f.start().y - 10) > 0.01) continue;  // the probe heights, 10 and just above
    ++bridges;
    EXPECT_NEAR(std::min(f.start().x, f.end().x), 14, 1e-9);
    EXPECT_NEAR(std::max(f.start().x, f.end().x), 22, 1e-6);
  }
  EXPECT_EQ(bridges, 2);
  CloseRgnPath(&t);
}

TEST_F(StockPaths, CrossingCirclesKeepOnlyTheFirst) {
  NewWG(1);
  FullCircle(0, 0, 10);
  FullCircle(12, 0, 5);
  ASSERT_TRUE(EnsureWPStockPath(1));
  CPathRgn r;
  ASSERT_TRUE(StoredStockRegion(1, r));
  EXPECT_EQ(r.shape_count(), 1);
  EXPECT_NEAR(Area(r), M_PI * 100, 0.01);
}

TEST_F(StockPaths, FinishedOperationStockGoesWhenThePathIsBuilt) {
  NewWG(1);
  FullCircle(0, 0, 10);
  ASSERT_TRUE(NewOp(1));
  SetOpStatus(1, 2);
  const int16_t after = int16_t(OpSlotPathIndex(5, GetOpDataIndex(1)));
  CPath p;
  ASSERT_TRUE(p.open_ex(5, after, false, 1, 0));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end({1, 0, 0});
  p.append(f);
  ASSERT_TRUE(p.close());
  ASSERT_TRUE(EnsureWPStockPath(1));
  EXPECT_FALSE(StoredPathExists(5, after));
}

class LatheStockPaths : public StockPaths {
 protected:
  void SetUp() override {
    lathe_ = true;
    StockPaths::SetUp();
  }
};

TEST_F(LatheStockPaths, WithoutSolidOrWorkgroupTheBarOfTheBoxIsStored) {
  ASSERT_TRUE(SetWPStockMax(1, 0, 2.5));
  ASSERT_TRUE(SetWPStockMin(1, 0, -2.5));
  ASSERT_TRUE(SetWPStockMin(1, 2, -40));
  ASSERT_TRUE(SetWPStockMax(1, 2, 2));
  ASSERT_TRUE(EnsureWPStockPath(1));
  CPathRgn r;
  ASSERT_TRUE(StoredStockRegion(1, r));
  const CBox3d b = r.bbox();
  // Between the two Z values of the stock box, out to the bar's radius.
  EXPECT_DOUBLE_EQ(b.min.x, -40);
  EXPECT_DOUBLE_EQ(b.max.x, 2);
  EXPECT_DOUBLE_EQ(b.min.y, 0);
  EXPECT_DOUBLE_EQ(b.max.y, 2.5);
  EXPECT_NEAR(Area(r), 42 * 2.5, 1e-9);
  ResetWPStockPaths(1);
  EXPECT_FALSE(StoredPathExists(5, 0));
}

}  // namespace
