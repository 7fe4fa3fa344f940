// The rotary solution of a flow at a parameter on a trunnion mill (A tilting about X, C turning
// about Z on it, the part on C): the angles part-way along a tool-axis line against the ones
// worked by hand from its interpolated tool axis, the matrices they make, the axis that passes
// its travel on the way, and the check that the tool lies along the axis the element asks for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/progitr/api_prog_itr.h"

using namespace replaytest;

namespace {

using V3 = std::array<double, 3>;
using M12 = std::array<double, 12>;

constexpr double kDeg = M_PI / 180.0;

// The tool axis of a table-table A/C machine at angles a (tilt) and c (table), degrees: the part
// direction that R_x(a) R_z(c) turns onto the machine's +Z.
V3 AxisAt(double a, double c) {
  return {std::sin(a * kDeg) * std::sin(c * kDeg), std::sin(a * kDeg) * std::cos(c * kDeg), std::cos(a * kDeg)};
}

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit axis a fraction t of the way from s to e on the great circle through both.
V3 Slerp(const V3& s, const V3& e, double t) {
  const double w = std::acos(std::fmin(1.0, std::fmax(-1.0, Dot(s, e))));
  const double p = std::sin((1 - t) * w) / std::sin(w), q = std::sin(t * w) / std::sin(w);
  return {p * s[0] + q * e[0], p * s[1] + q * e[1], p * s[2] + q * e[2]};
}

// The angles that turn the tool along v: A = acos(k), C = atan2(i, j), in degrees.
double AOf(const V3& v) { return std::acos(v[2]) / kDeg; }
double COf(const V3& v) { return std::atan2(v[0], v[1]) / kDeg; }

V3 TurnDir(const M12& m, const V3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
          m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

class ProgItrRotSolution : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    CMachDef d;
    const std::string file = std::string(KV_API_TEST_DATA) + "mill_5axis_ac.mtk";
    ASSERT_TRUE(d.read_from_file(file.c_str())) << d.last_error();
    SetCurrentMachineDef(d);
    MillTool(1, 1, 1);
  }
  void TearDown() override {
    for (void* h : handles_) qv_ProgIteratorDelete(h);
    ReplayTest::TearDown();
  }
  // Operation 1: one tool-axis line from tool axis s to e.
  static void ToolAxisLine(const V3& s, const V3& e) {
    CFeature f = Move(kFeatLineIJK, {0, 0, -1}, {1, 0.5, -1});
    f.set_start_ijk({s[0], s[1], s[2]});
    f.set_end_ijk({e[0], e[1], e[2]});
    OpWithPath(1, Contour(1, 0), 1, {f});
  }
  void* MakeReset(double maxFeedLength = 0) {
    void* h = nullptr;
    EXPECT_EQ(qv_GetProgIterator(&h), 0);
    handles_.push_back(h);
    ProgItrResetOptions r{};
    r.Version = 22;
    r.AllOps = 1;
    r.TrackTime = r.LazyIJKSolutions = r.CopyToolpaths = 1;
    r.MaxFeedLength = maxFeedLength;
    EXPECT_EQ(qv_ProgIteratorReset(h, &r), 0);
    return h;
  }
  // Steps until flow 1 stands on the toolpath of operation 1; false at the end.
  static bool StepToBody(void* h) {
    for (int n = 0; n < 10000 && qv_ProgIteratorNext(h) == 0; ++n) {
      int32_t state = -1, cur = -1;
      if (qv_GetProgItrFeatState(h, 1, &state) == 0 && qv_GetProgItrOpNum(h, 1, &cur) == 0 && state == 0 &&
          cur == 1)
        return true;
    }
    return false;
  }
  static void SetAC(void* h, double a, double c) {
    ASSERT_EQ(qv_SetProgItrAxisVal(h, "A", a), 0);
    ASSERT_EQ(qv_SetProgItrAxisVal(h, "C", c), 0);
  }
  // The angles, the error and the two matrices at t against the hand-worked solution for axis v
  // (in the part): the set's first rotary axis is C (nearer the part), the second A. The matrices
  // take toolpath coordinates, where the axis reads vPath.
  static void ExpectSolution(void* h, double t, const V3& v, const std::string& at) { ExpectSolution(h, t, v, v, at); }
  static void ExpectSolution(void* h, double t, const V3& v, const V3& vPath, const std::string& at) {
    double ang[3] = {7, 7, 7};
    ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, t, ang), 0) << at;
    EXPECT_NEAR(ang[0], COf(v), 1e-7) << at << " C";
    EXPECT_NEAR(ang[1], AOf(v), 1e-7) << at << " A";
    EXPECT_EQ(ang[2], 0.0) << at;
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, t, &err), 0) << at;
    EXPECT_EQ(err, 0) << at;
    // The part turned by the table brings the axis onto the tool's Z; in the tool's frame it is Z.
    M12 rot, mach;
    ASSERT_EQ(qv_GetProgItrRotMatrix(h, 1, t, rot.data()), 0) << at;
    ASSERT_EQ(qv_GetProgItrMachMatrix(h, 1, t, mach.data()), 0) << at;
    const V3 z{0, 0, 1};
    const V3 r = TurnDir(rot, vPath), m = TurnDir(mach, vPath);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r[size_t(i)], z[size_t(i)], 1e-9) << at << " rotation " << i;
      EXPECT_NEAR(m[size_t(i)], z[size_t(i)], 1e-9) << at << " machine " << i;
    }
  }
  std::vector<void*> handles_;
};

}  // namespace

TEST_F(ProgItrRotSolution, PartWayAlongAToolAxisLineTheAnglesTurnTheToolAlongItsInterpolatedAxis) {
  const V3 s = AxisAt(20, 0), e = AxisAt(50, 60);
  ToolAxisLine(s, e);
  void* h = MakeReset();
  double ang[3];
  EXPECT_EQ(qv_GetProgItrRotAngles(h, 1, 0.5, ang), -2);  // no step since the reset
  ASSERT_TRUE(StepToBody(h));
  double t0 = -1, t1 = -1;
  ASSERT_EQ(qv_GetProgItrFeatParams(h, 1, &t0, &t1), 0);
  ASSERT_EQ(t0, 0.0);
  ASSERT_EQ(t1, 1.0);
  SetAC(h, 0, 0);
  for (double t : {0.0, 0.25, 0.5, 0.75, 0.999}) ExpectSolution(h, t, Slerp(s, e, t), "t " + std::to_string(t));
  // Reading the solution turns the axes there and back: they stand where they were set.
  double a = -1, c = -1;
  ASSERT_EQ(qv_GetProgItrAxisVal(h, "A", &a), 0);
  ASSERT_EQ(qv_GetProgItrAxisVal(h, "C", &c), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(c, 0.0);

  // At the end the axes are read where they stand, and checked against the element's end axis.
  struct Case {
    double a, c;
    int32_t err;
  };
  for (const Case& k : {Case{50, 60, 0}, Case{50, 70, 5}, Case{0, 0, 5}, Case{49.9, 60, 5}}) {
    const std::string at = "A " + std::to_string(k.a) + " C " + std::to_string(k.c);
    SetAC(h, k.a, k.c);
    ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, 1.0, ang), 0) << at;
    EXPECT_DOUBLE_EQ(ang[0], k.c) << at;
    EXPECT_DOUBLE_EQ(ang[1], k.a) << at;
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0) << at;
    EXPECT_EQ(err, k.err) << at;
  }
}

TEST_F(ProgItrRotSolution, OnAStepThatCutsTheLineTheParameterRunsOverTheStepsPiece) {
  const V3 s = AxisAt(30, -40), e = AxisAt(70, 80);
  ToolAxisLine(s, e);
  // The line is about 1.12 long: steps of at most 0.3 cut it into pieces.
  void* h = MakeReset(0.3);
  ASSERT_TRUE(StepToBody(h));
  int pieces = 0;
  for (;;) {
    double t0 = -1, t1 = -1;
    ASSERT_EQ(qv_GetProgItrFeatParams(h, 1, &t0, &t1), 0);
    ASSERT_LT(t1 - t0, 0.3) << t0;
    ++pieces;
    for (double t : {0.0, 0.5, 0.9})
      ExpectSolution(h, t, Slerp(s, e, t0 + t * (t1 - t0)), "piece from " + std::to_string(t0) + " at " + std::to_string(t));
    if (t1 >= 1.0) break;
    ASSERT_EQ(qv_ProgIteratorNext(h), 0);
    int32_t state = -1;
    ASSERT_EQ(qv_GetProgItrFeatState(h, 1, &state), 0);
    ASSERT_EQ(state, 0);
  }
  EXPECT_GE(pieces, 4);
}

TEST_F(ProgItrRotSolution, TheTiltPassingItsTravelAlongTheLineIsReportedForTheSecondAxis) {
  // The axis tilts in the part's YZ plane from A 60 to A 130; A's travel ends at 100.
  ToolAxisLine(AxisAt(60, 0), AxisAt(130, 0));
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h));
  SetAC(h, 60, 0);
  struct Case {
    double t;
    int32_t err;
  };
  // A(t) = 60 + 70 t: 95 at 0.5, 100 at 4/7, 102 at 0.6.
  for (const Case& k : {Case{0.0, 0}, Case{0.5, 0}, Case{0.56, 0}, Case{0.6, 4}, Case{0.9, 4}}) {
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, k.t, &err), 0) << k.t;
    EXPECT_EQ(err, k.err) << k.t;
    if (k.err != 0) continue;
    double ang[3];
    ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, k.t, ang), 0) << k.t;
    EXPECT_NEAR(ang[0], 0.0, 1e-7) << k.t;
    EXPECT_NEAR(ang[1], 60 + 70 * k.t, 1e-7) << k.t;
  }
  // The table beyond its travel is the first axis's error, and it is reported before the tilt.
  SetAC(h, 130, 250);
  int32_t err = -1;
  ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
  EXPECT_EQ(err, 3);
  SetAC(h, 130, 0);
  ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
  EXPECT_EQ(err, 4);
}

TEST_F(ProgItrRotSolution, APlainLineAsksForTheToolAlongThePartsZ) {
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -1}, {1, 0, -1})});
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h));
  struct Case {
    double a, c;
    int32_t err;
  };
  // The table turning about Z keeps the tool along the part's Z; any tilt takes it off.
  for (const Case& k : {Case{0, 0, 0}, Case{0, 45, 0}, Case{0, -170, 0}, Case{10, 0, 5}, Case{0.01, 30, 5}}) {
    SetAC(h, k.a, k.c);
    for (double t : {0.5, 1.0}) {
      const std::string at = "A " + std::to_string(k.a) + " C " + std::to_string(k.c) + " t " + std::to_string(t);
      int32_t err = -1;
      ASSERT_EQ(qv_GetProgItrRotError(h, 1, t, &err), 0) << at;
      EXPECT_EQ(err, k.err) << at;
      // A plain line moves no rotary axis along it: the values are where the axes stand.
      double ang[3];
      ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, t, ang), 0) << at;
      EXPECT_DOUBLE_EQ(ang[0], k.c) << at;
      EXPECT_DOUBLE_EQ(ang[1], k.a) << at;
    }
  }
}

TEST_F(ProgItrRotSolution, ToolAxesGivenInATiltedCoordinateSystemAreSolvedInThePart) {
  // The operation's coordinate system is tilted by -30 degrees about X: its Z is the part's
  // (0, sin 30, cos 30).
  trMatrix m;
  m.m[1][1] = std::cos(30 * kDeg), m.m[1][2] = std::sin(30 * kDeg);
  m.m[2][1] = -std::sin(30 * kDeg), m.m[2][2] = std::cos(30 * kDeg);
  ClassifyMatrix(m);
  const int16_t cs = NewCSFromMatrix(m, 1, "Tilted");
  ASSERT_GT(cs, 0);
  const V3 s{0, 0, 1}, e = AxisAt(40, 50);  // in the coordinate system
  ToolAxisLine(s, e);
  SetOpCS(1, cs);
  auto toPart = [&](const V3& v) {
    return V3{v[0], m.m[1][1] * v[1] + m.m[1][2] * v[2], m.m[2][1] * v[1] + m.m[2][2] * v[2]};
  };
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h));
  int32_t used = -1;
  ASSERT_EQ(qv_GetProgItrToolCS(h, 1, &used), 0);
  ASSERT_EQ(used, cs);
  SetAC(h, 0, 0);
  for (double t : {0.0, 0.3, 0.6, 0.95}) {
    const V3 inCS = Slerp(s, e, t);
    ExpectSolution(h, t, toPart(inCS), inCS, "t " + std::to_string(t));
  }
  // The start is the system's Z itself: A 30 with the table at 0.
  double ang[3];
  ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, 0.0, ang), 0);
  EXPECT_NEAR(ang[0], 0.0, 1e-7);
  EXPECT_NEAR(ang[1], 30.0, 1e-7);
  // At the end, standing as the part's own axis would ask (e read in the part) is wrong here.
  SetAC(h, 40, 50);
  int32_t err = -1;
  ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
  EXPECT_EQ(err, 5);
  const V3 end = toPart(e);
  SetAC(h, AOf(end), COf(end));
  ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
  EXPECT_EQ(err, 0);
}

TEST_F(ProgItrRotSolution, AnXYZABCMoveGivesItsOwnAnglesAndIsNotCheckedForTheToolAxis) {
  // A moves from 0 to 120, C from 0 to 90, linearly along the element; A's travel ends at 100.
  CFeature f;
  f.set_type(kFeatLineABC);
  f.set_start({0, 0, 0.5});
  f.set_end({1, 0, 0.5});
  uint8_t* b = f.custom();
  const double angles[6] = {0, 0, 0, 120, 0, 90};
  std::memcpy(b, angles, sizeof angles);
  const int32_t wp = 1;
  const int16_t tool = 1;
  std::memcpy(b + 56, &wp, 4);
  std::memcpy(b + 60, &tool, 2);
  b[62] = 1;
  OpWithPath(1, Contour(1, 0), 1, {f});
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h));
  struct Case {
    double t;
    int32_t err;
  };
  // The tool is tilted off the part's Z all along: only the tilt's travel is reported.
  for (const Case& k : {Case{0.25, 0}, Case{0.5, 0}, Case{0.8, 0}, Case{0.9, 4}}) {
    double ang[3];
    ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, k.t, ang), 0) << k.t;
    EXPECT_NEAR(ang[0], 90 * k.t, 1e-9) << k.t;
    EXPECT_NEAR(ang[1], 120 * k.t, 1e-9) << k.t;
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, k.t, &err), 0) << k.t;
    EXPECT_EQ(err, k.err) << k.t;
  }
}

TEST_F(ProgItrRotSolution, AParameterOffTheElementHasNoSolution) {
  const V3 s = AxisAt(20, 0), e = AxisAt(50, 60);
  ToolAxisLine(s, e);
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h));
  SetAC(h, 10, 20);
  for (double t : {-0.5, 1.5, 1.0 + 1e-6, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    const std::string at = "t " + std::to_string(t);
    double ang[3] = {7, 7, 7};
    EXPECT_EQ(qv_GetProgItrRotAngles(h, 1, t, ang), -2) << at;
    for (double v : ang) EXPECT_EQ(v, 0.0) << at;
    int32_t err = 7;
    EXPECT_EQ(qv_GetProgItrRotError(h, 1, t, &err), -2) << at;
    EXPECT_EQ(err, 0) << at;
    M12 m;
    m.fill(7);
    EXPECT_EQ(qv_GetProgItrMachMatrix(h, 1, t, m.data()), -2) << at;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m[size_t(i)], i % 5 == 0 ? 1.0 : 0.0) << at << " entry " << i;
  }
  // A rounding beyond an end is that end: before it the solution, after it where the axes stand.
  ExpectSolution(h, -1e-12, s, "just before the start");
  double ang[3];
  ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, 1.0 + 1e-12, ang), 0);
  EXPECT_EQ(ang[0], 20.0);
  EXPECT_EQ(ang[1], 10.0);
  double a = -1;
  ASSERT_EQ(qv_GetProgItrAxisVal(h, "A", &a), 0);
  EXPECT_EQ(a, 10.0);
}
