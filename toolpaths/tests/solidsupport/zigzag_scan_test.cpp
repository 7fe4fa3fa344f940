// Scan lines of the zig-zag fill and their crossings with the loops, checked against Clipper's
// clipping of the same lines and against the circle's own equation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "toolpaths/solidsupport/zigzag_fill.h"
#include "toolpaths/tests/solidsupport/zigzag_loops.h"

using namespace zigzagtest;

namespace {

std::vector<std::string> gLog;
void Sink(bool, const std::string& line) { gLog.push_back(line); }

class ZigZagScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    gLog.clear();
    KvSetLogSink(Sink);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    for (auto& l : loops_) l.close();
  }
  CPath& NewLoop() {
    loops_.emplace_back();
    loops_.back().open(2, -1);
    return loops_.back();
  }
  // The crossing table of the loops made so far.
  ScanCrossingTable Table(const ScanFillParams& p) {
    ScanFillState state(static_cast<int32_t>(loops_.size()), loops_.data());
    ScanCrossingTable t;
    BuildCrossingTable(p, t);
    return t;
  }
  static ScanFillParams Params(double angle, double stepover) {
    ScanFillParams p;
    p.cutAngle = angle;
    p.stepover = stepover;
    return p;
  }
  std::vector<CPath> loops_;
};

TEST_F(ZigZagScan, NarrowRegionGetsOneLineAtItsMinimum) {
  AddPolygon(NewLoop(), RectLoop(0, 2, 10, 2.3, true));
  const ScanCrossingTable t = Table(Params(0, 0.5));
  ASSERT_EQ(t.lineCount(), 1);
  ASSERT_EQ(t.lines[0].size(), 2u);
  EXPECT_DOUBLE_EQ(t.lines[0][0].lineOffset, 2);
  EXPECT_DOUBLE_EQ(t.lines[0][0].x, 0);
  EXPECT_DOUBLE_EQ(t.lines[0][1].x, 10);
}

// The lines start at the minimum and stop before the maximum: a region 0 to 1 with stepover 0.25
// gets 0, 0.25, 0.5 and 0.75, and the descending order visits them from the top.
TEST_F(ZigZagScan, LinesFromTheMinimumAndNoneAtTheMaximum) {
  AddPolygon(NewLoop(), RectLoop(0, 0, 4, 1, true));
  for (int desc = 0; desc < 2; ++desc) {
    ScanFillParams p = Params(0, 0.25);
    p.descendingLines = desc;
    const ScanCrossingTable t = Table(p);
    ASSERT_EQ(t.lineCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
      const double want = desc ? 0.75 - 0.25 * i : 0.25 * i;
      ASSERT_EQ(t.lines[i].size(), 2u);
      EXPECT_NEAR(t.lines[i][0].lineOffset, want, 1e-12);
      EXPECT_LT(t.lines[i][0].x, t.lines[i][1].x);  // ascending along the cut direction
    }
  }
}

TEST_F(ZigZagScan, LowestVertexGivesAPairOfZeroLength) {
  AddPolygon(NewLoop(), {{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
  const ScanCrossingTable t = Table(Params(0, 0.5));
  ASSERT_EQ(t.lineCount(), 4);
  ASSERT_EQ(t.lines[0].size(), 2u);
  for (const auto& c : t.lines[0]) {
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, -1, 1e-12);
  }
  // The line through the side vertices (y = 0) crosses each side passage once.
  ASSERT_EQ(t.lines[2].size(), 2u);
  EXPECT_NEAR(t.lines[2][0].x, -1, 1e-12);
  EXPECT_NEAR(t.lines[2][1].x, 1, 1e-12);
}

TEST_F(ZigZagScan, EdgesAlongTheLinesNeverCross) {
  AddPolygon(NewLoop(), RectLoop(0, 0, 5, 2, true));
  const ScanCrossingTable t = Table(Params(0, 1));
  ASSERT_EQ(t.lineCount(), 2);
  for (const auto& line : t.lines) {
    ASSERT_EQ(line.size(), 2u);
    // Elements 1 and 3 are the sides; 0 and 2 run along the lines.
    EXPECT_EQ(line[0].element, 3);
    EXPECT_EQ(line[1].element, 1);
  }
}

// A whole circle as one element: every line strictly between its extremes crosses it twice, at
// x = +-sqrt(r^2 - y^2), at the parameter of the crossing's angle.
TEST_F(ZigZagScan, WholeCircleIsSplitAtItsExtremes) {
  for (int ccw = 0; ccw < 2; ++ccw) {
    for (auto& l : loops_) l.close();
    loops_.clear();
    AddCircle(NewLoop(), 1, 2, 2, ccw != 0);
    const ScanCrossingTable t = Table(Params(0, 0.3));
    ASSERT_EQ(t.lineCount(), 14);  // -0 to 3.9 from y = 0
    for (int32_t i = 0; i < t.lineCount(); ++i) {
      ASSERT_EQ(t.lines[i].size(), 2u) << i;
      const double y = t.lines[i][0].lineOffset - 2;
      const double x = std::sqrt(std::max(0.0, 4 - y * y));
      EXPECT_NEAR(t.lines[i][0].x, 1 - x, 1e-9) << i;
      EXPECT_NEAR(t.lines[i][1].x, 1 + x, 1e-9) << i;
      for (const auto& c : t.lines[i]) {
        double a = std::atan2(c.y - 2, c.x - 1);
        if (a < 0) a += 2 * M_PI;
        const double want = ccw ? a / (2 * M_PI) : (a == 0 ? 0 : 1 - a / (2 * M_PI));
        EXPECT_NEAR(c.param, want, 1e-9) << i;
      }
    }
  }
}

// A rectangle whose top is a half circle bulging up: the extents reach the arc's top, and the
// lines above the straight sides cross the arc where the circle says.
TEST_F(ZigZagScan, ArcBulgingAcrossTheLines) {
  CPath& loop = NewLoop();
  loop.append(Line({0, 0, 0}, {4, 0, 0}));
  loop.append(Line({4, 0, 0}, {4, 1, 0}));
  loop.append(MakeArcFeature({4, 1, 0}, {0, 1, 0}, {2, 1, 0}, 2, 1));
  loop.append(Line({0, 1, 0}, {0, 0, 0}));
  ScanFillState state(1, loops_.data());
  const auto ext = LoopExtentsAcross(0);
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_NEAR(ext[0].min, 0, 1e-12);
  EXPECT_NEAR(ext[0].max, 3, 1e-12);
  ScanCrossingTable t;
  BuildCrossingTable(Params(0, 0.4), t);
  ASSERT_EQ(t.lineCount(), 8);  // 0 to 2.8
  for (int32_t i = 0; i < t.lineCount(); ++i) {
    const double y = 0.4 * i;
    ASSERT_EQ(t.lines[i].size(), 2u) << i;
    const double half = y < 1 ? 2 : std::sqrt(4 - (y - 1) * (y - 1));
    EXPECT_NEAR(t.lines[i][0].x, 2 - half, 1e-9) << i;
    EXPECT_NEAR(t.lines[i][1].x, 2 + half, 1e-9) << i;
  }
}

// At any angle the inside pieces of every line are those Clipper cuts from the same line.
TEST_F(ZigZagScan, CrossingPairsMatchClipperOnARegionWithIslands) {
  const std::vector<XY> outer{{0, 0}, {12, 0}, {12, 4}, {9, 7}, {3, 7}, {0, 5}};
  const std::vector<XY> hole1{{2, 2}, {2, 4}, {4, 4}, {4, 2}};
  const std::vector<XY> hole2{{6, 1}, {6, 5.5}, {8, 3}};
  AddPolygon(NewLoop(), outer);
  AddPolygon(NewLoop(), hole1);
  AddPolygon(NewLoop(), hole2);
  const ScanCrossingTable t = Table(Params(0, 0.37));
  ASSERT_GT(t.lineCount(), 15);
  for (int32_t i = 0; i < t.lineCount(); ++i) {
    const double v = t.lines[i].empty() ? 0 : t.lines[i][0].lineOffset;
    if (t.lines[i].empty()) continue;
    // A line through a vertex or along an edge is where Clipper's boundary rule and the
    // half-open rule part ways; those lines have tests of their own.
    bool onVertex = false;
    for (const auto* l : {&outer, &hole1, &hole2})
      for (const XY& q : *l) onVertex = onVertex || std::fabs(q.second - v) < 1e-9;
    if (onVertex) continue;
    const auto want = ClipHorizontal({outer, hole1, hole2}, v, -1, 13);
    ASSERT_EQ(t.lines[i].size(), 2 * want.size()) << "line " << i << " at " << v;
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(t.lines[i][2 * k].x, want[k].first, 1e-5) << i;
      EXPECT_NEAR(t.lines[i][2 * k + 1].x, want[k].second, 1e-5) << i;
      EXPECT_EQ(t.lines[i][2 * k].consumed, 0);
    }
  }
}

// At other cut angles the same holds in the turned frame: the loops turned by minus the angle
// are clipped by horizontal lines at the crossings' offsets, and the pieces' ends are the
// crossings' along-coordinates.
TEST_F(ZigZagScan, CrossingPairsMatchClipperAtAnyAngle) {
  const std::vector<XY> outer{{0, 0}, {12, 0}, {12, 4}, {9, 7}, {3, 7}, {0, 5}};
  const std::vector<XY> hole{{2, 2}, {2, 4}, {4.5, 4.2}, {4, 2}};
  AddPolygon(NewLoop(), outer);
  AddPolygon(NewLoop(), hole);
  for (double angle : {30.0, 127.0, 271.5}) {
    const double a = angle * M_PI / 180;
    auto turn = [&](const std::vector<XY>& pts) {
      std::vector<XY> out;
      for (const XY& p : pts)
        out.push_back(
            {p.first * std::cos(a) + p.second * std::sin(a), -p.first * std::sin(a) + p.second * std::cos(a)});
      return out;
    };
    const auto t = Table(Params(angle, 0.41));
    int compared = 0;
    for (const auto& line : t.lines) {
      if (line.empty()) continue;
      const double v = line[0].lineOffset;
      // Lines through a vertex (the first lies at the lowest one) have tests of their own.
      bool onVertex = false;
      for (const auto& l : {turn(outer), turn(hole)})
        for (const XY& q : l) onVertex = onVertex || std::fabs(q.second - v) < 1e-9;
      if (onVertex) continue;
      const auto want = ClipHorizontal({turn(outer), turn(hole)}, v, -30, 30);
      ASSERT_EQ(line.size(), 2 * want.size()) << angle << " at " << v;
      for (size_t k = 0; k < want.size(); ++k) {
        const double lo = line[2 * k].x * std::cos(a) + line[2 * k].y * std::sin(a);
        const double hi = line[2 * k + 1].x * std::cos(a) + line[2 * k + 1].y * std::sin(a);
        EXPECT_NEAR(lo, want[k].first, 1e-5) << angle;
        EXPECT_NEAR(hi, want[k].second, 1e-5) << angle;
      }
      ++compared;
    }
    EXPECT_GT(compared, 15) << angle;
  }
}

TEST_F(ZigZagScan, ALineCrossingOftenLosesNothing) {
  // A comb of 700 teeth: every line through the teeth crosses the loop 1400 times.
  std::vector<XY> pts{{0, 0}};
  for (int i = 0; i < 700; ++i) {
    pts.push_back({i + 0.0, 2});
    pts.push_back({i + 0.5, 2});
    pts.push_back({i + 0.5, 1});
    pts.push_back({i + 1.0, 1});
  }
  pts.push_back({700, 0});
  AddPolygon(NewLoop(), pts);
  const ScanCrossingTable t = Table(Params(0, 0.75));
  ASSERT_EQ(t.lineCount(), 3);  // 0, 0.75, 1.5
  EXPECT_EQ(t.lines[0].size(), 2u);
  EXPECT_EQ(t.lines[1].size(), 2u);
  ASSERT_EQ(t.lines[2].size(), 1400u);
  for (size_t k = 0; k < 1400; k += 2) {
    EXPECT_NEAR(t.lines[2][k].x, k / 2.0, 1e-9);
    EXPECT_NEAR(t.lines[2][k + 1].x, k / 2.0 + 0.5, 1e-9);
  }
}

TEST_F(ZigZagScan, OddLineIsNotCutAndLogged) {
  // An open loop: three sides of a square, so every line crosses it once.
  CPath& loop = NewLoop();
  loop.append(Line({0, 0, 0}, {4, 0, 0}));
  loop.append(Line({4, 0, 0}, {4, 3, 0}));
  loop.append(Line({4, 3, 0}, {0, 3, 0}));
  const ScanCrossingTable t = Table(Params(0, 1));
  ASSERT_EQ(t.lineCount(), 3);
  for (const auto& line : t.lines) {
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].consumed, 1);
  }
  ASSERT_EQ(gLog.size(), 3u);
  EXPECT_NE(gLog[0].find("odd"), std::string::npos);
}

TEST_F(ZigZagScan, MergingKeepsFlatEdgeLines) {
  ScanLineList lines;
  const ScanLine recs[] = {{0, 1.0}, {1, 1.01}, {0, 3.0}, {0, 2.0}, {-1, 2.0}, {0, 2.015}};
  lines.insert(0, 6, recs);
  OrderScanLines(false, 0.02, lines);
  ASSERT_EQ(lines.count(), 3);
  EXPECT_EQ(lines[0].kind, 1);
  EXPECT_DOUBLE_EQ(lines[0].offset, 1.01);
  EXPECT_EQ(lines[1].kind, -1);
  EXPECT_DOUBLE_EQ(lines[1].offset, 2.0);
  EXPECT_DOUBLE_EQ(lines[2].offset, 3.0);
  // Without a window only identical offsets merge.
  ScanLineList plain;
  plain.insert(0, 6, recs);
  OrderScanLines(true, 0, plain);
  ASSERT_EQ(plain.count(), 5);
  EXPECT_DOUBLE_EQ(plain[0].offset, 3.0);
  EXPECT_EQ(plain[2].kind, -1);  // 2.0 twice: the flat-edge line stays
  EXPECT_DOUBLE_EQ(plain[1].offset, 2.015);
}

// An L-shaped region: the step's edge at y = 2 is flat. The ordinary lines at 0 and 2 lie
// within the window of the flat-edge lines of the bottom and the step and are merged away; the
// flat-edge lines, moved into the material, keep their pairs along the edges.
TEST_F(ZigZagScan, FlatEdgeLinesReplaceOrdinaryLinesBesideThem) {
  AddPolygon(NewLoop(), {{0, 0}, {6, 0}, {6, 2}, {3, 2}, {3, 4}, {0, 4}});
  ScanFillParams p = Params(0, 0.25);
  p.flatEdgeLines = 1;
  p.mergeWindow = 0.02;
  const ScanCrossingTable t = Table(p);
  std::vector<double> offsets;
  for (const auto& line : t.lines) {
    ASSERT_FALSE(line.empty());
    offsets.push_back(line[0].lineOffset);
  }
  // 16 ordinary lines 0 to 3.75, two of them replaced, and the top edge's line added.
  ASSERT_EQ(offsets.size(), 17u);
  EXPECT_NEAR(offsets[0], 1e-8, 1e-15);       // the bottom edge runs along +x: moved up
  EXPECT_NEAR(offsets[8], 2 - 1e-8, 1e-15);   // the step's edge runs along -x: moved down
  EXPECT_NEAR(offsets[16], 4 - 1e-8, 1e-15);  // the top edge, below the maximum
  for (int32_t i : {0, 8, 16}) {
    ASSERT_EQ(t.lines[i].size(), 2u);
    EXPECT_EQ(t.lines[i][0].consumed, 0) << i;
  }
  EXPECT_NEAR(t.lines[8][1].x, 6, 1e-9);  // below the step the line spans the whole width
  EXPECT_NEAR(t.lines[16][1].x, 3, 1e-9);
}

TEST_F(ZigZagScan, FlatEdgeLineDropsPairsBesideNoEdge) {
  // Two rooms joined below: the flat top edge of the right room (y = 3, x 6 to 9) lies on a line
  // that also crosses the left room (x 0 to 3), whose pair touches no flat edge there.
  AddPolygon(NewLoop(), {{0, 0}, {9, 0}, {9, 3}, {6, 3}, {6, 1}, {3, 1}, {3, 5}, {0, 5}});
  ScanFillParams p = Params(0, 0.7);
  p.flatEdgeLines = 1;
  const ScanCrossingTable t = Table(p);
  bool seen = false;
  for (const auto& line : t.lines) {
    if (line.empty() || std::fabs(line[0].lineOffset - (3 - 1e-8)) > 1e-12) continue;
    seen = true;
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0].consumed, 1);  // x 0..3: no flat edge beside it
    EXPECT_EQ(line[1].consumed, 1);
    EXPECT_EQ(line[2].consumed, 0);  // x 6..9: along the edge
    EXPECT_EQ(line[3].consumed, 0);
  }
  EXPECT_TRUE(seen);
}

TEST_F(ZigZagScan, MonotonicAndExtremeAngles) {
  struct Case {
    double theta, a0, a1;
    bool monotonic;
    std::vector<double> extremes;
  } cases[] = {
      {90, 100, 200, true, {}},        // within one half turn below the top
      {90, 0, 180, false, {90}},       // over the top
      {90, 200, 100, true, {}},        // clockwise, same half turn
      {90, 300, 30, false, {270, 90}},  // clockwise through the bottom and the top
      {90, 300, 200, false, {270}},     // clockwise through the bottom only
      {90, 0, 360, false, {90, 270}},  // whole circle
      {90, 360, 0, false, {270, 90}},  // whole circle clockwise: in travel order
      {0, 10, 20, true, {}},
      {0, 170, 190, false, {180}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcIsMonotonicAcross(c.theta, c.a0, c.a1), c.monotonic) << c.a0 << " " << c.a1;
    double out[5];
    const int32_t n = ArcExtremeAngles(c.theta, c.a0, c.a1, out);
    ASSERT_EQ(n, static_cast<int32_t>(c.extremes.size())) << c.a0 << " " << c.a1;
    for (int32_t i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(out[i], c.extremes[i]);
  }
}

TEST_F(ZigZagScan, AccessorsRefuseWhatIsNotThere) {
  AddPolygon(NewLoop(), RectLoop(0, 0, 1, 1, true));
  int32_t n = 0;
  EXPECT_EQ(LoopElementCount(0, &n), -1);  // no running fill
  ScanFillState state(1, loops_.data());
  EXPECT_EQ(RunningScanFill(), &state);
  ASSERT_EQ(LoopElementCount(0, &n), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(LoopElementCount(1, &n), -1);
  int32_t type = 0;
  EXPECT_EQ(LoopElementType(0, 4, &type), -1);
  EXPECT_EQ(LoopElementType(0, 3, &type), 0);
  EXPECT_EQ(type, kFeatLine);
  TPt3d s, e;
  EXPECT_EQ(LoopArcEnds(0, 0, &s, &e, nullptr), -1);
  EXPECT_EQ(LoopLineEnds(0, 0, &s, &e), 0);
  EXPECT_EQ(e.x, 1);
  EXPECT_EQ(LoopPointAt(-1, 0, 0.5, &s), -1);
  EXPECT_EQ(LoopPointAt(0, 0, 0.5, &s), 0);
  EXPECT_DOUBLE_EQ(s.x, 0.5);
}

}  // namespace
