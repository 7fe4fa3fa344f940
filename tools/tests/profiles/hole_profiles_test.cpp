/*
 * Checks the outlines that hole-making tools draw into an open path, with the tool's axis along X
 * and its tip at X = 0. Most tests build a tool with its default sizes, call CreateProfile and
 * compare the elements corner by corner, including the marks that tell cutting edges from the
 * rest. The loops run clockwise, which LoopDirection reports as 0. A second variant in the same
 * test gets a path of its own, because the fixture's already holds the first outline.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "tools/kinds/hole_tools.h"
#include "tools/tests/profiles/profile_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class HoleOutline : public OutlineTest {};

// One corner of an expected outline, together with the mark of the line leading to it.
struct Pt {
  double x, y;
  int32_t mark;  // of the element ending here
};

// Compares the start of the first element only; after that each element is checked by its end,
// type and mark. The count must match first, since the loop indexes both lists together.
void ExpectOutline(CPath& path, const std::vector<Pt>& pts, TPt3d start) {
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), pts.size());
  EXPECT_NEAR(els[0].start().x, start.x, 1e-12);
  EXPECT_NEAR(els[0].start().y, start.y, 1e-12);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(int32_t(els[i].type), int32_t(kFeatLine)) << i;
    EXPECT_NEAR(els[i].end().x, pts[i].x, 1e-12) << i;
    EXPECT_NEAR(els[i].end().y, pts[i].y, 1e-12) << i;
    EXPECT_EQ(ProfileMark(els[i]), pts[i].mark) << i;
  }
}

TEST_F(HoleOutline, ADrillIsAConeOnASideWithItsEdgesMarked) {
  QV_Drill d;  // R 0.5, FL 1.0, 118 degrees
  d.CreateProfile(path);
  // Half of the 118 degree tip is 59, so the cone reaches radius 0.5 at X = 0.5 / tan 59°, about
  // 0.3004.
  const double f = 0.5 / std::tan(59 * kDeg);
  ExpectOutline(path,
                {{f, 0.5, kLeadingEdgeMark}, {1, 0.5, 0}, {1, -0.5, 0}, {f, -0.5, 0},
                 {0, 0, kTrailingEdgeMark}},
                TPt3d{0, 0, 0});
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(HoleOutline, ADrillWithA180DegreeTipHasVerticalConeEdges) {
  QV_Drill d;
  d.SetTipAngle(180);
  d.CreateProfile(path);
  // Half the angle is now 90 degrees and the cone has no length: its edges stand upright at X = 0
  // but keep their marks.
  ExpectOutline(path,
                {{0, 0.5, kLeadingEdgeMark}, {1, 0.5, 0}, {1, -0.5, 0}, {0, -0.5, 0},
                 {0, 0, kTrailingEdgeMark}},
                TPt3d{0, 0, 0});
}

TEST_F(HoleOutline, ACountersinkStartsWithItsMarkedTipFlat) {
  QV_CounterSink cs;  // tip radius 0.25 over taper 0.25 at 90 degrees
  cs.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_GE(els.size(), 2u);
  EXPECT_EQ(ProfileMark(els[0]), kTipFlatMark);
  EXPECT_NEAR(els[0].start().y, -0.25, 1e-12);
  EXPECT_NEAR(els[0].end().y, 0.25, 1e-12);
  // At 90 degrees the radius grows as fast as X, so the 0.25 taper ends at X = 0.25.
  EXPECT_NEAR(els[1].end().x, 0.25, 1e-12);
  EXPECT_EQ(CountMark(path, kTipFlatMark), 1);
  EXPECT_EQ(CountMark(path, kLeadingEdgeMark), 1);
  EXPECT_EQ(CountMark(path, kTrailingEdgeMark), 1);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(HoleOutline, ACentreDrillStepsFromPilotToShoulder) {
  QV_CenterDrill cd;
  cd.CreateProfile(path);
  const double o = 0.5 / std::tan(59 * kDeg);
  // The cone ends at about 0.3004 and the pilot at 0.8004; the step then climbs 0.05 over 0.05,
  // and the outline closes straight down from the shoulder.
  ExpectOutline(path,
                {{o, 0.5, kLeadingEdgeMark}, {o + 0.5, 0.5, 0}, {o + 0.55, 0.55, 0},
                 {o + 0.55, -0.55, 0}, {o + 0.5, -0.5, 0}, {o, -0.5, 0}, {0, 0, kTrailingEdgeMark}},
                TPt3d{0, 0, 0});
  // Without a step the pilot runs to the flute length.
  CPath flat;
  ASSERT_TRUE(flat.open(2, -1));
  // A shoulder as wide as the 0.5 pilot leaves nothing to step up to.
  cd.SetShoulderRad(0.5);
  cd.CreateProfile(flat);
  ExpectChain(flat, true);
  EXPECT_NEAR(MaxCoord(flat, 0), cd.GetFluteLen(true), 1e-12);
  flat.close();
}

TEST_F(HoleOutline, ATapWithANonCuttingLeadStartsNarrower) {
  // 180 degrees: no cone, and the radius at the tip is 0, so the lead edges shrink to points
  // and are left out.
  QV_Tap tap;
  tap.CreateProfile(path);
  ExpectOutline(path, {{0, 0.5, 0}, {1, 0.5, 0}, {1, -0.5, 0}, {0, -0.5, 0}, {0, 0, 0}},
                TPt3d{0, 0, 0});
  // A lead as wide as the flutes gives the plain cone outline with its marks.
  CPath plain;
  ASSERT_TRUE(plain.open(2, -1));
  tap.SetTipAngle(90);
  tap.SetNonCuttingLen(0.5);
  tap.CreateProfile(plain);
  ExpectOutline(plain,
                {{0.5, 0.5, kLeadingEdgeMark}, {1, 0.5, 0}, {1, -0.5, 0}, {0.5, -0.5, 0},
                 {0, 0, kTrailingEdgeMark}},
                TPt3d{0, 0, 0});
  plain.close();
  CPath lead;
  ASSERT_TRUE(lead.open(2, -1));
  tap.SetTipAngle(90);
  tap.SetNonCuttingLen(0.2);
  tap.CreateProfile(lead);
  // At 90 degrees a lead of 0.2 reaches radius 0.2. The rest of the cone up to 0.5 lies on the
  // same slope but stays a separate, unmarked line, so the marks cover the lead alone.
  ExpectOutline(lead,
                {{0.2, 0.2, kLeadingEdgeMark}, {0.5, 0.5, 0}, {1, 0.5, 0}, {1, -0.5, 0},
                 {0.5, -0.5, 0}, {0.2, -0.2, 0}, {0, 0, kTrailingEdgeMark}},
                TPt3d{0, 0, 0});
  EXPECT_EQ(LoopDirection(lead), 0);
  lead.close();
}

TEST_F(HoleOutline, BoresAndReamersAreRectangles) {
  QV_Bore bore;  // radius 0.5, flute length 1.0
  bore.CreateProfile(path);
  ExpectOutline(path, {{0, 0.5, -1}, {1, 0.5, -1}, {1, -0.5, -1}, {0, -0.5, -1}}, TPt3d{0, -0.5, 0});
  CPath reamer;
  ASSERT_TRUE(reamer.open(2, -1));
  QV_Reamer r;
  r.SetOptions(true);
  r.SetDraftAngle(5);
  r.CreateProfile(reamer);
  // The draft angle leaves no trace in the outline: the corners equal those of the bore.
  ExpectOutline(reamer, {{0, 0.5, -1}, {1, 0.5, -1}, {1, -0.5, -1}, {0, -0.5, -1}},
                TPt3d{0, -0.5, 0});
  EXPECT_EQ(LoopDirection(reamer), 0);
  reamer.close();
}

TEST_F(HoleOutline, ABackBoreShankRunsOverTheWholeBar) {
  QV_BackBore back;  // non-cutting 0, length 2, cutting 1
  back.CreateShankProfile(path);
  // The bar's end is the sum 0 + 2 + 1, whereas the drill's shank below ends at 1.
  EXPECT_NEAR(MaxCoord(path, 0), 3.0, 1e-12);
  CPath plain;
  ASSERT_TRUE(plain.open(2, -1));
  QV_Drill d;
  d.CreateShankProfile(plain);
  EXPECT_NEAR(MaxCoord(plain, 0), 1.0, 1e-12);
  plain.close();
}

}  // namespace
}  // namespace tooltest
