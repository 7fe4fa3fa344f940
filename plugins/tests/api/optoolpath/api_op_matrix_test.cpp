// The matrix of an operation's toolpath: the identity for an operation that runs in its own
// coordinate system, and for one that runs in another the map of its coordinates into that one,
// checked on points worked out by hand.
#include <gtest/gtest.h>

#include "document/op_setters.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiOpMatrix : public opstest::OpsTest {
 protected:
  // The matrix's image of p.
  static std::array<double, 3> Apply(const double* m, std::array<double, 3> p) {
    std::array<double, 3> q{};
    for (int r = 0; r < 3; ++r) q[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
    return q;
  }
};

TEST_F(ApiOpMatrix, IdentityUnlessTheOperationRunsInAnotherCS) {
  LoadCSList();
  MakeOp(1, Info(0, 2), 1);
  double m[12];
  ASSERT_EQ(qv_GetOpPathMatrix(1, m), 0);
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], identity[i]) << i;

  // Its own CS is the part's frame moved by (5, 0, 0); it runs in one turned a quarter about z
  // (its x along the part's y) at the part's origin. The own CS's origin is the part's (5, 0, 0),
  // which in the turned CS is (0, -5, 0); its x axis, the part's +x, is the turned CS's -y.
  trMatrix own;
  own.m[0][3] = 5;
  ClassifyMatrix(own);
  trMatrix turned;
  turned.m[0][0] = 0, turned.m[0][1] = -1;
  turned.m[1][0] = 1, turned.m[1][1] = 0;
  ClassifyMatrix(turned);
  const int16_t a = NewCSFromMatrix(own, 1, "own");
  const int16_t b = NewCSFromMatrix(turned, 1, "turned");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  MakeOp(2, Info(0, 2), 1);
  SetOpCS(2, a);
  SetOpAltCS(2, b);
  ASSERT_EQ(qv_GetOpPathMatrix(2, m), 0);
  const auto o = Apply(m, {0, 0, 0});
  EXPECT_NEAR(o[0], 0, 1e-12);
  EXPECT_NEAR(o[1], -5, 1e-12);
  const auto x = Apply(m, {1, 0, 0});
  EXPECT_NEAR(x[0], 0, 1e-12);
  EXPECT_NEAR(x[1], -6, 1e-12);
  EXPECT_NEAR(x[2], 0, 1e-12);

  // No toolpath, no operation, no output: -1 and nothing written.
  MakeOp(3, Info(0, 2), 1, -1, 0, 1);
  double untouched[12] = {7};
  EXPECT_EQ(qv_GetOpPathMatrix(3, untouched), -1);
  EXPECT_EQ(qv_GetOpPathMatrix(9, untouched), -1);
  EXPECT_EQ(qv_GetOpPathMatrix(0, untouched), -1);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(qv_GetOpPathMatrix(1, nullptr), -1);
}

}  // namespace
