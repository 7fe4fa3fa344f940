#include "pathdata/csselect/cs_from_selection.h"

#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/constructions/construction_fixture.h"

#include <functional>
#include <map>

namespace {

std::map<int32_t, int> gPushes;
uint8_t gPrefs[5];

// One selected solid: its body entries with edges and faces, in millimetre modeller units
// (metres) and in the solid's CS.
struct FakeEdge {
  SolidEdgeElement element;  // in part units, in the asked CS (the tests ask the current CS)
  int32_t ids[2] = {-1, -1};
  TPt3d pos[2];              // metres, solid CS
  TPt3d deriv[2];
};
struct FakeFace {
  int32_t cls = kSurfPlane;
  TPt3d origin, dir1, dir2;  // metres / directions, solid CS
  std::vector<std::vector<TPt3d>> strips;
  std::vector<TPt3d> normals;
};
struct FakeEntry {
  int16_t cs = 1;
  std::vector<FakeEdge> edges;
  std::vector<FakeFace> faces;
};
std::vector<FakeEntry> gSolids;

SolidPickHooks FakeSolids() {
  SolidPickHooks h;
  h.bodyEntryCount = [] { return int32_t(gSolids.size()); };
  h.edgeCount = [](int32_t e) { return int32_t(gSolids[size_t(e)].edges.size()); };
  h.faceCount = [](int32_t e) { return int32_t(gSolids[size_t(e)].faces.size()); };
  h.entryCS = [](int32_t e) { return gSolids[size_t(e)].cs; };
  h.edgeElement = [](int32_t e, int32_t k, int16_t, SolidEdgeElement* out) {
    *out = gSolids[size_t(e)].edges[size_t(k)].element;
    return true;
  };
  h.edgeVertices = [](int32_t e, int32_t k, int32_t ids[2], TPt3d pos[2]) {
    const FakeEdge& g = gSolids[size_t(e)].edges[size_t(k)];
    for (int i = 0; i < 2; ++i) {
      ids[i] = g.ids[i];
      pos[i] = g.pos[i];
    }
    return true;
  };
  h.edgeParamBounds = [](int32_t, int32_t, double* t0, double* t1) {
    *t0 = 0;
    *t1 = 1;
    return true;
  };
  h.edgeEval = [](int32_t e, int32_t k, double t, TPt3d* pos, TPt3d* d) {
    const FakeEdge& g = gSolids[size_t(e)].edges[size_t(k)];
    *pos = g.pos[0] + (g.pos[1] - g.pos[0]) * t;
    *d = t < 0.5 ? g.deriv[0] : g.deriv[1];
    return true;
  };
  h.faceSurface = [](int32_t e, int32_t f, int32_t* cls, TPt3d* o, TPt3d* d1, TPt3d* d2) {
    const FakeFace& g = gSolids[size_t(e)].faces[size_t(f)];
    *cls = g.cls;
    *o = g.origin;
    *d1 = g.dir1;
    *d2 = g.dir2;
    return true;
  };
  h.faceFacets = [](int32_t e, int32_t f, std::vector<std::vector<TPt3d>>* strips,
                    std::vector<TPt3d>* normals) {
    const FakeFace& g = gSolids[size_t(e)].faces[size_t(f)];
    *strips = g.strips;
    *normals = g.normals;
    return true;
  };
  h.edgeParamNear = [](int32_t, int32_t, const TPt3d&, double* t) {
    *t = 0.75;
    return true;
  };
  h.faceNearest = [](int32_t e, int32_t f, const TPt3d& pos, TPt3d* on, TPt3d* normal) {
    const FakeFace& g = gSolids[size_t(e)].faces[size_t(f)];
    *on = {pos.x, pos.y, g.origin.z};  // a face level in its solid's Z
    *normal = g.dir2;
    return true;
  };
  return h;
}

class CSFromSelection : public constest::ConstructionTest {
 protected:
  void SetUp() override {
    ConstructionTest::SetUp();
    gPushes.clear();
    gSolids.clear();
    std::fill(std::begin(gPrefs), std::end(gPrefs), uint8_t(0));
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gPushes[kind]; };
    SetGeoServiceHooks(geo);
    CSServiceHooks cs;
    cs.getCSPrefs = [](uint8_t p[5]) { std::copy(gPrefs, gPrefs + 5, p); };
    SetCSServiceHooks(cs);
    SetSolidPickHooks(FakeSolids());
    LoadCSList();
    ASSERT_EQ(GetCurCS(), 1);
  }
  void TearDown() override {
    SetSolidPickHooks({});
    SetCSServiceHooks({});
    DeselectCurCS();
    ReleaseCSNames();
    ConstructionTest::TearDown();
  }
  void Select(const GeoRef& r) { GetGeoSelectList().Add(r, false); }
  GeoRef ArcCCW(double cx, double cy, double r) {
    trCircle c{};
    c.start[0] = c.end[0] = cx + r;
    c.start[1] = c.end[1] = cy;
    c.radius = r;
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.dir = 1;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  // A counter-clockwise arc from a0 to a1 degrees, joined to points at its ends.
  GeoRef JoinedArc(double cx, double cy, double r, double a0, double a1) {
    const GeoRef circle = ArcCCW(cx, cy, r);
    const TPt3d s{cx + r * std::cos(a0 * PI / 180), cy + r * std::sin(a0 * PI / 180), 0};
    const TPt3d e{cx + r * std::cos(a1 * PI / 180), cy + r * std::sin(a1 * PI / 180), 0};
    const GeoRef ps = Point(s.x, s.y), pe = Point(e.x, e.y);
    trCircle rec;
    EXPECT_TRUE(GetCircleRecord(circle.slot, false, rec));
    rec.joined = 1;
    rec.start[0] = s.x;
    rec.start[1] = s.y;
    rec.end[0] = e.x;
    rec.end[1] = e.y;
    rec.join1 = ps;
    rec.join2 = pe;
    EXPECT_TRUE(PutCircleRecord(circle.slot, false, rec));
    return circle;
  }
  // A CS of work piece 1 from its axes and origin, made current.
  int16_t CurrentCS(const TPt3d& z, const TPt3d& x, const TPt3d& o) {
    trMatrix m;
    MatrixFromAxes(m, z, &x, &o);
    const int16_t n = NewCSFromMatrix(m, 1, "Tilted");
    EXPECT_TRUE(SetCurCS(n, false));
    return n;
  }
};

TPt3d Col(int16_t n, int c) {
  const trMatrix& m = *GetCSMatrix(n);
  return {m.m[0][c], m.m[1][c], m.m[2][c]};
}
void Near(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(AddDistinctPoint, RefusesRepeatsAndAThirdPointOnTheLine) {
  std::vector<TPt3d> pts;
  AddDistinctPoint({0, 0, 0}, pts);
  AddDistinctPoint({xAccuracy / 2, 0, 0}, pts);
  AddDistinctPoint({1, 0, 0}, pts);
  AddDistinctPoint({3, 0, 0}, pts);
  EXPECT_EQ(pts.size(), 2u);
  AddDistinctPoint({3, 1, 0}, pts);
  AddDistinctPoint({5, 5, 5}, pts);
  ASSERT_EQ(pts.size(), 3u);
  Near(pts[2], {3, 1, 0});
}

TEST_F(CSFromSelection, OriginComesFromPointsCirclesOrCrossings) {
  struct Case {
    const char* name;
    std::function<void()> select;
    bool found;
    TPt3d origin;
  };
  const Case cases[] = {
      {"last point", [this] { Select(Point(1, 2, 3)); Select(Line(0, 0, 9, 9)); Select(Point(4, 5, 6)); }, true, {4, 5, 6}},
      {"circle centre", [this] { Select(Circle(7, -2, 3)); }, true, {7, -2, 0}},
      {"lines crossing on their extensions", [this] { Select(Line(0, 0, 1, 0)); Select(Line(3, 1, 3, 2)); }, true, {3, 0, 0}},
      {"one line", [this] { Select(Line(0, 0, 1, 0)); }, false, {}},
      {"nothing", [] {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    SetCSMatrix(1, trMatrix{}, false);
    gPushes.clear();
    c.select();
    EXPECT_EQ(SetCSOriginFromSelection(false), c.found);
    Near(Col(1, 3), c.origin);
    EXPECT_EQ(gPushes[kUndoCSChange], c.found ? 1 : 0);
  }
}

TEST_F(CSFromSelection, OfTwoCrossingsTheOneOnBothArcsIsTheOrigin) {
  // The upper half of one circle and a whole circle cross the full circles at (1, +-sqrt 3);
  // only the upper crossing lies on the arc.
  Select(JoinedArc(0, 0, 2, 0, 180));
  Select(Circle(2, 0, 2));
  ASSERT_TRUE(SetCSOriginFromSelection(false));
  Near(Col(1, 3), {1, std::sqrt(3.0), 0});
}

TEST_F(CSFromSelection, CopyRuleFollowsWhereTheEntitiesWereMade) {
  gPrefs[0] = 1;
  Select(Line(0, 0, 4, 4));
  Select(Line(0, 4, 4, 0));
  ASSERT_TRUE(SetCSOriginFromSelection(false));
  const int16_t copy = GetCurCS();
  EXPECT_NE(copy, 1);
  Near(Col(copy, 3), {2, 2, 0});
  Near(Col(1, 3), {0, 0, 0});
  EXPECT_EQ(gPushes[kUndoCSCopy], 1);
  // Lines made in CS 1, used while the copy is current, change the copy in place.
  GetGeoSelectList().Clear(false);
  ASSERT_TRUE(SetCurCS(1, false));
  const GeoRef a = Line(0, 0, 2, 0), b = Line(1, -1, 1, 1);
  ASSERT_TRUE(SetCurCS(copy, false));
  Select(a);
  Select(b);
  EXPECT_TRUE(SetCSOriginFromSelection(false));
  EXPECT_EQ(GetCurCS(), copy);
  Near(Col(copy, 3), {1, 0, 0});
  EXPECT_EQ(gPushes[kUndoCSChange], 1);
}

TEST_F(CSFromSelection, AxisFollowsTheArcTangentAtTheProjectedPoint) {
  Select(Point(5, 0, 0));
  Select(ArcCCW(0, 0, 2));
  ASSERT_TRUE(SetCSAxisFromSelection(0, false, false));
  Near(Col(1, 0), {0, 1, 0});
  Near(Col(1, 3), {0, 0, 0});
  // Two points along the new X (points are made in the current CS) reverse it (the toggle).
  GetGeoSelectList().Clear(false);
  Select(Point(0, 0, 0));
  Select(Point(3, 0, 0));
  ASSERT_TRUE(SetCSAxisFromSelection(0, false, false));
  Near(Col(1, 0), {0, -1, 0});
  // A point and a line: the line's direction through the point's foot, here with the through
  // flag, which puts the origin on the line; the line runs along X, so X reverses.
  GetGeoSelectList().Clear(false);
  SetCSMatrix(1, trMatrix{}, false);
  Select(Point(9, 9, 0));
  Select(Line(1, 2, 5, 2));
  ASSERT_TRUE(SetCSAxisFromSelection(0, true, false));
  Near(Col(1, 0), {-1, 0, 0});
  Near(Col(1, 3), {0, 2, 0});
}

TEST_F(CSFromSelection, SingleCircleGivesItsPlane) {
  const double s = std::sin(30 * PI / 180), c = std::cos(30 * PI / 180);
  CurrentCS({0, -s, c}, {1, 0, 0}, {1, 2, 3});
  const GeoRef circle = Circle(4, 5, 2);
  ASSERT_TRUE(SetCurCS(1, false));
  Select(circle);
  ASSERT_TRUE(SetCSFromSelection(true, false, false, false));
  Near(Col(1, 2), {0, -s, c});
  // The circle's centre and a point on it are at one level of the new CS.
  double centre[3], start[3];
  ASSERT_TRUE(GetCircleCenterInCS(circle, 1, centre));
  ASSERT_TRUE(GetGeoStartInCS(circle, 1, start));
  EXPECT_NEAR(centre[2], start[2], 1e-9);
}

TEST_F(CSFromSelection, ThreePointsLevelTheCS) {
  for (const bool level : {false, true}) {
    SCOPED_TRACE(level);
    GetGeoSelectList().Clear(false);
    SetCSMatrix(1, trMatrix{}, false);
    const TPt3d p[3] = {{1, 0, 1}, {0, 2, 2}, {3, 3, 0}};
    for (const TPt3d& q : p) Select(Point(q.x, q.y, q.z));
    ASSERT_TRUE(SetCSFromSelection(true, false, level, false));
    double z[3];
    for (int i = 0; i < 3; ++i) {
      TPt3d q = p[i];
      z[i] = TransformPos(q, *GetCSInvMatrix(1)).z;
    }
    EXPECT_NEAR(z[1], z[0], 1e-9);
    EXPECT_NEAR(z[2], z[0], 1e-9);
    if (level) {
      EXPECT_NEAR(z[0], 0, 1e-9);
    }
  }
}

TEST_F(CSFromSelection, ZAxisFromALineWhenNoPlaneIsFound) {
  Select(Line3(1, 1, 0, 1, 1, 5));
  EXPECT_FALSE(SetCSFromSelection(false, false, false, false));
  ASSERT_TRUE(SetCSFromSelection(false, true, false, false));
  Near(Col(1, 2), {0, 0, 1});
  GetGeoSelectList().Clear(false);
  SetCSMatrix(1, trMatrix{}, false);
  Select(Line3(0, 0, 0, 3, 0, 4));
  ASSERT_TRUE(SetCSFromSelection(false, true, false, false));
  TPt3d z = Col(1, 2);
  Near(z, {0.6, 0, 0.8});
}

// Solids: a millimetre part, the solid in a CS turned a quarter turn about part Z and moved.
class SolidSelection : public CSFromSelection {
 protected:
  void SetUp() override {
    CSFromSelection::SetUp();
    SetPartUnits(false);
    SetModellerScale(false);
    solidCS_ = CurrentCS({0, 0, 1}, {0, 1, 0}, {100, 0, 0});
    ASSERT_TRUE(SetCurCS(1, false));
  }
  void TearDown() override {
    SetPartUnits(true);
    ResetModellerScale();
    CSFromSelection::TearDown();
  }
  FakeEntry& Entry() {
    gSolids.push_back({});
    gSolids.back().cs = solidCS_;
    return gSolids.back();
  }
  int16_t solidCS_ = 0;
};

TEST_F(SolidSelection, CircularEdgeGivesTheOriginAtItsCentre) {
  FakeEdge e;
  e.element.kind = 2;
  e.element.centre = {10, 20, 30};
  e.element.radius = 5;
  Entry().edges.push_back(e);
  ASSERT_TRUE(SetCSOriginFromSelection(false));
  Near(Col(1, 3), {10, 20, 30});
}

TEST_F(SolidSelection, EdgesAndFacesGiveAxesAndOrigins) {
  // One edge along the solid's Y (part -X), from 10 mm to 30 mm along it.
  FakeEdge edge;
  edge.pos[0] = {0, 0.01, 0};
  edge.pos[1] = {0, 0.03, 0};
  edge.deriv[0] = edge.deriv[1] = {0, 0.02, 0};
  Entry().edges.push_back(edge);
  ASSERT_TRUE(SetCSAxisFromSelection(1, true, false));
  Near(Col(1, 1), {-1, 0, 0});
  // Through the edge's points, which lie on part y = 0: the origin moves onto that line.
  EXPECT_NEAR(Col(1, 3).y, 0, 1e-9);

  // A point and that edge: Z along the edge's tangent at the point's nearest position.
  SetCSMatrix(1, trMatrix{}, false);
  Select(Point(5, 5, 5));
  ASSERT_TRUE(SetCSFromSelection(false, true, false, false));
  EXPECT_NEAR(std::fabs(Col(1, 2).x), 1, 1e-9);

  // A point and a face: Z along the face normal there.
  gSolids.clear();
  SetCSMatrix(1, trMatrix{}, false);
  FakeFace face;
  face.cls = kSurfTorus;
  face.origin = {0, 0, 0.004};
  face.dir2 = {1, 0, 0};  // solid X: part +Y
  Entry().faces.push_back(face);
  ASSERT_TRUE(SetCSFromSelection(false, true, false, false));
  Near(Col(1, 2), {0, 1, 0});

  // A cylinder face alone: its axis origin is the origin command's answer.
  gSolids.clear();
  GetGeoSelectList().Clear(false);
  SetCSMatrix(1, trMatrix{}, false);
  FakeFace cylinder;
  cylinder.cls = kSurfCone;
  cylinder.origin = {0.001, 0.002, 0.003};
  Entry().faces.push_back(cylinder);
  ASSERT_TRUE(SetCSOriginFromSelection(false));
  Near(Col(1, 3), {98, 1, 3});
  // A face of another class gives no origin.
  gSolids.back().faces[0].cls = kSurfSphere;
  SetCSMatrix(1, trMatrix{}, false);
  EXPECT_FALSE(SetCSOriginFromSelection(false));
}

TEST_F(SolidSelection, FacesGiveTheirPlanesInPartUnits) {
  struct Case {
    const char* name;
    FakeFace face;
    bool accepted;
    TPt3d z;       // in part coordinates, sign free
    TPt3d origin;  // where the origin must lie in the plane (the level flag)
  };
  FakeFace plane;
  plane.cls = kSurfPlane;
  plane.origin = {0.01, 0.02, 0.005};  // metres in the solid CS: (10, 20, 5) mm
  plane.dir1 = {1, 0, 0};
  plane.dir2 = {0, 0, 1};
  FakeFace cylinder;
  cylinder.cls = kSurfCone;
  cylinder.origin = {0, 0, 0.05};
  cylinder.dir1 = {1, 0, 0};
  cylinder.dir2 = {0, 1, 0};
  FakeFace flat;
  flat.cls = kSurfBSurf;
  flat.strips = {{{0, 0}}, {{0, 0, 0.002}, {0.01, 0, 0.002}, {0, 0.01, 0.002}, {0.01, 0.01, 0.002}}};
  flat.normals = {{0, 0, -1}, {0.01, 0, -1}};
  FakeFace curved = flat;
  curved.normals = {{0, 0, -1}, {0.1, 0, -1}};
  const Case cases[] = {
      // The plane of the solid's X and Z: its normal is the solid's -Y, part +X.
      {"plane", plane, true, {1, 0, 0}, {80, 10, 5}},
      {"cylinder", cylinder, true, {0, 0, 1}, {100, 0, 50}},
      {"flat spline surface", flat, true, {0, 0, -1}, {100, 0, 2}},
      {"curved spline surface", curved, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSolids.clear();
    SetCSMatrix(1, trMatrix{}, false);
    Entry().faces.push_back(c.face);
    EXPECT_EQ(SetCSFromSelection(true, false, true, false), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), trMatrix{}));
      continue;
    }
    EXPECT_NEAR(std::fabs(Dot(Col(1, 2), c.z)), 1, 1e-9);
    TPt3d inCS = c.origin;
    EXPECT_NEAR(TransformPos(inCS, *GetCSInvMatrix(1)).z, 0, 1e-6);
  }
}

TEST_F(SolidSelection, FacetNormalDecidesTheSideOfAFlatFace) {
  FakeFace flat;
  flat.cls = kSurfBSurf;
  flat.strips = {{{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}}};
  flat.normals = {{0, 0, -1}};
  Entry().faces.push_back(flat);
  ASSERT_TRUE(SetCSFromSelection(true, false, false, false));
  Near(Col(1, 2), {0, 0, -1});
}

TEST_F(SolidSelection, TwoEdgesMeetingAtAVertexGiveTheirPlane) {
  FakeEntry& entry = Entry();
  FakeEdge a, b;
  a.ids[0] = 7;
  a.ids[1] = 8;
  a.pos[0] = {0, 0, 0.01};
  a.pos[1] = {0.01, 0, 0.01};
  a.deriv[0] = a.deriv[1] = {1, 0, 0};
  b.ids[0] = 7;
  b.ids[1] = 9;
  b.pos[0] = {0, 0, 0.01};
  b.pos[1] = {0, 0, 0.02};
  b.deriv[0] = b.deriv[1] = {0, 0, 1};
  entry.edges = {a, b};
  ASSERT_TRUE(SetCSFromSelection(true, false, true, false));
  // Solid X and Z span the plane: its normal is solid Y, part -X. The shared vertex, at
  // part (100, 0, 10), is on the new XY plane.
  EXPECT_NEAR(std::fabs(Col(1, 2).x), 1, 1e-9);
  TPt3d v{100, 0, 10};
  EXPECT_NEAR(TransformPos(v, *GetCSInvMatrix(1)).z, 0, 1e-9);
  // The same shared vertex is the origin command's answer.
  SetCSMatrix(1, trMatrix{}, false);
  ASSERT_TRUE(SetCSOriginFromSelection(false));
  Near(Col(1, 3), {100, 0, 10});
}

}  // namespace
