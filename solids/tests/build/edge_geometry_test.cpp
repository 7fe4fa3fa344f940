// Part geometry from listed solid edges and faces. The oracle is the solid's construction: the
// corners of a block, the circles that bound a cylinder and a half disc, counted and placed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_geometry.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class EdgeGeometry : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
  static int Count(const std::vector<GeoRef>& refs, int32_t type) {
    int n = 0;
    for (const GeoRef& r : refs) n += r.type == type;
    return n;
  }
  // The face of the solid whose box lies at the given height, flat.
  static CBiFace FlatFaceAt(int32_t solid, double z) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox box = b.face_n(i).precise_bbox();
      if (std::fabs(box.minpnt.z - z) < 1e-9 && std::fabs(box.maxpnt.z - z) < 1e-9) return b.face_n(i);
    }
    return CBiFace();
  }
};

// The top of a 1-inch block: four lines and, joined, four points, one at each corner.
TEST_F(EdgeGeometry, TheTopFaceOfABlockGivesFourLinesAndFourCornerPoints) {
  const double in = 0.0254;
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {in, in, in}));
  r.cs = 1;
  const int32_t solid = AddSolidToList(r, "cube");
  const CBiFace top = FlatFaceAt(solid, in);
  ASSERT_TRUE(top.is());
  GetSolidSelectList().Add(solid, top.entity(), kSolidListFace, false);
  const int16_t wg = GetCurWG();
  ASSERT_GT(wg, 0);
  std::vector<GeoRef> made;
  ConvertListedEdgesToGeometry(0, &made);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(Count(made, kGeoLine), 4);
  EXPECT_EQ(CountLivePoints(wg), 4);
  const double s = in / ModellerToFactor();
  bool corner[4] = {};
  for (const GeoRef& l : made) {
    double p[3], q[3];
    ASSERT_TRUE(GetGeoStartInCS(l, 1, p));
    ASSERT_TRUE(GetGeoEndInCS(l, 1, q));
    EXPECT_NEAR(p[2], s, 1e-9);
    EXPECT_NEAR(q[2], s, 1e-9);
    for (const double* e : {p, q})
      for (int c = 0; c < 4; ++c)
        if (std::fabs(e[0] - ((c & 1) ? s : 0)) < 1e-9 && std::fabs(e[1] - ((c & 2) ? s : 0)) < 1e-9) corner[c] = true;
    // Each end names a point.
    EXPECT_EQ(int32_t(GetGeoConnect(l, 1).type), kGeoPoint);
    EXPECT_EQ(int32_t(GetGeoConnect(l, 2).type), kGeoPoint);
  }
  for (bool c : corner) EXPECT_TRUE(c);
}

// Two listed faces sharing an edge: each gives its other three edges, the shared one none.
TEST_F(EdgeGeometry, ListedFacesThatShareAnEdgeDoNotProduceIt) {
  const int32_t solid = AddBlock("block");
  const CBiBody b(GetSolidBiId(solid));
  const CBiFace top = FlatFaceAt(solid, 3 * 0.0254);
  ASSERT_TRUE(top.is());
  const CBiEdge shared = top.edge_n(0);
  const CBiFace side = shared.face_n(0).entity() == top.entity() ? shared.face_n(1) : shared.face_n(0);
  GetSolidSelectList().Add(solid, top.entity(), kSolidListFace, false);
  GetSolidSelectList().Add(solid, side.entity(), kSolidListFace, false);
  std::vector<GeoRef> made;
  ConvertListedEdgesToGeometry(0, &made);
  EXPECT_EQ(Count(made, kGeoLine), 6);
  EXPECT_TRUE(IsBorderEdge(top.edge_n(1), solid, top, GetSolidSelectList()));
  EXPECT_FALSE(IsBorderEdge(shared, solid, top, GetSolidSelectList()));
  EXPECT_FALSE(IsBorderEdge(CBiEdge(), solid, top, GetSolidSelectList()));
}

// A listed edge alone, and nothing listed: nothing made, nothing joined.
TEST_F(EdgeGeometry, TheEdgeListAloneAndAnEmptyList) {
  const int32_t solid = AddBlock("block");
  const int16_t wg = GetCurWG();
  std::vector<GeoRef> made{GeoRef{9, 9}};
  ConvertEdgeListToGeometry(0, &made);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(CountLivePoints(wg), 0);
  const CBiBody b(GetSolidBiId(solid));
  GetSolidSelectList().Add(solid, b.edge_n(0).entity(), kSolidListEdge, false);
  ConvertEdgeListToGeometry(0, &made);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(int32_t(made[0].type), kGeoLine);
  EXPECT_EQ(CountLivePoints(wg), 2);
}

// The same in the OpenCASCADE module: a cylinder's side gives the two circles of its ends, in
// the planes of the ends and without end points; a half disc's top gives a line and a half
// circle joined at two points.
// A fitted arc of CS 1 put into a CS of its plane. Oracle: the chosen CS's matrix applied by hand
// gives back the arc's points in the part, the points lie at one height of that CS, and the
// direction flag says counter-clockwise exactly when the CS's Z axis is the arc's normal.
TEST_F(EdgeGeometry, AFittedArcGoesIntoACSOfItsPlane) {
  const double c = std::sqrt(0.5);
  struct Case {
    const char* name;
    TPt3d n, u, w;  // normal; the directions of the arc's start and end from its centre
    bool newPlane;  // a CS other than 1 is used
  } cases[] = {
      {"normal up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false},
      {"normal down", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, false},
      {"tilted by 45 degrees", {0, -c, c}, {1, 0, 0}, {0, c, c}, true},
      {"the same plane facing the other way", {0, c, -c}, {0, c, c}, {1, 0, 0}, true},
      {"tilted about both axes", {0.48, 0.64, 0.6}, {0.8, -0.6, 0}, {0.36, 0.48, -0.8}, true},
  };
  const TPt3d centre{1, 2, 3};
  const double radius = 2;
  int16_t tiltedCS = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    trCircle rec{};
    for (int i = 0; i < 3; ++i) {
      const double cc = (&centre.x)[i];
      rec.centre[i] = cc;
      rec.start[i] = cc + radius * (&k.u.x)[i];
      rec.end[i] = cc + radius * (&k.w.x)[i];
    }
    rec.radius = radius;
    rec.dir = 1;
    rec.cs = 1;
    const trCircle before = rec;
    const int16_t listed = GetCSListCount();
    FitCircleCS(rec, k.n);
    if (!k.newPlane) {
      EXPECT_EQ(rec.cs, 1);
      EXPECT_EQ(rec.dir, k.n.z > 0 ? 1u : 0u);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(rec.start[i], before.start[i]);
      continue;
    }
    ASSERT_GT(rec.cs, 1);
    if (tiltedCS == 0) {
      tiltedCS = rec.cs;
      EXPECT_EQ(GetCSListCount(), listed + 1);
    } else if (std::string(k.name) == "the same plane facing the other way") {
      EXPECT_EQ(rec.cs, tiltedCS);
      EXPECT_EQ(GetCSListCount(), listed);
    }
    const trMatrix& m = *GetCSMatrix(rec.cs);
    const trMatrix& base = *GetCSMatrix(1);
    const double zn = m.m[0][2] * k.n.x + m.m[1][2] * k.n.y + m.m[2][2] * k.n.z;
    EXPECT_NEAR(std::fabs(zn), 1, 1e-9);
    EXPECT_EQ(rec.dir, zn > 0 ? 1u : 0u);
    EXPECT_NEAR(rec.start[2], rec.centre[2], 1e-9);
    EXPECT_NEAR(rec.end[2], rec.centre[2], 1e-9);
    const double* now[3] = {rec.centre, rec.start, rec.end};
    const double* was[3] = {before.centre, before.start, before.end};
    for (int j = 0; j < 3; ++j) {
      TPt3d p{now[j][0], now[j][1], now[j][2]}, q{was[j][0], was[j][1], was[j][2]};
      TransformPos(p, m);
      TransformPos(q, base);
      EXPECT_NEAR(p.x, q.x, 1e-9);
      EXPECT_NEAR(p.y, q.y, 1e-9);
      EXPECT_NEAR(p.z, q.z, 1e-9);
    }
  }
  // No normal: nothing to go by, nothing changed.
  trCircle rec{};
  rec.cs = 1;
  rec.dir = 1;
  FitCircleCS(rec, {0, 0, 0});
  EXPECT_EQ(rec.cs, 1);
  EXPECT_EQ(rec.dir, 1u);
}

class OcctEdgeGeometry : public EdgeGeometry {
 protected:
  void SetUp() override {
    if (!OcctImpl::Install()) GTEST_SKIP() << "the OpenCASCADE module is not built";
    solidtest::SolidTableTest::SetUp();
    // The fixture put the test kit in; the real modeller goes back in for these tests.
    ASSERT_TRUE(OcctImpl::Install());
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
  }
  void TearDown() override {
    EdgeGeometry::TearDown();
    bi::InstallTestKit();
  }
  static int32_t Extruded(bool half, double r, double h) {
    EXPECT_EQ(BiShapeListBegin(), 0);
    EXPECT_EQ(BiShapeBegin(), 0);
    if (half) {
      EXPECT_EQ(BiShapeEdgeLine({-r, 0, 0}, {r, 0, 0}), 0);
      EXPECT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, M_PI), 0);
    } else {
      EXPECT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * M_PI), 0);
    }
    EXPECT_EQ(BiShapeEnd(), 0);
    EXPECT_EQ(BiShapeListEnd(), 0);
    SolidRec rec;
    rec.bodyId = uint64_t(BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1));
    rec.cs = 1;
    return rec.bodyId ? AddSolidToList(rec, half ? "half" : "cylinder") : 0;
  }
};

// A cylinder of radius r and height h standing on the circle about the origin with normal n.
int32_t CylinderAlong(const CBiUnitVector& n, const CBiVector& major, double r, double h) {
  EXPECT_EQ(BiShapeListBegin(), 0);
  EXPECT_EQ(BiShapeBegin(), 0);
  EXPECT_EQ(BiShapeEdgeEllipse({0, 0, 0}, n, CBiVector(major.x * r, major.y * r, major.z * r), 1, 0, 2 * M_PI), 0);
  EXPECT_EQ(BiShapeEnd(), 0);
  EXPECT_EQ(BiShapeListEnd(), 0);
  SolidRec rec;
  rec.bodyId = uint64_t(BiShapeExtrude(1, CBiVector(n.x * h, n.y * h, n.z * h), 0, 1));
  rec.cs = 1;
  return rec.bodyId ? AddSolidToList(rec, "cylinder") : 0;
}

// The round edges of a solid, from its side face.
std::vector<CBiEdge> RoundEdges(int32_t solid) {
  const CBiBody b(GetSolidBiId(solid));
  std::vector<CBiEdge> out;
  for (int i = 0; i < b.n_faces(); ++i) {
    const CBiFace f = b.face_n(i);
    if (f.surf_class() != 3) continue;
    for (int k = 0; k < f.n_edges(); ++k) {
      const CBiEdge e = f.edge_n(k);
      const std::unique_ptr<CUiEdge> ne = e.extract();
      if (ne && ne->curve && ne->curve->curve_type() == kUiEllipse) out.push_back(e);
    }
  }
  return out;
}

// A run over circles of one plane converts in that plane's CS and gives the current CS back at
// the end; circles of different planes keep the run in the current CS and leave no CS made by
// the choice behind.
TEST_F(OcctEdgeGeometry, TheRunConvertsInTheCirclesPlaneOnlyWhenTheyShareOne) {
  const double r = 0.01, h = 0.02, c = std::sqrt(0.5);
  const CBiUnitVector tilt(0, -c, c);
  const int32_t tilted = CylinderAlong(tilt, {1, 0, 0}, r, h);
  const int32_t upright = CylinderAlong(CBiUnitVector(0, 0, 1), {1, 0, 0}, r, h);
  ASSERT_GT(tilted, 0);
  ASSERT_GT(upright, 0);
  const std::vector<CBiEdge> te = RoundEdges(tilted), ue = RoundEdges(upright);
  ASSERT_EQ(te.size(), 2u);
  ASSERT_EQ(ue.size(), 2u);
  ASSERT_TRUE(SetCurCS(1, false));
  {
    SCOPED_TRACE("one tilted circle");
    GetSolidSelectList().Add(tilted, te[0].entity(), kSolidListEdge, false);
    const int16_t cs = ChooseConversionCS();
    ASSERT_GT(cs, 0);
    EXPECT_NE(cs, 1);
    // The chosen CS's Z axis is the circle's normal, either way round.
    const trMatrix& m = *GetCSMatrix(cs);
    EXPECT_NEAR(std::fabs(m.m[0][2] * tilt.x + m.m[1][2] * tilt.y + m.m[2][2] * tilt.z), 1, 1e-9);
    std::vector<GeoRef> made;
    ConvertListedEdgesToGeometry(0, &made);
    EXPECT_EQ(GetCurCS(), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(int32_t(made[0].type), kGeoCircle);
    EXPECT_EQ(GetGeoCS(made[0]), cs);
    EXPECT_NEAR(GetGeoRadius(made[0]), r / ModellerToFactor(), 1e-9);
    GetSolidSelectList().ClearQuiet();
  }
  {
    SCOPED_TRACE("circles of two planes");
    GetSolidSelectList().Add(tilted, te[1].entity(), kSolidListEdge, false);
    GetSolidSelectList().Add(upright, ue[1].entity(), kSolidListEdge, false);
    const int16_t before = GetCSListCount();
    // The upright circle's plane has no CS yet either when it lies off the base plane; whatever
    // the search made is gone again.
    EXPECT_EQ(ChooseConversionCS(), 1);
    EXPECT_EQ(GetCSListCount(), before);
    std::vector<GeoRef> made;
    ConvertListedEdgesToGeometry(0, &made);
    EXPECT_EQ(GetCurCS(), 1);
    EXPECT_EQ(made.size(), 2u);
  }
}

TEST_F(OcctEdgeGeometry, ACylindersSideGivesTwoFullCirclesInThePlanesOfItsEnds) {
  const double r = 0.01, h = 0.02, u = ModellerToFactor();
  const int32_t solid = Extruded(false, r, h);
  ASSERT_GT(solid, 0);
  const CBiBody b(GetSolidBiId(solid));
  CBiFace side;
  for (int i = 0; i < b.n_faces(); ++i)
    if (b.face_n(i).surf_class() == 3) side = b.face_n(i);
  ASSERT_TRUE(side.is());
  GetSolidSelectList().Add(solid, side.entity(), kSolidListFace, false);
  std::vector<GeoRef> made;
  ConvertListedEdgesToGeometry(0, &made);
  ASSERT_EQ(Count(made, kGeoCircle), 2);
  EXPECT_EQ(Count(made, kGeoLine) + Count(made, kGeoCurve), 0);
  EXPECT_EQ(CountLivePoints(GetCurWG()), 0);
  std::vector<double> heights;
  for (const GeoRef& c : made) {
    EXPECT_NEAR(GetGeoRadius(c), r / u, 1e-9);
    double centre[3];
    ASSERT_TRUE(GetCircleCenterInCS(c, 1, centre));
    EXPECT_NEAR(std::hypot(centre[0], centre[1]), 0, 1e-9);
    heights.push_back(centre[2]);
  }
  std::sort(heights.begin(), heights.end());
  EXPECT_NEAR(heights[0], 0, 1e-9);
  EXPECT_NEAR(heights[1], h / u, 1e-9);
}

TEST_F(OcctEdgeGeometry, AHalfDiscGivesALineAndAHalfCircleJoinedAtTwoPoints) {
  const double r = 0.01, h = 0.005, u = ModellerToFactor();
  const int32_t solid = Extruded(true, r, h);
  ASSERT_GT(solid, 0);
  const CBiFace top = FlatFaceAt(solid, h);
  ASSERT_TRUE(top.is());
  GetSolidSelectList().Add(solid, top.entity(), kSolidListFace, false);
  std::vector<GeoRef> made;
  ConvertListedEdgesToGeometry(0, &made);
  ASSERT_EQ(Count(made, kGeoLine), 1);
  ASSERT_EQ(Count(made, kGeoCircle), 1);
  EXPECT_EQ(CountLivePoints(GetCurWG()), 2);
  for (const GeoRef& g : made) {
    if (g.type != kGeoCircle) continue;
    EXPECT_NEAR(GetGeoRadius(g), r / u, 1e-9);
    double a[3], e[3];
    ASSERT_TRUE(GetGeoStartInCS(g, 1, a));
    ASSERT_TRUE(GetGeoEndInCS(g, 1, e));
    // The ends are the ends of the diameter, at the top.
    EXPECT_NEAR(std::fabs(a[0]), r / u, 1e-9);
    EXPECT_NEAR(a[0] + e[0], 0, 1e-9);
    EXPECT_NEAR(a[2], h / u, 1e-9);
    EXPECT_EQ(int32_t(GetGeoConnect(g, 1).type), kGeoPoint);
  }
}

}  // namespace
