// Boring by interpolation: the bore moves of cycles 12, 13 and 15, their leads and errors, the
// repeat in Z levels, and the boring operation over equal and unequal holes.
#include "toolpaths/holes/boring.h"

#include <cmath>

#include "document/op_info_setters.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

constexpr double kPi = 3.14159265358979323846;

// A bore record: hole from top 0 down to bottom, cycle as given.
trOpInfo BoreInfo(int32_t cycle, double bottom = -1.0) {
  // The record goes out with one cut level rule for all tests: depth is top 0 less bottom, and 0.3
  // serves as the Z step of a circular bore or as the pitch of the helix, cycle 15. Tests that
  // need another value overwrite the field after the call.
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(0);
  info.set(OpInfoDrill::kCycle, cycle);
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoMill::kBottomZ, bottom);
  info.set(OpInfoDrill::kBoreZStep, 0.3);
  return info;
}

// Copies a path into a vector by index, reusing one CFeature as the read buffer. An index for
// which get returns false is left out, so the result can be shorter than count().
std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

// Runs the generation into a temporary path.
int16_t Generate(trOpInfo& info, std::vector<CFeature>& out, double t = 0.1, int32_t dir = 1,
                 double r = 0.5, bool centreEnds = false, bool repeat = false) {
  // The result code and the elements travel separately, so that a test can check both an error and
  // the lack of any output that should come with it. r is the hole radius and t the tool radius;
  // the tool centre therefore runs at r - t, less any radial allowance.
  CPath p;
  EXPECT_TRUE(p.open(2, -1));
  // The record is passed by non-const reference because the generator writes to it: the level
  // count, the equal step and a corrected final angle are read back by tests after this call.
  const int16_t rc = AppendBorePath(p, info, t, dir, r, repeat, centreEnds);
  // The elements are taken while the path is still open, and the assignment replaces what out
  // held, so one vector can serve several runs in the same test.
  out = Elements(p);
  p.close();
  return rc;
}

// Chooses the element types that carry the tool from a start to an end. Control markers must stay
// out, since a marker between two moves would break the end-to-start comparison of the chain
// checks.
bool IsMove(const CFeature& f) {
  return f.type == kFeatLine || f.type == kFeatRapid || f.type == kFeatCircle;
}
std::vector<CFeature> Moves(const std::vector<CFeature>& fs) {
  std::vector<CFeature> out;
  for (const CFeature& f : fs)
    if (IsMove(f)) out.push_back(f);
  return out;
}
// Keeps the codes in path order and drops the moves, so a whole marker sequence can be compared
// with a plain list of integers. The cast gives both sides of that comparison the same element
// type.
std::vector<int32_t> Controls(const std::vector<CFeature>& fs) {
  std::vector<int32_t> out;
  for (const CFeature& f : fs)
    if (f.type == kFeatCTool) out.push_back(int32_t(f.u.ctool.code));
  return out;
}
// Valid only for an element whose type is kFeatCircle: the member is read without a check, so
// callers test the type first. The reference points into the feature and lives no longer than it
// does.
const FeatCircle& Circ(const CFeature& f) { return f.u.std_feat.feat_type.acircle; }
// Measures in three dimensions, so a gap in Z between two moves counts as much as one in the
// plane.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// ---- Leads -------------------------------------------------------------------------------------

TEST(BoreLeads, ReadFromTheRecordByMode) {
  trOpInfo info = BoreInfo(13);
  using namespace OpInfoDrill;
  // Mode 2 takes line and arc from the pair fields, mode 1 takes a single line and no arc. The
  // lead-in here uses the pair and the lead-out the single value, which shows that each side
  // follows its own mode field.
  info.set(kAllowanceMode, int32_t(2));
  info.set(kAllowancePair1, 0.2);
  info.set(kAllowancePair2, 0.00001);  // below the tolerance: no arc
  info.set(OpInfoBore::kLeadInStyle, uint8_t(1));
  info.set(kAltAllowanceMode, int32_t(1));
  info.set(OpInfoBore::kLeadOutSingle, 0.3);
  BoreLead in, out;
  GetBoreLeads(info, in, out);
  EXPECT_EQ(in.style, 1);
  EXPECT_EQ(in.lineFlag, 1);
  // An exact comparison: the length is expected to arrive from the record without any arithmetic
  // on it.
  EXPECT_EQ(double(in.line), 0.2);
  EXPECT_EQ(in.arcFlag, 0);
  EXPECT_EQ(out.style, 0);
  EXPECT_EQ(out.lineFlag, 1);
  EXPECT_EQ(double(out.line), 0.3);

  info.set(kAllowancePair2, 0.1);
  info.set(kAltAllowanceMode, int32_t(3));  // the lead-out copies the lead-in, style included
  GetBoreLeads(info, in, out);
  EXPECT_EQ(out.style, 1);
  EXPECT_EQ(out.arcFlag, 1);
  EXPECT_EQ(double(out.arc), 0.1);
  EXPECT_EQ(double(out.line), 0.2);
}

TEST(BoreLeads, LimitRules) {
  // One row is a rule, a lead going in and the style and line expected back. The lead is written
  // in the order style, line flag, line, arc flag, arc; x is the circle radius handed to the rule
  // and c the pre-hole radius, left 0 where the rule has no use for it.
  struct Case {
    const char* what;
    void (*rule)(BoreLead&, double, double);
    BoreLead lead;
    double x, c;
    uint8_t style;
    double line;
  };
  // These adapters give rules of two and three parameters one signature. They capture nothing,
  // which is what lets them convert to the plain function pointer held in the table.
  auto radius = [](BoreLead& l, double x, double) { AdjustLeadsForRadius(l, x); };
  auto pre = [](BoreLead& l, double x, double c) { AdjustLeadsForPreHole(l, x, c); };
  auto rapid = [](BoreLead& l, double x, double c) { AdjustLeadsForRapidPreHole(l, x, c); };
  auto clamp = [](BoreLead& l, double x, double) { ClampLeadsToRadius(l, x); };
  // Traces with x = 1 and c = 0.4: a line of 0.1 without an arc is raised to x - c = 0.6. With an
  // arc a = 0.1 the line runs at height a from x - a = 0.9 to the pre-hole circle, which it meets
  // at sqrt(c² - a²) = sqrt(0.15), so its length is about 0.513. With a = 0.5 that root would be
  // of a negative number, and the row expects style 1 with the line unchanged. The last row gives
  // hypot(0.4, 1 - 0.4), about 0.721.
  const Case cases[] = {
      {"line capped at the diameter", radius, {0, 1, 5.0, 0, 0}, 1.0, 0, 0, 2.0},
      {"arc reaching past the circle turns style 1", radius, {0, 1, 1.5, 1, 0.6}, 1.0, 0, 1, 1.5},
      {"arc inside stays", radius, {0, 1, 0.1, 1, 0.2}, 1.0, 0, 0, 0.1},
      {"style 1 untouched", radius, {1, 1, 5.0, 0, 0}, 1.0, 0, 1, 5.0},
      {"pre-hole line into [x-c, x+c]", pre, {0, 1, 0.1, 0, 0}, 1.0, 0.4, 0, 0.6},
      {"pre-hole arc as wide as the stock", pre, {0, 1, 0.1, 1, 0.5}, 1.0, 0.4, 1, 0.1},
      {"pre-hole arc: the line stops where the arc meets the stock", pre, {0, 1, 0.1, 1, 0.1}, 1.0,
       0.4, 0, 0.9 - std::sqrt(0.15)},
      {"pre-hole arc inside the stock", pre, {0, 1, 0.5, 1, 0.1}, 1.0, 0.9, 0, 0.5},
      {"rapid pre-hole line at least x-c", rapid, {1, 1, 0.1, 0, 0}, 1.0, 0.4, 1, 0.6},
      {"rapid pre-hole style 0 untouched", rapid, {0, 1, 0.1, 0, 0}, 1.0, 0.4, 0, 0.1},
      {"clamp line to the radius", clamp, {1, 1, 3.0, 0, 0}, 1.0, 0, 1, 1.0},
      {"clamp with an arc", clamp, {1, 1, 3.0, 1, 0.4}, 1.0, 0, 1, std::sqrt(0.16 + 0.36)},
  };
  for (const Case& c : cases) {
    // The rules change the lead in place, so each row works on a copy and the table stays const.
    BoreLead l = c.lead;
    c.rule(l, c.x, c.c);
    EXPECT_EQ(l.style, c.style) << c.what;
    // A tolerance is needed here because some expected lengths come from square roots.
    EXPECT_NEAR(double(l.line), c.line, 1e-12) << c.what;
  }
}

TEST(BoreGeometry, TangentOffsetAndAxisMoveTypes) {
  // The point lies at angle 0 on a circle about the origin, where counter-clockwise travel heads
  // towards +y. Direction 1 gives y = -1, so the offset goes back against that travel, to where a
  // counter-clockwise cut would be approached from. Z comes from the point, not from the centre.
  const TPt3d p = OffsetAlongTangent({0, 0, 0}, {2, 0, 5}, 1.0, 1);
  EXPECT_DOUBLE_EQ(p.x, 2.0);
  EXPECT_DOUBLE_EQ(p.y, -1.0);
  EXPECT_EQ(p.z, 5.0);
  // At the top of the circle counter-clockwise travel heads towards -x, and direction -1 goes
  // along with it: x = 1 - 0.5 = 0.5.
  EXPECT_DOUBLE_EQ(OffsetAlongTangent({1, 1, 0}, {1, 2, 0}, 0.5, -1).x, 0.5);
  // A point on the centre has no tangent. It must come back unchanged, as dividing by the zero
  // radius would put NaN into the path.
  const TPt3d c = OffsetAlongTangent({1, 1, 0}, {1, 1, 0}, 3.0, 1);
  EXPECT_EQ(c.x, 1.0);
  EXPECT_EQ(c.y, 1.0);
  // The accepted types do not form one range: 17 and 33 lie between accepted values and are
  // refused, so a simple lower and upper bound would not do.
  for (int32_t t : {16, 18, 19, 28, 34, 40, 43}) EXPECT_TRUE(IsAxisMoveType(t)) << t;
  for (int32_t t : {0, 1, 2, 3, 17, 33, 44}) EXPECT_FALSE(IsAxisMoveType(t)) << t;
}

// ---- The bore --------------------------------------------------------------------------------

TEST(BorePath, ErrorsOfDepthToolAndPitch) {
  // hole is the hole radius; the tool radius is 0.1 in every row.
  struct Case {
    const char* what;
    int32_t cycle;
    double bottom, pitch, allowance, hole;
    int16_t rc;
  };
  // The numbers behind the rows: 0.5 - 0.4 leaves 0.1, just the tool radius, so no tool-centre
  // circle remains. 10.5 / 0.01 is 1050 turns and refused, while 9.99 / 0.01 is 999 and accepted.
  // A pitch of 0 has to be caught before the depth is divided by it.
  const Case cases[] = {
      {"no depth", 13, -0.00001, 0.3, 0, 0.5, kBoreNoDepth},
      {"tool and allowance fill the hole", 13, -1, 0.3, 0.4, 0.5, kBoreToolTooLarge},
      {"tool exactly the hole", 12, -1, 0.3, 0, 0.1, kBoreToolTooLarge},
      {"1050 turns", 15, -10.5, 0.01, 0, 0.5, kBoreBadPitch},
      {"no pitch", 15, -1, 0.0, 0, 0.5, kBoreBadPitch},
      {"999 turns are fine", 15, -9.99, 0.01, 0, 0.5, 0},
  };
  for (const Case& c : cases) {
    trOpInfo info = BoreInfo(c.cycle, c.bottom);
    info.set(OpInfoDrill::kBoreZStep, c.pitch);
    info.set(OpInfoDrill::kBoreRadialAllowance, c.allowance);
    std::vector<CFeature> fs;
    EXPECT_EQ(Generate(info, fs, 0.1, 1, c.hole), c.rc) << c.what;
    // An error must be found before the first element is written, so that no part of a bore is
    // left behind in the path.
    if (c.rc != 0) {
      EXPECT_TRUE(fs.empty()) << c.what;
    }
  }
}

TEST(BorePath, HelixMakesAPartialTurnThenWholeTurnsThenTheBottomCircle) {
  trOpInfo info = BoreInfo(15, -10.0);
  // Depth 10 at a pitch of 3 is three whole turns and a rest of 1, a third of a turn or 120
  // degrees. With the rest cut first, the whole turns that follow each start and end at the same
  // angle and the last one reaches -10. Together with the bottom circle that makes five arcs.
  info.set(OpInfoDrill::kBoreZStep, 3.0);
  std::vector<CFeature> fs;
  ASSERT_EQ(Generate(info, fs, 0.1, 1, 0.5), 0);
  std::vector<CFeature> arcs;
  for (const CFeature& f : fs)
    if (f.type == kFeatCircle) arcs.push_back(f);
  ASSERT_EQ(arcs.size(), 5u);
  // The radius of the tool centre's circle: hole 0.5 less tool 0.1.
  const double e = 0.4;
  // The partial turn: 120 degrees counter-clockwise from the start angle 0, down 1.
  EXPECT_NEAR(arcs[0].start().x, e, 1e-12);
  EXPECT_EQ(arcs[0].start().z, 0.0);
  EXPECT_NEAR(arcs[0].end().x, e * std::cos(2 * kPi / 3), 1e-9);
  EXPECT_NEAR(arcs[0].end().y, e * std::sin(2 * kPi / 3), 1e-9);
  EXPECT_NEAR(arcs[0].end().z, -1.0, 1e-9);
  EXPECT_EQ(int32_t(Circ(arcs[0]).direction), 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(arcs[size_t(i)].end().z, arcs[size_t(i)].start().z - 3.0, 1e-9) << i;
    // A whole turn ends above or below its own start, so in the plane the two points agree and the
    // Z difference alone shows the pitch.
    EXPECT_NEAR(arcs[size_t(i)].end().x, arcs[size_t(i)].start().x, 1e-12) << i;
  }
  EXPECT_NEAR(arcs[4].start().z, -10.0, 1e-9);
  // The bottom circle stays level. The helix leaves a sloping floor behind it, and this turn cuts
  // that floor flat.
  EXPECT_EQ(arcs[4].end().z, arcs[4].start().z);
  for (const CFeature& a : arcs) EXPECT_NEAR(Circ(a).radius, e, 1e-12);
  // A helix counts as one Z level however many turns it has, and its equal step is the pitch as
  // entered.
  EXPECT_EQ(info.get(OpInfoDrill::kBoreZLevels), 1);
  EXPECT_EQ(info.get(OpInfoDrill::kBoreEqualZStep), 3.0);

  // Clockwise the partial turn goes the other way round.
  ASSERT_EQ(Generate(info, fs, 0.1, 0, 0.5), 0);
  for (const CFeature& f : fs)
    if (f.type == kFeatCircle) {
      // The partial turn now ends at -120 degrees, so y is -0.4 * 0.866, about -0.346. The break
      // below limits the check to this first arc.
      EXPECT_NEAR(f.end().y, -e * std::sin(2 * kPi / 3), 1e-9);
      EXPECT_EQ(int32_t(Circ(f).direction), 0);
      break;
    }
}

TEST(BorePath, HelixFinalAngleClimbsBackAndANegativeAngleBecomesNothing) {
  trOpInfo info = BoreInfo(15, -6.0);
  // Depth 6 divides evenly by 3, so this helix has no partial turn at the top and the arc indexes
  // below start with a whole turn.
  info.set(OpInfoDrill::kBoreZStep, 3.0);
  info.set(OpInfoDrill::kBoreFinalAngleFlag, uint8_t(1));
  // 450 degrees is 360 + 90, and the climb uses the pitch of the descent: 3 * 90 / 360 = 0.75 for
  // the quarter turn, then 3 for the whole one, 3.75 in all.
  info.set(OpInfoDrill::kBoreFinalAngle, 450.0);
  std::vector<CFeature> fs;
  ASSERT_EQ(Generate(info, fs), 0);
  std::vector<CFeature> arcs;
  for (const CFeature& f : fs)
    if (f.type == kFeatCircle) arcs.push_back(f);
  // Two turns, the bottom circle, a quarter turn up 0.75 and one whole turn up 3.
  ASSERT_EQ(arcs.size(), 5u);
  EXPECT_NEAR(arcs[3].end().z - arcs[3].start().z, 0.75, 1e-9);
  // A quarter turn counter-clockwise from angle 0 ends on the +y axis, so y equals the circle
  // radius.
  EXPECT_NEAR(arcs[3].end().y, 0.4, 1e-9);
  EXPECT_NEAR(arcs[4].end().z - arcs[4].start().z, 3.0, 1e-9);

  info.set(OpInfoDrill::kBoreFinalAngle, -90.0);
  ASSERT_EQ(Generate(info, fs), 0);
  int n = 0;
  for (const CFeature& f : fs) n += f.type == kFeatCircle ? 1 : 0;
  // Two turns and the bottom circle remain; no arc climbs back.
  EXPECT_EQ(n, 3);
  // The corrected angle is stored in the record, so a caller that saves the record afterwards
  // keeps 0 instead of -90.
  EXPECT_EQ(info.get(OpInfoDrill::kBoreFinalAngle), 0.0);
}

TEST(BorePath, RoughingCutsTheRadiiOutwardsBeforeTheFinalCircle) {
  trOpInfo info = BoreInfo(12);
  // The radii are found by stepping inwards from the final circle, 1.0 - 0.3 = 0.7 and then 0.4,
  // and end where the next one, 0.1, would lie within the space f that the pre-drilled hole
  // already leaves free.
  info.set(OpInfoDrill::kBoreRadialStep, 0.3);
  info.set(OpInfoDrill::kBorePreDiameter, 0.6);  // f = 0.3 - 0.1 = 0.2
  std::vector<CFeature> fs;
  ASSERT_EQ(Generate(info, fs, 0.1, 1, 1.1), 0);  // e = 1.0: radii 0.7 and 0.4 (0.1 < f)
  std::vector<double> radii;
  for (const CFeature& f : fs)
    if (f.type == kFeatCircle) radii.push_back(double(Circ(f).radius));
  // The vector holds the radii in path order, so the three checks below prove the order of cutting
  // as well as the sizes.
  ASSERT_EQ(radii.size(), 3u);
  EXPECT_NEAR(radii[0], 0.4, 1e-12);
  EXPECT_NEAR(radii[1], 0.7, 1e-12);
  EXPECT_NEAR(radii[2], 1.0, 1e-12);
  // A radial step of nothing roughs nothing rather than looping.
  info.set(OpInfoDrill::kBoreRadialStep, 0.0);
  ASSERT_EQ(Generate(info, fs, 0.1, 1, 1.1), 0);
  int n = 0;
  for (const CFeature& f : fs) n += f.type == kFeatCircle ? 1 : 0;
  EXPECT_EQ(n, 1);
}

TEST(BorePath, MarkersBracketTheMovesInOrder) {
  // springs and finish are the number of spring passes and the finishing amount. ascending sets
  // the second limit above the first, which is what brings the entry bracket, codes 15 and 16,
  // into the path.
  struct Case {
    const char* what;
    int32_t cycle;
    bool ascending;
    int16_t springs;
    double finish;
    std::vector<int32_t> codes;
  };
  // Code 16 closes the bracket at different places: in cycle 13 after 23, once the entry is done,
  // but in cycle 12 already before 22, ahead of the final circle. Each spring pass adds one pair
  // 41, 42, and the finishing circle adds 39, 40 after them. The helix row has a finish of 0.01
  // yet expects no 39, 40.
  const Case cases[] = {
      {"cycle 13 plain", 13, false, 0, 0, {22, 11, 23, 20, 13, 21}},
      {"cycle 13 with the entry bracket", 13, true, 0, 0, {15, 22, 11, 23, 16, 20, 13, 21}},
      {"cycle 12 roughing closes the bracket", 12, true, 0, 0, {15, 16, 22, 11, 23, 20, 13, 21}},
      {"spring passes and finish", 13, false, 2, 0.01,
       {22, 11, 23, 41, 42, 41, 42, 39, 40, 20, 13, 21}},
      {"helix spring pass", 15, false, 1, 0.01, {22, 11, 23, 41, 42, 20, 13, 21}},
  };
  for (const Case& c : cases) {
    trOpInfo info = BoreInfo(c.cycle);
    // Gives cycle 12 something to rough: with the tool centre's circle at 0.6 - 0.1 = 0.5, a step
    // of 0.2 leaves radii 0.3 and 0.1.
    info.set(OpInfoDrill::kBoreRadialStep, 0.2);
    info.set(OpInfoCommon::kLimitPairFirst, 0.0);
    info.set(OpInfoCommon::kLimitPairSecond, c.ascending ? 1.0 : 0.0);
    info.set(OpInfoDrill::kBoreSpringPasses, c.springs);
    info.set(OpInfoDrill::kBoreFinish, c.finish);
    std::vector<CFeature> fs;
    ASSERT_EQ(Generate(info, fs, 0.1, 1, 0.6), 0) << c.what;
    // Comparing the whole list also catches a marker too many, which a search for single codes
    // would miss.
    EXPECT_EQ(Controls(fs), c.codes) << c.what;
  }
}

TEST(BorePath, FinishingCircleLiesOutsideButNeverPastTheWall) {
  struct Case {
    double finish, radius;
  };
  // e = 0.4 (hole 0.5, tool 0.1); the wall less the tool is 0.4 + the allowance 0.05.
  const Case cases[] = {{0.02, 0.37}, {0.2, 0.4}, {-0.1, 0.25}};
  for (const Case& c : cases) {
    trOpInfo info = BoreInfo(13);
    info.set(OpInfoDrill::kBoreRadialAllowance, 0.05);
    // The cut before has radius 0.5 - 0.1 - 0.05 = 0.35, and the finishing amount is added to it:
    // 0.02 gives 0.37, 0.2 would give 0.55 and is held at 0.4, and -0.1 goes inwards to 0.25.
    info.set(OpInfoDrill::kBoreFinish, c.finish);
    std::vector<CFeature> fs;
    ASSERT_EQ(Generate(info, fs, 0.1, 1, 0.5), 0);
    // Finds the marker that opens the finishing circle by scanning from the start. If there is
    // none, at ends equal to the size.
    size_t at = 0;
    while (at < fs.size() && !(fs[at].type == kFeatCTool && fs[at].u.ctool.code == 39)) ++at;
    // Covers both a missing marker and a path that ends too early, so the reads at + 1 and at + 2
    // below stay within the vector.
    ASSERT_LT(at + 3, fs.size()) << c.finish;
    EXPECT_EQ(int32_t(fs[at + 1].type), kFeatLine);
    // The link line starts on the circle just cut. Z is -0.25 because the step of 0.3 is evened
    // out to four levels over a depth of 1, and without the repeat only the first level is made.
    EXPECT_NEAR(Dist(fs[at + 1].start(), {0.35, 0, -0.25}), 0, 1e-12) << c.finish;
    EXPECT_EQ(int32_t(fs[at + 2].type), kFeatCircle);
    EXPECT_NEAR(Circ(fs[at + 2]).radius, c.radius, 1e-12) << c.finish;
    EXPECT_EQ(fs[at + 2].start().z, fs[at + 1].start().z);
  }
}

// Every configuration gives one connected chain of moves, and every arc lies on its circle.
TEST(BorePath, EveryConfigurationIsOneConnectedChain) {
  // Three cycles, three lead modes and five settings with two values each: 3 * 3 * 32 = 288 bores.
  for (int32_t cycle : {12, 13, 15})
    for (int32_t leadMode : {0, 1, 2})
      for (uint8_t style : {0, 1})
        for (uint8_t rapid : {0, 1})
          for (bool centreEnds : {false, true})
            for (double pre : {0.0, 0.5})
              for (int32_t dir : {0, 1}) {
                trOpInfo info = BoreInfo(cycle, -1.0);
                using namespace OpInfoDrill;
                // A start angle off the axes makes a mix-up of x and y, or of the two directions,
                // show up as a gap.
                info.set(kBoreStartAngle, 30.0);
                info.set(kBoreRadialStep, 0.15);
                info.set(kBorePreDiameter, pre);
                info.set(kBoreRapidLinks, rapid);
                info.set(kBoreSpringPasses, int16_t(1));
                info.set(kBoreFinish, 0.01);
                info.set(kAllowanceMode, leadMode);
                // The single length and the pair are both set in every run; the lead mode decides
                // which of them is read, and mode 0 leaves the lead out.
                info.set(kAllowanceSingle, 0.2);
                info.set(kAllowancePair1, 0.1);
                info.set(kAllowancePair2, 0.1);
                info.set(OpInfoBore::kLeadInStyle, style);
                info.set(kAltAllowanceMode, int32_t(3));
                info.set(kBoreFinalAngleFlag, uint8_t(1));
                info.set(kBoreFinalAngle, 100.0);
                std::vector<CFeature> fs;
                ASSERT_EQ(Generate(info, fs, 0.1, dir, 0.6, centreEnds, true), 0);
                const auto moves = Moves(fs);
                ASSERT_FALSE(moves.empty());
                const std::string what = "cycle " + std::to_string(cycle) + " lead " +
                                         std::to_string(leadMode) + " style " +
                                         std::to_string(style) + " rapid " +
                                         std::to_string(rapid) + " centre " +
                                         std::to_string(centreEnds) + " pre " +
                                         std::to_string(pre) + " dir " + std::to_string(dir);
                // The loop starts at 1 because each move is compared with the one before it. The
                // assertion ends the test at the first gap, since later ones would often follow
                // from it.
                for (size_t i = 1; i < moves.size(); ++i)
                  ASSERT_LT(Dist(moves[i - 1].end(), moves[i].start()), 1e-9) << what << " at " << i;
                for (const CFeature& m : moves) {
                  if (m.type != kFeatCircle) continue;
                  const FeatCircle& a = Circ(m);
                  const TPt3d c{a.centre[0], a.centre[1], 0};
                  // Lead arcs have centres of their own, so start and end are measured from the
                  // arc's centre and not from the axis of the bore.
                  EXPECT_NEAR(std::hypot(m.start().x - c.x, m.start().y - c.y), a.radius, 1e-9) << what;
                  EXPECT_NEAR(std::hypot(m.end().x - c.x, m.end().y - c.y), a.radius, 1e-9) << what;
                  // Nothing cuts outside the tool centre's circle.
                  EXPECT_LE(std::hypot(m.end().x, m.end().y), 0.5 + 1e-9) << what;
                }
                // With centreEnds set, the path has to begin and end on the axis of the bore; the
                // height is not part of this check.
                if (centreEnds) {
                  EXPECT_LT(std::hypot(moves.front().start().x, moves.front().start().y), 1e-9) << what;
                  EXPECT_LT(std::hypot(moves.back().end().x, moves.back().end().y), 1e-9) << what;
                }
                // Only the helix climbs for the final angle: 0.3 * 100 / 360 is about 0.083, so it
                // ends near -0.917. The circular cycles have the same angle in their record but
                // end at the bottom.
                EXPECT_NEAR(moves.back().end().z, cycle == 15 ? -1.0 + 0.3 * 100.0 / 360.0 : -1.0, 1e-9) << what;
              }
}

TEST(BorePath, RepeatMakesEqualLevelsDownToTheBottom) {
  struct Case {
    double step;
    int levels;
  };
  // Depth 1: a step of 0.3 leaves a rest, so 4 levels of 0.25; 0.5 divides it; a step of nothing
  // is one level over the whole depth.
  const Case cases[] = {{0.3, 4}, {0.5, 2}, {0.0, 1}, {2.0, 1}};
  for (const Case& c : cases) {
    trOpInfo info = BoreInfo(13);
    info.set(OpInfoDrill::kBoreZStep, c.step);
    std::vector<CFeature> fs;
    ASSERT_EQ(Generate(info, fs, 0.1, 1, 0.5, false, true), 0) << c.step;
    std::vector<double> z;
    // With no leads, spring passes or finishing circle set, a level holds just one circle, so
    // counting circles counts levels.
    for (const CFeature& f : fs)
      if (f.type == kFeatCircle) z.push_back(f.start().z);
    ASSERT_EQ(int(z.size()), c.levels) << c.step;
    for (int i = 0; i < c.levels; ++i) EXPECT_NEAR(z[size_t(i)], -(i + 1.0) / c.levels, 1e-9) << c.step;
    // The record keeps what was entered.
    EXPECT_EQ(info.get(OpInfoDrill::kBoreZStep), c.step);
  }
}

// ---- The boring operation ---------------------------------------------------------------------

double gBoreToolRadius = 0.1;

// The fixture supplies the tool radius through a service hook and resets what the tests change
// outside the part: the radius, the message log, the script state and the silent flag.
class BoringOp : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    // The variable outlives the fixture and one test sets it to 0.4, so it has to be put back
    // before each test.
    gBoreToolRadius = 0.1;
    OpServiceHooks hooks;
    // The lambda reads the variable when it is called, so a test can change the radius after SetUp
    // and still affect the next bore.
    hooks.getMTlRad = [](int32_t) { return gBoreToolRadius; };
    SetOpServiceHooks(hooks);
    // The log is emptied because a test counts the messages in it, and earlier ones would add to
    // that count.
    OSKClearMessageBoxLog();
    SetScriptRunning(false);
  }
  void TearDown() override {
    // Done here and not in the test that sets it, because TearDown also runs when an assertion has
    // ended the test early.
    qvi_SetSilent(0);
    HolePartTest::TearDown();
  }
  // Holes of diameter 0.8 from their geometry down 0.75.
  static trOpInfo Process(int32_t cycle) {
    // The bottom of -2 is not what the bores use: depth comes from kDepthBelow, 0.75 below each
    // hole's geometry. With the tool radius of 0.1 the tool centre runs at 0.8 / 2 - 0.1 = 0.3.
    trOpInfo info = MillInfo(0);
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -2.0);
    info.set(OpInfoHole::kDepthBelow, -0.75);
    info.set(OpInfoDrill::kBoreHoleDiameter, 0.8);
    info.set(OpInfoDrill::kBoreZStep, 0.25);
    info.set(OpInfoDrill::kBoreRapidLinks, uint8_t(1));
    return info;
  }
  static int CountType(const std::vector<CFeature>& fs, int32_t type) {
    int n = 0;
    for (const CFeature& f : fs) n += f.type == type ? 1 : 0;
    return n;
  }
};

TEST_F(BoringOp, EqualHolesShareOneBoreOverAPatternOfTheirPoints) {
  const GeoRef a = Point({1, 0, 0}), b = Point({2, 0, 0}), c = Point({3, 1, 0});
  for (const GeoRef& r : {a, b, c}) Select(r);
  MakeProcess(1, Process(13));
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 3u);
  EXPECT_EQ(pattern[2].start().x, 3.0);
  EXPECT_EQ(pattern[2].start().y, 1.0);
  EXPECT_EQ(pattern[2].start().z, 0.0);
  // ref() is not a const member, hence the cast. Each pattern point has to lead back to the
  // geometry its hole came from.
  EXPECT_EQ(*const_cast<CFeature&>(pattern[1]).ref(), b);
  // One bore about the origin, its first level at the hole top less the equal step.
  const auto bore = OpPath(op, kOpPathToolpath);
  // One circle stands for three holes of three levels each: the pattern places the bore at each
  // hole, and the level count in the record tells how often it is repeated in Z.
  ASSERT_EQ(CountType(bore, kFeatCircle), 1);
  for (const CFeature& f : bore)
    if (f.type == kFeatCircle) {
      EXPECT_NEAR(Circ(f).radius, 0.3, 1e-12);
      EXPECT_NEAR(f.start().z, -0.25, 1e-12);
      EXPECT_EQ(double(Circ(f).centre[0]), 0.0);
    }
  trOpInfo info{};
  GetOpInfo(&info, op);
  EXPECT_EQ(info.get(OpInfoDrill::kBoreZLevels), 3);  // depth 0.75 in steps of 0.25
  EXPECT_EQ(info.get(OpInfoBore::kStepByHole), 0);
  EXPECT_EQ(info.get(OpInfoMill::kTopZ), 0.0);  // the record's levels are restored
  EXPECT_EQ(info.get(OpInfoMill::kBottomZ), -2.0);
  EXPECT_EQ(OpPath(op, kOpPathSecond).size(), 3u);  // the positions, rebuilt from the pattern
}

TEST_F(BoringOp, AnUnequalHoleMakesThePathHoleByHoleWithRapidLinks) {
  for (TPt3d p : {TPt3d{1, 0, 0}, TPt3d{2, 0, 0}, TPt3d{3, 0, 0}, TPt3d{4, 0, -0.1}})
    Select(Point(p));
  MakeProcess(1, Process(13));
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  // The moves of this toolpath already lie at the real holes, so the pattern shrinks to a single
  // point at the origin and shifts nothing.
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0].start().x, 0.0);
  const auto path = OpPath(op, kOpPathToolpath);
  const auto moves = Moves(path);
  // Three levels of 0.25 for each hole 0.75 deep, four for the one 0.85 deep; every move joins
  // the one before.
  EXPECT_EQ(CountType(path, kFeatCircle), 13);
  for (size_t i = 1; i < moves.size(); ++i)
    EXPECT_LT(Dist(moves[i - 1].end(), moves[i].start()), 1e-9) << i;
  std::vector<double> centres;
  // Notes a centre when it differs from the one before. The list 1, 2, 3, 4 therefore shows that a
  // hole is cut through all its levels before the next begins; going level by level would repeat
  // the centres.
  for (const CFeature& f : moves)
    if (f.type == kFeatCircle && (centres.empty() || centres.back() != Circ(f).centre[0]))
      centres.push_back(double(Circ(f).centre[0]));
  EXPECT_EQ(centres, (std::vector<double>{1, 2, 3, 4}));
  trOpInfo info{};
  GetOpInfo(&info, op);
  EXPECT_EQ(info.get(OpInfoBore::kStepByHole), 1);
  // The levels are written out in the path itself, so the record must ask for one pass; a count of
  // 3 would repeat the finished holes.
  EXPECT_EQ(info.get(OpInfoDrill::kBoreZLevels), 1);
}

TEST_F(BoringOp, ABoreThatCannotBeMadeLeavesTheOperationWithoutAToolpath) {
  Select(Point({1, 0, 0}));
  MakeProcess(1, Process(13));
  // 0.4 is half the hole diameter of 0.8, which leaves the tool centre a circle of radius 0.
  gBoreToolRadius = 0.4;  // the tool fills the hole
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  ASSERT_GT(op, 0);
  // The operation is still created with a valid index; status 1 and the empty paths tell that it
  // has no toolpath.
  EXPECT_EQ(GetOpStatus(op), 1);
  EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty());
  EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  KillOp(op);

  // The silent flag holds back the message only: the status has to be 1 as before.
  qvi_SetSilent(1);
  OSKClearMessageBoxLog();
  const int16_t quiet = CreateDrillOp(1, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetOpStatus(quiet), 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(BoringOp, NoHoleLeavesStatusOne) {
  // Only the line is selected. Its end points exist in the part but are not in the selection, so
  // the hole list is empty.
  Select(Line(Point({0, 0, 0}), Point({1, 0, 0})));
  MakeProcess(1, Process(12));
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 1);
  EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty());
}

TEST_F(BoringOp, TheHoleLoopMakesTheBoreAndItSurvivesSaveAndReopen) {
  for (TPt3d p : {TPt3d{1, 0, 0}, TPt3d{2, 0, 0}, TPt3d{3, 0, 0}}) Select(Point(p));
  MakeProcess(1, Process(13));
  std::vector<int16_t> result;
  CreateHoleOps(result);
  // Three equal holes make one operation with a pattern, not one operation per hole.
  ASSERT_EQ(result.size(), 1u);
  const int16_t op = result[0];
  const auto bore = OpPath(op, kOpPathToolpath);
  const auto positions = OpPath(op, kOpPathSecond);
  ASSERT_EQ(positions.size(), 3u);
  SaveAndReopen();
  // A fatal assertion inside the helper returns from the helper alone, so the test has to stop
  // itself before it uses a part that did not reopen.
  if (HasFatalFailure()) return;
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto after = OpPath(op, kOpPathToolpath);
  ASSERT_EQ(after.size(), bore.size());
  for (size_t i = 0; i < bore.size(); ++i) {
    EXPECT_EQ(int32_t(after[i].type), int32_t(bore[i].type)) << i;
    // The distance must be exactly 0: coordinates come back from the file without rounding.
    EXPECT_EQ(Dist(after[i].end(), bore[i].end()), 0.0) << i;
  }
  EXPECT_EQ(OpPath(op, kOpPathSecond).size(), 3u);
  EXPECT_EQ(OpPath(op, kOpPathPatternSource).size(), 3u);
}

}  // namespace
