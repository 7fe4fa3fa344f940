// The raster strategy on small meshes: every cutting point against the brute-force drop, the
// passes against the containment's own geometry, the stepover and the zig-zag order.
#include "toolpaths/adv3d/engine/adv3d_raster.h"
#include "toolpaths/tests/adv3d_engine/adv3d_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Adv3DEngine;
using namespace adv3dengine;

namespace {

// The four corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1, and the first
// corner is not repeated at the end. Outer loops and islands are built the same way round, so only
// the list they are put in tells them apart.
Loop Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Distance across the passes and along them for an angle.
struct Frame {
  // d is the unit direction along a pass, and m is d turned a quarter turn to the left, so V stays
  // constant along a pass. At 90 degrees d is (0, 1) and m is (-1, 0) up to rounding: U reads y
  // and V reads -x, which puts V = -7 at x = 7.
  XY d, m;
  explicit Frame(double deg) {
    const double a = deg * M_PI / 180;
    d = {std::cos(a), std::sin(a)};
    m = {-d.y, d.x};
  }
  double U(const TPt3d& p) const { return p.x * d.x + p.y * d.y; }
  double V(const TPt3d& p) const { return p.x * m.x + p.y * m.y; }
};

// The reference drop takes the mesh itself while RasterCuts takes the index, so a triangle missed
// through the index shows up as a height difference.
TEST(Adv3DRaster, NoCuttingPointGougesAndNoneFloatsAboveTheBruteForceDrop) {
  const SurfEngine::DropMesh mesh = DomeMesh(10, 14);
  const SurfEngine::DropIndex index(mesh);
  ASSERT_TRUE(index.IsValid());
  const struct {
    SurfEngine::DropTool tool;
    double angle;
  } cases[] = {{{3, 0}, 0}, {{3, 3}, 0}, {{3, 1}, 0}, {{2, 2}, 30}, {{2.5, 1}, 90}, {{1, 0}, 135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.tool.radius << " r " << c.tool.cornerRadius
                                    << " angle " << c.angle);
    Containment region;
    region.outer = {Rect(-8, -8, 8, 8)};
    RasterParams p;
    p.stepover = 2;
    p.angleDeg = c.angle;
    p.tolerance = 0.01;
    std::vector<RasterCut> cuts;
    ASSERT_TRUE(RasterCuts(index, c.tool, region, p, cuts));
    ASSERT_FALSE(cuts.empty());
    size_t points = 0;
    for (const RasterCut& cut : cuts) {
      for (size_t i = 0; i < cut.points.size(); ++i) {
        const TPt3d& q = cut.points[i];
        const SurfEngine::DropContact exact = SurfEngine::Drop(mesh, c.tool, q.x, q.y);
        ASSERT_TRUE(exact.HasContact());
        // The drop's height lies cornerRadius above the tool tip, while the cut points are tip
        // positions. With cornerRadius 0 the two are equal.
        const double tip = exact.height - c.tool.cornerRadius;
        EXPECT_NEAR(q.z, tip, 1e-9) << q.x << " " << q.y;
        ++points;
        if (i == 0) continue;
        // Between two points the straight move stays within the tolerance of the surface.
        const TPt3d& a = cut.points[i - 1];
        // Only the lower side is checked between points: a chord may pass above the surface, but
        // at its quarter points it may not dip more than the tolerance below the dropped height.
        for (double t : {0.25, 0.5, 0.75}) {
          const TPt3d mid{a.x + t * (q.x - a.x), a.y + t * (q.y - a.y), a.z + t * (q.z - a.z)};
          const double h = SurfEngine::Drop(mesh, c.tool, mid.x, mid.y).height - c.tool.cornerRadius;
          EXPECT_GE(mid.z, h - p.tolerance) << mid.x << " " << mid.y;
        }
      }
    }
    // Keeps the checks above from passing on a handful of points.
    EXPECT_GT(points, 20u);
  }
}

TEST(Adv3DRaster, PassesZigZagAtTheStepoverAndStayInsideTheOuterLessTheIsland) {
  const SurfEngine::DropMesh mesh = DomeMesh();
  const SurfEngine::DropIndex index(mesh);
  const SurfEngine::DropTool ball{2, 2};
  // At right angles the passes run parallel to the sides of both rectangles, so the length of each
  // pass follows from simple subtraction.
  for (const double angle : {0.0, 90.0}) {
    SCOPED_TRACE(angle);
    Containment region;
    region.outer = {Rect(-7, -6, 7, 6)};
    region.islands = {Rect(-2, -2, 2, 2)};
    RasterParams p;
    p.stepover = 1.3;  // no pass runs along an edge of the island
    p.angleDeg = angle;
    std::vector<RasterCut> cuts;
    ASSERT_TRUE(RasterCuts(index, ball, region, p, cuts));
    const Frame f(angle);
    // Across the passes the region spans [vmin, vmax]: passes at vmin + k * stepover.
    const double vmin = angle == 0 ? -6 : -7, vmax = angle == 0 ? 6 : 7;
    // The added one is the pass at vmin itself. At angle 0, 12 / 1.3 floors to 9, giving 10 passes
    // from -6 to 5.7; at 90, 14 / 1.3 floors to 10, giving 11 from -7 to 6.
    const int passes = int(std::floor((vmax - vmin) / p.stepover)) + 1;
    std::vector<double> cutLength(size_t(passes), 0.0);
    int lastPass = -1;
    for (const RasterCut& cut : cuts) {
      // Equal numbers are allowed because the island splits a pass into several cuts that share
      // one number.
      ASSERT_GE(cut.pass, lastPass);  // passes in order
      lastPass = cut.pass;
      // Must hold before the number is used as an index into cutLength.
      ASSERT_LT(cut.pass, passes);
      for (size_t i = 0; i < cut.points.size(); ++i) {
        const TPt3d& q = cut.points[i];
        EXPECT_NEAR(f.V(q), vmin + cut.pass * p.stepover, 1e-9);
        EXPECT_TRUE(q.x >= -7 - 1e-9 && q.x <= 7 + 1e-9 && q.y >= -6 - 1e-9 && q.y <= 6 + 1e-9);
        // The island is shrunk by 1e-9 on each side, so points on its border, where cuts end, are
        // accepted.
        EXPECT_FALSE(q.x > -2 + 1e-9 && q.x < 2 - 1e-9 && q.y > -2 + 1e-9 && q.y < 2 - 1e-9)
            << "inside the island: " << q.x << " " << q.y;
        if (i > 0) {
          // Even passes along the direction, odd ones against it.
          const double du = f.U(q) - f.U(cut.points[i - 1]);
          EXPECT_TRUE(cut.pass % 2 == 0 ? du > 0 : du < 0) << cut.pass;
        }
      }
      // Summed per pass, since a split pass arrives in pieces. End to end is the full length of a
      // piece because U runs strictly one way along it.
      cutLength[size_t(cut.pass)] += std::fabs(f.U(cut.points.back()) - f.U(cut.points.front()));
    }
    // The mesh covers the region, so each pass is cut over all of its inside length: the whole
    // width, less the island's where the pass crosses it.
    const double width = angle == 0 ? 14 : 12;
    for (int k = 0; k < passes; ++k) {
      const double v = vmin + k * p.stepover;
      // At angle 0, pass 3 at v = -2.1 misses the island and is 14 long; pass 4 at v = -0.8
      // crosses it and is 14 - 4 = 10.
      const double expected = width - (v > -2 && v < 2 ? 4 : 0);
      EXPECT_NEAR(cutLength[size_t(k)], expected, 1e-9) << "pass " << k;
    }
  }
}

TEST(Adv3DRaster, InsideIntervalsOfNestedLoopsAndLinesThroughVertices) {
  // Two separate outer loops, with both islands in the first, so one line can give up to four
  // intervals.
  Containment c;
  c.outer = {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)};
  c.islands = {Rect(2, 2, 4, 4), Rect(6, 2, 8, 4)};
  using V = std::vector<std::pair<double, double>>;
  const struct {
    double y;
    V expected;
  } cases[] = {
      {3, {{0, 2}, {4, 6}, {8, 10}, {20, 30}}},
      {5, {{0, 10}, {20, 30}}},
      {0, {{0, 10}, {20, 30}}},  // along the bottom edges: the vertices count once
      {2, {{0, 2}, {4, 6}, {8, 10}, {20, 30}}},
      {10, {}},
      {-1, {}},
  };
  // The line starts at x = 0 with a unit direction along x, so the interval ends are plain x
  // values. A loop owns its bottom edge but not its top one: y = 2 already leaves out the islands,
  // and y = 10 gives nothing.
  for (const auto& k : cases) EXPECT_EQ(InsideIntervals(c, {0, k.y}, {1, 0}), k.expected) << k.y;
}

TEST(Adv3DRaster, BadParametersCutNothingAndAStopEndsAfterThePassAsked) {
  const SurfEngine::DropMesh mesh = DomeMesh(10, 8);
  const SurfEngine::DropIndex index(mesh);
  Containment region;
  region.outer = {Rect(-5, -5, 5, 5)};
  const SurfEngine::DropTool ball{2, 2};
  // Each row spoils one input: stepover zero, negative or NaN, tolerance zero, angle infinite,
  // corner radius 2 over radius 1, no outer loop, and a stepover of 1e-9 that would need about
  // 1e10 passes over a width of 10.
  const struct {
    double stepover, tolerance, angle;
    SurfEngine::DropTool tool;
    bool outer;
  } bad[] = {{0, 0.01, 0, ball, true},      {-1, 0.01, 0, ball, true},
             {NAN, 0.01, 0, ball, true},    {1, 0, 0, ball, true},
             {1, 0.01, INFINITY, ball, true}, {1, 0.01, 0, {1, 2}, true},
             {1, 0.01, 0, ball, false},     {1e-9, 0.01, 0, ball, true}};
  for (const auto& b : bad) {
    Containment r = region;
    if (!b.outer) r.outer.clear();
    RasterParams p;
    p.stepover = b.stepover;
    p.tolerance = b.tolerance;
    p.angleDeg = b.angle;
    std::vector<RasterCut> cuts;
    EXPECT_FALSE(RasterCuts(index, b.tool, r, p, cuts)) << b.stepover << " " << b.tolerance;
    // A refused call must also leave the output empty, not just return false.
    EXPECT_TRUE(cuts.empty());
  }
  RasterParams p;
  p.stepover = 1;
  std::vector<RasterCut> cuts;
  bool stopped = false;
  int calls = 0;
  EXPECT_FALSE(RasterCuts(index, ball, region, p, cuts,
                          [&](int32_t done, int32_t total) {
                            ++calls;
                            // A region 10 across at stepover 1 has passes at both borders, hence
                            // 11 and not 10.
                            EXPECT_EQ(total, 11);
                            // The callback agrees after the first pass and refuses after the
                            // second, so it runs twice, and the cuts kept belong to passes 0 and
                            // 1.
                            return done < 2;
                          },
                          &stopped));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(calls, 2);
  ASSERT_FALSE(cuts.empty());
  for (const RasterCut& c : cuts) EXPECT_LT(c.pass, 2);
}

// Passes cut over several threads come out as those of one thread: the same cuts in the same
// order, point for point, and the progress in pass order.
TEST(Adv3DRaster, ThreadedPassesEqualTheSingleThreadedRun) {
  const SurfEngine::DropMesh mesh = DomeMesh(10, 14);
  const SurfEngine::DropIndex index(mesh);
  Containment region;
  region.outer = {Rect(-8, -8, 8, 8)};
  region.islands = {Rect(-2, -3, 1, 2)};
  for (const SurfEngine::DropTool& tool : {SurfEngine::DropTool{3, 0}, SurfEngine::DropTool{2, 2},
                                           SurfEngine::DropTool{2.5, 1}}) {
    RasterParams p;
    p.stepover = 0.7;
    p.angleDeg = 20;
    p.threads = 1;
    std::vector<RasterCut> single;
    ASSERT_TRUE(RasterCuts(index, tool, region, p, single));
    // Turned by 20 degrees, the 16 x 16 square spans about 20.5 across the passes, close to 30
    // passes at 0.7, so there is enough work to share out.
    ASSERT_GT(single.size(), 20u);
    for (unsigned threads : {3u, 0u}) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << " R " << tool.radius << " r "
                                      << tool.cornerRadius);
      p.threads = threads;
      std::vector<RasterCut> many;
      // Counts the callbacks: done has to come as 1, 2, 3 and so on without a gap or repeat,
      // however the threads finish. The counter has no lock, so the calls must not overlap.
      int32_t expect = 0;
      ASSERT_TRUE(RasterCuts(index, tool, region, p, many, [&](int32_t done, int32_t) {
        EXPECT_EQ(done, ++expect);
        return true;
      }));
      // The size checks here and below stop the test before an index could run past the shorter
      // list.
      ASSERT_EQ(many.size(), single.size());
      for (size_t i = 0; i < many.size(); ++i) {
        ASSERT_EQ(many[i].pass, single[i].pass);
        ASSERT_EQ(many[i].points.size(), single[i].points.size()) << i;
        for (size_t k = 0; k < many[i].points.size(); ++k) {
          // Coordinates are compared exactly, with no tolerance, so a pass must be computed by the
          // same arithmetic whichever thread cuts it.
          ASSERT_EQ(many[i].points[k].x, single[i].points[k].x);
          ASSERT_EQ(many[i].points[k].y, single[i].points[k].y);
          ASSERT_EQ(many[i].points[k].z, single[i].points[k].z);
        }
      }
    }
  }
}

}  // namespace
