// Wrap and unwrap of the selection round a rotary axis along part X, with the part's own CS as
// the flat CS (X along the axis, Y across, Z radial). The expected positions come from the
// cylinder's own formula: a point at distance r from the axis, turned by t from part Z towards
// part Y, is (x, r t, r) in the flat form.
#include <cmath>
#include <vector>

#include "document/op_link_queries.h"
#include "geometry/curve_data.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/steppers/mach_tree.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/wrap_unwrap.h"

namespace xformtest {
namespace {

bool gInPlane = true;
int16_t gAxis = 0;

TPt3d Flat(const TPt3d& part) {
  const double r = std::hypot(part.y, part.z);
  return {part.x, r * std::atan2(part.y, part.z), r};
}
TPt3d OnCylinder(double x, double r, double turn) { return {x, r * std::sin(turn), r * std::cos(turn)}; }

class WrapUnwrap : public XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    // The CS of the rotary axis: its third axis along part X.
    trMatrix m;
    m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
    m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
    m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
    ClassifyMatrix(m);
    gAxis = axis_ = NewCSFromMatrix(m, 1, "axis");
    ASSERT_GT(axis_, 0);
    StepperServices s = GetStepperServices();
    s.GetWPAxisCS = [](int32_t) { return gAxis; };
    s.GetWPAxisCSRef = nullptr;
    SetStepperServices(s);
    gInPlane = true;
    OpWrapQueryHooks w;
    w.isWPAxisInCSPlane = [](int16_t) { return gInPlane; };
    SetOpWrapQueryHooks(w);
    // The flat CS is the part's own.
    TPt3d probe{1, 2, 3};
    TransformPosCS(probe, cs_, 1, true);
    ASSERT_NEAR(probe.x, 1, 1e-12);
    ASSERT_NEAR(probe.z, 3, 1e-12);
  }
  void TearDown() override {
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    SetStepperServices(StepperServices{});
    XformTest::TearDown();
  }
  static TPt3d At(const GeoRef& p) {
    trPoint r;
    EXPECT_TRUE(GetPointInCS(p.slot, 1, r));
    return {r.x, r.y, r.z};
  }
  // The curve of the selection (there must be exactly one) sampled in the part's CS.
  std::vector<TPt3d> CurvePoints(int n = 400) {
    std::vector<GeoRef> curves;
    GetGeoSelectList().CollectOfKind(kGeoCurve, curves);
    EXPECT_EQ(curves.size(), 1u);
    std::vector<TPt3d> out;
    if (curves.size() != 1) return out;
    Geom::Spline s;
    GetCurveSpline(wg_, curves[0].slot, s, 1, true);
    for (int i = 0; i <= n; ++i) out.push_back(s.eval(double(i) / n));
    return out;
  }
  // A whole circle about the rotary axis at x, on the cylinder of radius r.
  GeoRef AxisCircle(double x, double r) {
    trCircle rec{};
    rec.centre[0] = 0, rec.centre[1] = 0, rec.centre[2] = x;  // in the axis CS
    rec.start[0] = rec.end[0] = r;
    rec.start[2] = rec.end[2] = x;
    rec.radius = r;
    rec.dir = 1;
    rec.cs = axis_;
    for (GeoRef& g : rec.cref) g = kNoGeoRef;
    const int32_t slot = CreateCircle(wg_, rec, false);
    trCircle back;
    EXPECT_TRUE(GetCircleRecord(slot, false, back));
    back.cs = axis_;  // made in the current CS: its own is the axis CS
    PutCircleRecord(slot, false, back);
    return MakeGeoRef(slot, kGeoCircle);
  }
  int16_t axis_ = 0;
};

TEST_F(WrapUnwrap, UnwrappedPointsTakeArcLengthAcrossAndWrapBackInOneUndoStepEach) {
  const TPt3d part[] = {OnCylinder(1, 5, 0.3), OnCylinder(-2, 5, -1.2), OnCylinder(0, 3, 2.9),
                        OnCylinder(4, 8, -2.8), OnCylinder(0.5, 2, M_PI / 2)};
  std::vector<GeoRef> pts;
  for (const TPt3d& p : part) pts.push_back(Point(p.x, p.y, p.z));
  Select(pts);
  UnwrapSelectionCommand();
  for (size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPt(At(pts[i]), Flat(part[i]), 1e-9);
    trPoint r;
    ASSERT_TRUE(GetPointRecord(pts[i].slot, false, r));
    const int16_t cs = r.cs;  // the record is packed
    EXPECT_EQ(cs, cs_);
  }
  WrapSelectionCommand();
  for (size_t i = 0; i < pts.size(); ++i) ExpectPt(At(pts[i]), part[i], 1e-9);
  // Each command is one step: undoing the wrap gives the flat form, then the first positions.
  UndoLastStep();
  for (size_t i = 0; i < pts.size(); ++i) ExpectPt(At(pts[i]), Flat(part[i]), 1e-9);
  UndoLastStep();
  for (size_t i = 0; i < pts.size(); ++i) ExpectPt(At(pts[i]), part[i], 1e-9);
}

TEST_F(WrapUnwrap, UnwrappedDepthsWithinTwiceTheToleranceBecomeEqual) {
  const double t = xAccuracy;
  struct Case {
    double r;
    double wantZ;  // the previous point's Z when within 2 x the tolerance, else its own
  } cases[] = {{5, 5}, {5 + 1.5 * t, 5}, {5 + 1.9 * t, 5}, {5 + 2.5 * t, 5 + 2.5 * t},
               {5 + 3.5 * t, 5 + 2.5 * t}, {9, 9}};
  std::vector<GeoRef> pts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TPt3d p = OnCylinder(double(i), cases[i].r, 0.2 * double(i));
    pts.push_back(Point(p.x, p.y, p.z));
    GetGeoSelectList().Add(pts.back(), false);
  }
  UnwrapSelectionCommand();
  for (size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE(i);
    trPoint r;
    ASSERT_TRUE(GetPointInCS(pts[i].slot, 1, r));
    const double z = r.z;
    EXPECT_EQ(z, cases[i].wantZ);  // exactly: the snapped value is copied
  }
}

TEST_F(WrapUnwrap, NothingHappensWithoutAUsableSelectionOrWithTheAxisOutOfThePlane) {
  const TPt3d p = OnCylinder(1, 5, 0.7);
  const GeoRef point = Point(p.x, p.y, p.z);
  for (bool unwrap : {true, false}) {
    SCOPED_TRACE(unwrap);
    GetGeoSelectList().Clear(false);
    gInPlane = true;
    unwrap ? UnwrapSelectionCommand() : WrapSelectionCommand();  // nothing selected
    Select({point});
    gInPlane = false;
    unwrap ? UnwrapSelectionCommand() : WrapSelectionCommand();
    EXPECT_FALSE(CanUndo());
    ExpectPt(At(point), p, 0);
  }
}

TEST_F(WrapUnwrap, ALineWrapsOntoTheCylinderAndUnwrapsBackWithinTheFitTolerance) {
  // A flat line across a quarter turn at radius 5, from x = 1 to x = 3.
  const double r = 5, fit = 20 * xAccuracy;
  const GeoRef line = Line({1, 0, r}, {3, r * M_PI / 2, r});
  Select({line});
  WrapSelectionCommand();
  EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoLine), 0);
  std::vector<TPt3d> wrapped = CurvePoints();
  ASSERT_FALSE(wrapped.empty());
  ExpectPt(wrapped.front(), {1, 0, r}, fit);
  ExpectPt(wrapped.back(), {3, r, 0}, fit);
  for (const TPt3d& q : wrapped) {
    EXPECT_NEAR(std::hypot(q.y, q.z), r, fit);
    // A line in the flat form is a helix: x runs with the turn.
    const double turn = std::atan2(q.y, q.z);
    EXPECT_NEAR(q.x, 1 + 2 * turn / (M_PI / 2), 2 * fit);
  }
  UnwrapSelectionCommand();
  for (const TPt3d& q : CurvePoints()) {
    EXPECT_NEAR(q.z, r, fit);  // one depth
    EXPECT_NEAR(q.y, (q.x - 1) / 2 * r * M_PI / 2, 2 * fit);
  }
  UndoLastStep();
  UndoLastStep();
  EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoLine) + GetGeoSelectList().CountOfKind(kGeoCurve), 1);
}

TEST_F(WrapUnwrap, ACircleRoundTheAxisUnrollsToAStraightCurveAndWrapsBackToTheCircle) {
  const double r = 5, x = 2, fit = 20 * xAccuracy;
  Select({AxisCircle(x, r)});
  UnwrapSelectionCommand();
  EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoCircle), 0);
  std::vector<TPt3d> flat = CurvePoints();
  ASSERT_FALSE(flat.empty());
  double lo = 1e9, hi = -1e9;
  for (const TPt3d& q : flat) {
    EXPECT_NEAR(q.x, x, fit);
    EXPECT_NEAR(q.z, r, fit);
    lo = std::min(lo, q.y);
    hi = std::max(hi, q.y);
  }
  EXPECT_NEAR(hi - lo, 2 * M_PI * r, 2 * fit);  // the circumference, in one piece
  WrapSelectionCommand();
  std::vector<TPt3d> round = CurvePoints();
  ASSERT_FALSE(round.empty());
  bool quarter[4] = {};
  for (const TPt3d& q : round) {
    EXPECT_NEAR(q.x, x, fit);
    EXPECT_NEAR(std::hypot(q.y, q.z), r, fit);
    const double a = std::atan2(q.y, q.z) + M_PI;
    quarter[std::min(3, int(a / (M_PI / 2)))] = true;
  }
  for (bool q : quarter) EXPECT_TRUE(q);  // all the way round
}

TEST_F(WrapUnwrap, AStopKeepsThePointsMappedSoFar) {
  // Wrap polls before each entity; unwrap first polls once more before it starts.
  struct Case {
    bool unwrap;
    int mapped;  // of the two points, with the second poll asking to stop
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unwrap);
    GetGeoSelectList().Clear(false);
    const TPt3d flat[] = {{1, 0.5, 4}, {2, -1, 4}};
    std::vector<GeoRef> pts;
    std::vector<TPt3d> start;
    for (const TPt3d& f : flat) {
      TPt3d p = f;
      if (c.unwrap) p = OnCylinder(f.x, f.z, f.y / f.z);  // on the cylinder, to unroll
      start.push_back(p);
      pts.push_back(Point(p.x, p.y, p.z));
    }
    Select(pts);
    seen_.polls = 0;
    seen_.stopAfterPolls = 2;
    StartStopPolls();
    EXPECT_TRUE(c.unwrap ? UnwrapSelection() : WrapSelection());
    seen_.stopAfterPolls = -1;
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const TPt3d want = i < c.mapped ? (c.unwrap ? flat[i] : OnCylinder(flat[i].x, flat[i].z, flat[i].y / flat[i].z))
                                      : start[size_t(i)];
      ExpectPt(At(pts[size_t(i)]), want, 1e-9);
    }
  }
}

}  // namespace
}  // namespace xformtest
