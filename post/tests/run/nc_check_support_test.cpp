// The tests' reading of the interpreter's moves: points along feeds, arcs and helices at a step.
#include "post/tests/run/nc_check_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nccheck::Interpreted;
using nccheck::PointsAlongMoves;

Interpreted Canonical(std::vector<std::string> lines) {
  Interpreted r;
  r.status = 0;
  r.lines = std::move(lines);
  return r;
}

// A quarter turn each way about the origin, a helix of two turns, a line: every point where the
// motion puts it, the ends of each move among them, no two farther apart than the step.
TEST(InterpretedMoves, PointsLieOnEachMoveNoFartherApartThanTheStep) {
  const Interpreted run = Canonical({"N10 STRAIGHT_TRAVERSE(1.0000, 0.0000, 5.0000, 0.0000, 0.0000, 0.0000)",
                               "N20 ARC_FEED(0.0000, 1.0000, 0.0000, 0.0000, 1, 4.0000, 0.0000, 0.0000, 0.0000)",
                               "N30 ARC_FEED(1.0000, 0.0000, 0.0000, 0.0000, -1, 4.0000, 0.0000, 0.0000, 0.0000)",
                               "N40 ARC_FEED(1.0000, 0.0000, 0.0000, 0.0000, 2, 2.0000, 0.0000, 0.0000, 0.0000)",
                               "N50 STRAIGHT_FEED(3.0000, 0.0000, 2.0000, 0.0000, 0.0000, 0.0000)"});
  const double step = 0.01;
  const std::vector<TPt3d> pts = PointsAlongMoves(run, step);
  ASSERT_GT(pts.size(), 4 * 3.14 / step);
  // Up to the line at N50 every point is on the unit circle, in the first quadrant while the
  // quarter turns run (a quarter turn taken the long way round would leave it).
  double zPrev = 5;
  for (const TPt3d& p : pts) {
    if (p.x > 1 + 1e-9) break;
    EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-9) << p.x << ", " << p.y;
    EXPECT_LE(p.z, zPrev + 1e-12);
    zPrev = p.z;
    if (p.z >= 4) {
      EXPECT_GE(p.x, -1e-9) << p.y << ", " << p.z;
      EXPECT_GE(p.y, -1e-9) << p.x << ", " << p.z;
    }
  }
  for (size_t k = 1; k < pts.size(); ++k)
    EXPECT_LE(std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y, pts[k].z - pts[k - 1].z), step + 1e-12);
  // The helix: two whole turns down from 4 to 2, so it passes (-1, 0) at 3.5 and 2.5.
  int west = 0;
  for (const TPt3d& p : pts) west += std::hypot(p.x + 1, p.y) < step && p.z < 4;
  EXPECT_GE(west, 2);
  EXPECT_NEAR(pts.back().x, 3, 1e-12);
  EXPECT_NEAR(pts.back().z, 2, 1e-12);
  // The traverse only set where the first arc starts; asked for, it is sampled too.
  EXPECT_NEAR(pts.front().x, 1, 1e-12);
  EXPECT_NEAR(pts.front().z, 5, 1e-12);
  const Interpreted rapids = Canonical({"STRAIGHT_TRAVERSE(0.0000, 0.0000, 5.0000)", "STRAIGHT_TRAVERSE(1.0000, 0.0000, 5.0000)"});
  EXPECT_TRUE(PointsAlongMoves(rapids, 0.1).empty());
  EXPECT_EQ(PointsAlongMoves(rapids, 0.1, true).size(), 1u + 11u);
}

}  // namespace
