// Points and normals carried between two CSs of one work piece. Oracle: the positions and normals
// worked out by hand from the CSs' axes and origins.
#include "geometry/point_normal_set.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"

namespace {
using namespace cstest;

class PointSets : public CSTest {};

// A CS from its axes (columns) and origin, written out.
trMatrix Axes(const TPt3d& x, const TPt3d& y, const TPt3d& z, const TPt3d& o) {
  trMatrix m;
  const TPt3d* cols[4] = {&x, &y, &z, &o};
  for (int c = 0; c < 4; ++c) {
    m.m[0][c] = cols[c]->x;
    m.m[1][c] = cols[c]->y;
    m.m[2][c] = cols[c]->z;
  }
  ClassifyMatrix(m);
  return m;
}

TEST_F(PointSets, PointsAndNormalsMoveFromOneCSIntoAnother) {
  // A: turned a quarter about Z and moved to (1, 2, 3); B: turned a quarter about X, moved to z 5.
  const int16_t a = NewCSFromMatrix(Axes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}), 1, "A");
  const int16_t b = NewCSFromMatrix(Axes({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 5}), 1, "B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // (1, 0, 0) of A is (1, 3, 3) in the part, (1, -2, -3) in B; (0, 2, -1) of A is (-1, 2, 2) in
  // the part, (-1, -3, -2) in B. A's Z is the part's Z, B's Y; A's X is the part's Y, B's -Z.
  const PointNormalSet inA{{{1, 0, 0}, {0, 2, -1}}, {{0, 0, 1}, {1, 0, 0}}};
  const PointNormalSet inB{{{1, -2, -3}, {-1, -3, -2}}, {{0, 1, 0}, {0, 0, -1}}};
  struct Case {
    const char* name;
    int16_t from, to;
    const PointNormalSet &start, &want;
  } cases[] = {
      {"A into B", a, b, inA, inB},
      {"B into A", b, a, inB, inA},
      {"one CS into itself", a, a, inA, inA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointNormalSet set = c.start;
    ASSERT_TRUE(TransformPointSetCSToCS(set, c.from, c.to));
    ASSERT_EQ(set.points.size(), c.want.points.size());
    ASSERT_EQ(set.normals.size(), c.want.normals.size());
    for (size_t i = 0; i < set.points.size(); ++i) ExpectNear(set.points[i], c.want.points[i], 1e-12);
    for (size_t i = 0; i < set.normals.size(); ++i) ExpectNear(set.normals[i], c.want.normals[i], 1e-12);
  }
}

}  // namespace
