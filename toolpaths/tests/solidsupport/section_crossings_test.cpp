// Section lines across boundary chains: crossings at vertices and parallel segments, zig-zag and
// one-way passes over a convex chain and over one with a notch, a continuation onto a pair that
// was written already, an empty offset set, and a crossing buffer that cannot grow. Whole runs
// over a convex polygon are measured against Boost.Geometry's clipping of every section line.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/section_crossings.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/bg_rings.h"

namespace {

namespace bg = boost::geometry;
using bgtest::BPt;
using BLine = bg::model::linestring<BPt>;
using BMultiLine = bg::model::multi_linestring<BLine>;

struct XY {
  double x, y;
};

// A closed chain (last point repeats the first) in a C block, freed by the test.
struct Chain {
  BoundaryChain c;
  explicit Chain(const std::vector<XY>& pts) {
    c.count = int32_t(pts.size()) + 1;
    c.points = static_cast<BoundaryPoint*>(std::malloc(sizeof(BoundaryPoint) * size_t(c.count)));
    for (size_t i = 0; i < pts.size(); ++i) c.points[i] = {int32_t(100 + i), pts[i].x, pts[i].y, -2.0};
    c.points[pts.size()] = c.points[0];
  }
  ~Chain() { std::free(c.points); }
  Chain(const Chain&) = delete;
};

const std::vector<XY> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A square with a notch cut down from the top between x 4 and 6 to y 4.
const std::vector<XY> kNotch{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};

class SectionCrossings : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    SetSectionCrossingRealloc(nullptr);
    path_.close();
  }
  std::vector<CFeature> Elements() {
    std::vector<CFeature> v(size_t(path_.count()));
    for (int32_t i = 0; i < path_.count(); ++i) path_.get(i, v[size_t(i)]);
    return v;
  }
  CPath path_;
  PassChainList scan_;
};

std::vector<XY> Points(const TaggedPointList& l) {
  std::vector<XY> v;
  for (int32_t i = 0; i < l.count; ++i) v.push_back({l.data[i].x, l.data[i].y});
  return v;
}

void ExpectPoints(const std::vector<XY>& want, const TaggedPointList& got) {
  ASSERT_EQ(int32_t(want.size()), got.count);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(+want[i].x, +got.data[i].x, 1e-12) << i;
    EXPECT_NEAR(+want[i].y, +got.data[i].y, 1e-12) << i;
  }
}

// ---- Crossings of one line ----

struct VertexCase {
  const char* name;
  std::vector<XY> chain;
  double v;
  std::vector<XY> want;  // in along order (x ascending for u = (0, 1))
};

TEST_F(SectionCrossings, LineThroughVerticesAndAlongSegments) {
  const std::vector<VertexCase> cases{
      // The chain passes through the line at both side vertices: one crossing at each.
      {"diamond passes", {{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, 0, {{-5, 0}, {5, 0}}},
      // A maximum touching the line: both neighbours below, two crossings at the apex.
      {"apex touches", {{-5, -5}, {5, -5}, {0, 0}}, 0, {{0, 0}, {0, 0}}},
      // A minimum touching the line: both neighbours above, none.
      {"bottom touches", {{0, 0}, {5, 5}, {-5, 5}}, 0, {}},
      // The bottom edge lies on the line: parallel, and the ends belong to the rising sides'
      // other ends, so nothing crosses.
      {"bottom edge on line", kSquare, 0, {}},
      // The top edge lies on the line: the two sides end there, the edge itself never crosses.
      {"top edge on line", kSquare, 10, {{0, 10}, {10, 10}}},
      {"middle", kSquare, 2.5, {{0, 2.5}, {10, 2.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain ch(c.chain);
    SectionCrossingBuffer buf;
    ASSERT_EQ(buf.Init(), 0);
    ASSERT_EQ(ChainCrossings(1, &ch.c, {0, 0, 0}, {0, 1, 0}, c.v, buf), int32_t(c.want.size()));
    ASSERT_EQ(buf.count, int32_t(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(+buf.records[i].x, c.want[i].x, 1e-12);
      EXPECT_NEAR(+buf.records[i].y, c.want[i].y, 1e-12);
      EXPECT_EQ(+buf.records[i].z, -2.0);
    }
  }
}

TEST_F(SectionCrossings, CrossingRecordsCarryChainParameterAndNegatedTag) {
  Chain ch(kSquare);  // tags 100..103, point 4 repeats point 0 (tag 100)
  SectionCrossingBuffer buf;
  ASSERT_EQ(buf.Init(), 0);
  // The line y = 2.5 from origin (0, 1): u . (p - o) = y - 1 = 1.5.
  ASSERT_EQ(ChainCrossings(1, &ch.c, {0, 1, 0}, {0, 1, 0}, 1.5, buf), 2);
  // Along order: x = 0 first (segment 3 -> 4, from (0,10) down to (0,0)), then x = 10.
  EXPECT_DOUBLE_EQ(+buf.records[0].param, 3 + 0.75);
  EXPECT_EQ(+buf.records[0].tag, -100);
  EXPECT_DOUBLE_EQ(+buf.records[1].param, 1 + 0.25);
  EXPECT_EQ(+buf.records[1].tag, -102);
}

TEST_F(SectionCrossings, RotationStartsAtTheLowestPointAndStaysClosed) {
  Chain ch({{5, 5}, {10, 7}, {4, -3}, {1, 2}});
  RotateChainToMin(ch.c, {0, 1, 0});
  ASSERT_EQ(ch.c.count, 5);
  const std::vector<XY> want{{4, -3}, {1, 2}, {5, 5}, {10, 7}, {4, -3}};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(+ch.c.points[i].x, want[size_t(i)].x) << i;
    EXPECT_EQ(+ch.c.points[i].y, want[size_t(i)].y) << i;
  }
  // Afterwards the chain parameters count from the lowest point: the line y = 0 crosses the
  // rising side on segment 0 and the falling side on segment 3.
  SectionCrossingBuffer buf;
  ASSERT_EQ(buf.Init(), 0);
  ASSERT_EQ(ChainCrossings(1, &ch.c, {0, 0, 0}, {0, 1, 0}, 0, buf), 2);
  EXPECT_NEAR(+buf.records[0].x, 2.2, 1e-12);
  EXPECT_NEAR(+buf.records[0].param, 0.6, 1e-12);
  EXPECT_NEAR(+buf.records[1].x, 5.8, 1e-12);
  EXPECT_NEAR(+buf.records[1].param, 3.7, 1e-12);
}

// ---- Passes ----

TEST_F(SectionCrossings, ZigZagOverAConvexChainFollowsTheChainBetweenLines) {
  // A hexagon whose side vertices lie between the lines y = 2 and y = 6.
  Chain ch({{2, 0}, {8, 0}, {10, 4}, {8, 8}, {2, 8}, {0, 4}});
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {2, 6}, scan_, path_, true), 0);
  ASSERT_EQ(scan_.count, 1);
  ExpectPoints({{1, 2}, {9, 2}, {10, 4}, {9, 6}, {1, 6}}, scan_.data[0]);
  // Each point's tag names the LINE that ends at it; the first the LINE that starts at it.
  const std::vector<int32_t> tags{0, 0, 1, 2, 3};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(+scan_.data[0].data[i].tag, tags[size_t(i)]);
  const auto lines = Elements();
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(+lines[i].type, kFeatLine);
    EXPECT_NEAR(lines[i].start().x, +scan_.data[0].data[i].x, 1e-12);
    EXPECT_NEAR(lines[i].end().x, +scan_.data[0].data[i + 1].x, 1e-12);
    EXPECT_NEAR(lines[i].end().y, +scan_.data[0].data[i + 1].y, 1e-12);
  }
}

TEST_F(SectionCrossings, OneWayWritesEveryStretchAsItsOwnPassInLineOrder) {
  Chain ch({{2, 0}, {8, 0}, {10, 4}, {8, 8}, {2, 8}, {0, 4}});
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {2, 6}, scan_, path_, false), 0);
  ASSERT_EQ(scan_.count, 2);
  ExpectPoints({{1, 2}, {9, 2}}, scan_.data[0]);
  ExpectPoints({{1, 6}, {9, 6}}, scan_.data[1]);
  EXPECT_EQ(+scan_.data[1].data[0].tag, 1);
  EXPECT_EQ(+scan_.data[1].data[1].tag, 1);
  const auto lines = Elements();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].start().x, 1, 1e-12);  // increasing along the line
  EXPECT_NEAR(lines[1].end().x, 9, 1e-12);
}

TEST_F(SectionCrossings, ANotchSplitsThePassesIntoBranches) {
  Chain ch(kNotch);
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {2, 6, 8}, scan_, path_, true), 0);
  // The stretch below the notch cannot continue into either branch; each branch is a pass of
  // its own, started from the first stretch not yet written.
  ASSERT_EQ(scan_.count, 3);
  ExpectPoints({{0, 2}, {10, 2}}, scan_.data[0]);
  ExpectPoints({{0, 6}, {4, 6}, {4, 8}, {0, 8}}, scan_.data[1]);
  ExpectPoints({{6, 6}, {10, 6}, {10, 8}, {6, 8}}, scan_.data[2]);

  PassChainList oneWay;
  CPath p2;
  ASSERT_TRUE(p2.open(2, -1));
  Chain ch2(kNotch);
  ASSERT_EQ(ChainSectionPasses(1, &ch2.c, {0, 0, 0}, {0, 1, 0}, {2, 6, 8}, oneWay, p2, false), 0);
  ASSERT_EQ(oneWay.count, 5);
  const std::vector<std::vector<XY>> want{{{0, 2}, {10, 2}}, {{0, 6}, {4, 6}}, {{0, 8}, {4, 8}},
                                          {{6, 6}, {10, 6}}, {{6, 8}, {10, 8}}};
  for (size_t i = 0; i < want.size(); ++i) ExpectPoints(want[i], oneWay.data[i]);
  EXPECT_EQ(p2.count(), 5);
  p2.close();
}

TEST_F(SectionCrossings, ACoincidingPairGivesOnePointAndNoLine) {
  Chain ch({{-5, -5}, {5, -5}, {0, 0}});
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {0}, scan_, path_, true), 0);
  ASSERT_EQ(scan_.count, 1);
  ExpectPoints({{0, 0}}, scan_.data[0]);
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(SectionCrossings, AContinuationOntoAWrittenPairEndsThePass) {
  // Line 0: pairs (0, 1) and (2, 3); line 1: records 4 to 7. The parameters make (0, 1)
  // continue onto (5, 6) and (2, 3) onto (4, 5), which shares crossing 5 with the first.
  SectionCrossingBuffer buf;
  ASSERT_EQ(buf.Init(), 0);
  const double params[8] = {3, 5, 0.5, 1, 0.2, 2, 6, 10};
  const double xs[8] = {0, 1, 2, 3, 0, 1, 2, 3};
  const double ys[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(buf.Add(0, params[i], {xs[i], ys[i], 0}, -i), 0);
  const SectionRange ranges[3] = {{0, 4}, {4, 8}, {8, 8}};
  BoundaryChain none;  // no vertices between the lines
  ASSERT_EQ(LinkSectionsZigZag(&none, 2, ranges, buf, scan_, path_), 0);
  ASSERT_GE(scan_.count, 2);
  ExpectPoints({{0, 0}, {1, 0}, {2, 1}, {1, 1}}, scan_.data[0]);
  // The second pass stops on its own line instead of writing crossing 5 a second time.
  ExpectPoints({{2, 0}, {3, 0}}, scan_.data[1]);
}

TEST_F(SectionCrossings, AnEmptyOffsetSetGivesNothingAndLeavesTheChains) {
  Chain ch({{5, 5}, {10, 7}, {4, -3}, {1, 2}});
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {}, scan_, path_, true), 0);
  EXPECT_EQ(scan_.count, 0);
  EXPECT_EQ(path_.count(), 0);
  EXPECT_EQ(+ch.c.points[0].x, 5);  // not even rotated
  ASSERT_EQ(ChainSectionPoints(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {}, scan_), 0);
  EXPECT_EQ(scan_.count, 0);
}

TEST_F(SectionCrossings, PointsListsOnlyTheLinesThatMeetAChain) {
  Chain ch(kNotch);
  ASSERT_EQ(ChainSectionPoints(1, &ch.c, {0, 0, 0}, {0, 1, 0}, {-1, 6, 20, 2}, scan_), 0);
  ASSERT_EQ(scan_.count, 2);
  ExpectPoints({{0, 6}, {4, 6}, {6, 6}, {10, 6}}, scan_.data[0]);
  ExpectPoints({{0, 2}, {10, 2}}, scan_.data[1]);
  EXPECT_EQ(+scan_.data[0].data[3].tag, 0);
  EXPECT_EQ(+scan_.data[1].data[0].tag, 1);
}

// ---- Memory ----

int g_allowed = 0;
void* LimitedRealloc(void* block, size_t bytes) {
  if (g_allowed <= 0) return nullptr;
  --g_allowed;
  return std::realloc(block, bytes);
}

TEST_F(SectionCrossings, ABufferThatCannotGrowEndsWithNoMemory) {
  std::vector<double> offsets;
  for (int i = 0; i < 60; ++i) offsets.push_back(0.1 + i * 0.15);  // 120 crossings, over 100
  struct Case {
    const char* name;
    int allowed;  // allocations that succeed: 0 fails Init, 1 fails the first growth
  };
  for (const Case c : {Case{"init", 0}, Case{"growth", 1}}) {
    SCOPED_TRACE(c.name);
    for (bool zigzag : {true, false}) {
      Chain ch(kSquare);
      PassChainList scan;
      CPath p;
      ASSERT_TRUE(p.open(2, -1));
      g_allowed = c.allowed;
      SetSectionCrossingRealloc(LimitedRealloc);
      EXPECT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, offsets, scan, p, zigzag), -5262);
      EXPECT_EQ(scan.count, 0);
      EXPECT_EQ(p.count(), 0);
      g_allowed = c.allowed;
      EXPECT_EQ(ChainSectionPoints(1, &ch.c, {0, 0, 0}, {0, 1, 0}, offsets, scan), -5262);
      EXPECT_EQ(scan.count, 0);
      SetSectionCrossingRealloc(nullptr);
      p.close();
    }
  }
  // The waterline scan inside the chains passes the code on and cuts nothing.
  {
    SurfaceModel model;
    Chain ch(kSquare);
    model.chainCount = 1;
    model.chains = static_cast<BoundaryChain*>(std::malloc(sizeof(BoundaryChain)));
    model.chains[0].count = ch.c.count;
    model.chains[0].points = static_cast<BoundaryPoint*>(std::malloc(sizeof(BoundaryPoint) * size_t(ch.c.count)));
    std::memcpy(model.chains[0].points, ch.c.points, sizeof(BoundaryPoint) * size_t(ch.c.count));
    SurfaceParams params;
    InitVSJob(params);
    TessellationSet tessel(0);
    VSPathSet cuts;
    InitVSPathSet(&cuts, 1, 0.01, 0);
    g_allowed = 0;
    SetSectionCrossingRealloc(LimitedRealloc);
    EXPECT_EQ(ScanCutsInBoundary(params, model, tessel, cuts, offsets), -5262);
    SetSectionCrossingRealloc(nullptr);
    EXPECT_EQ(cuts.count, 0);
    FreeVSPathSet(&cuts);
  }
  // With memory the same call succeeds: the failure came from the allocator alone.
  Chain ch(kSquare);
  ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, {0, 1, 0}, offsets, scan_, path_, false), 0);
  EXPECT_EQ(scan_.count, 60);
}

// ---- Whole runs against Boost.Geometry ----

// The inside stretches of every section line over a convex 13-gon at a slanted direction:
// zig-zag gives one pass whose lines are either a whole clipped stretch or run along the
// polygon's boundary; one-way gives exactly Boost's clipped stretch per line.
TEST_F(SectionCrossings, StretchesMatchBoostClippingOfEveryLine) {
  std::vector<XY> poly;
  for (int i = 0; i < 13; ++i) {
    const double a = 0.3 + i * 2 * M_PI / 13;
    poly.push_back({3 + 10 * std::cos(a), -2 + 10 * std::sin(a)});
  }
  const double ang = 30 * M_PI / 180;
  const TPt3d u{std::cos(ang), std::sin(ang), 0};
  std::vector<double> offsets;
  for (double v = -14; v <= 14; v += 0.7) offsets.push_back(v);
  const auto bpoly = bgtest::ToPoly(poly);
  BLine boundary;
  for (const auto& q : bpoly.outer()) boundary.push_back(q);
  auto clipped = [&](double v) {
    const TPt3d w{u.y, -u.x, 0};
    const TPt3d c{u.x * v, u.y * v, 0};
    BLine line{BPt(c.x - 50 * w.x, c.y - 50 * w.y), BPt(c.x + 50 * w.x, c.y + 50 * w.y)};
    BMultiLine out;
    bg::intersection(line, bpoly, out);
    return out;
  };
  auto d = [&](double x, double y) { return x * u.x + y * u.y; };

  for (bool zigzag : {true, false}) {
    SCOPED_TRACE(zigzag ? "zigzag" : "one way");
    Chain ch(poly);
    PassChainList scan;
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    ASSERT_EQ(ChainSectionPasses(1, &ch.c, {0, 0, 0}, u, offsets, scan, p, zigzag), 0);
    std::vector<double> onLine(offsets.size(), 0);
    for (int32_t i = 0; i < p.count(); ++i) {
      CFeature f;
      p.get(i, f);
      const double d0 = d(f.start().x, f.start().y), d1 = d(f.end().x, f.end().y);
      bool found = false;
      for (size_t k = 0; k < offsets.size(); ++k)
        if (std::fabs(d0 - offsets[k]) < 1e-9 && std::fabs(d1 - offsets[k]) < 1e-9) {
          onLine[k] += std::hypot(f.end().x - f.start().x, f.end().y - f.start().y);
          found = true;
        }
      if (!found) {
        ASSERT_TRUE(zigzag) << "a one-way line off the section lines";
        const double m0 = bg::distance(BPt(f.start().x, f.start().y), boundary);
        const double m1 = bg::distance(BPt(f.end().x, f.end().y), boundary);
        EXPECT_LT(m0, 1e-9);
        EXPECT_LT(m1, 1e-9);
      }
    }
    int32_t meeting = 0;
    for (size_t k = 0; k < offsets.size(); ++k) {
      const double want = bg::length(clipped(offsets[k]));
      if (want > 0) ++meeting;
      EXPECT_NEAR(onLine[k], want, 1e-9) << "line " << offsets[k];
    }
    if (zigzag) EXPECT_EQ(scan.count, 1);
    else EXPECT_EQ(scan.count, meeting);
    p.close();
  }
}

}  // namespace
