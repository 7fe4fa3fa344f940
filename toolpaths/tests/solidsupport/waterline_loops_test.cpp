// Waterline loops: the crossings of a profile with the levels, the walk of NextCrossing in its
// four directions and the loops TraceLevelLoops links over small hand-made grids (a square, a
// square with a hole, two squares), the move classes WriteLoopShape gives, the inset of the end
// scan lines and the pairing of section points.
//
// The grids are built from a clear area made of rectangles: every line's clear stretches are
// cut exactly where it leaves the rectangles, so the traced loops can be held against the
// rectangles themselves (every vertex on their boundary; the enclosed area by the shoelace
// formula against the rectangle area less the corners the grid cannot see).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/waterline_loops.h"
#include "toolpaths/surfacepasses/plane_paths.h"

namespace {

struct Rect {
  double x0, y0, x1, y1;
};

// The clear stretches of a line through the union of disjoint rectangles, as (high, low) pairs
// ordered from the high end down (the lines run towards -X and -Y).
std::vector<std::pair<double, double>> Stretches(const std::vector<Rect>& rects, bool horizontal, double c) {
  std::vector<std::pair<double, double>> out;
  for (const Rect& r : rects) {
    if (horizontal && c > r.y0 && c < r.y1) out.push_back({r.x1, r.x0});
    if (!horizontal && c > r.x0 && c < r.x1) out.push_back({r.y1, r.y0});
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first > b.first; });
  return out;
}

// A grid of lines at 1, 2, ..., n in both directions over the clear area outer minus holes:
// the stretches of the outer rectangles cut by the holes.
struct Grid {
  ScanGrid grid{0, 0};
  LevelCrossings level;
  Grid(int n, const std::vector<Rect>& clear, const std::vector<Rect>& holes) : grid(n, n) {
    for (int i = 1; i <= n; ++i) {
      const double y = i;
      TArrayAppend(grid.us, 1, &y);
    }
    for (int i = n; i >= 1; --i) {
      const double x = i;
      TArrayAppend(grid.vs, 1, &x);
    }
    level.Init(n, n);
    for (int family = 1; family <= 2; ++family)
      for (int i = 0; i < n; ++i) {
        const bool horizontal = family == 1;
        const double c = horizontal ? grid.us[i] : grid.vs[i];
        auto runs = Stretches(clear, horizontal, c);
        const auto cuts = Stretches(holes, horizontal, c);
        std::vector<double> ends;  // high, low, high, low ...
        for (auto [hi, lo] : runs) {
          std::vector<double> pts{hi};
          for (auto [chi, clo] : cuts)
            if (chi < hi && clo > lo) pts.push_back(chi), pts.push_back(clo);
          pts.push_back(lo);
          ends.insert(ends.end(), pts.begin(), pts.end());
        }
        (horizontal ? level.start1 : level.start2)[i] = level.crossings.count;
        (horizontal ? level.count1 : level.count2)[i] = int32_t(ends.size());
        for (double t : ends) {
          Crossing x;
          x.x = horizontal ? t : c;
          x.y = horizontal ? c : t;
          x.cls = 1;
          TArrayAppend(level.crossings, 1, &x);
        }
      }
  }
  int32_t Index(int family, int line, int k) const {
    return (family == 1 ? level.start1 : level.start2)[line] + k;
  }
};

std::vector<TPt3d> ShapePoints(CPathRgn& region, int32_t shape) {
  std::vector<TPt3d> pts;
  const CPathShape& s = region.shapes()[size_t(shape)];
  for (int32_t i = s.first; i <= s.last; ++i) {
    CFeature f;
    region.path()->get(i, f);
    pts.push_back(f.start());
  }
  return pts;
}

double ShoelaceArea(const std::vector<TPt3d>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& q = p[(i + 1) % p.size()];
    a += p[i].x * q.y - q.x * p[i].y;
  }
  return std::fabs(a) / 2;
}

bool OnRectBoundary(const TPt3d& p, const Rect& r) {
  const bool inX = p.x >= r.x0 - 1e-12 && p.x <= r.x1 + 1e-12, inY = p.y >= r.y0 - 1e-12 && p.y <= r.y1 + 1e-12;
  return (inY && (std::fabs(p.x - r.x0) < 1e-12 || std::fabs(p.x - r.x1) < 1e-12)) ||
         (inX && (std::fabs(p.y - r.y0) < 1e-12 || std::fabs(p.y - r.y1) < 1e-12));
}

class WaterlineLoops : public ::testing::Test {
 protected:
  void SetUp() override { SetLevelLift(0); }
  void TearDown() override { SetLevelLift(0); }
};

TEST_F(WaterlineLoops, NextCrossingTurnsInEachDirection) {
  Grid g(9, {{0.5, 0.5, 9.5, 9.5}}, {});
  // Line indices: family 1 at y = i + 1, family 2 at x = 9 - i.
  struct Case {
    int dir;
    Crossing p, q;
    int family, line, k;
    TPt3d wantP, wantQ;
  };
  const Case cases[] = {
      {0, {9, 0.5}, {9, 9.5}, 1, 0, 0, {9, 1, 0}, {9.5, 1, 0}},    // up the line x = 9 to y = 1
      {1, {5, 1}, {9.5, 1}, 2, 3, 1, {6, 0.5, 0}, {6, 1, 0}},      // right along y = 1 to x = 6
      {2, {6, 0.5}, {6, 5}, 1, 3, 1, {0.5, 4, 0}, {6, 4, 0}},      // down x = 6 from 5 to y = 4
      {3, {0.5, 4}, {6, 4}, 2, 4, 0, {5, 4, 0}, {5, 9.5, 0}},      // left along y = 4 to x = 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Crossing p = c.p, q = c.q;
    EXPECT_EQ(NextCrossing(g.grid, g.level, p, q, c.dir), g.Index(c.family, c.line, c.k));
    EXPECT_EQ(p.x, c.wantP.x);
    EXPECT_EQ(p.y, c.wantP.y);
    EXPECT_EQ(q.x, c.wantQ.x);
    EXPECT_EQ(q.y, c.wantQ.y);
  }
  // No line strictly inside the range: no turn, P and Q stay.
  Crossing p{9, 9}, q{9.5, 9};
  EXPECT_EQ(NextCrossing(g.grid, g.level, p, q, 1), -1);
  EXPECT_EQ(p.x, 9.0);
  p = {9, 9}, q = {9, 9.5};
  EXPECT_EQ(NextCrossing(g.grid, g.level, p, q, 0), -1);
}

struct LoopCase {
  const char* name;
  std::vector<Rect> clear, holes;
  std::vector<double> areas;  // sorted descending
};

TEST_F(WaterlineLoops, TracedLoopsFollowTheClearArea) {
  // Each loop runs through the crossings, so a corner of a rectangle is cut by the triangle
  // between its nearest crossings: 0.125 a corner here.
  const LoopCase cases[] = {
      {"square", {{0.5, 0.5, 9.5, 9.5}}, {}, {81 - 0.5}},
      {"square with a hole", {{0.5, 0.5, 9.5, 9.5}}, {{3.5, 3.5, 6.5, 6.5}}, {81 - 0.5, 9 - 0.5}},
      {"two squares", {{0.5, 0.5, 3.5, 3.5}, {5.5, 0.5, 8.5, 3.5}}, {}, {9 - 0.5, 9 - 0.5}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(9, c.clear, c.holes);
    CPathRgn region(0, -2.0);
    ASSERT_EQ(TraceLevelLoops(-2.0, false, g.grid, g.level, region, 2, false), 0);
    ASSERT_EQ(region.shape_count(), int32_t(c.areas.size()));
    std::vector<double> areas;
    for (int32_t s = 0; s < region.shape_count(); ++s) {
      const std::vector<TPt3d> pts = ShapePoints(region, s);
      for (const TPt3d& p : pts) {
        bool on = false;
        for (const Rect& r : c.clear) on = on || OnRectBoundary(p, r);
        for (const Rect& r : c.holes) on = on || OnRectBoundary(p, r);
        EXPECT_TRUE(on) << p.x << " " << p.y;
        EXPECT_EQ(p.z, -2.0);
      }
      areas.push_back(ShoelaceArea(pts));
    }
    std::sort(areas.rbegin(), areas.rend());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9) << i;
  }
}

TEST_F(WaterlineLoops, SkipOuterDropsTheFirstLoopOnly) {
  Grid g(9, {{0.5, 0.5, 3.5, 3.5}, {5.5, 0.5, 8.5, 3.5}}, {});
  CPathRgn region(0, 0.0);
  ASSERT_EQ(TraceLevelLoops(0, false, g.grid, g.level, region, 2, true), 0);
  EXPECT_EQ(region.shape_count(), 1);
}

TEST_F(WaterlineLoops, SmallLoopsAreDroppedAndDoNotCountAsFirst) {
  // A clear area crossed by one line each way gives a loop of 5 points; it is traced first
  // (the lines of constant X are walked from the highest X).
  const std::vector<Rect> clear{{7.5, 0.5, 8.5, 1.5}, {0.5, 0.5, 5.5, 3.5}};
  Grid g(9, clear, {});
  CPathRgn region(0, 0.0);
  ASSERT_EQ(TraceLevelLoops(0, false, g.grid, g.level, region, 2, false), 0);
  ASSERT_EQ(region.shape_count(), 1);
  EXPECT_NEAR(ShoelaceArea(ShapePoints(region, 0)), 15 - 0.5, 1e-9);
  // Skipping the outer loop skips the big one: the small one never counted.
  Grid h(9, clear, {});
  CPathRgn skipped(0, 0.0);
  ASSERT_EQ(TraceLevelLoops(0, false, h.grid, h.level, skipped, 2, true), 0);
  EXPECT_EQ(skipped.shape_count(), 0);
}

TEST_F(WaterlineLoops, ALiftedLevelIsWrittenAtItsZ) {
  SetLevelLift(0.01);
  Grid g(9, {{0.5, 0.5, 9.5, 9.5}}, {});
  CPathRgn region(0, -1.0);
  ASSERT_EQ(TraceLevelLoops(-1.0 + 0.01, true, g.grid, g.level, region, 2, false), 0);
  ASSERT_EQ(region.shape_count(), 1);
  for (const TPt3d& p : ShapePoints(region, 0)) EXPECT_NEAR(p.z, -1.0, 1e-15);
}

TEST_F(WaterlineLoops, ProfileCrossingsAreHalfOpen) {
  // Heights along the line: wall down to 0 at 1 (a vertex on the level 0 on the way down), -1
  // at 2, 0 at 3 (one on the way up), 1 at 4, wall.
  TaggedPointList profile;
  const double wall = ProfileWallHeight();
  const ChainPoint pts[] = {{1, wall, 0, -1}, {1, 0, 0, -1}, {2, -1, 0, 1}, {3, 0, 0, 1}, {4, 1, 0, 1}, {4, wall, 0, -1}};
  for (const ChainPoint& p : pts) TArrayAppend(profile, 1, &p);
  ZLevelList levels;
  for (double z : {0.5, 0.0, -0.5}) {
    const ZLevel l{z, 0, 0};
    TArrayAppend(levels, 1, &l);
  }
  TArray<LevelCrossings> crossings;
  TArrayResize(crossings, 3, true);
  for (int32_t k = 0; k < 3; ++k) crossings[k].Init(2, 2);
  // A family-1 line at y = 5 from x0 = 10 running towards -X.
  ASSERT_EQ(ProfileCrossings(profile, 1, 1, 10, 5, -1, 0, levels, 0, 3, crossings), 0);
  struct Want {
    std::vector<double> xs;
  };
  const Want want[] = {{{10 - 1, 10 - 3.5}}, {{10 - 1, 10 - 3}}, {{10 - 1.5, 10 - 2.5}}};
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const LevelCrossings& l = crossings[k];
    ASSERT_EQ(l.count1[1], int32_t(want[k].xs.size()));
    EXPECT_EQ(l.count1[0], 0);
    for (size_t i = 0; i < want[k].xs.size(); ++i) {
      EXPECT_NEAR(l.crossings[l.start1[1] + int32_t(i)].x, want[k].xs[i], 1e-12);
      EXPECT_EQ(l.crossings[l.start1[1] + int32_t(i)].y, 5.0);
    }
  }
  // Each vertex on the level is crossed once; a crossing takes the class of the segment's end.
  EXPECT_EQ(crossings[1].crossings[crossings[1].start1[1] + 1].cls, 1);
  // A line running towards +X (from x0 = 0) keeps its crossings from the high end down too.
  ASSERT_EQ(ProfileCrossings(profile, 1, 0, 0, 7, 1, 0, levels, 0, 3, crossings), 0);
  const LevelCrossings& l = crossings[2];
  ASSERT_EQ(l.count1[0], 2);
  EXPECT_NEAR(l.crossings[l.start1[0]].x, 2.5, 1e-12);
  EXPECT_NEAR(l.crossings[l.start1[0] + 1].x, 1.5, 1e-12);
  EXPECT_EQ(l.crossings[l.start1[0]].y, 7.0);
}

TEST_F(WaterlineLoops, LoopShapeMoveClasses) {
  // A square loop whose points carry classes; type 1 marks lines off the drive faces with 4.
  struct Case {
    int32_t type;
    std::vector<int32_t> cls;  // of the 9 points (the last repeats the first)
    std::vector<int32_t> want;  // of the 8 lines
  };
  const Case cases[] = {
      // Only a line with neither end on the drive faces is off them.
      {1, {1, 1, 1, 1, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 4, 0, 0, 0}},
      // A drive run of 2 points between undefined ones becomes wall: every line touching it is
      // 4; a run of 3, and the run that ends the loop, stay on the faces.
      {1, {1, 1, 1, 0, 1, 1, 0, 1, 1}, {0, 0, 0, 4, 4, 4, 0, 0}},
      {3, {1, 0, -1, 1, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {2, {1, 0, -1, 1, 1, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Points around a square that the path buffer cannot merge (every corner turns).
  const double xy[9][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 3}, {0, 3}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TaggedPointList loop;
    for (int i = 0; i < 9; ++i) {
      const ChainPoint p{xy[i][0], xy[i][1], 0, c.cls[size_t(i)]};
      TArrayAppend(loop, 1, &p);
    }
    CPathRgn region(0, 0.0);
    WriteLoopShape(false, loop, region, c.type);
    ASSERT_EQ(region.shape_count(), 1);
    const CPathShape& s = region.shapes()[0];
    ASSERT_EQ(s.last - s.first + 1, 8);
    for (int32_t i = 0; i < 8; ++i) {
      CFeature f;
      region.path()->get(s.first + i, f);
      EXPECT_EQ(f.nibble(0), c.want[size_t(i)]) << i;
    }
  }
}

TEST_F(WaterlineLoops, InsetEndScanLinesMovesTheOuterLinesInward) {
  VSPathSet set;
  InitVSPathSet(&set, 1, 0.001, 0);
  // Family 0 (constant Y): lines at y = 0, 0 (a repeat), 1, 2 with a Z that rises by 1 a line.
  const double ys[] = {0, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    VSPlanePath* p = NewVSPlanePath(&set, 0, 1, 0.001);
    p->planePoint[1] = ys[i];
    p->planePoint[2] = ys[i];
    AppendPass(&set, set.count, p);
  }
  InsetEndScanLines(set, 0.5, 0);
  // d = 0.005 along +Y, dz = 2 (the origins' Z difference, not scaled).
  EXPECT_NEAR(set.passes[0]->planePoint[1], 0.005, 1e-15);
  EXPECT_NEAR(set.passes[1]->planePoint[1], 0.005, 1e-15);
  EXPECT_NEAR(set.passes[2]->planePoint[1], 1, 1e-15);
  EXPECT_NEAR(set.passes[3]->planePoint[1], 2 - 0.005, 1e-15);
  EXPECT_NEAR(set.passes[0]->planePoint[2], 2, 1e-15);
  EXPECT_NEAR(set.passes[3]->planePoint[2], 0, 1e-15);
  FreeVSPathSet(&set);
  // Lines at one place: the step along +X, Z untouched; a single line is left alone.
  VSPathSet same;
  InitVSPathSet(&same, 1, 0.001, 0);
  for (int i = 0; i < 2; ++i) AppendPass(&same, same.count, NewVSPlanePath(&same, 0, 1, 0.001));
  InsetEndScanLines(same, 1, 1);
  EXPECT_NEAR(same.passes[0]->planePoint[0], 0.01, 1e-15);
  EXPECT_NEAR(same.passes[1]->planePoint[0], -0.01, 1e-15);
  FreeVSPathSet(&same);
  VSPathSet one;
  InitVSPathSet(&one, 1, 0.001, 0);
  AppendPass(&one, 0, NewVSPlanePath(&one, 0, 1, 0.001));
  InsetEndScanLines(one, 1, 0);
  EXPECT_EQ(one.passes[0]->planePoint[0], 0.0);
  FreeVSPathSet(&one);
}

TEST_F(WaterlineLoops, SectionPointsPairWithoutReadingPastAnOddList) {
  PassChainList lists;
  TArrayResize(lists, 2, true);
  for (int i = 0; i < 3; ++i) lists[0].AddPoint(TPt3d{double(i), 1, 0}, 10 + i, false);
  for (int i = 0; i < 4; ++i) lists[1].AddPoint(TPt3d{double(i), 2, 0}, 20 + i, false);
  // The odd list's block is exactly its three points, so a read past it is caught.
  TArrayResize(lists[0], 3, true);
  std::vector<ScanSegment> segs;
  PairSectionPoints(lists, segs);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0].start.x, 0.0);
  EXPECT_EQ(segs[0].end.x, 1.0);
  EXPECT_EQ(segs[0].tag, 10);
  EXPECT_EQ(segs[1].start.y, 2.0);
  EXPECT_EQ(segs[1].tag, 20);
  EXPECT_EQ(segs[2].start.x, 2.0);
  EXPECT_EQ(segs[2].end.x, 3.0);
  EXPECT_EQ(segs[2].tag, 22);
}

}  // namespace
