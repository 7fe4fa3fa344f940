// The grid form of a spline face: knot records, trim-loop records and their headers, loop
// orientation, and the crossings of iso lines with the loops, on hand-worked loops.
#include "toolpaths/surfacepasses/grid_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/plane_geom.h"

namespace {

TEST(GridKnots, RepeatedKnotsBecomeOneRecordWithTheirMultiplicity) {
  struct Case {
    std::vector<double> knots;
    std::vector<GridKnot> records;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 4}, {0.5, 1}, {1, 4}}},
      // Within 1e-7 of the range of the previous knot: merged; beyond it: a knot of its own.
      {{0, 0.5, 0.5 + 5e-8, 1}, {{0, 1}, {0.5, 2}, {1, 1}}},
      {{0, 0.5, 0.5 + 1e-6, 1}, {{0, 1}, {0.5, 1}, {0.5 + 1e-6, 1}, {1, 1}}},
      // The closeness scales with the range: 5e-7 is close on a range of 10.
      {{10, 10, 10 + 5e-7, 20, 20}, {{10, 3}, {20, 2}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<GridKnot> got = MergeGridKnots(c.knots);
    ASSERT_EQ(got.size(), c.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].value, c.records[i].value) << i;
      EXPECT_EQ(got[i].multiplicity, c.records[i].multiplicity) << i;
    }
  }
}

TEST(GridLoopHeader, CountAndUseCounterWrapIndependentlyInTheirOwnBytes) {
  GridLoopRecord h = MakeLoopHeader(65535);
  unsigned char bytes[16];
  std::memcpy(bytes, &h, 16);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFF);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;

  AddLoopPointCount(h, 1);
  EXPECT_EQ(LoopPointCount(h), 0);
  EXPECT_EQ(LoopUseCount(h), 0u);
  AddLoopPointCount(h, -1);
  EXPECT_EQ(LoopPointCount(h), 65535);
  AddLoopPointCount(h, 7);
  EXPECT_EQ(LoopPointCount(h), 6);

  AddLoopUseCount(h, 3);
  EXPECT_EQ(LoopUseCount(h), 3u);
  AddLoopUseCount(h, -4);
  EXPECT_EQ(LoopUseCount(h), 0xFFFFFFFFu);
  AddLoopUseCount(h, 1);
  EXPECT_EQ(LoopUseCount(h), 0u);
  EXPECT_EQ(LoopPointCount(h), 6);
  AddLoopUseCount(h, 0x01020304);
  std::memcpy(bytes, &h, 16);
  // The counter is the word right after the count.
  uint32_t word;
  std::memcpy(&word, bytes + 2, 4);
  EXPECT_EQ(word, 0x01020304u);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[1], 0);
}

TEST(GridLoops, PointsAreNormalisedDeduplicatedAndClosedOnlyWhenOpen) {
  // Knot ranges u in [2, 4], v in [10, 20].
  struct Case {
    std::vector<GridUV> loop;
    std::vector<GridLoopRecord> points;  // after the header
  };
  const std::vector<Case> cases = {
      {{{2, 10}, {4, 10}, {4, 20}, {2, 20}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      // A point within 5e-5 (normalised) of the previous one is skipped.
      {{{2, 10}, {4, 10}, {4 - 2e-5, 10 + 1e-4}, {4, 20}, {2, 20}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      // Last within 1e-6 of the first: no closing point.
      {{{2, 10}, {4, 10}, {3, 20}, {2 + 1e-6, 10}}, {{0, 0}, {1, 0}, {0.5, 1}, {5e-7, 0}}},
      // Farther than 1e-6 in v alone: closed.
      {{{2, 10}, {4, 10}, {3, 20}, {2, 10 + 2e-5}},
       {{0, 0}, {1, 0}, {0.5, 1}, {0, 2e-6}, {0, 0}}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    std::vector<GridLoopRecord> records = {MakeLoopHeader(0), {0.25, 0.25}};  // a loop before it
    ASSERT_EQ(AppendGridLoop(cases[k].loop, 2, 4, 10, 20, records),
              static_cast<int32_t>(cases[k].points.size() + 1)) << k;
    ASSERT_EQ(records.size(), cases[k].points.size() + 3);
    EXPECT_EQ(LoopPointCount(records[2]), cases[k].points.size());
    EXPECT_EQ(LoopUseCount(records[2]), 0u);
    for (size_t i = 0; i < cases[k].points.size(); ++i) {
      EXPECT_NEAR(records[3 + i].u, cases[k].points[i].u, 1e-12) << k << ":" << i;
      EXPECT_NEAR(records[3 + i].v, cases[k].points[i].v, 1e-12) << k << ":" << i;
    }
  }
}

TEST(GridLoops, DegenerateRangesAndOversizedLoopsAppendNothing) {
  std::vector<GridLoopRecord> records;
  const std::vector<GridUV> square = {{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(AppendGridLoop(square, 1, 1, 0, 1, records), 0);
  EXPECT_EQ(AppendGridLoop({}, 0, 1, 0, 1, records), 0);
  EXPECT_TRUE(records.empty());
  std::vector<GridUV> many;
  for (int i = 0; i < 70000; ++i) many.push_back({i / 70000.0, (i % 2) * 0.5});
  records.push_back({0.5, 0.5});
  EXPECT_EQ(AppendGridLoop(many, 0, 1, 0, 1, records), -1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].u, 0.5);
}

std::vector<GridLoopRecord> Loop(const std::vector<GridLoopRecord>& pts) {
  std::vector<GridLoopRecord> r = {MakeLoopHeader(static_cast<uint16_t>(pts.size()))};
  r.insert(r.end(), pts.begin(), pts.end());
  return r;
}

TEST(GridLoops, ClockwiseLoopsAreReversedCounterClockwiseKept) {
  const std::vector<GridLoopRecord> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const std::vector<GridLoopRecord> cw = {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}, {0.2, 0.2}};
  std::vector<GridLoopRecord> records = Loop(ccw);
  AddLoopUseCount(records[0], 9);
  const std::vector<GridLoopRecord> second = Loop(cw);
  records.insert(records.end(), second.begin(), second.end());
  ASSERT_TRUE(OrientGridLoops(records, 2));
  EXPECT_EQ(LoopPointCount(records[0]), 5);
  EXPECT_EQ(LoopUseCount(records[0]), 9u);
  for (size_t i = 0; i < ccw.size(); ++i) {
    EXPECT_EQ(records[1 + i].u, ccw[i].u);
    EXPECT_EQ(records[1 + i].v, ccw[i].v);
    EXPECT_EQ(records[7 + i].u, cw[cw.size() - 1 - i].u);
    EXPECT_EQ(records[7 + i].v, cw[cw.size() - 1 - i].v);
  }
  EXPECT_EQ(LoopPointCount(records[6]), 5);
  // Positive area (shoelace over the reversed inner loop) is the counter-clockwise sense.
  double area2 = 0;
  for (size_t i = 7; i + 1 < 12; ++i) area2 += records[i].u * records[i + 1].v - records[i + 1].u * records[i].v;
  EXPECT_GT(area2, 0);
}

TEST(GridLoops, AHeaderRunningPastTheEndLeavesTheRecordsAlone) {
  std::vector<GridLoopRecord> records = Loop({{0, 0}, {0, 1}, {1, 1}, {0, 0}});
  records.push_back(MakeLoopHeader(9));
  records.push_back({0.5, 0.5});
  const std::vector<GridLoopRecord> before = records;
  EXPECT_FALSE(OrientGridLoops(records, 2));
  EXPECT_FALSE(OrientGridLoops(records, 3));
  ASSERT_EQ(records.size(), before.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(std::memcmp(&records[i], &before[i], 16), 0) << i;
}

TEST(GridIso, LinesCrossUnlessParallelWithinTheTolerance) {
  struct Case {
    GridUV p, pe, q, qe;
    int result;
    GridUV at;
  };
  for (const Case& c : {Case{{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
                        // The crossing lies beyond both segments: lines, not segments.
                        Case{{0, 0}, {1, 0}, {3, -1}, {3, 1}, 1, {3, 0}},
                        Case{{0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, {}},
                        Case{{0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-5}, 0, {}},
                        Case{{0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-4}, 1, {-1e4, 0}},
                        Case{{0, 0}, {0, 0}, {0, 1}, {1, 1}, 0, {}}}) {
    GridUV out{7, 7};
    ASSERT_EQ(IntersectLines2D(c.p, c.pe, c.q, c.qe, 5e-5, out), c.result);
    if (c.result == 1) {
      EXPECT_NEAR(out.u, c.at.u, 1e-6 * (1 + std::fabs(c.at.u)));
      EXPECT_NEAR(out.v, c.at.v, 1e-9);
    } else {
      EXPECT_EQ(out.u, 7);
    }
  }
}

// The crossings of a closed loop (last point = first) with one iso line.
std::vector<double> Crossings(const std::vector<GridUV>& loop, const IsoLine& line) {
  IsoCrossingState state;
  std::vector<double> out;
  for (size_t i = 0; i + 1 < loop.size(); ++i) AddIsoCrossing(loop[i], loop[i + 1], i + 2 == loop.size(), line, state, out);
  return out;
}

TEST(GridIso, VerticesWhereTheLoopCrossesCountOnceAndTouchingVerticesNotAtAll) {
  const IsoLine v05{true, 0.5, false, false};
  // (0.25, 1)-(0.5, 0.25) meets v = 0.5 at this u; the other side of the W mirrors it.
  const double wu = 0.25 + 0.25 * (0.5 / 0.75);
  struct Case {
    const char* name;
    std::vector<GridUV> loop;
    IsoLine line;
    std::vector<double> crossings;
  };
  const std::vector<Case> cases = {
      {"diamond", {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}}, v05, {0, 1}},
      {"diamond from a vertex on the line", {{0, 0.5}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}, v05, {0, 1}},
      {"diamond descending", {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}}, {true, 0.5, true, false}, {1, 0}},
      {"touching apex", {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}}, v05, {}},
      {"touching apex first", {{0.5, 0.5}, {0, 0}, {1, 0}, {0.5, 0.5}}, v05, {}},
      {"touching apex last", {{1, 0}, {0.5, 0.5}, {0, 0}, {1, 0}}, v05, {}},
      {"square, iso u", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}}, {false, 0.3, false, false}, {0.1, 0.9}},
      {"square, iso u descending", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}}, {false, 0.3, true, false}, {0.9, 0.1}},
      {"square missed", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}}, {false, 0.95, false, false}, {}},
      // A W shape whose middle vertex comes down onto the line and turns back up: two crossings.
      {"w", {{0, 0}, {0.25, 1}, {0.5, 0.5}, {0.75, 1}, {1, 0}, {0, 0}}, {true, 0.5, false, false}, {0.125, 0.875}},
      // Its middle vertex pushed down across the line: four crossings.
      {"w across", {{0, 0}, {0.25, 1}, {0.5, 0.25}, {0.75, 1}, {1, 0}, {0, 0}}, {true, 0.5, false, false},
       {0.125, wu, 1 - wu, 0.875}},
  };
  for (const Case& c : cases) {
    const std::vector<double>& expected = c.crossings;
    const std::vector<double> got = Crossings(c.loop, c.line);
    ASSERT_EQ(got.size(), expected.size()) << c.name;
    EXPECT_EQ(got.size() % 2, 0u) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << c.name << " " << i;
  }
}

TEST(GridIso, RunsAlongTheLineRecordBothEndsOnlyWhenAskedAndTheToleranceIsPutBack) {
  const double saved = xAccuracy;
  xAccuracy = 0.01;
  IsoCrossingState state;
  std::vector<double> out;
  AddIsoCrossing({0.2, 0.5}, {0.7, 0.5}, false, IsoLine{true, 0.5, false, false}, state, out);
  EXPECT_TRUE(out.empty());
  AddIsoCrossing({0.7, 0.5}, {0.2, 0.5}, false, IsoLine{true, 0.5, false, true}, state, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 0.2);
  EXPECT_EQ(out[1], 0.7);
  // A crossing 0.004 from the segment's end: at the end under the part tolerance of 0.01, but
  // inside the segment at the walk's own 5e-5, so it is recorded.
  out.clear();
  IsoCrossingState fresh;
  AddIsoCrossing({0.5, 0}, {0.5, 0.504}, false, IsoLine{true, 0.5, false, false}, fresh, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0], 0.5);
  EXPECT_EQ(xAccuracy, 0.01);
  xAccuracy = saved;
}

}  // namespace

namespace {

double TwiceArea(const std::vector<GridLoopRecord>& r, size_t from, size_t n) {
  double a = 0;
  for (size_t k = 0; k < n; ++k) {
    const GridLoopRecord& p = r[from + k];
    const GridLoopRecord& q = r[from + (k + 1) % n];
    a += p.u * q.v - q.u * p.v;
  }
  return a;
}

// Concave loops whose first corner turns against the loop as a whole, open and closed, given
// either way round: each comes out with a positive shoelace area and its points kept or exactly
// reversed.
TEST(GridLoops, ConcaveLoopsRunCounterClockwiseEitherWayRound) {
  // A C shape opening to the right, counter-clockwise, its first corner a reflex one.
  const std::vector<GridLoopRecord> cShape = {{0.6, 0.3}, {0.3, 0.3}, {0.3, 0.7}, {0.6, 0.7},
                                              {0.6, 0.9}, {0.1, 0.9}, {0.1, 0.1}, {0.6, 0.1}};
  for (bool closed : {false, true}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << (closed ? "closed " : "open ") << (reversed ? "clockwise" : "ccw"));
      std::vector<GridLoopRecord> pts = cShape;
      if (reversed) std::reverse(pts.begin(), pts.end());
      if (closed) pts.push_back(pts.front());
      std::vector<GridLoopRecord> records = Loop(pts);
      ASSERT_TRUE(OrientGridLoops(records, 1));
      const size_t n = pts.size();
      EXPECT_GT(TwiceArea(records, 1, n), 0);
      for (size_t i = 0; i < n; ++i) {
        const GridLoopRecord& want = reversed ? pts[n - 1 - i] : pts[i];
        EXPECT_EQ(records[1 + i].u, want.u) << i;
        EXPECT_EQ(records[1 + i].v, want.v) << i;
      }
    }
  }
}

}  // namespace
