// Part geometry from listed solid edges and faces. The oracle is the solid's construction: the
// corners of a block, the circles that bound a cylinder and a half disc, counted and placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef_array.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_geometry.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

class EdgeGeometry : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
  // ConvertListedEdgesToGeometry's output array, read out.
  static std::vector<GeoRef> Listed(double tolerance) {
    GeoRefArray out;
    ConvertListedEdgesToGeometry(tolerance, &out);
    return std::vector<GeoRef>(out.data, out.data + out.count);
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
  const std::vector<GeoRef> made = Listed(0);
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
  const std::vector<GeoRef> made = Listed(0);
  EXPECT_EQ(Count(made, kGeoLine), 6);
  EXPECT_TRUE(IsBorderEdge(top.edge_n(1), solid, top, GetSolidSelectList()));
  EXPECT_FALSE(IsBorderEdge(shared, solid, top, GetSolidSelectList()));
  EXPECT_FALSE(IsBorderEdge(CBiEdge(), solid, top, GetSolidSelectList()));
}

// A listed edge alone, and nothing listed: nothing made, nothing joined.
TEST_F(EdgeGeometry, TheEdgeListAloneAndAnEmptyList) {
  const int32_t solid = AddBlock("block");
  const int16_t wg = GetCurWG();
  GeoRefArray made;
  const GeoRef stale{9, 9};
  ASSERT_TRUE(InsertGeoRefs(made, 0, 1, &stale));
  ConvertEdgeListToGeometry(0, &made);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(CountLivePoints(wg), 0);
  const CBiBody b(GetSolidBiId(solid));
  GetSolidSelectList().Add(solid, b.edge_n(0).entity(), kSolidListEdge, false);
  ConvertEdgeListToGeometry(0, &made);
  ASSERT_EQ(made.count, 1);
  EXPECT_EQ(int32_t(made[0].type), kGeoLine);
  EXPECT_EQ(CountLivePoints(wg), 2);
}

// All 24 edges of two blocks: the output takes every line in the order made, its room the
// array's growth step doubled until they fit (by hand: 5, 10, 20, 40; 16, 32), and the
// array's own growth step is kept.
TEST_F(EdgeGeometry, TheOutputArrayGrowsByDoublingItsStep) {
  for (const char* name : {"one", "two"}) {
    const int32_t solid = AddBlock(name);
    const CBiBody b(GetSolidBiId(solid));
    ASSERT_EQ(b.n_edges(), 12);
    for (int i = 0; i < 12; ++i) GetSolidSelectList().Add(solid, b.edge_n(i).entity(), kSolidListEdge, false);
  }
  struct Case {
    int32_t step, capacity;
  };
  for (const Case c : {Case{5, 40}, Case{16, 32}, Case{24, 24}}) {
    SCOPED_TRACE(c.step);
    GeoRefArray out(c.step);
    ConvertEdgeListToGeometry(0, &out);
    ASSERT_EQ(out.count, 24);
    EXPECT_EQ(out.capacity, c.capacity);
    EXPECT_EQ(out.growth, c.step);
    for (int32_t i = 0; i < out.count; ++i) {
      EXPECT_EQ(int32_t(out[i].type), kGeoLine);
      if (i > 0) EXPECT_GT(out[i].slot, out[i - 1].slot) << "in the order made";
    }
  }
  // An array that may not grow keeps what it had: the lines are still made, none recorded.
  GeoRefArray fixed(0);
  const int32_t before = CountLiveLines(GetCurWG());
  ConvertEdgeListToGeometry(0, &fixed);
  EXPECT_EQ(fixed.count, 0);
  EXPECT_EQ(CountLiveLines(GetCurWG()), before + 24);
}

// The display the command reads, and what the conversion shows.
struct ViewState {
  bool item6 = true, item11 = false, item4 = false;
  int32_t item7 = 1;
  int item5Shown = 0, fullRepaints = 0;
};
ViewState gView;

void InstallView() {
  SolidViewHooks v;
  v.displayBarItem6On = [] { return gView.item6; };
  v.displayBarItem7 = [] { return gView.item7; };
  v.displayBarItem11On = [] { return gView.item11; };
  v.displayBarItem4On = [] { return gView.item4; };
  v.showDisplayBarItem5 = [] { ++gView.item5Shown; };
  v.refreshGeoWindow = [](bool rebuild, const Rect* area) { gView.fullRepaints += rebuild && !area; };
  SetSolidViewHooks(v);
}

// The command runs only while the toolbar shows the solids' faces or edges for selection and
// something is listed; it is then one undo step that takes the made lines and points back, and
// the run shows its geometry.
TEST_F(EdgeGeometry, TheCommandIsOneUndoStepAndRunsOnlyWhenFacesOrEdgesShow) {
  ResetUndoManager();
  const SolidViewHooks saved = GetSolidViewHooks();
  InstallView();
  const int32_t solid = AddBlock("block");
  const CBiBody b(GetSolidBiId(solid));
  const int16_t wg = GetCurWG();
  struct Case {
    const char* what;
    ViewState view;
    bool listFace, listEdge, runs;
  };
  const Case cases[] = {
      {"solids not shown", {false, true, false, 1}, true, false, false},
      {"no 2-D solids", {true, true, false, 0}, true, false, false},
      {"neither faces nor edges shown", {true, false, false, 1}, true, true, false},
      {"nothing listed", {true, true, true, 1}, false, false, false},
      {"faces shown, a face listed", {true, true, false, 1}, true, false, true},
      {"edges shown, an edge listed", {true, false, true, 1}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    if (c.listFace) GetSolidSelectList().Add(solid, b.face_n(0).entity(), kSolidListFace, false);
    if (c.listEdge) GetSolidSelectList().Add(solid, b.edge_n(0).entity(), kSolidListEdge, false);
    gView = c.view;
    const int32_t steps = UndoHistoryCount(), lines = CountLiveLines(wg), points = CountLivePoints(wg);
    EXPECT_EQ(CanConvertListedEdges(), c.runs);
    EXPECT_EQ(ConvertListedEdgesCommand(0), c.runs);
    if (!c.runs) {
      EXPECT_EQ(UndoHistoryCount(), steps);
      EXPECT_EQ(CountLiveLines(wg), lines);
      EXPECT_EQ(gView.fullRepaints, 0);
      continue;
    }
    const int32_t made = c.listFace ? 4 : 1;
    EXPECT_EQ(CountLiveLines(wg), lines + made);
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    EXPECT_EQ(gView.item5Shown, 1);
    EXPECT_EQ(gView.fullRepaints, 1);
    ASSERT_NE(LatestUndoStep(), nullptr);
    EXPECT_EQ(LatestUndoStep()->kind(), kEdgesToGeometryUndoKind);
    UndoLastStep();
    EXPECT_EQ(CountLiveLines(wg), lines);
    EXPECT_EQ(CountLivePoints(wg), points);
    RedoNextStep();
    EXPECT_EQ(CountLiveLines(wg), lines + made);
  }
  SetSolidViewHooks(saved);
  ResetUndoManager();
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
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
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
    const std::vector<GeoRef> made = Listed(0);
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
    const std::vector<GeoRef> made = Listed(0);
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
  const std::vector<GeoRef> made = Listed(0);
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
  const std::vector<GeoRef> made = Listed(0);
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

// A prism on a flat cubic spline edge, smooth to its second derivative (the modeller splits a
// spline edge where it is less smooth), closed by two lines: the spline's first four control
// points lie on a line, so its first span is straight, and the rest lie on a circle of 20 mm.
// The top's spline edge, converted with a tolerance of 0, is one curve with its two end points;
// with 0.01 it is a chain of lines and arcs joined end to end. Oracle: OpenCASCADE's own points
// of the edge (CBiEdge::eval over its parameter range): every converted point lies within the
// tolerance of them and every one of them within the tolerance of the converted geometry, and
// the ends are the edge's vertices.
class OcctSplineEdge : public OcctEdgeGeometry {
 protected:
  static constexpr double kH = 0.004;
  void SetUp() override {
    OcctEdgeGeometry::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const double mm = 0.001, c = std::sqrt(0.75);
    const double x[8] = {0, 5 * mm, 10 * mm, 15 * mm, 25 * mm, (15 + 20 * c) * mm, 35 * mm, 35 * mm};
    const double y[8] = {0, 0, 0, 0, (20 - 20 * c) * mm, 10 * mm, 20 * mm, 25 * mm};
    const double z[8] = {}, w[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const double k[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeSpline(3, 0, 0, 0, 8, x, y, z, w, 12, k), 0);
    ASSERT_EQ(BiShapeEdgeLine({35 * mm, 25 * mm, 0}, {0, 25 * mm, 0}), 0);
    ASSERT_EQ(BiShapeEdgeLine({0, 25 * mm, 0}, {0, 0, 0}), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    SolidRec rec;
    rec.bodyId = uint64_t(BiShapeExtrude(1, CBiVector(0, 0, kH), 0, 1));
    ASSERT_NE(uint64_t(rec.bodyId), 0u) << BiError();
    rec.cs = 1;
    solid_ = AddSolidToList(rec, "prism");
    ASSERT_GT(solid_, 0);
    // The top: the face whose box lies at the height, within the modeller's 1e-7 of it.
    const CBiBody b(GetSolidBiId(solid_));
    CBiFace top;
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox box = b.face_n(i).precise_bbox();
      if (std::fabs(box.minpnt.z - kH) < 1e-6 && std::fabs(box.maxpnt.z - kH) < 1e-6) top = b.face_n(i);
    }
    ASSERT_TRUE(top.is());
    for (int i = 0; i < top.n_edges(); ++i) {
      const std::unique_ptr<CUiEdge> ne = top.edge_n(i).extract();
      if (ne && ne->curve && ne->curve->curve_type() != kUiLine) edge_ = top.edge_n(i);
    }
    ASSERT_TRUE(edge_.is());
    ASSERT_EQ(edge_.n_vertices(), 2);
    double t0 = 0, t1 = 0;
    ASSERT_TRUE(edge_.param_bounds(&t0, &t1));
    const double u = ModellerToFactor();
    for (int i = 0; i <= 2000; ++i) {
      CBiPoint p;
      ASSERT_TRUE(edge_.eval(t0 + (t1 - t0) * i / 2000, &p));
      edgePts_.push_back({p.x / u, p.y / u, p.z / u});
    }
    for (int i = 0; i < 2; ++i) {
      const CBiPoint v = edge_.vertex_n(i).point();
      ends_[i] = {v.x / u, v.y / u, v.z / u};
    }
    GetSolidSelectList().Add(solid_, edge_.entity(), kSolidListEdge, false);
  }
  // Nearest distance from p to the polyline through pts.
  static double ToPolyline(const TPt3d& p, const std::vector<TPt3d>& pts) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const TPt3d a = pts[i], d{pts[i + 1].x - a.x, pts[i + 1].y - a.y, pts[i + 1].z - a.z};
      const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
      double t = dd > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / dd : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - a.x - t * d.x, p.y - a.y - t * d.y, p.z - a.z - t * d.z));
    }
    return best;
  }
  // The entity's points in CS 1, 200 steps along it.
  static std::vector<TPt3d> Samples(const GeoRef& g) {
    Geom::Spline s;
    GetGeoAsSpline(g, 1, false, s);
    std::vector<TPt3d> out;
    for (int i = 0; i <= 200; ++i) out.push_back(s.eval(i / 200.0));
    return out;
  }
  static double Gap(const TPt3d& a, const double* b) { return std::hypot(a.x - b[0], a.y - b[1], a.z - b[2]); }
  int32_t solid_ = 0;
  CBiEdge edge_;
  std::vector<TPt3d> edgePts_;
  TPt3d ends_[2];
};

TEST_F(OcctSplineEdge, WithNoToleranceItIsOneCurveBetweenTwoPoints) {
  const double tiny = 1e-6 / ModellerToFactor();
  GeoRefArray made;
  ConvertEdgeListToGeometry(0, &made);
  ASSERT_EQ(made.count, 1);
  ASSERT_EQ(int32_t(made[0].type), kGeoCurve);
  EXPECT_EQ(CountLivePoints(GetCurWG()), 2);
  const std::vector<TPt3d> pts = Samples(made[0]);
  for (const TPt3d& p : pts) EXPECT_LT(ToPolyline(p, edgePts_), tiny);
  for (const TPt3d& p : edgePts_) ASSERT_LT(ToPolyline(p, pts), tiny);
  double a[3], b[3];
  ASSERT_TRUE(GetConnectedPointInCS(made[0], 1, 1, a));
  ASSERT_TRUE(GetConnectedPointInCS(made[0], 2, 1, b));
  // The curve's end points are the edge's vertices, either way round.
  const bool same = Gap(ends_[0], a) < tiny;
  EXPECT_LT(Gap(ends_[same ? 0 : 1], a), tiny);
  EXPECT_LT(Gap(ends_[same ? 1 : 0], b), tiny);
}

TEST_F(OcctSplineEdge, WithAToleranceItIsAChainOfLinesAndArcsJoinedAtTheirEnds) {
  const double tol = 0.01, slack = 1e-6 / ModellerToFactor();
  GeoRefArray made;
  ConvertEdgeListToGeometry(tol, &made);
  ASSERT_GE(made.count, 2);
  int lines = 0, arcs = 0;
  for (int32_t i = 0; i < made.count; ++i) lines += made[i].type == kGeoLine, arcs += made[i].type == kGeoCircle;
  EXPECT_GE(lines, 1) << "the straight span";
  EXPECT_GE(arcs, 1) << "the round part";
  std::vector<TPt3d> all;
  for (int32_t i = 0; i < made.count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(made[i].type == kGeoLine || made[i].type == kGeoCircle) << made[i].type;
    for (const TPt3d& p : Samples(made[i])) {
      EXPECT_LT(ToPolyline(p, edgePts_), tol + slack);
      all.push_back(p);
    }
    // Each element ends where the next one starts, on one shared point after the join.
    if (i + 1 < made.count) {
      const GeoRef e = GetGeoConnect(made[i], 2), s = GetGeoConnect(made[i + 1], 1);
      EXPECT_EQ(int32_t(e.type), kGeoPoint);
      EXPECT_TRUE(e == s) << "joined at their ends";
    }
  }
  EXPECT_EQ(CountLivePoints(GetCurWG()), made.count + 1);
  // Nothing of the edge is left out: every point of it lies near the chain.
  for (size_t i = 0; i < edgePts_.size(); i += 10) ASSERT_LT(ToPolyline(edgePts_[i], all), tol + slack);
  double a[3], b[3];
  ASSERT_TRUE(GetConnectedPointInCS(made[0], 1, 1, a));
  ASSERT_TRUE(GetConnectedPointInCS(made[made.count - 1], 2, 1, b));
  const bool same = Gap(ends_[0], a) < slack;
  EXPECT_LT(Gap(ends_[same ? 0 : 1], a), slack);
  EXPECT_LT(Gap(ends_[same ? 1 : 0], b), slack);
}

}  // namespace
