/*
 * Builds regions out of closed loops of lines and arcs, runs intersection, union and difference on
 * them, and judges the results by area, loop structure and direction. Helpers turn corner points
 * into chains and chains into region shapes, then read result shapes back as chains to be
 * measured. The tests go from squares with areas known by hand, through in-place forms, plane
 * splits and whole containers, to random shapes compared with Clipper. They share the global
 * accuracy, which has to be set before options are built because the tolerance is read from it at
 * that moment.
 */
#include "pathdata/regions/region_booleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/offsets/clipper_support.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/star_path.h"

using namespace cliptest;

namespace {

std::vector<CFeature> SquareChain(double x0, double y0, double x1, double y1, bool ccw,
                                  double z = 0) {
  std::vector<TPt3d> c = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  // Swapping corners 1 and 3 reverses the travel but keeps the start corner: the unit square
  // becomes (0,0), (0,1), (1,1), (1,0), which is clockwise.
  if (!ccw) std::swap(c[1], c[3]);
  std::vector<CFeature> out;
  // The modulo closes the loop: for k = 3 the line runs from c[3] back to c[0].
  for (size_t k = 0; k < 4; ++k) out.push_back(readtest::Line(c[k], c[(k + 1) % 4]));
  return out;
}

// A fatal assertion needs a void function and leaves only this helper, so after a failed
// end_shape() the calling test still runs on, with the failure recorded.
void AddChain(CPathRgn& r, const std::vector<CFeature>& chain, bool outer) {
  r.begin_shape(true, outer);
  for (const CFeature& f : chain) r.add(f);
  ASSERT_TRUE(r.end_shape());
}

// A square region; islands run the other way round.
void AddSquare(CPathRgn& r, double x0, double y0, double x1, double y1, bool outer = true) {
  // Direction 1 means outer loops run counter-clockwise. In a region of direction 0 the outer
  // square is therefore drawn clockwise and an island counter-clockwise.
  const bool ccw = outer ? r.direction() == 1 : r.direction() != 1;
  AddChain(r, SquareChain(x0, y0, x1, y1, ccw, r.z()), outer);
}

std::vector<CFeature> ShapeChain(CPathRgn& r, int32_t i) {
  std::vector<CFeature> out;
  const CPathShape& s = r.shapes()[size_t(i)];
  CFeature f;
  // The shape's range includes its last element, so the loop runs up to and including s.last; an
  // element that get() does not deliver is left out of the chain.
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (r.path()->get(k, f)) out.push_back(f);
  }
  return out;
}

// The area of a region: outer loops count positive, islands negative, whatever the direction.
double RegionArea(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += ChainArea(ShapeChain(r, i));
  // Loop areas are signed by their sense of travel, so islands subtract themselves. In a clockwise
  // region a 3 by 3 outer loop gives -9 and a unit island +1; the sum of -8 is negated to 8.
  return r.direction() == 1 ? a : -a;
}

// Measures a loop's direction from its geometry instead of trusting the stored flag. The result
// uses the numbering of direction(), 1 for counter-clockwise; 2 means it could not be determined
// and equals neither direction, so a comparison with either one fails.
int32_t MeasuredDir(CPathRgn& r, int32_t i) {
  CPathShapeReader rd(r, i);
  int dir = 2;
  return rd.is_clockwise(dir) ? dir : 2;
}

// Every loop closed and oriented as its flag says, outer loops first in each group.
void ExpectWellFormed(CPathRgn& r) {
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    const auto chain = ShapeChain(r, i);
    // Has to be fatal: front() and back() below are undefined on an empty chain.
    ASSERT_FALSE(chain.empty());
    EXPECT_TRUE(SamePoint2d(chain.front().start(), chain.back().end())) << "shape " << i;
    for (size_t k = 1; k < chain.size(); ++k)
      EXPECT_TRUE(SamePoint2d(chain[k - 1].end(), chain[k].start())) << "shape " << i << " at " << k;
    // Islands must run against the region's direction: 0 when it is 1, and 1 when it is 0.
    const int32_t want = s.outer ? r.direction() : int32_t(r.direction() != 1);
    EXPECT_EQ(MeasuredDir(r, i), want) << "shape " << i;
  }
  // A region without shapes passes, since an empty result is a valid outcome of a boolean.
  if (r.shape_count() > 0) {
    EXPECT_TRUE(r.shapes()[0].outer);
  }
}

// Pairs each operation with its hit filter: one for unions, the other for both intersection and
// difference. The tolerance is the value xAccuracy has at the call, so options made before a
// change of accuracy keep the old one.
RgnBoolOptions Options(bool for_union) {
  RgnBoolOptions o;
  o.filter = for_union ? UnionHitFilter : CutHitFilter;
  o.tolerance = xAccuracy;
  return o;
}

// Runs each test at an accuracy of 0.0001. xAccuracy outlives the test, so the earlier value is
// kept and put back on the way out.
class RegionBoolTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    if (HasFatalFailure()) return;
    saved_ = xAccuracy;
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    xAccuracy = saved_;
    PathDocFixture::TearDown();
  }
  double saved_ = 0;
};

enum Op { kInter, kUnion, kDiff };

// Operand order matters for the difference, which is a minus b.
void RunOp(Op op, RgnBoolStatus& st, CPathRgn& a, CPathRgn& b, CPathRgn& out) {
  switch (op) {
    case kInter: RgnIntersect(st, a, b, out, Options(false)); break;
    case kUnion: RgnUnion(st, a, b, out, Options(true)); break;
    case kDiff: RgnSubtract(st, a, b, out, Options(false)); break;
  }
}

// Two squares in every pairing of directions: the areas, the loop counts and the status.
TEST_F(RegionBoolTest, SquaresByPositionAndDirection) {
  // Expected values follow from the unit square A. Overlap by a quarter: the union is 1 + 1 - 0.25
  // = 1.75. The strip cutting through has area 1.5 and covers 0.5 of A, so the union is 2 and the
  // difference leaves two pieces of 0.25 each. An inner B subtracted leaves an outer loop and an
  // island, hence two shapes but one outer. crossed is 0 where the outlines do not meet.
  struct Case {
    const char* name;
    double b[4];  // B's square; A is (0,0)-(1,1)
    Op op;
    double area;
    int shapes, outers;
    int32_t error;
    uint8_t crossed;
  } cases[] = {
      {"disjoint, intersection", {3, 3, 4, 4}, kInter, 0, 0, 0, 0, 0},
      {"disjoint, union", {3, 3, 4, 4}, kUnion, 2, 2, 2, 0, 0},
      {"disjoint, difference", {3, 3, 4, 4}, kDiff, 1, 1, 1, 0, 0},
      {"overlap, union", {0.5, 0.5, 1.5, 1.5}, kUnion, 1.75, 1, 1, 0, 1},
      {"overlap, intersection", {0.5, 0.5, 1.5, 1.5}, kInter, 0.25, 1, 1, 0, 1},
      {"overlap, difference", {0.5, 0.5, 1.5, 1.5}, kDiff, 0.75, 1, 1, 0, 1},
      {"cut through, difference", {0.25, -1, 0.75, 2}, kDiff, 0.5, 2, 2, 0, 1},
      {"cut through, union", {0.25, -1, 0.75, 2}, kUnion, 2, 1, 1, 0, 1},
      // Sharing pieces of two edges: the crossings lie where the shared stretches end.
      {"shared edges, union", {0.5, 0, 1.5, 1}, kUnion, 1.5, 1, 1, 0, 1},
      {"shared edges, intersection", {0.5, 0, 1.5, 1}, kInter, 0.5, 1, 1, 0, 1},
      {"shared edges, difference", {0.5, 0, 1.5, 1}, kDiff, 0.5, 1, 1, 0, 1},
      {"inner, intersection", {0.25, 0.25, 0.75, 0.75}, kInter, 0.25, 1, 1, 0, 0},
      {"inner, difference", {0.25, 0.25, 0.75, 0.75}, kDiff, 0.75, 2, 1, 0, 0},
      {"inner, union", {0.25, 0.25, 0.75, 0.75}, kUnion, 1, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // Both directions of A are paired with both of B, because the outcome must not depend on how
    // the operands are wound.
    for (int32_t da : {1, 0}) {
      for (int32_t db : {1, 0}) {
        SCOPED_TRACE(testing::Message() << c.name << " directions " << da << db);
        CPathRgn a(da, 0), b(db, 0), out;
        AddSquare(a, 0, 0, 1, 1);
        AddSquare(b, c.b[0], c.b[1], c.b[2], c.b[3]);
        RgnBoolStatus st;
        // A stale non-zero value: the operation has to reset the status itself, or the 7 shows up
        // in the check.
        st.error = 7;
        RunOp(c.op, st, a, b, out);
        EXPECT_EQ(st.error, c.error);
        // The unary plus promotes the one-byte value to int, so a failure prints a number and not
        // a character.
        EXPECT_EQ(+st.crossed, +c.crossed);
        ASSERT_EQ(out.shape_count(), c.shapes);
        int outers = 0;
        for (const CPathShape& s : out.shapes()) outers += s.outer;
        EXPECT_EQ(outers, c.outers);
        EXPECT_NEAR(RegionArea(out), c.area, 1e-9);
        // An intersection takes its direction from B, the other two from A. With A
        // counter-clockwise and B clockwise, the intersection comes out clockwise.
        EXPECT_EQ(out.direction(), c.op == kInter ? db : da);
        ExpectWellFormed(out);
        // The operands are left as they were.
        EXPECT_NEAR(RegionArea(a), 1, 1e-12);
        EXPECT_EQ(a.direction(), da);
        EXPECT_EQ(b.direction(), db);
      }
    }
  }
}

TEST_F(RegionBoolTest, UnionOfTwoSquaresIsOneLoopAroundBoth) {
  CPathRgn a(1, 0), b(1, 0), out;
  AddSquare(a, 0, 0, 1, 1);
  AddSquare(b, 0.5, 0.5, 1.5, 1.5);
  RgnBoolStatus st;
  RgnUnion(st, a, b, out, Options(true));
  ASSERT_EQ(out.shape_count(), 1);
  const auto chain = ShapeChain(out, 0);
  // Eight corners: the six square corners outside the other square and the two crossings.
  EXPECT_EQ(chain.size(), 8u);
  const CBox3d box = out.bbox();
  // The left limit comes from A and the upper one from B, so the single loop has to reach round
  // both squares.
  EXPECT_NEAR(box.min.x, 0, 1e-12);
  EXPECT_NEAR(box.max.y, 1.5, 1e-12);
}

TEST_F(RegionBoolTest, SameObjectGivesACopyOrNothing) {
  CPathRgn a(1, 2.5), out;
  AddSquare(a, 0, 0, 1, 1);
  RgnBoolStatus st;
  st.error = 5;
  RgnIntersect(st, a, a, out, Options(false));
  EXPECT_EQ(st.error, 0);
  EXPECT_EQ(out.shape_count(), 1);
  EXPECT_EQ(out.z(), 2.5);
  // out still holds the loop from the intersection; a count of 1 shows that the result replaces
  // old contents and is not added to them.
  RgnUnion(st, a, a, out, Options(true));
  EXPECT_EQ(out.shape_count(), 1);
  RgnSubtract(st, a, a, out, Options(false));
  EXPECT_EQ(out.shape_count(), 0);
  EXPECT_FALSE(out.has_path());
}

// Identical squares in two regions: the intersection keeps B's (coincident counts as inside
// only for B's loops), the union A's, and the difference is empty.
TEST_F(RegionBoolTest, IdenticalSquaresInTwoRegions) {
  CPathRgn a(1, 0), b(1, 0);
  AddSquare(a, 0, 0, 1, 1);
  AddSquare(b, 0, 0, 1, 1);
  // The tag tells the two equal loops apart in the result, since their geometry cannot.
  b.shapes()[0].tag = 42;
  RgnBoolStatus st;
  CPathRgn i, u, d;
  RgnIntersect(st, a, b, i, Options(false));
  ASSERT_EQ(i.shape_count(), 1);
  EXPECT_EQ(i.shapes()[0].tag, 42);
  EXPECT_NEAR(RegionArea(i), 1, 1e-12);
  RgnUnion(st, a, b, u, Options(true));
  ASSERT_EQ(u.shape_count(), 1);
  EXPECT_EQ(u.shapes()[0].tag, 0);
  RgnSubtract(st, a, b, d, Options(false));
  EXPECT_NEAR(RegionArea(d), 0, 1e-12);
}

// Booleans through a region's island: the walk also follows islands.
TEST_F(RegionBoolTest, IslandsTakePartInTheWalk) {
  CPathRgn a(1, 0), b(1, 0);
  AddSquare(a, 0, 0, 3, 3);
  AddSquare(a, 1, 1, 2, 2, false);
  AddSquare(b, 1.5, 1.5, 2.5, 2.5);
  // A is a ring of area 9 - 1 = 8. B has area 1, of which 0.5 by 0.5 = 0.25 lies over the island
  // and 0.75 over the ring. So the union is 8 + 0.25, the intersection 0.75 and the difference 8 -
  // 0.75.
  struct Case {
    Op op;
    double area;
    int shapes;
  } cases[] = {
      {kUnion, 9 - 1 + 0.25, 2},  // the island loses the corner B covers
      {kInter, 0.75, 1},           // B outside the island
      {kDiff, 9 - 1 - 0.75, 2},    // the island grows by B's part outside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CPathRgn out;
    RgnBoolStatus st;
    RunOp(c.op, st, a, b, out);
    EXPECT_EQ(st.error, 0);
    EXPECT_EQ(+st.crossed, 1);
    ASSERT_EQ(out.shape_count(), c.shapes);
    EXPECT_NEAR(RegionArea(out), c.area, 1e-9);
    ExpectWellFormed(out);
  }
}

// The emitted elements lose their generated flag unless the caller keeps marks.
TEST_F(RegionBoolTest, GeneratedFlagClearedUnlessMarksAreKept) {
  // keep serves both as the option and as the flag value expected on every emitted element.
  for (int32_t keep : {0, 1}) {
    CPathRgn a(1, 0), b(1, 0), out;
    auto ca = SquareChain(0, 0, 1, 1, true), cb = SquareChain(0.5, 0.5, 1.5, 1.5, true);
    // The flag is set on the elements before they enter the regions, so a 0 in the result can only
    // come from the boolean clearing it.
    for (auto* chain : {&ca, &cb})
      for (CFeature& f : *chain) f.u.std_feat.generated = 1;
    AddChain(a, ca, true);
    AddChain(b, cb, true);
    RgnBoolOptions o = Options(true);
    o.keep_marks = keep;
    RgnBoolStatus st;
    RgnUnion(st, a, b, out, o);
    ASSERT_EQ(out.shape_count(), 1);
    for (const CFeature& f : ShapeChain(out, 0)) EXPECT_EQ(+f.u.std_feat.generated, keep);
  }
}

TEST_F(RegionBoolTest, InPlaceFormsKeepTheirRegion) {
  // r is clockwise and other counter-clockwise on purpose: the in-place intersection must keep r's
  // direction, whereas the form with a separate output takes that of its second operand.
  CPathRgn r(0, 3.0), other(1, 3.0), empty(1, 3.0);
  AddSquare(r, 0, 0, 1, 1);
  AddSquare(other, 0.5, 0.5, 1.5, 1.5);
  RgnBoolStatus st;
  {
    // Each block works on its own copy, so that r is still the unit square for the next one.
    CPathRgn x(r);
    x.intersect_with(st, other, Options(false));
    EXPECT_EQ(x.direction(), 0);
    EXPECT_EQ(x.z(), 3.0);
    EXPECT_NEAR(RegionArea(x), 0.25, 1e-9);
    x.intersect_with(st, empty, Options(false));
    EXPECT_EQ(x.shape_count(), 0);
  }
  {
    CPathRgn x(r);
    x.subtract(st, other, Options(false));
    EXPECT_NEAR(RegionArea(x), 0.75, 1e-9);
    x.subtract(st, empty, Options(false));
    EXPECT_NEAR(RegionArea(x), 0.75, 1e-9);
    // Target and operand are the same object here, and the result must still be empty.
    x.subtract(st, x, Options(false));
    EXPECT_EQ(x.shape_count(), 0);
  }
  {
    CPathRgn x(r);
    x.unite_with(st, other, Options(true));
    EXPECT_EQ(x.direction(), 0);
    EXPECT_NEAR(RegionArea(x), 1.75, 1e-9);
    // y has no shapes, so the union has to take over the whole of the other square, area 1.
    CPathRgn y(1, 3.0);
    y.unite_with(st, other, Options(true));
    EXPECT_NEAR(RegionArea(y), 1, 1e-9);
  }
}

// Splits a square at a coordinate on one axis, with high receiving the side above the value. For x
// = 4 on a 10 by 10 square, high is 6 * 10 = 60 and low 4 * 10 = 40. A value outside the square
// leaves one part empty and the other whole.
TEST_F(RegionBoolTest, SplitByPlaneCutsAtTheValueWithTheMarkOnTheCut) {
  struct Case {
    const char* name;
    double x0, size, value;
    int axis;
    double high, low;
  } cases[] = {
      {"x = 4", 0, 10, 4, 0, 60, 40},
      {"y = 7", 0, 10, 7, 1, 30, 70},
      {"far from the origin", 20000, 10, 20004, 0, 60, 40},
      {"value above the region", 0, 10, 12, 0, 0, 100},
      {"value below the region", 0, 10, -3, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t dir : {1, 0}) {
      CPathRgn r(dir, 1.5), high, low;
      // x0 serves for both axes, so the far case sits at (20000, 20000).
      AddSquare(r, c.x0, c.x0, c.x0 + c.size, c.x0 + c.size);
      SplitRgnByPlane(r, c.axis, c.value, 5, high, low);
      // Products of two coordinates near 20000 are about 4e8, where neighbouring doubles lie some
      // 6e-8 apart; an area summed from such products cannot be held to 1e-9.
      EXPECT_NEAR(RegionArea(high), c.high, 1e-7);
      EXPECT_NEAR(RegionArea(low), c.low, 1e-7);
      for (CPathRgn* part : {&high, &low}) {
        EXPECT_EQ(part->z(), 1.5);
        EXPECT_EQ(part->direction(), dir);
        ExpectWellFormed(*part);
        // The cut edges (on the value) carry the mark; the region's own edges do not.
        int marked = 0;
        for (int32_t i = 0; i < part->shape_count(); ++i) {
          for (const CFeature& f : ShapeChain(*part, i)) {
            const double u0 = c.axis == 0 ? f.start().x : f.start().y;
            const double u1 = c.axis == 0 ? f.end().x : f.end().y;
            // Both ends must lie on the value: the sides running into the cut touch it with one
            // end only and must stay unmarked.
            const bool onCut = std::fabs(u0 - c.value) < 1e-9 && std::fabs(u1 - c.value) < 1e-9;
            EXPECT_EQ(f.nibble(0) == 5, onCut);
            marked += onCut;
          }
        }
        if (c.high > 0 && c.low > 0) {
          // A straight cut through a square closes each part with exactly one edge.
          EXPECT_EQ(marked, 1);
        }
      }
      // Limits are compared only when both parts have loops, since an empty part has no edge at
      // the cut.
      if (c.high > 0 && c.low > 0) {
        const CBox3d hb = high.bbox(), lb = low.bbox();
        EXPECT_NEAR(c.axis == 0 ? hb.min.x : hb.min.y, c.value, 1e-9);
        EXPECT_NEAR(c.axis == 0 ? lb.max.x : lb.max.y, c.value, 1e-9);
      }
    }
  }
}

// Regions are combined only with those at the same height. first has levels 0 and -1, second has 0
// and -2, and they meet at level 0 over x from 0.5 to 1. That gives one level for the
// intersection, three for the union (the top one 1 + 1 - 0.5 = 1.5), and two for the difference,
// where level -1 passes through untouched.
TEST_F(RegionBoolTest, ContainerBooleansLevelByLevel) {
  CRgnContainer *first = nullptr, *second = nullptr, *result = nullptr;
  OpenRgnPath(&first, 2, -1, 1, true);
  OpenRgnPath(&second, 2, -1, 1, true);
  OpenRgnPath(&result, 2, -1, 1, true);
  auto level = [](CRgnContainer* c, double z, double x0, double x1) {
    CPathRgn r(1, z);
    AddSquare(r, x0, 0, x1, 1);
    RgnContainerAdd(c, r);
  };
  level(first, 0, 0, 1);
  level(first, -1, 0, 1);
  level(second, 0, 0.5, 1.5);  // shares pieces of the bottom and top edges
  level(second, -2, 0, 1);
  auto areas = [](CRgnContainer* c) {
    std::vector<std::pair<double, double>> out;
    for (auto& r : c->regions) out.push_back({r->z(), RegionArea(*r)});
    return out;
  };
  using V = std::vector<std::pair<double, double>>;
  EXPECT_TRUE(RgnContainerIntersectInto(first, second, result, xAccuracy));
  EXPECT_EQ(areas(result), (V{{0, 0.5}}));
  EXPECT_TRUE(RgnContainerUnionInto(first, second, result, xAccuracy));
  ASSERT_EQ(result->regions.size(), 3u);
  EXPECT_NEAR(areas(result)[0].second, 1.5, 1e-9);
  EXPECT_TRUE(RgnContainerSubtractInto(first, second, result, xAccuracy));
  ASSERT_EQ(result->regions.size(), 2u);
  EXPECT_NEAR(areas(result)[0].second, 0.5, 1e-9);
  EXPECT_EQ(areas(result)[1].first, -1);
  // The same container: a copy for intersection, nothing for difference.
  EXPECT_FALSE(RgnContainerIntersectInto(first, first, result, xAccuracy));
  EXPECT_EQ(result->regions.size(), 2u);
  RgnContainerSubtractInto(first, first, result, xAccuracy);
  EXPECT_TRUE(result->regions.empty());
  // In place.
  RgnContainerUnion(&first, second, xAccuracy);
  EXPECT_EQ(first->regions.size(), 3u);
  // The container is its own operand, so every level has to vanish.
  RgnContainerSubtract(&first, first, xAccuracy);
  EXPECT_TRUE(RgnContainerIsEmpty(first));
  CloseRgnPath(&first);
  CloseRgnPath(&second);
  CloseRgnPath(&result);
}

// ---------------------------------------------------------------- against Clipper

double ClipperArea(const ClipperLib::Paths& ps) {
  // The plain sum relies on signed areas: Clipper winds holes against their outer loops, so they
  // are taken off.
  double a = 0;
  for (const auto& p : ps) a += PolyArea(FromClipper(p));
  return a;
}

// Counts islands as well, because an area error can build up along every edge of the result.
double RegionPerimeter(CPathRgn& r) {
  double l = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i)
    for (const CFeature& f : ShapeChain(r, i)) l += f.length();
  return l;
}

// Random overlapping star-shaped polygons with arcs bulging out and in: the booleans keep
// area(A u B) + area(A n B) = area(A) + area(B), and each result's area is Clipper's area of the
// same boolean of the flattened loops.
TEST_F(RegionBoolTest, RandomStarsAgainstClipper) {
  const double t = 1e-4;
  struct U {
    const char* name;
    double eps, size;
  } units[] = {{"inch", 0.00005, 1.0}, {"mm", 0.00127, 25.0}};
  // A fixed seed makes the generator repeat its sequence on each run; both units draw from the
  // same stream, so changing the first loop changes the shapes of the second.
  std::mt19937 rng(1217);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const U& u : units) {
    // Must come before the options are built in RunOp, which then use this unit's accuracy.
    XAccuracyScope tol(u.eps);
    // The allowed deviation is the width of a band along the outline: 0.0004 for inch, 0.00284 for
    // mm. A result with perimeter 6 in inches may thus differ by 0.0024 in area.
    const double bound = 3 * t + 2 * u.eps;
    int done = 0;
    // Shapes can be rejected, so the attempts are capped to keep the loop finite; the check after
    // it makes sure that ten pairs were really tested.
    for (int attempt = 0; done < 10 && attempt < 2000; ++attempt) {
      TestShape sa, sb;
      if (!MakeShape(rng, u.size, true, false, sa) || !MakeShape(rng, u.size, true, false, sb))
        continue;
      ++done;
      // B moved by up to one inner radius and turned, so that the two overlap.
      const double ang = 2 * kPi * unit(rng), dist = u.size * (0.3 + 0.7 * unit(rng));
      const TPt3d shift{dist * std::cos(ang), dist * std::sin(ang), 0};
      std::vector<CFeature> cb = sb.chain;
      for (CFeature& f : cb) f.translate(shift);
      CPathRgn a(1, 0), b(1, 0);
      AddChain(a, sa.chain, true);
      AddChain(b, cb, true);
      const double areaA = ChainArea(sa.chain), areaB = ChainArea(cb);
      // Clipper works on straight edges only, so it gets the flattened loops while the regions
      // keep their true arcs.
      ClipperLib::Paths pa{ToClipper(Flatten(sa.chain, t))}, pb{ToClipper(Flatten(cb, t))};
      CPathRgn out[3];
      double ours[3], theirs[3];
      const Op ops[3] = {kInter, kUnion, kDiff};
      const ClipperLib::ClipType types[3] = {ClipperLib::ctIntersection, ClipperLib::ctUnion,
                                             ClipperLib::ctDifference};
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << u.name << " pair " << done << " op " << k);
        RgnBoolStatus st;
        RunOp(ops[k], st, a, b, out[k]);
        EXPECT_EQ(st.error, 0);
        ExpectWellFormed(out[k]);
        ours[k] = RegionArea(out[k]);
        ClipperLib::Clipper c;
        c.AddPaths(pa, ClipperLib::ptSubject, true);
        c.AddPaths(pb, ClipperLib::ptClip, true);
        ClipperLib::Paths sol;
        c.Execute(types[k], sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        theirs[k] = ClipperArea(sol);
        // The floor keeps the bound above zero for an empty result.
        const double perim = std::max(RegionPerimeter(out[k]), 1e-9);
        EXPECT_LE(std::fabs(ours[k] - theirs[k]), bound * perim)
            << ours[k] << " against " << theirs[k];
      }
      // These two identities do not involve Clipper or flattening, so they can be held to rounding
      // error: the overlap is counted once in each of A and B, and the difference is A without the
      // overlap.
      EXPECT_NEAR(ours[0] + ours[1], areaA + areaB, 1e-9 * (areaA + areaB));
      EXPECT_NEAR(ours[2], areaA - ours[0], 1e-9 * (areaA + areaB));
    }
    EXPECT_EQ(done, 10);
  }
}

}  // namespace
namespace {

// Stars of many short sides, the second turned by a quarter of a side, so that every side of one
// crosses sides of the other: the union and the intersection are single loops whose areas add up
// to the two stars'.
TEST_F(RegionBoolTest, TurnedStarsCrossEverywhere) {
  XAccuracyScope tol(0.00127);
  for (int n : {8, 400, 1600}) {
    SCOPED_TRACE(n);
    CPathRgn ra(1, 0), rb(1, 0);
    ra.ensure_path();
    AppendStarPath(n, *ra.path(), true);
    // The n elements from 0 to n - 1 are registered as one outer loop on the region's own path.
    ASSERT_TRUE(ra.add_range(true, true, 0, n - 1));
    const trMatrix m = StarQuarterSideTurn(n);
    CPath star;
    ASSERT_TRUE(star.open(2, -3));
    AppendStarPath(n, star, true);
    // The path has to exist before it is dereferenced as the target of the transformed copy; the
    // temporary star is closed only after that copy.
    rb.ensure_path();
    star.copy_transformed_to(*rb.path(), m);
    star.close();
    ASSERT_TRUE(rb.add_range(true, true, 0, n - 1));
    RgnBoolOptions o;
    // A thousandth of the accuracy, about 1.3e-6 here, where Options() would use the full value.
    o.tolerance = 0.001 * xAccuracy;
    CPathRgn u, i;
    RgnBoolStatus su, si;
    o.filter = UnionHitFilter;
    RgnUnion(su, ra, rb, u, o);
    o.filter = CutHitFilter;
    RgnIntersect(si, ra, rb, i, o);
    EXPECT_EQ(su.error, 0);
    EXPECT_EQ(si.error, 0);
    EXPECT_EQ(u.shape_count(), 1);
    EXPECT_EQ(i.shape_count(), 1);
    const double sum = RegionArea(ra) + RegionArea(rb);
    EXPECT_NEAR(RegionArea(u) + RegionArea(i), sum, 1e-9 * sum);
    // Strict comparisons, so that a boolean handing back the first star unchanged fails even
    // though the sum of areas could still agree.
    EXPECT_GT(RegionArea(u), RegionArea(ra));
    EXPECT_LT(RegionArea(i), RegionArea(ra));
  }
}

}  // namespace
