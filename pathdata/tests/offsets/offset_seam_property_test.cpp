// Offsets that remove their loops, judged from outside: closed paths started at several points
// (on a spike, in a notch, mid-element), offset inwards and outwards; every point of every result
// must lie at the offset distance from the source polygon, and the area must agree with Clipper1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/tests/offsets/offset_oracle.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/star_path.h"

using namespace readtest;
using namespace offsetoracle;

namespace {

constexpr double kTol = 0.00127;    // the part's arc tolerance, millimetres
constexpr double kChord = 0.00001;  // the oracle's cut of the source's arcs
constexpr double kPi = 3.14159265358979323846;

using Chain = std::vector<CFeature>;

// An arc from a to b whose sagitta is |k| times the half chord: k > 0 bulges to the right of the
// direction of travel (turning left, centre on the left), k < 0 to the left.
CFeature ArcBetween(TPt3d a, TPt3d b, double k) {
  const double half = 0.5 * std::hypot(b.x - a.x, b.y - a.y);
  const double h = std::fabs(k) * half, r = (half * half + h * h) / (2 * h);
  const double nx = -(b.y - a.y) / (2 * half), ny = (b.x - a.x) / (2 * half);
  const double s = k > 0 ? r - h : -(r - h);
  const TPt3d c{0.5 * (a.x + b.x) + nx * s, 0.5 * (a.y + b.y) + ny * s, 0};
  return MakeArcFeature(a, b, c, r, k > 0 ? 1 : 0);
}

void Push(Chain& c, CFeature f) {
  f.u.std_feat.ref.slot = int32_t(c.size());
  c.push_back(f);
}

// A polygon through the points, closed.
Chain Polygon(const std::vector<TPt3d>& p) {
  Chain c;
  for (size_t i = 0; i < p.size(); ++i) Push(c, Line(p[i], p[(i + 1) % p.size()]));
  return c;
}

Chain Star(int n) {
  CPath p;
  EXPECT_TRUE(p.open(2, -1));
  AppendStarPath(n, p, true);
  Chain c = PathElements(p);
  p.close();
  return c;
}

// Teeth of width 1 standing on a base 4 high, with slots of width 1 between them.
Chain Comb() {
  std::vector<TPt3d> p{{0, 0, 0}, {19, 0, 0}};
  for (int i = 9; i >= 0; --i) {
    const double x = 2.0 * i;
    p.push_back({x + 1, 14, 0});
    p.push_back({x, 14, 0});
    if (i > 0) {
      p.push_back({x, 4, 0});
      p.push_back({x - 1, 4, 0});
    }
  }
  return Polygon(p);
}

// A hub of radius 6 with five arms curving out to radius 20, narrowing to a tip 0.05 rad wide.
Chain SpiralArms() {
  Chain c;
  const int arms = 5;
  auto at = [](double r, double a) { return TPt3d{r * std::cos(a), r * std::sin(a), 0}; };
  for (int i = 0; i < arms; ++i) {
    const double t = 2 * kPi * i / arms, next = 2 * kPi * (i + 1) / arms;
    const TPt3d p0 = at(6, t), p1 = at(20, t + 0.6), p2 = at(20, t + 0.65), p3 = at(6, t + 0.5);
    Push(c, ArcBetween(p0, p1, -0.25));
    Push(c, Line(p1, p2));
    Push(c, ArcBetween(p2, p3, 0.25));
    // Along the hub, counter-clockwise about the origin.
    Push(c, MakeArcFeature(p3, at(6, next), {0, 0, 0}, 6, 1));
  }
  return c;
}

// A 20 x 10 rectangle with a notch 0.5 wide and 4 deep in its bottom side, the path starting at
// the notch's inner end.
Chain NotchedRectangle() {
  return Polygon({{10, 4, 0}, {10.25, 4, 0}, {10.25, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0},
                  {9.75, 0, 0}, {9.75, 4, 0}});
}

Chain Circle() {
  Chain c;
  for (int i = 0; i < 4; ++i) {
    const double a = kPi / 2 * i, b = kPi / 2 * (i + 1);
    Push(c, MakeArcFeature({10 * std::cos(a), 10 * std::sin(a), 0}, {10 * std::cos(b), 10 * std::sin(b), 0},
                           {0, 0, 0}, 10, 1));
  }
  return c;
}

// A disc of radius 10 with a slot 0.5 wide cut 4 deep into it from below, the path starting at the
// slot's inner end. The polygon of its element ends runs clockwise: only its arc's segment tells
// that the loop runs counter-clockwise.
Chain SlottedDisc() {
  const double w = 0.25, y0 = -std::sqrt(100 - w * w);
  Chain c;
  Push(c, Line({-w, -6, 0}, {w, -6, 0}));
  Push(c, Line({w, -6, 0}, {w, y0, 0}));
  Push(c, MakeArcFeature({w, y0, 0}, {-w, y0, 0}, {0, 0, 0}, 10, 1));
  Push(c, Line({-w, y0, 0}, {-w, -6, 0}));
  return c;
}

CFeature Piece(const CFeature& f, double t0, double t1) {
  CFeature g = f;
  g.set_start(f.point_at(t0));
  g.set_end(f.point_at(t1));
  return g;
}

// The chain started at element s, or, for s < 0, in the middle of element -s - 1.
Chain StartedAt(const Chain& c, int s) {
  const int n = int(c.size());
  const bool split = s < 0;
  const int at = split ? -s - 1 : s;
  Chain out;
  if (split) out.push_back(Piece(c[size_t(at)], 0.5, 1));
  for (int k = split ? 1 : 0; k < n; ++k) out.push_back(c[size_t((at + k) % n)]);
  if (split) out.push_back(Piece(c[size_t(at)], 0, 0.5));
  return out;
}

class OffsetSeam : public PathFixture {
 protected:
  // The offset of the chain removing its loops, side 0 (left: inwards of these counter-clockwise
  // chains) or 1.
  Chain Offset(const Chain& c, double d, int side, OffsetLoopResult* result = nullptr) {
    path_.clear();
    for (const CFeature& f : c) path_.append(f);
    CPath out;
    EXPECT_TRUE(out.open(2, -2));
    CPathReader r(&path_);
    const OffsetLoopResult got = OffsetPathRemovingLoops(r, out, MakeOffsetSettings(d, side, 0, 1, 1, 0, 0));
    if (result) *result = got;
    Chain e = PathElements(out);
    out.close();
    return e;
  }
  XAccuracyScope tol_{kTol};
};

// Consecutive elements meet, the last one back at the first.
void ExpectClosedChain(const Chain& c) {
  ASSERT_FALSE(c.empty());
  for (size_t i = 0; i < c.size(); ++i) {
    const TPt3d e = c[i].end(), s = c[(i + 1) % c.size()].start();
    ASSERT_LE(std::hypot(e.x - s.x, e.y - s.y), kTol) << "gap after element " << i;
  }
}

// One row of the table: a closed path, the points it is started at, one distance and side (0:
// inwards, left of these counter-clockwise paths; 1 outwards).
struct Row {
  const char* name;
  Chain (*make)();
  std::vector<int> starts;
  double d;
  int side;
};

Chain Star2000() { return Star(2000); }

// Star: on a spike's tip, on an arc, just after the tip half way round, mid the first line. Comb:
// at the base's corner, mid a tooth's top, mid a slot's bottom. Spiral arms: on an arm's leading
// edge, mid a tip, mid a hub arc. Notched rectangle: in the notch, at the rectangle's corner, on
// the notch's wall, mid the notch's end.
const std::vector<int> kStarStarts{0, 3, 1001, -1}, kCombStarts{0, -19, -5}, kArmStarts{0, -6, -4},
    kNotchStarts{0, 6, -2, -9}, kCircleStarts{0, -2}, kSlotStarts{0, 1, -3};
const Row kRows[] = {
    {"star", Star2000, kStarStarts, 0.02, 0},  {"star", Star2000, kStarStarts, 0.02, 1},
    {"star", Star2000, kStarStarts, 0.2, 0},   {"star", Star2000, kStarStarts, 0.2, 1},
    {"star", Star2000, kStarStarts, 0.6, 0},   {"star", Star2000, kStarStarts, 0.6, 1},
    {"star", Star2000, kStarStarts, 1.0, 0},   {"star", Star2000, kStarStarts, 1.0, 1},
    {"comb", Comb, kCombStarts, 0.3, 0},       {"comb", Comb, kCombStarts, 0.3, 1},
    {"comb", Comb, kCombStarts, 0.7, 0},       {"comb", Comb, kCombStarts, 0.7, 1},
    {"comb", Comb, kCombStarts, 1.2, 0},       {"comb", Comb, kCombStarts, 1.2, 1},
    {"arms", SpiralArms, kArmStarts, 0.3, 0},  {"arms", SpiralArms, kArmStarts, 0.3, 1},
    {"arms", SpiralArms, kArmStarts, 1.0, 0},  {"arms", SpiralArms, kArmStarts, 1.0, 1},
    {"arms", SpiralArms, kArmStarts, 2.0, 0},  {"arms", SpiralArms, kArmStarts, 2.0, 1},
    {"notch", NotchedRectangle, kNotchStarts, 0.1, 0}, {"notch", NotchedRectangle, kNotchStarts, 0.1, 1},
    {"notch", NotchedRectangle, kNotchStarts, 0.2, 0}, {"notch", NotchedRectangle, kNotchStarts, 0.2, 1},
    {"notch", NotchedRectangle, kNotchStarts, 0.4, 0}, {"notch", NotchedRectangle, kNotchStarts, 0.4, 1},
    {"circle", Circle, kCircleStarts, 1.0, 0}, {"circle", Circle, kCircleStarts, 1.0, 1},
    {"circle", Circle, kCircleStarts, 4.0, 0}, {"circle", Circle, kCircleStarts, 4.0, 1},
    {"slot", SlottedDisc, kSlotStarts, 0.1, 0}, {"slot", SlottedDisc, kSlotStarts, 0.1, 1},
    {"slot", SlottedDisc, kSlotStarts, 0.3, 0}, {"slot", SlottedDisc, kSlotStarts, 0.3, 1},
    {"slot", SlottedDisc, kSlotStarts, 1.0, 0}, {"slot", SlottedDisc, kSlotStarts, 1.0, 1},
};

class OffsetSeamTable : public OffsetSeam, public testing::WithParamInterface<Row> {};

TEST_P(OffsetSeamTable, EveryResultPointLiesAtTheDistance) {
  const Row& k = GetParam();
  const double d = k.d;
  const bool inward = k.side == 0;
  const Chain source = k.make();
  const SourceOracle oracle(source, kChord);
  ASSERT_TRUE(oracle.valid());  // a simple loop
  // Clipper's round joins are chords of the true arcs, and its source is cut within kClipChord:
  // the areas agree within those errors along the way.
  constexpr double kClipChord = 0.0005;
  const double theirs = std::fabs(oracle.clipper_offset_area(d, inward, kTol, kClipChord));
  for (int s : k.starts) {
    SCOPED_TRACE(testing::Message() << "started at " << s);
    OffsetLoopResult res{};
    const Chain got = Offset(StartedAt(source, s), d, k.side, &res);
    EXPECT_NE(res, OffsetLoopResult::LoopsKept);
    ExpectClosedChain(got);
    const PointReport r = oracle.measure(got, d, inward);
    const double bound = kTol + kChord;
    auto at = [&](int e) {
      if (e < 0) return std::string("-");
      const TPt3d a = got[size_t(e)].start(), b = got[size_t(e)].end();
      return std::to_string(e) + " (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") -> (" +
             std::to_string(b.x) + ", " + std::to_string(b.y) + ")";
    };
    EXPECT_GE(r.lowest, -bound) << "element " << at(r.lowestElement) << " of " << got.size();
    EXPECT_LE(r.highest, bound) << "element " << at(r.highestElement) << " of " << got.size();
    EXPECT_EQ(r.wrongSide, 0) << "element " << at(r.wrongSideElement);
    EXPECT_NEAR(std::fabs(EnclosedArea(got)), theirs, (kTol + kClipChord) * ChainLength(got));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OffsetSeamTable, testing::ValuesIn(kRows), [](const testing::TestParamInfo<Row>& i) {
  return std::string(i.param.name) + "_" + std::to_string(int(std::lround(i.param.d * 100))) +
         (i.param.side == 0 ? "_in" : "_out");
});

TEST_F(OffsetSeam, AnyStartGivesTheSameLoop) {
  // The inward offset by 1.0 of the star, started at 16 points spread along it (on tips, on the
  // inner corners and on arcs), is one and the same loop.
  const Chain source = Star(2000);
  double area0 = 0;
  size_t count0 = 0;
  for (int i = 0; i < 16; ++i) {
    const int s = i * 125 + i % 4;
    SCOPED_TRACE(testing::Message() << "started at " << s);
    const Chain got = Offset(StartedAt(source, s), 1.0, 0);
    const double area = EnclosedArea(got);
    if (i == 0) {
      area0 = area;
      count0 = got.size();
      continue;
    }
    EXPECT_NEAR(area, area0, 0.01);
    EXPECT_LE(std::abs(int(got.size()) - int(count0)), 2);
  }
}

// Two 10 x 10 squares joined by a neck 1 wide and 4 long, with a spike 0.2 wide standing 0.6 out
// of the left square's bottom, so that the inward offset closes the spike with a bridge.
Chain Dumbbell() {
  return Polygon({{0, 0, 0}, {4.9, 0, 0}, {5, -0.6, 0}, {5.1, 0, 0}, {10, 0, 0}, {10, 4.5, 0}, {14, 4.5, 0},
                  {14, 0, 0}, {24, 0, 0}, {24, 10, 0}, {14, 10, 0}, {14, 5.5, 0}, {10, 5.5, 0}, {10, 10, 0},
                  {0, 10, 0}});
}

TEST_F(OffsetSeam, AnOffsetFallingApartIsNotJoinedThroughTheNeck) {
  // Inwards by less than half the neck the offset is one loop and is cut exactly; by more it is two
  // loops, which one closed path cannot hold. Cut from a start on one of them, the bridges joined
  // them through the neck with points on the part itself (0.6 below the distance at 0.7), and the
  // call said its loops were removed: now it says they were kept.
  const Chain source = Dumbbell();
  const SourceOracle oracle(source, kChord);
  ASSERT_TRUE(oracle.valid());
  OffsetLoopResult res{};
  Chain got = Offset(source, 0.4, 0, &res);
  EXPECT_EQ(res, OffsetLoopResult::LoopsRemoved);
  ExpectClosedChain(got);
  const PointReport r = oracle.measure(got, 0.4, true);
  EXPECT_GE(r.lowest, -(kTol + kChord));
  EXPECT_LE(r.highest, kTol + kChord);
  EXPECT_NEAR(std::fabs(EnclosedArea(got)), std::fabs(oracle.clipper_offset_area(0.4, true, kTol, 0.0001)),
              (kTol + 0.0001) * ChainLength(got));
  for (double d : {0.6, 1.0}) {
    SCOPED_TRACE(testing::Message() << "inwards " << d);
    got = Offset(source, d, 0, &res);
    EXPECT_EQ(res, OffsetLoopResult::LoopsKept);
  }
}

// A band of distances over which the bridges closing neighbouring spike tips of the star lie
// nearly along one another and cross within the collector's tolerance of the corners where they
// meet the spikes' sides: each crossing there was met at the vertex as a touch, or not at all
// from the element it lies on just before its end, so that the winding was miscounted and the
// call kept its loops. Distances across the band give the one loop: every point at the distance from the star, the area as Clipper1's.
TEST_F(OffsetSeam, EveryDistanceAcrossABandOfNearlyCollinearBridgesGivesTheOneLoop) {
  constexpr int kStar = 8000;
  // Two distances of the band, 4e-5 apart (the first failed before the mend, the second is where
  // the band was first seen): each costs seconds under the sanitizers, so the fine sweep of the
  // band is the bench's (bench/offsets --band).
  constexpr double kFrom = 1.09996, kTo = 1.1, kStep = 0.00004;
  const Chain source = Star(kStar);
  const SourceOracle oracle(source, kChord);
  ASSERT_TRUE(oracle.valid());
  // Clipper's area in the band's middle: across a band this narrow the area changes by the loop's
  // length times the distance, a small part of the comparison's tolerance.
  constexpr double kClipChord = 0.0005;
  const double theirs = std::fabs(oracle.clipper_offset_area(0.5 * (kFrom + kTo), true, kTol, kClipChord));
  const int steps = int(std::lround((kTo - kFrom) / kStep));
  for (int k = 0; k <= steps; ++k) {
    const double d = kFrom + k * kStep;
    SCOPED_TRACE(testing::Message() << "inwards " << d);
    OffsetLoopResult res{};
    const Chain got = Offset(source, d, 0, &res);
    ASSERT_EQ(res, OffsetLoopResult::LoopsRemoved);
    ExpectClosedChain(got);
    const PointReport r = oracle.measure(got, d, true);
    EXPECT_GE(r.lowest, -(kTol + kChord));
    EXPECT_LE(r.highest, kTol + kChord);
    EXPECT_EQ(r.wrongSide, 0);
    EXPECT_NEAR(std::fabs(EnclosedArea(got)), theirs, (kTol + kClipChord) * ChainLength(got));
  }
}

// The cut at the bridges from a start on the true offset and the cut by winding are two ways to
// the same loop: where the first shows itself right it must give the second's loop element for
// element, from the same start. On the star (both sides, every distance of the table) the first
// must hold: it is the road the offsets take in time that grows with the length; on the other
// shapes it may leave the answer to the winding. Where the true offset falls apart (the dumbbell
// inwards past half its neck) it must not answer.
TEST_F(OffsetSeam, TheBridgeCutFromATrueStartGivesTheWindingCutsLoop) {
  struct Case {
    const char* name;
    Chain (*make)();
    double d;
    int side;
    bool bridges;  // the bridge cut must answer
  };
  const Case cases[] = {
      {"star", Star2000, 0.02, 0, true}, {"star", Star2000, 0.02, 1, true}, {"star", Star2000, 0.2, 0, true},
      {"star", Star2000, 0.2, 1, true},  {"star", Star2000, 0.6, 0, true},  {"star", Star2000, 0.6, 1, true},
      {"star", Star2000, 1.0, 0, true},  {"star", Star2000, 1.0, 1, true},  {"comb", Comb, 0.3, 0, false},
      {"comb", Comb, 0.7, 1, false},     {"comb", Comb, 1.2, 0, false},     {"arms", SpiralArms, 1.0, 0, false},
      {"arms", SpiralArms, 2.0, 1, false}, {"notch", NotchedRectangle, 0.2, 0, false},
      {"notch", NotchedRectangle, 0.4, 1, false}, {"dumbbell", Dumbbell, 0.4, 0, false},
      {"dumbbell", Dumbbell, 0.6, 0, false}, {"dumbbell", Dumbbell, 1.0, 0, false},
  };
  int answered = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " " << k.d << (k.side == 0 ? " in" : " out"));
    path_.clear();
    for (const CFeature& f : k.make()) path_.append(f);
    int direction = 2;
    {
      CPathReader r(&path_);
      ASSERT_TRUE(r.find_direction(direction));
    }
    CPath uncut, bridges, winding;
    ASSERT_TRUE(uncut.open(2, -1));
    ASSERT_TRUE(bridges.open(2, -1));
    ASSERT_TRUE(winding.open(2, -1));
    {
      CPathReader r(&path_);
      StampPathCopyWith(r, uncut, MakeOffsetSettings(k.d, k.side, 0, 1, 1, 0, 0), CNullStamper());
    }
    const bool byWinding = CutClosedOffsetLoops(uncut, direction, true, winding);
    const bool byBridges = CutClosedOffsetAtBridges(uncut, direction, true, bridges);
    if (k.bridges) EXPECT_TRUE(byBridges);
    if (byBridges) {
      ++answered;
      ASSERT_TRUE(byWinding);
      const Chain a = PathElements(bridges), b = PathElements(winding);
      ASSERT_EQ(a.size(), b.size());
      for (size_t e = 0; e < a.size(); ++e) {
        ASSERT_EQ(int(a[e].type), int(b[e].type)) << "element " << e;
        ASSERT_NEAR(a[e].start().x, b[e].start().x, 1e-9) << "element " << e;
        ASSERT_NEAR(a[e].start().y, b[e].start().y, 1e-9) << "element " << e;
        ASSERT_NEAR(a[e].end().x, b[e].end().x, 1e-9) << "element " << e;
        ASSERT_NEAR(a[e].end().y, b[e].end().y, 1e-9) << "element " << e;
      }
    }
    if (std::string(k.name) == "dumbbell" && k.d > 0.5) EXPECT_FALSE(byBridges);
    uncut.close();
    bridges.close();
    winding.close();
  }
  EXPECT_GE(answered, 8);
}

}  // namespace
