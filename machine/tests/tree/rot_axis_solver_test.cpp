// The rotary-axis solver of a machine set-up on the shipped mill-turn: its frame matrices at a C
// angle are the turn about the definition's C axis that an independent rotation formula gives.
#include "machine/tree/rot_axis_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "machine/interop/interop_services.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tests/tree/millturn_rot_fixture.h"
#include "machine/tree/mach_rot_setup.h"

namespace {

// Rodrigues: v turned by deg degrees about the unit axis k through the origin.
TPt3d Turn(const TPt3d& v, const TPt3d& k, double deg) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
  const TPt3d kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  return {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
          v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

TPt3d Column(const trMatrix& m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j]}; }

class RotAxisSolver : public wp_test::MillTurnRotTest {};

}  // namespace

TEST_F(RotAxisSolver, TheFramesTurnAboutTheMachinesCAxis) {
  // The definition's C axis: vector (0, 0, 1) through the origin, carrying work piece 1. The
  // tool-side frame (matrix 1) and the point frame (matrix 3) at C are those at 0 turned by the
  // same angle about that axis, one way for the part and the other for what it sees.
  const TPt3d k{0, 0, 1};
  CRotAxisSolver zero(1, 1, 5);
  const trMatrix axis0 = zero.rot().UpdateMatrix(1);
  const trMatrix point0 = zero.rot().UpdateMatrix(3);
  // The frame at 0 is a rotation with a column across the C axis, so a turn about it shows.
  double across = 0;
  for (int j = 0; j < 3; ++j) {
    const TPt3d col = Column(axis0, j);
    EXPECT_NEAR(col.x * col.x + col.y * col.y + col.z * col.z, 1, 1e-9) << j;
    across = std::max(across, std::hypot(col.x, col.y));
  }
  ASSERT_GT(across, 0.9);
  for (double c : {0.0, 30.0, 90.0, -135.0, 250.0}) {
    CRotAxisSolver solver(1, 1, 5);
    MachRot& rot = solver.rot();
    EXPECT_EQ(rot.workpiece, 1);
    EXPECT_EQ(rot.turret_group, 1);
    EXPECT_EQ(rot.tool, 5);
    rot.SetAxisAngles({0, 0, c});
    const trMatrix& axis = rot.UpdateMatrix(1);
    for (int j = 0; j < 3; ++j) {
      const TPt3d want = Turn(Column(axis0, j), k, -c), got = Column(axis, j);
      EXPECT_NEAR(got.x, want.x, 1e-9) << c << " column " << j;
      EXPECT_NEAR(got.y, want.y, 1e-9) << c << " column " << j;
      EXPECT_NEAR(got.z, want.z, 1e-9) << c << " column " << j;
    }
    const trMatrix& point = rot.UpdateMatrix(3);
    for (const TPt3d p : {TPt3d{10, 0, 0}, TPt3d{3, -4, 7}}) {
      TPt3d at0 = p, got = p;
      TransformPos(at0, point0);
      TransformPos(got, point);
      const TPt3d want = Turn(at0, k, -c);
      EXPECT_NEAR(got.x, want.x, 1e-9) << c << " point " << p.x;
      EXPECT_NEAR(got.y, want.y, 1e-9) << c << " point " << p.x;
      EXPECT_NEAR(got.z, want.z, 1e-9) << c << " point " << p.x;
    }
  }
}
