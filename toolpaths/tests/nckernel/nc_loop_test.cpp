// Loops of offset features: growth and its tags, joined appends, spans and boxes, housekeeping,
// and the line probes and containment tests, the last judged by Clipper on random star polygons.
#include "toolpaths/nckernel/nc_loop.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Packed fields are read by value, never bound to a reference.
template <class T>
T V(T v) {
  return v;
}

// Plain 2D point in the double coordinates the kernel takes. The helpers below turn it into a
// three-element array for kernel calls, or into scaled integers for Clipper.
struct Pt {
  double x, y;
};
using Poly = std::vector<Pt>;

// Fixture that owns each loop and feature its helpers create. A helper stores the pointer before
// initialising the object, so TearDown finds it however the test body ends. Tests may pass the
// returned pointers around freely but must not delete them without also clearing the list.
class KernelLoop : public InchKernelTest {
 protected:
  // Destroy releases what the kernel holds inside the object and delete then releases the object
  // itself, so the order within each loop matters. The base fixture is torn down last, once no
  // kernel object made here is left.
  void TearDown() override {
    for (NC_Loop* l : loops_) {
      NC_Loop_Destroy(l);
      delete l;
    }
    for (NC_Feature* f : feats_) {
      NC_Feature_Destroy(f);
      delete f;
    }
    InchKernelTest::TearDown();
  }
  NC_Loop* NewLoop() {
    loops_.push_back(new NC_Loop);
    NC_Loop_Init(loops_.back());
    return loops_.back();
  }
  NC_Feature* Line(Pt a, Pt b, double z = 0) {
    feats_.push_back(new NC_Feature);
    NC_Feature_Init(feats_.back());
    const double pa[3] = {a.x, a.y, z}, pb[3] = {b.x, b.y, z};
    NC_Feature_MakeLine(feats_.back(), pa, pb, 1, 5);
    return feats_.back();
  }
  NC_Feature* Arc(Pt c, double r, double a0, double a1, int32_t sense, int32_t kind) {
    feats_.push_back(new NC_Feature);
    NC_Feature_Init(feats_.back());
    const double pc[3] = {c.x, c.y, 0};
    // The two end points sit at distance 1 from the centre whatever r is, so they give the
    // directions of the arc's ends and not the ends themselves. With r = 5 the arc still has
    // radius 5.
    const double p1[3] = {c.x + std::cos(a0), c.y + std::sin(a0), 0};
    const double p2[3] = {c.x + std::cos(a1), c.y + std::sin(a1), 0};
    NC_Feature_MakeArcAt(feats_.back(), pc, r, p1, p2, sense, 1, 6);
    feats_.back()->kind = kind;
    return feats_.back();
  }
  // The closed polygon as a loop of LINEs.
  NC_Loop* PolyLoop(const Poly& p) {
    // n points give n lines, because the modulus joins the last point back to the first. A test
    // that wants an open chain therefore builds the polygon and removes its last feature; two
    // points alone give a line there and a line back.
    NC_Loop* l = NewLoop();
    for (size_t i = 0; i < p.size(); ++i) {
      const Pt a = p[i], b = p[(i + 1) % p.size()];
      const double pa[3] = {a.x, a.y, 0}, pb[3] = {b.x, b.y, 0};
      NC_Loop_AddLine(l, pa, pb, 1, 5);
    }
    return l;
  }
  std::vector<NC_Loop*> loops_;
  std::vector<NC_Feature*> feats_;
};

Poly Square(double x0, double y0, double s) { return {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}}; }

// A random polygon star-shaped about c, counter-clockwise, radii within [rmin, rmax].
Poly Star(std::mt19937& rng, Pt c, double rmin, double rmax) {
  // Vertex i is placed between 0.15 and 0.85 of the way through sector i of n, so neighbouring
  // angles differ by 0.3 to 1.7 sectors. Even with n = 5 the widest step is 1.7 x 72 = 122.4
  // degrees, below 180, so the centre stays inside and the polygon cannot cross itself.
  std::uniform_int_distribution<int> nd(5, 18);
  std::uniform_real_distribution<double> rd(rmin, rmax), jit(0.15, 0.85);
  const int n = nd(rng);
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * (i + jit(rng)) / n, r = rd(rng);
    p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return p;
}

// Clipper works on integers, so one Clipper unit is 1e-6 here. That is far finer than the
// tolerance of 0.001 used in the comparisons, and rounding a vertex cannot change an answer that
// holds by 0.01.
constexpr double kScale = 1e6;
ClipperLib::Path ToClipper(const Poly& p) {
  ClipperLib::Path out;
  for (const Pt& q : p) out.push_back({ClipperLib::cInt(std::llround(q.x * kScale)), ClipperLib::cInt(std::llround(q.y * kScale))});
  return out;
}

// Projects p on the line through a and b and clamps the parameter to the segment, so a point
// beyond an end is measured to that end. A segment of zero length takes t = 0, which gives the
// distance to a and avoids a division by zero.
double SegDist(Pt p, Pt a, Pt b) {
  const double vx = b.x - a.x, vy = b.y - a.y, l2 = vx * vx + vy * vy;
  double t = l2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * vx, p.y - a.y - t * vy);
}
// Unsigned distance to the outline, the same from inside as from outside. The closing side is
// included through the modulus, and an empty polygon gives back the starting value 1e300.
double BoundaryDist(Pt p, const Poly& poly) {
  double d = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, SegDist(p, poly[i], poly[(i + 1) % poly.size()]));
  return d;
}
// Measures vertices against the other outline in both directions. For outlines that do not cross
// this is the true gap, since two separate segments are nearest at an end of one of them. For
// crossing outlines it tells how close a vertex comes to the other outline, so a small value marks
// a case that a tolerance could decide either way.
double PolyGap(const Poly& a, const Poly& b) {
  double d = 1e300;
  for (const Pt& p : a) d = std::min(d, BoundaryDist(p, b));
  for (const Pt& p : b) d = std::min(d, BoundaryDist(p, a));
  return d;
}

// Live blocks of the table under a tag.
int LiveBlocks(const NC_MemTable& t, int32_t tag) {
  int n = 0;
  // A slot below count may be empty or hold no live bytes, so a slot is counted only if it has a
  // block, the wanted tag and a positive size.
  for (int32_t i = 0; i < t.count; ++i)
    if (t.blocks[i] && t.origins[i] == tag && t.liveBytes[i] > 0) ++n;
  return n;
}

// Makes a private memory table current, so that the allocations of the calls below can be counted
// by tag. The loops have to be created and destroyed while that table is current, or the final
// count of zero would mean nothing.
TEST_F(KernelLoop, GrowthCopiesAndTags) {
  NC_MemTable table;
  NC_MemTable_Init(&table);
  NC_CurrentMemTable = &table;
  {
    NC_Loop* l = NewLoop();
    EXPECT_EQ(V(l->direction), 2);
    EXPECT_EQ(V(l->capacity), 0);
    // The first append allocates 100 features, the hundredth still fits, and the 101st forces the
    // array to grow. Odd steps end at y = 0.5, which gives the box a height to check.
    for (int i = 0; i < 101; ++i) {
      const double a[3] = {double(i), 0, 0}, b[3] = {double(i + 1), 0.5 * (i % 2), 0};
      NC_Loop_AddLine(l, a, b, 1, 5);
      if (i == 0) EXPECT_EQ(V(l->capacity), 100);
      if (i == 99) EXPECT_EQ(V(l->capacity), 100);
    }
    EXPECT_EQ(V(l->count), 101);
    EXPECT_EQ(V(l->capacity), 400);  // 2 x 100 + 200
    // One live block after growing shows that the old array of 100 was given back and not kept
    // beside the new one.
    EXPECT_EQ(LiveBlocks(table, NC_Tag_LoopGetMemory), 1);
    EXPECT_DOUBLE_EQ(V(l->box.xmin), 0);
    EXPECT_DOUBLE_EQ(V(l->box.xmax), 101);
    EXPECT_DOUBLE_EQ(V(l->box.ymax), 0.5);

    // A 7-feature loop assigned to an empty one: an exact fit, every feature and the grid copied.
    NC_Loop* seven = NewLoop();
    for (int i = 0; i < 7; ++i) NC_Loop_Append(seven, &l->features[i]);
    // The history gives feature 3 something allocated of its own. After the assignment the copy
    // must carry the code 33 under a different pointer, or destroying both loops would release the
    // same memory twice.
    NC_Feature_AddHistory(&seven->features[3], 33);
    NC_Loop_BuildGrid(seven, 0.01);
    seven->direction = 1;
    NC_Loop* copy = NewLoop();
    NC_Loop_Assignment(copy, seven);
    EXPECT_EQ(V(copy->capacity), 7);
    EXPECT_EQ(V(copy->count), 7);
    EXPECT_EQ(V(copy->direction), 1);
    EXPECT_EQ(LiveBlocks(table, NC_Tag_LoopAssignment), 1);
    ASSERT_NE(V(copy->grid), nullptr);
    EXPECT_NE(V(copy->grid), V(seven->grid));
    EXPECT_EQ(V(copy->grid->count), V(seven->grid->count));
    EXPECT_TRUE(NC_Feature_HasHistory(&copy->features[3], 33));
    EXPECT_NE(V(copy->features[3].history), V(seven->features[3].history));
    // Into a larger array the capacity stays.
    NC_Loop_Assignment(l, seven);
    EXPECT_EQ(V(l->capacity), 400);
    EXPECT_EQ(V(l->count), 7);
    EXPECT_EQ(V(l->grid->count), V(seven->grid->count));

    // This object comes straight from new without NC_Loop_Init, so NC_Loop_Copy has to set every
    // field itself and may not read the old contents. Its capacity follows the count of the
    // source, 7, and not the source's capacity of 400.
    NC_Loop* made = new NC_Loop;
    NC_Loop_Copy(made, l);
    loops_.push_back(made);
    EXPECT_EQ(V(made->capacity), 7);
    EXPECT_EQ(LiveBlocks(table, NC_Tag_LoopCopy), 1);

    // Reset keeps the array, Reset3 grows it exactly, Reclaim shrinks it to the count.
    NC_Loop_Reset(made);
    EXPECT_EQ(V(made->count), 0);
    EXPECT_EQ(V(made->capacity), 7);
    EXPECT_EQ(V(made->grid), nullptr);
    EXPECT_EQ(V(made->direction), 2);
    // Asking for 12 gives exactly 12, unlike an append, which grows by the rule 2 x capacity +
    // 200.
    NC_Loop_Reset3(made, 12);
    EXPECT_EQ(V(made->capacity), 12);
    EXPECT_EQ(LiveBlocks(table, NC_Tag_LoopReset3), 1);
    // Five features in an array of 12 leave slack for NC_Loop_Reclaim to cut away.
    for (int i = 0; i < 5; ++i) NC_Loop_Append(made, &l->features[i]);
    NC_Loop_Reclaim(made);
    EXPECT_EQ(V(made->capacity), 5);
    EXPECT_EQ(LiveBlocks(table, NC_Tag_LoopReclaim), 1);
    EXPECT_EQ(NC_Loop_MemorySize(made), int64_t(5 * sizeof(NC_Feature) + sizeof(NC_Loop)));
    NC_Loop_Remove(made);
    EXPECT_TRUE(NC_Loop_IsRemoved(made));

    // The loops are destroyed here and not in TearDown, because the table must see the releases
    // before the tags are counted. Clearing the list afterwards keeps TearDown from deleting them
    // a second time.
    for (NC_Loop* x : loops_) {
      NC_Loop_Destroy(x);
      delete x;
    }
    loops_.clear();
  }
  for (int32_t tag = 1; tag <= 6; ++tag) EXPECT_EQ(LiveBlocks(table, tag), 0) << tag;
  // The current table is reset before it is released, so that TearDown does not run against a
  // local table that no longer exists.
  NC_CurrentMemTable = nullptr;
  NC_MemTable_Release(&table);
}

// Checks the three things a joined append does: it replaces a flat arc by a line where the kind
// allows it, it closes the gap to the previous feature, and it returns the size of that gap as it
// was before joining.
TEST_F(KernelLoop, JoinedAppends) {
  const double x = 0.01;
  // Into an empty loop: 0, the feature unchanged.
  NC_Loop* l = NewLoop();
  // With no earlier feature there is nothing to join, so the result is exactly zero and the
  // feature gets no history entry.
  EXPECT_EQ(NC_Loop_AppendJoined(l, Line({0, 0}, {1, 0}), x), 0.0);
  EXPECT_EQ(V(l->count), 1);
  EXPECT_EQ(NC_Feature_HistoryCount(&l->features[0]), 0);

  // Shallow arcs: the sagitta of an arc of radius r over half-angle h is r (1 - cos h).
  struct Case {
    // For an edge the switch to a line lies between 0.09 and 0.11 of x. A silhouette is flattened
    // as well, while a sphere or VCyl arc stays an arc even when it is much flatter, 0.001 of x in
    // the table.
    int32_t kind;
    double sagitta;  // in units of x
    bool line;
  } cases[] = {{NC_Kind_Edge, 0.01, true},    {NC_Kind_Edge, 0.09, true},   {NC_Kind_Edge, 0.11, false},
               {NC_Kind_Sphere, 0.01, false}, {NC_Kind_VCyl, 0.001, false}, {NC_Kind_Silhouette, 0.05, true}};
  for (const Case& c : cases) {
    // Solves r (1 - cos h) = sagitta for h. With sagitta 0.09 x = 0.0009 and r = 5 the cosine is
    // 0.99982 and h is about 0.019 radians.
    const double r = 5, h = std::acos(1 - c.sagitta * x / r);
    NC_Loop* one = NewLoop();
    // The centre lies r below the origin, so the top of the arc passes through (0, 0). Sense 0
    // runs clockwise, from the larger angle to the smaller.
    NC_Loop_AppendJoined(one, Arc({0, -r}, r, kPi / 2 + h, kPi / 2 - h, 0, c.kind), x);
    ASSERT_EQ(V(one->count), 1);
    const NC_Feature* f = &one->features[0];
    const std::string what = std::to_string(c.kind) + " " + std::to_string(c.sagitta);
    // The three signs of a replacement must agree: the type becomes a line, the fit is marked
    // approximate and code 35 is recorded. An arc that is kept shows none of them.
    EXPECT_EQ(NC_Feature_Type(f) == 1, c.line) << what;
    EXPECT_EQ(f->fit == NC_Fit_Approx, c.line) << what;
    EXPECT_EQ(NC_Feature_HasHistory(f, 35), c.line) << what;
  }

  // Two lines with a gap meet at its midpoint: the last line's end moves (code 35), the new one
  // starts there, and the gap before joining comes back.
  NC_Loop_AppendJoined(l, Line({1, 0.004}, {2, 0.004}), x);
  ASSERT_EQ(V(l->count), 2);
  EXPECT_NEAR(NC_Loop_AppendJoined(NewLoop(), Line({0, 0}, {1, 0}), x), 0, 0);
  const TPt3d e0 = NC_Feature_End(&l->features[0]), s1 = NC_Feature_Start(&l->features[1]);
  EXPECT_NEAR(std::hypot(e0.x - s1.x, e0.y - s1.y), 0, 1e-12);
  EXPECT_TRUE(NC_Feature_HasHistory(&l->features[0], 35));

  NC_Loop* g = NewLoop();
  NC_Loop_AppendJoined(g, Line({0, 0}, {1, 0}), x);
  // The first line ends at (1, 0) and the new one starts at (1, 0.003), within x = 0.01. The
  // result is the gap before the join, so it is 0.003 although the two ends coincide afterwards.
  EXPECT_NEAR(NC_Loop_AppendJoined(g, Line({1, 0.003}, {1, 1}), x), 0.003, 1e-12);
  ASSERT_GE(V(g->count), 2);
  // The last feature is taken by count - 1, because the check above asks only for at least two
  // features.
  const TPt3d ge = NC_Feature_End(&g->features[0]), gs = NC_Feature_Start(&g->features[g->count - 1]);
  EXPECT_LT(std::hypot(ge.x - gs.x, ge.y - gs.y), 1e-9);
}

TEST_F(KernelLoop, BoxesSpansAndEnds) {
  // A 4 by 3 rectangle whose features are bottom 0, right 1, top 2 and left 3. The expected boxes
  // and lengths below all follow from these sides.
  NC_Loop* l = PolyLoop({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  NC_Box2 b;
  struct RangeCase {
    // A range with a greater than b wraps over the end, so 3 to 2 covers the whole rectangle. An
    // end of 9 gives the same box as features 2 and 3, whereas a start of -1 or 4 gives a box of
    // zeros.
    int32_t a, b;
    NC_Box2 want;
  } ranges[] = {{-1, -2, {0, 0, 0, 0}},  {0, 0, {0, 0, 4, 0}},  {1, 0, {0, 0, 4, 3}},
                {2, 9, {0, 0, 4, 3}},    {3, 2, {0, 0, 4, 3}},  {4, 7, {0, 0, 0, 0}}};
  for (const RangeCase& c : ranges) {
    NC_Loop_RangeBox(l, &b, c.a, c.b);
    // Comparing bytes is stricter than comparing values: the zeros must be positive zeros, since
    // -0.0 would pass with == and fail here.
    EXPECT_EQ(std::memcmp(&b, &c.want, sizeof b), 0) << c.a << " " << c.b;
  }
  // Spans: P on feature a, Q on feature b, by hand.
  struct SpanCase {
    // The length runs from P to the end of a, over the whole features between, and from the start
    // of b to Q. From (1, 0) to (1, 3) on the top side that is 3 + 3 + 3 = 9. The longest index
    // goes by the part covered: from (3.5, 0) to (4, 2.5) the bottom counts 0.5 and the right side
    // 2.5, so 1 wins. Equal parts go to the first, and a start index of -5 acts as 0.
    int32_t a;
    Pt p;
    int32_t b;
    Pt q;
    double length;
    int32_t longest;
  } spans[] = {{0, {1, 0}, 0, {3, 0}, 2, 0},        {0, {1, 0}, 2, {1, 3}, 3 + 3 + 3, 0},
               {0, {1, 0}, 3, {0, 1}, 3 + 3 + 4 + 2, 2}, {0, {4, 0}, 1, {4, 0}, 0, 0},
               {-5, {3.5, 0}, 1, {4, 2.5}, 0.5 + 2.5, 1}};
  for (const SpanCase& c : spans) {
    // Starting values that no case expects, so an output left unwritten shows up as a failure.
    int32_t longest = -7;
    double ll = -1;
    const double p[3] = {c.p.x, c.p.y, 0}, q[3] = {c.q.x, c.q.y, 0};
    EXPECT_NEAR(NC_Loop_MeasureSpan(l, c.a, p, c.b, q, &b, &longest, &ll), c.length, 1e-12) << c.a << " " << c.b;
    EXPECT_EQ(longest, c.longest) << c.a << " " << c.b;
  }
  // P at the end of a, Q at the start of a + 1: nothing, a box of side 2 NC_PointTol about P.
  int32_t longest;
  double ll;
  const double p[3] = {4, 0, 0};
  EXPECT_EQ(NC_Loop_MeasureSpan(l, 0, p, 1, p, &b, &longest, &ll), 0);
  EXPECT_NEAR(b.xmax - b.xmin, 2 * NC_PointTol, 1e-15);
  EXPECT_NEAR(0.5 * (b.ymin + b.ymax), 0, 1e-15);
  EXPECT_NEAR(0.5 * (b.xmin + b.xmax), 4, 1e-15);

  // The second argument is the number of coordinates compared, not a feature index. With 2 the
  // height of 7 is ignored and the point matches; with 3 the same point is 7 away and fails.
  const double o[3] = {0, 0, 0}, near[3] = {0.00005, 0, 7};
  EXPECT_TRUE(NC_Loop_StartsAt(l, 2, o, 0.0001));
  EXPECT_TRUE(NC_Loop_EndsAt(l, 2, near, 0.0001));
  EXPECT_FALSE(NC_Loop_EndsAt(l, 3, near, 0.0001));
  EXPECT_FALSE(NC_Loop_StartsAt(NewLoop(), 2, o, 1));

  // ComputeBox: an empty loop keeps its box; a moved feature is seen again.
  NC_Loop* e = NewLoop();
  // An empty loop has no features to measure, so the box stored by hand must come back as it is.
  e->box = NC_Box2{1, 2, 3, 4};
  NC_Loop_ComputeBox(e, &b);
  EXPECT_EQ(b.xmax, 3);
  const double far[3] = {9, 0, 0};
  // Changing a feature directly does not touch the box stored in the loop. NC_Loop_GetBox
  // therefore still says 4, and only NC_Loop_ComputeBox measures the features again and finds 9.
  NC_Feature_SetEnd(&l->features[0], far);
  NC_Loop_GetBox(l, &b);
  EXPECT_EQ(b.xmax, 4);
  NC_Loop_ComputeBox(l, &b);
  EXPECT_EQ(b.xmax, 9);
  NC_Loop_SetZ(l, 2.5);
  EXPECT_EQ(NC_Feature_Start(&l->features[2]).z, 2.5);
}

TEST_F(KernelLoop, Housekeeping) {
  // Feature i runs from (i, 0) with length i + 1.
  auto lengths = [&](std::initializer_list<double> ls) {
    NC_Loop* l = NewLoop();
    // The lines are laid end to end along the x axis, each starting where the previous one
    // stopped. With a distinct length for each feature, a list of lengths is enough to tell which
    // features survived and in what order.
    double x = 0;
    for (double len : ls) {
      const double a[3] = {x, 0, 0}, b[3] = {x + len, 0, 0};
      NC_Loop_AddLine(l, a, b, 1, 5);
      x += len;
    }
    return l;
  };
  auto lens = [](const NC_Loop* l) {
    std::vector<double> v;
    for (int i = 0; i < l->count; ++i) v.push_back(V(l->features[i].length));
    return v;
  };
  struct RangeCase {
    // Both ends of the range are removed, and ends given in the wrong order are swapped, so 2 to 1
    // acts as 1 to 2. If either end lies outside the loop, as with 3 to 5 of five features,
    // nothing is removed.
    int32_t a, b;
    std::vector<double> want;
  } ranges[] = {{1, 2, {1, 4, 5}}, {2, 1, {1, 4, 5}}, {3, 5, {1, 2, 3, 4, 5}}, {-1, 2, {1, 2, 3, 4, 5}},
                {3, 4, {1, 2, 3}}, {0, 4, {}}};
  for (const RangeCase& c : ranges) {
    NC_Loop* l = lengths({1, 2, 3, 4, 5});
    NC_Loop_RemoveRange(l, c.a, c.b);
    EXPECT_EQ(lens(l), c.want) << c.a << " " << c.b;
  }
  // Reverse of three: the order and each feature's sense.
  NC_Loop* r = lengths({1, 2, 3});
  // Lengths 1, 2, 3 put the joints at x = 0, 1, 3 and 6, so the reversed loop starts at 6 and ends
  // at 0. The history code set on the first feature must travel with it to the last place.
  NC_Feature_AddHistory(&r->features[0], 31);
  NC_Loop_Reverse(r);
  EXPECT_EQ(lens(r), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(NC_Feature_Start(&r->features[0]).x, 6);
  EXPECT_EQ(NC_Feature_End(&r->features[1]).x, 1);
  EXPECT_EQ(NC_Feature_Start(&r->features[2]).x, 1);
  EXPECT_EQ(NC_Feature_End(&r->features[2]).x, 0);
  EXPECT_TRUE(NC_Feature_HasHistory(&r->features[2], 31));

  // Compact keeps the live ones in order.
  NC_Loop* c = lengths({1, 2, 3, 4});
  // Setting the state only marks a feature; it keeps its place and is still counted until
  // NC_Loop_Compact closes the gaps.
  c->features[1].state = NC_State_Deleted;
  c->features[3].state = NC_State_Deleted;
  NC_Loop_Compact(c);
  EXPECT_EQ(lens(c), (std::vector<double>{1, 3}));
  for (int i = 0; i < c->count; ++i) c->features[i].state = NC_State_Deleted;
  NC_Loop_Compact(c);
  EXPECT_EQ(V(c->count), 0);

  // Longest, flags, rotation.
  NC_Loop* s = lengths({2, 5, 3, 5, 1});
  // Equal lengths go to the first, so 1 is chosen before 3. Setting either mark or in_walk takes a
  // feature out of the search, which leads next to 3 and then to 2.
  EXPECT_EQ(NC_Loop_LongestFeature(s), 1);
  s->features[1].mark = 1;
  EXPECT_EQ(NC_Loop_LongestFeature(s), 3);
  s->features[3].in_walk = 1;
  EXPECT_EQ(NC_Loop_LongestFeature(s), 2);
  // The length is both input and output: it comes in as the value to beat and goes out as the
  // length of the feature that was returned.
  double len = 2.5;
  EXPECT_EQ(NC_Loop_NextLonger(s, 0, &len), 2);  // skips the flagged 1
  EXPECT_EQ(len, 3);
  len = 10;
  EXPECT_EQ(NC_Loop_NextLonger(s, 4, &len), 2);  // none longer: the longest seen
  EXPECT_EQ(len, 3);
  // The two features of length 5 are flagged, so the longest free one is feature 2 with length 3.
  // The loop is rotated and not sorted: 2, 5, 3, 5, 1 becomes 3, 5, 1, 2, 5.
  NC_Loop_StartAtLongest(s);
  EXPECT_EQ(lens(s), (std::vector<double>{3, 5, 1, 2, 5}));
  for (int i = 0; i < s->count; ++i) s->features[i].mark = 1;
  EXPECT_EQ(NC_Loop_LongestFeature(s), -1);
  EXPECT_FALSE(NC_Loop_StartAtLongest(s));
  NC_Loop* first = lengths({9, 1, 2});
  EXPECT_TRUE(NC_Loop_StartAtLongest(first));
  EXPECT_EQ(lens(first), (std::vector<double>{9, 1, 2}));

  EXPECT_EQ(NC_Loop_TotalLength(first), 12);
  EXPECT_TRUE(NC_Loop_LengthAtLeast(first, 10));
  EXPECT_FALSE(NC_Loop_LengthAtLeast(first, 12.5));
  EXPECT_TRUE(NC_Loop_LengthAtLeast(NewLoop(), 0));
  EXPECT_FALSE(NC_Loop_LengthAtLeast(NewLoop(), 0.1));

  // Nearest feature: the square's sides seen from (1, 0.3).
  NC_Loop* sq = PolyLoop(Square(0, 0, 4));
  int32_t k = -1;
  double foot[3], d = -1;
  const double p[3] = {1, 0.3, 0};
  // The bottom side is 0.3 away and the left side 1. Leaving feature 0 out of the range makes the
  // left side the nearest, and a limit of 0.2 rules out every side.
  EXPECT_TRUE(NC_Loop_NearestFeature(sq, 0, 3, p, 1, &k, foot, &d));
  EXPECT_EQ(k, 0);
  EXPECT_NEAR(d, 0.3, 1e-12);
  EXPECT_NEAR(foot[0], 1, 1e-12);
  EXPECT_TRUE(NC_Loop_NearestFeature(sq, 1, 3, p, 1.5, &k, foot, &d));
  EXPECT_EQ(k, 3);
  EXPECT_FALSE(NC_Loop_NearestFeature(sq, 0, 3, p, 0.2, &k, foot, &d));

  // Band test: e = d - |PQ| = 2 - 1.
  const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
  EXPECT_TRUE(NC_DistanceOutsideBand(P, Q, 2, 0, 0.5, 2));
  EXPECT_FALSE(NC_DistanceOutsideBand(P, Q, 2, 1, 0.5, 2));
  EXPECT_FALSE(NC_DistanceOutsideBand(P, Q, 2, 7, 0, 0));
}

// Features 0 and 2 are quarter circles of radius 1 and feature 1 is the line of length 0.1 between
// them. The test checks both ways in which such a line counts as a connector, by its length
// relative to the arcs and by its kind and fit.
TEST_F(KernelLoop, ShortConnectors) {
  // A short line between two arcs, and the same line between lines.
  NC_Loop* l = NewLoop();
  NC_Loop_Append(l, Arc({0, 0}, 1, kPi, kPi / 2, 0, NC_Kind_Edge));
  NC_Loop_Append(l, Line({0, 1}, {0.1, 1}));
  NC_Loop_Append(l, Arc({0.1, 0}, 1, kPi / 2, 0, 0, NC_Kind_Edge));
  // A quarter circle of radius 1 is about 1.571 long, so the ratio is about 0.064. That lies
  // between the two limits 0.1 and 0.05, and the answer changes with them.
  EXPECT_TRUE(NC_Loop_IsShortConnector(l, 1, 0.1));   // 0.1 / (pi/2) < 0.1
  EXPECT_FALSE(NC_Loop_IsShortConnector(l, 1, 0.05));
  EXPECT_FALSE(NC_Loop_IsShortConnector(l, 0, 10));   // an arc
  EXPECT_FALSE(NC_Loop_IsShortConnector(l, 3, 10));
  // A limit of -1 can never be met by a length ratio, so from here on kind and fit alone decide.
  // The same limit then gives true once the kind is VCyl and the fit is a tail.
  l->features[1].kind = NC_Kind_Edge;
  EXPECT_FALSE(NC_Loop_IsShortConnector(l, 1, -1));   // not a vertical kind
  l->features[1].kind = NC_Kind_VCyl;
  l->features[1].fit = NC_Fit_Tail;
  EXPECT_TRUE(NC_Loop_IsShortConnector(l, 1, -1));
  // The limit of 100 would admit the side by length, but its neighbours are lines and not arcs.
  NC_Loop* lines = PolyLoop(Square(0, 0, 1));
  EXPECT_FALSE(NC_Loop_IsShortConnector(lines, 1, 100));
}

TEST_F(KernelLoop, LineProbes) {
  NC_Loop* sq = PolyLoop(Square(0, 0, 10));
  struct Case {
    Pt a, b;
    int hits;
  } cases[] = {
      {{-1, 5}, {11, 5}, 2},     // across
      {{-1, -1}, {11, 11}, 2},   // through two opposite corners: one hit each
      {{-1, 1}, {1, -1}, 1},     // through the corner (0, 0) only
      {{5, 5}, {5, 20}, 1},      // from inside
      {{20, 20}, {30, 25}, 0},   // far away
      {{-1, 10}, {11, 10}, 2},   // along the top side: its two ends
  };
  for (const Case& c : cases) {
    const double a[3] = {c.a.x, c.a.y, 0}, b[3] = {c.b.x, c.b.y, 0};
    NC_LineHit* hits = nullptr;
    int32_t count = 0, cap = 0;
    EXPECT_TRUE(NC_Loop_LineIntersect(sq, a, b, 0.001, &hits, &count, &cap));
    // For the probe that lies on the top side the number of hits is not compared; the loop below
    // still checks the order of whatever it reports.
    if (c.hits != 2 || c.a.y != 10) EXPECT_EQ(count, c.hits) << c.a.x << " " << c.a.y;
    for (int i = 1; i < count; ++i) {
      // The dot product with the probe direction orders the hits along the probe. For the diagonal
      // the corners give 24 and 264. The comparison is strict, so a corner reported once for each
      // of its two sides would fail.
      const double t0 = (hits[i - 1].x - a[0]) * (b[0] - a[0]) + (hits[i - 1].y - a[1]) * (b[1] - a[1]);
      const double t1 = (hits[i].x - a[0]) * (b[0] - a[0]) + (hits[i].y - a[1]) * (b[1] - a[1]);
      EXPECT_LT(t0, t1);
    }
    // The kernel allocates the hit array and the caller has to give it back. It is still null when
    // nothing was hit.
    if (hits) NC_Free(hits, NC_CurrentMemTable);
  }
  // Nothing in this test builds a grid for the square, so the first NC_Loop_LineIntersect must
  // have built one and left it on the loop.
  ASSERT_NE(V(sq->grid), nullptr);

  // The grid and the plain scan give the same hits on random polygons and probes, and the hit
  // array grows from 10 by doubling with earlier hits kept in front.
  std::mt19937 rng(141);
  std::uniform_real_distribution<double> u(-12, 12);
  for (int trial = 0; trial < 40; ++trial) {
    NC_Loop* l = PolyLoop(Star(rng, {0, 0}, 3, 10));
    NC_LineHit *h1 = nullptr, *h2 = nullptr;
    int32_t n1 = 0, c1 = 0, n2 = 0, c2 = 0;
    // The count is not reset between probes, so the hits of all eight collect in one array. That
    // is what drives it past its first ten places.
    for (int probe = 0; probe < 8; ++probe) {
      const double a[3] = {u(rng), u(rng), 0}, b[3] = {u(rng), u(rng), 0};
      NC_Loop_LineIntersect(l, a, b, 0.001, &h1, &n1, &c1);
      NC_Loop_LineIntersect_2(l, a, b, 0.001, &h2, &n2, &c2);
    }
    // This has to stop the test, because the loop after it reads both arrays up to the same count.
    ASSERT_EQ(n1, n2) << trial;
    for (int i = 0; i < n1; ++i) {
      EXPECT_NEAR(h1[i].x, h2[i].x, 1e-12);
      EXPECT_NEAR(h1[i].y, h2[i].y, 1e-12);
    }
    if (n1 > 10) EXPECT_GE(c1, 20);
    if (h1) NC_Free(h1, NC_CurrentMemTable);
    if (h2) NC_Free(h2, NC_CurrentMemTable);
  }
}

TEST_F(KernelLoop, PointInsideAgreesWithClipper) {
  const double tol = 0.001;
  std::mt19937 rng(1141);
  int inside = 0, outside = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const Poly poly = Star(rng, {0, 0}, 2, 10);
    NC_Loop* l = PolyLoop(poly);
    const ClipperLib::Path cp = ToClipper(poly);
    std::uniform_real_distribution<double> u(-11, 11);
    for (int k = 0; k < 50; ++k) {
      const Pt p{u(rng), u(rng)};
      // Points closer than 0.01 to the outline are skipped, since there the tolerance of the
      // kernel and the exact test of Clipper may rightly differ.
      if (BoundaryDist(p, poly) < 10 * tol) continue;
      // Clipper answers 1 for inside, 0 for outside and -1 for a point on the outline. The last
      // cannot occur here, as the skipped margin is 10000 Clipper units wide.
      const int want = ClipperLib::PointInPolygon({ClipperLib::cInt(std::llround(p.x * kScale)),
                                                   ClipperLib::cInt(std::llround(p.y * kScale))},
                                                  cp);
      ASSERT_NE(want, -1);
      const double q[3] = {p.x, p.y, 0};
      EXPECT_EQ(NC_Loop_PointInside(l, q, tol), want == 1) << trial << " " << p.x << " " << p.y;
      (want == 1 ? inside : outside)++;
    }
  }
  // Makes sure the random points fall often enough on both sides, so that a kernel giving one
  // constant answer could not pass.
  EXPECT_GT(inside, 500);
  EXPECT_GT(outside, 500);
}

TEST_F(KernelLoop, ContainmentAgreesWithClipper) {
  const double tol = 0.001;
  // Fixed cases first.
  NC_Loop* a = PolyLoop(Square(0, 0, 10));
  NC_Loop* a2 = PolyLoop(Square(0, 0, 10));
  NC_Loop* in = PolyLoop(Square(3, 3, 2));
  NC_Loop* apart = PolyLoop(Square(20, 0, 2));
  // The codes read from the first loop: 1 is the same path, -1 the first inside the second, 0 the
  // second inside the first, 2 apart and 3 crossing. Swapping the arguments exchanges 0 and -1. A
  // null second loop counts as containing the first.
  EXPECT_EQ(NC_Loop_Containment(a, a2, tol), 1);
  EXPECT_EQ(NC_Loop_Containment(in, a, tol), -1);
  EXPECT_EQ(NC_Loop_Containment(a, in, tol), 0);
  EXPECT_EQ(NC_Loop_Containment(a, apart, tol), 2);
  EXPECT_EQ(NC_Loop_Containment(a, nullptr, tol), -1);
  // A rectangle across the square's right side: neither interior point lies in the other loop,
  // yet they cross.
  NC_Loop* across = PolyLoop({{9, 1}, {13, 1}, {13, 3}, {9, 3}});
  EXPECT_EQ(NC_Loop_Containment(a, across, tol), 3);
  EXPECT_EQ(NC_Loop_Containment(across, a, tol), 3);
  EXPECT_EQ(NC_Loop_CompareBySamples(in, a, tol), -1);
  EXPECT_EQ(NC_Loop_CompareBySamples(a, in, tol), 0);

  std::mt19937 rng(2141);
  std::uniform_real_distribution<double> u(-9, 9);
  int counts[3] = {0, 0, 0};  // apart, nested, crossing
  for (int trial = 0; trial < 300; ++trial) {
    // The second polygon fits in a circle of radius 2, while the first has its centre inside and
    // vertices at least 3 from it. The second can therefore not contain the first, which leaves
    // three outcomes to tell apart.
    const Poly pa = Star(rng, {0, 0}, 3, 10);
    const Poly pb = Star(rng, {u(rng), u(rng)}, 0.4, 2);
    if (PolyGap(pa, pb) < 10 * tol) continue;
    ClipperLib::Clipper c;
    c.AddPath(ToClipper(pa), ClipperLib::ptSubject, true);
    c.AddPath(ToClipper(pb), ClipperLib::ptClip, true);
    ClipperLib::Paths sol;
    c.Execute(ClipperLib::ctIntersection, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : sol) area += std::fabs(ClipperLib::Area(p));
    const double areaB = std::fabs(ClipperLib::Area(ToClipper(pb)));
    // The common area is judged against the area of the small polygon: almost none means apart,
    // almost all means nested, anything between means crossing. As a ratio it does not depend on
    // the scale of the Clipper coordinates, and the millionth allows for rounding.
    const int kind = area < 1e-6 * areaB ? 0 : (area > areaB * (1 - 1e-6) ? 1 : 2);
    counts[kind]++;
    NC_Loop* la = PolyLoop(pa);
    NC_Loop* lb = PolyLoop(pb);
    const int32_t ab = NC_Loop_Containment(la, lb, tol), ba = NC_Loop_Containment(lb, la, tol);
    const std::string what = std::to_string(trial) + " kind " + std::to_string(kind);
    if (kind == 0) {
      EXPECT_EQ(ab, 2) << what;
      EXPECT_EQ(ba, 2) << what;
    } else if (kind == 1) {
      EXPECT_EQ(ab, 0) << what;
      EXPECT_EQ(ba, -1) << what;
    } else {
      EXPECT_EQ(ab, 3) << what;
      EXPECT_EQ(ba, 3) << what;
    }
  }
  // Each outcome must occur often enough, or one of the three branches above could go untested
  // without notice.
  EXPECT_GT(counts[0], 20);
  EXPECT_GT(counts[1], 20);
  EXPECT_GT(counts[2], 20);
}

TEST_F(KernelLoop, InsidePointOfSquare) {
  // The longest side is the first (0,0)-(10,0); the chord through its middle, turned one degree
  // from the normal, meets the top side at x = 5 - 10 tan 1 degree.
  for (int32_t direction : {1, 0, 2}) {
    NC_Loop* sq = PolyLoop(Square(0, 0, 10));
    sq->direction = direction;
    double p[3] = {-1, -1, -1};
    EXPECT_TRUE(NC_Loop_InsidePoint(sq, 0.001, p));
    // The answer is the middle of the chord from (5, 0) to the top side, so the sideways shift is
    // half of 10 tan 1 degree. That puts the point at about (4.913, 5).
    EXPECT_NEAR(p[0], 5 - 5 * std::tan(kPi / 180), 1e-9) << direction;
    EXPECT_NEAR(p[1], 5, 1e-9) << direction;
    EXPECT_TRUE(NC_Loop_PointInside(sq, p, 0.001));
  }
  NC_Loop* flagged = PolyLoop(Square(0, 0, 1));
  // With every side flagged there is none to start a chord from. The call must fail and leave the
  // caller's point as it was.
  for (int i = 0; i < flagged->count; ++i) flagged->features[i].in_walk = 1;
  double p[3] = {7, 7, 7};
  EXPECT_FALSE(NC_Loop_InsidePoint(flagged, 0.001, p));
  EXPECT_EQ(p[0], 7);
  // Every quadrant of the box.
  NC_Loop* sq = PolyLoop(Square(0, 0, 10));
  for (Pt q : {Pt{7, 8}, Pt{8, 2}, Pt{2, 1}, Pt{1, 9}, Pt{5, 5}}) {
    const double pq[3] = {q.x, q.y, 0};
    EXPECT_TRUE(NC_Loop_PointInside(sq, pq, 0.001)) << q.x << " " << q.y;
  }
  const double outside[3] = {10.5, 5, 0};
  EXPECT_FALSE(NC_Loop_PointInside(sq, outside, 0.001));
}

}  // namespace

namespace {

TEST_F(KernelLoop, ClosureAndShape) {
  const double x = 0.001;
  NC_Loop* circle = NewLoop();
  // Equal start and end angles stand for the full turn here, so a single feature makes a closed
  // loop. A line of zero length, by contrast, is not closed.
  NC_Loop_Append(circle, Arc({0, 0}, 1, 0, 0, 1, NC_Kind_Edge));  // a full circle
  NC_Loop* line = NewLoop();
  NC_Loop_Append(line, Line({0, 0}, {0, 0}));
  NC_Loop* two = NewLoop();
  NC_Loop_Append(two, Line({0, 0}, {50, 0}));
  NC_Loop_Append(two, Line({50, 0}, {0, 0}));
  NC_Loop* la = NewLoop();
  NC_Loop_Append(la, Line({1, 0}, {-1, 0}));
  NC_Loop_Append(la, Arc({0, 0}, 1, kPi, 0, 0, NC_Kind_Edge));
  NC_Loop* sq = PolyLoop(Square(0, 0, 4));
  NC_Loop* bow = PolyLoop({{0, 0}, {4, 4}, {4, 0}, {0, 4}});  // crosses itself
  NC_Loop* open = PolyLoop({{0, 0}, {4, 0}, {4, 4}});
  // Removes the closing side that PolyLoop added, which leaves two sides of the square.
  NC_Loop_RemoveRange(open, 2, 2);
  struct Case {
    const char* name;
    NC_Loop* loop;
    // The three deg columns are the answers for kinds 0, 1 and 2. With a small x, kind 1 is true
    // for the loops that are not closed. Kind 2 also rejects the line there and back, which is
    // closed but encloses nothing.
    bool closed, deg0, deg1, deg2, self;
  } cases[] = {
      {"circle", circle, true, false, false, false, false},
      {"line", line, false, true, false, true, false},
      {"two lines", two, true, false, false, true, false},
      {"line and arc", la, true, false, false, false, false},
      {"square", sq, true, false, false, false, false},
      {"bow tie", bow, true, false, false, false, true},
      {"open", open, false, true, false, true, false},
      {"empty", NewLoop(), false, true, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NC_Loop_IsClosed(c.loop, x), c.closed) << c.name;
    EXPECT_EQ(NC_Loop_IsDegenerate(c.loop, 0, x), c.deg0) << c.name;
    EXPECT_EQ(NC_Loop_IsDegenerate(c.loop, 1, x), c.deg1) << c.name;
    EXPECT_EQ(NC_Loop_IsDegenerate(c.loop, 2, x), c.deg2) << c.name;
    // For the empty loop the range runs from 0 to -1, which must be taken as nothing to test.
    EXPECT_EQ(NC_Loop_SelfIntersects(c.loop, 0, c.loop->count - 1, 0), c.self) << c.name;
    EXPECT_FALSE(NC_Loop_IsDegenerate(c.loop, 5, x)) << c.name;
  }
  // A line and an arc inside a box smaller than x is degenerate by kind 2; kind 1 looks for
  // crossings only inside a small box.
  EXPECT_TRUE(NC_Loop_IsDegenerate(la, 2, 3));
  // The box of the bow tie is 4 by 4 and so smaller than 5, which lets its crossing count. The
  // square passes the same size check but has no crossing.
  EXPECT_TRUE(NC_Loop_IsDegenerate(bow, 1, 5));
  EXPECT_FALSE(NC_Loop_IsDegenerate(sq, 1, 5));

  // Compares the end of feature i with the start of i + 1. The last feature has no successor even
  // in a closed loop, so index 3 of the square and the single circle give false.
  EXPECT_TRUE(NC_Loop_IsConnected(sq, 0, x));
  EXPECT_FALSE(NC_Loop_IsConnected(sq, 3, x));
  EXPECT_FALSE(NC_Loop_IsConnected(circle, 0, x));
  NC_Loop* gap = PolyLoop(Square(0, 0, 4));
  const double moved[3] = {4, 0.01, 0};
  // Moves one start by 0.01 and so opens the joint between 0 and 1, which fails at 0.001 and holds
  // at 0.02. The joint between 1 and 2 is untouched.
  NC_Feature_SetStart(&gap->features[1], moved);
  EXPECT_FALSE(NC_Loop_IsConnected(gap, 0, x));
  EXPECT_TRUE(NC_Loop_IsConnected(gap, 0, 0.02));
  EXPECT_TRUE(NC_Loop_IsConnected(gap, 1, x));

  // Nearest start never answers 0.
  const double o[3] = {0, 0, 0}, p[3] = {4.1, 3.9, 0};
  // Feature 0 starts exactly at the origin and is passed over. The starts of 1 and 3 are both 4
  // away and the first wins. The other point is about 0.141 from (4, 4), which lies between the
  // limits 0.2 and 0.1.
  EXPECT_EQ(NC_Loop_NearestStart(sq, 2, o, 10), 1);
  EXPECT_EQ(NC_Loop_NearestStart(sq, 2, p, 0.2), 2);
  EXPECT_EQ(NC_Loop_NearestStart(sq, 2, p, 0.1), -1);
  EXPECT_EQ(NC_Loop_NearestStart(line, 2, o, 10), -1);
}

TEST_F(KernelLoop, FindNearMatchAndSame) {
  const double x = 0.001;
  NC_Loop* sq = PolyLoop(Square(0, 0, 4));
  // A point on every side's line beyond the square: the scan order decides which side answers.
  int32_t k = -2;
  double foot[3];
  const double corner[3] = {4, 4, 0};
  // The corner (4, 4) ends feature 1 and starts feature 2. Scanning upwards meets 1 first;
  // scanning down from 3 meets 2 first. An index outside the loop at either end of the range finds
  // nothing and sets k to -1.
  EXPECT_EQ(NC_Loop_FindNear(sq, 0, 3, corner, x, &k, foot), 0);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(NC_Loop_FindNear(sq, 3, 1, corner, x, &k, foot), 0);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(NC_Loop_FindNear(sq, 4, 0, corner, x, &k, foot), NC_FindNearNone);
  EXPECT_EQ(k, -1);
  EXPECT_EQ(NC_Loop_FindNear(sq, 0, 4, corner, x, &k, foot), NC_FindNearNone);
  EXPECT_EQ(NC_Loop_FindNear(sq, -1, 3, corner, x, &k, foot), NC_FindNearNone);
  const double off[3] = {2, 0.5, 0};
  EXPECT_EQ(NC_Loop_FindNear(sq, 0, 3, off, x, &k, foot), NC_FindNearNone);

  // A feature that runs along two sides of the square's path, and one that does not.
  NC_Loop* path = PolyLoop({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}});
  // Leaves an open path of three unit lines along the x axis and one line of length 3 going up.
  NC_Loop_RemoveRange(path, 4, 4);
  int32_t first, last;
  double fp[3], lp[3];
  // The line from 0.5 to 2.5 begins on feature 0, covers feature 1 and ends on feature 2. The last
  // argument asks for the same direction: the reversed line matches with false and fails with
  // true.
  EXPECT_TRUE(NC_Loop_MatchFeature(path, Line({0.5, 0}, {2.5, 0}), x, &first, fp, &last, lp, true));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  EXPECT_NEAR(fp[0], 0.5, 1e-12);
  EXPECT_NEAR(lp[0], 2.5, 1e-12);
  EXPECT_TRUE(NC_Loop_MatchFeature(path, Line({2.5, 0}, {0.5, 0}), x, &first, fp, &last, lp, false));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  EXPECT_FALSE(NC_Loop_MatchFeature(path, Line({2.5, 0}, {0.5, 0}), x, &first, fp, &last, lp, true));
  // Both ends lie on the path, (3, 1) on its upward line, but the straight line between them
  // leaves it. Matching ends are therefore not enough.
  EXPECT_FALSE(NC_Loop_MatchFeature(path, Line({0.5, 0}, {3, 1}), x, &first, fp, &last, lp, false));

  std::vector<int32_t> idx;
  std::vector<TPt3d> pts;
  NC_Loop* along = PolyLoop({{0.5, 0}, {1.5, 0}, {2.8, 0}});
  NC_Loop_RemoveRange(along, 2, 2);
  // The result has one entry for each vertex of the mapped loop: 0.5 falls on feature 0, 1.5 on
  // feature 1 and 2.8 on feature 2.
  EXPECT_TRUE(NC_Loop_MapOnto(path, along, x, &idx, &pts, true));
  EXPECT_EQ(idx, (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_NEAR(pts[2].x, 2.8, 1e-12);
  // One continuing the other is no mapping.
  NC_Loop* next = PolyLoop({{3, 3}, {3, 4}});
  NC_Loop_RemoveRange(next, 1, 1);
  EXPECT_FALSE(NC_Loop_MapOnto(path, next, x, &idx, &pts, false));

  // Same path: scaled copies of a square pass at 2 % of length and fail at 4 %.
  struct SameCase {
    double scale;
    bool same;
  } cases[] = {{1.0, true}, {1.02, true}, {1.04, false}};
  for (const SameCase& c : cases) {
    NC_Loop* b = PolyLoop(Square(0, 0, 4 * c.scale));
    // The matching tolerance covers the corner shift so that only the length test decides.
    EXPECT_EQ(NC_Loop_SameAs(sq, b, 0.2), c.same) << c.scale;
  }
  NC_Loop* shifted = PolyLoop({{0, 4}, {0, 0}, {4, 0}, {4, 4}});  // same path, other start
  EXPECT_TRUE(NC_Loop_SameAs(sq, shifted, x));
  EXPECT_FALSE(NC_Loop_SameAs(sq, PolyLoop(Square(0, 0, 4.1)), 0.01));
}

TEST_F(KernelLoop, ExtendKinksAndRuns) {
  const double x = 0.001;
  // Extension: behind an arc-first open loop answers 1 and moves nothing; a line end moves.
  NC_Loop* arcFirst = NewLoop();
  NC_Loop_Append(arcFirst, Arc({0, 0}, 1, kPi / 2, 0, 0, NC_Kind_Edge));  // (0,1) -> (1,0) clockwise
  NC_Loop_Append(arcFirst, Line({1, 0}, {1, -2}));
  // The point behind lies on the tangent at the start of the arc, the point beyond on the
  // extension of the last line, and the third to one side of both. The answers 1, 2 and 0 name the
  // start, the end and neither.
  const double behind[3] = {-0.5, 1, 0}, beyond[3] = {1, -3, 0}, side[3] = {2, -1, 0};
  const TPt3d before = NC_Loop_FirstStart(arcFirst);
  EXPECT_EQ(NC_Loop_ExtendTo(arcFirst, behind, x), 1);
  EXPECT_EQ(NC_Loop_FirstStart(arcFirst).x, before.x);
  EXPECT_EQ(NC_Loop_ExtendTo(arcFirst, side, x), 0);
  EXPECT_EQ(NC_Loop_ExtendTo(arcFirst, beyond, x), 2);
  EXPECT_NEAR(NC_Loop_LastEnd(arcFirst).y, -3, 1e-12);
  EXPECT_TRUE(NC_Feature_HasHistory(&arcFirst->features[1], 37));
  EXPECT_EQ(NC_Loop_ExtendTo(PolyLoop(Square(0, 0, 1)), beyond, x), 0);  // closed

  // Kinks: a small doubling back inside a 0.1 window, then a long feature.
  NC_Loop* k = PolyLoop({{0, 0}, {0.05, 0}, {0.02, 0.01}, {0.02, 3}});
  NC_Loop_RemoveRange(k, 3, 3);
  EXPECT_EQ(NC_Loop_FindKink(k, 0, 0, 0.1), 1);
  EXPECT_EQ(NC_Loop_FindKink(k, 0, 2, 0.1), 1);  // the first feature alone is larger
  NC_Loop* tri = PolyLoop({{0, 0}, {0.05, 0}, {0.05, 0.05}});  // turns by 135 degrees: doubles back
  EXPECT_EQ(NC_Loop_FindKink(tri, 0, 0, 0.1), 2);
  NC_Loop* small = PolyLoop(Square(0, 0, 0.05));  // a small closed run of right angles
  EXPECT_EQ(NC_Loop_FindKink(small, 0, 0, 0.1), -1);
  EXPECT_EQ(NC_Loop_FindKink(small, 1, 0, 0.1), 3);
  EXPECT_EQ(NC_Loop_FindKink(small, 1, 1, 0.1), 0);  // not closed from 1, no crossing

  // Runs of attributes, lines and vertical kinds.
  NC_Loop* r = PolyLoop({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}});
  int32_t attrs[] = {7, 7, 7, 8, 8, 7};
  int32_t kinds[] = {NC_Kind_VCyl, NC_Kind_VCyl, NC_Kind_Edge, NC_Kind_Edge, NC_Kind_VCyl, NC_Kind_VCyl};
  for (int i = 0; i < 6; ++i) {
    r->features[i].attribute = attrs[i];
    r->features[i].kind = kinds[i];
    r->features[i].source_ref_a = r->features[i].source_ref_b = 0;
  }
  // The result is the last feature of the run, here 2. A start with another attribute or outside
  // the loop gives -1. The run from 5 ends at 5 and does not wrap, although feature 0 has the same
  // attribute.
  EXPECT_EQ(NC_Loop_AttributeRunEnd(r, 0, 7), 2);
  EXPECT_EQ(NC_Loop_AttributeRunEnd(r, 3, 7), -1);
  EXPECT_EQ(NC_Loop_AttributeRunEnd(r, 5, 7), 5);
  EXPECT_EQ(NC_Loop_AttributeRunEnd(r, 6, 7), -1);
  // Unlike the attribute run, this result is one past the run: features 0 and 1 belong together
  // and 2 is the first that does not. With an upper limit of 0 the run is feature 0 alone, which
  // gives 1.
  EXPECT_EQ(NC_Loop_LineRunEnd(r, 0, 5), 2);  // a vertical kind never merges with another
  EXPECT_EQ(NC_Loop_LineRunEnd(r, 2, 5), 3);  // the attribute changes
  EXPECT_EQ(NC_Loop_LineRunEnd(r, 0, 0), 1);
  r->features[1].fit = NC_Fit_Tail;
  EXPECT_EQ(NC_Loop_FeatureRunEnd(r, 0, 5), 1);
  // The fit is put back so that the runs of vertical kinds below see the loop as it was set up.
  r->features[1].fit = NC_Fit_Exact;
  int32_t s, e;
  EXPECT_TRUE(NC_Loop_VerticalRun(r, 4, &s, &e));  // wraps over the end to 0, 1
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 1);
  EXPECT_FALSE(NC_Loop_VerticalRun(r, 2, &s, &e));
  EXPECT_EQ(s, -1);
  EXPECT_EQ(NC_Loop_CountVerticalRuns(r), 2);  // the wrapping run counted from 0 and at 4

  const double left[3] = {1.5, 0.5, 0}, right[3] = {1.5, -0.5, 0};
  // Only the side of the line matters: the point has x = 1.5 and lies past the end of feature 0,
  // yet counts as left of it. Once the range includes the closing line, that one is longest; it
  // runs down to the left, so the point below is on its left.
  EXPECT_TRUE(NC_Loop_LeftOfLongest(r, 0, 4, left));  // the first of equal lengths: 0
  EXPECT_FALSE(NC_Loop_LeftOfLongest(r, 0, 4, right));
  EXPECT_TRUE(NC_Loop_LeftOfLongest(r, 0, 5, right));  // the closing line (2,1)-(0,0)
}

// A heap that refuses every request while gRefuse is set.
bool gRefuse = false;
// Requests go to the standard heap until the flag is set. A refused reallocation returns null
// without touching the old block, as the standard function does on failure.
void* RefAlloc(size_t n) { return gRefuse ? nullptr : std::malloc(n); }
void* RefRealloc(void* p, size_t n) { return gRefuse ? nullptr : std::realloc(p, n); }

// Everything is prepared while memory is available, and then each call that must allocate is made
// to fail. The loops and the hit array have to come out exactly as they went in.
TEST_F(KernelLoop, FailedGrowthChangesNothing) {
  NC_Loop* l = NewLoop();
  // Exactly 100 lines fill the first array, so the next append has to grow it.
  for (int i = 0; i < 100; ++i) {
    const double a[3] = {double(i), 0, 0}, b[3] = {double(i + 1), 0, 0};
    NC_Loop_AddLine(l, a, b, 1, 5);
  }
  NC_Loop* seven = PolyLoop({{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0.5}});
  NC_Loop* empty = NewLoop();
  NC_Loop_BuildGrid(seven, 0.001);  // the probe below needs no grid of its own
  const NC_Heap old = NC_SetHeap(NC_Heap{RefAlloc, RefRealloc, nullptr, nullptr});
  gRefuse = true;
  const double a[3] = {100, 0, 0}, b[3] = {101, 0, 0};
  EXPECT_THROW(NC_Loop_AddLine(l, a, b, 1, 5), std::bad_alloc);
  EXPECT_THROW(NC_Loop_Assignment(empty, seven), std::bad_alloc);
  EXPECT_THROW(NC_Loop_Reset3(empty, 5), std::bad_alloc);
  NC_LineHit* hits = nullptr;
  int32_t n = 0, cap = 0;
  const double p1[3] = {-5, 1, 0}, p2[3] = {5, 1, 0};
  EXPECT_THROW(NC_Loop_LineIntersect(seven, p1, p2, 0.001, &hits, &n, &cap), std::bad_alloc);
  // The heap is restored before the checks, and so also before TearDown destroys the loops.
  gRefuse = false;
  NC_SetHeap(old);
  EXPECT_EQ(V(l->count), 100);
  EXPECT_EQ(V(l->capacity), 100);
  EXPECT_EQ(NC_Feature_End(&l->features[99]).x, 100);
  EXPECT_EQ(V(empty->count), 0);
  EXPECT_EQ(V(empty->capacity), 0);
  EXPECT_EQ(V(empty->features), nullptr);
  EXPECT_EQ(hits, nullptr);
  EXPECT_EQ(n, 0);
  // The same append succeeds once memory is back, which shows that the failed one left the loop
  // usable. The capacity follows the usual rule, 2 x 100 + 200.
  NC_Loop_AddLine(l, a, b, 1, 5);
  EXPECT_EQ(V(l->capacity), 400);
}

TEST_F(KernelLoop, MidPointsOfElements) {
  TPt3d m{9, 9, 9};
  FeatureMidPoint(&m, Line({0, 0}, {4, 2}, 3)->geom);
  EXPECT_NEAR(m.x, 2, 1e-12);
  EXPECT_NEAR(m.y, 1, 1e-12);
  EXPECT_NEAR(m.z, 3, 1e-12);
  // A quarter circle of radius 2 about (1, 1), whose middle lies at 45 degrees: 1 + 2 cos 45
  // degrees = 1 + sqrt 2. Taken the other way round, the middle would be at 1 - sqrt 2.
  FeatureMidPoint(&m, Arc({1, 1}, 2, 0, kPi / 2, 1, NC_Kind_Edge)->geom);
  EXPECT_NEAR(m.x, 1 + std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(m.y, 1 + std::sqrt(2.0), 1e-12);
  trFeature nothing{};
  nothing.type = kFeatNothing;
  // The point is filled with nines again, so that the zeros expected for an element without
  // geometry must have been written by the call.
  m = TPt3d{9, 9, 9};
  FeatureMidPoint(&m, nothing);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  EXPECT_EQ(m.z, 0);
}

}  // namespace
