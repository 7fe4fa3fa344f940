#include "toolpaths/surfacepasses/engine/drop_cutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolpaths/tests/surfacepasses/engine/drop_test_meshes.h"

namespace {

using namespace SurfEngine;
using namespace SurfEngineTest;

// The contact must lie on the cutter's lower surface, and the normal must be the cutter's own
// surface normal there wherever that is defined (on the corner), else straight up or the mesh
// facet's normal.
void ExpectContactOnCutter(const DropTool& tool, double x, double y, const DropContact& c) {
  EXPECT_NEAR(GapAbove(tool, x, y, c.height, c.point), 0, 1e-9)
      << "kind " << int(c.kind) << " at " << x << " " << y << " point " << c.point.x << " " << c.point.y
      << " " << c.point.z << " h " << c.height;
  EXPECT_NEAR(c.normal.length(), 1, 1e-12);
  EXPECT_GE(c.normal.z, 0);
  const double a = tool.FlatRadius();
  const double d = std::hypot(c.point.x - x, c.point.y - y);
  if (tool.cornerRadius > 0 && d > a + 1e-9) {
    const TPt3d ring{x + (c.point.x - x) / d * a, y + (c.point.y - y) / d * a, c.height};
    const TPt3d expect = (ring - c.point) * (1.0 / tool.cornerRadius);
    EXPECT_NEAR(c.normal.x, expect.x, 1e-9);
    EXPECT_NEAR(c.normal.y, expect.y, 1e-9);
    EXPECT_NEAR(c.normal.z, expect.z, 1e-9);
  }
}

struct ExactCase {
  std::string name;
  std::function<DropMesh()> mesh;
  DropTool tool;
  double x, y;
  ContactKind kind;
  double height;
};

TEST(DropCutter, ExactContactsOfTheClosedForms) {
  const double s125 = std::sqrt(1.25);
  const ExactCase cases[] = {
      {"plane flat", SlopedPlane, {1, 0}, 0, 0, ContactKind::kFacet, 0.5},
      {"plane ball", SlopedPlane, {1, 1}, 0, 0, ContactKind::kFacet, s125},
      {"plane bull", SlopedPlane, {1, 0.25}, 0, 0, ContactKind::kFacet, 0.375 + 0.25 * s125},
      {"roof ball", Roof, {1, 1}, 0.3, 0, ContactKind::kEdge, std::sqrt(0.91)},
      {"roof flat", Roof, {1, 0}, 0.3, 0, ContactKind::kEdge, 0},
      {"roof bull", Roof, {1, 0.25}, 0.3, 0, ContactKind::kEdge, 0.25},
      {"pyramid ball", Pyramid, {1, 1}, 0.6, 0, ContactKind::kVertex, 0.8},
      // Beyond the closed forms above: a ball whose axis passes off the ridge's plane by 0.3
      // meets the ridge at sqrt(1 - 0.09) whatever Y, and a flat off the plane's edge misses it.
      {"roof ball along ridge", Roof, {1, 1}, -0.3, 2.5, ContactKind::kEdge, std::sqrt(0.91)},
      {"plane flat past the edge", SlopedPlane, {1, 0}, 6.01, 0, ContactKind::kNone, 0},
      {"plane ball over the corner", SlopedPlane, {1, 1}, 5.3, 5.4, ContactKind::kVertex,
       2.5 + std::sqrt(0.75)},
      // A point rests on the facet right under it.
      {"plane point", SlopedPlane, {0, 0}, 1.3, -0.7, ContactKind::kFacet, 0.65},
      {"pyramid point", Pyramid, {0, 0}, 0.2, 0.5, ContactKind::kFacet, -5},
      {"pyramid point off the base", Pyramid, {0, 0}, 1.01, 0, ContactKind::kNone, 0},
  };
  for (const ExactCase& ec : cases) {
    SCOPED_TRACE(ec.name);
    const DropMesh mesh = ec.mesh();
    ASSERT_TRUE(mesh.IsValid());
    const DropIndex index(mesh);
    for (const DropContact& c : {Drop(mesh, ec.tool, ec.x, ec.y), index.Drop(ec.tool, ec.x, ec.y)}) {
      EXPECT_EQ(c.kind, ec.kind);
      if (ec.kind == ContactKind::kNone) continue;
      EXPECT_NEAR(c.height, ec.height, 1e-12);
      ExpectContactOnCutter(ec.tool, ec.x, ec.y, c);
    }
  }
}

// A point on the plan seam of two triangles, wherever the rounding of either triangle's side
// tests puts it, rests on one of them: it never falls through between them.
TEST(DropCutter, PointOnASeamRestsOnTheFacets) {
  struct Case {
    const char* name;
    DropMesh (*mesh)();
    TPt3d a, b;  // the seam in plan
    double (*z)(double x, double y);
  };
  const Case cases[] = {
      {"plane diagonal", SlopedPlane, {-5, -5, 0}, {5, 5, 0}, [](double x, double) { return 0.5 * x; }},
      {"roof diagonal", Roof, {0, -5, 0}, {5, 5, 0}, [](double x, double) { return -std::abs(x); }},
      {"pyramid ridge", Pyramid, {0, 0, 0}, {1, 1, 0}, [](double x, double) { return -10 * x; }},
  };
  const DropTool point{0, 0};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const DropMesh mesh = k.mesh();
    const DropIndex index(mesh);
    for (int i = 1; i < 1000; ++i) {
      const double t = i / 1000.0;
      const double x = k.a.x + t * (k.b.x - k.a.x), y = k.a.y + t * (k.b.y - k.a.y);
      for (const DropContact& c : {Drop(mesh, point, x, y), index.Drop(point, x, y)}) {
        ASSERT_TRUE(c.HasContact()) << x << " " << y;
        EXPECT_NEAR(c.height, k.z(x, y), 1e-12 * (1 + std::abs(k.z(x, y))));
        EXPECT_EQ(c.point.x, x);
        EXPECT_EQ(c.point.y, y);
      }
    }
  }
  // Seams whose ends lie on no grid, between triangles of z = 0.5 x + 0.25 y: worked from the
  // seam's two ends, some of the points along it come out outside both triangles by rounding.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-50, 50), unit(0, 1);
  auto p = [](double x, double y) { return TPt3d{x, y, 0.5 * x + 0.25 * y}; };
  for (int q = 0; q < 400; ++q) {
    const TPt3d a = p(pos(rng), pos(rng)), b = p(pos(rng), pos(rng));
    // The other two corners on either side of the seam.
    const TPt3d across{-(b.y - a.y), b.x - a.x, 0};
    const TPt3d mid = (a + b) * 0.5;
    const TPt3d c = p(mid.x + across.x, mid.y + across.y), d = p(mid.x - across.x, mid.y - across.y);
    DropMesh m;
    AddTriangle(m, a, b, c);
    AddTriangle(m, b, a, d);
    for (int i = 0; i < 25; ++i) {
      const double t = unit(rng);
      const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
      const DropContact contact = Drop(m, point, x, y);
      ASSERT_TRUE(contact.HasContact()) << "seam " << q << " at " << x << " " << y;
      EXPECT_NEAR(contact.height, 0.5 * x + 0.25 * y, 1e-12 * (1 + std::abs(x) + std::abs(y)));
    }
  }
}

TEST(DropCutter, FacetContactCarriesThePlaneNormal) {
  const DropMesh mesh = SlopedPlane();
  for (const DropTool& tool : {DropTool{1, 0}, DropTool{1, 1}, DropTool{1, 0.25}}) {
    const DropContact c = Drop(mesh, tool, 0, 0);
    ASSERT_EQ(c.kind, ContactKind::kFacet);
    const double k = 1 / std::sqrt(1.25);
    EXPECT_NEAR(c.normal.x, -0.5 * k, 1e-12);
    EXPECT_NEAR(c.normal.y, 0, 1e-12);
    EXPECT_NEAR(c.normal.z, k, 1e-12);
    EXPECT_NEAR(c.point.z, 0.5 * c.point.x, 1e-12);  // on the plane
  }
}

TEST(DropCutter, BallOnAFineSphereStaysWithinItsTessellation) {
  double sag = 0;
  const DropMesh mesh = SphereCap(10, 0.001, 0, &sag);
  ASSERT_LE(sag, 0.001);
  const DropIndex index(mesh);
  const DropTool ball{1, 1};
  // At 6 from the axis in several directions, since the facets differ around it.
  for (double ang : {0.0, 0.4, 1.3, 2.9, 4.4}) {
    const double x = 6 * std::cos(ang), y = 6 * std::sin(ang);
    const DropContact c = index.Drop(ball, x, y);
    ASSERT_TRUE(c.HasContact());
    EXPECT_LE(c.height, std::sqrt(85.0) + 1e-12);
    EXPECT_GE(c.height, std::sqrt(85.0) - 0.002);
    ExpectContactOnCutter(ball, x, y, c);
  }
}

TEST(DropCutter, NoContactWithoutATriangleUnderTheFootprint) {
  const DropMesh empty;
  const DropTool ball{2, 2};
  EXPECT_FALSE(Drop(empty, ball, 0, 0).HasContact());
  EXPECT_FALSE(DropIndex(empty).Drop(ball, 0, 0).HasContact());
  // Inside the mesh's box but in a gap between its two triangles' footprints.
  DropMesh m;
  AddTriangle(m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddTriangle(m, {9, 9, 0}, {10, 9, 0}, {10, 10, 0});
  const DropIndex index(m, 0.5);
  EXPECT_FALSE(Drop(m, ball, 5, 5).HasContact());
  EXPECT_FALSE(index.Drop(ball, 5, 5).HasContact());
  EXPECT_TRUE(index.Drop(ball, 2.9, 0).HasContact());  // the footprint reaches (1, 0, 0)
}

TEST(DropCutter, InvalidMeshOrToolFindsNothing) {
  const DropMesh good = Pyramid();
  DropMesh badIndex = good, shortFaces = good, partial = good;
  badIndex.indices[4] = uint32_t(good.vertices.size());
  shortFaces.faces.pop_back();
  partial.indices.pop_back();
  for (const DropMesh* m : {&badIndex, &shortFaces, &partial}) {
    EXPECT_FALSE(m->IsValid());
    EXPECT_FALSE(Drop(*m, {1, 1}, 0.6, 0).HasContact());
    const DropIndex index(*m);
    EXPECT_FALSE(index.IsValid());
    EXPECT_FALSE(index.Drop({1, 1}, 0.6, 0).HasContact());
  }
  const DropIndex index(good);
  ASSERT_TRUE(index.IsValid());
  ASSERT_TRUE(index.Drop({1, 1}, 0.6, 0).HasContact());
  for (const DropTool& bad : {DropTool{NAN, 0}, DropTool{INFINITY, 0}, DropTool{-1, 0}, DropTool{0, 0.1},
                              DropTool{1, 1.5}, DropTool{1, -0.1}}) {
    EXPECT_FALSE(Drop(good, bad, 0.6, 0).HasContact());
    EXPECT_FALSE(index.Drop(bad, 0.6, 0).HasContact());
  }
}

// Indexed and brute force test the same triangles with the same arithmetic, so they agree to
// the bit; and each answer is a true resting place: touching at its contact point, with no
// point of the mesh inside the cutter.
class DropCutterRandom : public testing::TestWithParam<DropTool> {};

TEST_P(DropCutterRandom, IndexAgreesWithBruteForceOverARandomMesh) {
  const DropMesh mesh = RandomMesh(151);
  ASSERT_TRUE(mesh.IsValid());
  const DropTool tool = GetParam();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-2, 22), bary(0, 1);
  // Points on every triangle for the gouge check.
  std::vector<TPt3d> surface;
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const TPt3d& a = mesh.vertices[mesh.indices[3 * t]];
    const TPt3d& b = mesh.vertices[mesh.indices[3 * t + 1]];
    const TPt3d& c = mesh.vertices[mesh.indices[3 * t + 2]];
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; i + j <= 6; ++j) surface.push_back(a + (b - a) * (i / 6.0) + (c - a) * (j / 6.0));
  }
  {
    std::vector<std::pair<double, double>> points(10000);
    std::vector<DropContact> brute(points.size());
    int contacts = 0, kinds[4] = {};
    for (size_t k = 0; k < points.size(); ++k) {
      const double x = pos(rng), y = pos(rng);
      points[k] = {x, y};
      brute[k] = Drop(mesh, tool, x, y);
      if (!brute[k].HasContact()) continue;
      ++contacts;
      ++kinds[int(brute[k].kind)];
      if (k % 100 == 0) {
        ExpectContactOnCutter(tool, x, y, brute[k]);
        for (const TPt3d& p : surface) ASSERT_GE(GapAbove(tool, x, y, brute[k].height, p), -1e-9);
      }
    }
    EXPECT_GT(contacts, 6000);
    // Every kind of contact is exercised.
    EXPECT_GT(kinds[int(ContactKind::kFacet)], 100);
    EXPECT_GT(kinds[int(ContactKind::kEdge)], 100);
    EXPECT_GT(kinds[int(ContactKind::kVertex)], 100);
    for (double cell : {0.0, 0.37, 50.0}) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const DropIndex index(mesh, cell);
      for (size_t k = 0; k < points.size(); ++k) {
        const DropContact fast = index.Drop(tool, points[k].first, points[k].second);
        ASSERT_EQ(brute[k].kind, fast.kind) << points[k].first << " " << points[k].second;
        if (!fast.HasContact()) continue;
        ASSERT_EQ(brute[k].height, fast.height) << points[k].first << " " << points[k].second;
        ASSERT_EQ(brute[k].triangle, fast.triangle);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cutters, DropCutterRandom,
                         testing::Values(DropTool{1.5, 0}, DropTool{1.5, 1.5}, DropTool{1.5, 0.4}),
                         [](const testing::TestParamInfo<DropTool>& info) {
                           return std::string(info.param.cornerRadius == 0 ? "Flat"
                                              : info.param.cornerRadius == info.param.radius ? "Ball"
                                                                                          : "Bull");
                         });

}  // namespace
