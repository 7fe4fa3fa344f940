#include "toolpaths/surfacepasses/engine/drop_cutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <optional>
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

// A flat cutter of radius 0.5 over (87.1, 74.7) with the vertex A (87.5, 75, 1) on its rim: in
// doubles A comes out a few units of rounding beyond R, and the edge AC's rim crossing at its
// end is left to A. The cutter rests on A, not 0.9975 down inside the triangle.
TEST(DropCutter, AFlatCutterRestsOnAVertexOnItsRim) {
  DropMesh mesh;
  AddTriangle(mesh, {87.5, 75, 1}, {86.5, 75, 0}, {87.5, 74, 0});
  const double dx = 87.5 - 87.1, dy = 75 - 74.7;
  ASSERT_GT(dx * dx + dy * dy, 0.25);  // the case the slack is for
  const DropIndex index(mesh);
  for (const DropTool& tool : {DropTool{0.5, 0}, DropTool{0.5, 0.5}, DropTool{0.5, 0.2}}) {
    SCOPED_TRACE(tool.cornerRadius);
    for (const DropContact& c : {Drop(mesh, tool, 87.1, 74.7), index.Drop(tool, 87.1, 74.7)}) {
      ASSERT_TRUE(c.HasContact());
      if (tool.cornerRadius == 0) {
        EXPECT_EQ(c.kind, ContactKind::kVertex);
        EXPECT_NEAR(c.height, 1.0, 1e-12);
      }
      // The rim of a rounded cutter is at its corner centre's height: A gives 1 there too, and
      // nothing of the triangle inside the footprint may rise above the lower surface.
      EXPECT_GE(c.height, 1.0 - 1e-9);
    }
  }
  // An edge whose end lies on the rim, with the other end far outside: the clip of the edge to
  // the footprint is that end alone.
  DropMesh sliver;
  AddTriangle(sliver, {87.5, 75, 1}, {95, 75, 0}, {95, 75.001, 0});
  EXPECT_NEAR(Drop(sliver, {0.5, 0}, 87.1, 74.7).height, 1.0, 1e-12);
}

// The drop against an oracle that shares nothing with the engine: every triangle near the
// cutter sampled densely (its vertices and edges among the samples), each sample under the
// footprint asking for the corner-centre height at which the cutter's lower surface just
// reaches it. The answer is never below the highest demand, and above it by no more than the
// sampling can miss. The mesh: hills over a 0.5 grid, the raster on 0.1, so that some grid
// vertices lie exactly on the rim of a cutter of radius 0.5 (0.3 and 0.4 off its axis).
TEST(DropCutter, NoRasterPointIsAnsweredBelowTheSampledMesh) {
  DropMesh mesh;
  const int n = 41;  // 20 x 20 mm, 3,200 triangles
  const double step = 0.5, amp = 2, wave = 2.5;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = step * i, y = step * j;
      mesh.vertices.push_back({x, y, amp * std::sin(x / wave) * std::cos(y / wave)});
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
      mesh.faces.insert(mesh.faces.end(), {0, 0});
    }
  ASSERT_TRUE(mesh.IsValid());
  const DropIndex index(mesh);
  // Sample points of every triangle, barycentric on a grid of k steps.
  const int k = 40;
  std::vector<TPt3d> samples;
  std::vector<double> boxes;  // per triangle: min x, max x, min y, max y
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const TPt3d& a = mesh.vertices[mesh.indices[3 * t]];
    const TPt3d& b = mesh.vertices[mesh.indices[3 * t + 1]];
    const TPt3d& c = mesh.vertices[mesh.indices[3 * t + 2]];
    for (int i = 0; i <= k; ++i)
      for (int j = 0; i + j <= k; ++j) {
        const double u = double(i) / k, v = double(j) / k;
        samples.push_back({a.x + u * (b.x - a.x) + v * (c.x - a.x), a.y + u * (b.y - a.y) + v * (c.y - a.y),
                           a.z + u * (b.z - a.z) + v * (c.z - a.z)});
      }
    boxes.insert(boxes.end(), {std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                               std::max({a.y, b.y, c.y})});
  }
  const size_t perTri = size_t(k + 1) * (k + 2) / 2;
  // The steepest the mesh rises (its triangles' plane slopes), to bound what the samples miss.
  double slope = 0;
  for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const TPt3d& a = mesh.vertices[mesh.indices[3 * t]];
    const TPt3d nrm = Cross(mesh.vertices[mesh.indices[3 * t + 1]] - a, mesh.vertices[mesh.indices[3 * t + 2]] - a);
    slope = std::max(slope, std::hypot(nrm.x, nrm.y) / std::abs(nrm.z));
  }
  const double sampleStep = step * std::sqrt(2.0) / k;
  for (const DropTool& tool : {DropTool{0.5, 0}, DropTool{0.5, 0.5}, DropTool{0.5, 0.2}}) {
    SCOPED_TRACE(tool.cornerRadius);
    const double R = tool.radius, r = tool.cornerRadius, a = tool.FlatRadius();
    // Every point of a triangle lies within a sample step of a sample, and where the top is on
    // the rim the demand falls off from it no faster than the mesh's slope (elsewhere the top
    // is a smooth maximum, missed by far less): the highest demand is within that of the top.
    const double near = 2 * slope * sampleStep + 1e-9;
    // A raster, and points with a grid vertex on the rim straight uphill from the axis, where
    // that vertex is what the flat cutter rests on; in doubles about half of them lie a few
    // units of rounding beyond R.
    std::vector<std::pair<double, double>> points;
    for (int j = 0; j <= 20; ++j)
      for (int i = 0; i <= 20; ++i) points.push_back({5 + 0.1 * i, 6 + 0.1 * j});
    for (int j = 10; j < 24; ++j)
      for (int i = 10; i < 24; ++i) {
        const double vx = step * i, vy = step * j;
        const double gx = amp / wave * std::cos(vx / wave) * std::cos(vy / wave);
        const double gy = -amp / wave * std::sin(vx / wave) * std::sin(vy / wave);
        const double g = std::hypot(gx, gy);
        if (g > 0.05) points.push_back({vx - R * gx / g, vy - R * gy / g});
      }
    double worstBelow = 0, worstAbove = 0;
    for (const auto& [x, y] : points) {
      double demand = -INFINITY;
      for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const double* b = &boxes[4 * t];
        if (b[1] < x - R || b[0] > x + R || b[3] < y - R || b[2] > y + R) continue;
        for (size_t q = t * perTri; q < (t + 1) * perTri; ++q) {
          const TPt3d& p = samples[q];
          const double d = std::hypot(p.x - x, p.y - y);
          if (d > R) continue;
          // The lower surface is flat out to a and rises round the corner beyond it.
          const double lift = d <= a ? 0 : r - std::sqrt(std::max(0.0, r * r - (d - a) * (d - a)));
          demand = std::max(demand, p.z + r - lift);
        }
      }
      ASSERT_GT(demand, -INFINITY);
      for (const DropContact& c : {index.Drop(tool, x, y), Drop(mesh, tool, x, y)}) {
        ASSERT_TRUE(c.HasContact());
        worstBelow = std::max(worstBelow, demand - c.height);
        worstAbove = std::max(worstAbove, c.height - demand);
        EXPECT_GE(c.height, demand - 1e-9) << x << ", " << y;
      }
    }
    RecordProperty(r == 0 ? "flat_above_um" : r == R ? "ball_above_um" : "bull_above_um", int(1e6 * worstAbove));
    EXPECT_LE(worstBelow, 1e-9);
    EXPECT_LE(worstAbove, near) << "sampling step " << sampleStep << ", slope " << slope;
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

// Hills on a grid (float coordinates, as an STL file holds them) with a steep wall across them,
// a vertical sliver on it and one large triangle over a corner: buckets of every fill, planes
// from level to vertical.
DropMesh HillsWithAWall() {
  DropMesh m;
  const int n = 41;
  auto at = [](int i, int j) {
    const float x = float(20.0 * i / 40), y = float(20.0 * j / 40);
    return TPt3d{x, y, float(2 * std::sin(x / 3.0) * std::cos(y / 4.0))};
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m.vertices.push_back(at(i, j));
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
      m.faces.insert(m.faces.end(), {0, 0});
    }
  AddTriangle(m, {10, 2, -1}, {10.05, 18, -1}, {10, 18, 3.5}, 1);
  AddTriangle(m, {10, 2, -1}, {10.05, 18, -1}, {10.02, 10, 3.2}, 1);
  AddTriangle(m, {12, 6, -3}, {12, 6, 2.8}, {12.0000001, 6.5, 0}, 1);
  AddTriangle(m, {-2, -2, 1.2}, {9, -2, 0.4}, {-2, 9, 2.1}, 2);
  return m;
}

// Over a raster of the mesh and around it, the index gives every cutter exactly the brute
// force's contact: the same kind, triangle, height, point and normal.
TEST(DropCutter, IndexEqualsBruteForceOverARasterForEveryCutter) {
  const DropMesh mesh = HillsWithAWall();
  ASSERT_TRUE(mesh.IsValid());
  const DropIndex index(mesh);
  const DropTool tools[] = {{1.5, 0}, {1.5, 1.5}, {1.5, 0.4}, {0, 0}, {0.2, 0.05}};
  for (const DropTool& tool : tools) {
    SCOPED_TRACE("R " + std::to_string(tool.radius) + " r " + std::to_string(tool.cornerRadius));
    int contacts = 0;
    for (int j = 0; j < 36; ++j)
      for (int i = 0; i < 36; ++i) {
        const double x = -3 + 26.0 * (i + 0.37) / 36, y = -3 + 26.0 * (j + 0.61) / 36;
        const DropContact slow = Drop(mesh, tool, x, y);
        const DropContact fast = index.Drop(tool, x, y);
        ASSERT_EQ(slow.kind, fast.kind) << x << " " << y;
        if (!slow.HasContact()) continue;
        ++contacts;
        ASSERT_EQ(slow.height, fast.height) << x << " " << y;
        ASSERT_EQ(slow.triangle, fast.triangle) << x << " " << y;
        ASSERT_EQ(slow.point.x, fast.point.x);
        ASSERT_EQ(slow.point.y, fast.point.y);
        ASSERT_EQ(slow.point.z, fast.point.z);
        ASSERT_EQ(slow.normal.x, fast.normal.x);
        ASSERT_EQ(slow.normal.y, fast.normal.y);
        ASSERT_EQ(slow.normal.z, fast.normal.z);
      }
    EXPECT_GT(contacts, 800);  // the raster reaches past the mesh on every side
  }
}

void ExpectSameContact(const DropContact& want, const DropContact& got) {
  ASSERT_EQ(want.kind, got.kind);
  if (!want.HasContact()) return;
  ASSERT_EQ(want.height, got.height);
  ASSERT_EQ(want.triangle, got.triangle);
  ASSERT_EQ(want.point.x, got.point.x);
  ASSERT_EQ(want.point.y, got.point.y);
  ASSERT_EQ(want.point.z, got.point.z);
  ASSERT_EQ(want.normal.x, got.normal.x);
  ASSERT_EQ(want.normal.y, got.normal.y);
  ASSERT_EQ(want.normal.z, got.normal.z);
}

// Each thread starts a drop from the triangle its last drop rested on. That may speed a drop up
// but never change it: in raster order, backwards, shuffled with drops through another index in
// between, and through a new index built where an old one stood (whose last triangle may not
// exist in the new mesh), every answer is the brute force's.
TEST(DropCutter, AnswersDoNotDependOnTheDropsBefore) {
  const DropMesh mesh = HillsWithAWall();
  const DropMesh small = Pyramid();
  const DropIndex index(mesh), other(small);
  std::vector<std::pair<double, double>> points;
  for (int j = 0; j < 24; ++j)
    for (int i = 0; i < 24; ++i) points.push_back({-3 + 26.0 * (i + 0.43) / 24, -3 + 26.0 * (j + 0.29) / 24});
  std::vector<size_t> order(points.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::vector<size_t> backwards(order.rbegin(), order.rend()), shuffled = order;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(211));
  for (const DropTool& tool : {DropTool{1.5, 0.4}, DropTool{1.5, 1.5}, DropTool{1.5, 0}}) {
    SCOPED_TRACE("R " + std::to_string(tool.radius) + " r " + std::to_string(tool.cornerRadius));
    std::vector<DropContact> want;
    for (const auto& [x, y] : points) want.push_back(Drop(mesh, tool, x, y));
    for (const std::vector<size_t>* pass : {&order, &backwards, &shuffled}) {
      const bool interleave = pass == &shuffled;
      for (size_t k : *pass) {
        ExpectSameContact(want[k], index.Drop(tool, points[k].first, points[k].second));
        if (interleave) {
          const double x = 0.7 * std::cos(double(k)), y = 0.7 * std::sin(double(k));
          ExpectSameContact(Drop(small, tool, x, y), other.Drop(tool, x, y));
        }
      }
    }
  }
  // The big mesh's last triangle lies past the end of the small one's list; the small one's
  // last triangle is another triangle of the big one.
  std::optional<DropIndex> reused;
  const DropTool bull{1.5, 0.4};
  for (int round = 0; round < 4; ++round) {
    const DropMesh& m = round % 2 == 0 ? mesh : small;
    reused.reset();
    reused.emplace(m);
    const double x = round % 2 == 0 ? 18.2 : 0.3, y = round % 2 == 0 ? 17.9 : -0.2;
    const DropContact c = reused->Drop(bull, x, y);
    ASSERT_TRUE(c.HasContact());
    ExpectSameContact(Drop(m, bull, x, y), c);
  }
}

// Dropping a raster over several threads gives each point the single drop's answer, in its place.
TEST(DropCutter, ThreadedRasterEqualsTheSingleThreadedOne) {
  const DropMesh mesh = HillsWithAWall();
  const DropIndex index(mesh);
  std::vector<std::pair<double, double>> points;
  for (int j = 0; j < 45; ++j)
    for (int i = 0; i < 45; ++i) points.push_back({-3 + 26.0 * (i + 0.5) / 45, -3 + 26.0 * (j + 0.5) / 45});
  for (const DropTool& tool : {DropTool{1.5, 0}, DropTool{1.5, 1.5}, DropTool{1.5, 0.4}}) {
    std::vector<DropContact> single;
    for (const auto& [x, y] : points) single.push_back(index.Drop(tool, x, y));
    for (unsigned threads : {1u, 3u, 8u, 0u}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      std::vector<DropContact> many{DropContact{}};
      index.DropMany(tool, points, many, threads);
      ASSERT_EQ(many.size(), points.size());
      for (size_t k = 0; k < points.size(); ++k) {
        ASSERT_EQ(many[k].kind, single[k].kind) << k;
        ASSERT_EQ(many[k].height, single[k].height) << k;
        ASSERT_EQ(many[k].triangle, single[k].triangle) << k;
        ASSERT_EQ(many[k].point.x, single[k].point.x) << k;
        ASSERT_EQ(many[k].point.y, single[k].point.y) << k;
      }
    }
  }
  std::vector<DropContact> none{DropContact{}};
  index.DropMany({1, 0}, {}, none, 4);
  EXPECT_TRUE(none.empty());
}

// The points are handed out in chunks that shrink towards the end of the list: whatever the
// count against the chunks and the threads, every point gets its own drop, in its place.
TEST(DropCutter, EveryPointOfAListIsDroppedInItsPlaceWhateverItsLength) {
  const DropMesh mesh = HillsWithAWall();
  const DropIndex index(mesh);
  const DropTool tool{1.5, 0.4};
  for (size_t count : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(257), size_t(1001)}) {
    std::vector<std::pair<double, double>> points;
    for (size_t k = 0; k < count; ++k) {
      const double t = (k + 0.5) / double(count);
      points.push_back({0.5 + 19 * t, 19.5 - 19 * t * t});
    }
    for (unsigned threads : {2u, 8u, 15u}) {
      SCOPED_TRACE(std::to_string(count) + " points, " + std::to_string(threads) + " threads");
      std::vector<DropContact> many;
      index.DropMany(tool, points, many, threads);
      ASSERT_EQ(many.size(), count);
      for (size_t k = 0; k < count; ++k) {
        const DropContact one = index.Drop(tool, points[k].first, points[k].second);
        ASSERT_TRUE(one.HasContact()) << k;
        ASSERT_EQ(many[k].kind, one.kind) << k;
        ASSERT_EQ(many[k].height, one.height) << k;
        ASSERT_EQ(many[k].triangle, one.triangle) << k;
      }
    }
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
