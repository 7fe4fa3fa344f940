// Combining selected shapes: the results come back as geometry of the workgroup.
#include "pathdata/shapeops/shape_combine.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"

using namespace shapetest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The selection list is shared by the whole program, so it is emptied both before and after a
// test; otherwise a shape selected by one test would join the combination of the next.
class CombineShapes : public ShapeGeoTest {
 protected:
  // As a member this exists before SetUp runs and lasts until after TearDown, so the geometry
  // calls of the test fall within it.
  XAccuracyScope accuracy_{5e-5};

  void SetUp() override {
    ShapeGeoTest::SetUp();
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    // The list is cleared before the base fixture takes its part down, so it holds no references
    // to entities that are about to go.
    GetGeoSelectList().Clear(false);
    ShapeGeoTest::TearDown();
  }

  // A closed polygon of joined lines; its lines.
  std::vector<GeoRef> Polygon(const std::vector<TPt3d>& pts) {
    // Each corner point is made once and shared by the two lines that meet there, so the lines are
    // joined through their point entities and not just by position. The modulo closes the loop:
    // with four points, the last line runs from p[3] to p[0].
    std::vector<GeoRef> p, lines;
    for (const TPt3d& q : pts) p.push_back(Point(q));
    for (size_t i = 0; i < p.size(); ++i) lines.push_back(Line(p[i], p[(i + 1) % p.size()]));
    return lines;
  }
  std::vector<GeoRef> Square(double x, double y, double s, double z = 0) {
    return Polygon({{x, y, z}, {x + s, y, z}, {x + s, y + s, z}, {x, y + s, z}});
  }
  // Both end points are new, so the line touches no other entity and stands as an open shape of
  // its own.
  GeoRef OpenLine(const TPt3d& a, const TPt3d& b) { return Line(Point(a), Point(b)); }
  void Select(const GeoRef& r) { GetGeoSelectList().Add(r, false); }

  // Snapshot of the live points, lines and circles as {type, slot} pairs, the reverse of GeoRef's
  // field order. Slots count from 1, and the slot count itself is a valid slot.
  std::set<std::pair<int32_t, int32_t>> Live() {
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle})
      for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s)
        if (IsGeoNotDeleted(wg_, GeoRef{s, type})) out.insert({type, s});
    return out;
  }
  static std::vector<GeoRef> Added(const std::set<std::pair<int32_t, int32_t>>& before,
                                   const std::set<std::pair<int32_t, int32_t>>& after, int32_t type) {
    // Compares slots, not geometry: a new entity that takes over a slot freed in between counts as
    // old. Use it where the inputs are kept.
    std::vector<GeoRef> out;
    for (const auto& e : after)
      if (e.first == type && !before.count(e)) out.push_back({e.second, e.first});
    return out;
  }
  double TotalLineLength() {
    // Sums the live lines of the whole part, including what earlier cases of the same test left
    // behind, so callers compare differences and not the total itself.
    double len = 0;
    for (const auto& e : Live())
      if (e.first == kGeoLine) len += LineLength({e.second, e.first});
    return len;
  }
  static double LineLength(const GeoRef& l) {
    trLine r;
    EXPECT_TRUE(GetLineRecord(l.slot, false, r));
    // Length in plan; a difference in z does not count.
    return std::hypot(r.end[0] - r.start[0], r.end[1] - r.start[1]);
  }
  // Sweep of an arc in radians (a full circle when not joined).
  static double Sweep(const trCircle& c) {
    if (!c.joined) return 2 * kPi;
    double a0 = std::atan2(c.start[1] - c.centre[1], c.start[0] - c.centre[0]);
    double a1 = std::atan2(c.end[1] - c.centre[1], c.end[0] - c.centre[0]);
    // dir 1 is counter-clockwise. atan2 jumps at 180 degrees, so the raw difference can be
    // negative: from 90 to -90 degrees with dir 1 gives -180, and the loop adds a turn to make it
    // 180. Equal angles on a joined arc give a full turn, not zero.
    double s = c.dir == 1 ? a1 - a0 : a0 - a1;
    while (s <= 1e-12) s += 2 * kPi;
    return s;
  }
};

TEST_F(CombineShapes, ErrorResults) {
  const std::vector<GeoRef> a = Square(0, 0, 2);
  // Same size as the first square but 0.5 higher, for the case where two closed shapes do not
  // share a plane.
  const std::vector<GeoRef> high = Square(5, 0, 2, 0.5);
  const GeoRef l1 = OpenLine({0, 5, 0}, {3, 5, 0});
  const GeoRef l2 = OpenLine({0, 6, 0}, {3, 7, 0});
  struct Case {
    std::vector<GeoRef> sel;
    int32_t code;
    int32_t want;
  } cases[] = {
      {{a[0]}, kCombineUnion, -1},
      {{a[0], high[0]}, kCombineUnion, -2},
      {{a[0], l1}, kCombineUnion, -2},  // the line takes no part in a union
      {{l1, l2}, kCombineKeepInside, -3},
      {{l1, l2}, kCombineKeepOutside, -3},
  };
  // The cases share one set of entities. That works because a refused call must leave the part
  // untouched, which the comparison of the snapshots checks after each call.
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : c.sel) Select(r);
    const auto before = Live();
    EXPECT_EQ(CombineSelectedShapes(c.code, true), c.want) << c.code;
    EXPECT_EQ(Live(), before);  // nothing deleted, nothing made
  }
  // A bad code has a result of its own, apart from the -1 to -3 that depend on what is selected.
  for (int32_t code : {0, 7, -1}) EXPECT_EQ(qv_CombineSelShapes(code, 0), -9);
}

TEST_F(CombineShapes, CanCombineByCodeAndClosedShapes) {
  const std::vector<GeoRef> a = Square(0, 0, 2), b = Square(5, 0, 2);
  const GeoRef l = OpenLine({0, 5, 0}, {3, 5, 0});
  // The records differ only in firstGeo, so whether a shape is closed has to be found by way of
  // that entity. Code 0 shows it: two squares pass, a square with a line does not.
  trShapeRec ra = EmptyShapeRec(), rb = ra, rl = ra;
  ra.firstGeo = a[0];
  rb.firstGeo = b[0];
  rl.firstGeo = l;
  struct Case {
    std::vector<trShapeRec> shapes;
    int32_t code;
    bool want;
  } cases[] = {{{ra, rb}, 0, true},  {{ra, rl}, 0, false}, {{ra, rl}, 3, true}, {{rl, rl}, 4, false},
               {{rl, rl}, 2, true},  {{rl, rl}, 5, true},  {{ra}, 1, false},    {{ra, rb}, 6, false}};
  for (const Case& c : cases) EXPECT_EQ(CanCombineShapes(c.code, c.shapes), c.want) << c.code;
}

TEST_F(CombineShapes, IntersectionOfOpenLinesIsAPointAtTheCrossing) {
  Select(OpenLine({0, 0, 0}, {2, 2, 0}));
  Select(OpenLine({0, 2, 0}, {2, 0, 0}));
  Select(OpenLine({1, -1, 0}, {1, 3, 0}));  // through the same crossing
  // The three lines cross pairwise at (1, 1), which makes three crossings but must give one point.
  // The inputs are kept here, so no slot is freed and Added finds the new point reliably.
  const auto before = Live();
  ASSERT_EQ(CombineSelectedShapes(kCombineIntersection, false), 0);
  const std::vector<GeoRef> pts = Added(before, Live(), kGeoPoint);
  ASSERT_EQ(pts.size(), 1u);
  ExpectPt(PosOf(pts[0]), {1, 1, 0}, 1e-9);
}

TEST_F(CombineShapes, UnionAndDifferenceGiveTheOutlines) {
  struct Case {
    int32_t code;
    bool openSecond;
    double length;  // of the lines made
  } cases[] = {
      // Two 2x2 squares overlapping by 1x1: one outline of length 12.
      {kCombineUnion, false, 12},
      // The first minus the second: an L of length 8.
      {kCombineDifference, false, 8},
      // A line through the first square cuts it in two along a sliver: 2x1 and 2x1, 6 each.
      {kCombineDifference, true, 12},
  };
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    // The offset keeps the cases apart in x, since results of earlier cases stay in the part. The
    // code alone would not do, because the difference is run twice; the second run is moved a
    // further 40.
    const std::vector<GeoRef> a = Square(10 * c.code + (c.openSecond ? 40 : 0), 0, 2);
    const double x0 = 10 * c.code + (c.openSecond ? 40 : 0);
    // One side stands for the whole square: the shape is followed through the joined lines, so
    // inputs lists all four sides as due to be deleted.
    Select(a[0]);
    std::vector<GeoRef> inputs = a;
    if (c.openSecond) {
      const GeoRef l = OpenLine({x0 + 1, -1, 0}, {x0 + 1, 3, 0});
      Select(l);
      inputs.push_back(l);
    } else {
      const std::vector<GeoRef> b = Square(x0 + 1, 1, 2);
      Select(b[0]);
      inputs.insert(inputs.end(), b.begin(), b.end());
    }
    // Deleted slots are reused for the new lines: the sum of all lines tells that the inputs
    // went and the result came.
    double inputs_len = 0;
    // Measured before the call, since afterwards these references may be dead or name new lines.
    for (const GeoRef& r : inputs) inputs_len += LineLength(r);
    const double before = TotalLineLength();
    ASSERT_EQ(CombineSelectedShapes(c.code, true), 0);
    // For the two squares of the union the inputs are 8 + 8 = 16 long and the outline is 12, so
    // the total must fall by 4. The outline is 12 because each square loses the two unit edges
    // that lie inside the other.
    EXPECT_NEAR(TotalLineLength(), before - inputs_len + c.length, 1e-6) << c.code << " " << c.openSecond;
  }
}

TEST_F(CombineShapes, SplitCutsACircleIntoTwoArcsAndKeepsTheTarget) {
  // The target is selected first. It meets the circle at (1, -1.732) and (1, 1.732), that is at
  // -60 and 60 degrees, so the arcs sweep 120 and 240 degrees.
  const GeoRef target = OpenLine({1, -5, 0}, {1, 5, 0});
  const GeoRef circle = Circle({0, 0, 0}, 2, 1);
  Select(target);
  Select(circle);
  ASSERT_EQ(CombineSelectedShapes(kCombineSplit, true), 0);
  const auto after = Live();
  EXPECT_TRUE(after.count({target.type, target.slot}));
  // The circle's slot may be taken again by one of the arcs.
  std::vector<GeoRef> arcs;
  for (const auto& e : after)
    if (e.first == kGeoCircle) arcs.push_back({e.second, e.first});
  ASSERT_EQ(arcs.size(), 2u);
  double total = 0;
  // Both arcs begin and end at x = 1, so the end points cannot tell them apart; the sweep below
  // half a turn picks the right-hand one. It shows that the circle's own start at (2, 0) did not
  // become a third cut.
  bool throughStart = false;
  for (const GeoRef& a : arcs) {
    trCircle c;
    ASSERT_TRUE(GetCircleRecord(a.slot, false, c));
    EXPECT_NEAR(c.radius, 2, 1e-9);
    total += Sweep(c);
    // The arc right of the line holds the circle's start at angle 0.
    if (c.start[0] > 0.99 && c.end[0] > 0.99 && Sweep(c) < kPi) throughStart = true;
  }
  // Together with the count of two and the equal radii, this shows that the arcs make up the full
  // circle again.
  EXPECT_NEAR(total, 2 * kPi, 1e-6);
  EXPECT_TRUE(throughStart);
}

TEST_F(CombineShapes, DeletingInputsGivesBackTheUsersSelection) {
  const std::vector<GeoRef> a = Square(0, 0, 2), b = Square(1, 1, 2);
  const GeoRef other = OpenLine({10, 10, 0}, {12, 10, 0});
  Select(a[0]);
  Select(b[0]);
  InputShapeList shapes;
  std::vector<trShapeRec> recs;
  ASSERT_TRUE(CollectSelectedShapes(recs));
  ASSERT_EQ(recs.size(), 2u);
  for (const trShapeRec& r : recs) shapes.push_back(std::make_shared<InputShape>(r, 0));
  // The shapes were collected from the old selection and must no longer depend on it; the user's
  // selection is now something else entirely.
  GetGeoSelectList().Clear(false);
  Select(other);
  ASSERT_TRUE(DeleteShapeEntities(shapes));
  for (const GeoRef& r : a) EXPECT_FALSE(IsGeoNotDeleted(wg_, r));
  for (const GeoRef& r : b) EXPECT_FALSE(IsGeoNotDeleted(wg_, r));
  EXPECT_TRUE(GetGeoSelectList().Contains(other));
  // With Contains above, a count of one proves that nothing used for the deletion stayed selected.
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
}

}  // namespace

// ---- Against Clipper ------------------------------------------------------------------------

namespace {

// Net area of a region of line loops (outer loops counter-clockwise, islands clockwise).
double LoopArea(CPathRgn& r) {
  double a = 0;
  CFeature f;
  for (const CPathShape& s : r.shapes()) {
    // An open shape bounds no area, and its sum would depend on where the origin lies.
    if (!s.closed) continue;
    for (int32_t i = s.first; i <= s.last; ++i) {
      r.path()->get(i, f);
      // One shoelace term per element, using its end points only, so it is exact for lines but not
      // for arcs. A counter-clockwise 2x2 square at the origin gives 0 + 2 + 2 + 0 = 4; a
      // clockwise 1x1 island in it adds -1, for a net 3.
      a += 0.5 * (f.start().x * f.end().y - f.end().x * f.start().y);
    }
  }
  return a;
}

class CombineAgainstClipper : public CombineShapes {
 protected:
  // Selects the entity just for the trace and deselects it again, so the next shape is traced
  // alone. The records are taken out before the handle that holds them is disposed of.
  trShapeRec ShapeOf(const GeoRef& e) {
    ShapeTraceFlags f;
    f.openWanted = true;
    SetGeoSelected(e, true, false);
    Handle h = nullptr;
    BuildShapesFromRefs({e}, f, &h);
    std::vector<trShapeRec> recs = ShapeListRecords(h);
    if (h) DisposeHandle(h);
    SetGeoSelected(e, false, false);
    // This check does not end the function, so the return below still has to cope with an empty
    // list.
    EXPECT_EQ(recs.size(), 1u);
    return recs.empty() ? EmptyShapeRec() : recs[0];
  }
};

// Random star polygons as part geometry: the union, difference and intersection the combiner
// builds have the area Clipper finds for the same polygons.
TEST_F(CombineAgainstClipper, RandomStarsHaveTheReferenceAreas) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> rad(1, 3), unit(0, 1);
  for (int pair = 0; pair < 6; ++pair) {
    std::vector<std::vector<TPt3d>> polys(2);
    for (int k = 0; k < 2; ++k) {
      // Gives 5 to 12 corners. The angles rise in equal steps of at most 72 degrees, so whatever
      // the radii, the polygon is counter-clockwise and never crosses itself.
      const int n = 5 + int(unit(rng) * 8);
      const double cx = 40 * pair + (k ? 1.5 * unit(rng) : 0), cy = k ? 1.5 * unit(rng) : 0;
      const double turn = unit(rng);
      for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * (i + turn) / n;
        const double r = rad(rng);
        polys[k].push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
      }
    }
    ClipperLib::Paths pa(1), pb(1);
    // Clipper works on integers, so coordinates are scaled by 1e7; areas then carry the square of
    // that, hence the division by 1e14 below.
    for (const TPt3d& p : polys[0]) pa[0].push_back({ClipperLib::cInt(p.x * 1e7), ClipperLib::cInt(p.y * 1e7)});
    for (const TPt3d& p : polys[1]) pb[0].push_back({ClipperLib::cInt(p.x * 1e7), ClipperLib::cInt(p.y * 1e7)});
    const trShapeRec ra = ShapeOf(Polygon(polys[0])[0]);
    const trShapeRec rb = ShapeOf(Polygon(polys[1])[0]);
    const struct {
      int32_t op;
      ClipperLib::ClipType type;
    } ops[] = {{kCombineUnion, ClipperLib::ctUnion},
               {kCombineDifference, ClipperLib::ctDifference},
               {kCombineIntersection, ClipperLib::ctIntersection}};
    for (const auto& o : ops) {
      SCOPED_TRACE(testing::Message() << "pair " << pair << " op " << o.op);
      // b is built with the cs of a, so a has to come first. Both are made anew for each
      // operation, so no combination starts from what an earlier one left in them.
      InputShape a(ra, 0), b(rb, a.cs());
      ShapeCombiner comb(o.op, a);
      comb.add(b);
      ClipperLib::Clipper c;
      // Subject and clip follow the order given to the combiner. It matters for the difference,
      // which is the first polygon minus the second.
      c.AddPaths(pa, ClipperLib::ptSubject, true);
      c.AddPaths(pb, ClipperLib::ptClip, true);
      ClipperLib::Paths sol;
      c.Execute(o.type, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      double want = 0;
      // Clipper gives holes a negative area, so the sum is a net area like that of LoopArea.
      for (const auto& p : sol) want += ClipperLib::Area(p) / 1e14;
      EXPECT_NEAR(LoopArea(comb.region()), want, 1e-5);
    }
  }
}

}  // namespace
