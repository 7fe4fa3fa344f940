/*
 * Checks a polyhedral model built from one box of 3 by 4 by 4: how its points, edges and faces
 * refer to each other, its sections and outline at a height, and how its edges and faces are
 * sorted by a direction. A horizontal section of the upright box has the area 3 * 4 = 12, which
 * the loop tests rely on. Most results come back in arrays supplied by the caller.
 */
#include "tools/profiles/poly_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geometry/tarray.h"

namespace {

CBox3d Box() {
  CBox3d b;
  b.max = {4, 3, 2};
  b.min = {1, -1, -2};
  return b;
}

// Shoelace sum over the closed loop, with the modulo joining the last point to the first. The sign
// depends on the loop's direction, so the callers compare the absolute value.
double LoopArea(const TArray<TPt3d>& l) {
  double s = 0;
  for (int32_t i = 0; i < l.count; ++i) {
    const TPt3d& a = l[i];
    const TPt3d& b = l[(i + 1) % l.count];
    s += 0.5 * (a.x * b.y - b.x * a.y);
  }
  return s;
}

TEST(PolyModel, BoxTopologyIsClosed) {
  CPolyModel m;
  m.MakeBox(Box());
  ASSERT_EQ(m.points.count, 8);
  ASSERT_EQ(m.edges.count, 12);
  ASSERT_EQ(m.faces.count, 6);
  // The point index is a bit pattern: adding 4 moves to the smallest x, 2 to the smallest y and 1
  // to the smallest z, while index 0 is the largest corner.
  EXPECT_EQ(m.points[0].x, 4);
  EXPECT_EQ(m.points[4].x, 1);
  EXPECT_EQ(m.points[2].y, -1);
  EXPECT_EQ(m.points[1].z, -2);
  const double normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int32_t f = 0; f < 6; ++f) {
    const CPolyModel::Face& face = m.faces[f];
    EXPECT_EQ(face.normal.x, normals[f][0]);
    EXPECT_EQ(face.normal.z, normals[f][2]);
    ASSERT_EQ(face.fins.count, 4);
    // The fins run head to tail, and every corner lies on the face's plane.
    for (int32_t k = 0; k < 4; ++k) {
      const CPolyModel::Fin a = face.fins[k], b = face.fins[(k + 1) % 4];
      // A fin with sense true runs its edge from v1 to v2, otherwise from v2 to v1, so its end
      // must be read through the sense.
      const int32_t aEnd = a.sense ? m.edges[a.edge].v2 : m.edges[a.edge].v1;
      const int32_t bStart = b.sense ? m.edges[b.edge].v1 : m.edges[b.edge].v2;
      EXPECT_EQ(aEnd, bStart);
      EXPECT_TRUE(m.edges[a.edge].f1 == f || m.edges[a.edge].f2 == f);
    }
  }
  for (int32_t e = 0; e < 12; ++e) {
    // An edge changes one coordinate only, so the indices of its ends differ in exactly one bit.
    // Points 0 and 4, for example, differ along x.
    const int32_t d = m.edges[e].v1 ^ m.edges[e].v2;
    EXPECT_TRUE(d == 1 || d == 2 || d == 4);
    EXPECT_NE(m.edges[e].f1, m.edges[e].f2);
    EXPECT_GE(m.edges[e].f2, 0);
  }
  // The model's arrays name their grow step: they grow where a step of 0 would refuse.
  EXPECT_EQ(m.points.growth, kPolyModelStep);
  EXPECT_EQ(m.faces[0].fins.growth, kPolyModelStep);
  TArray<int32_t> around(kPolyModelStep);
  // The vertex is named through an edge and one of its ends, here v1 of edge 0. Three edges meet
  // at a box corner.
  m.EdgesAroundVertex(0, 0, around);
  EXPECT_EQ(around.count, 3);
  std::set<int32_t> verts;
  for (int32_t i = 0; i < around.count; ++i) {
    const CPolyModel::Edge& e = m.edges[around[i]];
    EXPECT_TRUE(e.v1 == m.edges[0].v1 || e.v2 == m.edges[0].v1);
    // The set holds edge indices, so a size of 3 shows that none is listed twice.
    verts.insert(around[i]);
  }
  EXPECT_EQ(verts.size(), 3u);
}

// A plane through a corner counts an edge at its lower end but not at its upper end. The section
// at the bottom, -2, therefore gives a loop and the one at the top, 2, gives none.
TEST(PolyModel, SectionsCountLowerEndsOnly) {
  CPolyModel m;
  m.MakeBox(Box());
  const struct {
    double z;
    int loops;
  } cases[] = {{0.5, 1}, {-2, 1}, {2, 0}, {5, 0}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    PolyLoopList loops(kPolyModelStep);
    EXPECT_EQ(m.SectionAtZ(c.z, loops), c.loops);
    if (c.loops == 0) continue;
    ASSERT_EQ(loops[0].count, 4);
    EXPECT_NEAR(std::fabs(LoopArea(loops[0])), 12, 1e-12);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(loops[0][i].z, c.z);
  }
  // A box turned 30 degrees about z and tilted 10 degrees about x: the section at the centre
  // height is the rectangle's area over the tilt's cosine.
  trMatrix rz, rx;
  const double a = M_PI / 6, t = M_PI / 18;
  // The class has to be set along with the entries, since a class of 0 stands for the identity.
  rz.cls = rx.cls = kMatOrient | kMatSkew;
  rz.m[0][0] = std::cos(a), rz.m[0][1] = -std::sin(a), rz.m[1][0] = std::sin(a), rz.m[1][1] = std::cos(a);
  rx.m[1][1] = std::cos(t), rx.m[1][2] = -std::sin(t), rx.m[2][1] = std::sin(t), rx.m[2][2] = std::cos(t);
  // The product is left in rx, which then moves both the model and the reference centre.
  ConcatMatrices(rx, rz);
  m.Transform(rx);
  for (int32_t f = 0; f < m.faces.count; ++f) {
    const TPt3d& n = m.faces[f].normal;
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1, 1e-12);
  }
  TPt3d centre{2.5, 1, 0};
  TransformPos(centre, rx);
  PolyLoopList loops(kPolyModelStep);
  ASSERT_EQ(m.SectionAtZ(centre.z, loops), 1);
  EXPECT_EQ(loops[0].count, 4);
  // Only the 10 degree tilt changes the area, 12 / cos(10 degrees) or about 12.19; the turn about
  // z has no effect on it.
  EXPECT_NEAR(std::fabs(LoopArea(loops[0])), 12 / std::cos(t), 1e-9);
}

TEST(PolyModel, OutlineAndDirections) {
  CPolyModel m;
  m.MakeBox(Box());
  // At the bottom and well below it the outline is the same and lies at the box's lowest height.
  for (double z : {-2.0, -5.0}) {
    PolyLoopList loops(kPolyModelStep);
    ASSERT_EQ(m.OutlineAboveZ(z, loops), 1);
    ASSERT_EQ(loops[0].count, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(loops[0][i].z, -2);
    EXPECT_NEAR(std::fabs(LoopArea(loops[0])), 12, 1e-12);
  }
  TArray<int32_t> both(kPolyModelStep), none(kPolyModelStep), one(kPolyModelStep);
  // Side faces are perpendicular to the direction and count with the top face. The bottom's four
  // edges thus have one face on either side of the split, and the other eight have both faces on
  // the same side.
  m.ClassifyEdges({0, 0, -1}, &both, &none, &one);
  EXPECT_EQ(both.count, 8);
  EXPECT_EQ(none.count, 0);
  ASSERT_EQ(one.count, 4);
  for (int32_t i = 0; i < one.count; ++i) {
    EXPECT_EQ(m.points[m.edges[one[i]].v1].z, -2);
    EXPECT_EQ(m.points[m.edges[one[i]].v2].z, -2);
  }
  m.ClassifyEdges({0, 0, -1}, nullptr, nullptr, nullptr);  // absent lists are skipped
  TArray<int32_t> first(kPolyModelStep), second(kPolyModelStep);
  m.SplitFacesByDirection({0, 0, -1}, &first, &second);
  EXPECT_EQ(first.count, 5);
  ASSERT_EQ(second.count, 1);
  EXPECT_EQ(second[0], 5);
  // The list is appended to, not cleared: it still holds face 5 and gains one more.
  m.SplitFacesByDirection({1, 0, 0}, nullptr, &second);
  EXPECT_EQ(second.count, 2);
  // The division goes component by component: 6 / 2 = 3 and -9 / 3 = -3.
  const TPt3d p = DividePoint(PointFromInts(6, -9), {2, 3, 1});
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, -3);
}

}  // namespace
