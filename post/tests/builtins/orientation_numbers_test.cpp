// Euler angles of workplanes against rotations built from known angles, the ranges of rotary
// angles, and the errors and neutral answers of the orientation numbers.
#include "post/builtins/orientation_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "post/flow/post_flow_state.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The rotation by a degrees about part axis k.
trMatrix About(int32_t k, double a) {
  const double c = std::cos(a * kDeg), s = std::sin(a * kDeg);
  trMatrix m;
  const int32_t i = (k + 1) % 3, j = (k + 2) % 3;
  m.m[i][i] = c;
  m.m[i][j] = -s;
  m.m[j][i] = s;
  m.m[j][j] = c;
  return m;
}
trMatrix Times(trMatrix a, const trMatrix& b) {
  trMatrix out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += a.m[r][k] * b.m[k][c];
      out.m[r][c] = v;
    }
  return out;
}

TEST(EulerAngles, IntrinsicRotationsAboutTheChosenAxesGiveTheirAngles) {
  struct Case {
    int32_t i1, i2, i3;
    double a1, a2, a3;     // M = R(i1, a1) R(i2, a2) R(i3, a3)
    double e1, e2, e3;     // the angles expected
  };
  const Case cases[] = {
      // Z, X, Z: the nodal line M(Z) x Z points along the turned X while its X component is
      // not negative; beyond a quarter turn it is taken the other way round.
      {2, 0, 2, 30, 40, 50, 30, 40, 50},
      {2, 0, 2, -60, 25, 10, -60, 25, 10},
      {2, 0, 2, 0, 90, 0, 0, 90, 0},
      {2, 0, 2, 120, 30, 20, -60, -30, -160},
      // X, Y, Z (i1 follows i3): the reference of angle 2 is X x N.
      {0, 1, 2, 20, 30, 40, 20, 30, 40},
      {0, 1, 2, -35, 15, -70, -35, 15, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i1 << c.i2 << c.i3 << " " << c.a1 << " " << c.a2 << " " << c.a3);
    const trMatrix m = Times(Times(About(c.i1, c.a1), About(c.i2, c.a2)), About(c.i3, c.a3));
    const TPt3d e = EulerAngles(m, c.i1, c.i2, c.i3);
    EXPECT_NEAR(e.x, c.e1, 1e-9);
    EXPECT_NEAR(e.y, c.e2, 1e-9);
    EXPECT_NEAR(e.z, c.e3, 1e-9);
  }
}

TEST(EulerAngles, AnUnturnedWorkplaneTakesTheSecondAxisAsItsNodalLine) {
  const TPt3d e = EulerAngles(trMatrix{}, 2, 0, 2);
  EXPECT_NEAR(e.x, 0.0, 1e-12);
  EXPECT_NEAR(e.y, 0.0, 1e-12);
  EXPECT_NEAR(e.z, 0.0, 1e-12);
}

TEST(RotaryAngleRanges, WholeTurnsBringAnglesIntoTheirRanges) {
  EXPECT_DOUBLE_EQ(AngleIn360(725), 5);
  EXPECT_DOUBLE_EQ(AngleIn360(-30), 330);
  EXPECT_DOUBLE_EQ(AngleIn360(360), 0);
  EXPECT_DOUBLE_EQ(AngleInRange(270, 180), -90);
  EXPECT_DOUBLE_EQ(AngleInRange(-270, 180), 90);
  EXPECT_DOUBLE_EQ(AngleInRange(180, 180), 180);
  EXPECT_DOUBLE_EQ(AngleInRange(360, 359.99951171875), 0);  // 360 lies above the limit
  EXPECT_DOUBLE_EQ(AngleInRange(359.5, 359.99951171875), 359.5);
}

class OrientationNumbers : public BuiltinProgram {
 protected:
  void TearDown() override {
    PostOpActive = false;
    ResetBuiltinState();
    BuiltinProgram::TearDown();
  }
  std::string ErrorOf(int32_t id, std::vector<std::string> literals = {}) {
    std::vector<ProgCommand> records = {Num(id)};
    for (size_t i = 1; i <= literals.size(); ++i) records.push_back(Lit(int32_t(i)));
    Load(records, std::move(literals));
    return RunError();
  }
  double ValueWithLiterals(int32_t id, std::vector<std::string> literals) {
    std::vector<ProgCommand> records = {Num(id)};
    for (size_t i = 1; i <= literals.size(); ++i) records.push_back(Lit(int32_t(i)));
    Load(records, std::move(literals));
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    ProcessFile();
    const double v = GetCurFrame()->localVariables["V"];
    ClearCallStack();
    return v;
  }
};

TEST_F(OrientationNumbers, RotateUserMatrixIsDeprecated) {
  for (int32_t id : {401, 402, 403})
    EXPECT_EQ(ErrorOf(id), "Your post uses a deprecated command, please contact the post department for an upgrade; "
                           "RotateUserMatrix#")
        << id;
}

TEST_F(OrientationNumbers, TheOpAxisComponentIsZeroOutsideTheLoopAndNeedsAnOperationInside) {
  PostOpActive = false;
  EXPECT_EQ(ValueWithLiterals(484, {"V", "D"}), 0.0);
  PostOpActive = true;
  CurGlobalOp() = PostOpInstance{0, 1};
  EXPECT_EQ(ErrorOf(484, {"V", "D"}), "Invalid Op for CS node");
}

}  // namespace
