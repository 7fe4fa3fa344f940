// Knobs and edge blending: the level cut of one mesh cell, the chains of a computed knob, gaps
// bridged between unmatched fan ends (also more than fifty at once), exact arcs of a knob on a
// vertical wall, knob creation where edges meet, fan blending and the count equalisation, the
// point test and the triangle visit, and every way out when the heap refuses. Box corners and
// ridges are checked against the cutter's tip surface computed in the fixture.
#include "toolpaths/nckernel/nc_knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

// Used below only to spread the sixty fans evenly round a full turn.
constexpr double kPi = 3.14159265358979323846;

// Packed fields are read by value, never bound to a reference.
template <class T>
T Val(T v) {
  // EXPECT_EQ takes its operands by reference, and a reference cannot bind to a packed member. The
  // by-value parameter hands the macro a copy instead.
  return v;
}

// The heights are taken against level 0, the first argument of the call. A result of 1 means one
// segment was found, and only then are its ends compared. A cell lying flat on the level or
// touching it with a single corner has to give 0.
TEST(KnobCell, CellsCutAtTheLevel) {
  const double up[3] = {0, 0, 1};
  struct Case {
    const char* name;
    double z[4];  // heights of P0 (0,0), P1 (1,0), P2 (0,1), P3 (1,1)
    int32_t result;
    P3 a, b;  // expected ends, in either order
  };
  // Crossings are linear between corners. In the uneven case the sides along x climb from -1 to 3,
  // so they meet the level at x = 1 / 4 = 0.25, once at y = 0 and once at y = 1.
  const Case cases[] = {
      {"all four on the level", {0, 0, 0, 0}, 0, {}, {}},
      {"one corner on, three above", {0, 1, 1, 1}, 0, {}, {}},
      {"side P0-P2 on, two above", {0, 1, 0, 1}, 1, {0, 0, 0}, {0, 1, 0}},
      {"straddling along x", {-1, 1, -1, 1}, 1, {0.5, 0, 0}, {0.5, 1, 0}},
      {"straddling unevenly", {-1, 3, -1, 3}, 1, {0.25, 0, 0}, {0.25, 1, 0}},
      {"all above", {1, 2, 1, 2}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const double p0[3] = {0, 0, c.z[0]}, p1[3] = {1, 0, c.z[1]}, p2[3] = {0, 1, c.z[2]}, p3[3] = {1, 1, c.z[3]};
    double a[3], b[3], na[3], nb[3];
    ASSERT_EQ(NC_Knob_CellZCut(0, p0, p1, p2, p3, up, up, up, up, a, b, na, nb), c.result) << c.name;
    if (!c.result) continue;
    // Which end comes first depends on the normals, so either order passes here. The direction of
    // travel is checked on its own after the loop.
    const bool direct = Dist(At(a), c.a) < 1e-12 && Dist(At(b), c.b) < 1e-12;
    const bool swapped = Dist(At(a), c.b) < 1e-12 && Dist(At(b), c.a) < 1e-12;
    EXPECT_TRUE(direct || swapped) << c.name;
  }
  // Orientation: the mean normal lies to the right of travel.
  const double n[3] = {-1, 0, 0};
  // The cell climbs along x and is cut along x = 0.5. With all normals at -x the segment has to
  // run from y = 1 down to y = 0, because someone facing -y has -x on the right.
  const double p0[3] = {0, 0, -1}, p1[3] = {1, 0, 1}, p2[3] = {0, 1, -1}, p3[3] = {1, 1, 1};
  double a[3], b[3], na[3], nb[3];
  ASSERT_EQ(NC_Knob_CellZCut(0, p0, p1, p2, p3, n, n, n, n, a, b, na, nb), 1);
  EXPECT_LT(b[1] - a[1], 0) << "the normal -x lies to the right of travel along -y";
}

// Keeps every fan, knob and edge a test makes, so a test can leave at a failed ASSERT and TearDown
// still finds and frees them. Tests that build several setups in a loop empty the lists themselves
// at the start of each round.
class Knobs : public KernelEdgeTest {
 protected:
  // The blocks are freed first and Held() is read next, before the base class tears down. Anything
  // still held at that point is a leak of the test or of the kernel code it ran.
  void TearDown() override {
    for (NC_EndPoint& e : points_) NC_EndPoint_FreePoints(&e);
    NC_Knob_FreeList(&knobs_);
    NC_Edge_FreeList(&edges_);
    EXPECT_EQ(Held(), 0u);
    KernelEdgeTest::TearDown();
  }
  // Builds a fan at p that turns from normal na to nb with n tips. Up to two tips, the result of
  // Setup is used as it is; more are made by Blend_2. The pointer stays owned by points_, so
  // callers must not free it.
  NC_EndPoint* Fan(P3 p, P3 na, P3 nb, const NC_Tool& tool, int32_t n = 2) {
    points_.emplace_back();
    NC_EndPoint* e = &points_.back();
    NC_EndPoint_Init(e);
    const double pp[3] = {p.x, p.y, p.z}, a[3] = {na.x, na.y, na.z}, b[3] = {nb.x, nb.y, nb.z};
    NC_EndPoint_Setup(e, pp, a, b, tool, 1);
    if (n > 2) NC_EndPoint_Blend_2(e, n, tool);
    return e;
  }
  NC_Knob* NewKnob() {
    auto* k = static_cast<NC_Knob*>(NC_Malloc(int32_t(sizeof(NC_Knob)), NC_Tag_EdgeCreateKnobs, NC_CurrentMemTable));
    NC_Knob_Init(k, -1);
    // The new knob goes directly behind the head, so knobs_ keeps pointing at the first one made.
    // Tests with several knobs hold on to the returned pointers and do not rely on list order.
    if (knobs_) NC_Knob_InsertAfter(knobs_, k);
    else knobs_ = k;
    return k;
  }
  // Edges as the crease builder gives them: the fan turns about the edge's own direction.
  NC_Edge* NewEdge(P3 a, P3 b, P3 na, P3 nb, const NC_Tool& tool, int32_t id) {
    return AppendCreaseEdge(edges_, a, b, na, nb, tool, id);
  }
  // The three crease edges of the convex top corner v of a box below and behind it.
  void BoxCorner(P3 v, const NC_Tool& tool) {
    // Each edge gets the outward normals of the two box faces it joins. The first edge runs
    // straight down between the +x and +y faces, so its fan stays horizontal; that is the wall fan
    // which makes the corner's knob a VKnob.
    NewEdge(v, Add(v, P3{0, 0, -1}), {1, 0, 0}, {0, 1, 0}, tool, 1);
    NewEdge(v, Add(v, P3{-1, 0, 0}), {0, 1, 0}, {0, 0, 1}, tool, 2);
    NewEdge(v, Add(v, P3{0, -1, 0}), {1, 0, 0}, {0, 0, 1}, tool, 3);
  }
  static int32_t Count(const NC_Knob* k) {
    int32_t n = 0;
    for (; k; k = k->next) ++n;
    return n;
  }
  // A deque keeps its elements in place when it grows at the end. A vector could move them and
  // leave earlier pointers returned by Fan dangling.
  std::deque<NC_EndPoint> points_;
  NC_Knob* knobs_ = nullptr;
  NC_Edge* edges_ = nullptr;
};

TEST_F(Knobs, ComputedChainsFanFromEveryTipToTheKnobsOffsetPoint) {
  for (int32_t tips : {2, 3, 7}) {
    // The list has to be empty before NewKnob runs, which otherwise links behind the old head.
    NC_Knob_FreeList(&knobs_);
    const CutterCase& c = kCutters[1];
    auto tool = MakeCutter(c);
    NC_Knob* k = NewKnob();
    NC_Knob_AddPoint(k, Fan({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool, tips));
    NC_Knob_AddPoint(k, Fan({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, *tool, tips));
    EXPECT_EQ(k->count, 2);
    EXPECT_EQ(k->computed, 0);
    NC_Knob_ComputePoints(k, *tool);
    ASSERT_EQ(k->computed, 1);
    // Half the tips, rounded, but at least two: 2 tips give int(1.5) = 1, raised to 2; 3 tips give
    // int(2.0) = 2; 7 tips give int(4.0) = 4.
    const int32_t steps = std::max(2, int32_t(tips * 0.5 + 0.5));
    // The fans' mean normals point along (1, 0, 1) and (0, 1, 1). Their sum is (1, 1, 2), the
    // direction expected here within a loose 0.2.
    EXPECT_LT(Dist(At(k->normal), Unit({1, 1, 2 * 1.0})), 0.2) << "the mean of the two mean normals";
    EXPECT_LT(Dist(At(k->offset_point), TipOf(c, {0, 0, 0}, At(k->normal))), 1e-12);
    for (int32_t i = 0; i < 2; ++i) {
      int32_t n = 0;
      // chains[i] belongs to the i-th end point and is itself a linked list. Each entry is a small
      // fan of its own with normals, tips and a height range that must stay inside the knob's zmin
      // and zmax.
      for (const NC_EndPoint* r = k->chains[i]; r; r = r->next, ++n) {
        EXPECT_EQ(r->count, steps) << "never fewer than two steps";
        for (int32_t j = 0; j < r->count; ++j)
          EXPECT_LT(Dist(At(r->tips + 3 * j), TipOf(c, {0, 0, 0}, At(r->normals + 3 * j))), 1e-12);
        EXPECT_GE(r->zMin, k->zmin - 1e-12);
        EXPECT_LE(r->zMax, k->zmax + 1e-12);
      }
      EXPECT_EQ(n, tips) << "one chain end point per tip";
    }
  }
}

TEST_F(Knobs, UnmatchedEndsAreBridgedInPairs) {
  auto tool = MakeCutter(kCutters[0]);
  const P3 o = {0, 0, 0};
  // Two fans sharing the tip of (0, 1, 0): their far ends are unmatched and bridged by one.
  NC_Knob* k = NewKnob();
  // The first fan ends at the tips of x and y, the second at those of y and z. The y tips coincide
  // and cancel out, which leaves x and z for the bridge.
  NC_Knob_AddPoint(k, Fan(o, {1, 0, 0}, {0, 1, 0}, *tool));
  NC_Knob_AddPoint(k, Fan(o, {0, 1, 0}, {0, 0, 1}, *tool));
  EXPECT_TRUE(NC_Knob_CloseGaps(k, *tool, 0.001, 0.001));
  ASSERT_EQ(k->count, 3);
  // CloseGaps puts a bridge at the front of the list, so it is the first entry and the original
  // fans follow. The test with sixty fans sorts its list by the same rule.
  const NC_EndPoint* bridge = k->first;
  const P3 a = At(bridge->tips), b = At(bridge->tips + 3 * (bridge->count - 1));
  const P3 x = TipOf(kCutters[0], o, {1, 0, 0}), z = TipOf(kCutters[0], o, {0, 0, 1});
  EXPECT_TRUE((Dist(a, x) < 1e-12 && Dist(b, z) < 1e-12) || (Dist(a, z) < 1e-12 && Dist(b, x) < 1e-12));
  EXPECT_GT(bridge->count, 2) << "the bridge is blended";
  // Three fans meeting in one tip: three unmatched ends, one bridge, the third stays open.
  NC_Knob* three = NewKnob();
  NC_Knob_AddPoint(three, Fan(o, {1, 0, 0}, {0, 1, 0}, *tool));
  NC_Knob_AddPoint(three, Fan(o, {0, 1, 0}, {0, 0, 1}, *tool));
  NC_Knob_AddPoint(three, Fan(o, {0, 1, 0}, Unit({-1, 0, 1}), *tool));
  EXPECT_TRUE(NC_Knob_CloseGaps(three, *tool, 0.001, 0.001));
  EXPECT_EQ(three->count, 4);
  // Matched ends: nothing to bridge.
  NC_Knob* closed = NewKnob();
  NC_Knob_AddPoint(closed, Fan(o, {1, 0, 0}, {0, 1, 0}, *tool));
  NC_Knob_AddPoint(closed, Fan(o, {0, 1, 0}, {0, 0, 1}, *tool));
  NC_Knob_AddPoint(closed, Fan(o, {0, 0, 1}, {1, 0, 0}, *tool));
  // Each of the three tips is shared by exactly two fans, so the ring is closed already. The false
  // return tells that no bridge was added.
  EXPECT_FALSE(NC_Knob_CloseGaps(closed, *tool, 0.001, 0.001));
  EXPECT_EQ(closed->count, 3);
}

TEST_F(Knobs, MoreThanFiftyGapsAreAllBridged) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Knob* k = NewKnob();
  const int32_t fans = 60;
  // Sixty fans on a cone of normals, none of whose ends meets another's.
  for (int32_t i = 0; i < fans; ++i) {
    // Fans start 6 degrees apart, and each one's upper end is turned 1.5 degrees ahead of its
    // lower end. On a ball of radius 0.25 neighbouring upper tips are still about 0.0078 apart,
    // well over both distances given to CloseGaps, so no two ends count as matched.
    const double a = 2 * kPi * i / fans, b = a + kPi / fans * 0.5;
    NC_Knob_AddPoint(k, Fan({0, 0, 0}, {0.6 * std::cos(a), 0.6 * std::sin(a), 0.8},
                            {0.3 * std::cos(b), 0.3 * std::sin(b), std::sqrt(1 - 0.09)}, *tool));
  }
  EXPECT_TRUE(NC_Knob_CloseGaps(k, *tool, 0.001, 0.0005));
  EXPECT_EQ(k->count, fans + fans) << "120 unmatched ends, 60 bridges";
  // Every original end is an end of exactly one bridge; the bridges are the newest sixty.
  std::vector<const NC_EndPoint*> bridges, fansSeen;
  // The first sixty entries are taken as bridges and the rest as original fans, which holds only
  // while new end points go to the front of the list.
  for (const NC_EndPoint* e = k->first; e; e = e->next)
    (int32_t(bridges.size()) < fans ? bridges : fansSeen).push_back(e);
  ASSERT_EQ(int32_t(fansSeen.size()), fans);
  for (const NC_EndPoint* f : fansSeen)
    for (const double* t : {f->tips, f->tips + 3 * (f->count - 1)}) {
      // Both ends of every bridge are tried against this fan end. No hit would mean a gap left
      // open, two hits an end that was bridged twice.
      int hits = 0;
      for (const NC_EndPoint* b : bridges)
        hits += (Dist(At(t), At(b->tips)) < 1e-12) + (Dist(At(t), At(b->tips + 3 * (b->count - 1))) < 1e-12);
      EXPECT_EQ(hits, 1);
    }
}

// Halfway up, and at the knob's foot: the level of the walls' top, where the edge fans leave the
// wall normals (their first tips lie on the level, the rest above it).
TEST_F(Knobs, AKnobOnAVerticalWallIsCutAsOneExactArc) {
  for (const CutterCase& c : {kCutters[0], kCutters[1], kCutters[3]})
    for (const bool foot : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (foot ? " at the foot" : " halfway"));
      NC_Knob_FreeList(&knobs_);
      auto tool = MakeCutter(c);
      const P3 v = {1, 2, 0};
      NC_Knob* k = NewKnob();
      NC_Knob_AddPoint(k, Fan(v, {1, 0, 0}, {0, 1, 0}, *tool, 9));  // the vertical edge's wall fan
      // This fan and the next climb from the wall's horizontal normals to straight up. With 33
      // tips their polylines stay close to the true surface, so the level's crossings fall close
      // enough to the circle for a single arc without a tail.
      NC_Knob_AddPoint(k, Fan(v, {0, 1, 0}, {0, 0, 1}, *tool, 33));
      NC_Knob_AddPoint(k, Fan(v, {1, 0, 0}, {0, 0, 1}, *tool, 33));
      NC_Knob_ComputePoints(k, *tool);
      // The id has to come back as the attribute of the arc, which is how a feature is traced to
      // its knob.
      k->id = 0x1EAF0001;
      const double z = foot ? k->zmin : 0.5 * (k->zmin + k->zmax);
      // All normals of the wall fan are horizontal, so its tips share one height, and that height
      // is the bottom of the knob.
      EXPECT_NEAR(k->zmin, TipOf(c, v, {1, 0, 0}).z, 1e-12);
      NC_Loop loop;
      NC_Loop_Init(&loop);
      ASSERT_TRUE(NC_Knob_ExactArc(k, z, 0.01, &loop)) << c.name;
      ASSERT_EQ(Val(loop.count), 1) << c.name;
      const NC_Feature* f = loop.features;
      EXPECT_EQ(NC_Feature_Type(f), 2);
      EXPECT_EQ(NC_Feature_Sense(f), 1) << "counter-clockwise";
      EXPECT_EQ(NC_Feature_Kind(f), NC_Kind_VKnob);
      EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Exact);
      EXPECT_EQ(NC_Feature_Creator(f), 26);
      EXPECT_EQ(NC_Feature_Attribute(f), 0x1EAF0001);
      const TPt3d centre = NC_Feature_Centre(f);
      EXPECT_NEAR(centre.x, 1, 1e-12);
      EXPECT_NEAR(centre.y, 2, 1e-12);
      const TPt3d s = NC_Feature_Start(f), e = NC_Feature_End(f);
      EXPECT_GT(s.x, e.x) << "from the x side round to the y side";
      if (foot) {
        // The whole quarter turn between the wall normals' tips.
        const P3 tx = TipOf(c, v, {1, 0, 0}), ty = TipOf(c, v, {0, 1, 0});
        EXPECT_LT(std::hypot(s.x - tx.x, s.y - tx.y), 1e-9);
        EXPECT_LT(std::hypot(e.x - ty.x, e.y - ty.y), 1e-9);
      }
      // A step of 0.125 is exact in binary, so t reaches 1 without rounding and the arc's end is
      // sampled too, nine points in all.
      for (double t = 0; t <= 1; t += 0.125) {
        TPt3d p, d;
        ASSERT_TRUE(NC_Feature_EvalAt(f, t, &p, &d));
        EXPECT_LT(DistToCornerSurface(c, v, {p.x, p.y, p.z}), 0.002) << c.name;
      }
      if (foot) {
        // The continue skips the Destroy at the end of the body, so the loop has to be released
        // here as well.
        NC_Loop_Destroy(&loop);
        continue;
      }
      // A coarse second fan ends inside the circle: an arc and a tail line to its crossing.
      NC_Knob_FreeList(&knobs_);
      // ComputePoints is not called for this knob, so ExactArc has to manage with the end points
      // alone. The level z is carried over from the first knob, which stands at the same vertex
      // with the same cutter.
      k = NewKnob();
      NC_Knob_AddPoint(k, Fan(v, {1, 0, 0}, {0, 1, 0}, *tool, 9));
      // Two tips make this fan a single chord below the curved surface. Halfway up, the level
      // meets the chord off the exact circle, and the tail line covers the distance between the
      // arc and that crossing.
      NC_Knob_AddPoint(k, Fan(v, {0, 1, 0}, {0, 0, 1}, *tool, 2));
      NC_Knob_AddPoint(k, Fan(v, {1, 0, 0}, {0, 0, 1}, *tool, 33));
      // The same loop is filled again, so the arc of the first cut must go or the count of two
      // below would be wrong.
      NC_Loop_Reset(&loop);
      ASSERT_TRUE(NC_Knob_ExactArc(k, z, 0.01, &loop)) << c.name;
      ASSERT_EQ(Val(loop.count), 2) << c.name;
      // The tail sits at whichever end the coarse fan's crossing falls: arc and line, joined.
      const int arc = NC_Feature_Type(loop.features) == 2 ? 0 : 1;
      EXPECT_EQ(NC_Feature_Type(loop.features + arc), 2);
      EXPECT_EQ(NC_Feature_Fit(loop.features + arc), NC_Fit_Exact);
      EXPECT_EQ(NC_Feature_Type(loop.features + 1 - arc), 1);
      EXPECT_EQ(NC_Feature_Fit(loop.features + 1 - arc), NC_Fit_Tail);
      EXPECT_EQ(NC_Feature_Kind(loop.features + 1 - arc), NC_Kind_VKnob);
      const TPt3d joint0 = NC_Feature_End(loop.features), joint1 = NC_Feature_Start(loop.features + 1);
      EXPECT_LT(std::hypot(joint0.x - joint1.x, joint0.y - joint1.y), 1e-9) << "one after the other";
      NC_Loop_Destroy(&loop);
    }
}

TEST_F(Knobs, KnobsWithoutAWallOrThreePointsAreNotExact) {
  auto tool = MakeCutter(kCutters[0]);
  NC_Knob* k = NewKnob();
  // Every normal in this knob has an upward part, so none of its fans is horizontal and there is
  // no wall to take the arc from. The second knob does have a wall fan but lacks the third end
  // point.
  NC_Knob_AddPoint(k, Fan({0, 0, 0}, Unit({1, 0, 1}), Unit({0, 1, 1}), *tool, 5));
  NC_Knob_AddPoint(k, Fan({0, 0, 0}, Unit({0, 1, 1}), {0, 0, 1}, *tool, 5));
  NC_Knob_AddPoint(k, Fan({0, 0, 0}, Unit({1, 0, 1}), {0, 0, 1}, *tool, 5));
  NC_Loop loop;
  NC_Loop_Init(&loop);
  EXPECT_FALSE(NC_Knob_ExactArc(k, 0, 0.01, &loop)) << "no wall end point";
  NC_Knob* two = NewKnob();
  NC_Knob_AddPoint(two, Fan({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, *tool, 5));
  NC_Knob_AddPoint(two, Fan({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, *tool, 5));
  EXPECT_FALSE(NC_Knob_ExactArc(two, 0, 0.01, &loop)) << "two end points";
  // A refused knob must leave the loop untouched, so one loop can serve both calls.
  EXPECT_EQ(Val(loop.count), 0);
  NC_Loop_Destroy(&loop);
}

TEST_F(Knobs, TwoEdgesMeetingWithDifferentFansMakeOneKnob) {
  auto tool = MakeCutter(kCutters[0]);
  const P3 v = {0, 0, 0};
  struct Case {
    const char* name;
    P3 na, nb;  // the second edge's fan at v
    int32_t knobs;
  };
  // The first edge's fan runs from x to z. A second fan from y to z shares only the z tip, so the
  // free x and y ends get a bridge and the knob holds 2 + 1 = 3 end points. Equal fans, in either
  // direction, leave nothing to fill.
  const Case cases[] = {
      {"different fans", {0, 1, 0}, {0, 0, 1}, 1},
      {"the same fan", {1, 0, 0}, {0, 0, 1}, 0},
      {"the same fan reversed", {0, 0, 1}, {1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    NC_Knob_FreeList(&knobs_);
    NC_Edge_FreeList(&edges_);
    NewEdge(v, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, *tool, 1);
    NewEdge(v, {0, -1, 0}, c.na, c.nb, *tool, 2);
    NC_Edge_CreateKnobs(edges_, &knobs_, *tool, 0.001, 0.001);
    ASSERT_EQ(Count(knobs_), c.knobs) << c.name;
    if (c.knobs) {
      EXPECT_EQ(knobs_->count, 3) << "both end points and the bridge between their free ends";
      EXPECT_EQ(knobs_->computed, 1);
      // Only the upper 16 bits are compared, so the test does not depend on the number in the
      // lower half.
      EXPECT_EQ(knobs_->id & 0xFFFF0000, 0x1EAF0000) << "a selection code";
    }
  }
  // A collapsed fan never starts or joins a knob.
  NC_Knob_FreeList(&knobs_);
  NC_Edge_FreeList(&edges_);
  // Both normals are the same, so the fan has no turn. The second edge's fan is a proper one,
  // which shows that a single usable fan at the vertex is not enough for a knob.
  NewEdge(v, {-1, 0, 0}, {0, 0, 1}, {0, 0, 1}, *tool, 1);
  NewEdge(v, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, *tool, 2);
  NC_Edge_CreateKnobs(edges_, &knobs_, *tool, 0.001, 0.001);
  EXPECT_EQ(Count(knobs_), 0);
}

TEST_F(Knobs, ABoxCornerKnobIsCutOnTheTipSurfaceAroundTheVertex) {
  const double tol = 0.002;
  for (const CutterCase& c : kCutters) {
    NC_Knob_FreeList(&knobs_);
    NC_Edge_FreeList(&edges_);
    auto tool = MakeCutter(c);
    const P3 v = {0.5, -0.25, 1};
    BoxCorner(v, *tool);
    NC_Edge_Blend(edges_, *tool, tol);
    NC_Edge_CreateKnobs(edges_, &knobs_, *tool, tol, tol);
    ASSERT_EQ(Count(knobs_), 1) << c.name;
    ASSERT_EQ(knobs_->count, 3) << c.name;
    std::vector<double> levels;
    // Seven levels at 1/8 to 7/8 of the height. The bottom and top themselves are left out.
    for (int i = 1; i < 8; ++i) levels.push_back(knobs_->zmin + (knobs_->zmax - knobs_->zmin) * i / 8);
    NC_Loop loop;
    NC_Loop_Init(&loop);
    NC_Knob_ZCut(knobs_, *tool, int32_t(levels.size()), levels.data(), tol, &loop);
    // A cutter whose tips all lie at about one height gives a knob with next to no height, and no
    // number of features is demanded then. Otherwise each level should give at least one; an arc
    // with a tail gives two.
    if (knobs_->zmax - knobs_->zmin > 1e-9) {
      EXPECT_GE(Val(loop.count), int32_t(levels.size())) << c.name;
    }
    for (int32_t i = 0; i < loop.count; ++i) {
      const NC_Feature* f = loop.features + i;
      EXPECT_EQ(NC_Feature_Kind(f), NC_Kind_VKnob) << "a box corner stands on a vertical wall: " << c.name << " at "
                                                    << NC_Feature_Start(f).z << " in " << knobs_->zmin << " "
                                                    << knobs_->zmax;
      for (double t = 0; t <= 1; t += 0.25) {
        TPt3d p, d;
        ASSERT_TRUE(NC_Feature_EvalAt(f, t, &p, &d));
        EXPECT_LT(DistToCornerSurface(c, v, {p.x, p.y, p.z}), tol) << c.name << " feature " << i;
      }
    }
    NC_Loop_Destroy(&loop);
  }
}

TEST_F(Knobs, AKnobWithoutAWallIsCutCellByCell) {
  const CutterCase& c = kCutters[0];
  auto tool = MakeCutter(c);
  const double tol = 0.002;
  // A corner of three sloped faces: no wall, so the cut goes through the mesh.
  const P3 v = {0, 0, 0}, n1 = Unit({1, 0, 1}), n2 = Unit({0, 1, 1}), n3 = Unit({-1, -1, 1});
  // The three fans run n1 to n2, n2 to n3 and n3 to n1, so each normal is met twice and the ring
  // closes. All three normals point partly upward, which keeps a wall fan out of the knob.
  NewEdge(v, {0, 0, -1}, n1, n2, *tool, 1);
  NewEdge(v, {-1, 0, 0}, n2, n3, *tool, 2);
  NewEdge(v, {0, -1, 0}, n3, n1, *tool, 3);
  NC_Edge_Blend(edges_, *tool, tol);
  NC_Edge_CreateKnobs(edges_, &knobs_, *tool, tol, tol);
  ASSERT_EQ(Count(knobs_), 1);
  const double z = 0.5 * (knobs_->zmin + knobs_->zmax);
  NC_Loop loop;
  NC_Loop_Init(&loop);
  NC_Knob_ZCut(knobs_, *tool, 1, &z, tol, &loop);
  ASSERT_GT(Val(loop.count), 0);
  // A ball's tips about a vertex lie on the sphere of its reach about the centre below it.
  const P3 centre = {0, 0, -c.radius};
  for (int32_t i = 0; i < loop.count; ++i) {
    const NC_Feature* f = loop.features + i;
    // Kind, fit and creator together show which way the cut went: the mesh gives Knob, Approx and
    // 25, while the exact arc gives VKnob, Exact and 26.
    EXPECT_EQ(NC_Feature_Kind(f), NC_Kind_Knob);
    EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Approx);
    EXPECT_EQ(NC_Feature_Creator(f), 25);
    for (const TPt3d& p : {NC_Feature_Start(f), NC_Feature_End(f)})
      EXPECT_NEAR(Dist({p.x, p.y, p.z}, centre), c.radius, tol);
  }
  NC_Loop_Destroy(&loop);
}

TEST_F(Knobs, FacetsAndPointTestsOfTheMesh) {
  auto tool = MakeCutter(kCutters[0]);
  const P3 v = {0, 0, 0};
  BoxCorner(v, *tool);
  NC_Edge_Blend(edges_, *tool, 0.002);
  NC_Edge_CreateKnobs(edges_, &knobs_, *tool, 0.002, 0.002);
  ASSERT_EQ(Count(knobs_), 1);
  struct Collect : NC_FacetVisitor {
    int n = 0, facing = 0;
    void Visit(const OffsetFacet& f) override {
      ++n;
      // The knob lies on the sphere about (0, 0, -r): every facet faces away from its centre.
      const double c[3] = {(f.vertexA[0] + f.vertexB[0] + f.vertexC[0]) / 3,
                           (f.vertexA[1] + f.vertexB[1] + f.vertexC[1]) / 3,
                           (f.vertexA[2] + f.vertexB[2] + f.vertexC[2]) / 3 + 0.25};
      // Adds 1 when the facet's normal points away from the sphere's centre. Only the sign of the
      // dot product counts, so the normal's length does not matter. The 0.25 above stands for the
      // radius of kCutters[0] and must follow it.
      facing += f.planeNormal[0] * c[0] + f.planeNormal[1] * c[1] + f.planeNormal[2] * c[2] > 0;
    }
  } collect;
  NC_Knob_ExportFacets(knobs_, collect);
  EXPECT_GT(collect.n, 10);
  EXPECT_EQ(collect.facing, collect.n);
  // Points well under the knob are covered, points over it and beside it are not.
  const double pts[3][3] = {{0.1, 0.1, -0.2}, {0.1, 0.1, 0.1}, {2, 2, -0.2}};
  uint8_t flags[3] = {0, 0, 0};
  // Above (0.1, 0.1) the ball surface lies at sqrt(0.0625 - 0.02) - 0.25, about -0.044. So -0.2 is
  // under it and 0.1 over it, while (2, 2) is far outside the radius. The call reads the rows as
  // one run of xyz triples.
  EXPECT_TRUE(NC_Knob_TestPoints(knobs_, pts[0], 3, 0.001, flags));
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 0);
}

// The sink is handed a plain function that receives only the feature, so the count has to live
// outside it. Each check sets it back to 0 first.
int gDrawn = 0;
void CountDrawn(const CFeature&) { ++gDrawn; }

TEST_F(Knobs, DebugDrawingsGoThroughTheDrawingSeam) {
  auto tool = MakeCutter(kCutters[0]);
  BoxCorner({0, 0, 0}, *tool);
  NC_Edge_Blend(edges_, *tool, 0.005);
  NC_Edge_CreateKnobs(edges_, &knobs_, *tool, 0.005, 0.005);
  ASSERT_EQ(Count(knobs_), 1);
  // The sink is shared by the whole process, so the old one is put back at the end. No ASSERT may
  // stand between here and that last line, since it would return with the counter still installed.
  const DebugFeatureSink saved = SetDebugFeatureSink(CountDrawn);
  gDrawn = 0;
  NC_EndPoint_Draw(edges_->head, 1);
  EXPECT_EQ(gDrawn, edges_->head->count - 1) << "one segment per fan step";
  gDrawn = 0;
  NC_Edge_DrawChains(edges_);
  EXPECT_EQ(gDrawn, 3) << "one segment per edge piece";
  int cells = 0;
  // A cell lies between two neighbouring entries of one chain, so a chain of m entries with s
  // steps has (m - 1) * (s - 1) cells. The last entry has no successor and adds none.
  for (int32_t i = 0; i < knobs_->count; ++i)
    for (const NC_EndPoint* r = knobs_->chains[i]; r && r->next; r = r->next) cells += r->count - 1;
  gDrawn = 0;
  NC_Knob_DrawMeshes(knobs_);
  EXPECT_EQ(gDrawn, 4 * cells) << "two tip lines and two cross lines per cell";
  SetDebugFeatureSink(nullptr);
  gDrawn = 0;
  NC_Knob_DrawMeshes(knobs_);
  NC_Edge_DrawFans(edges_);
  EXPECT_EQ(gDrawn, 0) << "no receiver: nothing drawn";
  SetDebugFeatureSink(saved);
}

TEST_F(Knobs, RefusedBlocksWhileBridgingLeaveNothingHeld) {
  auto tool = MakeCutter(kCutters[4]);
  const int walked = WalkRefusals([&] {
    NC_Knob* k = static_cast<NC_Knob*>(NC_Malloc(int32_t(sizeof(NC_Knob)), NC_Tag_EdgeCreateKnobs, NC_CurrentMemTable));
    NC_Knob_Init(k, -1);
    // The guard frees the knob on every way out of the lambda, also when a refused block ends it
    // early. A copy of the pointer is enough, because this list never gets a second knob.
    struct Guard {
      NC_Knob* k;
      ~Guard() { NC_Knob_FreeList(&k); }
    } guard{k};
    const double o[3] = {0, 0, 0};
    // The two fans run from x to y and from z to -x. They share no normal, so there are gaps for
    // CloseGaps to bridge.
    const double n[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int i = 0; i < 2; ++i) {
      // This end point and its blocks are gone at the end of each pass, before CloseGaps runs, so
      // the knob has to keep its own copy. The guard comes after Init so that FreePoints meets an
      // initialised end point even if Setup is refused.
      NC_EndPoint e;
      NC_EndPoint_Init(&e);
      struct Points {
        NC_EndPoint* p;
        ~Points() { NC_EndPoint_FreePoints(p); }
      } points{&e};
      NC_EndPoint_Setup(&e, o, n[2 * i], n[2 * i + 1], *tool, 1);
      NC_Knob_AddPoint(k, &e);
    }
    EXPECT_TRUE(NC_Knob_CloseGaps(k, *tool, 0.002, 0.001));
    NC_Knob_ComputePoints(k, *tool);
  });
  // The lower bound keeps the test from passing when the walk covered hardly any allocations.
  EXPECT_GE(walked, 12);
}

TEST_F(Knobs, RefusedBlocksLeaveNothingHeld) {
  auto tool = MakeCutter(kCutters[2]);
  const int walked = WalkRefusals([&] {
    NC_Edge* edges = nullptr;
    NC_Knob* knobs = nullptr;
    // Here the guard holds the addresses of both heads, since edges and knobs are still null and
    // are filled only later.
    struct Guard {
      NC_Edge** e;
      NC_Knob** k;
      ~Guard() {
        NC_Knob_FreeList(k);
        NC_Edge_FreeList(e);
      }
    } guard{&edges, &knobs};
    const double v[3] = {0, 0, 0};
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, down[3] = {0, 0, -1}, back[3] = {-1, 0, 0};
    const double* ends[3] = {down, back, y};
    const double* fans[3][2] = {{x, y}, {y, z}, {x, z}};
    NC_Edge* last = nullptr;
    for (int i = 0; i < 3; ++i) {
      auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
      NC_Edge_Init(e);
      // The edge is linked before its constructor runs, so if a block is refused inside the
      // constructor the guard still reaches the edge through the list.
      if (last) NC_Edge_InsertAfter(last, e);
      else edges = e;
      last = e;
      // far is a copy that may be changed. The third direction starts as y and becomes (0, -1, 0),
      // which gives the same three edges as BoxCorner at the origin.
      double far[3] = {ends[i][0], ends[i][1], ends[i][2]};
      if (i == 2) far[1] = -1;
      NC_Edge_Constructor_2(e, 1, v, fans[i][0], fans[i][1], far, fans[i][0], fans[i][1], *tool, i + 1);
    }
    NC_Edge_Blend(edges, *tool, 0.005);
    NC_Edge_CreateKnobs(edges, &knobs, *tool, 0.005, 0.005);
    ASSERT_EQ(Count(knobs), 1);
    NC_Loop loop;
    NC_Loop_Init(&loop);
    // Declared last and so destroyed first: the loop goes before the knobs and edges it was cut
    // from.
    struct LoopGuard {
      NC_Loop* l;
      ~LoopGuard() { NC_Loop_Destroy(l); }
    } lg{&loop};
    const double level = 0.5 * (knobs->zmin + knobs->zmax);
    NC_Knob_ZCut(knobs, *tool, 1, &level, 0.005, &loop);
  });
  EXPECT_GE(walked, 20);
}

}  // namespace
