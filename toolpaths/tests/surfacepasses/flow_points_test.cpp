#include "toolpaths/surfacepasses/flow_points.h"

#include <gtest/gtest.h>

namespace {

FlowPoint P(double x, double y, uint64_t face, bool corner = false, double u = 0, double v = 0) {
  FlowPoint p;
  p.position[0] = x, p.position[1] = y;
  p.face = face;
  p.corner = corner;
  p.u = u, p.v = v;
  p.tag = int32_t(10 * x);
  return p;
}

TEST(FlowPoints, RunsOfPointsOnOneFace) {
  FlowChain one = {P(0, 0, 5), P(1, 0, 5), P(2, 0, 5)};
  FaceRunReader r{&one};
  FlowChain out;
  r.NextRun(out);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(r.done, 1);
  FlowChain mixed = {P(0, 0, 5), P(1, 0, 5), P(2, 0, 6), P(3, 0, 5)};
  FaceRunReader m{&mixed};
  std::vector<size_t> sizes;
  while (!m.done) {
    out.clear();
    m.NextRun(out);
    sizes.push_back(out.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 1}));
  // A negative position counts back from the head.
  FaceRunReader back{&mixed, -1};
  out.clear();
  back.NextRun(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.front().position[0], 3);
}

TEST(FlowPoints, CornersOfEachChainInTurn) {
  FlowChainSet set = {{P(0, 0, 1, true), P(1, 0, 1), P(2, 0, 1, true)},
                      {P(0, 1, 1), P(1, 1, 1, true), P(2, 1, 1, true)}};
  CornerStepper s(&set);
  FlowPoint p;
  bool last = false;
  std::vector<std::pair<double, bool>> got;
  for (int k = 0; k < 4; ++k) {
    s.NextCorner(&p, &last);
    got.emplace_back(p.position[0] + 10 * p.position[1], last);
  }
  EXPECT_EQ(got, (std::vector<std::pair<double, bool>>{{0, false}, {11, true}, {2, false}, {12, true}}));
  EXPECT_EQ(s.done, 1);
  // No corner left: nothing written, the chain index kept.
  p = P(99, 99, 0);
  s.NextCorner(&p, &last);
  EXPECT_EQ(p.position[0], 99);
  EXPECT_EQ(s.current, 0);
}

TEST(FlowPoints, SegmentsRunFromCornerToCorner) {
  FlowChainSet set = {{P(0, 0, 1), P(1, 0, 1, true), P(2, 0, 1), P(3, 0, 1, true), P(4, 0, 1)}};
  CoEdgeWalker w(&set, nullptr);
  FlowChain seg;
  w.NextSegment(seg);
  EXPECT_EQ(seg.size(), 4u);  // to the second corner
  EXPECT_EQ(w.positions[0], 3);
  EXPECT_EQ(w.done[0], 0);
  seg.clear();
  w.NextSegment(seg);
  ASSERT_EQ(seg.size(), 2u);  // shares the corner, then the end
  EXPECT_EQ(seg.front().position[0], 3);
  EXPECT_EQ(w.done[0], 1);
  // Without corner points: the rest of the chain, done.
  FlowChainSet plain = {{P(0, 0, 1), P(1, 0, 1), P(2, 0, 1)}};
  CoEdgeWalker q(&plain, nullptr);
  seg.clear();
  q.NextSegment(seg);
  EXPECT_EQ(seg.size(), 3u);
  EXPECT_EQ(q.done[0], 1);
}

TEST(FlowPoints, ASweepPlacesTheMiddleChainsPointByArcLength) {
  // Two chains: the first chain's segment start, then the second chain's segment end.
  FlowChainSet two = {{P(0, 0, 1, false, 0.1, 0.2), P(1, 0, 1, false, 0.3, 0.4)},
                      {P(0, 2, 2, false, 0.5, 0.6), P(1, 2, 2, false, 0.7, 0.8)}};
  CoEdgeWalker w(&two, nullptr);
  FlowPoint p;
  w.NextPoint(&p);
  EXPECT_EQ(p.u, 0.1);
  w.NextPoint(&p);
  EXPECT_EQ(p.u, 0.7);
  EXPECT_EQ(p.face, 2u);
  EXPECT_EQ(w.finished, 1);
  EXPECT_EQ(w.sweep, 1);
  // Three chains 1 apart; a sweep of length 4 with 1 run so far puts the middle point at
  // f = 1/4 of its segment of length 2: halfway along its first step, u from 0 to 0.5.
  FlowChainSet three = {{P(0, 0, 1)},
                        {P(0, 1, 3, false, 0, 0), P(1, 1, 3, false, 0.5, 0.5), P(2, 1, 4, false, 1, 1)},
                        {P(0, 2, 5, false, 0.9, 0.9)}};
  const double lengths[2] = {4, 0.5};
  CoEdgeWalker m(&three, lengths);
  FlowPoint out;
  m.NextPoint(&out);
  out = FlowPoint{};
  m.NextPoint(&out);
  EXPECT_NEAR(out.u, 0.25, 1e-15);  // f x L = 0.5 on the first step of length 1
  EXPECT_EQ(out.face, 3u);
  EXPECT_EQ(out.position[0], 0);  // the caller evaluates the face
  m.NextPoint(&out);
  EXPECT_EQ(out.u, 0.9);
  EXPECT_EQ(m.finished, 1);
}

TEST(FlowPoints, AnAccumulatedLengthAtTheSweepsTakesTheSegmentEnd) {
  FlowChainSet three = {{P(0, 0, 1)},
                        {P(0, 1, 3, false, 0, 0), P(1, 1, 3, false, 0.5, 0.5), P(2, 1, 4, false, 1, 1)},
                        {P(0, 2, 5)}};
  const double lengths[1] = {1};  // the distance to the middle chain's first point
  CoEdgeWalker m(&three, lengths);
  FlowPoint out;
  m.NextPoint(&out);
  m.NextPoint(&out);
  EXPECT_EQ(out.u, 1);
  EXPECT_EQ(out.v, 1);
  EXPECT_EQ(out.face, 4u);
}

}  // namespace
