// Region booleans on the shapes that trouble a crossing search: many crossings on one element,
// arcs crossing arcs and touching them, edges that run together, regions meeting at a vertex and
// a region in a hole of the other. Every boolean of each pair is measured against Boost.Geometry
// on the loops with their arcs flattened: the area, the area of the symmetric difference and the
// number of loops (Boost's outer and inner rings).
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/kept_memory.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/tests/offsets/clipper_support.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/star_path.h"

namespace {

using namespace boostrgn;
using Chain = std::vector<CFeature>;

constexpr double kDeg = cliptest::kPi / 180.0;
// Arcs are flattened within this chord error for Boost; areas then differ by less than it times the
// loops' length.
constexpr double kChord = 1e-3;

// One loop of a case: its elements and whether it is an outer loop (counter-clockwise) or an
// island (clockwise).
struct Loop {
  Chain chain;
  bool outer = true;
};
using Region = std::vector<Loop>;

Chain Polygon(const std::vector<TPt3d>& pts) {
  Chain out;
  for (size_t k = 0; k < pts.size(); ++k) out.push_back(readtest::Line(pts[k], pts[(k + 1) % pts.size()]));
  return out;
}

Chain Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  std::vector<TPt3d> p{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (!ccw) std::swap(p[1], p[3]);
  return Polygon(p);
}

// A circle about (cx, cy) in arcs between the given angles (degrees, increasing, the first
// repeated at the end by the loop), counter-clockwise unless ccw is false.
Chain Circle(double cx, double cy, double r, std::vector<double> at, bool ccw = true) {
  auto pt = [&](double a) { return TPt3d{cx + r * std::cos(a * kDeg), cy + r * std::sin(a * kDeg), 0}; };
  Chain out;
  const TPt3d c{cx, cy, 0};
  for (size_t k = 0; k < at.size(); ++k) {
    const double a0 = at[k], a1 = k + 1 < at.size() ? at[k + 1] : at[0] + 360;
    out.push_back(MakeArcFeature(pt(a0), pt(a1), c, r, 1));
  }
  if (!ccw) {
    Chain rev;
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
      CFeature f = *it;
      f.reverse();
      rev.push_back(f);
    }
    out.swap(rev);
  }
  return out;
}

// A toothed loop: corners alternately at radius r0 and r1 about (cx, cy), n teeth.
Chain Gear(double cx, double cy, double r0, double r1, int n, double turn = 0) {
  std::vector<TPt3d> p;
  for (int k = 0; k < 2 * n; ++k) {
    const double a = turn * kDeg + cliptest::kPi * k / n, r = k % 2 == 0 ? r0 : r1;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return Polygon(p);
}

// A band from x0 to x1 whose lower side zigzags between y = lo and y = hi at unit steps and whose
// upper side is the line y = top.
Chain Sawtooth(double x0, double x1, double lo, double hi, double top) {
  std::vector<TPt3d> p;
  int k = 0;
  for (double x = x0; x <= x1 + 1e-9; x += 1.0, ++k) p.push_back({x, k % 2 == 0 ? lo : hi, 0});
  p.push_back({x1, top, 0});
  p.push_back({x0, top, 0});
  return Polygon(p);
}

// A band whose lower side has n teeth of the given pitch, their tips at y = tip and the gaps
// between them at y = base, and whose upper side is the line y = top; counter-clockwise.
Chain Comb(double x0, double pitch, int n, double tip, double base, double top) {
  std::vector<TPt3d> p;
  for (int k = 0; k < n; ++k) {
    p.push_back({x0 + k * pitch, base, 0});
    p.push_back({x0 + (k + 0.5) * pitch, tip, 0});
  }
  p.push_back({x0 + n * pitch, base, 0});
  p.push_back({x0 + n * pitch, top, 0});
  p.push_back({x0, top, 0});
  return Polygon(p);
}

CPathRgn MakeRegion(const Region& loops) {
  CPathRgn r(1, 0);
  for (const Loop& l : loops) {
    r.begin_shape(true, l.outer);
    for (const CFeature& f : l.chain) r.add(f);
    EXPECT_TRUE(r.end_shape());
  }
  return r;
}

BMulti ToBoost(CPathRgn& r) { return boostrgn::ToBoost(r, kChord); }

double ExactArea(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += cliptest::ChainArea(ShapeChain(r, i));
  return r.direction() == 1 ? a : -a;
}

// Rings and loops are counted when they hold more area than the flattening can make: the chords
// of a circle touching another from inside may poke through the other's chords.
int Rings(const BMulti& m, double min_area) {
  int n = 0;
  for (const BPoly& p : m) {
    n += std::fabs(bg::area(p.outer())) > min_area;
    for (const auto& in : p.inners()) n += std::fabs(bg::area(in)) > min_area;
  }
  return n;
}

int Loops(CPathRgn& r, double min_area) {
  int n = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) n += std::fabs(cliptest::ChainArea(ShapeChain(r, i))) > min_area;
  return n;
}


struct Case {
  std::string name;
  Region a, b;
  // A result touches itself at one point: one loop pinched there or an outer loop with an island
  // touching it there are the same region; the count may be Boost's or one more.
  bool pinched = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cs;
  // The band's teeth cross the rectangle's top side twenty times.
  cs.push_back({"many crossings on one line", {{Rect(0, 0, 20, 10)}}, {{Sawtooth(1, 19, 8, 12, 14)}}});
  // The gear's 24 teeth cross each half of the circle 24 times.
  cs.push_back({"many crossings on one arc", {{Circle(0, 0, 10, {0, 180})}}, {{Gear(0, 0, 8, 12, 24, 3.75)}}});
  cs.push_back({"arcs crossing arcs", {{Circle(0, 0, 10, {0, 180})}}, {{Circle(12, 0, 10, {90, 270})}}});
  // The small disc touches the large one from inside, both split where they touch.
  cs.push_back({"arc touching an arc from inside", {{Circle(0, 0, 10, {0, 180})}}, {{Circle(5, 0, 5, {0, 180})}}});
  // The same touch, the small disc's arcs passing through the touching point.
  cs.push_back({"arc touching an arc from inside inside an arc", {{Circle(0, 0, 10, {0, 180})}},
                {{Circle(5, 0, 5, {90, 270})}}, true});
  // A disc crossing a larger one at a right angle: two arc/arc crossings near where a tangent
  // touch would be.
  cs.push_back({"arcs crossing steeply", {{Circle(0, 0, 10, {45, 225})}}, {{Circle(10, 10, 10, {0, 180})}}});
  // Two rectangles side by side sharing part of a side; two sharing their top and bottom sides.
  cs.push_back({"coincident edges side by side", {{Rect(0, 0, 10, 10)}}, {{Rect(10, 2, 20, 8)}}});
  cs.push_back({"coincident edges overlapping", {{Rect(0, 0, 10, 10)}}, {{Rect(5, 0, 15, 10)}}});
  // A rectangle overlapping another along the whole of one side.
  cs.push_back({"coincident edge inside", {{Rect(0, 0, 10, 10)}}, {{Rect(0, 3, 10, 6)}}});
  // Corner to corner, and a corner on the middle of a side from outside.
  cs.push_back({"touching at a vertex", {{Rect(0, 0, 10, 10)}}, {{Rect(10, 10, 20, 20)}}});
  cs.push_back({"vertex on a side", {{Rect(0, 0, 10, 10)}},
                {{Polygon({{5, 10, 0}, {10, 15, 0}, {5, 20, 0}, {0, 15, 0}})}}});
  // A region in the hole of a frame, apart and touching the hole's side from inside.
  cs.push_back({"inside a hole", {{Rect(0, 0, 30, 30)}, {Rect(10, 10, 20, 20, false), false}},
                {{Rect(12, 12, 18, 18)}}});
  cs.push_back({"inside a hole along its side", {{Rect(0, 0, 30, 30)}, {Rect(10, 10, 20, 20, false), false}},
                {{Rect(10, 12, 16, 18)}}});
  // A disc in a round hole of a disc, and one filling the hole exactly.
  cs.push_back({"disc in a round hole", {{Circle(0, 0, 10, {0, 180})}, {Circle(0, 0, 5, {0, 180}, false), false}},
                {{Circle(1, 0, 3, {0, 180})}}});
  return cs;
}


class RegionBooleanCases : public readtest::PathDocFixture {};

TEST_F(RegionBooleanCases, AgreeWithBoostInAreaAndLoops) {
  XAccuracyScope accuracy(0.0001);
  const struct {
    const char* name;
    Op op;
  } ops[] = {{"union", kUnion}, {"intersection", kIntersect}, {"a less b", kSubtract}, {"b less a", kSubtractOther}};
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    CPathRgn a = MakeRegion(c.a), b = MakeRegion(c.b);
    const BMulti ba = ToBoost(a), bb = ToBoost(b);
    const double areaTol = 1e-6 + kChord * (bg::perimeter(ba) + bg::perimeter(bb));
    for (const auto& o : ops) {
      SCOPED_TRACE(o.name);
      RgnBoolStatus status;
      CPathRgn out;
      BMulti want;
      RunBoolean(o.op, a, b, ba, bb, out, want, status);
      EXPECT_EQ(status.error, 0);
      EXPECT_TRUE(LoopsClosed(out));
      EXPECT_NEAR(ExactArea(out), bg::area(want), areaTol);
      BMulti mismatch;
      SymDifference(ToBoost(out), want, mismatch);
      EXPECT_LT(bg::area(mismatch), areaTol);
      const int loops = Loops(out, areaTol), rings = Rings(want, areaTol);
      if (c.pinched && loops == rings + 1) continue;
      EXPECT_EQ(loops, rings);
    }
  }
}

// Teeth dipping into a square a little way leave a row of slivers closer to each other than the
// chord tolerance of the loop tests, so that each one's box all but holds its neighbours': each
// must still come out as an outer loop of its own, as Boost.Geometry has them.
TEST_F(RegionBooleanCases, SliversSideBySideStayOuterLoops) {
  XAccuracyScope accuracy(0.0001);
  constexpr int kTeeth = 40;
  CPathRgn a = MakeRegion({{Rect(0, 0, 1, 1)}});
  CPathRgn b = MakeRegion({{Comb(0.2, 0.0015, kTeeth, 0.99, 1.001, 1.2)}});
  const BMulti ba = ToBoost(a), bb = ToBoost(b);
  RgnBoolStatus status;
  CPathRgn out;
  BMulti want;
  RunBoolean(kIntersect, a, b, ba, bb, out, want, status);
  EXPECT_EQ(status.error, 0);
  EXPECT_TRUE(LoopsClosed(out));
  EXPECT_EQ(Rings(want, 1e-9), kTeeth);
  ASSERT_EQ(out.shape_count(), kTeeth);
  for (int32_t i = 0; i < out.shape_count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(out.shapes()[size_t(i)].outer);
    EXPECT_GT(cliptest::ChainArea(ShapeChain(out, i)) * (out.direction() == 1 ? 1 : -1), 0);
  }
  // Each sliver is the tip of a tooth below y = 1: a triangle 0.01 high whose base is the pitch
  // times 0.01 / 0.011. Boost.Geometry's own crossing points of such slivers are good to a few
  // parts in a million of their area.
  const double sliver = 0.5 * 0.01 * 0.0015 * (0.01 / 0.011);
  EXPECT_NEAR(ExactArea(out), kTeeth * sliver, 1e-12);
  EXPECT_NEAR(ExactArea(out), bg::area(want), 1e-8);
  BMulti mismatch;
  SymDifference(ToBoost(out), want, mismatch);
  EXPECT_LT(bg::area(mismatch), 1e-8);
}

// A boolean's result as it stands: its loops and every element's kind and figures.
struct Outcome {
  int32_t error = 0;
  int32_t direction = 0;
  std::vector<CPathShape> shapes;
  std::vector<CFeature> elements;
};

Outcome OursOnly(Op op, CPathRgn& a, CPathRgn& b, double tolerance) {
  RgnBoolOptions options;
  options.tolerance = tolerance;
  options.filter = op == kUnion ? UnionHitFilter : CutHitFilter;
  RgnBoolStatus status;
  CPathRgn out;
  switch (op) {
    case kUnion: RgnUnion(status, a, b, out, options); break;
    case kIntersect: RgnIntersect(status, a, b, out, options); break;
    case kSubtract: RgnSubtract(status, a, b, out, options); break;
    case kSubtractOther: RgnSubtract(status, b, a, out, options); break;
  }
  Outcome o;
  o.error = status.error;
  o.direction = out.direction();
  o.shapes = out.shapes();
  if (out.path()) o.elements = readtest::PathElements(*out.path(), 0, out.path()->count() - 1);
  return o;
}

void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.direction, want.direction);
  ASSERT_EQ(got.shapes.size(), want.shapes.size());
  for (size_t i = 0; i < got.shapes.size(); ++i) {
    EXPECT_EQ(got.shapes[i].first, want.shapes[i].first) << "loop " << i;
    EXPECT_EQ(got.shapes[i].last, want.shapes[i].last) << "loop " << i;
    EXPECT_EQ(got.shapes[i].outer, want.shapes[i].outer) << "loop " << i;
  }
  ASSERT_EQ(got.elements.size(), want.elements.size());
  for (size_t k = 0; k < got.elements.size(); ++k) {
    const CFeature &g = got.elements[k], &w = want.elements[k];
    const int32_t gt = g.type, wt = w.type;  // packed records: read before comparing
    ASSERT_EQ(gt, wt) << "element " << k;
    const TPt3d gs = g.start(), ws = w.start(), ge = g.end(), we = w.end();
    ASSERT_TRUE(gs.x == ws.x && gs.y == ws.y && gs.z == ws.z && ge.x == we.x && ge.y == we.y && ge.z == we.z)
        << "element " << k;
    if (IsCircleKind(gt)) {
      const TPt3d gc = FeatureCentre(g), wc = FeatureCentre(w);
      ASSERT_TRUE(gc.x == wc.x && gc.y == wc.y) << "element " << k;
      const double gr = g.u.std_feat.feat_type.acircle.radius, wr = w.u.std_feat.feat_type.acircle.radius;
      ASSERT_EQ(gr, wr) << "element " << k;
    }
  }
}

Outcome OnFreshThread(const std::function<Outcome()>& run) {
  Outcome o;
  std::thread t([&] { o = run(); });
  t.join();
  return o;
}

// The star of n sides and the one turned by a quarter of a side (every side of one crosses the
// other's), as regions of one loop each.
void StarPair(int n, CPathRgn& a, CPathRgn& b) {
  a.ensure_path();
  AppendStarPath(n, *a.path(), true);
  ASSERT_TRUE(a.add_range(true, true, 0, n - 1));
  CPath star;
  ASSERT_TRUE(star.open(2, -3));
  AppendStarPath(n, star, true);
  b.ensure_path();
  star.copy_transformed_to(*b.path(), StarQuarterSideTurn(n));
  star.close();
  ASSERT_TRUE(b.add_range(true, true, 0, n - 1));
}

// A thread that has run long booleans keeps their large lists' room and lends it to the next ones:
// each boolean after them, long or short, must come out exactly as on a thread of its own, where
// nothing was kept, and agree with the outside figures (Clipper1 for the stars' areas,
// Boost.Geometry for the cases).
TEST_F(RegionBooleanCases, AfterLongBooleansResultsAreAsOnAFreshThread) {
  XAccuracyScope accuracy(0.00127);
  const double starTol = 0.001 * xAccuracy;
  CPathRgn bigA(1, 0), bigB(1, 0), midA(1, 0), midB(1, 0);
  StarPair(4800, bigA, bigB);
  StarPair(3600, midA, midB);
  const Op starOps[] = {kUnion, kIntersect, kSubtract};
  std::vector<Outcome> big;
  for (Op op : starOps) big.push_back(OursOnly(op, bigA, bigB, starTol));
  // The test means nothing unless the long booleans left room on this thread.
  ASSERT_GT(KeptBytesOnThread(), kKeptLeast);

  // Stars of three quarters the length reuse the long ones' blocks, with what those left in them.
  const ClipperLib::ClipType clip[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctDifference};
  const double chord = 1e-4;
  const ClipperLib::Paths pa{cliptest::ToClipper(cliptest::Flatten(ShapeChain(midA, 0), chord))};
  const ClipperLib::Paths pb{cliptest::ToClipper(cliptest::Flatten(ShapeChain(midB, 0), chord))};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(testing::Message() << "stars, op " << k);
    const Outcome here = OursOnly(starOps[k], midA, midB, starTol);
    const Outcome fresh = OnFreshThread([&] { return OursOnly(starOps[k], midA, midB, starTol); });
    ExpectSame(here, fresh);
    EXPECT_EQ(here.error, 0);
    ClipperLib::Clipper c;
    c.AddPaths(pa, ClipperLib::ptSubject, true);
    c.AddPaths(pb, ClipperLib::ptClip, true);
    ClipperLib::Paths sol;
    c.Execute(clip[k], sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double clipperArea = 0, area = 0, length = 0;
    for (const auto& p : sol) clipperArea += ClipperLib::Area(p);
    clipperArea /= cliptest::kScale * cliptest::kScale;
    std::vector<CFeature> loop;
    for (const CPathShape& sh : here.shapes) {
      loop.assign(here.elements.begin() + sh.first, here.elements.begin() + sh.last + 1);
      area += cliptest::ChainArea(loop);
      for (const CFeature& f : loop) length += f.length();
    }
    EXPECT_EQ(int(sol.size()), int(here.shapes.size()));
    EXPECT_NEAR(area, clipperArea, 2 * chord * length);
  }

  // The cases, each short boolean after the long ones against a fresh thread's and Boost's.
  const Op ops[] = {kUnion, kIntersect, kSubtract, kSubtractOther};
  for (const Case& c : Cases()) {
    XAccuracyScope caseAccuracy(0.0001);
    SCOPED_TRACE(c.name);
    CPathRgn a = MakeRegion(c.a), b = MakeRegion(c.b);
    const BMulti ba = ToBoost(a), bb = ToBoost(b);
    const double areaTol = 1e-6 + kChord * (bg::perimeter(ba) + bg::perimeter(bb));
    for (Op op : ops) {
      SCOPED_TRACE(int(op));
      const Outcome fresh = OnFreshThread([&] { return OursOnly(op, a, b, xAccuracy); });
      RgnBoolStatus status;
      CPathRgn out;
      BMulti want;
      RunBoolean(op, a, b, ba, bb, out, want, status);
      Outcome here;
      here.error = status.error;
      here.direction = out.direction();
      here.shapes = out.shapes();
      if (out.path()) here.elements = readtest::PathElements(*out.path(), 0, out.path()->count() - 1);
      ExpectSame(here, fresh);
      EXPECT_NEAR(ExactArea(out), bg::area(want), areaTol);
    }
  }

  // The long ones once more, on the room the others used in between.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(testing::Message() << "long stars again, op " << k);
    ExpectSame(OursOnly(starOps[k], bigA, bigB, starTol), big[size_t(k)]);
  }
}

}  // namespace
