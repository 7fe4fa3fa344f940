// Evaluating a plug-in's feature object: small elements in known coordinate systems, the
// reference axis in lathe and milling operations, a wrapped element on its cylinder, and a
// 5-axis element on the shipped mill-turn, each against an independent formula.
#include "plugins/host/feature_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "geometry/tests/cs_fixture.h"
#include "machine/interop/interop_services.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tests/tree/millturn_rot_fixture.h"
#include "machine/tree/mach_rot_setup.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

constexpr double kTol = 1e-9;

#define EXPECT_PT(got, want, what)                  \
  do {                                              \
    const TPt3d g_ = (got), w_ = (want);            \
    EXPECT_NEAR(g_.x, w_.x, kTol) << (what) << " x"; \
    EXPECT_NEAR(g_.y, w_.y, kTol) << (what) << " y"; \
    EXPECT_NEAR(g_.z, w_.z, kTol) << (what) << " z"; \
  } while (0)

TPt3d Lerp(const TPt3d& a, const TPt3d& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

TPt3d Unit(const TPt3d& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

API_Feature Line(int32_t type, const TPt3d& a, const TPt3d& b) {
  API_Feature f;
  f.feat.set_type(type);
  f.feat.set_start(a);
  f.feat.set_end(b);
  return f;
}

API_Feature IJKLine(const TPt3d& a, const TPt3d& b, const TPt3d& ia, const TPt3d& ib) {
  API_Feature f = Line(kFeatLineIJK, a, b);
  f.feat.set_start_ijk(ia);
  f.feat.set_end_ijk(ib);
  return f;
}

std::shared_ptr<int16_t> CS(int16_t n) { return std::make_shared<int16_t>(n); }

// The frame X that a milling tool's reference takes about tool axis z: the world axis least
// aligned with z, made square to it.
TPt3d SquareX(const TPt3d& z) {
  const double ax = std::fabs(z.x), ay = std::fabs(z.y), az = std::fabs(z.z);
  const TPt3d e = ax <= ay && ax <= az ? TPt3d{1, 0, 0} : (ay <= az ? TPt3d{0, 1, 0} : TPt3d{0, 0, 1});
  const double d = e.x * z.x + e.y * z.y + e.z * z.z;
  return Unit({e.x - d * z.x, e.y - d * z.y, e.z - d * z.z});
}

// Part-side CSs on work piece 1: "tilted" has its Z along the part's +Y (X along +X, Y along
// -Z); the rotary axis of the work piece is the base CS's Z.
class EvalInCS : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    savedSteps_ = GetStepperServices();
    StepperServices s = savedSteps_;
    s.GetWPAxisCS = [](int32_t) -> int16_t { return 1; };
    s.GetWPAxisCSRef = nullptr;
    SetStepperServices(s);
    LoadCSList();
    trMatrix m;
    m.cls = 0;
    const double cols[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};  // X, Y, Z of the CS
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) m.m[i][j] = cols[j][i];
    tilted_ = NewCSFromMatrix(m, 1, "Tilted");
    ASSERT_GT(tilted_, 1);
    ClearCSMatrixCache();
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    CSTest::TearDown();
  }
  int16_t tilted_ = 0;

 private:
  StepperServices savedSteps_;
};

}  // namespace

TEST_F(EvalInCS, ElementsInKnownCoordinateSystems) {
  const TPt3d a{1, 2, 3}, b{5, 6, 11};
  const TPt3d ijk{0.48, 0.6, 0.64};
  struct Case {
    const char* what;
    API_Feature f;
    std::shared_ptr<int16_t> cs, toolCS;
    double t;
    TPt3d position, axis, reference;
  };
  const Case cases[] = {
      {"line, no CS", Line(kFeatLine, a, b), nullptr, nullptr, 0.25, Lerp(a, b, 0.25), {0, 0, 1}, {1, 0, 0}},
      {"rapid, one CS for both", Line(kFeatRapid, a, b), CS(tilted_), nullptr, 1, b, {0, 0, 1}, {1, 0, 0}},
      {"line, equal CS numbers", Line(kFeatLine, a, b), CS(tilted_), CS(tilted_), 0.5, Lerp(a, b, 0.5), {0, 0, 1},
       {1, 0, 0}},
      // The tool frame's +Z is the part's +Y, seen from the base CS...
      {"line, tool frame tilted", Line(kFeatLine, a, b), CS(1), CS(tilted_), 0, a, {0, 1, 0}, SquareX({0, 1, 0})},
      // ...and the base CS's +Z seen from the tilted CS is its -Y.
      {"line in the tilted CS", Line(kFeatLine, a, b), CS(tilted_), CS(1), 0, a, {0, -1, 0}, SquareX({0, -1, 0})},
      // An IJK element's own axis, whatever the frames.
      {"line XYZIJK", IJKLine(a, b, {0, 0, 1}, ijk), CS(1), CS(tilted_), 1, b, ijk, SquareX(ijk)},
  };
  for (const Case& c0 : cases) {
    API_Feature f;
    CopyApiFeature(f, c0.f);
    f.cs = c0.cs;
    f.tool_cs = c0.toolCS;
    TPt3d p{9, 9, 9}, z{9, 9, 9}, x{9, 9, 9};
    ASSERT_TRUE(EvalApiFeature(f, c0.t, &p, &z, &x)) << c0.what;
    EXPECT_PT(p, c0.position, c0.what);
    EXPECT_PT(z, c0.axis, c0.what);
    EXPECT_PT(x, c0.reference, c0.what);
    // The narrow forms and the reference alone give the same.
    TPt3d only{7, 7, 7};
    ASSERT_TRUE(EvalApiFeature(f, c0.t, nullptr, nullptr, &only));
    EXPECT_PT(only, c0.reference, c0.what);
    ASSERT_TRUE(EvalApiFeaturePos(f, c0.t, only));
    EXPECT_PT(only, c0.position, c0.what);
    ASSERT_TRUE(EvalApiFeatureToolAxis(f, c0.t, only));
    EXPECT_PT(only, c0.axis, c0.what);
  }
}

TEST_F(EvalInCS, AWrappedElementLiesOnItsCylinderWithTheCylindersAxis) {
  // Flat in the tilted CS: x across (arc length), y along the rotary axis, z the depth. On a
  // cylinder of radius r about the base Z, at turn th = x / r, the point is
  // (z sin th, y, z cos th) in the tilted CS and the outward normal (sin th, 0, cos th).
  const double r = 10;
  const TPt3d a{0, 4, 12}, b{7.5, -2, 12};
  for (const bool ijk : {false, true}) {
    API_Feature f = ijk ? IJKLine(a, b, {0.6, 0, 0.8}, {0, 0.6, 0.8}) : Line(kFeatLine, a, b);
    f.cs = CS(tilted_);
    f.tool_cs = CS(1);
    f.wrap = 1;
    f.wrap_value = r;
    for (double t : {0.0, 0.4, 1.0}) {
      const TPt3d q = Lerp(a, b, t);
      const double th = q.x / r;
      TPt3d p, z, x;
      ASSERT_TRUE(EvalApiFeature(f, t, &p, &z, &x));
      const std::string what = std::string(ijk ? "IJK " : "line ") + std::to_string(t);
      EXPECT_PT(p, (TPt3d{q.z * std::sin(th), q.y, q.z * std::cos(th)}), what);
      EXPECT_PT(z, (TPt3d{std::sin(th), 0, std::cos(th)}), what);
      if (t > 0) EXPECT_PT(x, SquareX(z), what);
    }
  }
}

TEST_F(EvalInCS, OnlyMotionElementsAreEvaluated) {
  for (int32_t type : {int32_t(kFeatNothing), 4, 39, 41}) {
    API_Feature f;
    f.feat.set_type(type);
    TPt3d p{9, 9, 9}, z{9, 9, 9}, x{9, 9, 9};
    EXPECT_FALSE(EvalApiFeature(f, 0.5, &p, &z, &x)) << type;
    EXPECT_PT(p, (TPt3d{9, 9, 9}), type);
    EXPECT_PT(z, (TPt3d{9, 9, 9}), type);
  }
}

namespace {

class EvalInOperation : public opstest::OpsTest {
 protected:
  static trOpInfo Info(int32_t machine) { return BlankInfo(machine, 1); }
};

}  // namespace

TEST_F(EvalInOperation, TheReferenceAxisOfALatheOperationWithAToolpathIsSquareInXY) {
  MakeOp(1, Info(1), 3);      // lathe, tool, generated
  MakeOp(2, Info(0), 3);      // milling
  MakeOp(3, Info(1), 3, -1, 0, 1);  // lathe, not generated
  const TPt3d ijk{0.48, 0.6, 0.64};
  struct Case {
    int16_t op;
    TPt3d axis, reference;
  };
  const Case cases[] = {
      {1, ijk, {-0.6, 0.48, 0}},
      {2, ijk, SquareX(ijk)},
      {3, ijk, SquareX(ijk)},
      {0, ijk, SquareX(ijk)},
      {1, {0, 0, 1}, {1, 0, 0}},  // along Z: X, in a lathe operation too
      {1, {-1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    API_Feature f = IJKLine({0, 0, 0}, {1, 0, 0}, c.axis, c.axis);
    f.context = c.op;
    TPt3d z, x;
    ASSERT_TRUE(EvalApiFeature(f, 0.5, nullptr, &z, &x));
    EXPECT_PT(z, c.axis, c.op);
    EXPECT_PT(x, c.reference, c.op);
  }
}

namespace {

class EvalOnMillTurn : public wp_test::MillTurnRotTest {};

// Rodrigues about +Z: v turned by deg degrees.
TPt3d TurnZ(const TPt3d& v, double deg) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

TEST_F(EvalOnMillTurn, ALineXYZABCIsPosedByTheMachinesCAxis) {
  ASSERT_EQ(GetToolTG(5), 1);
  // From C 20 to C 110 on work piece 1 with tool 5: the machine's C axis (the main spindle,
  // about +Z) turns the part, so a point and the tool's frame, given in the turned part, come
  // back turned the other way. A live tool of the upper turret points across the spindle, along
  // the machine's +X at C 0, with its reference axis along -Z.
  const TPt3d a{30, 0, 5}, b{0, 40, -5};
  API_Feature f = Line(kFeatLineABC, a, b);
  ASSERT_TRUE(f.feat.has_custom());
  uint8_t* block = f.feat.custom();
  const double abc[6] = {0, 0, 20, 0, 0, 110};
  std::memcpy(block, abc, sizeof abc);
  const int32_t wp = 1;
  const int16_t tool = 5;
  std::memcpy(block + 56, &wp, sizeof wp);
  std::memcpy(block + 60, &tool, sizeof tool);
  for (double t : {0.0, 0.5, 1.0}) {
    const double c = 20 + 90 * t;
    TPt3d p, z, x;
    ASSERT_TRUE(EvalApiFeature(f, t, &p, &z, &x));
    const std::string what = "t " + std::to_string(t);
    EXPECT_PT(p, TurnZ(Lerp(a, b, t), -c), what);
    EXPECT_PT(z, TurnZ({1, 0, 0}, -c), what);
    EXPECT_PT(x, (TPt3d{0, 0, -1}), what);  // along the spindle: C leaves it
  }
}
