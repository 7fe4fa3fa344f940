/*
 * Checks the lead-in and lead-out moves that BuildLoopLeads makes at a start point on a loop, and
 * how walls shorten, drop or rule them out. Each test passes settings for the entry and exit side
 * through Build, which fills six element slots and two flags: clean_ falls to 0 when a lead was
 * cut or dropped, usable_ when the start point cannot be used. On the way in the tool runs through
 * extension, line and lead, and on the way out through lead, line and extension. Most tests start
 * at the middle of the lower side of a 10 by 10 square, where expected points can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pathdata/leads/loop_leads.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/tests/leads/leads_fixture.h"

using namespace leadtest;

namespace {

void PrefFlag(uint8_t value) {
  // The loader lambda has no captures, so the value has to live in a static. It is read when the
  // loader runs, so a later PrefFlag call takes effect as well. The fixture's TearDown removes the
  // loader again.
  static uint8_t flag = 0;
  flag = value;
  SetPartMachiningPrefLoader([](PartMachiningPref& out) {
    out = DefaultPartMachiningPref();
    out.flags[1] = flag;
  });
}

class LoopLeads : public LeadsFixture {
 protected:
  void SetUp() override {
    LeadsFixture::SetUp();
    if (HasFatalFailure()) return;
    Add(Poly(RectLoop(0, 0, 10, 10)));  // counter-clockwise: the inside is on the left
    for (CFeature& f : slot_) f = Line({1, 1, 1}, {2, 2, 2});  // stale contents to be replaced
  }
  // The order is lead, extension, line, with entry before exit in each pair, so even indices
  // belong to the entry and odd ones to the exit. Tests that loop over slot_ depend on this.
  LoopLeadSlots Slots() { return {&slot_[0], &slot_[1], &slot_[2], &slot_[3], &slot_[4], &slot_[5]}; }
  // The defaults are no walls, loop element 0, the middle of its side and side 0. Slots and flags
  // are not reset between calls, so a second Build in one test starts from the results of the
  // first.
  void Build(const LeadSettings& s, const LeadWalls& walls = {}, int32_t a = 0, const TPt3d* start = &mid_,
             int32_t side = 0, bool force = false) {
    BuildLoopLeads(a, start, path_, side, s, force, walls, clean_, usable_, Slots());
  }
  CFeature& entry_lead() { return slot_[0]; }
  CFeature& exit_lead() { return slot_[1]; }
  CFeature& entry_ext() { return slot_[2]; }
  CFeature& exit_ext() { return slot_[3]; }
  CFeature& entry_line() { return slot_[4]; }
  CFeature& exit_line() { return slot_[5]; }

  // It is static because a default argument, as in Build, cannot name a non-static member.
  static inline const TPt3d mid_{5, 0, 0};  // middle of the first side; tangent +x, normal +y
  CFeature slot_[6];
  // Starting at 9 tells a flag that was never written from a real 0 or 1.
  uint8_t clean_ = 9, usable_ = 9;
};

// Radius, line and extension are lengths, and 0 leaves that part out. The other fields keep their
// defaults and are set by the tests that need them.
LeadSideSettings Side(int32_t type, double r, double line = 0, double ext = 0) {
  LeadSideSettings s;
  s.type = type;
  s.radius = r;
  s.line = line;
  s.extension = ext;
  return s;
}

}  // namespace

TEST_F(LoopLeads, LeadShapesByType) {
  struct Case {
    std::string name;
    LeadSideSettings side;
    int32_t type;        // of both leads
    TPt3d entry_start;   // the exit lead ends at the mirror image about x = 5
  };
  LeadSideSettings rise = Side(2, 2);
  rise.arc_mode = 1;
  // The copy is taken before rise is set, so the two differ only in their rise of 1 and 4.
  LeadSideSettings half = rise;
  rise.rise = 1;
  half.rise = 4;  // twice the radius
  LeadSideSettings angled = Side(2, 0);
  angled.arc_mode = 0;
  angled.lead_length = 2;
  angled.angle = 30;
  LeadSideSettings square = angled;
  square.angle = 90;
  // The arcs have radius 2 about (5, 2). A rise of 1 stops at y = 1, where x is sqrt(4 - 1) from
  // the centre; a rise of 4 reaches the top of the circle. For the lines lead_length 2 is the
  // height above the side, so at 30 degrees the line is 2 / sin 30 = 4 long, and at 90 degrees
  // just 2.
  const Case cases[] = {
      {"quarter", Side(0, 2), kFeatCircle, {3, 2, 0}},
      {"rise", rise, kFeatCircle, {5 - std::sqrt(3.0), 1, 0}},
      {"half circle", half, kFeatCircle, {5, 4, 0}},
      {"angled line", angled, kFeatLine, {5 - 4 * std::cos(kPi / 6), 2, 0}},
      {"square line", square, kFeatLine, {5, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({c.side, c.side});
    EXPECT_EQ(clean_, 1);
    EXPECT_EQ(usable_, 1);
    ASSERT_EQ(int32_t(entry_lead().type), c.type);
    ASSERT_EQ(int32_t(exit_lead().type), c.type);
    ExpectPt(entry_lead().start(), c.entry_start, 1e-9);
    ExpectPt(entry_lead().end(), mid_);
    ExpectPt(exit_lead().start(), mid_);
    ExpectPt(exit_lead().end(), {10 - c.entry_start.x, c.entry_start.y, 0}, 1e-9);
    EXPECT_EQ(int32_t(entry_lead().u.std_feat.corner), kCornerTangent);
    if (c.type == kFeatCircle) {
      ExpectPt(FeatureCentre(entry_lead()), {5, 2, 0});
      EXPECT_EQ(int32_t(entry_lead().u.std_feat.feat_type.acircle.direction), 1);  // side 0: counter-clockwise
    }
    // No line or extension was asked for, so the stale lines put there by SetUp must have been
    // replaced by empty elements.
    for (int k = 2; k < 6; ++k) EXPECT_EQ(int32_t(slot_[k].type), kFeatNothing) << k;
  }
}

TEST_F(LoopLeads, LinesAndExtensionsFollowThePreference) {
  struct Case {
    uint8_t pref;
    TPt3d entry_ext_start, exit_ext_end;
  };
  // Quarter arcs of radius 2, lead lines of 1, extensions of 1.
  const Case cases[] = {{1, {3, 4, 0}, {7, 4, 0}}, {0, {4, 3, 0}, {6, 3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.pref));
    PrefFlag(c.pref);
    Build({Side(0, 2, 1, 1), Side(0, 2, 1, 1)});
    ExpectPt(entry_line().start(), {3, 3, 0});
    ExpectPt(entry_line().end(), {3, 2, 0});
    ExpectPt(exit_line().start(), {7, 2, 0});
    ExpectPt(exit_line().end(), {7, 3, 0});
    ExpectPt(entry_ext().start(), c.entry_ext_start);
    ExpectPt(entry_ext().end(), {3, 3, 0});
    ExpectPt(exit_ext().start(), {7, 3, 0});
    ExpectPt(exit_ext().end(), c.exit_ext_end);
  }
}

TEST_F(LoopLeads, NothingToBuildLeavesTheFlagsAndReadsNoElement) {
  // Sizes of exactly the tolerance still count as nothing, so both sides ask for no lead at all.
  LeadSettings tiny{Side(0, xAccuracy, xAccuracy, xAccuracy), Side(0, 0.5 * xAccuracy)};
  Build(tiny, {}, 99);  // no element 99: it must not be read
  EXPECT_EQ(clean_, 1);
  EXPECT_EQ(usable_, 1);
  for (const CFeature& f : slot_) EXPECT_EQ(int32_t(f.type), kFeatNothing);
}

TEST_F(LoopLeads, NoTangentAtTheStartEmptiesEverySlot) {
  // Here a lead is wanted, so the direction at the start is needed, and element 99 cannot give
  // one. The same index does no harm above, where nothing is to be built.
  Build({Side(0, 2, 1), Side(0, 2)}, {}, 99);
  EXPECT_EQ(usable_, 0);
  for (const CFeature& f : slot_) EXPECT_EQ(int32_t(f.type), kFeatNothing);
}

TEST_F(LoopLeads, AnIslandCutsTheEntryArcAtItsWall) {
  const int32_t island = AddShape(walls_, Poly(RectLoop(2, 1.5, 3.5, 2.5, false)), true);
  // The two indices are the first and last shape to check, here just the island.
  LeadWalls walls{&walls_, island, island, nullptr, false};
  Build({Side(0, 2, 1, 1), LeadSideSettings{}}, walls);
  EXPECT_EQ(clean_, 0);
  ASSERT_EQ(int32_t(entry_lead().type), kFeatCircle);
  // At y = 1.5 the arc is 0.5 below its centre, a quarter of the radius, which gives x = 3.064.
  // The part nearer the loop is kept.
  const double x = 5 - 2 * std::sqrt(1 - 0.25 * 0.25);  // the arc leaves the island at y = 1.5
  ExpectPt(entry_lead().start(), {x, 1.5, 0}, 1e-6);
  ExpectPt(entry_lead().end(), mid_);
  // Line and extension lie beyond the cut and would no longer join the shortened arc, so they go
  // too.
  EXPECT_EQ(int32_t(entry_line().type), kFeatNothing);
  EXPECT_EQ(int32_t(entry_ext().type), kFeatNothing);
}

TEST_F(LoopLeads, WallsOfAnotherGroupAndAnEmptyRangeAreNotChecked) {
  const int32_t island = AddShape(walls_, Poly(RectLoop(2, 1.5, 3.5, 2.5, false)), true);
  trShape other;
  other.origins = {7};
  // The first case has a shape of group 7 while the island is in group 0. The second has a last
  // index below the first, so no shape is in range. Both must give the uncut arc from (3, 2).
  const LeadWalls cases[] = {{&walls_, island, island, &other, false}, {&walls_, 0, -1, nullptr, false}};
  for (const LeadWalls& w : cases) {
    Build({Side(0, 2, 1, 1), LeadSideSettings{}}, w);
    EXPECT_EQ(clean_, 1);
    EXPECT_EQ(usable_, 1);
    ExpectPt(entry_lead().start(), {3, 2, 0});
    EXPECT_EQ(int32_t(entry_line().type), kFeatLine);
  }
}

TEST_F(LoopLeads, ALeadAlongAWallMakesTheStartUnusable) {
  // The exit line runs up x = 5 along the island's left side.
  const int32_t island = AddShape(walls_, Poly(RectLoop(5, 1, 6, 2)), true);
  // The line climbs from (5, 0) to (5, 3) and shares the stretch from y = 1 to 2 with the wall.
  // Running along a wall rules out the start, where meeting one only shortens the lead.
  Build({LeadSideSettings{}, Side(1, 0, 3)}, {&walls_, island, island, nullptr, false});
  EXPECT_EQ(usable_, 0);
}

TEST_F(LoopLeads, AConcaveStartArcTighterThanTheLeadIsUnusable) {
  path_.clear();
  // A counter-clockwise arc of radius 1 about (0, 1): at (0, 0) its centre lies on the lead side.
  path_.append(readtest::Arc({0, 1, 0}, 1, 270, 360, 1));
  const TPt3d s{0, 0, 0};
  struct Case {
    double lead_r;
    uint8_t usable;
  };
  // A lead of radius 2 does not fit inside the arc of radius 1 that it should touch, while one of
  // 0.5 does. The wall range is empty, so the verdict comes from the arc alone.
  for (const Case& c : {Case{2, 0}, Case{0.5, 1}}) {
    Build({Side(0, c.lead_r), LeadSideSettings{}}, {&walls_, 0, -1, nullptr, false}, 0, &s);
    EXPECT_EQ(usable_, c.usable) << c.lead_r;
  }
  // Without shapes the start is not judged.
  Build({Side(0, 2), LeadSideSettings{}}, {}, 0, &s);
  EXPECT_EQ(usable_, 1);
}

TEST_F(LoopLeads, RampsShareTheRiseBetweenLeadAndLine) {
  LeadSideSettings line_only = Side(1, 0, 3);
  // With no arc the line takes the whole rise of 2 over its length of 3.
  line_only.ramp = 2;
  Build({line_only, LeadSideSettings{}});
  ExpectPt(entry_line().start(), {5, 3, 2});
  ExpectPt(entry_line().end(), {5, 0, 0});

  LeadSideSettings with_arc = Side(0, 2, 1, 1);
  with_arc.ramp = 3;
  with_arc.ramp_arc = true;
  LeadSideSettings out = with_arc;
  Build({with_arc, out});
  const double W = kPi, X = 1, part = W * 3 / (W + X);
  EXPECT_NEAR(entry_lead().start().z, part, 1e-9);
  EXPECT_NEAR(entry_lead().end().z, 0, 1e-12);
  EXPECT_NEAR(entry_line().end().z, part, 1e-9);
  EXPECT_NEAR(entry_line().start().z, 3, 1e-12);
  EXPECT_NEAR(entry_ext().start().z, 3, 1e-12);
  EXPECT_NEAR(exit_lead().end().z, part, 1e-9);
  EXPECT_NEAR(exit_line().end().z, 3, 1e-12);
  EXPECT_NEAR(exit_ext().end().z, 3, 1e-12);
}

// A hit with place 2 is accepted on the element after a, and one with place 3 on the element
// before it. The range wraps, so 4 follows 7 and 7 precedes 4. Place 0 on a neighbour, or 2 and 3
// on the wrong side, clears usable.
TEST(LoopLeadChecks, NeighbourHitsAndPointsOnTheLoop) {
  struct Case {
    int32_t place, index, a;
    uint8_t usable;
  };
  // Loop elements 4..7.
  const Case cases[] = {{2, 6, 5, 1}, {3, 4, 5, 1}, {2, 4, 7, 1}, {3, 7, 4, 1},
                        {2, 4, 5, 0}, {0, 6, 5, 0}, {3, 6, 5, 0}};
  for (const Case& c : cases) {
    LoopHit h{};
    h.place = c.place;
    h.index = c.index;
    // Set to 1 beforehand because an accepted hit has to leave the flag as it was.
    uint8_t usable = 1;
    CheckNeighbourHit(h, c.a, 4, 7, usable);
    EXPECT_EQ(usable, c.usable) << c.place << " " << c.index << " " << c.a;
  }
}

TEST_F(LoopLeads, AnEntryArcStartingOnAWallCountsAsCut) {
  // The arc starts at (3, 2) on the lower side of an island and runs away from it.
  const int32_t island = AddShape(walls_, Poly(RectLoop(2, 2, 3.5, 3, false)), true);
  // Only the arc's start touches the wall, so nothing is cut away and the full quarter arc
  // remains, but clean_ still falls to 0.
  Build({Side(0, 2), LeadSideSettings{}}, {&walls_, island, island, nullptr, false});
  EXPECT_EQ(clean_, 0);
  EXPECT_EQ(usable_, 1);
  ExpectPt(entry_lead().start(), {3, 2, 0}, 1e-9);
}

// The loop is its own wall: a lead arc at a convex corner swings round behind the corner, outside
// the loop, and is dropped with what lies beyond it; where it stays inside it is kept.
TEST_F(LoopLeads, ALeadBehindACornerOfItsOwnLoopIsDropped) {
  // The square is added as an ordinary shape, not as an island, and it matches the loop in path_
  // side for side.
  const int32_t own = AddShape(walls_, Poly(RectLoop(0, 0, 10, 10)));
  struct Case {
    const char* where;
    TPt3d start;
    bool entry_kept, exit_kept;
  };
  const Case cases[] = {
      {"mid-side", {5, 0, 0}, true, true},
      {"first corner", {0, 0, 0}, false, true},  // the entry arc comes from x = -2
      {"second corner", {10, 0, 0}, true, false},  // the exit arc goes to x = 12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Element 0 is passed for all three points, so the tangent is +x even at the corners and the
    // arcs reach 2 to the left and right of the start.
    Build({Side(0, 2, 1, 1), Side(0, 2, 1, 1)}, {&walls_, own, own, nullptr, false}, 0, &c.start);
    // One dropped side is enough to clear clean_, but the start stays usable since the other side
    // still has its lead.
    EXPECT_EQ(clean_, c.entry_kept && c.exit_kept ? 1 : 0);
    EXPECT_EQ(usable_, 1);
    // Lead, extension and line of a side stand or fall together, because the outer parts have
    // nothing to join once the arc is gone.
    for (int k : {0, 2, 4}) EXPECT_EQ(slot_[k].type != kFeatNothing, c.entry_kept) << k;
    for (int k : {1, 3, 5}) EXPECT_EQ(slot_[k].type != kFeatNothing, c.exit_kept) << k;
    if (c.entry_kept) ExpectPt(entry_lead().end(), c.start);
    if (c.exit_kept) ExpectPt(exit_lead().start(), c.start);
  }
}
