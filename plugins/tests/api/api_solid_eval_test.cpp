// Faces and edges of solids evaluated through the exported interface, over bodies of both body
// interface implementations. Oracles: the bodies' closed forms (a cylinder of radius r: its
// rim's derivatives r (cos, sin) turned a quarter turn per order, its side's curvature 1 / r; a
// block's edges the corner to corner lines), turned into part units and the current CS by the
// test's own formulas (an inch part's 0.0254, a CS turned a quarter turn about Z).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/edge_dervs.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;

struct Frame {
  const char* what;
  bool inches;
  bool turned;  // the current CS: X along world Y, origin at world (10, 0, 0) part units
};

using V3 = std::array<double, 3>;
const V3 kUntouched{123, 456, 789};

int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }
int32_t Packed(const CBiEntity& e) { return PackBodyId(e.id()); }

class ApiSolidEval : public OcctSolidPart, public ::testing::WithParamInterface<Frame> {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (!started_ || HasFatalFailure()) return;
    Units(GetParam().inches);
    if (GetParam().turned) {
      trMatrix m;
      const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
      MatrixFromAxes(m, z, &x, &o);
      const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
      ASSERT_GT(cs, 1);
      ASSERT_TRUE(SetCurCS(cs, false));
    }
  }
  static double Unit() { return GetParam().inches ? 0.0254 : 0.001; }
  // A world point in metres as the current CS sees it in part units.
  static V3 Point(const CBiPoint& w) {
    const V3 p{w.x / Unit(), w.y / Unit(), w.z / Unit()};
    return GetParam().turned ? V3{p[1], 10 - p[0], p[2]} : p;
  }
  static V3 Direction(const CBiVector& w) { return GetParam().turned ? V3{w.y, -w.x, w.z} : V3{w.x, w.y, w.z}; }
  static V3 Derivative(const CBiVector& w) { return Direction(w * (1 / Unit())); }

  // A cylinder of radius r and height h standing on the origin, its side face and bottom rim.
  struct Cylinder {
    int32_t solid;
    CBiFace side;
    CBiEdge rim;
  };
  Cylinder MakeCylinder(double r, double h) {
    const int32_t solid = Add(Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, h}, {0, 0, h}, {0, 0, 0}}), "cylinder");
    const CBiFace side{UBiEntity(FaceNear(GetSolidBiId(solid), {0, 0, h / 2}))};
    CBiEdge rim;
    for (int32_t e : Edges(GetSolidBiId(solid))) {
      const CBiBBox b = CBiEdge(UBiEntity(e)).precise_bbox();
      if (std::fabs(b.maxpnt.z) < 1e-9 && b.maxpnt.x - b.minpnt.x > r) rim = CBiEdge(UBiEntity(e));
    }
    return {solid, side, rim};
  }
};

void ExpectNear(const double* got, const V3& want, double tol) {
  EXPECT_NEAR(got[0], want[0], tol);
  EXPECT_NEAR(got[1], want[1], tol);
  EXPECT_NEAR(got[2], want[2], tol);
}

TEST_P(ApiSolidEval, EdgePointsDerivativesAndParametersInPartUnitsOfTheCurrentCS) {
  const double r = 0.0254, h = 0.03;
  const Cylinder c = MakeCylinder(r, h);
  ASSERT_TRUE(c.rim.is());
  double t0 = 0, t1 = 0;
  ASSERT_EQ(c.rim.param_bounds(&t0, &t1), 1);
  const int32_t edge = Packed(c.rim);
  const double t = t0 + 0.3 * (t1 - t0), tol = 1e-9 / Unit();

  // The rim is the circle of radius r: the point on it, its k-th derivative with respect to
  // the angle r (cos, sin) turned k quarter turns (the modeller's angle from its own start).
  double point[3];
  ASSERT_EQ(qv_EvalEdgePoint(c.solid, edge, t, point), 0);
  CBiPoint p;
  ASSERT_EQ(c.rim.eval(t, &p), 1);
  ExpectNear(point, Point(p), tol);
  EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
  const double phase = std::atan2(p.y, p.x);

  // Count 25: the point and 20 derivatives, nothing past them.
  std::vector<V3> out(22, kUntouched);
  ASSERT_EQ(qv_EvalEdgeDervs(c.solid, edge, 25, t, out[0].data()), 0);
  ExpectNear(out[0].data(), Point(p), tol);
  // The rim may run either way round: the first derivative tells which (s, the rate of the
  // angle about +Z per unit of t).
  std::vector<V3> one(2);
  ASSERT_EQ(qv_EvalEdgeDervs(c.solid, edge, 1, t, one[0].data()), 0);
  const V3 along = Direction(CBiVector(-std::sin(phase), std::cos(phase), 0));
  const double dot = one[1][0] * along[0] + one[1][1] * along[1] + one[1][2] * along[2];
  ASSERT_NEAR(std::fabs(dot), r / Unit(), tol);
  const double s = dot > 0 ? 1 : -1;
  constexpr double quarter = kPi / 2;
  for (int k = 1; k <= 20; ++k) {
    const double a = phase + s * k * quarter;
    ExpectNear(out[size_t(k)].data(), Derivative(CBiVector(r * std::cos(a), r * std::sin(a), 0)), tol);
  }
  EXPECT_EQ(out[21], kUntouched);

  // The ends themselves are in the range, one ulp past them is not.
  EXPECT_EQ(qv_EvalEdgePoint(c.solid, edge, t0, point), 0);
  EXPECT_EQ(qv_EvalEdgePoint(c.solid, edge, t1, point), 0);
  V3 kept = kUntouched;
  EXPECT_EQ(qv_EvalEdgePoint(c.solid, edge, std::nextafter(t0, -1e300), kept.data()), -3);
  EXPECT_EQ(qv_EvalEdgePoint(c.solid, edge, std::nextafter(t1, 1e300), kept.data()), -3);
  EXPECT_EQ(qv_EvalEdgeDervs(c.solid, edge, 2, std::nextafter(t1, 1e300), kept.data()), -3);
  EXPECT_EQ(kept, kUntouched);

  // Back to the parameter from the point.
  double back = -1;
  const double at[3] = {Point(p)[0], Point(p)[1], Point(p)[2]};
  ASSERT_EQ(qv_EvalEdgeParam(c.solid, edge, at, &back), 0);
  EXPECT_NEAR(back, t, 1e-7);

  // The rim's use on the side face: the same circle in the same parameter.
  const int64_t side = Whole(c.side), rim = Whole(c.rim);
  double ft0 = 0, ft1 = 0;
  ASSERT_EQ(BiFaceEdgeBounds(c.side, c.rim, &ft0, &ft1), 0);
  EXPECT_NEAR(ft0, t0, 1e-9);
  EXPECT_NEAR(ft1, t1, 1e-9);
  double fp[3];
  ASSERT_EQ(qv_EvalFaceEdgePointLM(c.solid, side, rim, t, fp), 0);
  ExpectNear(fp, Point(p), 1e-6 / Unit());
  ASSERT_EQ(qv_EvalFaceEdgePoint(c.solid, Packed(c.side), edge, t, fp), 0);
  ExpectNear(fp, Point(p), 1e-6 / Unit());
  std::vector<V3> fd(6, kUntouched);
  ASSERT_EQ(qv_EvalFaceEdgeDervsLM(c.solid, side, rim, 4, t, fd[0].data()), 0);
  for (int k = 0; k <= 4; ++k) ExpectNear(fd[size_t(k)].data(), out[size_t(k)], 1e-6 / Unit());
  EXPECT_EQ(fd[5], kUntouched);
  double ft = -1;
  ASSERT_EQ(qv_EvalFaceEdgeParamLM(c.solid, side, rim, at, &ft), 0);
  EXPECT_NEAR(ft, t, 1e-6);
  EXPECT_EQ(qv_EvalFaceEdgeParam(c.solid, Packed(c.side), edge, at, &ft), 0);
  EXPECT_EQ(qv_EvalFaceEdgePointLM(c.solid, side, rim, std::nextafter(ft1, 1e300), fp), -3);
}

TEST_P(ApiSolidEval, FacePointsNormalsDerivativesGridsAndCurvatures) {
  const double r = 0.0254, h = 0.03;
  const Cylinder c = MakeCylinder(r, h);
  const int32_t face = Packed(c.side);
  const int64_t whole = Whole(c.side);
  double u0, u1, v0, v1;
  ASSERT_EQ(c.side.param_bounds(&u0, &u1, &v0, &v1), 1);
  const double u = u0 + 0.3 * (u1 - u0), v = v0 + 0.6 * (v1 - v0), tol = 1e-9 / Unit();

  CBiPoint p;
  ASSERT_EQ(c.side.eval(u, v, &p), 1);
  double got[3];
  ASSERT_EQ(qv_EvalFacePoint(c.solid, face, u, v, got), 0);
  ExpectNear(got, Point(p), tol);
  ASSERT_EQ(qv_EvalFacePointLM(c.solid, whole, u, v, got), 0);
  ExpectNear(got, Point(p), tol);
  // The point lies r from the axis: in an inch part a 1-inch radius reads 1.0.
  if (GetParam().inches && !GetParam().turned) EXPECT_NEAR(std::hypot(got[0], got[1]), 1.0, 1e-9);

  // The outward normal of the side is the radial direction, turned but not scaled.
  ASSERT_EQ(qv_EvalFaceNormalLM(c.solid, whole, u, v, got), 0);
  ExpectNear(got, Direction(CBiVector(p.x / r, p.y / r, 0)), 1e-9);

  const double at[3] = {Point(p)[0], Point(p)[1], Point(p)[2]};
  double pu = -1, pv = -1;
  ASSERT_EQ(qv_EvalFaceParam(c.solid, face, at, &pu, &pv), 0);
  EXPECT_NEAR(pu, u, 1e-7);
  EXPECT_NEAR(pv, v, 1e-7);

  // Order 0: the point alone; order 1: the point and three vectors, scaled and turned.
  std::vector<V3> d(5, kUntouched);
  ASSERT_EQ(qv_EvalFaceDervs(c.solid, face, u, v, 0, d[0].data()), 0);
  ExpectNear(d[0].data(), Point(p), tol);
  EXPECT_EQ(d[1], kUntouched);
  std::vector<CBiVector> m(4);
  ASSERT_EQ(c.side.eval_dervs(u, v, 1, m.data()), 0);
  ASSERT_EQ(qv_EvalFaceDervsLM(c.solid, whole, u, v, 1, d[0].data()), 0);
  for (int i = 1; i < 4; ++i) ExpectNear(d[size_t(i)].data(), Derivative(m[size_t(i)]), tol);
  EXPECT_EQ(d[4], kUntouched);

  // A 2 x 3 grid of order 1: per point a block of four laid out as the derivatives.
  const double us[2] = {u0, u}, vs[3] = {v0, v, v1};
  std::vector<V3> grid(25, kUntouched);
  ASSERT_EQ(qv_EvalFaceGrid(c.solid, face, 2, us, 3, vs, 1, grid[0].data()), 0);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 3; ++b) {
      std::vector<V3> one(4);
      ASSERT_EQ(qv_EvalFaceDervs(c.solid, face, us[a], vs[b], 1, one[0].data()), 0);
      for (int k = 0; k < 4; ++k) ExpectNear(grid[size_t((a * 3 + b) * 4 + k)].data(), one[size_t(k)], tol);
    }
  EXPECT_EQ(grid[24], kUntouched);

  // Curvature: 1 / r across the side (an inch part: 1.0 per inch for a 1-inch radius), 0 along.
  double k1 = 0, k2 = 0, d1[3], d2[3], d3[3];
  ASSERT_EQ(qv_EvalFaceCurvatureLM(c.solid, whole, u, v, &k1, &k2, d1, d2, d3), 0);
  EXPECT_NEAR(std::max(std::fabs(k1), std::fabs(k2)), Unit() / r, 1e-9);
  EXPECT_NEAR(std::min(std::fabs(k1), std::fabs(k2)), 0, 1e-9);
  ExpectNear(d3, Direction(CBiVector(p.x / r, p.y / r, 0)), 1e-9);
  if (GetParam().inches) EXPECT_NEAR(std::max(std::fabs(k1), std::fabs(k2)), 1.0, 1e-9);
  ASSERT_EQ(qv_EvalFaceCurvature(c.solid, face, u, v, &k1, &k2, d1, d2, d3), 0);

  double radius = -1;
  ASSERT_EQ(qv_EvalFaceMinRadiusLM(c.solid, whole, &radius), 0);
  EXPECT_NEAR(radius, r / Unit(), 1e-6 / Unit());
}

INSTANTIATE_TEST_SUITE_P(Frames, ApiSolidEval,
                         ::testing::Values(Frame{"metric", false, false}, Frame{"inch", true, false},
                                           Frame{"inchTurned", true, true}, Frame{"metricTurned", false, true}),
                         [](const auto& i) { return std::string(i.param.what); });

class ApiSolidEvalCodes : public OcctSolidPart {};

// Every refusal, and that a refused call writes nothing.
TEST_F(ApiSolidEvalCodes, RefusalsComeInTheirOrderAndWriteNothing) {
  const int32_t solid = Add(Revolved({{0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.02}, {0, 0, 0.02}, {0, 0, 0}}), "c");
  const int32_t gone = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  SetSolidStatus(gone, 2);
  const CBiId body = GetSolidBiId(solid);
  const CBiFace face{UBiEntity(Faces(body)[0])};
  const CBiEdge edge{UBiEntity(Edges(body)[0])};
  const int32_t f = Packed(face), e = Packed(edge);
  const int64_t fw = Whole(face), ew = Whole(edge), none = int64_t(0x7ffffff0);
  double t0, t1;
  ASSERT_EQ(edge.param_bounds(&t0, &t1), 1);
  const double t = (t0 + t1) / 2, us[1] = {0}, vs[1] = {0};
  V3 out = kUntouched;
  double* o = out.data();
  double k1 = 7, k2 = 7;
  struct Case {
    const char* what;
    int32_t got, want;
  };
  const Case cases[] = {
      {"edge point, deleted solid", qv_EvalEdgePoint(gone, e, t, o), -1},
      {"edge point, solid 0", qv_EvalEdgePoint(0, e, t, o), -1},
      {"edge point, no edge", qv_EvalEdgePoint(solid, PackBodyId(CBiId(uint64_t(none))), t, o), -2},
      {"edge dervs, negative count before the edge",
       qv_EvalEdgeDervs(solid, PackBodyId(CBiId(uint64_t(none))), -1, t, o), -3},
      {"edge dervs, invalid solid before the count", qv_EvalEdgeDervs(gone, e, -1, t, o), -1},
      {"edge param, no edge", qv_EvalEdgeParam(solid, PackBodyId(CBiId(uint64_t(none))), o, &k1), -2},
      {"face edge, no face", qv_EvalFaceEdgePointLM(solid, none, ew, t, o), -2},
      {"face edge, face id given as edge", qv_EvalFaceEdgePointLM(solid, ew, ew, t, o), -2},
      {"face point, no face", qv_EvalFacePointLM(solid, none, 0, 0, o), -2},
      {"face point, invalid solid", qv_EvalFacePoint(gone, f, 0, 0, o), -1},
      {"face normal, no face", qv_EvalFaceNormalLM(solid, none, 0, 0, o), -2},
      {"face dervs, negative order", qv_EvalFaceDervs(solid, f, 0, 0, -1, o), -3},
      {"face dervs, order past a 32-bit count", qv_EvalFaceDervsLM(solid, fw, 0, 0, 46340, o), -3},
      {"face dervs, order past the modeller's", qv_EvalFaceDervsLM(solid, fw, 0, 0, kBiMaxDerivOrder + 1, o),
       kBiErrBadArgument - 10},
      {"face grid, no u", qv_EvalFaceGridLM(solid, fw, 0, us, 1, vs, 0, o), -3},
      {"face grid, no v", qv_EvalFaceGridLM(solid, fw, 1, us, 0, vs, 0, o), -3},
      {"face grid, negative order", qv_EvalFaceGrid(solid, f, 1, us, 1, vs, -1, o), -3},
      {"face grid, entries past a 32-bit count",
       qv_EvalFaceGrid(solid, f, 1 << 16, us, 1 << 16, vs, 0, o), -3},
      {"face grid, order and points past a 32-bit count", qv_EvalFaceGrid(solid, f, 1, us, 3, vs, 30000, o), -3},
      {"face curvature, no face", qv_EvalFaceCurvatureLM(solid, none, 0, 0, &k1, &k2, o, o, o), -2},
      {"min radius, null radius before the solid", qv_EvalFaceMinRadiusLM(gone, none, nullptr), -1},
      {"min radius, invalid solid", qv_EvalFaceMinRadiusLM(gone, fw, &k1), -2},
      {"min radius, no face", qv_EvalFaceMinRadiusLM(solid, none, &k1), -3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(k1, 7);
  EXPECT_EQ(k2, 7);
}

// The test kit's bodies: a block's edges are straight, a cylinder's rims unit circles of the
// body's map, so their derivatives are known exactly.
class ApiSolidEvalKit : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(true);
    SetModellerScale(true);
  }
};

TEST_F(ApiSolidEvalKit, StraightEdgesHaveOneDerivativeAndAFaceEvaluatesOnlyItsOwnEdges) {
  const double a = 0.0254;
  const int32_t solid = AddBlock("block", 1, a);
  const CBiBody body{GetSolidBiId(solid)};
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next()) {
    CBiPoint p0, p1;
    ASSERT_EQ(e.eval(0, &p0), 1);
    ASSERT_EQ(e.eval(1, &p1), 1);
    std::vector<V3> d(5, kUntouched);
    ASSERT_EQ(qv_EvalEdgeDervs(solid, Packed(e), 3, 0.5, d[0].data()), 0);
    // Inches of the part: the block's corners are whole inches apart.
    ExpectNear(d[0].data(), V3{(p0.x + p1.x) / 2 / a, (p0.y + p1.y) / 2 / a, (p0.z + p1.z) / 2 / a}, 1e-12);
    ExpectNear(d[1].data(), V3{(p1.x - p0.x) / a, (p1.y - p0.y) / a, (p1.z - p0.z) / a}, 1e-12);
    ExpectNear(d[2].data(), V3{0, 0, 0}, 0);
    ExpectNear(d[3].data(), V3{0, 0, 0}, 0);
    EXPECT_EQ(d[4], kUntouched);
  }
  // A face and an edge of another side of the block: no use to evaluate.
  const CBiFace face = body.first_topology().first_face();
  std::vector<UBiEntity> own;
  for (int i = 0; i < face.n_edges(); ++i) own.push_back(face.edge_n(i).entity());
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next()) {
    const bool uses = std::find(own.begin(), own.end(), e.entity()) != own.end();
    double p[3];
    EXPECT_EQ(qv_EvalFaceEdgePointLM(solid, Whole(face), Whole(e), 0.25, p), uses ? 0 : -2);
  }
}

TEST_F(ApiSolidEvalKit, CylinderRimDerivativesTurnAQuarterTurnPerOrder) {
  // A cylinder of radius 2 inches, made by extruding a circle about the origin.
  const double r = 2 * 0.0254;
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, 0.0254), 0, 1);
  ASSERT_NE(uint64_t(cylinder), 0u);
  SolidRec rec;
  rec.bodyId = uint64_t(cylinder);
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "cylinder");
  const CBiBody body{GetSolidBiId(solid)};
  int rims = 0;
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next()) {
    CBiPoint p;
    ASSERT_EQ(e.eval(0.7, &p), 1);
    std::vector<V3> d(21);
    ASSERT_EQ(qv_EvalEdgeDervs(solid, Packed(e), 20, 0.7, d[0].data()), 0);
    for (int k = 1; k <= 20; ++k) {
      const double ang = 0.7 + k * kPi / 2;
      ExpectNear(d[size_t(k)].data(), V3{2 * std::cos(ang), 2 * std::sin(ang), 0}, 1e-9);
    }
    ++rims;
  }
  EXPECT_EQ(rims, 2);
}

}  // namespace
