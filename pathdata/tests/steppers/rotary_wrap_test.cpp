#include "pathdata/steppers/rotary_wrap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/tests/cs_fixture.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

int16_t gAxisCS = 0;

// The rotary axis runs along part Z (CS "axis"); the flat CS "flat" has its third axis along
// part X (the radial direction), its first along part Y (across) and its second along part Z.
class RotaryWrap : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
    axis = NewCSFromMatrix(trMatrix{}, 1, "axis");
    trMatrix m;
    m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
    m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
    m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
    ClassifyMatrix(m);
    flat = NewCSFromMatrix(m, 1, "flat");
    trMatrix down;
    RotationMatrix(down, {1, 0, 0}, 0, -1);
    reversed = NewCSFromMatrix(down, 1, "reversed");
    gAxisCS = axis;
    StepperServices s;
    s.GetWPAxisCS = [](int32_t) { return gAxisCS; };
    SetStepperServices(s);
    SetWrapSuppressed(0);
  }
  void TearDown() override {
    SetStepperServices(StepperServices{});
    SetWrapSuppressed(0);
    CSTest::TearDown();
  }

  // A flat point: across (arc length), height along the rotary axis, depth.
  static TPt3d Flat(double across, double height, double depth) { return {across, height, depth}; }

  int16_t axis = 0, flat = 0, reversed = 0;
};

TEST_F(RotaryWrap, WrapTurnsByArcLengthOverRadius) {
  struct Case {
    const double* radius;
    double turn;  // radians from the radial direction
  };
  const double four = 4, tiny = 1e-9;
  const Case cases[] = {{nullptr, kPi / 2}, {&four, kPi / 4}, {&tiny, kPi / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius ? *c.radius : 0.0);
    TPt3d p = Flat(kPi, 0.5, 2);
    TPt3d n;
    WrapPoint(p, flat, c.radius, &n);
    // In flat's coordinates part (X, Y, Z) reads (Y, Z, X): the point is at distance 2 from the
    // axis, turned from the radial direction (flat's third axis) towards its first axis.
    ExpectPt(p, {2 * std::sin(c.turn), 0.5, 2 * std::cos(c.turn)});
    ExpectPt(n, {std::sin(c.turn), 0, std::cos(c.turn)});
  }
}

TEST_F(RotaryWrap, PointOnTheAxisStaysThere) {
  TPt3d p = Flat(0, 3, 0);
  TPt3d n;
  WrapPoint(p, flat, nullptr, &n);
  ExpectPt(p, {0, 3, 0});
  ExpectPt(n, {0, 0, 1});
}

TEST_F(RotaryWrap, WrapAngleAndItsTooSmallCases) {
  double a = 5;
  EXPECT_TRUE(WrapAngle(Flat(kPi, 0, 2), flat, nullptr, a));
  EXPECT_NEAR(std::fabs(a), 90, 1e-9);
  const double four = 4;
  EXPECT_TRUE(WrapAngle(Flat(kPi, 0, 2), flat, &four, a));
  EXPECT_NEAR(std::fabs(a), 45, 1e-9);
  const double tol = UnitTolerance();
  a = 5;
  EXPECT_FALSE(WrapAngle(Flat(1, 0, 0.01 * tol), flat, nullptr, a));
  EXPECT_EQ(a, 0);
}

TEST_F(RotaryWrap, UnwrapUndoesWrapAndTheReferencePicksTheTurn) {
  for (double across : {0.3, -2.0, 5.0}) {
    TPt3d p = Flat(across, 1, 2);
    WrapPoint(p, flat, nullptr, nullptr);
    UnwrapPoint(p, flat, nullptr, nullptr);
    ExpectPt(p, Flat(across, 1, 2));
  }
  // Three half turns of arc length at depth 2 come back as minus one half turn, or as three
  // with a reference angle near them.
  TPt3d p = Flat(3 * kPi, 0, 2);
  WrapPoint(p, flat, nullptr, nullptr);
  TPt3d plain = p;
  UnwrapPoint(plain, flat, nullptr, nullptr);
  ExpectPt(plain, Flat(-kPi, 0, 2));
  double a = 0;
  ASSERT_TRUE(WrapAngle(Flat(3 * kPi, 0, 2), flat, nullptr, a));
  UnwrapPoint(p, flat, nullptr, &a);
  ExpectPt(p, Flat(3 * kPi, 0, 2));
  // With a radius the arc length is measured on that radius.
  const double four = 4;
  TPt3d q = Flat(1.5, 0, 2);
  WrapPoint(q, flat, &four, nullptr);
  UnwrapPoint(q, flat, &four, nullptr);
  ExpectPt(q, Flat(1.5, 0, 2));
}

TEST_F(RotaryWrap, DegreesAcrossRoundTripAndDepth) {
  TPt3d p = Flat(1.5, 0.7, 2);
  ArcToDegreesAcross(p, flat);
  EXPECT_NEAR(std::fabs(p.x), 1.5 / 2 * 180 / kPi, 1e-9);
  EXPECT_NEAR(p.z, 2, 1e-12);
  DegreesToArcAcross(p, flat);
  ExpectPt(p, Flat(1.5, 0.7, 2));
  EXPECT_NEAR(WrapDepth(Flat(1.5, 0.7, 2), flat), 2, 1e-12);
  EXPECT_TRUE(CSZAxesOpposite(axis, reversed));
  EXPECT_FALSE(CSZAxesOpposite(axis, flat));
}

TEST_F(RotaryWrap, WrapActiveNeedsEveryConditionAndNoSuppression) {
  StepperServices s = GetStepperServices();
  s.UseMachineAxisOption = [] { return true; };
  s.IsDisplayBarItem15On = [] { return true; };
  s.IsWPAxisInCSPlane = [](int16_t) { return true; };
  s.IsWGWrapped = [] { return true; };
  SetStepperServices(s);
  EXPECT_TRUE(IsWrapActive(flat));
  EXPECT_FALSE(IsWrapActive(999));  // not a CS
  SetWrapSuppressed(1);
  EXPECT_FALSE(IsWrapActive(flat));
  SetWrapSuppressed(0);
  s.IsWGWrapped = nullptr;
  SetStepperServices(s);
  EXPECT_FALSE(IsWrapActive(flat));
}

TEST(NormalizeAngleToRefTest, MovesByWholeTurns) {
  struct Case {
    double ref, angle, want;
  };
  const Case cases[] = {{0, 170, 170}, {0, 190, -170}, {720, 10, 730}, {-270, 90, -270}, {0, 180, 180}};
  for (const Case& c : cases) EXPECT_NEAR(NormalizeAngleToRef(c.ref, c.angle), c.want, 1e-12) << c.ref << " " << c.angle;
}

}  // namespace
