// Face boundary loops on tables of elements and loops (classification, overlaps, chaining,
// direction, bridging, offsets, merges, levels, circles) and on the test kit's blocks (the three
// client sequences). Oracles: hand-worked squares and circles (their areas by the shoelace sum
// over points sampled along the elements, and the closed forms of a rectangle grown by a tool).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/user_abort.h"
#include "solids/profiles/face_loop_set.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

const double kPi = std::acos(-1.0);

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
// The angles are in radians and only place the two ends; dir chooses the way round between them, 1
// counter-clockwise and 0 clockwise. The centre's own z is replaced by z, so a caller who wants an
// arc off depth 0 must pass z even when c already holds it. Angles 0 and 2 * kPi give coinciding
// ends, which is how the tests ask for a full circle.
CFeature Arc(TPt3d c, double r, double a0, double a1, int32_t dir, double z = 0) {
  const TPt3d s{c.x + r * std::cos(a0), c.y + r * std::sin(a0), z}, e{c.x + r * std::cos(a1), c.y + r * std::sin(a1), z};
  CFeature f = MakeArcFeature(s, e, TPt3d{c.x, c.y, z}, r, dir);
  f.init_attributes();
  return f;
}
std::vector<CFeature> Rect(double x0, double y0, double x1, double y1, double z, bool ccw = true) {
  std::vector<TPt3d> p{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  // Swapping the second and fourth corners keeps the starting corner and reverses the way round.
  // Either way the elements come out in chaining order, each starting where the one before it
  // ended.
  if (!ccw) std::swap(p[1], p[3]);
  std::vector<CFeature> out;
  for (size_t i = 0; i < 4; ++i) out.push_back(Line(p[i], p[(i + 1) % 4]));
  return out;
}

// Signed shoelace sum, positive for a counter-clockwise loop, so tests that care about the sense
// compare it directly and the others take fabs. A line gives only its start and an arc 512 points
// without its end, because the next element supplies that point.
double Area(const std::vector<CFeature>& loop) {
  std::vector<TPt3d> pts;
  for (const CFeature& f : loop) {
    const int n = f.type == kFeatLine ? 1 : 512;
    for (int k = 0; k < n; ++k) pts.push_back(f.point_at(double(k) / n));
  }
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPt3d& u = pts[i];
    const TPt3d& v = pts[(i + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  // The sampled polygon lies inside an outward arc, so a full circle held as one element reads low
  // by about (2 * pi / 512)^2 / 6 of its area. At radius 7 that is about 0.004 of 153.94, more
  // than the 1e-3 some tests allow.
  return 0.5 * a;
}
// The shape's first and last are both inclusive indices into the region's path. An element that
// cannot be read is left out of the sum, so a failed read shows up as a wrong area.
double ShapeArea(CPathRgn& r, int32_t i) {
  std::vector<CFeature> e;
  CFeature f;
  for (int32_t j = r.shapes()[size_t(i)].first; j <= r.shapes()[size_t(i)].last; ++j)
    if (r.path()->get(j, f)) e.push_back(f);
  return Area(e);
}

// Compares the joints in plan only; a jump in z passes, and so does an empty list. Tests that need
// either one ruled out check the depth or the element count themselves.
bool Continuous(const std::vector<CFeature>& c, bool closed) {
  for (size_t i = 1; i < c.size(); ++i) {
    const TPt3d a = c[i - 1].end(), b = c[i].start();
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) return false;
  }
  if (closed && !c.empty()) {
    const TPt3d a = c.back().end(), b = c.front().start();
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) return false;
  }
  return true;
}

// The two depths are taken as given and not read from the element, so a record can carry a range
// its geometry does not show.
FaceEdgeRec Rec(const CFeature& f, double d1, double d2, bool usable = true) {
  FaceEdgeRec r;
  r.elem = f;
  r.start = f.start();
  r.depth1 = d1, r.depth2 = d2;
  r.usable = usable;
  return r;
}

// Offers a table of elements as one face's records with the given sides.
void Offer(FaceLoopSet& set, const std::vector<CFeature>& elems, const std::vector<int32_t>& sides, double d1,
           double d2, bool upperFirst = true) {
  // Each element gets the same pair of depths, so a loop chained from one offer has d1 and d2 as
  // its range. Entry i of sides belongs to entry i of elems.
  std::vector<FaceEdgeRec> recs;
  for (const CFeature& f : elems) recs.push_back(Rec(f, d1, d2));
  set.offer_face_edges(recs, nullptr, 1, 1, upperFirst, 0.001, &sides);
}

// Runs the tests under one set of units, modeller scale, coordinate system and accuracy, since the
// expected numbers depend on them. The accuracy is a tenth of the 0.001 that most tests pass as
// their own tolerance.
class FaceLoops : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // A fatal failure in the base class's SetUp returns only from that function, so it has to be
    // looked for here before the part is used.
    if (HasFatalFailure()) return;
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    QDShutdown();  // the screen the stop polls made
  }
  double savedTol_ = 0;
};

// Both functions work in plan. A point at z 3 lies on a line at z 0, and an arc at depth 10
// overlaps one at depth 0.
TEST_F(FaceLoops, PointsOnElementsAndOverlaps) {
  const double t = 0.001;
  const CFeature line = Line({0, 0, 0}, {10, 0, 0});
  const CFeature ccw = Arc({0, 0, 0}, 5, 0, kPi / 2, 1);  // (5,0) to (0,5)
  const CFeature cw = Arc({0, 0, 0}, 5, kPi / 2, 0, 0);   // (0,5) to (5,0)
  const CFeature full = Arc({0, 0, 0}, 5, 0, 2 * kPi, 1);
  // 5 / sqrt(2) is about 3.536, so (h, h) lies on the circle at 45 degrees, inside the quarter
  // arc, and (-h, -h) at 225 degrees, on the circle but outside the quarter's sweep.
  const double h = 5 / std::sqrt(2.0);
  // The wanted codes are 0 for a point within the element, 1 for a point off it, 2 for its start
  // and 3 for its end. With t at 0.001, a point 0.0005 beside the line still counts as on it and
  // one 0.01 away does not.
  struct Case {
    const char* name;
    TPt3d p;
    const CFeature* f;
    int want;
  } cases[] = {
      {"line middle", {4, 0.0005, 3}, &line, 0},   {"line start", {0, 0, 0}, &line, 2},
      {"line end", {10, 0, 0}, &line, 3},          {"beside the line", {4, 0.01, 0}, &line, 1},
      {"past the line's end", {10.5, 0, 0}, &line, 1},
      {"ccw arc inside", {h, h, 0}, &ccw, 0},       {"ccw arc, other side of the circle", {-h, -h, 0}, &ccw, 1},
      {"ccw arc start", {5, 0, 0}, &ccw, 2},        {"ccw arc end", {0, 5, 0}, &ccw, 3},
      {"cw arc inside", {h, h, 0}, &cw, 0},         {"cw arc outside its sweep", {-h, h, 0}, &cw, 1},
      {"off the radius", {4, 0, 0}, &ccw, 1},       {"full circle anywhere on it", {-h, -h, 0}, &full, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyPointOnElement(c.p, *c.f, t), c.want) << c.name;
  // A line whose ends meet is on nothing.
  EXPECT_EQ(ClassifyPointOnElement({0, 0, 0}, Line({0, 0, 0}, {0, 0, 5}), t), 1);

  // Overlap means a shared stretch, whichever way the elements run; a common end or a crossing is
  // not enough. The clockwise arc from 0 to pi / 2 goes the long way round, 270 degrees, and so
  // meets the counter-clockwise quarter only at its two ends.
  struct Pair {
    const char* name;
    CFeature a, b;
    bool want;
  } pairs[] = {
      {"a part of the line", Line({2, 0, 5}, {4, 0, 5}), line, true},
      {"the line reversed", Line({10, 0, 0}, {0, 0, 0}), line, true},
      {"end to end only", Line({10, 0, 0}, {20, 0, 0}), line, false},
      {"crossing", Line({5, -1, 0}, {5, 1, 0}), line, false},
      {"the arc reversed, another depth", Arc({0, 0, 0}, 5, kPi / 2, 0, 0, 10), ccw, true},
      {"the other quarter with the same ends", Arc({0, 0, 0}, 5, 0, kPi / 2, 0), ccw, false},
      {"a line and an arc", Line({5, 0, 0}, {0, 5, 0}), ccw, false},
  };
  for (const Pair& p : pairs) EXPECT_EQ(ElementsOverlap(p.a, p.b, t), p.want) << p.name;
}

// A vertical cylindrical wall: its top and bottom circles overlap and one survives with the
// wall's range; the seam is steep; the loop is one closed arc.
TEST_F(FaceLoops, AWallKeepsOneEdgeWithItsDepthRange) {
  // The two circles run opposite ways, as the bottom's direction is 0, so the overlap has to be
  // found regardless of sense.
  const CFeature top = Arc({0, 0, 0}, 5, 0, 2 * kPi, 1, 10), bottom = Arc({0, 0, 0}, 5, 0, 2 * kPi, 0, 0);
  for (bool upper : {true, false}) {
    std::vector<FaceEdgeRec> recs{Rec(top, 10, 10), Rec(bottom, 0, 0), Rec(Line({5, 0, 10}, {5, 0, 0}), 10, 0)};
    // The seam runs straight along the axis, so the size of its dot product reaches the 0.8 limit
    // and the edge is ruled out before the overlaps are dropped. Taking fabs makes the test the
    // same for a seam running up or down.
    recs[2].usable = std::fabs(ElementDirDot(recs[2].elem, {0, 0, -1})) < 0.8;
    EXPECT_FALSE(recs[2].usable);
    DropOverlappingEdges(recs, upper, 0.001);
    ASSERT_EQ(recs[0].usable + recs[1].usable, 1) << upper;
    const FaceEdgeRec& kept = recs[0].usable ? recs[0] : recs[1];
    EXPECT_EQ(kept.elem.start().z, upper ? 10 : 0) << upper;
    // The survivor's first depth is its own and its second is the dropped edge's: 10 and 0 when
    // the upper edge is kept, 0 and 10 when the lower one is.
    EXPECT_EQ(kept.depth1, upper ? 10 : 0) << upper;
    EXPECT_EQ(kept.depth2, upper ? 0 : 10) << upper;
  }
  FaceLoopSet set;
  std::vector<FaceEdgeRec> recs{Rec(top, 10, 10), Rec(bottom, 0, 0)};
  const std::vector<int32_t> sides{1, 0};
  set.offer_face_edges(recs, nullptr, 1, 1, true, 0.001, &sides);
  ASSERT_TRUE(set.chain_edges(0, 0, 0.001));
  ASSERT_EQ(set.loops().size(), 1u);
  const FaceLoopRec& l = set.loops()[0];
  // The indices are inclusive, so a difference of 0 means the loop holds one element, the whole
  // circle.
  EXPECT_EQ(l.last - l.first, 0);
  EXPECT_EQ(l.closed, 1);
  EXPECT_EQ(l.top, 10);
  EXPECT_EQ(l.bottom, 0);
  EXPECT_EQ(l.orientation, 1);
  // A face whose first usable element is a vertical line adds nothing.
  FaceLoopSet none;
  // The second line is level and would chain by itself; it is the vertical first one that makes
  // the whole face count for nothing.
  Offer(none, {Line({1, 1, 10}, {1, 1, 0}), Line({0, 0, 0}, {4, 0, 0})}, {0, 0}, 10, 0);
  EXPECT_TRUE(none.chain_list().empty());
}

TEST_F(FaceLoops, ChainingTables) {
  const std::vector<CFeature> sq = Rect(0, 0, 2, 2, 5);
  // A copy of the top edge turned to run from (0, 2) to (2, 2). Its side is given as 0 against the
  // others' 1, because turning an element round swaps which side the same material lies on.
  CFeature back = sq[2];
  back.reverse();
  // Each entry of faces becomes a separate offer, with the matching entry of sides. The shared
  // edge case offers five elements, but the edge from (0, 0) to (2, 0) comes twice, so a loop of
  // four is wanted.
  struct Case {
    const char* name;
    std::vector<std::vector<CFeature>> faces;  // each offered as one face
    std::vector<std::vector<int32_t>> sides;
    int32_t zMode;
    std::vector<size_t> loopSizes;
    std::vector<bool> closed;
    double top;
  } cases[] = {
      {"square out of order, one edge against the way",
       {{sq[0], sq[3], back, sq[1]}}, {{1, 1, 0, 1}}, 0, {4}, {true}, 5},
      {"an open run started in its middle",
       {{Line({1, 0, 5}, {2, 0, 5}), Line({2, 0, 5}, {3, 0, 5}), Line({0, 0, 5}, {1, 0, 5})}},
       {{0, 0, 0}}, 0, {3}, {false}, 5},
      {"two faces share an edge: taken once",
       {{sq[0], sq[1]}, {Line({2, 0, 5}, {0, 0, 5}), sq[2], sq[3]}}, {{0, 0}, {1, 0, 0}}, 0, {4}, {true}, 5},
      {"two squares apart", {{sq[0], sq[1], sq[2], sq[3]}, Rect(10, 0, 12, 2, 5)}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 0,
       {4, 4}, {true, true}, 5},
      {"face milling flattens to the CS's depth 0", {{sq[0], sq[1], sq[2], sq[3]}}, {{1, 1, 1, 1}}, 1, {4}, {true}, 0},
  };
  for (const Case& c : cases) {
    FaceLoopSet set;
    // The offers collect in one set before any chaining, which lets a loop run across the elements
    // of several faces.
    for (size_t i = 0; i < c.faces.size(); ++i) Offer(set, c.faces[i], c.sides[i], 5, 0);
    ASSERT_TRUE(set.chain_edges(c.zMode, 0, 0.001)) << c.name;
    ASSERT_EQ(set.loops().size(), c.loopSizes.size()) << c.name;
    for (size_t k = 0; k < c.loopSizes.size(); ++k) {
      const std::vector<CFeature> e = set.loop_elements(int32_t(k));
      EXPECT_EQ(e.size(), c.loopSizes[k]) << c.name;
      EXPECT_EQ(set.loops()[k].closed != 0, c.closed[k]) << c.name;
      EXPECT_TRUE(Continuous(e, c.closed[k])) << c.name;
      EXPECT_EQ(set.loops()[k].top, c.top) << c.name;
      for (const CFeature& f : e) EXPECT_EQ(f.end().z, c.top) << c.name;
      if (c.closed[k]) {
        // Both squares in the table measure 2 x 2, so one area serves for every closed case; fabs
        // leaves the sense open.
        EXPECT_NEAR(std::fabs(Area(e)), 4, 1e-9) << c.name;
      }
    }
  }
  // The run started in its middle ends where the first element given started: turned back
  // once, it runs from (3, 0) to (0, 0), its side flipped.
  FaceLoopSet set;
  Offer(set, {Line({1, 0, 5}, {2, 0, 5}), Line({2, 0, 5}, {3, 0, 5}), Line({0, 0, 5}, {1, 0, 5})}, {0, 0, 0}, 5, 0);
  set.chain_edges(0, 0, 0.001);
  const std::vector<CFeature> e = set.loop_elements(0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(e.front().start().x, 3, 1e-12);
  EXPECT_NEAR(e.back().end().x, 0, 1e-12);
  EXPECT_EQ(set.loops()[0].side, 1);
  // Orientation 2 marks an open loop. Closed loops have 1 when counter-clockwise and 0 when
  // clockwise.
  EXPECT_EQ(set.loops()[0].orientation, 2);
}

TEST_F(FaceLoops, DirectionTurnsTheLoopsOfTheOtherSide) {
  FaceLoopSet set;
  // The arguments after the elements are the side, the loop's bottom depth and the tolerance; the
  // top comes from the elements' own z. The return value is the new loop's index.
  ASSERT_EQ(set.store_loop(Rect(0, 0, 2, 2, 0), 0, 0, 0.001), 0);
  ASSERT_EQ(set.store_loop(Rect(5, 0, 7, 2, 0), 1, 0, 0.001), 1);
  ASSERT_EQ(set.store_loop({Line({10, 0, 0}, {12, 0, 0})}, 0, 0, 0.001), 2);
  // Loops on side 0 are reversed and move to side 1, while a loop already on side 1 keeps its
  // sense. The open line is turned too, so it then starts at x = 12.
  set.set_direction(1);
  EXPECT_EQ(set.loops()[0].side, 1);
  EXPECT_EQ(set.loops()[0].orientation, 0);
  EXPECT_LT(Area(set.loop_elements(0)), 0);
  EXPECT_EQ(set.loops()[1].orientation, 1);
  EXPECT_GT(Area(set.loop_elements(1)), 0);
  EXPECT_EQ(set.loops()[2].orientation, 2);
  EXPECT_NEAR(set.loop_elements(2)[0].start().x, 12, 1e-12);
}

// Open loops at depth 0 under a wall loop at depth 10 (the square 0..10) and a second wall
// (20..30): the notch U closes along the wall; the run from the first wall to the second
// finds no open loop starting there, and one run ends on no wall at all.
TEST_F(FaceLoops, OpenLoopsAreClosedAlongTheWallsAbove) {
  // The loops are stored in a fixed order, and a bridged loop is appended after them, so the
  // indices returned by store_loop still hold after the call.
  FaceLoopSet set;
  const int32_t walls = set.store_loop(Rect(0, 0, 10, 10, 10), 1, 10, 0.001);
  set.store_loop(Rect(20, 0, 30, 10, 10), 1, 10, 0.001);
  const int32_t run = set.store_loop({Line({10, 5, 0}, {20, 5, 0})}, 1, 0, 0.001);
  const int32_t u =
      set.store_loop({Line({2, 0, 0}, {2, 2, 0}), Line({2, 2, 0}, {8, 2, 0}), Line({8, 2, 0}, {8, 0, 0})}, 1, 0, 0.001);
  const int32_t lost = set.store_loop({Line({5, 5, 0}, {5, 6, 0})}, 1, 0, 0.001);
  set.loops()[size_t(u)].top = 0;
  set.bridge_open_loops(0.001);

  // Five loops were stored and only the notch could be closed, so the new one has index 5.
  ASSERT_EQ(set.loops().size(), 6u);
  const FaceLoopRec& made = set.loops()[5];
  EXPECT_EQ(made.closed, 1);
  EXPECT_EQ(made.active, 1);
  const std::vector<CFeature> e = set.loop_elements(5);
  EXPECT_TRUE(Continuous(e, true));
  // The new loop goes up and over the notch from (2, 0) to (8, 0), then follows the wall
  // counter-clockwise back to (2, 0). That leaves the 10 x 10 square less the notch's 6 x 2, an
  // area of 88.
  EXPECT_NEAR(Area(e), 100 - 12, 1e-9);
  for (const CFeature& f : e) {
    // The run between the walls covers x from 10 to 20, so any x beyond 10 would mean that
    // elements gathered for it were left in the finished loop.
    EXPECT_LE(std::max(f.start().x, f.end().x), 10 + 1e-9) << "an element of the abandoned run";
    // The stretches taken from the wall at depth 10 must be brought down to the notch's depth.
    EXPECT_EQ(f.start().z, 0);
  }
  EXPECT_EQ(made.side, 1);
  EXPECT_EQ(set.loops()[size_t(walls)].bottom, 0);
  EXPECT_EQ(set.loops()[size_t(u)].active, 0);
  // The run that could not be completed and the one without a wall stay as they were.
  EXPECT_EQ(set.loops()[size_t(run)].active, 1);
  EXPECT_EQ(set.loops()[size_t(lost)].active, 1);
}

TEST_F(FaceLoops, OffsetsByTheTool) {
  // The offset is 1.5 + 0.5 = 2, outwards for side 1 and inwards for side 0 on these
  // counter-clockwise loops. The grown square is 14 x 14 less what four corners of radius 2 cut
  // off, 196 - 3.434 = 192.566; the shrunk one is 6 x 6. The circle's radius becomes 7, and its
  // factor allows for the sampling in Area.
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    int32_t side;
    bool kept;
    double area;
  } cases[] = {
      {"square grown", Rect(0, 0, 10, 10, 0), 1, true, 196 - (4 - kPi) * 4},
      {"square shrunk", Rect(0, 0, 10, 10, 0), 0, true, 36},
      {"a full circle", {Arc({0, 0, 0}, 5, 0, 2 * kPi, 1)}, 1, true, kPi * 49 * (1 - std::pow(2 * kPi / 512, 2) / 6)},
      {"a single line", {Line({0, 0, 0}, {10, 0, 0})}, 1, false, 0},
  };
  for (const Case& c : cases) {
    FaceLoopSet set;
    // This loop is there to come before the one under test. Its rounded corners add elements, so
    // the next loop's indices have to move along with it.
    set.store_loop(Rect(50, 50, 60, 60, 0), 1, 0, 0.001);
    set.store_loop(c.loop, c.side, 0, 0.001);
    set.offset_loops(1.5, 0.5);
    ASSERT_EQ(set.loops().size(), 2u) << c.name;
    EXPECT_EQ(set.loops()[1].active != 0, c.kept) << c.name;
    EXPECT_NEAR(Area(set.loop_elements(0)), 196 - (4 - kPi) * 4, 1e-3) << c.name;
    if (c.kept) {
      EXPECT_NEAR(std::fabs(Area(set.loop_elements(1))), c.area, 1e-3) << c.name;
    } else {
      EXPECT_TRUE(set.loop_elements(1).empty()) << c.name;
    }
    // The element ranges must stay packed after offsetting, even when the second loop has lost all
    // its elements.
    EXPECT_EQ(set.loops()[1].first, set.loops()[0].last + 1) << c.name;
  }
}

TEST_F(FaceLoops, OverlappingLoopsMerge) {
  // Two wall loops at one depth overlapping in plan: one loop of the union, the second dropped.
  FaceLoopSet set;
  set.store_loop(Rect(0, 0, 10, 10, 5), 1, 0, 0.001);
  set.store_loop(Rect(5, 5, 15, 15, 5), 1, 0, 0.001);
  set.merge_overlapping_loops();
  ASSERT_EQ(set.active_loop_count(), 1);
  // Either of the two loops may be the one that carries the union, so the test finds out which is
  // still active.
  const int32_t kept = set.loops()[0].active ? 0 : 1;
  const std::vector<CFeature> e = set.loop_elements(kept);
  // 100 + 100 less the shared 5 x 5 corner gives 175.
  EXPECT_NEAR(Area(e), 175, 1e-6);
  EXPECT_TRUE(Continuous(e, true));
  EXPECT_EQ(set.loops()[size_t(kept)].orientation, 1);

  // A union of two shapes (a U closed by a bar round a hole) cannot stand for one loop: neither
  // loop is replaced and neither is dropped.
  FaceLoopSet ring;
  // The U is 30 x 20 with a 10 x 10 notch open at the top, area 500. The bar covers y from 15 to
  // 25, so the union encloses a hole from (10, 10) to (20, 15) and has two outlines.
  const std::vector<TPt3d> u{{0, 0, 5}, {30, 0, 5}, {30, 20, 5}, {20, 20, 5}, {20, 10, 5}, {10, 10, 5}, {10, 20, 5}, {0, 20, 5}};
  std::vector<CFeature> uLoop;
  for (size_t k = 0; k < u.size(); ++k) uLoop.push_back(Line(u[k], u[(k + 1) % u.size()]));
  ring.store_loop(uLoop, 1, 0, 0.001);
  ring.store_loop(Rect(0, 15, 30, 25, 5), 1, 0, 0.001);
  ring.merge_overlapping_loops();
  EXPECT_EQ(ring.active_loop_count(), 2);
  EXPECT_NEAR(Area(ring.loop_elements(0)), 500, 1e-9);
  EXPECT_NEAR(Area(ring.loop_elements(1)), 300, 1e-9);

  // Stacked: the upper loop's bottom is the lower one's top; they touch at (10, 10) but do not
  // overlap, and the lower loop's sense does not match: it goes, its bottom goes to the upper.
  FaceLoopSet stacked;
  stacked.store_loop(Rect(0, 0, 10, 10, 10), 0, 5, 0.001);    // side 0, counter-clockwise
  stacked.store_loop(Rect(10, 10, 20, 20, 5), 0, -3, 0.001);  // side 0, counter-clockwise
  // A loop's sense matches when its side equals its orientation. This one is counter-clockwise,
  // orientation 1, with side 0, so it does not.
  ASSERT_FALSE(stacked.is_same_sense(1));
  stacked.merge_overlapping_loops();
  EXPECT_EQ(stacked.loops()[0].active, 1);
  EXPECT_EQ(stacked.loops()[1].active, 0);
  // The upper loop's band was 5 to 10 and now reaches down to -3, covering the lower loop's depths
  // as well.
  EXPECT_EQ(stacked.loops()[0].bottom, -3);
}

TEST_F(FaceLoops, LoopsBelongToTheLevelsOfTheirBand) {
  FaceLoopSet set;
  set.store_loop(Rect(0, 0, 10, 10, 10), 1, 0, 0.001);  // band [0, 10]
  set.store_loop(Rect(20, 0, 30, 10, 4), 1, 2, 0.001);  // band [2, 4]
  // Level 5 meets only the first band, 3 meets both, and 0 meets only the first because the second
  // stops at 2. A band takes in its bottom but not its top, so level 10 gets no loop.
  set.levels_from_list({10, 5, 3, 0});
  CRgnContainer out;
  set.regions_by_level(out);
  // The set keeps no empty region: none at 10.
  ASSERT_EQ(out.regions.size(), 3u);
  EXPECT_EQ(out.find_level(10), nullptr);
  const double zs[] = {5, 3, 0};
  const int shapes[] = {1, 2, 1};
  for (size_t i = 0; i < 3; ++i) {
    CPathRgn* r = out.find_level(zs[i]);
    ASSERT_NE(r, nullptr) << zs[i];
    EXPECT_EQ(r->shape_count(), shapes[i]) << zs[i];
    for (int32_t s = 0; s < r->shape_count(); ++s) {
      EXPECT_NEAR(ShapeArea(*r, s), 100, 1e-9);
      CFeature f;
      ASSERT_TRUE(r->path()->get(r->shapes()[size_t(s)].first, f));
      // The loops were stored at depths 10 and 4, so their elements must have been moved to the
      // level itself.
      EXPECT_EQ(f.start().z, zs[i]);
    }
  }
}

// Holes: open loops and loops with the material inside go; a hole of two half circles becomes
// one full circle in the part geometry.
TEST_F(FaceLoops, HalfCirclesMakeOneCircle) {
  // The circles already in the workgroup are noted first, so that those made by the set can be
  // told apart afterwards. Slots count from 1 and may hold deleted entries, which are passed over.
  const int16_t wg = GetCurWG();
  ASSERT_GE(wg, 1);
  std::vector<int32_t> before;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
    if (IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoCircle))) before.push_back(s);

  FaceLoopSet set;
  // Counter-clockwise with side 0, so the sense does not match and the loop stays as a hole. The
  // two halves share one centre and radius, which lets them become a single circle.
  set.store_loop({Arc({3, 4, -2}, 6, 0, kPi, 1, -2), Arc({3, 4, -2}, 6, kPi, 2 * kPi, 1, -2)}, 0, -8, 0.001);
  set.store_loop({Line({20, 0, 0}, {22, 0, 0})}, 0, 0, 0.001);
  set.store_loop(Rect(30, 0, 32, 2, 0), 1, 0, 0.001);  // counter-clockwise, side 1: the same sense
  // This loop passes both drops but has arcs of different centres and radii, so no one circle can
  // stand for it and keep_circular_loops must reject it.
  set.store_loop({Arc({50, 0, 0}, 2, 0, kPi, 1), Arc({51, 0, 0}, 1, kPi, 2 * kPi, 1)}, 0, 0, 0.001);
  set.drop_open_loops();
  set.drop_same_sense_loops();
  EXPECT_EQ(set.active_loop_count(), 2);
  set.keep_circular_loops(0.001);
  // Unlike the two drops, which are checked through the active count, this step leaves only the
  // surviving loop in the list.
  ASSERT_EQ(set.loops().size(), 1u);
  ASSERT_EQ(set.loops()[0].first, set.loops()[0].last);
  set.make_geometry();

  std::vector<int32_t> made;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s)
    if (IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoCircle)) && std::find(before.begin(), before.end(), s) == before.end())
      made.push_back(s);
  ASSERT_EQ(made.size(), 1u);
  trCircle c;
  ASSERT_TRUE(GetCircleRecord(made[0], false, c));
  EXPECT_NEAR(c.radius, 6, 1e-9);
  EXPECT_NEAR(c.centre[0], 3, 1e-9);
  EXPECT_NEAR(c.centre[1], 4, 1e-9);
  EXPECT_NEAR(c.centre[2], -2, 1e-9);
  EXPECT_NEAR(std::hypot(c.start[0] - c.end[0], c.start[1] - c.end[1]), 0, 1e-9);
}

TEST_F(FaceLoops, HandOverPutsClosedLoopsAtTheirTop) {
  FaceLoopSet set;
  set.store_loop(Rect(0, 0, 10, 10, 0), 1, 0, 0.001);
  set.store_loop(Rect(20, 0, 30, 10, 0), 1, 0, 0.001);
  set.store_loop(Rect(0, 0, 4, 4, 7), 1, 0, 0.001);
  set.store_loop({Line({0, 0, 0}, {4, 0, 0})}, 1, 0, 0.001);
  CRgnContainer out;
  // A region already standing at level 7 checks that hand_over adds to it and does not make a
  // second region at the same depth.
  CPathRgn existing(1, 7);
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  for (const CFeature& f : Rect(40, 0, 42, 2, 7)) square.append(f);
  CPathReader reader(&square);
  existing.add_shape(reader, true, true);
  // The path is closed only after add_shape has taken the square from it through the reader.
  square.close();
  ASSERT_NE(RgnContainerAdd(&out, existing), nullptr);
  ASSERT_TRUE(set.hand_over(out, 0.01));
  // Three closed loops and the earlier square share two depths, and the open line is not handed
  // over.
  ASSERT_EQ(out.regions.size(), 2u);
  CPathRgn* at0 = out.find_level(0);
  CPathRgn* at7 = out.find_level(7);
  ASSERT_TRUE(at0 && at7);
  EXPECT_EQ(at0->shape_count(), 2);
  ASSERT_EQ(at7->shape_count(), 2);
  for (int32_t s = 0; s < at0->shape_count(); ++s) EXPECT_NEAR(std::fabs(ShapeArea(*at0, s)), 100, 1e-9);
  // The earlier 2 x 2 shape keeps its place, and the set's 4 x 4 loop comes after it.
  EXPECT_NEAR(std::fabs(ShapeArea(*at7, 0)), 4, 1e-9);
  EXPECT_NEAR(std::fabs(ShapeArea(*at7, 1)), 16, 1e-9);
}

// ---- The test kit's blocks ----

// The faces of a kit block 40 x 30 x 20 from the origin: its four walls, its top and bottom.
struct BlockFaces {
  std::vector<FaceLoopFace> walls;
  FaceLoopFace top, bottom;
};
BlockFaces Faces(CBiId body) {
  BlockFaces out;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    const FaceLoopFace e{f.id(), 1, body};
    if (b.maxpnt.z - b.minpnt.z < 1e-9)
      (b.minpnt.z > 0.01 ? out.top : out.bottom) = e;
    else
      out.walls.push_back(e);
  }
  return out;
}

TEST_F(FaceLoops, WallsOfAKitBlock) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const BlockFaces faces = Faces(body);
  ASSERT_EQ(faces.walls.size(), 4u);
  FaceLoopSet set;
  for (const FaceLoopFace& e : faces.walls) set.add_face(e.face, e.cs, e.body);
  set.add_face_top(faces.top.face, 1, body);
  set.add_face_top(faces.bottom.face, 1, body);
  set.add_face_top(faces.top.face, 1, body);
  // The box is given in metres and the depths come back in millimetres. The top was added twice
  // but its depth is listed once.
  EXPECT_EQ(set.depths(), (std::vector<double>{20, 0}));
  ASSERT_TRUE(set.build_loops(1, 0, 0, true, true, 0.01));
  ASSERT_EQ(set.loops().size(), 1u);
  const FaceLoopRec& l = set.loops()[0];
  EXPECT_EQ(l.closed, 1);
  EXPECT_NEAR(l.top, 20, 1e-9);
  EXPECT_NEAR(l.bottom, 0, 1e-9);
  const std::vector<CFeature> e = set.loop_elements(0);
  // Each wall offers two upright edges, which are too steep to use, and two level ones that
  // overlap in plan. One level edge is left per wall, so four walls make four elements.
  EXPECT_EQ(e.size(), 4u);
  EXPECT_NEAR(std::fabs(Area(e)), 1200, 1e-6);
  // The material lies inside: the loop's side is its orientation's (its sense matches).
  EXPECT_TRUE(set.is_same_sense(0));
  // Without lines nothing is left of a block.
  FaceLoopSet noLines;
  for (const FaceLoopFace& w : faces.walls) noLines.add_face(w.face, w.cs, w.body);
  ASSERT_TRUE(noLines.build_loops(1, 0, 0, false, false, 0.01));
  EXPECT_EQ(noLines.active_loop_count(), 0);
}

TEST_F(FaceLoops, ClientSequencesOnAKitBlock) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const BlockFaces faces = Faces(body);
  // The area plus the perimeter times 2 plus the four rounded corners of radius 2: 1200 + 280 +
  // 12.566 = 1492.566.
  const double grown = 1200 + 140 * 2 + 4 * kPi;  // 40 x 30 grown by 2
  // The direction may turn the loops round but must not change which way they are offset, so both
  // values have to give the same area and box.
  for (int32_t direction : {0, 1}) {
    FaceContourRequest q;
    q.walls = faces.walls;
    q.flats = {faces.top};
    q.direction = direction;
    q.toolRadius = 1.5;
    q.extra = 0.5;
    q.tolerance = 0.01;
    q.depths = {20, 15, 5, 0};
    CRgnContainer out;
    ASSERT_EQ(BuildFaceContourRegions(q, out), 0);
    // Four depths are asked for, but 20 is the top of the walls' band and gets no region.
    ASSERT_EQ(out.regions.size(), 3u);
    for (double z : {15.0, 5.0, 0.0}) {
      CPathRgn* r = out.find_level(z);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->shape_count(), 1) << z;
      EXPECT_NEAR(std::fabs(ShapeArea(*r, 0)), grown, 1e-3) << z;
      CBox3d b;
      ASSERT_TRUE(r->path()->bbox(b, r->shapes()[0].first, r->shapes()[0].last));
      // The block starts at x = 0 and ends at y = 30, so growing it by 2 puts these limits at -2
      // and 32.
      EXPECT_NEAR(b.min.x, -2, 1e-6);
      EXPECT_NEAR(b.max.y, 32, 1e-6);
    }
    EXPECT_EQ(out.find_level(20), nullptr);
  }
  // Face milling of the top: flattened to 0, grown by the tool.
  CRgnContainer mill;
  ASSERT_EQ(BuildFaceMillRegions({faces.top}, 1.5, 0.5, 0.01, mill), 0);
  ASSERT_EQ(mill.regions.size(), 1u);
  EXPECT_NEAR(mill.regions[0]->z(), 0, 1e-12);
  ASSERT_EQ(mill.regions[0]->shape_count(), 1);
  EXPECT_NEAR(std::fabs(ShapeArea(*mill.regions[0], 0)), grown, 1e-3);

  // Result codes.
  CRgnContainer none;
  // A request with no faces at all has its own code, distinct from the one for faces that yield no
  // loops. Flats without walls fall under the second.
  EXPECT_EQ(BuildFaceContourRegions(FaceContourRequest{}, none), kFaceLoopsNoFaces);
  FaceContourRequest flatsOnly;
  flatsOnly.flats = {faces.top};
  EXPECT_EQ(BuildFaceContourRegions(flatsOnly, none), kFaceLoopsNone);
  EXPECT_EQ(MakeFaceHoleCircles({}, 0.01), kFaceLoopsNoFaces);
  EXPECT_EQ(MakeFaceHoleCircles(faces.walls, 0.01), kFaceLoopsNone);  // straight edges only
  EXPECT_EQ(BuildFaceMillRegions({}, 1, 0, 0.01, none), kFaceLoopsNoFaces);
  // The same container went through each of the failing region calls, so this shows that none of
  // them left anything behind.
  EXPECT_TRUE(none.regions.empty());

  // A user stop while building: the client makes nothing.
  FlushEvents(everyEvent, 0);
  // The earlier mode is kept so that it can be put back for the tests that follow.
  const int32_t was = SetInterruptMode(1);
  FaceContourRequest q;
  q.walls = faces.walls;
  q.depths = {10};
  q.tolerance = 0.01;
  // The key press is queued before the build starts, so the stop is found by polling during the
  // build and needs no timing. The flush before it keeps older events from being taken for the
  // stop.
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
  CRgnContainer stopped;
  EXPECT_EQ(BuildFaceContourRegions(q, stopped), kFaceLoopsStopped);
  EXPECT_TRUE(stopped.regions.empty());
  SetInterruptMode(was);
}

TEST_F(FaceLoops, FacesOrderedByTheirSharedEdges) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const BlockFaces faces = Faces(body);
  FaceLoopSet set;
  // Top, bottom, then the walls: the bottom shares no edge with the top, so a wall follows it.
  set.add_face(faces.top.face, 1, body);
  set.add_face(faces.bottom.face, 1, body);
  for (const FaceLoopFace& w : faces.walls) set.add_face(w.face, w.cs, w.body);
  // The first face keeps its place, and a face that shares an edge with it is brought forward to
  // second.
  set.order_faces_by_adjacency();
  ASSERT_EQ(set.faces().size(), 6u);
  EXPECT_EQ(uint64_t(set.faces()[0].face), uint64_t(faces.top.face));
  EXPECT_NE(uint64_t(set.faces()[1].face), uint64_t(faces.bottom.face));
  EXPECT_TRUE(set.face_shares_edge(0, 1));
  EXPECT_TRUE(set.face_shares_edge(1, 2));
  // A face does not count as its own neighbour, although all its edges are the same.
  EXPECT_FALSE(set.face_shares_edge(0, 0));
  // Comparing the sorted ids shows that the ordering only rearranged the six faces, with none lost
  // or repeated, without fixing the order of the walls.
  std::vector<uint64_t> ids, want{uint64_t(faces.top.face), uint64_t(faces.bottom.face)};
  for (const FaceLoopFace& f : set.faces()) ids.push_back(uint64_t(f.face));
  for (const FaceLoopFace& w : faces.walls) want.push_back(uint64_t(w.face));
  std::sort(ids.begin(), ids.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, want);
}

}  // namespace
}  // namespace solidtest

