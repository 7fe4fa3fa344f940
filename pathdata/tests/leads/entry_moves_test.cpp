/*
 * Checks the moves that bring the tool from an entry height to the start point P of a cut: helix
 * turns, zig-zag ramp legs and single lines. BuildHelixTurns and BuildRampLegs are tested on their
 * own, then BuildPassEntry and EntryMoveBuilder, which pick a shape from the kind and style in
 * EntrySettings. The builders append to path_, so tests with several cases clear it between them
 * and read the elements back for count, joints and end points. Walls come from the shared
 * rEntryShapes, which is empty unless a test fills it with SetClearanceLoops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pathdata/leads/entry_moves.h"
#include "pathdata/tests/leads/leads_fixture.h"

using namespace leadtest;

namespace {

class EntryMoves : public LeadsFixture {
 protected:
  void SetUp() override {
    LeadsFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be noticed
    // here before the fixture is used.
    if (HasFatalFailure()) return;
    // AddShape gives its shapes origin 0; the same origin here puts mine_ in the group of the
    // clearance loops.
    mine_.origins = {0};
  }
  // A record entering from 10 above P = (0, 0, 0) with a tool of radius 2.
  static EntrySettings Settings(int32_t kind, int32_t style) {
    // Reference 4 plus height 6 is the z = 10 expected on top. Radius 2 times pitch factor 1 makes
    // a helix pitch of 2 and, halved, ramp legs 1 high, which at slope 0.5 run 2 sideways.
    EntrySettings s;
    s.kind = kind;
    s.style = style;
    s.reference = 4;
    s.height = 6;
    s.slope = 0.5;
    s.pitch_factor = 1;
    s.tool_radius = 2;
    s.boundary_type = 1;
    s.search_step = 0.01;
    return s;
  }
  // The arc has its centre on the z axis and its start straight above E, so start and end differ
  // only in z. The radius of 1 fits E = (1, 0, 0); how many turns lie between is left to the
  // builder.
  CFeature HelixArc(double top, const TPt3d& E, int32_t dir = 1) {
    CFeature a = readtest::Arc({0, 0, E.z}, 1, 0, 0, dir);
    a.set_start({E.x, E.y, top});
    a.set_end(E);
    return a;
  }
  // Every element's start meets the previous element's end.
  void ExpectJoined(const std::vector<CFeature>& fs) {
    for (size_t k = 1; k < fs.size(); ++k) ExpectPt(fs[k].start(), fs[k - 1].end(), 1e-9);
  }

  trShape mine_;
};

}  // namespace

TEST_F(EntryMoves, HelixTurnsArriveAtTheEndWithThePartialTurnOnTop) {
  struct Case {
    double top, pitch;
    size_t arcs;
    double first_sweep;  // degrees of the first arc, clockwise seen as negative for direction 0
  };
  // Height over pitch gives the turns: 10 / 2.5 is four whole ones, 10 / 3 is three and a third,
  // so four arcs with a first sweep of 120 degrees, and 1 / 3 is a single arc of 120 degrees.
  const Case cases[] = {{10, 2.5, 4, 360}, {10, 3, 4, 120}, {1, 3, 1, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    path_.clear();
    const TPt3d E{1, 0, 0};
    ASSERT_EQ(BuildHelixTurns(HelixArc(c.top, E), c.pitch, path_), 0);
    const std::vector<CFeature> fs = Elements(path_);
    ASSERT_EQ(fs.size(), c.arcs);
    ExpectJoined(fs);
    EXPECT_NEAR(fs.front().start().z, c.top, 1e-12);
    ExpectPt(fs.back().end(), E);
    // The first arc is skipped because it may be the partial one; the others start straight above
    // E, one pitch higher than they end.
    for (size_t k = 1; k < fs.size(); ++k) {
      ExpectPt(fs[k].start(), {E.x, E.y, fs[k].end().z + c.pitch}, 1e-9);  // full turns
    }
    // A counter-clockwise partial turn of this sweep starts that far before E.
    const double a = (360 - c.first_sweep) * kPi / 180;
    // For a sweep of 120 degrees a is 240 degrees, so the arc starts at (-0.5, -0.866) and reaches
    // E at 360. A whole first turn gives a = 0 and starts above E itself.
    const TPt3d s = fs.front().start();
    EXPECT_NEAR(s.x, std::cos(a), 1e-9);
    EXPECT_NEAR(s.y, std::sin(a), 1e-9);
  }
}

// 5000 turns of pitch 1 and 5000 legs 1 high are both refused with -1 instead of being shortened.
// One count at the end covers both builders because they share path_.
TEST_F(EntryMoves, TooManyTurnsOrLegsWriteNothing) {
  EXPECT_EQ(BuildHelixTurns(HelixArc(5000, {1, 0, 0}), 1, path_), -1);
  CFeature line = Line({0, 0, 5000}, {0, 0, 0});
  EXPECT_EQ(BuildRampLegs(line, RampDirection({1, 0, 0}, 0.5), 1, path_), -1);
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(EntryMoves, RampLegsZigZagDownToTheEnd) {
  ASSERT_EQ(BuildRampLegs(Line({0, 0, 10}, {0, 0, 0}), RampDirection({1, 0, 0}, 0.5), 3, path_), 0);
  const std::vector<CFeature> fs = Elements(path_);
  ASSERT_EQ(fs.size(), 4u);
  // A leg 3 high at slope 0.5 runs 6 in x. Three of them use up 9 of the 10, and the remaining 1
  // becomes a short leg on top running 2, from x = 4 to 6, so that the last leg still ends at P.
  const TPt3d pts[] = {{4, 0, 10}, {6, 0, 9}, {0, 0, 6}, {6, 0, 3}, {0, 0, 0}};
  for (size_t k = 0; k < fs.size(); ++k) {
    ExpectPt(fs[k].start(), pts[k], 1e-9);
    ExpectPt(fs[k].end(), pts[k + 1], 1e-9);
  }
}

TEST_F(EntryMoves, APassStartAboveTheEntryHeightClimbs) {
  // P above T: BuildPassEntry negates the leg height, so each leg rises towards P.
  EntrySettings s = Settings(2, 1);
  // Reference and height of 0 put T at z = 0, five below P, which takes several legs as none may
  // be higher than 1.
  s.reference = 0;
  s.height = 0;
  CFeature first = Line({0, 0, 5}, {10, 0, 5});
  BuildPassEntry(0, first, s, path_);
  const std::vector<CFeature> fs = Elements(path_);
  ASSERT_GE(fs.size(), 2u);
  ExpectJoined(fs);
  EXPECT_NEAR(fs.front().start().z, 0, 1e-12);
  ExpectPt(fs.back().end(), {0, 0, 5});
  for (const CFeature& f : fs) {
    EXPECT_GT(f.end().z, f.start().z);
    EXPECT_LE(f.end().z - f.start().z, 1 + 1e-9);  // legs of R k / 2
  }
}

TEST_F(EntryMoves, PassEntriesByKind) {
  struct Case {
    std::string name;
    EntrySettings s;
    size_t count;
    TPt3d first_start;
  };
  EntrySettings fixed = Settings(1, 0);
  // The fixed point gives only x and y; the single move to P starts at P's own z of 0, not at the
  // entry height.
  fixed.fixed_x = 3;
  fixed.fixed_y = 4;
  EntrySettings flat = Settings(2, 1);
  flat.slope = xAccuracy;  // too flat to size the legs
  EntrySettings helix = Settings(3, 1);  // r = p / (2 pi s) = 2 / pi
  const double r = 2 / kPi;
  const Case cases[] = {
      {"fixed point", fixed, 1, {3, 4, 0}},
      {"flat ramp", flat, 0, {}},
      {"centred helix", helix, 6, {r, 0, 10}},  // five turns of pitch 2 and the line back to E
      {"no entry", Settings(0, 0), 0, {}},
  };
  const CFeature first = Line({0, 0, 0}, {10, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    BuildPassEntry(0, first, c.s, path_);
    const std::vector<CFeature> fs = Elements(path_);
    ASSERT_EQ(fs.size(), c.count);
    // An empty result is right for some cases, and front() and back() must not be called on it.
    if (fs.empty()) continue;
    ExpectPt(fs.front().start(), c.first_start, 1e-9);
    ExpectPt(fs.back().end(), {0, 0, 0});
    ExpectJoined(fs);
  }
}

// The fixture leaves rEntryShapes empty, and no loops are set here. Styles that test walls then
// write nothing, while the helices given a diameter of 6 still do. The same centred helix settings
// do write a helix through BuildPassEntry, so the need for loops belongs to EntryMoveBuilder.
TEST_F(EntryMoves, BuildersThatTestWallsNeedClearanceLoops) {
  struct Case {
    std::string name;
    EntrySettings s;
    bool writes;
  };
  EntrySettings diameter = Settings(3, 3);
  diameter.angle_or_diameter = 6;  // r = 3 - 2
  EntrySettings around = Settings(3, 4);
  around.angle_or_diameter = 6;
  around.start_angle_or_x = 0;
  around.centre_y = 0;
  EntrySettings angle = Settings(3, 2);
  angle.angle_or_diameter = 6;
  angle.start_angle_or_x = 90;
  const Case cases[] = {
      {"auto ramp", Settings(2, 0), false},  {"axis ramp", Settings(2, 1), false},
      {"auto helix", Settings(3, 0), false}, {"centred helix", Settings(3, 1), false},
      {"diameter helix", diameter, true},    {"helix round a centre", around, true},
      {"helix at an angle", angle, true},
  };
  const TPt3d P{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    EntryMoveBuilder(c.s, P, mine_, path_);
    EXPECT_EQ(path_.count() > 0, c.writes);
    if (!c.writes) continue;
    const std::vector<CFeature> fs = Elements(path_);
    EXPECT_NEAR(fs.front().start().z, 10, 1e-12);
    ExpectPt(fs.back().end(), P);
    ExpectJoined(fs);
  }
}

TEST_F(EntryMoves, WallTestedEntriesStayInsideTheClearanceLoop) {
  // P lies inside the large square, and the clockwise island starts only 3 to its right, close
  // enough to matter for moves that head along +x.
  SetClearanceLoops({Poly(RectLoop(-20, -20, 20, 20)), Poly(RectLoop(3, -1, 5, 1, false))}, {false, true});
  const TPt3d P{0, 0, 0};
  for (int32_t style : {0, 1, 2}) {
    for (int32_t kind : {2, 3}) {
      // Helix style 2 is covered above with angle_or_diameter set; Settings leaves that field at
      // its default.
      if (kind == 3 && style == 2) continue;
      SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(style));
      path_.clear();
      EntryMoveBuilder(Settings(kind, style), P, mine_, path_);
      const std::vector<CFeature> fs = Elements(path_);
      ASSERT_FALSE(fs.empty());
      ExpectPt(fs.back().end(), P);
      EXPECT_NEAR(fs.front().start().z, 10, 1e-9);
      ExpectJoined(fs);
      for (const CFeature& f : fs) {
        // Start and midpoint are sampled per element. Ends need no test of their own, since each
        // one is the next element's start and the last one is P. The midpoint matters for arcs,
        // which leave the chord between their ends.
        EXPECT_TRUE(IsEntryPointClear(f.start(), mine_, 1));
        EXPECT_TRUE(IsEntryPointClear(f.point_at(0.5), mine_, 1));
      }
    }
  }
}

TEST_F(EntryMoves, TheAutomaticHelixFitsTheLargestCircleThatStaysClear) {
  SetClearanceLoops({Poly(RectLoop(0, 0, 10, 4))}, {false});
  // HelixArc centres the arc on the origin, so E = (5, 1) is not on its circle until
  // FitHelixCentre has moved the centre.
  CFeature arc = HelixArc(10, {5, 1, 0});
  arc.u.std_feat.feat_type.acircle.radius = 5;  // wider than the band
  FitHelixCentre(arc, mine_, 0.01);
  const double r = arc.u.std_feat.feat_type.acircle.radius;
  // The band is 4 wide: the best circle through E has radius 2, found to within one step.
  EXPECT_GT(r, 2 - 0.02);
  EXPECT_LE(r, 2 + 1e-3);
  const TPt3d c = FeatureCentre(arc);
  // E must stay on the fitted circle, otherwise the helix would no longer arrive at the start of
  // the cut.
  EXPECT_NEAR(std::hypot(c.x - 5, c.y - 1), r, 1e-9);
  EXPECT_GE(DistanceToWalls(c, mine_), r - xAccuracy);
}

TEST_F(EntryMoves, TheOpenPocketAngleRampRunsAlongTheFirstCut) {
  struct Case {
    double height;  // entry height above the reference height 0
    size_t legs;
    TPt3d first_start;
  };
  // u = min(|Q - P|, h / s) = 2; legs of s u = 1 between P and M = (2, 0).
  const Case cases[] = {{3, 3, {2, 0, 3}}, {3.5, 4, {1, 0, 3.5}}};
  // With Q 10 away and legs 1 high at slope 0.5, the leg length is min(10, 2) = 2. Height 3 is
  // three whole legs starting at M; height 3.5 adds half a leg on top, which runs from x = 1 to M.
  const TPt3d Q{10, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    path_.clear();
    EntrySettings s = Settings(2, 3);
    s.boundary_type = 3;
    s.reference = 0;
    s.height = c.height;
    s.angle_or_diameter = 180;  // pointing away from Q: turned round
    EntryMoveBuilder(s, {0, 0, 0}, mine_, path_, &Q);
    const std::vector<CFeature> fs = Elements(path_);
    ASSERT_EQ(fs.size(), c.legs);
    ExpectPt(fs.front().start(), c.first_start, 1e-9);
    ExpectPt(fs.back().end(), {0, 0, 0}, 1e-9);
    ExpectJoined(fs);
  }
  path_.clear();
  EntrySettings s = Settings(2, 3);
  s.boundary_type = 3;
  EntryMoveBuilder(s, {0, 0, 0}, mine_, path_, nullptr);  // no first cut: no ramp
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(EntryMoves, TheOpenRampRunsToTheEndOfTheFeatureHoldingP) {
  trPockShapes set;
  // This set is local to the test, so its path is opened here and cleared at the end instead of by
  // the fixture.
  ASSERT_TRUE(set.open_path());
  const int32_t s = AddShape(set, Poly(RectLoop(0, 0, 10, 6)));
  struct Case {
    TPt3d P;
    bool found;
    TPt3d Q;
  };
  // The first two points lie on the first and second side, whose ends are (10, 0) and (10, 6). The
  // third is inside the rectangle on no side, so there is no second point.
  const Case cases[] = {{{4, 0, 0}, true, {10, 0, 0}}, {{10, 2, 0}, true, {10, 6, 0}}, {{5, 3, 0}, false, {}}};
  for (const Case& c : cases) {
    // No corner has these coordinates, so a match shows that Q was really written.
    TPt3d Q{-1, -1, -1};
    EXPECT_EQ(OpenRampSecondPoint(set, s, c.P, Q), c.found) << c.P.x << " " << c.P.y;
    if (c.found) ExpectPt(Q, c.Q);
  }
  set.clear();
}

TEST_F(EntryMoves, HelicesSizedFromTheSlopeNeedOne) {
  // Walls are supplied so that an empty path can only come from the slope, not from missing
  // clearance loops.
  SetClearanceLoops({Poly(RectLoop(-20, -20, 20, 20))}, {false});
  for (int32_t style : {0, 1}) {
    // The radius is pitch / (2 pi slope), so a slope of zero would divide by zero and one below
    // the tolerance would give a huge circle.
    for (double slope : {0.0, 0.1 * xAccuracy}) {
      EntrySettings s = Settings(3, style);
      s.slope = slope;
      path_.clear();
      EntryMoveBuilder(s, {0, 0, 0}, mine_, path_);
      EXPECT_EQ(path_.count(), 0) << style << " " << slope;
      BuildPassEntry(0, Line({0, 0, 0}, {1, 0, 0}), s, path_);
      EXPECT_EQ(path_.count(), 0) << style << " " << slope;
    }
  }
}
