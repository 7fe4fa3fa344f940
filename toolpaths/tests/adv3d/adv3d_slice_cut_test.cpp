// The tessellation our engine's slice runs build from an STL file's triangles, as the slicing
// kernel reads it: welded corners, faces split at sharp edges, model edges between faces, twins
// that name each edge both ways and vertex normals pointing out of the solid.
#include "toolpaths/adv3d/engine/adv3d_slice_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "solids/bi/body_interface.h"

namespace {

using Adv3DEngine::SliceTriangle;

// The block [0, 40] x [0, 20] x [0, 10], two triangles a side, wound outward.
std::vector<SliceTriangle> Block() {
  const TPt3d c[8] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}, {0, 0, 10}, {40, 0, 10}, {40, 20, 10}, {0, 20, 10}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<SliceTriangle> t;
  for (const auto& q : quads) {
    t.push_back({c[q[0]], c[q[1]], c[q[2]]});
    t.push_back({c[q[0]], c[q[2]], c[q[3]]});
  }
  return t;
}

struct Tess {
  SBiTessNode* n = nullptr;
  ~Tess() { BiFreeTessel(n); }
};

void ExpectBlockTessellation(const std::vector<SliceTriangle>& block, double normalTol = 1e-12) {
  Tess t{Adv3DEngine::BuildSliceTessellation(block)};
  ASSERT_NE(t.n, nullptr);
  ASSERT_EQ(t.n->type, kBiTessVertices);
  ASSERT_NE(t.n->next, nullptr);
  ASSERT_EQ(t.n->next->type, kBiTessFacets);
  const SBiTessVertices& v = *t.n->vertices;
  const SBiTessFacets& f = *t.n->next->facets;
  ASSERT_EQ(f.count, 12);
  ASSERT_EQ(v.cornerCount, 36);
  // 8 corners, each on three faces, each face with normals of its own.
  EXPECT_EQ(v.count, 24);
  std::set<int32_t> faces(f.faces, f.faces + f.count), keys(f.edges.keys, f.edges.keys + f.edges.count);
  EXPECT_EQ(faces.size(), 6u);
  EXPECT_EQ(keys.size(), 12u);
  EXPECT_EQ(f.edges.count, 24);  // both sides of every model edge
  for (int32_t k : keys) EXPECT_EQ(faces.count(k), 0u) << k;
  for (int32_t c = 0; c < v.cornerCount; ++c) {
    EXPECT_EQ(f.corners[c], v.cornerVertex[c]);
    const int32_t w = v.cornerTwin[c];
    ASSERT_GE(w, 0) << c;
    EXPECT_EQ(v.cornerTwin[w], c);
    // A corner and its twin name one edge the two ways round.
    const double* a = v.positions + 3 * v.cornerVertex[c];
    const double* b = v.positions + 3 * v.cornerOther[w];
    EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << c;
  }
  // Every vertex normal is its face's outward normal: an axis pointing away from the middle.
  for (int32_t i = 0; i < v.count; ++i) {
    const double* p = v.positions + 3 * i;
    const double* n = v.normals + 3 * i;
    EXPECT_GT((p[0] - 20) * n[0] + (p[1] - 10) * n[1] + (p[2] - 5) * n[2], 0) << i;
    EXPECT_NEAR(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1, normalTol) << i;
  }
}

TEST(Adv3DSliceCut, ABlockGivesSixFacesTwelveModelEdgesAndOutwardNormals) { ExpectBlockTessellation(Block()); }

// The same corner written twice a little differently (as two faces' single-precision copies of
// it may be) is still one point.
TEST(Adv3DSliceCut, CornersWithinAWeldDistanceAreOnePoint) {
  std::vector<SliceTriangle> block = Block();
  for (size_t i = 0; i < block.size(); i += 2) block[i].a.x += block[i].a.x > 0 ? 5e-6 : -5e-6;
  // Faces whose kept corner moved tilt by no more than the move over the block's size.
  ExpectBlockTessellation(block, 1e-6);
}

TEST(Adv3DSliceCut, ABlockWoundInwardIsTurnedOut) {
  std::vector<SliceTriangle> block = Block();
  for (SliceTriangle& t : block) std::swap(t.b, t.c);
  ExpectBlockTessellation(block);
}

// A finely faceted cylinder's side is one smooth face whose vertex normals point along the radius.
TEST(Adv3DSliceCut, AFacetedCylinderSideIsOneSmoothFace) {
  const int n = 48;
  const double r = 10;
  std::vector<SliceTriangle> tris;
  auto at = [&](int i, double z) {
    return TPt3d{r * std::cos(2 * M_PI * (i % n) / n), r * std::sin(2 * M_PI * (i % n) / n), z};
  };
  for (int i = 0; i < n; ++i) {
    tris.push_back({at(i, 0), at(i + 1, 0), at(i + 1, 5)});
    tris.push_back({at(i, 0), at(i + 1, 5), at(i, 5)});
    tris.push_back({{0, 0, 5}, at(i, 5), at(i + 1, 5)});
    tris.push_back({{0, 0, 0}, at(i + 1, 0), at(i, 0)});
  }
  Tess t{Adv3DEngine::BuildSliceTessellation(tris)};
  ASSERT_NE(t.n, nullptr);
  const SBiTessVertices& v = *t.n->vertices;
  const SBiTessFacets& f = *t.n->next->facets;
  EXPECT_EQ(std::set<int32_t>(f.faces, f.faces + f.count).size(), 3u);
  // Two rings on the side, two on the caps, and the caps' centres.
  EXPECT_EQ(v.count, 4 * n + 2);
  for (int32_t i = 0; i < v.count; ++i) {
    const double* p = v.positions + 3 * i;
    const double* nn = v.normals + 3 * i;
    if (std::fabs(nn[2]) > 0.5) continue;  // a cap's
    EXPECT_NEAR(nn[0], p[0] / r, 1e-12) << i;
    EXPECT_NEAR(nn[1], p[1] / r, 1e-12) << i;
    EXPECT_NEAR(nn[2], 0, 1e-12) << i;
  }
}

TEST(Adv3DSliceCut, OnlySliversGiveNoTessellation) {
  EXPECT_EQ(Adv3DEngine::BuildSliceTessellation({}), nullptr);
  EXPECT_EQ(Adv3DEngine::BuildSliceTessellation({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}}),
            nullptr);
}

}  // namespace
