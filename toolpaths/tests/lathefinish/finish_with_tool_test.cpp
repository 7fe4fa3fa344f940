// The finish region of a real turning insert and the passes written along it: the contour offset
// by the nose stays clear of the part by the nose radius and the allowance, the contour's ends run
// out as boundary features, and every stroke, compensation and stock cut that opens is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "pathdata/leads/lead_settings.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/shapeops/contour_ends.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathefinish/finish_pass_checks.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace finishtest;
using namespace lathetest;

namespace {

// The feeds inside the strokes (between their start and end codes), arcs in 32 steps: what the
// stock recorder must have taken as cut.
OutlineMoves StrokeFeeds(CPath& p) {
  OutlineMoves moves;
  bool inStroke = false;
  for (const CFeature& f : All(p)) {
    if (f.type == kFeatCTool && f.u.ctool.code == StrokeStartCT) inStroke = true;
    if (f.type == kFeatCTool && f.u.ctool.code == StrokeEndCT) inStroke = false;
    if (!inStroke || !IsCut(f)) continue;
    const int steps = f.type == kFeatCircle ? 32 : 1;
    for (int k = 0; k < steps; ++k)
      moves.emplace_back(f.point_at(double(k) / steps), f.point_at(double(k + 1) / steps));
  }
  return moves;
}

// The area the outline sweeps along the moves that the cut region does not hold.
double SweptNotCut(const OutlineRing& outline, const OutlineMoves& moves, CPathRgn& cut,
                   double& swept) {
  const OutlineSweep m = CompareOutlineSweep(outline, moves, RegionOutlines(cut, 360));
  swept = m.oracle;
  return m.oracle - (m.oracle + m.measured - m.difference) / 2;
}

class FinishWithTool : public LatheOpsTest {
 protected:
  // The shaft of the operation tests turned towards the chuck, the tool above it on the right
  // of travel.
  trOpInfo Record(double allowance) {
    trOpInfo rec = LatheInfo(0);
    rec.set(OpInfoCommon::kToolSide, uint8_t(1));
    rec.set(OpInfoField<double>{451}, allowance);
    return rec;
  }
  void Prepare(const trOpInfo& rec, CPathRgn& finish,
               const std::vector<CFeature>& profile = SteppedProfile()) {
    CPath contour;
    ASSERT_TRUE(contour.open(2, -1));
    for (const CFeature& f : profile) contour.append(f);
    PrepareFinishRegion(contour, 1, kInsert, 1, rec, finish, nullptr, nullptr);
    contour.close();
  }
  // How far the insert reaches below its nose centre. The test diamond is held square, its nose
  // along the axis, so its trailing lower corner hangs below the nose: that corner, not the nose,
  // is what comes down onto a diameter.
  static double Depth() {
    const OutlineRing outline = PlacedInsertOutline(kInsert);
    double low = 0;
    for (const TPt3d& p : outline) low = std::min(low, p.y);
    return -low;
  }
};

TEST_F(FinishWithTool, TheFinishContourKeepsTheNoseAndTheAllowanceOffThePart) {
  const double r = GetLTlTipRad(kInsert);
  ASSERT_GT(r, 0);
  for (double a : {0.0, 0.5}) {
    SCOPED_TRACE(a);
    CPathRgn finish(1, 0);
    Prepare(Record(a), finish);
    ASSERT_EQ(finish.shape_count(), 1);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    std::vector<CFeature> contour;
    for (const CFeature& f : ShapeOf(finish, 0))
      if (IsPathMotionType(f.type) && !IsFinishBoundaryFeature(f)) contour.push_back(f);
    ASSERT_FALSE(contour.empty());
    const double gap = ClosestApproach(contour, SteppedProfile());
    EXPECT_GT(gap, r + a - xAccuracy);
    // Both diameters are followed with the insert's lowest point at the allowance: the nose
    // centre stands the insert's depth plus the allowance above them.
    const double depth = Depth();
    ASSERT_GT(depth, r + 1);
    for (double y : {8.0, 12.0}) {
      bool found = false;
      for (const CFeature& f : contour)
        found |= f.type == kFeatLine && std::fabs(f.start().y - (y + depth + a)) < 1e-3 &&
                 std::fabs(f.end().y - (y + depth + a)) < 1e-3;
      EXPECT_TRUE(found) << "diameter " << y;
    }
  }
}

// Without the contour's ends run out, the open profile was taken as a closed shape: the region
// then held the chord between its ends and lay across the part.
TEST_F(FinishWithTool, TheRegionLiesOnTheToolSideOfTheProfile) {
  CPathRgn finish(1, 0);
  Prepare(Record(0), finish);
  ASSERT_EQ(finish.shape_count(), 1);
  const CBox3d box = finish.bbox();
  const double r = GetLTlTipRad(kInsert);
  // Beyond the face the contour runs out down the insert's lower edge, turned away from the tool,
  // as far as the spindle axis: the region reaches down to where the insert's lowest point rides
  // on the axis, and no lower.
  EXPECT_NEAR(box.min.y, Depth(), 1e-3);
  // Cut to the grown stock box above, and far beyond the profile's ends along the axis.
  EXPECT_GT(box.max.y, 15 + 500);
  EXPECT_LT(box.min.x, -40 - 100);
  EXPECT_GT(box.max.x, 0 + 100);
  // The run-outs are boundary features: the only contour features lie over the profile, within
  // the nose radius of its ends.
  for (const CFeature& f : ShapeOf(finish, 0)) {
    if (!IsPathMotionType(f.type) || IsFinishBoundaryFeature(f)) continue;
    EXPECT_GE(std::min(f.start().x, f.end().x), -40 - r - 1e-6);
    EXPECT_LE(std::max(f.start().x, f.end().x), r + 1e-6);
  }
}

TEST_F(FinishWithTool, BothWritersCloseEveryStrokeAndCompensationAndStayClear) {
  const double r = GetLTlTipRad(kInsert);
  for (bool oneWay : {false, true}) {
    SCOPED_TRACE(oneWay ? "one direction" : "with leads");
    CPathRgn finish(1, 0);
    const trOpInfo rec = Record(0.25);
    Prepare(rec, finish);
    ASSERT_EQ(finish.shape_count(), 1);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    ASSERT_TRUE(WriteFinish(finish, kInsert, rec, oneWay, true, out));
    ExpectBalanced(out, {StrokeStartCT}, {StrokeEndCT});
    // Compensation on, or reversed for a stroke cut against the contour, then off.
    ExpectBalanced(out, {CRCOnCT, 12}, {CRCOffCT});
    std::vector<CFeature> cuts;
    for (const CFeature& f : All(out))
      if (IsCut(f)) cuts.push_back(f);
    ASSERT_FALSE(cuts.empty());
    EXPECT_GT(ClosestApproach(cuts, SteppedProfile()), r + 0.25 - xAccuracy);
    out.close();
  }
}

// Lead sizes on a contour record put the entry lead before the contour and the exit lead after
// it; byte 438 keeps them off. The contour's ends are not run out here (holder switch set, every
// extension switch off), so the leads meet the contour itself.
TEST_F(FinishWithTool, LeadSizesAddLeadsAtTheContoursEnds) {
  auto& hooks = PocketEngineHooks::Get();
  const auto saved = hooks.leadSettings;
  hooks.leadSettings = [](const trOpInfo&, LeadSettings& out) {
    out = LeadSettings{};
    out.entry.extension = 3;
    out.exit.extension = 2;
    return true;
  };
  double low[2], high[2];
  for (uint8_t off : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(off));
    trOpInfo rec = Record(0);
    rec.set(OpInfoField<uint8_t>{438}, off);
    rec.set(OpInfoField<uint8_t>{720}, uint8_t(1));
    for (int k = 532; k <= 535; ++k) rec.set(OpInfoField<uint8_t>{k}, uint8_t(1));
    CPathRgn finish(1, 0);
    Prepare(rec, finish);
    ASSERT_EQ(finish.shape_count(), 1);
    // The contour lines where the insert keeps off the profile, and what lies level with them
    // beyond it.
    low[off] = 1e300;
    high[off] = -1e300;
    for (const CFeature& f : ShapeOf(finish, 0)) {
      if (!IsPathMotionType(f.type) || IsFinishBoundaryFeature(f)) continue;
      for (const TPt3d& p : {f.start(), f.end()}) {
        low[off] = std::min(low[off], p.x);
        high[off] = std::max(high[off], p.x);
      }
    }
  }
  hooks.leadSettings = saved;
  // Without leads the contour spans the profile's 40 along the axis (where the insert's body, not
  // its nose, sets the ends, shifted together); the leads run 3 before its start and 2 past its
  // end.
  EXPECT_NEAR(high[1] - low[1], 40.0, 1e-6);
  EXPECT_NEAR(high[0] - high[1], 3.0, 1e-6);
  EXPECT_NEAR(low[1] - low[0], 2.0, 1e-6);
}

// With its own allowance the region is cut to the tool's in-process stock, and the allowance
// region is that region shrunk by the allowance: where it stops is never a contour to cut along.
TEST_F(FinishWithTool, TheAllowanceRegionIsAllBoundary) {
  CPathRgn bar(1, 0);
  AddRect(bar, -60, 0, 5, 30);
  SetLatheStockToolRgn(kInsert, 1, false, bar);
  trOpInfo rec = Record(0);
  rec.set(OpInfoField<uint8_t>{522}, uint8_t(1));
  rec.set(OpInfoField<double>{524}, 0.5);
  CPath contour;
  ASSERT_TRUE(contour.open(2, -1));
  for (const CFeature& f : SteppedProfile()) contour.append(f);
  CPathRgn finish(1, 0), allowance(1, 0);
  PrepareFinishRegion(contour, 1, kInsert, 1, rec, finish, &allowance, nullptr);
  contour.close();
  ASSERT_GT(finish.shape_count(), 0);
  ASSERT_GT(allowance.shape_count(), 0);
  int motion = 0;
  for (int32_t s = 0; s < allowance.shape_count(); ++s)
    for (const CFeature& f : ShapeOf(allowance, s)) {
      if (!IsPathMotionType(f.type)) continue;
      ++motion;
      EXPECT_TRUE(IsFinishBoundaryFeature(f)) << f.start().x << "," << f.start().y;
    }
  EXPECT_GT(motion, 0);
  ClearLatheStockToolRgn();
}

// The shaft with a groove 12 wide and 2 deep in its smaller diameter, finished from the bar through
// the in-process stock by both writers with an insert that reaches the groove's floor (its body,
// trailing along the axis, must clear the groove's near wall, so the floor is wider than it):
// every stroke, compensation and stock cut that opens is closed, no cut comes nearer the profile
// than the nose and the allowance, and the stock loses what the insert swept along the recorded
// cuts, measured with the insert's whole outline.
TEST_F(FinishWithTool, AGroovedShaftFinishedFromTheBarClosesEveryCutAndTakesWhatItCut) {
  SmallInsert(kInsert, 1.0 / 25.4);  // the tool's sizes are in inches: a 1 mm nose
  HoldInsertForTurning();
  SetLatheClearanceSettings({true, 0.3});
  const std::vector<CFeature> grooved = {
      L({0, 8, 0}, {-6, 8, 0}),    L({-6, 8, 0}, {-6, 6, 0}),    L({-6, 6, 0}, {-18, 6, 0}),
      L({-18, 6, 0}, {-18, 8, 0}), L({-18, 8, 0}, {-24, 8, 0}),  L({-24, 8, 0}, {-24, 12, 0}),
      L({-24, 12, 0}, {-40, 12, 0})};
  const double r = GetLTlTipRad(kInsert), a = 0.25;
  const OutlineRing outline = OperationOutline(kInsert, Record(a), 64);
  ASSERT_GT(outline.size(), 8u);
  for (bool oneWay : {false, true}) {
    SCOPED_TRACE(oneWay ? "one direction" : "with leads");
    trOpInfo rec = Record(a);
    rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    CPathRgn bar(1, 0);
    AddRect(bar, -60, 0, 5, 15);
    ASSERT_TRUE(BeginLatheStockOp(kInsert, rec, bar));
    CPathRgn finish(1, 0);
    Prepare(rec, finish, grooved);
    ASSERT_EQ(finish.shape_count(), 1);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    ASSERT_TRUE(WriteFinish(finish, kInsert, rec, oneWay, false, out));
    ExpectBalanced(out, {StrokeStartCT}, {StrokeEndCT});
    ExpectBalanced(out, {CRCOnCT, 12}, {CRCOffCT});
    EXPECT_FALSE(LatheStock().cut_path.is_open());
    // Every feed inside a stroke is recorded as cut (so are the feed-in and exit leads; the links
    // between strokes and the feed-out are not).
    std::vector<CFeature> cuts;
    for (const CFeature& f : All(out))
      if (IsCut(f)) cuts.push_back(f);
    const OutlineMoves recorded = StrokeFeeds(out);
    ASSERT_FALSE(cuts.empty());
    EXPECT_GT(ClosestApproach(cuts, grooved), r + a - xAccuracy);
    // The groove's floor is cut: the nose comes down to it.
    double lowest = 1e300;
    for (const CFeature& f : cuts) lowest = std::min({lowest, f.start().y, f.end().y});
    EXPECT_NEAR(lowest, 6 + r + a, 1e-3);
    CPathRgn& cut = GetLatheCutRgn();
    ASSERT_GT(cut.shape_count(), 0);
    // The stock lost all the outline swept along the strokes' feeds, by either writer.
    double swept = 0;
    const double notLost = SweptNotCut(outline, recorded, cut, swept);
    EXPECT_GT(swept, 10.0);
    EXPECT_LT(notLost, 1e-3 * swept) << "of " << swept;
    out.close();
    ClearLatheCutRgn();
    ClearLatheStockToolRgn();
  }
  SetLatheClearanceSettings({false, 0});
}

// A groove finished in one direction: the stroke down its near wall is cut with the contour, the
// stroke along its floor and up its far wall against it. Where the second stroke's sweep meets
// the first's, their nose arcs share a stretch of one circle round the groove's corner and a flank
// leaves that circle along its tangent, a hair inside it: the union counted only one of the two
// near-tangent crossings, failed, and the cut region kept only the stroke before.
TEST_F(FinishWithTool, AStrokeCutAgainstTheContourOutOfAGrooveIsAllTakenFromTheStock) {
  SmallInsert(kInsert, 1.0 / 25.4);
  HoldInsertForTurning();
  SetLatheClearanceSettings({true, 0.3});
  const std::vector<CFeature> groove = {L({0, 8, 0}, {-6, 8, 0}), L({-6, 8, 0}, {-6, 6, 0}),
                                        L({-6, 6, 0}, {-18, 6, 0}), L({-18, 6, 0}, {-18, 8, 0}),
                                        L({-18, 8, 0}, {-24, 8, 0})};
  trOpInfo rec = Record(0.25);
  const OutlineRing outline = OperationOutline(kInsert, rec, 64);
  rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
  CPathRgn bar(1, 0);
  AddRect(bar, -40, 0, 5, 11);
  ASSERT_TRUE(BeginLatheStockOp(kInsert, rec, bar));
  CPathRgn finish(1, 0);
  Prepare(rec, finish, groove);
  ASSERT_EQ(finish.shape_count(), 1);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  ASSERT_TRUE(WriteFinish(finish, kInsert, rec, true, false, out));
  int strokes = 0, reversed = 0;
  for (const CFeature& f : All(out)) {
    if (f.type != kFeatCTool) continue;
    strokes += f.u.ctool.code == StrokeStartCT;
    reversed += f.u.ctool.code == 12;
  }
  EXPECT_GE(strokes, 2);
  EXPECT_GE(reversed, 1);
  double swept = 0;
  const double notLost = SweptNotCut(outline, StrokeFeeds(out), GetLatheCutRgn(), swept);
  EXPECT_GT(swept, 10.0);
  EXPECT_LT(notLost, 1e-3 * swept) << "of " << swept;
  out.close();
  ClearLatheCutRgn();
  ClearLatheStockToolRgn();
  SetLatheClearanceSettings({false, 0});
}

}  // namespace
