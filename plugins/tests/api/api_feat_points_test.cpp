// Feature point lists of the plug-in interface: points spaced along elements of a feature
// object, an operation's toolpath, a path and a flow of the program iterator, with the tool's
// frame at each point. Lines, arcs, IJK moves and machine axis moves are checked against their
// own formulas (the axis move through the kinematics of a small machine worked out by hand), the
// spline against the curve's Bezier form and the same stepper's sampling.
#include "plugins/api/api_feat_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/tests/ops_fixture.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/axis_state_stepper.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/test_machine.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The vectors stand in the order in which Read fills them by position, so a reordered field would
// silently swap the tool's axes.
struct Pt {
  TPt3d pos, z, x;
  // For the lines and arcs tested here this runs from 0 at the start to 1 at the end, as a share
  // of the element.
  double value = 0;
};

// The list read back through the interface, then freed.
std::vector<Pt> Read(FeatPointList* list) {
  std::vector<Pt> out;
  // Stays -1 if the count call fails, so the loop does not run and the result is empty.
  int32_t n = -1;
  EXPECT_EQ(qv_FeatPointsCount(list, &n), 0);
  for (int32_t i = 0; i < n; ++i) {
    double p[3], v, z[3], x[3];
    EXPECT_EQ(qv_GetFeatPoint2(list, i, p, &v, z, x), 0);
    out.push_back({{p[0], p[1], p[2]}, {z[0], z[1], z[2]}, {x[0], x[1], x[2]}, v});
  }
  // Read takes over the list: the handle is invalid from here on, and a caller must neither read
  // it again nor delete it.
  EXPECT_EQ(qv_FeatPointsDelete(list), 0);
  return out;
}

API_Feature Feat(const CFeature& f, int16_t op = 0) {
  API_Feature a;
  a.feat.assign(f);
  a.context = op;
  return a;
}

double Dist(const TPt3d& a, const TPt3d& b) { return std::sqrt(Dot(a - b, a - b)); }

void ExpectNear(const TPt3d& got, const TPt3d& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The cubic Bezier of elemfix::CubicFeature, by its formula.
TPt3d Bezier(double t) {
  // The curve starts at (0, 0, 0) and ends at (4, 0, 0). At t = 0.5 the weights are 1/8, 3/8, 3/8
  // and 1/8, which gives (2, 1.5, 0.375).
  const TPt3d q[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
  const double s = 1 - t;
  return q[0] * (s * s * s) + q[1] * (3 * s * s * t) + q[2] * (3 * s * t * t) + q[3] * (t * t * t);
}
double DistToBezier(const TPt3d& p) {
  double best = 1e9;
  // A plain search over 20001 points, independent of the spline code under test. The curve's speed
  // is at most 3 * sqrt(6), about 7.35, so neighbouring samples lie under 0.0004 apart and the
  // error stays well below the 1e-3 that the callers allow for it.
  for (int i = 0; i <= 20000; ++i) best = std::min(best, Dist(p, Bezier(i / 20000.0)));
  return best;
}

TEST(ApiFeatPoints, AnEntryIsLaidOutAsPlugInsReadIt) {
  // Position at bytes 34, 66, 98; Z axis at 26, 58, 90; X axis at 10, 42, 74; value at 0.
  FeatPointList* list = new FeatPointList;
  list->entries.resize(1);
  // The entry is filled through raw offsets, not through its members, so the test pins the byte
  // layout that plug-ins depend on.
  uint8_t* b = reinterpret_cast<uint8_t*>(&list->entries[0]);
  // Copied bytewise because offsets such as 10, 26 and 34 are not multiples of 8, so a double
  // cannot be stored there through a plain pointer.
  auto put = [b](size_t at, double v) { std::memcpy(b + at, &v, 8); };
  put(0, 0.625);
  // Each list climbs by 32, the size of four doubles: a row holds X first, Z third and the
  // position fourth, and there is one row per coordinate.
  const size_t pos[3] = {34, 66, 98}, z[3] = {26, 58, 90}, x[3] = {10, 42, 74};
  for (int i = 0; i < 3; ++i) {
    // The position gets 1 to 3, Z 10 to 12 and X 20 to 22, so a swapped axis or coordinate shows
    // up as a wrong number.
    put(pos[i], 1 + i);
    put(z[i], 10 + i);
    put(x[i], 20 + i);
  }
  double p[3], v = 0, zz[3], xx[3];
  ASSERT_EQ(qv_GetFeatPoint2(list, 0, p, &v, zz, xx), 0);
  EXPECT_EQ(v, 0.625);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p[i], 1 + i);
    EXPECT_EQ(zz[i], 10 + i);
    EXPECT_EQ(xx[i], 20 + i);
  }
  // The 7s show that a refused index leaves the caller's array alone. The valid indices of this
  // list end at 0, so both 1 and -1 are outside.
  double q[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetFeatPoint(list, 1, q, &v), -2) << "i equal to the count";
  EXPECT_EQ(qv_GetFeatPoint(list, -1, q, &v), -2);
  EXPECT_EQ(q[0], 7);
  EXPECT_EQ(qv_GetFeatPoint(nullptr, 0, q, &v), -1);
  // The value is optional: a null pointer for it is accepted and the position is still written,
  // with 3 as its last coordinate.
  EXPECT_EQ(qv_GetFeatPoint(list, 0, q, nullptr), 0);
  EXPECT_EQ(q[2], 3);
  int32_t n = 0;
  EXPECT_EQ(qv_FeatPointsCount(nullptr, &n), -1);
  EXPECT_EQ(qv_FeatPointsCount(list, nullptr), -2);
  EXPECT_EQ(qv_FeatPointsDelete(list), 0);
  EXPECT_EQ(qv_FeatPointsDelete(nullptr), -1);
}

TEST(ApiFeatPoints, ElementsWithoutMotionGiveNoList) {
  EXPECT_EQ(qv_CreateFeatPoints(nullptr, 0.1, nullptr), -1);
  // The variable's own address is a non-null filler and is never followed. Null after the call
  // proves that the failure wrote the output.
  FeatPointList* list = reinterpret_cast<FeatPointList*>(&list);
  EXPECT_EQ(qv_CreateFeatPoints(nullptr, 0.1, &list), -1);
  EXPECT_EQ(list, nullptr);
  // Axis moves belong in this list because a lone feature does not say where the machine's axes
  // stood before and after. They can be stepped through a program iterator, as tested further
  // down.
  for (int32_t type : {kFeatPoint, kFeatNothing, kFeatCTool, kFeatDwell, kFeatMarker, kFeatAxisMove}) {
    CFeature f;
    f.set_type(type);
    const API_Feature a = Feat(f);
    // The call before set the pointer to null, so the filler is put back; otherwise the next check
    // would pass without the call writing anything.
    list = reinterpret_cast<FeatPointList*>(&list);
    EXPECT_EQ(qv_CreateFeatPoints(&a, 0.1, &list), -3) << type;
    EXPECT_EQ(list, nullptr) << type;
    list = reinterpret_cast<FeatPointList*>(&list);
    EXPECT_EQ(qv_CreateFeatPoints2(&a, 0.1, &list), -3) << type;
    EXPECT_EQ(list, nullptr) << type;
  }
}

TEST(ApiFeatPoints, ALineIsSteppedAtTheSpacing) {
  const API_Feature line = Feat(MakeLineFeature({1, 2, 3}, {2, 2, 3}));
  // Both forms have to agree on a plain line, so they run through the same checks.
  for (auto create : {qv_CreateFeatPoints, qv_CreateFeatPoints2}) {
    FeatPointList* list = nullptr;
    ASSERT_EQ(create(&line, 0.25, &list), 0);
    const std::vector<Pt> pts = Read(list);
    // A length of 1 at a spacing of 0.25 makes 4 steps, and the start point adds one more entry.
    ASSERT_EQ(pts.size(), 5u);
    for (size_t i = 0; i < pts.size(); ++i) {
      ExpectNear(pts[i].pos, {1 + 0.25 * double(i), 2, 3}, 1e-12);
      EXPECT_NEAR(pts[i].value, 0.25 * double(i), 1e-12);
      // A plain line has no tool direction of its own, so the frame is upright, with Z along +Z
      // and X along +X at each point.
      ExpectNear(pts[i].z, {0, 0, 1}, 1e-12);
      ExpectNear(pts[i].x, {1, 0, 0}, 1e-12);
    }
  }
  // A spacing longer than the line: its two ends.
  FeatPointList* list = nullptr;
  ASSERT_EQ(qv_CreateFeatPoints(&line, 5, &list), 0);
  const std::vector<Pt> ends = Read(list);
  ASSERT_EQ(ends.size(), 2u);
  ExpectNear(ends[0].pos, {1, 2, 3}, 0);
  ExpectNear(ends[1].pos, {2, 2, 3}, 0);
}

TEST(ApiFeatPoints, AnArcIsSteppedAlongItsCircle) {
  // A quarter of radius 2 about (1, 1, -0.5), counter-clockwise from (3, 1) to (1, 3).
  const TPt3d c{1, 1, -0.5};
  const API_Feature arc = Feat(MakeArcFeature({3, 1, -0.5}, {1, 3, -0.5}, c, 2, 1));
  FeatPointList* list = nullptr;
  ASSERT_EQ(qv_CreateFeatPoints(&arc, 0.1, &list), 0);
  const std::vector<Pt> pts = Read(list);
  // The quarter is 2 * pi / 2, about 3.14 long. At 0.1 that is 31.4 steps, rounded up to 32, so at
  // least 33 points are needed. More are allowed, since the spacing is an upper limit.
  ASSERT_GE(pts.size(), size_t(std::ceil(kPi / 0.1)) + 1);
  ExpectNear(pts.front().pos, {3, 1, -0.5}, 1e-12);
  ExpectNear(pts.back().pos, {1, 3, -0.5}, 1e-9);
  // Below the first angle, which is 0, so the first point passes. The quarter runs from 0 to pi /
  // 2, where atan2 has no jump and the angles can be compared directly.
  double lastAngle = -1;
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPt3d& p = pts[i].pos;
    EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), 2, 1e-9) << i;
    EXPECT_NEAR(p.z, -0.5, 1e-12) << i;
    const double angle = std::atan2(p.y - c.y, p.x - c.x);
    EXPECT_GT(angle, lastAngle - 1e-12) << i;
    // The parameter is the share of the sweep.
    EXPECT_NEAR(pts[i].value, angle / (kPi / 2), 1e-9) << i;
    lastAngle = angle;
    if (i > 0) {
      // A chord is shorter than the arc it spans, so steps of at most 0.1 along the circle also
      // keep the straight distance within it.
      EXPECT_LE(Dist(p, pts[i - 1].pos), 0.1 + 1e-12) << i;
    }
  }
}

TEST(ApiFeatPoints, ASplineIsSteppedOnItsCurveWithinTheSpacing) {
  const CFeature spline = elemfix::SplineFeature();
  const API_Feature a = Feat(spline);
  FeatPointList* list = nullptr;
  ASSERT_EQ(qv_CreateFeatPoints(&a, 0.01, &list), 0);
  const std::vector<Pt> pts = Read(list);
  Geom::Spline s;
  ASSERT_TRUE(spline.get_spline(s));
  // For a spline the spacing acts as the sampler's tolerance and not as a distance between points.
  // The count therefore comes from the same sampler and cannot be worked out as length over
  // spacing.
  EXPECT_EQ(pts.size(), SplineSamplesWithinTol(s, 0.01).size());
  ASSERT_GT(pts.size(), 4u);
  ExpectNear(pts.front().pos, {0, 0, 0}, 1e-12);
  ExpectNear(pts.back().pos, {4, 0, 0}, 1e-12);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_LT(DistToBezier(pts[i].pos), 1e-3) << i;
    if (i > 0) {
      // Parameters must rise strictly, which also rules out a point listed twice where two pieces
      // of the curve meet.
      EXPECT_GT(pts[i].value, pts[i - 1].value) << i;
      // The chord's middle stays within the spacing of the curve.
      EXPECT_LT(DistToBezier((pts[i].pos + pts[i - 1].pos) * 0.5), 0.01 + 1e-3) << i;
    }
  }
}

TEST(ApiFeatPoints, AnIJKLineTurnsItsToolAxisFromStartToEnd) {
  CFeature f = MakeLineFeature({0, 0, 0}, {2, 0, 0});
  f.set_type(kFeatLineIJK);
  // Makes (r, 0, r) a unit vector, tilted 45 degrees from Z towards X.
  const double r = std::sqrt(0.5);
  f.set_start_ijk({0, 0, 1});
  f.set_end_ijk({r, 0, r});
  const API_Feature a = Feat(f);
  for (auto create : {qv_CreateFeatPoints, qv_CreateFeatPoints2}) {
    FeatPointList* list = nullptr;
    ASSERT_EQ(create(&a, 0.5, &list), 0);
    const std::vector<Pt> pts = Read(list);
    // A length of 2 at 0.5 needs 4 steps, hence 5 points. It is a lower bound, so that a stepper
    // may add points for the turning axis.
    ASSERT_GE(pts.size(), 5u);
    ExpectNear(pts.front().z, {0, 0, 1}, 1e-9);
    ExpectNear(pts.back().z, {r, 0, r}, 1e-9);
    ExpectNear(pts.back().pos, {2, 0, 0}, 1e-12);
    double lastTilt = -1;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Pt& p = pts[i];
      EXPECT_NEAR(p.pos.y, 0, 1e-12);
      EXPECT_NEAR(p.pos.z, 0, 1e-12);
      // The position stays linear in the parameter while the axis turns, so at value 0.5 the tool
      // is at x = 1.
      EXPECT_NEAR(p.pos.x, 2 * p.value, 1e-9) << i;
      // Blending the two axes without rescaling would fail here: halfway between them the blend is
      // (0.354, 0, 0.854), with a length of only about 0.924.
      EXPECT_NEAR(std::sqrt(Dot(p.z, p.z)), 1, 1e-9) << i;
      EXPECT_NEAR(p.z.y, 0, 1e-9) << i;
      EXPECT_NEAR(Dot(p.z, p.x), 0, 1e-9) << i << " the frame's axes are square";
      const double tilt = std::atan2(p.z.x, p.z.z);
      // The tilt may pause but not go back on its way from 0 to 45 degrees. How fast it turns in
      // between is left open.
      EXPECT_GE(tilt, lastTilt - 1e-12) << i;
      lastTilt = tilt;
    }
  }
}

TEST(ApiFeatPoints, APathsElementIsSteppedAndOutsideIndicesAreRefused) {
  CPath path;
  FeatPointList* list = reinterpret_cast<FeatPointList*>(&list);
  EXPECT_EQ(qv_CreatePathFeatPoints(nullptr, 0, 0.5, &list), -1);
  EXPECT_EQ(list, nullptr);
  // The path was never opened. This gives the same -1 as a null path or an index outside an open
  // one.
  EXPECT_EQ(qv_CreatePathFeatPoints(&path, 0, 0.5, &list), -1) << "a path not open has no elements";
}

// ---- Elements of operations and of program-iterator flows ----

class ApiOpFeatPoints : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(true);
    // The stepper services are shared by the whole program. They are kept here so that TearDown
    // can undo what a derived fixture replaces.
    savedSteps_ = GetStepperServices();
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    // Tests in this fixture may switch the part to metric, so inches are set again before the base
    // cleans up.
    SetPartUnits(true);
    OpsTest::TearDown();
  }
  static std::vector<Pt> OpPoints(int16_t op, int32_t index, double spacing, int32_t* result) {
    FeatPointList* list = nullptr;
    *result = qv_CreateOpFeatPoints(op, index, spacing, &list);
    // A refused call leaves the list null. It then comes back as an empty vector, while the code
    // in result says why; Read is not given a null list.
    return list ? Read(list) : std::vector<Pt>{};
  }

  StepperServices savedSteps_;
};

TEST_F(ApiOpFeatPoints, ADrillLineWithoutSpacingIsSteppedAtTheMachiningTolerance) {
  MakeOp(1, BlankInfo(0, 0), 3);
  WriteOpPath(1, {MakeLineFeature({0, 0, 0}, {0, 0, -0.005})});
  int32_t r = 9;
  const std::vector<Pt> pts = OpPoints(1, 0, 0, &r);
  ASSERT_EQ(r, 0);
  // A spacing of 0 means that none was given, so the machining tolerance of 0.001 steps the line:
  // 5 steps and the start point.
  ASSERT_EQ(pts.size(), 6u) << "0.005 at 0.001 an inch";
  for (size_t i = 0; i < pts.size(); ++i) ExpectNear(pts[i].pos, {0, 0, -0.001 * double(i)}, 1e-12);
  // The same in a metric part: 0.01 mm.
  SetPartUnits(false);
  WriteOpPath(1, {MakeLineFeature({0, 0, 0}, {0, 0, -0.05})});
  // A negative spacing counts as not given, like 0. The line is ten times longer and so is the
  // metric step, so the count stays at 6.
  EXPECT_EQ(OpPoints(1, 0, -1, &r).size(), 6u);
  EXPECT_EQ(r, 0);
}

TEST_F(ApiOpFeatPoints, ASurfaceOperationsSplinesTakeItsSplineTolerance) {
  trOpInfo info = BlankInfo(0, 4);
  // Set far from the 0.001 used for lines, so that the two sources of spacing give different
  // counts.
  info.set(OpInfoSurface::kSplineTolerance, 0.05);
  MakeOp(2, info, 1);
  const CFeature spline = elemfix::SplineFeature();
  // One toolpath holds both kinds, so the choice is seen to depend on the element too. The line is
  // 0.004 long: 4 steps of 0.001 make 5 points, while 0.05 would leave just the two ends.
  WriteOpPath(2, {spline, MakeLineFeature({4, 0, 0}, {4, 0, -0.004})});
  Geom::Spline s;
  ASSERT_TRUE(spline.get_spline(s));
  const size_t atTolerance = SplineSamplesWithinTol(s, 0.05).size();
  // Guards the test itself: if both tolerances gave the same count, the next check could not show
  // which one was used.
  ASSERT_NE(atTolerance, SplineSamplesWithinTol(s, 0.001).size());
  int32_t r = 9;
  EXPECT_EQ(OpPoints(2, 0, 0, &r).size(), atTolerance);
  EXPECT_EQ(r, 0);
  // Its lines keep the machining tolerance.
  EXPECT_EQ(OpPoints(2, 1, 0, &r).size(), 5u);
  // A contour's spline does too.
  MakeOp(3, BlankInfo(0, 1), 1);
  WriteOpPath(3, {spline});
  // The operation's kind decides here: the very same spline falls back to 0.001 when it belongs to
  // a contour.
  EXPECT_EQ(OpPoints(3, 0, 0, &r).size(), SplineSamplesWithinTol(s, 0.001).size());
}

TEST_F(ApiOpFeatPoints, IndicesAndOperationsOutsideTheToolpathAreRefused) {
  MakeOp(1, BlankInfo(0, 1), 1);
  WriteOpPath(1, {MakeLineFeature({0, 0, 0}, {1, 0, 0}), MakeLineFeature({1, 0, 0}, {1, 1, 0})});
  MakeOp(2, BlankInfo(0, 1), 1, -1, 0, 1);  // not complete
  WriteOpPath(2, {MakeLineFeature({0, 0, 0}, {1, 0, 0})});
  struct Row {
    int32_t op, index, result;
  };
  // Operation 1 has two elements, so index 1 is the last valid one and 2 equals the count. The
  // other rows name an operation that is not complete, one that was never made, zero and a
  // negative number.
  const Row rows[] = {{1, 1, 0}, {1, 2, -1}, {1, -1, -1}, {2, 0, -1}, {9, 0, -1}, {0, 0, -1}, {-3, 0, -1}};
  for (const Row& row : rows) {
    FeatPointList* list = reinterpret_cast<FeatPointList*>(&list);
    EXPECT_EQ(qv_CreateOpFeatPoints(row.op, row.index, 0.5, &list), row.result) << row.op << " " << row.index;
    // A list exists exactly when the result is 0, so a caller may test either of them.
    EXPECT_EQ(list != nullptr, row.result == 0) << row.op << " " << row.index;
    if (list) {
      const std::vector<Pt> pts = Read(list);
      ASSERT_EQ(pts.size(), 3u);
      // Element 1 runs from (1, 0, 0) to (1, 1, 0), so the middle point proves that the index
      // picked the second line.
      ExpectNear(pts[1].pos, {1, 0.5, 0}, 1e-12);
    }
  }
}

TEST_F(ApiOpFeatPoints, ATemporaryPathsElementIsStepped) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(MakeLineFeature({0, 0, 0}, {0, 1, 0}));
  FeatPointList* list = nullptr;
  // The path holds one element, so index 1 equals the count and is refused just like -1.
  EXPECT_EQ(qv_CreatePathFeatPoints(&path, 1, 0.5, &list), -1);
  EXPECT_EQ(qv_CreatePathFeatPoints(&path, -1, 0.5, &list), -1);
  ASSERT_EQ(qv_CreatePathFeatPoints(&path, 0, 0.5, &list), 0);
  const std::vector<Pt> pts = Read(list);
  ASSERT_EQ(pts.size(), 3u);
  ExpectNear(pts[1].pos, {0, 0.5, 0}, 1e-12);
  path.close();
}

// A flow of a one-flow iterator standing at an element of operation 1 (tool 5 at work piece 1)
// of the small stepper machine, with a part datum (kind 7) on the work piece.
class ApiFlowFeatPoints : public ApiOpFeatPoints {
 protected:
  void SetUp() override {
    ApiOpFeatPoints::SetUp();
    if (HasFatalFailure()) return;
    // Starting from the saved services means that GetToolTG alone is replaced. It answers 1 for
    // tool 5, the tool of operation 1 below, and 0 for other numbers. The base TearDown puts the
    // saved set back.
    StepperServices s = savedSteps_;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetStepperServices(s);
    m_ = steptest::BuildTestMachine();
    steptest::Datum(m_.wp, steptest::Id(7, 1));
    MakeOp(1, BlankInfo(0, 1), 5);
    ProgItr::impl& d = itr_.get_impl();
    // The iterator is set up by hand instead of by running a program, and it works on the same
    // tree as m_. A test can therefore look at m_ to see whether a call moved the iterator's
    // machine.
    d.Tree = m_.root;
    FlowInfo& f = *itr_.flow_info(1);
    f.FlowNum = 1;
    f.Active = 1;
    // The operation and the work piece are both needed for stepping an axis move; a later test
    // clears them one at a time.
    f.CurOp.id.op = 1;
    f.CurWP = 1;
  }
  void Stand(const CFeature& feat) { itr_.flow_info(1)->StepFeat = feat; }
  static CFeature AxisMove() {
    AxisMoveList moves;
    AxisMoveEntry e;
    e.name[0] = u'X';
    e.value = 40;
    moves.entries.push_back(e);
    CFeature f;
    // The moves are packed into the element's custom block, so the local list can end with this
    // function.
    EXPECT_TRUE(f.set_axis_move_list(kFeatAxisMove, moves));
    return f;
  }
  static MachTree::NamedAxisVals State(double x, double z, double b) {
    // The keys are the names of the test machine's axes: L0 takes x, L2 takes z and R1 takes b.
    return {{"L0", x}, {"L2", z}, {"R1", b}};
  }

  steptest::TestMachine m_;
  ProgItr itr_{1};
  // The iterator calls take the address of an iterator pointer, so a pointer variable is needed. A
  // null address and a pointer that is null are both refused with -1.
  ProgItr* handle_ = &itr_;
};

TEST_F(ApiFlowFeatPoints, TheFlowsElementBecomesAFeatureOfItsOperation) {
  API_Feature f;
  // A recognisable line, so that the refused calls can be shown to leave the caller's feature
  // alone.
  f.feat = MakeLineFeature({9, 9, 9}, {8, 8, 8});
  EXPECT_FALSE(GetFlowFeature(nullptr, 1, f));
  EXPECT_FALSE(GetFlowFeature(&itr_, 2, f)) << "no second flow";
  itr_.flow_info(1)->Active = 0;
  Stand(AxisMove());
  EXPECT_FALSE(GetFlowFeature(&itr_, 1, f)) << "inactive";
  itr_.flow_info(1)->Active = 1;
  // The flow is active again at this point, so the refusal can come only from the block.
  itr_.flow_info(1)->Blocked = 7;
  EXPECT_FALSE(GetFlowFeature(&itr_, 1, f)) << "waiting at a synchronisation";
  EXPECT_EQ(int32_t(f.feat.type), kFeatLine) << "left as it was";
  ExpectNear(f.feat.start(), {9, 9, 9}, 0);
  itr_.flow_info(1)->Blocked = 0;
  ASSERT_TRUE(GetFlowFeature(&itr_, 1, f));
  EXPECT_EQ(int32_t(f.feat.type), kFeatAxisMove);
  // The context is the number of the flow's current operation, set to 1 in SetUp.
  EXPECT_EQ(f.context, 1);
  AxisMoveList back;
  ASSERT_TRUE(f.feat.unpack_custom(back));
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(back.entries[0].value, 40);
  EXPECT_NE(f.feat.custom(), itr_.flow_info(1)->StepFeat.custom()) << "a block of its own";
}

TEST_F(ApiFlowFeatPoints, AFlowsLineIsSteppedAsAFeature) {
  Stand(MakeLineFeature({0, 0, 0}, {0, 0, -1}));
  FeatPointList* list = reinterpret_cast<FeatPointList*>(&list);
  EXPECT_EQ(qv_CreateProgItrFeatPoints(nullptr, 1, 0.5, &list), -1);
  EXPECT_EQ(list, nullptr);
  ProgItr* none = nullptr;
  EXPECT_EQ(qv_CreateProgItrFeatPoints(&none, 1, 0.5, &list), -1);
  EXPECT_EQ(qv_CreateProgItrFeatPoints2(&none, 1, 0.5, &list), -1);
  // A flow that the iterator does not have gives -2, apart from the -1 for a missing iterator.
  EXPECT_EQ(qv_CreateProgItrFeatPoints(&handle_, 2, 0.5, &list), -2);
  EXPECT_EQ(qv_CreateProgItrFeatPoints2(&handle_, 2, 0.5, &list), -2);
  for (auto create : {qv_CreateProgItrFeatPoints, qv_CreateProgItrFeatPoints2}) {
    list = nullptr;
    ASSERT_EQ(create(&handle_, 1, 0.5, &list), 0);
    const std::vector<Pt> pts = Read(list);
    ASSERT_EQ(pts.size(), 3u);
    ExpectNear(pts[2].pos, {0, 0, -1}, 1e-12);
  }
  list = nullptr;
  // This form takes no flow number. On an iterator with one flow it finds the same 3 points.
  ASSERT_EQ(qv_CreateProgFeatPoints(&handle_, 0.5, &list), 0);
  EXPECT_EQ(Read(list).size(), 3u);
}

TEST_F(ApiFlowFeatPoints, AnAxisMoveIsSteppedThroughTheMachine) {
  Stand(AxisMove());
  ProgItr::impl& d = itr_.get_impl();
  // The element names X alone, yet Z and B change too: the motion is taken from these two states
  // and not from the value stored in the element.
  d.PrevAxisVals = State(0, 20, 0);
  d.CurAxisVals = State(40, 5, 90);
  d.PrevIsCur = false;
  FeatPointList* list = nullptr;
  ASSERT_EQ(qv_CreateProgItrFeatPoints2(&handle_, 1, 0.05, &list), 0);
  const std::vector<Pt> pts = Read(list);
  ASSERT_GT(pts.size(), 8u);
  // Every axis moves linearly with the step's parameter: the tool point is the machine's at
  // those axis values.
  ExpectNear(pts.front().pos, steptest::ToolInWorkpiece(0, 0, 20, 0), 1e-9);
  ExpectNear(pts.back().pos, steptest::ToolInWorkpiece(40, 0, 5, 90), 1e-9);
  for (size_t i = 0; i < pts.size(); ++i) {
    const double v = pts[i].value;
    // The expected place is computed from the point's own parameter, so the test holds wherever
    // the stepper puts its points. At v = 0.5 the axes stand at X 20, Z 12.5 and B 45.
    ExpectNear(pts[i].pos, steptest::ToolInWorkpiece(40 * v, 0, 20 - 15 * v, 90 * v), 1e-9);
    if (i > 0) {
      EXPECT_GT(v, pts[i - 1].value) << i;
    }
  }
  // The steps the same stepper takes over the same states, one entry each.
  AxisStateStepper s(State(0, 20, 0), State(40, 5, 90), MachTree::CopyTree(m_.root), steptest::Id(6, 5),
                     steptest::Id(7, 1), 0.05);
  FeatPointList same;
  // This stepper was given a copy of the tree, so the comparison run cannot disturb m_, whose pose
  // is checked next.
  AppendStepperPoints(s, same);
  EXPECT_EQ(same.entries.size(), pts.size());
  // The iterator's own machine was not moved by the stepping.
  trMatrix t;
  MachTree::GetNodeTransform(*m_.tool, *m_.wp, t);
  // The axes of m_ were never set in this test, so an untouched machine reads as all zeros. The
  // step's start has Z at 20 and its end has X at 40, so a tree left at either state would show.
  ExpectNear(FrameOrigin(t), steptest::ToolInWorkpiece(0, 0, 0, 0), 1e-12);
}

TEST_F(ApiFlowFeatPoints, AnAxisMoveWithoutWorkPieceOrOperationGivesNoList) {
  Stand(AxisMove());
  FeatPointList* list = reinterpret_cast<FeatPointList*>(&list);
  itr_.flow_info(1)->CurWP = 0;
  EXPECT_EQ(qv_CreateProgItrFeatPoints2(&handle_, 1, 0.05, &list), -3);
  EXPECT_EQ(list, nullptr);
  // The work piece is restored before the operation is cleared, so each refusal has a single
  // cause.
  itr_.flow_info(1)->CurWP = 1;
  itr_.flow_info(1)->CurOp.id.op = 0;
  list = reinterpret_cast<FeatPointList*>(&list);
  EXPECT_EQ(qv_CreateProgItrFeatPoints2(&handle_, 1, 0.05, &list), -3);
  EXPECT_EQ(list, nullptr);
  // The form without orientation has no axis moves at all.
  itr_.flow_info(1)->CurOp.id.op = 1;
  // Operation and work piece are both set again, so the refusal comes from the form of the call
  // alone.
  EXPECT_EQ(qv_CreateProgItrFeatPoints(&handle_, 1, 0.05, &list), -3);
}

}  // namespace
