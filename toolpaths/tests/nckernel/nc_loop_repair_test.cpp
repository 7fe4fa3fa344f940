// Loop repairs and loop-level edits on small hand-made loops, and random polygons with added
// spikes and squiggles whose cleaned area Clipper checks against the clean polygon's.
#include "toolpaths/nckernel/nc_loop_repair.h"

#include <clipper.hpp>

#include <random>

#include "solids/selection/sel_codes.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

constexpr double kPi = 3.14159265358979323846;

using KernelLoopRepair = LoopFixture;

bool Near(Pt a, Pt b, double t = 1e-9) { return std::hypot(a.x - b.x, a.y - b.y) <= t; }

TEST_F(KernelLoopRepair, ShortFeatureBetweenLinesIsDroppedAtItsMidpoint) {
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {5, 0});
  AddLine(l, {5, 0}, {5.0004, 0.0002});  // shorter than x
  AddLine(l, {5.0004, 0.0002}, {9, 3});
  NC_Loop_DropShort(l, 0.001);
  ASSERT_EQ(V(l->count), 2);
  EXPECT_TRUE(Near(EndXY(l, 0), {5.0002, 0.0001}));
  EXPECT_TRUE(Near(StartXY(l, 1), {5.0002, 0.0001}));
  EXPECT_TRUE(NC_Feature_HasHistory(&l->features[0], NC_Hist_DropShort));
  EXPECT_TRUE(NC_Feature_HasHistory(&l->features[1], NC_Hist_DropShort));

  // Between two arcs the short feature goes and the gap stays.
  NC_Loop* a = NewLoop();
  AddArc(a, {0, 0}, {1, 0}, {0, 1}, 1);
  AddLine(a, {0, 1}, {-0.0005, 1});
  AddArc(a, {-0.0005, 0}, {-0.0005, 1}, {-1.0005, 0}, 1);
  NC_Loop_DropShort(a, 0.001);
  ASSERT_EQ(V(a->count), 2);
  EXPECT_TRUE(Near(EndXY(a, 0), {0, 1}, 1e-12));
  EXPECT_TRUE(Near(StartXY(a, 1), {-0.0005, 1}, 1e-12));
}

TEST_F(KernelLoopRepair, SpikesAndStraightRuns) {
  const double x = 0.01;
  struct Case {
    const char* name;
    std::vector<Pt> pts;  // an open polyline
    int32_t count;        // features left
    Pt secondStart;       // where feature 1 starts afterwards
  } cases[] = {
      // Out and straight back, one leg shorter than 2x: the first leg goes, the second starts at
      // its start.
      {"spike", {{-5, 0}, {0, 0}, {0, 1}, {0.0, 0.985}, {4, 3}}, 3, {0, 0}},
      // Nearly collinear lines of one attribute become one line.
      {"collinear", {{0, 5}, {0, 0}, {2, 0}, {5, 1e-7}, {5, 4}}, 3, {0, 0}},
      // Long legs that turn sharply but do not retrace are kept.
      {"kept", {{0, 5}, {0, 0}, {3, 0}, {0.2, 1}, {4, 4}}, 4, {0, 0}},
  };
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    for (size_t i = 0; i + 1 < c.pts.size(); ++i) AddLine(l, c.pts[i], c.pts[i + 1]);
    NC_Loop_RemoveAllSpikes(l, x, true);
    EXPECT_EQ(V(l->count), c.count) << c.name;
    EXPECT_TRUE(Near(StartXY(l, 1), c.secondStart, 1e-6)) << c.name;
    // The polyline still runs from its first start to its last end.
    EXPECT_TRUE(Near(StartXY(l, 0), c.pts.front())) << c.name;
    EXPECT_TRUE(Near(EndXY(l, l->count - 1), c.pts.back())) << c.name;
  }
}

TEST_F(KernelLoopRepair, ClosingSpikesAndTwoShortReversingLines) {
  const double x = 0.01;
  NC_Loop* two = NewLoop();
  AddLine(two, {0, 0}, {0.004, 0});
  AddLine(two, {0.004, 0}, {0, 0});
  EXPECT_TRUE(NC_Loop_RemoveAllSpikes(two, x, true));
  EXPECT_EQ(V(two->removed), 1);

  // A closed loop whose last line runs back over its first, one of them short: the last goes and
  // the first starts where the last started.
  NC_Loop* closed = NewLoop();
  AddLine(closed, {0, 0}, {0.005, 0});
  AddLine(closed, {0.005, 0}, {6, 4});
  AddLine(closed, {6, 4}, {-3, 4});
  AddLine(closed, {-3, 4}, {0.002, 0.0000});
  AddLine(closed, {0.002, 0}, {0, 0});
  NC_Loop_RemoveAllSpikes(closed, x, true);
  EXPECT_EQ(V(closed->removed), 0);
  ASSERT_EQ(V(closed->count), 4);
  EXPECT_TRUE(Near(StartXY(closed, 0), {0.002, 0}));
  EXPECT_TRUE(NC_Feature_HasHistory(&closed->features[0], NC_Hist_Spike));
}

TEST_F(KernelLoopRepair, SquiggleInTheMiddleBecomesOneJoint) {
  const double x = 0.01;
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {5, 0});
  // Six tiny features doubling back inside the box [5, 5.006] x [-0.002, 0.002].
  const std::vector<Pt> q = {{5, 0}, {5.001, 0.002}, {5.002, -0.002}, {5.003, 0.002}, {5.004, -0.002},
                             {5.005, 0.002}, {5.006, 0}};
  for (size_t i = 0; i + 1 < q.size(); ++i) AddLine(l, q[i], q[i + 1]);
  AddLine(l, {5.006, 0}, {9, 4});
  NC_Loop_RemoveSquiggles(l, 0, 5, 2 * x, true);
  ASSERT_EQ(V(l->count), 2);
  EXPECT_TRUE(Near(EndXY(l, 0), {5.003, 0}, 1e-12));
  EXPECT_TRUE(Near(StartXY(l, 1), {5.003, 0}, 1e-12));
  EXPECT_TRUE(NC_Feature_HasHistory(&l->features[0], NC_Hist_Squiggle));
}

TEST_F(KernelLoopRepair, GapClosing) {
  const double x = 0.01;
  struct Case {
    const char* name;
    double gap;
    bool closed;
  } cases[] = {{"below the tiny tolerance", 1e-20, true}, {"one and a half x", 1.5 * x, false},
               {"half x", 0.5 * x, true}};
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {10, 0});
    AddLine(l, {10, 0}, {10, 10});
    AddLine(l, {10, 10}, {0, 10});
    AddLine(l, {0, 10}, {0, c.gap});
    const int32_t before = l->count;
    EXPECT_EQ(NC_Loop_CloseGap(l, x, true), c.closed) << c.name;
    if (c.closed) {
      EXPECT_LT(std::hypot(StartXY(l, 0).x - EndXY(l, l->count - 1).x, StartXY(l, 0).y - EndXY(l, l->count - 1).y),
                NC_ZeroTol)
          << c.name;
    } else {
      EXPECT_EQ(V(l->count), before) << c.name;
      EXPECT_TRUE(Near(EndXY(l, 3), {0, c.gap})) << c.name;
    }
  }
}

double LoopArea(const NC_Loop* l) {
  double a = 0;
  for (int32_t i = 0; i < l->count; ++i) {
    const TPt3d p = NC_Feature_Start(&l->features[i]), q = NC_Feature_End(&l->features[i]);
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// Random star polygons with spikes at some corners and squiggles on some edges: after the spike
// and squiggle passes the loop's area stays within tol x perimeter of the clean polygon's area
// as Clipper measures it.
TEST_F(KernelLoopRepair, CleanedPolygonKeepsItsArea) {
  std::mt19937 rng(1201);
  const double x = 0.01;
  constexpr double kScale = 1e6;
  for (int trial = 0; trial < 30; ++trial) {
    std::uniform_int_distribution<int> nd(5, 12);
    std::uniform_real_distribution<double> rd(5, 10), jit(0.25, 0.75), u(0, 1);
    const int n = nd(rng);
    std::vector<Pt> poly;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * (i + jit(rng)) / n, r = rd(rng);
      poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    ClipperLib::Path path;
    double perimeter = 0;
    for (int i = 0; i < n; ++i) {
      path.push_back({ClipperLib::cInt(std::llround(poly[size_t(i)].x * kScale)),
                      ClipperLib::cInt(std::llround(poly[size_t(i)].y * kScale))});
      const Pt a = poly[size_t(i)], b = poly[size_t((i + 1) % n)];
      perimeter += std::hypot(b.x - a.x, b.y - a.y);
    }
    const double clean = ClipperLib::Area(path) / (kScale * kScale);
    NC_Loop* l = NewLoop();
    int defects = 0;
    for (int i = 0; i < n; ++i) {
      const Pt a = poly[size_t(i)], b = poly[size_t((i + 1) % n)];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      const Pt t{dx / len, dy / len}, nrm{-t.y, t.x};
      if (u(rng) < 0.4) {
        // A squiggle of seven tiny features about the edge's midpoint.
        const Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        std::vector<Pt> q;
        for (int k = 0; k <= 7; ++k) {
          const double along = (k - 3.5) * 0.001, side = k == 0 || k == 7 ? 0 : (k % 2 ? 0.002 : -0.002);
          q.push_back({m.x + t.x * along + nrm.x * side, m.y + t.y * along + nrm.y * side});
        }
        AddLine(l, a, q.front(), 1, i);
        for (size_t k = 0; k + 1 < q.size(); ++k) AddLine(l, q[k], q[k + 1], 1, i);
        AddLine(l, q.back(), b, 1, i);
        ++defects;
      } else {
        AddLine(l, a, b, 1, i);
      }
      if (u(rng) < 0.4) {
        // A spike out of corner b, along the bisector outwards, between x and 2x long.
        const Pt c = poly[size_t((i + 2) % n)];
        const double ex = c.x - b.x, ey = c.y - b.y, el = std::hypot(ex, ey);
        double sx = t.x - ex / el, sy = t.y - ey / el;
        const double sl = std::hypot(sx, sy);
        sx /= sl, sy /= sl;
        const double d = x * (1.1 + 0.8 * u(rng));
        const Pt tip{b.x + sx * d, b.y + sy * d};
        AddLine(l, b, tip, 1, 100 + i);
        AddLine(l, tip, b, 1, 100 + i);
        ++defects;
      }
    }
    SCOPED_TRACE(testing::Message() << "trial " << trial << " defects " << defects);
    const int32_t before = l->count;
    NC_Loop_RemoveAllSpikes(l, x, true);
    NC_Loop_RemoveSquiggles(l, 0, 5, 2 * x, true);
    NC_Loop_DropShort(l, NC_ZeroTol);
    ASSERT_EQ(V(l->removed), 0);
    EXPECT_NEAR(LoopArea(l), clean, x * perimeter);
    EXPECT_TRUE(NC_Loop_IsClosed(l, x));
    EXPECT_LT(V(l->count), before);
    EXPECT_GE(V(l->count), n);
  }
}

TEST_F(KernelLoopRepair, SplitsAtPointsAndIndices) {
  struct Case {
    const char* name;
    int32_t feature;
    Pt p;
    bool split;
    int32_t headCount, tailCount;
  } cases[] = {
      {"near a feature's start", 2, {10.00001, 10}, true, 2, 2},
      {"near its end", 1, {10, 10.00001}, true, 2, 2},
      {"inside a feature", 1, {10, 4}, true, 2, 3},
      {"at the loop's first start", 0, {0, 0}, false, 4, 0},
      {"at the loop's last end", 3, {0, 0.00001}, false, 4, 0},
  };
  for (const Case& c : cases) {
    NC_Loop* a = PolyLoop(Square(0, 0, 10));
    NC_Loop* b = NewLoop();
    double tol = 0.0001;
    const double p[3] = {c.p.x, c.p.y, 0};
    EXPECT_EQ(NC_Loop_SplitAtPoint(a, c.feature, p, tol, b), c.split) << c.name;
    EXPECT_EQ(V(a->count), c.headCount) << c.name;
    EXPECT_EQ(V(b->count), c.tailCount) << c.name;
    if (c.split) {
      // The head ends where the tail starts.
      EXPECT_TRUE(Near(EndXY(a, a->count - 1), StartXY(b, 0), 1e-4)) << c.name;
      EXPECT_TRUE(Near(StartXY(a, 0), {0, 0})) << c.name;
      EXPECT_TRUE(Near(EndXY(b, b->count - 1), {0, 0})) << c.name;
    }
  }
  NC_Loop* a = PolyLoop(Square(0, 0, 10));
  NC_Loop* b = NewLoop();
  EXPECT_FALSE(NC_Loop_SplitAtIndex(a, 0, b));
  EXPECT_FALSE(NC_Loop_SplitAtIndex(a, 4, b));
  EXPECT_TRUE(NC_Loop_SplitAtIndex(a, 3, b));
  EXPECT_EQ(V(a->count), 3);
  EXPECT_EQ(V(b->count), 1);
}

TEST_F(KernelLoopRepair, AttributesOfALoopAlongAnother) {
  // One attribute throughout on both: nothing changes.
  NC_Loop* a = NewLoop();
  AddLine(a, {0, 0}, {10, 0}, 1, 1);
  AddLine(a, {10, 0}, {10, 5}, 1, 1);
  NC_Loop* same = NewLoop();
  AddLine(same, {2, 0}, {8, 0}, 1, 2);
  std::vector<int32_t> idx;
  std::vector<TPt3d> pts;
  ASSERT_TRUE(NC_Loop_MapOnto(a, same, 0.001, &idx, &pts, true));
  EXPECT_TRUE(NC_Loop_TransferAttributes(a, same, idx, pts, 0.001));
  ASSERT_EQ(V(a->count), 2);
  EXPECT_TRUE(Near(EndXY(a, 0), {10, 0}));
  EXPECT_EQ(V(a->features[0].attribute), 1);

  // A selected stretch along a not-selected line: the line is cut at the stretch's ends and the
  // part along it takes the combined attribute.
  NC_Loop* plain = NewLoop();
  AddLine(plain, {0, 0}, {10, 0}, 0, 1);
  AddLine(plain, {10, 0}, {10, 5}, 0, 1);
  NC_Loop* sel = NewLoop();
  AddLine(sel, {2, 0}, {8, 0}, 1, 2);
  ASSERT_TRUE(NC_Loop_MapOnto(plain, sel, 0.001, &idx, &pts, true));
  ASSERT_TRUE(NC_Loop_TransferAttributes(plain, sel, idx, pts, 0.001));
  ASSERT_EQ(V(plain->count), 4);
  const Pt ends[] = {{2, 0}, {8, 0}, {10, 0}, {10, 5}};
  const int32_t want[] = {0, MergeSelCodes(1, 0), 0, 0};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(EndXY(plain, i), ends[i], 1e-9)) << i;
    EXPECT_EQ(V(plain->features[i].attribute), want[i]) << i;
  }
  EXPECT_EQ(MergeSelCodes(1, 0) & 3, 2);
  EXPECT_FALSE(NC_Loop_TransferAttributes(plain, sel, {}, {}, 0.001));
}

TEST_F(KernelLoopRepair, BridgingWhereAHeadRunsAlongATail) {
  NC_Loop* a = NewLoop();
  AddLine(a, {0, 0}, {5, 0});
  AddLine(a, {5, 0}, {10, 0});
  NC_Loop* b = NewLoop();
  AddLine(b, {8, 0.001}, {10, 0.001});
  AddLine(b, {10, 0.001}, {10, 5});
  ASSERT_TRUE(NC_Loop_BridgeAlong(a, b, 0.01));
  EXPECT_TRUE(Near(StartXY(a, 0), {0, 0}));
  EXPECT_TRUE(Near(EndXY(a, a->count - 1), {10, 5}));
  EXPECT_TRUE(Near(EndXY(a, 1), {8, 0}));
  EXPECT_TRUE(Near(EndXY(a, 2), {10, 0.001}));  // the bridge
  EXPECT_EQ(V(b->count), 2);                    // B is left as it was

  NC_Loop* c = NewLoop();
  AddLine(c, {0, 0}, {10, 0});
  NC_Loop* d = NewLoop();
  AddLine(d, {8, 0.001}, {8, 5});  // starts on c but runs away from it
  AddLine(d, {8, 5}, {10, 0.001});
  EXPECT_FALSE(NC_Loop_BridgeAlong(c, d, 0.01));
  EXPECT_EQ(V(c->count), 1);
  EXPECT_TRUE(Near(EndXY(c, 0), {10, 0}));
}

}  // namespace

namespace {

using namespace looptest;

using KernelLoopRepairMore = LoopFixture;

TEST_F(KernelLoopRepairMore, ZigZagsAreStraightened) {
  // Out along x, a short jog back, and on along x again.
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {5, 0});
  AddLine(l, {5, 0}, {4.999, 0.001});
  AddLine(l, {4.999, 0.001}, {10, 0.001});
  EXPECT_TRUE(NC_Loop_FixZigZags(l, 0.01));
  EXPECT_TRUE(Near(EndXY(l, 0), {4.999, 0}, 1e-12));
  EXPECT_TRUE(Near(StartXY(l, 2), {5, 0.001}, 1e-12));
  EXPECT_TRUE(NC_Feature_HasHistory(&l->features[1], NC_Hist_ZigZag));
}

TEST_F(KernelLoopRepairMore, TailsRunningBackOverTheirHeadAreTrimmed) {
  // A square that runs on past its start along its first side.
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {10, 0});
  AddLine(l, {10, 0}, {10, 10});
  AddLine(l, {10, 10}, {0, 10});
  AddLine(l, {0, 10}, {0, 0.0002});
  AddLine(l, {0, 0.0002}, {3, 0.0002});
  EXPECT_TRUE(NC_Loop_TrimEndOverlap(l, 0.001));
  ASSERT_EQ(V(l->count), 4);
  EXPECT_TRUE(Near(EndXY(l, 3), {0, 0.0002}, 1e-3));
  // A closed loop is left alone.
  NC_Loop* closed = PolyLoop(Square(0, 0, 10));
  EXPECT_FALSE(NC_Loop_TrimEndOverlap(closed, 0.001));
  EXPECT_EQ(V(closed->count), 4);
}

TEST_F(KernelLoopRepairMore, OverlappingEndsAreCutBack) {
  NC_Loop* a = NewLoop();
  AddLine(a, {0, 0}, {5, 0});
  AddLine(a, {5, 0}, {10, 0});
  NC_Loop* b = NewLoop();
  AddLine(b, {8, 0.0001}, {10, 0.0001});
  AddLine(b, {10, 0.0001}, {10, 5});
  EXPECT_TRUE(NC_Loop_CutOverlap(a, b, 0.01));
  // a ends where b's head began to run along it; b now starts where a ended.
  EXPECT_TRUE(Near(EndXY(a, a->count - 1), {10, 0.0001}, 1e-9) || Near(EndXY(a, a->count - 1), {8, 0}, 1e-9));
  EXPECT_TRUE(Near(StartXY(b, 0), {10, 0.0001}, 1e-9));
  EXPECT_TRUE(Near(EndXY(b, b->count - 1), {10, 5}));
}

TEST_F(KernelLoopRepairMore, WiderGapsCloseWithTheSecondLimit) {
  // The last line turns off before the start: a gap of about 0.049, wider than x but within y,
  // closed by redrawing that short last line to the start.
  struct Case {
    double y;
    bool closed;
  } cases[] = {{0.1, true}, {0.04, false}};
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {10, 0});
    AddLine(l, {10, 0}, {10, 10});
    AddLine(l, {10, 10}, {0, 10});
    AddLine(l, {0, 10}, {0, 0.045});
    AddLine(l, {0, 0.045}, {0.004, 0.049});
    EXPECT_EQ(NC_Loop_CloseGap2(l, 0.01, c.y, true), c.closed) << c.y;
    EXPECT_TRUE(Near(EndXY(l, 4), c.closed ? Pt{0, 0} : Pt{0.004, 0.049})) << c.y;
    // The first closing only allows gaps up to x.
    EXPECT_EQ(NC_Loop_CloseGap(l, 0.01, true), c.closed) << c.y;
  }
}

}  // namespace
