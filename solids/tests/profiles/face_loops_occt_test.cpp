// The face boundary loops' client sequences over OpenCASCADE, on solids made through the body
// interface (millimetres): a block 40 x 30 x 20 about the origin with a through hole of radius
// 6, with a cylindrical boss of radius 8 from its top at 10 up to 25, and with a pocket 20 x 10
// down to 0 whose walls meet its floor in a round of 2.
// Oracles: the closed forms of the circles and rectangles grown by the tool, and the face areas
// OpenCASCADE's own properties give (the floor's outline is its area's rectangle).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/quickdraw.h"
#include "solids/profiles/face_loop_set.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

const double kPi = std::acos(-1.0);

CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

double ShapeArea(CPathRgn& r, int32_t i) {
  std::vector<TPt3d> pts;
  CFeature f;
  const CPathShape& s = r.shapes()[size_t(i)];
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (!r.path()->get(k, f)) continue;
    const int n = f.type == kFeatLine ? 1 : 512;
    for (int j = 0; j < n; ++j) pts.push_back(f.point_at(double(j) / n));
  }
  double a = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TPt3d& u = pts[k];
    const TPt3d& v = pts[(k + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5 * a;
}

// The faces of a body whose box (millimetres) lies within the given one.
std::vector<FaceLoopFace> FacesWithin(CBiId body, const CBox3d& within, bool flat) {
  std::vector<FaceLoopFace> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      const CBiBBox b = f.precise_bbox();
      const double e = 1e-7;
      if (b.minpnt.x * 1000 < within.min.x - e || b.maxpnt.x * 1000 > within.max.x + e ||
          b.minpnt.y * 1000 < within.min.y - e || b.maxpnt.y * 1000 > within.max.y + e ||
          b.minpnt.z * 1000 < within.min.z - e || b.maxpnt.z * 1000 > within.max.z + e)
        continue;
      if (((b.maxpnt.z - b.minpnt.z) < 1e-9) != flat) continue;
      out.push_back(FaceLoopFace{f.id(), 1, body});
    }
  return out;
}
CBox3d Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  CBox3d b;
  b.min = TPt3d{x0, y0, z0};
  b.max = TPt3d{x1, y1, z1};
  return b;
}

class OcctFaceLoops : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("faceloops.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    started_ = true;
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    bi::InstallTestKit();
    QDShutdown();
  }
  static CBiId Block() { return BiPrimitiveBlock({-0.02, -0.015, -0.01}, {0.02, 0.015, 0.01}); }
  static CBiId Holed() { return BiBoolean(Block(), Cylinder(0, 0, -0.02, 0.04, 0.006), kBiSubtraction); }
  static CBiId Boss() { return BiBoolean(Block(), Cylinder(0, 0, 0.01, 0.015, 0.008), kBiUnion); }
  static CBiId Pocket() {
    const CBiId cut = BiBoolean(Block(), BiPrimitiveBlock({-0.01, -0.005, 0}, {0.01, 0.005, 0.02}), kBiSubtraction);
    if (uint64_t(cut) == 0) return cut;
    CBiEntity(cut).deselect(1);
    int picked = 0;
    for (CBiEdge e = CBiBody(cut).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      if (std::fabs(b.maxpnt.z) < 1e-9 && std::fabs(b.minpnt.z) < 1e-9 && b.maxpnt.x < 0.0101 &&
          b.minpnt.x > -0.0101 && b.maxpnt.y < 0.0051 && b.minpnt.y > -0.0051)
        e.select(), ++picked;
    }
    if (picked != 4) return CBiId();
    return BiRound(cut, 0.002);
  }

  bool started_ = false;
  double savedTol_ = 0;
};

// The edges of every plane face, each turned the face's way by its sense, meet head to tail:
// at every vertex as many start as end.
TEST_F(OcctFaceLoops, EdgeSensesFollowTheFaceBoundary) {
  for (const CBiId body : {Holed(), Boss(), Pocket()}) {
    ASSERT_NE(uint64_t(body), 0u);
    int faces = 0;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        if (f.surf_class() != 1) continue;
        ++faces;
        std::vector<int> balance;
        std::vector<UBiEntity> at;
        const auto slot = [&](const CBiVertex& v) {
          const auto it = std::find(at.begin(), at.end(), v.entity());
          if (it != at.end()) return size_t(it - at.begin());
          at.push_back(v.entity());
          balance.push_back(0);
          return at.size() - 1;
        };
        for (int i = 0; i < f.n_edges(); ++i) {
          const CBiEdge e = f.edge_n(i);
          if (e.n_vertices() != 2 || e.vertex_n(0).entity() == e.vertex_n(1).entity()) continue;
          const bool along = f.fin_edge_same_dir(i) != 0;
          balance[slot(e.vertex_n(along ? 0 : 1))] += 1;
          balance[slot(e.vertex_n(along ? 1 : 0))] -= 1;
        }
        for (size_t k = 0; k < balance.size(); ++k) EXPECT_EQ(balance[k], 0) << "face " << faces << " vertex " << k;
      }
    EXPECT_GT(faces, 5);
  }
}

// The boss's walls through the contour sequence: the boss's circle grown by the tool at every
// level of its band, nothing above it.
TEST_F(OcctFaceLoops, BossWallsGiveRegionsOverTheBand) {
  const CBiId body = Boss();
  ASSERT_NE(uint64_t(body), 0u);
  const std::vector<FaceLoopFace> walls = FacesWithin(body, Box(-8, -8, 10, 8, 8, 25), false);
  ASSERT_FALSE(walls.empty());
  for (int32_t direction : {0, 1}) {
    FaceContourRequest q;
    q.walls = walls;
    q.flats = FacesWithin(body, Box(-8, -8, 25, 8, 8, 25), true);
    q.direction = direction;
    q.toolRadius = 1.5;
    q.extra = 0.5;
    q.tolerance = 0.01;
    q.depths = {30, 25, 20, 15, 10, 5};
    CRgnContainer out;
    ASSERT_EQ(BuildFaceContourRegions(q, out), 0) << direction;
    ASSERT_EQ(out.regions.size(), 3u);  // the set keeps no empty region
    for (double z : {20.0, 15.0, 10.0}) {
      CPathRgn* r = out.find_level(z);
      ASSERT_NE(r, nullptr) << z;
      ASSERT_EQ(r->shape_count(), 1) << z;
      EXPECT_NEAR(std::fabs(ShapeArea(*r, 0)), 100 * kPi, 0.05) << z;
      CFeature f;
      ASSERT_TRUE(r->path()->get(r->shapes()[0].first, f));
      EXPECT_NEAR(f.start().z, z, 1e-9);
    }
    for (double z : {30.0, 25.0, 5.0}) EXPECT_EQ(out.find_level(z), nullptr) << z;
  }
}

// The through hole's faces through the hole-feature sequence: one circle of its radius.
TEST_F(OcctFaceLoops, ThroughHoleGivesOneCircle) {
  const CBiId body = Holed();
  ASSERT_NE(uint64_t(body), 0u);
  const std::vector<FaceLoopFace> faces = FacesWithin(body, Box(-6, -6, -10, 6, 6, 10), false);
  ASSERT_FALSE(faces.empty());
  const int16_t wg = GetCurWG();
  std::vector<int32_t> before;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
    if (IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoCircle))) before.push_back(s);
  ASSERT_EQ(MakeFaceHoleCircles(faces, 0.01), 0);
  std::vector<int32_t> made;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
    if (IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoCircle)) && std::find(before.begin(), before.end(), s) == before.end())
      made.push_back(s);
  ASSERT_EQ(made.size(), 1u);
  trCircle c;
  ASSERT_TRUE(GetCircleRecord(made[0], false, c));
  EXPECT_NEAR(c.radius, 6, 1e-6);
  EXPECT_NEAR(c.centre[0], 0, 1e-6);
  EXPECT_NEAR(c.centre[1], 0, 1e-6);
  EXPECT_NEAR(std::hypot(c.start[0] - c.end[0], c.start[1] - c.end[1]), 0, 1e-9);
  // The block's outer walls are no hole.
  const std::vector<FaceLoopFace> side = FacesWithin(body, Box(20, -15, -10, 20, 15, 10), false);
  ASSERT_EQ(side.size(), 1u);
  EXPECT_EQ(MakeFaceHoleCircles(side, 0.01), kFaceLoopsNone);
}

// The pocket's floor through the face-mill sequence: one region at its top depth, the floor's
// outline (16 x 6 inside the round) grown by the tool.
TEST_F(OcctFaceLoops, PocketFloorGivesOneGrownRegion) {
  const CBiId body = Pocket();
  ASSERT_NE(uint64_t(body), 0u);
  const std::vector<FaceLoopFace> floor = FacesWithin(body, Box(-10, -5, 0, 10, 5, 0), true);
  ASSERT_EQ(floor.size(), 1u);
  CRgnContainer out;
  ASSERT_EQ(BuildFaceMillRegions(floor, 1.5, 0.5, 0.01, out), 0);
  ASSERT_EQ(out.regions.size(), 1u);
  CPathRgn& r = *out.regions[0];
  EXPECT_NEAR(r.z(), 0, 1e-9);
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_NEAR(std::fabs(ShapeArea(r, 0)), 16 * 6 + 2 * 2 * (16 + 6) + 4 * kPi, 0.05);
  CBox3d b;
  ASSERT_TRUE(r.path()->bbox(b, r.shapes()[0].first, r.shapes()[0].last));
  EXPECT_NEAR(b.min.x, -10, 1e-6);
  EXPECT_NEAR(b.max.x, 10, 1e-6);
  EXPECT_NEAR(b.max.y, 5, 1e-6);
}

}  // namespace
}  // namespace solidtest
