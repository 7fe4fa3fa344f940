// Joining, comparing and cell tests of offset features, over small hand-built pairs of lines
// and arcs of both senses whose meeting points and projections are worked out in closed form.
#include "toolpaths/nckernel/feature_join.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "solids/selection/sel_codes.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Base that the tests add 0, 1 or 2 to for an attribute code. Joining a feature with code +1 to
// one with code +0 is expected to give +2, so the helpers' defaults (+1 for lines, +0 for arcs)
// matter to the merge checks.
constexpr int32_t kSel = 0x1EAF0000;

// Returns a copy, so the gtest macros, which take their arguments by reference, bind to a
// temporary and not to the field inside the record.
template <class T>
T Val(T v) {
  return v;
}

class FeatureJoin : public InchKernelTest {
 protected:
  // Destroy releases what each record holds, and the unique_ptrs free the records themselves
  // later, when the fixture goes. It can run on every slot because Slot is the one place that adds
  // them and it initialises each at once.
  void TearDown() override {
    for (auto& f : slots_) NC_Feature_Destroy(f.get());
    InchKernelTest::TearDown();
  }
  // Each record is its own heap allocation, so pointers handed out earlier stay valid when slots_
  // grows. Tests hold many of them at once and must not delete them.
  NC_Feature* Slot() {
    slots_.emplace_back(new NC_Feature);
    NC_Feature_Init(slots_.back().get());
    return slots_.back().get();
  }
  NC_Feature* Line(TPt3d a, TPt3d b, int32_t attribute = kSel + 1, int32_t owner = 5) {
    NC_Feature* f = Slot();
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    NC_Feature_MakeLine(f, pa, pb, attribute, owner);
    return f;
  }
  // Angles are in radians, and sense 1 runs counter-clockwise, 0 clockwise. The two points passed
  // on lie at distance 1 from the centre whatever r is, so they only give the directions of the
  // start and end; the radius comes from r.
  NC_Feature* Arc(TPt3d c, double r, double a0, double a1, int32_t sense, int32_t attribute = kSel + 0,
                  int32_t owner = 6) {
    NC_Feature* f = Slot();
    const double pc[3] = {c.x, c.y, c.z};
    const double p1[3] = {c.x + std::cos(a0), c.y + std::sin(a0), c.z};
    const double p2[3] = {c.x + std::cos(a1), c.y + std::sin(a1), c.z};
    NC_Feature_MakeArcAt(f, pc, r, p1, p2, sense, attribute, owner);
    return f;
  }
  std::vector<std::unique_ptr<NC_Feature>> slots_;
};

// A tolerance of 0 demands exactly equal coordinates; the tests use it where a point must be
// copied and not computed.
void ExpectPt(const TPt3d& got, const TPt3d& want, double tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

bool SameGeom(const NC_Feature* a, const NC_Feature* b) { return std::memcmp(&a->geom, &b->geom, sizeof(trFeature)) == 0; }

// Every field but the normals (copied only from a feature that has them) and the history list.
bool SameRecord(const NC_Feature* a, const NC_Feature* b) {
  const auto* p = reinterpret_cast<const uint8_t*>(a);
  const auto* q = reinterpret_cast<const uint8_t*>(b);
  // Two byte ranges are compared: from the start of the record up to normal_start, and from
  // attribute up to history. This relies on the fields being declared in that order, so moving a
  // field across one of these marks changes what the check covers.
  const size_t n1 = offsetof(NC_Feature, normal_start), a1 = offsetof(NC_Feature, attribute),
               h = offsetof(NC_Feature, history);
  return std::memcmp(p, q, n1) == 0 && std::memcmp(p + a1, q + a1, h - a1) == 0 &&
         a->history_count == b->history_count;
}

using Join = int32_t (*)(const NC_Feature*, const NC_Feature*, double, NC_Feature*, NC_Feature*, NC_Feature*);

// Result codes seen here: 1 when both ends move to the midpoint, 2 when a line's end moves onto an
// arc, 3 when a line's start does, 4 when a bridge is drawn, 5 when the gap join refuses. The two
// joins agree on gaps within x and part ways only above it.
TEST_F(FeatureJoin, GapsAreClosedOrBridgedByTheRulesOfEachJoin) {
  const double x = 0.01;
  // Two lines 0.5 x apart: both meet at the midpoint, 39 in both histories.
  const NC_Feature* a = Line({0, 0, 0}, {1, 0, 0});
  // The gap is (0, 0.005, 0.002), about 0.0054 long and so below x. Half of it added to A's end
  // gives the meeting point (1, 0.0025, 0.001), which shows that z is averaged too.
  const NC_Feature* b = Line({1, 0.005, 0.002}, {2, 0.005, 0});
  for (Join join : {Join(NC_Feature_JoinGap), Join(NC_Feature_JoinBridge)}) {
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    EXPECT_EQ(join(a, b, x, a2, b2, br), 1);
    ExpectPt(NC_Feature_End(a2), {1, 0.0025, 0.001}, 1e-15, "A' end");
    ExpectPt(NC_Feature_Start(b2), {1, 0.0025, 0.001}, 1e-15, "B' start");
    EXPECT_TRUE(NC_Feature_HasHistory(a2, 39) && NC_Feature_HasHistory(b2, 39));
    EXPECT_EQ(Val(br->state), 0);  // no bridge
    EXPECT_NEAR(a2->length, std::hypot(1.0, 0.0025, 0.001), 1e-15);  // the cache follows the edit
  }
  // 2 x apart: the gap join refuses and edits nothing; the bridging join draws a line.
  const NC_Feature* far = Line({1, 0.02, 0}, {2, 0.02, 0}, kSel + 0, 9);
  {
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    EXPECT_EQ(NC_Feature_JoinGap(a, far, x, a2, b2, br), 5);
    // Even a refused join fills both outputs with copies of the inputs, so a caller can go on with
    // them whatever the code returned.
    EXPECT_TRUE(SameGeom(a2, a) && SameGeom(b2, far) && NC_Feature_HistoryCount(a2) == 0);
    EXPECT_EQ(Val(br->state), 0);
    EXPECT_EQ(NC_Feature_JoinBridge(a, far, x, a2, b2, br), 4);
    EXPECT_TRUE(SameGeom(a2, a) && SameGeom(b2, far));
    EXPECT_EQ(Val(br->geom.type), kFeatLine);
    ExpectPt(NC_Feature_Start(br), {1, 0, 0}, 0, "bridge start");
    ExpectPt(NC_Feature_End(br), {1, 0.02, 0}, 0, "bridge end");
    // The bridge takes its owner from the first feature: 5 is a's, while far was made with 9.
    EXPECT_TRUE(br->creator == 41 && br->kind == 0 && br->fit == 17 && br->owner_id == 5);
    EXPECT_EQ(Val(br->attribute), kSel + 2);  // selected and not selected: mixed
    EXPECT_EQ(Val(br->joint_attribute), kSel + 2);
  }
  // A line then an arc: the line's end goes to the arc's start; an arc then a line, the reverse.
  struct Case {
    bool lineFirst;
    int32_t sense;
  } cases[] = {{true, 1}, {true, 0}, {false, 1}, {false, 0}};
  for (const Case& c : cases) {
    // Turns the sense into a sign for the sweep, so both senses give an arc of one radian and not
    // its long complement.
    const double dir = c.sense == 1 ? 1 : -1;
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    if (c.lineFirst) {
      // The arc about (1, 1) of radius 1 starting at (1.004, 0) seen from... its start lies at angle -pi/2.
      const NC_Feature* arc = Arc({1.004, 1, 0}, 1, -kPi / 2, -kPi / 2 + dir * 1.0, c.sense);
      // The centre (1.004, 1) and radius 1 put the arc's start at (1.004, 0), 0.004 past the
      // line's end. The line gives way because an arc's end cannot move freely without leaving its
      // circle.
      EXPECT_EQ(NC_Feature_JoinGap(a, arc, x, a2, b2, br), 2) << c.sense;
      ExpectPt(NC_Feature_End(a2), NC_Feature_Start(arc), 1e-15, "line end on arc start");
      EXPECT_TRUE(SameGeom(b2, arc) && NC_Feature_HasHistory(a2, 39) && NC_Feature_HistoryCount(b2) == 0);
    } else {
      const NC_Feature* arc = Arc({-1, 0, 0}, 1, dir * 1.0, 0, c.sense);  // ends at (0, 0)
      // Starts 0.005 from the arc's end at the origin (a 3-4-5 triangle), half of x.
      const NC_Feature* line = Line({0.003, 0.004, 0}, {1, 1, 0});
      EXPECT_EQ(NC_Feature_JoinGap(arc, line, x, a2, b2, br), 3) << c.sense;
      ExpectPt(NC_Feature_Start(b2), NC_Feature_End(arc), 1e-15, "line start on arc end");
      EXPECT_TRUE(SameGeom(a2, arc) && NC_Feature_HasHistory(b2, 39) && NC_Feature_HistoryCount(a2) == 0);
    }
  }
}

TEST_F(FeatureJoin, ArcsJoinTangentiallyOrAreBridged) {
  const double x = 0.01;
  for (int32_t sense : {1, 0}) {
    const double dir = sense == 1 ? 1 : -1;
    // Two arcs about the origin, the second 0.5 x further out and starting 0.001 rad before the
    // first ends: each end projects onto the other within x, the tangents agree.
    const NC_Feature* a = Arc({0, 0, 0}, 1, -dir * 1.0, 0, sense, kSel + 1);
    // B starts at angle -0.001 (for sense 1), and its foot on A is (cos 0.001, -sin 0.001). A's
    // end (1, 0) has its foot on B at (1.005, 0). Both arcs are cut back to these feet, which
    // leaves a bridge about 0.0051 long between them.
    const NC_Feature* b = Arc({0, 0, 0}, 1.005, -dir * 0.001, dir * 1.0, sense, kSel + 0);
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    EXPECT_EQ(NC_Feature_JoinGap(a, b, x, a2, b2, br), 4) << sense;
    ExpectPt(NC_Feature_End(a2), {std::cos(0.001), -dir * std::sin(0.001), 0}, 1e-15, "A' end");
    ExpectPt(NC_Feature_Start(b2), {1.005, 0, 0}, 1e-15, "B' start");
    EXPECT_TRUE(br->creator == 40 && br->fit == 17 && br->kind == 0);
    EXPECT_EQ(Val(br->joint_attribute), kSel + 0);  // B's own attribute
    EXPECT_EQ(Val(br->attribute), kSel + 2);
    ExpectPt(NC_Feature_Start(br), NC_Feature_End(a2), 0, "bridge from A'");
    ExpectPt(NC_Feature_End(br), NC_Feature_Start(b2), 0, "bridge to B'");
    EXPECT_TRUE(NC_Feature_HasHistory(a2, 40) && NC_Feature_HasHistory(b2, 40));

    // Tangents 30 degrees apart (dot 0.866 < 0.9), 0.5 x apart: bridged by a line of creator 39,
    // or 41 from the bridging join; the copies stay as the inputs.
    const NC_Feature* c = Arc({0, 0, 0}, 1, -dir * 1.0, 0, sense);
    // The centre is set back from (1.005, 0) by the unit vector at 30 degrees, so the arc starts
    // exactly at that point while its tangent there is turned 30 degrees from c's.
    const NC_Feature* d = Arc({1.005 - std::cos(kPi / 6), -dir * std::sin(kPi / 6), 0}, 1, dir * kPi / 6,
                              dir * 1.5, sense);
    // Guards the premise: with a dot product of 0.9 or more the pair would no longer stand for the
    // case of disagreeing tangents.
    ASSERT_LT(Dot(NC_Feature_EndDir(c), NC_Feature_StartDir(d)), 0.9);
    for (auto [join, creator] : {std::pair{Join(NC_Feature_JoinGap), 39}, std::pair{Join(NC_Feature_JoinBridge), 41}}) {
      NC_Feature *c2 = Slot(), *d2 = Slot(), *bridge = Slot();
      EXPECT_EQ(join(c, d, x, c2, d2, bridge), 4) << sense;
      EXPECT_EQ(Val(bridge->creator), creator);
      ExpectPt(NC_Feature_Start(bridge), {1, 0, 0}, 1e-15, "bridge start");
      ExpectPt(NC_Feature_End(bridge), {1.005, 0, 0}, 1e-15, "bridge end");
      EXPECT_TRUE(SameGeom(c2, c) && SameGeom(d2, d) && NC_Feature_HistoryCount(c2) == 0);
      EXPECT_EQ(Val(bridge->joint_attribute), MergeSelCodes(c->attribute, d->attribute));
    }
  }
  // Two parallel lines overlapping 0.001 and 0.5 x apart: they meet at the middle of the feet.
  const NC_Feature* a = Line({0, 0, 0}, {1, 0, 0});
  const NC_Feature* b = Line({0.999, 0.005, 0}, {2, 0.005, 0});
  NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
  EXPECT_EQ(NC_Feature_JoinTangent(a, b, x, a2, b2, br), 1);
  // B's start has its foot on A at (0.999, 0), and A's end has its foot on B at (1, 0.005). The
  // midpoint of these two feet is (0.9995, 0.0025).
  ExpectPt(NC_Feature_End(a2), {0.9995, 0.0025, 0}, 1e-15, "tangent meet");
  ExpectPt(NC_Feature_Start(b2), {0.9995, 0.0025, 0}, 1e-15, "tangent meet");
  EXPECT_TRUE(NC_Feature_HasHistory(a2, 40) && NC_Feature_HasHistory(b2, 40));
  // In line but apart: B's start does not project onto A.
  const NC_Feature* after = Line({1.005, 0, 0}, {2, 0, 0});
  // The gap of 0.005 is within x and the directions agree, so the missing foot alone accounts for
  // the result.
  EXPECT_EQ(NC_Feature_JoinTangent(a, after, x, a2, b2, br), 3);
}

TEST_F(FeatureJoin, JoinedFeaturesAndOtherTypesAreLeftAlone) {
  const NC_Feature* a = Line({0, 0, 0}, {1, 0, 0});
  // In double precision 1 + 1e-20 is exactly 1, so B starts on A's end. The lines turn by 45
  // degrees there, which shows that 0 for an existing joint does not depend on the directions
  // agreeing.
  const NC_Feature* b = Line({1 + 1e-20, 0, 0}, {2, 1, 0});
  for (Join join : {Join(NC_Feature_JoinGap), Join(NC_Feature_JoinBridge), Join(NC_Feature_JoinTangent),
                    Join(NC_Feature_JoinOverlap)}) {
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    EXPECT_EQ(join(a, b, 0.01, a2, b2, br), 0);
    EXPECT_TRUE(SameRecord(a2, a) && SameRecord(b2, b));
    EXPECT_TRUE(SameGeom(a2, a) && SameGeom(b2, b) && NC_Feature_HistoryCount(a2) == 0 && Val(br->state) == 0);
  }
  NC_Feature* rapid = Line({1.002, 0, 0}, {3, 0, 0});
  // Only the type is changed. The gap of 0.002 is within x, so as a plain line this feature would
  // have been joined.
  rapid->geom.type = kFeatRapid;
  NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
  EXPECT_EQ(NC_Feature_JoinGap(a, rapid, 0.01, a2, b2, br), -1);
  EXPECT_EQ(NC_Feature_JoinBridge(a, rapid, 0.01, a2, b2, br), -1);
  EXPECT_EQ(NC_Feature_JoinTangent(a, rapid, 0.01, a2, b2, br), -1);
  // From rapid's end at x = 3 to a's start the gap is 3, where the bridging join would otherwise
  // draw a line. The type must therefore be checked before a bridge is made.
  EXPECT_EQ(NC_Feature_JoinBridge(rapid, a, 0.001, a2, b2, br), -1);  // a gap above x as well
}

TEST_F(FeatureJoin, OverlapsOfConsecutiveFeaturesAndOfLines) {
  const double x = 0.01;
  const NC_Feature* a = Line({0, 0, 0}, {1, 0, 0});
  struct Case {
    TPt3d bs, be;
    int32_t result;
  } cases[] = {
      {{0.2, 0.001, 0}, {0.8, 0.001, 0}, 5},   // B lies on A
      {{-1, 0.001, 0}, {2, 0.001, 0}, 6},      // A lies on B
      {{0.9, 0.001, 0}, {2, 0.001, 0}, 1},     // overlapping at the joint
      {{1.005, 0, 0}, {2, 0, 0}, 3},           // a gap within x
      {{1.05, 0, 0}, {2, 0, 0}, 10},           // a gap above x
      {{0.5, 1, 0}, {0.2, 1, 0}, 10},          // B behind A's end
  };
  for (const Case& c : cases) {
    const NC_Feature* b = Line(c.bs, c.be);
    NC_Feature *a2 = Slot(), *b2 = Slot(), *br = Slot();
    // The codes have their own meaning in this join: 5 is containment here but a refusal in
    // JoinGap, and 3 is a closed gap here but a missing foot in JoinTangent. A caller must read a
    // code by the join that returned it.
    EXPECT_EQ(NC_Feature_JoinOverlap(a, b, x, a2, b2, br), c.result) << c.bs.x << " " << c.be.x;
    // Midway between A's end (1, 0) and B's start (0.9, 0.001).
    if (c.result == 1) ExpectPt(NC_Feature_End(a2), {0.95, 0.0005, 0}, 1e-15, "overlap meet");
    if (c.result == 3) ExpectPt(NC_Feature_Start(b2), {1.0025, 0, 0}, 1e-15, "gap meet");
  }

  const NC_Feature* l = Line({0, 0, 0}, {4, 0, 0});
  // The expected points are the break points along l in order. They are end points taken as they
  // are, not projected: the contained line keeps its y of 0.001, and where both ends coincide
  // within x, l's own end (4, 0, 0) is reported.
  struct Lines {
    TPt3d bs, be;
    int32_t result;
    TPt3d p[4];
  } lines[] = {
      {{1, 0.001, 0}, {3, 0.001, 0}, 6, {{0, 0, 0}, {1, 0.001, 0}, {3, 0.001, 0}, {4, 0, 0}}},
      {{0, 0, 0}, {4, 0.002, 0}, 1, {{0, 0, 0}, {4, 0, 0}}},
      {{0, 0, 0}, {2, 0, 0}, 2, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}},
      {{1, 0, 0}, {5, 0, 0}, 4, {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}},
      {{1, 0.02, 0}, {3, 0.02, 0}, 0, {}},  // beside it, 2 x off
      {{3, 0, 0}, {1, 0, 0}, 0, {}},        // running the other way
      {{5, 0, 0}, {6, 0, 0}, 0, {}},        // beyond its end
  };
  for (const Lines& c : lines) {
    const NC_Feature* b = Line(c.bs, c.be);
    double p[4][3] = {};
    EXPECT_EQ(NC_Feature_LineOverlap(l, 2, b, x, p[0], p[1], p[2], p[3]), c.result) << c.bs.x << " " << c.be.x;
    // The number of points depends on the code: four for 6, two for 1, none for 0, three for 2 and
    // 4. The remaining points are not checked.
    const int n = c.result == 6 ? 4 : c.result == 1 ? 2 : c.result == 0 ? 0 : 3;
    for (int i = 0; i < n; ++i) ExpectPt({p[i][0], p[i][1], p[i][2]}, c.p[i], 0, "P" + std::to_string(i + 1));
  }
}

TEST_F(FeatureJoin, CoincidenceProximityAndMerging) {
  const NC_Feature* a = Line({0, 0, 0}, {2, 0, 1});
  const NC_Feature* same = Line({0.003, 0, 0.5}, {2, 0.004, 1});
  const NC_Feature* back = Line({2, 0.004, 1}, {0.003, 0, 0});
  const double x = 0.01;
  // The second argument is the number of coordinates compared. With 2 the starts are 0.003 apart;
  // with 3 the difference of 0.5 in z counts as well.
  EXPECT_TRUE(NC_Feature_SameDirCoincident(a, 2, same, x));
  EXPECT_FALSE(NC_Feature_SameDirCoincident(a, 3, same, x));  // 0.5 apart in z
  EXPECT_TRUE(NC_Feature_ReversedCoincident(a, 2, back, x) && NC_Feature_ReversedCoincident(a, 3, back, x));
  EXPECT_FALSE(NC_Feature_SameDirCoincident(a, 2, back, x));
  EXPECT_TRUE(NC_Feature_Coincident(a, 2, same, x) && NC_Feature_Coincident(a, 2, back, x));
  EXPECT_FALSE(NC_Feature_Coincident(a, 2, same, 0.003));  // the distance must be below x
  EXPECT_TRUE(NC_Feature_SameOwnerReversed(a, 2, back, x));
  NC_Feature* stranger = Line({2, 0.004, 1}, {0.003, 0, 0}, kSel, 8);
  EXPECT_FALSE(NC_Feature_SameOwnerReversed(a, 2, stranger, x));
  // Two unset owners are equal as numbers but must not pass as a shared owner, or all features
  // without an owner would match one another.
  NC_Feature* unowned = Line({0, 0, 0}, {2, 0, 1}, kSel, NC_Unset);
  NC_Feature* unowned2 = Line({2, 0, 1}, {0, 0, 0}, kSel, NC_Unset);
  EXPECT_FALSE(NC_Feature_SameOwnerReversed(unowned, 2, unowned2, x));
  const NC_Feature* arc = Arc({0, 0, 0}, 1, 0, 1, 1);
  // Coincidence is answered for lines only: an arc does not even coincide with itself.
  EXPECT_FALSE(NC_Feature_Coincident(arc, 2, arc, x));
  const double p[3] = {0, 0.009, 3}, q[3] = {2, 0, 1};
  EXPECT_TRUE(NC_Feature_StartNear(a, 2, p, x) && !NC_Feature_StartNear(a, 3, p, x));
  // The two points may come in either order. In XY, q is a's end and p lies 0.009 from its start,
  // just inside x.
  EXPECT_TRUE(NC_Feature_EndsMatch(a, 2, q, p, x) && NC_Feature_EndsMatch(a, 2, p, q, x));
  // A squared distance, with the dimension as the first argument: from (2, 0, 1) to (0, 0.009, 3)
  // it is 4 + 0.000081 + 4.
  EXPECT_DOUBLE_EQ(NC_Feature_EndDist2(3, a, p), 4 + 0.009 * 0.009 + 4);
  EXPECT_DOUBLE_EQ(NC_Feature_StartDist2(2, a, q), 4);
  const double u[3] = {1, 2, 3}, v[3] = {4, 5, 6};
  EXPECT_EQ(NC_Dot(2, u, v), 14);
  EXPECT_EQ(NC_Dot(3, u, v), 32);
  EXPECT_EQ(NC_Dist2(2, u, v), 18);

  NC_Feature *vcyl = Slot(), *edge = Slot(), *edge2 = Slot(), *vcyl2 = Slot();
  // All four start as copies of the same line, so only the kinds and sources set below can make
  // the answers differ.
  for (NC_Feature* f : {vcyl, edge, edge2, vcyl2}) NC_Feature_Assign(f, a);
  vcyl->kind = NC_Kind_VCyl;
  vcyl->surface_id = 4;
  vcyl2->kind = NC_Kind_VCone;
  vcyl2->surface_id = 4;
  edge->kind = NC_Kind_Edge;
  edge->source_ref_a = 1;
  edge2->kind = NC_Kind_Edge;
  edge2->source_ref_a = 2;
  // A vertical and a non-vertical feature do not merge in either order, although their geometry is
  // identical.
  EXPECT_FALSE(NC_Feature_CanMerge(vcyl, edge));
  EXPECT_FALSE(NC_Feature_CanMerge(edge, vcyl));
  EXPECT_TRUE(NC_Feature_CanMerge(edge, edge2));      // neither vertical: whatever the sources
  EXPECT_TRUE(NC_Feature_CanMerge(vcyl, vcyl2));      // both vertical on the same source
  EXPECT_FALSE(NC_Feature_SameSurface(vcyl, vcyl2));  // but of different kinds
  vcyl2->surface_id = 5;
  EXPECT_FALSE(NC_Feature_CanMerge(vcyl, vcyl2));
  EXPECT_FALSE(NC_Feature_SameSources(edge, edge2));
}

TEST_F(FeatureJoin, FeaturesTouchingGridCells) {
  const double t = NC_PointTol;
  const NC_Box2 cell{0, 0, 1, 1};
  // Several lines and arcs miss the cell although their bounding boxes overlap it. The line past
  // the corner keeps x + y = 2.1 against 2 at (1, 1), so it clears it by about 0.07. The sense
  // alone can decide for an arc: about (0.5, -0.5), one half peaks at (0.5, 0.5) inside the cell
  // and the other dips to (0.5, -1.5).
  struct Case {
    const NC_Feature* f;
    bool touches;
    const char* what;
  } cases[] = {
      {Line({0, -1, 0}, {0, 2, 0}), true, "on the left side"},
      {Line({-1, 1, 0}, {2, 1, 0}), true, "on the top side"},
      {Line({-1, 0.5, 0}, {2, 0.6, 0}), true, "across"},
      {Line({0.5, -3, 0}, {0.6, 3, 0}), true, "across, upwards"},
      {Line({-1, -0.5, 0}, {3, 1.6, 0}), true, "across a corner's neighbourhood"},
      {Line({-1, 1.5, 0}, {2, 1.5, 0}), false, "above"},
      {Line({-1, 3.1, 0}, {3.1, -1, 0}), false, "past a corner"},
      {Line({1 + 0.5 * t, 0.2, 0}, {3, 0.2, 0}), true, "an end within the point tolerance"},
      {Line({1 + 2 * t, 0.2, 0}, {3, 0.2, 0}), false, "an end just outside"},
      {Line({0.2, 0.2, 0}, {0.3, 0.3, 0}), true, "inside"},
      {Arc({0.5, 0.5, 0}, 2, 0, kPi, 1), false, "a circle around the cell"},
      {Arc({0.5, 0.5, 0}, 2, 0, kPi, 0), false, "a circle around the cell, clockwise"},
      {Arc({0.5, -0.5, 0}, 1, 0, kPi, 1), true, "an arc through the bottom side"},
      {Arc({0.5, -0.5, 0}, 1, 0, kPi, 0), false, "its clockwise complement below"},
      {Arc({0.5, -1.5, 0}, 1, 0, kPi, 1), false, "an arc below the cell"},
      {Arc({2, 0.5, 0}, 1, kPi / 2, 3 * kPi / 2, 1), true, "an arc tangent to the right side"},
      {Arc({0.5, 0.5, 0}, 0.2, 0, 1, 1), true, "an arc inside"},
  };
  for (const Case& c : cases) EXPECT_EQ(NC_Feature_TouchesBox(c.f, &cell, t), c.touches) << c.what;
  // A line shorter than the tiny tolerance crosses nothing.
  const NC_Feature* dot = Line({5, 5, 0}, {5 + 1e-20, 5, 0});
  // 5 + 1e-20 rounds to 5, so this line has no length and no direction, and must still get a plain
  // false.
  EXPECT_FALSE(NC_Feature_TouchesBox(dot, &cell, t));
}

}  // namespace
