// The grid form of spline records made by hand (one bicubic patch, two cubic patches in a row,
// a rational quarter cylinder) on the test kit and on OpenCASCADE: the net against the poles
// moved through the two CSs' matrices multiplied out here, the merged knots against the lists
// written out, the net's sheet against the surface's own closed form (the cylinder's radius)
// and against the test kit's de Boor evaluation, the trim loops against their corners; then
// the start corners and pass directions of faces worked out by hand.
#include "toolpaths/surfacepasses/grid_face.h"
#include "toolpaths/surfacepasses/grid_road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "solids/bi/testkit/patch_body.h"
#include "pathdata/curves/modeller_units.h"
#include "toolpaths/tests/surfacepasses/body_sphere_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

// A spline record over arrays the test owns.
struct HandRecord {
  std::vector<double> uKnots, vKnots, controls;  // metres, v fastest
  std::vector<std::vector<std::vector<double>>> loops;
  std::vector<BlendTrimCurve> curves;
  std::vector<BlendTrimLoop> loopArray;
  BlendSplineFace r;

  void Finish(int uDegree, int vDegree, int nu, int nv, bool rational, int16_t cs) {
    r.header[0] = 1, r.header[1] = uDegree, r.header[2] = vDegree;
    r.header[3] = int32_t(uKnots.size()), r.header[4] = int32_t(vKnots.size());
    r.header[5] = nu, r.header[6] = nv, r.header[7] = rational ? 1 : 0;
    r.uKnots = uKnots.data(), r.vKnots = vKnots.data(), r.controls = controls.data();
    r.solidCS = cs;
    size_t n = 0;
    for (auto& l : loops) n += l.size();
    curves.reserve(n);
    for (auto& l : loops) {
      const size_t first = curves.size();
      for (auto& c : l) curves.push_back({int32_t(c.size() / 2), c.data()});
      loopArray.push_back({int32_t(l.size()), curves.data() + first});
    }
    r.loopCount = int32_t(loopArray.size());
    r.loops = loopArray.empty() ? nullptr : loopArray.data();
  }
};

// The poles as a surface of the test kit's evaluator (knots with their multiplicities).
bi::NeutralSurface AsSurface(const HandRecord& h, int du, int dv, int nu, int nv, bool rational) {
  bi::NeutralSurface s;
  s.kind = bi::kSplineSurface;
  s.degU = du, s.degV = dv, s.nU = nu, s.nV = nv, s.rational = rational;
  for (auto [k, vals, mults] : {std::tuple{&h.uKnots, &s.knotsU, &s.multsU}, std::tuple{&h.vKnots, &s.knotsV, &s.multsV}})
    for (double x : *k) {
      if (!vals->empty() && vals->back() == x) ++mults->back();
      else vals->push_back(x), mults->push_back(1);
    }
  s.poles = h.controls;
  return s;
}

class GridSetup : public BodySphereTest {
 protected:
  void SetUp() override {
    BodySphereTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeSphere(frames_);  // the two CSs; the sphere itself is not used
    SetModellerScale(true);  // metres to inches, as in an inch part
  }
  void TearDown() override {
    ResetModellerScale();
    BodySphereTest::TearDown();
  }
  // A pole (metres, solid CS) in the operation CS, inches.
  std::array<double, 3> ToOp(const double* p) const {
    return cstest::Apply(frames_.solidToOp, {p[0] / kInch, p[1] / kInch, p[2] / kInch});
  }
  // The net, descriptor and box against the poles moved by the frames.
  void ExpectNetOnPoles(const GridFace& f, const HandRecord& h, int nu, int nv, bool rational) {
    ASSERT_EQ(f.net.size(), size_t(nu * nv));
    EXPECT_EQ(f.descriptor.uPointCount, nu);
    EXPECT_EQ(f.descriptor.vPointCount, nv);
    EXPECT_EQ(f.descriptor.flags, rational ? 1 : 0);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i < f.net.size(); ++i) {
      const std::array<double, 3> p = ToOp(&h.controls[4 * i]);
      EXPECT_NEAR(f.net[i].x, p[0], 1e-9) << i;
      EXPECT_NEAR(f.net[i].y, p[1], 1e-9) << i;
      EXPECT_NEAR(f.net[i].z, p[2], 1e-9) << i;
      EXPECT_EQ(f.net[i].w, h.controls[4 * i + 3]) << i;
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[size_t(k)]), hi[k] = std::max(hi[k], p[size_t(k)]);
    }
    EXPECT_NEAR(f.descriptor.box.min.x, lo[0], 1e-9);
    EXPECT_NEAR(f.descriptor.box.max.z, hi[2], 1e-9);
  }
  // The net's sheet at the normalised (s, t) against the moved surface point (metres).
  void ExpectSheetOn(const GridFace& f, const std::array<double, 3>& want, double s, double t) {
    ASSERT_NE(uint64_t(f.surface), 0u);
    const CBiFace face = CBiBody(f.surface).face_n(0);
    double u0, u1, v0, v1;
    ASSERT_NE(face.param_bounds(&u0, &u1, &v0, &v1), 0);
    CBiPoint p;
    ASSERT_NE(face.eval(u0 + s * (u1 - u0), v0 + t * (v1 - v0), &p), 0);
    EXPECT_NEAR(p.x / kInch, want[0], 1e-7) << s << " " << t;
    EXPECT_NEAR(p.y / kInch, want[1], 1e-7) << s << " " << t;
    EXPECT_NEAR(p.z / kInch, want[2], 1e-7) << s << " " << t;
  }
  BodySphere frames_;
};

TEST_P(GridSetup, ABicubicPatchAndTwoPatchesInARow) {
  struct Case {
    std::vector<double> uKnots;
    int nu;
    std::vector<GridKnot> records;
  } cases[] = {{{0, 0, 0, 0, 1, 1, 1, 1}, 4, {{0, 4}, {1, 4}}},
               {{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, 7, {{0, 4}, {0.5, 3}, {1, 4}}},
               {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 5, {{0, 4}, {0.5, 1}, {1, 4}}}};
  for (const Case& c : cases) {
    HandRecord h;
    h.uKnots = c.uKnots;
    h.vKnots = {2, 2, 2, 2, 4, 4, 4, 4};  // v over [2, 4]
    for (int i = 0; i < c.nu; ++i)
      for (int j = 0; j < 4; ++j)
        h.controls.insert(h.controls.end(), {0.01 * i, 0.008 * j, 0.002 * std::sin(i + 2.0 * j), 1});
    h.Finish(3, 3, c.nu, 4, false, frames_.solidCS);
    GridFace f;
    ASSERT_TRUE(BuildGridFace(h.r, 1, f));
    ExpectNetOnPoles(f, h, c.nu, 4, false);
    ASSERT_EQ(f.uKnots.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(f.uKnots[i].value, c.records[i].value);
      EXPECT_EQ(f.uKnots[i].multiplicity, c.records[i].multiplicity);
    }
    ASSERT_EQ(f.vKnots.size(), 2u);
    EXPECT_EQ(f.vKnots[1].multiplicity, 4);
    EXPECT_EQ(f.descriptor.uKnotCount, int32_t(c.records.size()));
    EXPECT_EQ(f.descriptor.uDegree, 3);
    EXPECT_EQ(f.loopCount, 0);
    // The sheet lies on the net's surface: the test kit's de Boor point, moved.
    const bi::NeutralSurface s = AsSurface(h, 3, 3, c.nu, 4, false);
    for (auto [a, b] : {std::pair{0.3, 0.6}, std::pair{0.75, 0.1}}) {
      const CBiPoint m = bi::SplineSurfacePoint(s, a, 2 + 2 * b);
      const double pm[3] = {m.x, m.y, m.z};
      ExpectSheetOn(f, ToOp(pm), a, b);
    }
  }
}

TEST_P(GridSetup, ARationalPatchKeepsItsWeightsAndItsSheetIsRound) {
  // A quarter of a cylinder of radius 0.02 m about the solid CS's Z axis, 0.01 m high.
  const double r = 0.02, w = std::sqrt(0.5);
  HandRecord h;
  h.uKnots = {0, 0, 0, 1, 1, 1};
  h.vKnots = {0, 0, 1, 1};
  const double pts[3][3] = {{r, 0, w}, {r, r, w}, {0, r, w}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) h.controls.insert(h.controls.end(), {pts[i][0], pts[i][1], 0.01 * j, i == 1 ? w : 1});
  // A triangle loop in the parameter plane, given clockwise and closed.
  h.loops = {{{0.2, 0.2, 0.5, 0.8}, {0.5, 0.8, 0.8, 0.2}, {0.8, 0.2, 0.2, 0.2}}};
  h.Finish(2, 1, 3, 2, true, frames_.solidCS);
  GridFace f;
  ASSERT_TRUE(BuildGridFace(h.r, 1, f));
  ExpectNetOnPoles(f, h, 3, 2, true);
  // On the sheet: points at the radius from the moved axis.
  const std::array<double, 3> o = ToOp(std::array<double, 3>{0, 0, 0}.data());
  const std::array<double, 3> top = ToOp(std::array<double, 3>{0, 0, 0.01}.data());
  ASSERT_NE(uint64_t(f.surface), 0u);
  const CBiFace face = CBiBody(f.surface).face_n(0);
  double u0, u1, v0, v1;
  ASSERT_NE(face.param_bounds(&u0, &u1, &v0, &v1), 0);
  for (double s : {0.0, 0.3, 0.5, 0.9}) {
    CBiPoint p;
    ASSERT_NE(face.eval(u0 + s * (u1 - u0), v0 + 0.4 * (v1 - v0), &p), 0);
    const double q[3] = {p.x / kInch - o[0], p.y / kInch - o[1], p.z / kInch - o[2]};
    const double a[3] = {top[0] - o[0], top[1] - o[1], top[2] - o[2]};
    const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double along = (q[0] * a[0] + q[1] * a[1] + q[2] * a[2]) / al;
    const double radial = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - along * along);
    EXPECT_NEAR(radial, r / kInch, 1e-7) << s;
  }
  // The loop: its three sides joined, the repeated corners written once, already closed.
  ASSERT_EQ(f.loopCount, 1);
  ASSERT_EQ(f.loopPointCount, 5);
  EXPECT_EQ(LoopPointCount(f.loops[0]), 4);
  const double want[4][2] = {{0.2, 0.2}, {0.5, 0.8}, {0.8, 0.2}, {0.2, 0.2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(f.loops[size_t(k + 1)].u, want[k][0], 1e-15) << k;
    EXPECT_NEAR(f.loops[size_t(k + 1)].v, want[k][1], 1e-15) << k;
  }
  // Oriented: it runs counter-clockwise afterwards.
  ASSERT_TRUE(OrientGridLoops(f.loops, f.loopCount));
  double area = 0;
  for (int k = 1; k < 4; ++k) area += f.loops[size_t(k)].u * f.loops[size_t(k + 1)].v - f.loops[size_t(k + 1)].u * f.loops[size_t(k)].v;
  EXPECT_GT(area, 0);
}

TEST_P(GridSetup, RecordsThatDisagreeWithTheirCountsAreRefused) {
  HandRecord h;
  h.uKnots = {0, 0, 1, 1};
  h.vKnots = {0, 0, 1, 1};
  h.controls.assign(16, 0.0);
  h.Finish(1, 1, 2, 2, false, frames_.solidCS);
  GridFace f;
  ASSERT_TRUE(BuildGridFace(h.r, 1, f));
  EXPECT_EQ(uint64_t(f.surface), 0u);  // a net of one point makes no sheet
  BlendSplineFace broken = h.r;
  broken.uKnots = nullptr;
  EXPECT_FALSE(BuildGridFace(broken, 1, f));
  EXPECT_TRUE(f.net.empty());
  // A loop of more points than a header counts leaves the face empty.
  HandRecord big;
  big.uKnots = h.uKnots, big.vKnots = h.vKnots, big.controls = h.controls;
  std::vector<double> many;
  for (int k = 0; k < 70000; ++k) many.insert(many.end(), {0.1 + 0.8 * k / 70000, k % 2 ? 0.8 : 0.2});  // a zigzag
  big.loops = {{many}};
  big.Finish(1, 1, 2, 2, false, frames_.solidCS);
  EXPECT_FALSE(BuildGridFace(big.r, 1, f));
  EXPECT_TRUE(f.loops.empty());
  EXPECT_EQ(uint64_t(f.surface), 0u);
}

// A B-spline sheet of 6 x 6 poles trimmed by a circle of its parameter plane, taken out of the
// modeller into the spline-face table and set up as a grid face: the net lies on the poles moved
// by the frames, the knots merge by multiplicity, and the loop runs counter-clockwise on the
// circle inside the unit square.
// The sheet of 6 x 6 bicubic poles (spacing 0.01 m) over the knots 0, 1/3, 2/3, 1, trimmed by the
// circle of radius 0.3 about (0.5, 0.5) of its parameter plane; poles u fastest.
CBiId MakeTrimmedSheet(std::vector<SBiSplineControl>& poles) {
  const double ku[10] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) poles.push_back({0.01 * i, 0.01 * j, 0.003 * std::sin(i) * std::cos(j), 1});
  // The circle of radius 0.3 about (0.5, 0.5): a rational quadratic of four quarters.
  const double w = std::sqrt(0.5), c = 0.5, r = 0.3;
  const double xy[9][3] = {{c + r, c, 1},     {c + r, c + r, w}, {c, c + r, 1},     {c - r, c + r, w}, {c - r, c, 1},
                           {c - r, c - r, w}, {c, c - r, 1},     {c + r, c - r, w}, {c + r, c, 1}};
  SBiSplineLoop2 loop;
  loop.curves.resize(1);
  SBiSplineCurve& circle = loop.curves[0];
  circle.degree = 2, circle.rational = 1, circle.closed = 1;
  circle.n_controls = 9;
  circle.controls = new double[36];
  for (int k = 0; k < 9; ++k) {
    circle.controls[4 * k] = xy[k][0], circle.controls[4 * k + 1] = xy[k][1];
    circle.controls[4 * k + 2] = 0, circle.controls[4 * k + 3] = xy[k][2];
  }
  const double kc[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  circle.n_knots = 12;
  circle.knots = new double[12];
  std::copy(kc, kc + 12, circle.knots);
  return BiSheetSurf(0, 0, 0, 3, 3, 10, 10, 6, 6, ku, ku, poles.data(), 1, &loop, 0, 0);
}

TEST_P(GridSetup, ATrimmedSplineSheetThroughTheTablesIntoTheGrid) {
  if (!occt_) KV_SKIP_TEST("trimmed spline sheets need OpenCASCADE: the mesh modeller's run does not apply");
  std::vector<SBiSplineControl> poles;
  const CBiId sheet = MakeTrimmedSheet(poles);
  const double c = 0.5, r = 0.3;
  ASSERT_NE(uint64_t(sheet), 0u);
  const CBiFace face = CBiBody(sheet).face_n(0);

  BlendFaceTables t;
  const double down[3] = {0, 0, -1};
  ASSERT_EQ(AddSplineFace(t, face.entity(), 0, frames_.solidCS, down, 0), 0);
  BlendSplineFace rec;
  ASSERT_TRUE(GetBlendSplineFace(t, 0, &rec, nullptr));
  GridFace f;
  const bool built = BuildGridFace(rec, 0, f);
  UnlockBlendSplineFaces(t);
  ASSERT_TRUE(built);
  // The modeller describes the face over its parameter box, the circle's box: its poles, moved by
  // the frames, are the net.
  double u0, u1, v0, v1;
  ASSERT_NE(face.param_bounds(&u0, &u1, &v0, &v1), 0);
  EXPECT_NEAR(u0, c - r, 1e-6);
  EXPECT_NEAR(v1, c + r, 1e-6);
  const int nu = rec.header[5], nv = rec.header[6];
  ASSERT_EQ(f.descriptor.uPointCount, nu);
  ASSERT_EQ(f.descriptor.vPointCount, nv);
  ASSERT_EQ(f.net.size(), size_t(nu * nv));
  for (size_t i = 0; i < f.net.size(); ++i) {
    const std::array<double, 3> want = ToOp(rec.controls + 4 * i);
    EXPECT_NEAR(f.net[i].x, want[0], 1e-9) << i;
    EXPECT_NEAR(f.net[i].y, want[1], 1e-9) << i;
    EXPECT_NEAR(f.net[i].z, want[2], 1e-9) << i;
  }
  // The net's surface is the sheet's: the poles given, evaluated by de Boor and moved.
  bi::NeutralSurface given;
  given.kind = bi::kSplineSurface;
  given.degU = given.degV = 3, given.nU = given.nV = 6;
  given.knotsU = given.knotsV = {0, 1.0 / 3, 2.0 / 3, 1};
  given.multsU = given.multsV = {4, 1, 1, 4};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const SBiSplineControl& q = poles[size_t(i + 6 * j)];
      given.poles.insert(given.poles.end(), {q.x, q.y, q.z, 1});
    }
  for (auto [a, b] : {std::pair{0.1, 0.2}, std::pair{0.5, 0.5}, std::pair{0.9, 0.35}}) {
    const CBiPoint m = bi::SplineSurfacePoint(given, u0 + a * (u1 - u0), v0 + b * (v1 - v0));
    const double pm[3] = {m.x, m.y, m.z};
    ExpectSheetOn(f, ToOp(pm), a, b);
  }
  // Knots: the box's ends four times, the inner knots once.
  const GridKnot merged[2][4] = {{{u0, 4}, {1.0 / 3, 1}, {2.0 / 3, 1}, {u1, 4}}, {{v0, 4}, {1.0 / 3, 1}, {2.0 / 3, 1}, {v1, 4}}};
  for (int d = 0; d < 2; ++d) {
    const std::vector<GridKnot>& k = d == 0 ? f.uKnots : f.vKnots;
    ASSERT_EQ(k.size(), 4u) << d;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(k[i].value, merged[d][i].value, 1e-9) << d << " " << i;
      EXPECT_EQ(k[i].multiplicity, merged[d][i].multiplicity) << d << " " << i;
    }
  }
  // The loop: normalised by the box, the circle of radius 0.5 about the middle of the unit square.
  ASSERT_EQ(f.loopCount, 1);
  ASSERT_TRUE(OrientGridLoops(f.loops, f.loopCount));
  const int n = LoopPointCount(f.loops[0]);
  ASSERT_GT(n, 8);
  ASSERT_EQ(size_t(n) + 1, f.loops.size());
  const double rn = r / (u1 - u0);
  double area = 0;
  for (int k = 1; k <= n; ++k) {
    const GridLoopRecord& p = f.loops[size_t(k)];
    EXPECT_GE(p.u, -1e-9);
    EXPECT_LE(p.u, 1 + 1e-9);
    EXPECT_GE(p.v, -1e-9);
    EXPECT_LE(p.v, 1 + 1e-9);
    EXPECT_NEAR(std::hypot(p.u - 0.5, p.v - 0.5), rn, 1e-4) << k;
    if (k < n) area += p.u * f.loops[size_t(k + 1)].v - f.loops[size_t(k + 1)].u * p.v;
  }
  EXPECT_NEAR(area / 2, std::acos(-1.0) * rn * rn, 0.01);  // counter-clockwise: positive
  EXPECT_EQ(f.loops[1].u, f.loops[size_t(n)].u);  // closed
  EXPECT_EQ(f.loops[1].v, f.loops[size_t(n)].v);
  FreeBlendFaceTables(t);
}

// The same sheet walked with a ball: the face's grid from the tables, brought to Bezier patches,
// its passes written by the point-grid road. Every written tool position, raised back to the
// ball's centre and taken into the modeller's frame, is projected onto the sheet by the modeller
// itself: the centre lies the ball's radius from the surface, and the foot of the projection, the
// cutting point, lies inside the trim circle.
TEST_P(GridSetup, ATrimmedSplineSheetIsWalkedAtTheBallRadiusInsideItsTrim) {
  if (!occt_) KV_SKIP_TEST("trimmed spline sheets need OpenCASCADE: the mesh modeller's run does not apply");
  std::vector<SBiSplineControl> poles;
  const CBiId sheet = MakeTrimmedSheet(poles);
  ASSERT_NE(uint64_t(sheet), 0u);
  const CBiFace face = CBiBody(sheet).face_n(0);
  BlendFaceTables t;
  const double down[3] = {0, 0, -1};
  ASSERT_EQ(AddSplineFace(t, face.entity(), 0, frames_.solidCS, down, 0), 0);
  BlendSplineFace rec;
  ASSERT_TRUE(GetBlendSplineFace(t, 0, &rec, nullptr));
  GridFace f;
  const bool built = BuildGridFace(rec, 0, f);
  UnlockBlendSplineFaces(t);
  FreeBlendFaceTables(t);
  ASSERT_TRUE(built);
  ASSERT_TRUE(OrientGridLoops(f.loops, f.loopCount));
  ASSERT_TRUE(GridFaceToBezier(f));
  EXPECT_EQ(f.uKnots[1].multiplicity, 3);

  constexpr double kTol = 0.001, kBall = 0.1;
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  info.set(OpInfoField<double>{3268}, kTol);
  info.set(OpInfoField<double>{465}, 0.1);   // stepover
  info.set(OpInfoField<uint8_t>{489}, uint8_t(1));  // zig-zag
  info.set(OpInfoField<double>{57}, 3.0);   // clearance
  GridPassRun run;
  ASSERT_TRUE(run.Begin(1));
  WriteGridMarker(run, OneSurfsStartCT);
  ASSERT_TRUE(LoadGridFace(run, f));
  RunGridFace(run, GridStart{0, 0, 1, 1}, GridCutter{kBall, kBall}, info, 0, 1);
  const cstest::M4 opToSolid = cstest::Inverse(frames_.solidToOp);
  int checked = 0, lines = 0;
  CFeature e;
  for (int32_t i = 0; i < run.passPath.count(); ++i) {
    run.passPath.get(i, e);
    if (e.type != kFeatLineIJK) continue;
    ++lines;
    for (const TPt3d& tip : {e.start(), e.end()}) {
      const std::array<double, 3> c = cstest::Apply(opToSolid, {tip.x, tip.y, tip.z + kBall});
      const CBiPoint cm{c[0] * kInch, c[1] * kInch, c[2] * kInch};
      double u = 0, v = 0;
      ASSERT_NE(face.param(cm, &u, &v), 0);
      CBiPoint foot;
      ASSERT_NE(face.eval(u, v, &foot), 0);
      const double d = std::hypot(cm.x - foot.x, cm.y - foot.y, cm.z - foot.z) / kInch;
      EXPECT_NEAR(d, kBall, kTol) << i;
      EXPECT_LE(std::hypot(u - 0.5, v - 0.5), 0.3 + 1e-4) << i << " " << u << " " << v;
      ++checked;
    }
  }
  EXPECT_GT(lines, 20);
  EXPECT_EQ(checked, 2 * lines);
  // The lines cover the disc: the cutting points reach near the circle on all sides.
  run.Release();
}

// The sheet's face entered `copies` times into the run's tables as the blend-face set-up enters
// the selected faces: a spline record and an entity record of type 1 under the same key each.
void AddSheetFaces(BlendFaceTables& t, const CBiFace& face, int16_t cs, int copies) {
  const double down[3] = {0, 0, -1}, point[3] = {0, 0, 0};
  const trOpInfo none{};
  for (int k = 0; k < copies; ++k) {
    ASSERT_EQ(AddSplineFace(t, face.entity(), int16_t(k), cs, down, 0), 0);
    ASSERT_EQ(WriteBlendEntity(t, k + 1, 1, int16_t(k), &none, nullptr, cs, point, true, 1, 0), 0);
  }
  ASSERT_EQ(t.entityCount, copies);
}

trOpInfo SheetWalkInfo() {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  info.set(OpInfoField<double>{3268}, 0.001);
  info.set(OpInfoField<double>{465}, 0.2);  // stepover
  info.set(OpInfoField<uint8_t>{489}, uint8_t(1));
  info.set(OpInfoField<double>{57}, 3.0);
  return info;
}

int g_polls = 0;
bool StopAtTheSecondPoll() { return ++g_polls >= 2; }

// Two faces in the tables and a stop asked for after the first: the run ends with the stop's
// code between them, the first face's passes written and nothing of the second.
TEST_P(GridSetup, BuildingThePassesOfTheTablesStopsBetweenFaces) {
  if (!occt_) KV_SKIP_TEST("trimmed spline sheets need OpenCASCADE: the mesh modeller's run does not apply");
  std::vector<SBiSplineControl> poles;
  const CBiId sheet = MakeTrimmedSheet(poles);
  ASSERT_NE(uint64_t(sheet), 0u);
  const CBiFace face = CBiBody(sheet).face_n(0);
  GridPassRun r;
  AddSheetFaces(r.road.tables, face, frames_.solidCS, 2);
  if (HasFatalFailure()) return;
  g_polls = 0;
  EXPECT_EQ(BuildGridPasses(r, 2, 0, SheetWalkInfo(), &StopAtTheSecondPoll), kGridStopped);
  EXPECT_EQ(g_polls, 2);
  CFeature e;
  int lines = 0, starts = 0;
  for (int32_t i = 0; i < r.passPath.count(); ++i) {
    r.passPath.get(i, e);
    if (e.type == kFeatCTool && e.u.ctool.code == OneSurfsStartCT) ++starts;
    if (e.type == kFeatLineIJK) ++lines;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_GT(lines, 10);
  GridFaceRec second;
  ASSERT_TRUE(r.Face(1, second));
  EXPECT_EQ(second.net, nullptr);  // the second face was never loaded
}

// A selected face with no spline record of its own (a plane) ahead of the sheet: the look-up
// answers the first record for it, which is the sheet's. The run walks the sheet once, as its
// own face, and leaves the plane's record empty.
TEST_P(GridSetup, AFaceWithoutASplineRecordIsNotWalkedAsAnotherFace) {
  if (!occt_) KV_SKIP_TEST("trimmed spline sheets need OpenCASCADE: the mesh modeller's run does not apply");
  std::vector<SBiSplineControl> poles;
  const CBiId sheet = MakeTrimmedSheet(poles);
  ASSERT_NE(uint64_t(sheet), 0u);
  const CBiFace face = CBiBody(sheet).face_n(0);
  GridPassRun r;
  BlendFaceTables& t = r.road.tables;
  const double down[3] = {0, 0, -1}, point[3] = {0, 0, 0};
  const trOpInfo none{};
  ASSERT_EQ(WriteBlendEntity(t, 1, 1, 0, &none, nullptr, frames_.solidCS, point, true, 1, 0), 0);
  ASSERT_EQ(AddSplineFace(t, face.entity(), 1, frames_.solidCS, down, 0), 0);
  ASSERT_EQ(WriteBlendEntity(t, 2, 1, 1, &none, nullptr, frames_.solidCS, point, true, 1, 0), 0);
  EXPECT_FALSE(HasBlendSplineFace(t, 0));
  EXPECT_TRUE(HasBlendSplineFace(t, 1));
  ASSERT_EQ(BuildGridPasses(r, 2, 0, SheetWalkInfo()), 0);
  CFeature e;
  int starts = 0;
  for (int32_t i = 0; i < r.passPath.count(); ++i)
    if (r.passPath.get(i, e) && e.type == kFeatCTool && e.u.ctool.code == OneSurfsStartCT) ++starts;
  EXPECT_EQ(starts, 1);
  GridFaceRec first, second;
  ASSERT_TRUE(r.Face(0, first));
  ASSERT_TRUE(r.Face(1, second));
  EXPECT_NE(first.net, nullptr);  // the sheet, walked as the first face of the path
  EXPECT_EQ(second.net, nullptr);
  const int32_t firstType = FirstGridPassFeature(r, 0, 0).type;  // a copy: the feature is packed
  EXPECT_NE(firstType, kFeatNothing);
  r.Release();
  FreeBlendFaceTables(t);
}

// Limits met once the run has begun: with nothing spare the face's first handle cannot be had,
// with 1000 bytes its knots can but not its net of 10 x 10 points. Either ends the run with
// -5262 and everything it held, the tables among them, given back.
TEST_P(GridSetup, ARunShortOfMemoryAfterItBeganEndsWithItsCodeAndHoldsNothing) {
  if (!occt_) KV_SKIP_TEST("trimmed spline sheets need OpenCASCADE: the mesh modeller's run does not apply");
  std::vector<SBiSplineControl> poles;
  const CBiId sheet = MakeTrimmedSheet(poles);
  ASSERT_NE(uint64_t(sheet), 0u);
  const CBiFace face = CBiBody(sheet).face_n(0);
  const trOpInfo info = SheetWalkInfo();
  // Blocks other tests left purgeable are emptied first, so that the limits meet this run alone.
  SetApplLimit(1);
  if (Handle h = NewHandle(1 << 20)) DisposeHandle(h);
  SetApplLimit(0);
  for (Size spare : {Size(0), Size(1000)}) {
    const Size empty = ApplZoneUsed();
    GridPassRun r;
    AddSheetFaces(r.road.tables, face, frames_.solidCS, 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(r.Begin(1));
    SetApplLimit(int64_t(ApplZoneUsed() + spare));
    const int16_t result = BuildGridPasses(r, 1, 0, info);
    SetApplLimit(0);
    EXPECT_EQ(result, kGridNoMemory) << spare;
    EXPECT_EQ(r.faces, nullptr) << spare;
    for (Handle h : r.work) EXPECT_EQ(h, nullptr) << spare;
    EXPECT_FALSE(r.passPath.is_open()) << spare;
    EXPECT_EQ(r.road.tables.entities, nullptr) << spare;
    EXPECT_EQ(r.road.tables.splineFaces, nullptr) << spare;
    EXPECT_EQ(ApplZoneUsed(), empty) << spare;
  }
}

INSTANTIATE_TEST_SUITE_P(Modellers, GridSetup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OpenCascade" : "TestKit"; });

// ---- Start corners -----------------------------------------------------------------------------------

GridCorner At(double x, double y, double z, double u, double v) {
  GridCorner c;
  c.position = {x, y, z};
  c.direction = {1, 0, 0};
  c.valid = 1;
  c.u = u, c.v = v;
  return c;
}

TEST(GridCorners, TheLowestOrHighestAndTheNextDistinctOne) {
  XAccuracyScope tol(0.001);
  // Candidates 1 to 3 within the tolerance of 0 in x and y: the second is 1.
  GridCorner near[8] = {At(0, 0, 0, 0, 0),       At(0.0005, 0, 1, 0, 1), At(0, 0.0009, 2, 1, 0), At(0, 0, 3, 1, 1),
                        At(5, 5, 4, 0, 0),       At(6, 5, 5, 0, 1),      At(7, 5, 6, 1, 0),      At(8, 5, 7, 1, 1)};
  int16_t first = -1, second = -1;
  ChooseGridCorner(near, true, first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Sorted by height whatever the order given; 6 distinct from 7.
  GridCorner mixed[8] = {At(8, 5, 7, 1, 1), At(7, 5, 6, 1, 0), At(0, 0, 0, 0, 0), At(1, 0, 1, 0, 1),
                         At(2, 0, 2, 1, 0), At(3, 0, 3, 1, 1), At(5, 5, 4, 0, 0), At(6, 5, 5, 0, 1)};
  ChooseGridCorner(mixed, false, first, second);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(second, 7);
  EXPECT_EQ(mixed[7].position.z, 7);
  EXPECT_EQ(mixed[0].position.z, 0);
  // 6 at the same place as 7, 5 with the same (u, v): 4 is the first distinct one.
  GridCorner same[8] = {At(0, 0, 0, 0, 0), At(1, 0, 1, 0, 1), At(2, 0, 2, 1, 0), At(3, 0, 3, 1, 1),
                        At(4, 0, 4, 1, 0), At(9, 9, 5, 0, 0), At(8, 8.0001, 6, 0, 1), At(8, 8, 7, 0, 0)};
  ChooseGridCorner(same, false, first, second);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, 7);
}

// A face of one bilinear patch with the given corners (operation CS), (u, v) over [0, 1].
void Bilinear(GridFace& f, TPt3d p00, TPt3d p01, TPt3d p10, TPt3d p11) {
  f.descriptor.uDegree = f.descriptor.vDegree = 1;
  f.descriptor.uPointCount = f.descriptor.vPointCount = 2;
  f.descriptor.uKnotCount = f.descriptor.vKnotCount = 2;
  f.uKnots = f.vKnots = {{0, 2}, {1, 2}};
  f.net = {{p00.x, p00.y, p00.z, 1}, {p01.x, p01.y, p01.z, 1}, {p10.x, p10.y, p10.z, 1}, {p11.x, p11.y, p11.z, 1}};
}

trOpInfo Record(int32_t passStyle, uint8_t topDown, int32_t sideRule) {
  trOpInfo info{};
  info.set(OpInfoField<int32_t>{3336}, passStyle);
  info.set(OpInfoField<uint8_t>{3340}, topDown);
  info.set(OpInfoField<int32_t>{3256}, sideRule);
  return info;
}

TEST(GridStarts, FirstFaceCornerAndDirection) {
  XAccuracyScope tol(0.001);
  // z = u + 2 v over a unit square: corners (0, 0) 0, (1, 0) 1, (0, 1) 2, (1, 1) 3.
  GridFace f;
  Bilinear(f, {0, 0, 0}, {0, 1, 2}, {1, 0, 1}, {1, 1, 3});
  struct Case {
    int32_t passStyle;
    uint8_t topDown;
    int32_t sideRule;
    double uLength, vLength;
    int32_t direction;
    double u, v;
  } cases[] = {{0, 0, 0, 2, 1, 0, 0, 0}, {0, 0, 1, 2, 1, 0, 1, 0}, {0, 1, 0, 1, 2, 1, 0, 1},
               {0, 1, 1, 1, 2, 1, 1, 1}, {1, 0, 0, 2, 1, 1, 0, 0}, {1, 0, 0, 1, 2, 0, 0, 0}};
  for (const Case& c : cases) {
    GridRoadRun run;
    GridStart s;
    int32_t direction = 7;
    ASSERT_TRUE(ChooseGridStart(run, f, Record(c.passStyle, c.topDown, c.sideRule), c.uLength, c.vLength, s,
                                direction, 0, false));
    EXPECT_EQ(direction, c.direction) << c.passStyle << int(c.topDown) << c.sideRule;
    EXPECT_EQ(s.u, c.u) << c.passStyle << int(c.topDown) << c.sideRule;
    EXPECT_EQ(s.v, c.v) << c.passStyle << int(c.topDown) << c.sideRule;
    EXPECT_EQ(s.uMirror, 1 - c.u);
    EXPECT_EQ(s.vMirror, 1 - c.v);
    EXPECT_TRUE(run.haveSaved);
  }
  GridRoadRun run;
  GridStart s;
  int32_t direction = 0;
  GridFace empty;
  EXPECT_FALSE(ChooseGridStart(run, empty, Record(0, 0, 0), 1, 1, s, direction, 0, false));
}

TEST(GridStarts, ALaterFaceTurnsItsDirectionWhenItJoinsAcross) {
  XAccuracyScope tol(0.001);
  const trOpInfo info = Record(0, 0, 0);
  GridRoadRun run;
  GridStart s;
  int32_t direction = 0;
  // Face 1: its v iso curves run along y.
  GridFace a;
  Bilinear(a, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0});
  ASSERT_TRUE(ChooseGridStart(run, a, info, 2, 1, s, direction, 0, false));
  EXPECT_EQ(direction, 0);
  // Face 2 beside it along x, its v iso curves along x: nearest corners meet square, so it turns.
  GridFace b;
  Bilinear(b, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0});
  ASSERT_TRUE(ChooseGridStart(run, b, info, 2, 1, s, direction, 1, false));
  EXPECT_EQ(direction, 1);
  // Face 3 runs as face 2 did: the direction stays; as the last face it keeps no candidates.
  GridFace c;
  Bilinear(c, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0});
  ASSERT_TRUE(ChooseGridStart(run, c, info, 2, 1, s, direction, 2, true));
  EXPECT_EQ(direction, 1);
  EXPECT_FALSE(run.haveSaved);
}

}  // namespace
