// Lathe threading and drilling: pass offsets, the moves of a thread of several starts, the drill
// cycles and the custom cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/plugin_registries.h"
#include "toolpaths/lathe/lathe_passes.h"
#include "toolpaths/lathe/lathe_thread.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
namespace T = OpInfoLatheThread;
namespace D = OpInfoLatheDrill;
using roughtest::Fmt;

// "T" thread, "A" arc thread, "L" line, "R" rapid, "S"/"E" stroke marks.
std::vector<std::string> Moves(CPath& p) {
  // Turns the path into one string per element, in path order, so a test can compare a whole
  // toolpath with a written list and a missing, extra or reordered move shows up in the failure
  // text.
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    if (f.type == kFeatCTool) {
      // An unexpected tool code still yields an entry, "?", so it breaks the comparison instead of
      // passing unseen; unlisted motion types get "? " in the same way.
      out.push_back(f.u.ctool.code == StrokeStartCT ? "S" : f.u.ctool.code == StrokeEndCT ? "E" : "?");
      continue;
    }
    const char* k = f.type == kFeatThread ? "T " : f.type == kFeatArcThread ? "A " :
                    f.type == kFeatLine ? "L " : f.type == kFeatRapid ? "R " : "? ";
    const TPt3d a = f.start(), b = f.end();
    out.push_back(std::string(k) + Fmt(a.x) + "," + Fmt(a.y) + ">" + Fmt(b.x) + "," + Fmt(b.y));
  }
  return out;
}

// Holds one operation info and two open paths: path_ receives the toolpath, geometry_ is the
// profile for the tests that thread along a shape. Both are closed before the base class tears
// down.
class LatheThreadTest : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    // Kind 2 is threading here; the drill test switches the same info to 3.
    info_.setKind(2);
    ASSERT_TRUE(path_.open(2, -1));
    ASSERT_TRUE(geometry_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    geometry_.close();
    RoughTest::TearDown();
  }
  // Equal passes: depth 0.05 with cut 0.01 gives five, the last with nothing left to cut.
  void ConstDepth(double depth, double cut) {
    info_.set(T::kDepthMode, 2);
    info_.set(T::kDepth, depth);
    info_.set(T::kDepthOfCut, cut);
  }
  CPath path_;
  CPath geometry_;
};

struct OffsetCase {
  const char* name;
  int32_t mode;
  int32_t inside;
  double depth, cut;
  double finish;  // 0: no finish pass
  double angle;
  bool alternate;
  bool useRef;
  int32_t type;
  // The height still left above the thread surface at each pass, first to last; negative for an
  // inside thread, whose passes approach from below.
  std::vector<double> y;
  std::vector<double> x;  // empty: all 0
};

TEST_F(LatheThreadTest, PassOffsetsFollowModeFinishAndInfeed) {
  // The second tangent is for form 14, whose expected shifts use 15 degrees in place of the 29 set
  // as infeed angle and ignore the alternating flag.
  const double t29 = std::tan(29 * M_PI / 180), t15 = std::tan(15 * M_PI / 180);
  // The depth is divided evenly, not cut at the nominal step with a remainder: 0.0305 / 0.01 =
  // 3.05 gives three passes, 0.032 / 0.01 = 3.2 gives four of 0.008. A finish pass is taken off
  // first: 0.05 - 0.005 = 0.045 goes in five passes of 0.009, then the finish to 0. With constant
  // area, pass n stands at 0.02 times the root of n, so the fourth reaches 0.04. Alternating
  // flanks shift every second pass by one cut's 0.01 times the tangent, not by what is left.
  const std::vector<OffsetCase> cases = {
      {"constant depth", 2, 0, 0.05, 0.01, 0, 0, false, false, 0, {0.04, 0.03, 0.02, 0.01, 0}, {}},
      {"inside thread", 2, 1, 0.05, 0.01, 0, 0, false, false, 0, {-0.04, -0.03, -0.02, -0.01, 0}, {}},
      {"fraction 0.05 rounds down", 2, 0, 0.0305, 0.01, 0, 0, false, false, 0,
       {0.0305 - 0.0305 / 3, 0.0305 - 2 * 0.0305 / 3, 0}, {}},
      {"fraction 0.2 rounds up", 2, 0, 0.032, 0.01, 0, 0, false, false, 0,
       {0.024, 0.016, 0.008, 0}, {}},
      {"cut below tolerance", 2, 0, 0.05, 0.00001, 0, 0, false, false, 0, {0}, {}},
      {"one pass mode", 1, 0, 0.05, 0.01, 0, 0, false, false, 0, {0}, {}},
      {"finish pass", 2, 0, 0.05, 0.01, 0.005, 0, false, false, 0,
       {0.041, 0.032, 0.023, 0.014, 0.005, 0}, {}},
      {"constant area", 3, 0, 0.04, 0.02, 0, 0, false, false, 0,
       {0.04 - 0.02, 0.04 - 0.02 * std::sqrt(2.0), 0.04 - 0.02 * std::sqrt(3.0), 0}, {}},
      // Rough steps smaller than the finish depth before the finish pass are spread to one finish
      // depth each: 0.0227, 0.0155, 0.01 become 0.03, 0.02, 0.01.
      {"constant area with finish", 3, 0, 0.04, 0.02, 0.01, 0, false, false, 0,
       {0.03, 0.02, 0.01, 0}, {}},
      // Spread out to 0.024, 0.016, 0.008, the first two lie within one finish depth of the
      // thread surface (0.02) and are dropped.
      {"constant area, spread steps at the surface", 3, 0, 0.02, 0.008, 0.008, 0, false, false, 0,
       {0.008, 0}, {}},
      {"infeed 29", 2, 0, 0.05, 0.01, 0, 29, false, false, 0, {0.04, 0.03, 0.02, 0.01, 0},
       {0.04 * t29, 0.03 * t29, 0.02 * t29, 0.01 * t29, 0}},
      {"alternate flanks", 2, 0, 0.05, 0.01, 0, 29, true, false, 0, {0.04, 0.03, 0.02, 0.01, 0},
       {0, -0.01 * t29, 0, -0.01 * t29, 0}},
      {"reference angle of form 14", 2, 0, 0.05, 0.01, 0, 29, true, true, 14,
       {0.04, 0.03, 0.02, 0.01, 0}, {0.04 * t15, 0.03 * t15, 0.02 * t15, 0.01 * t15, 0}},
      {"reference angle of form 3", 2, 0, 0.05, 0.01, 0, 29, false, true, 3,
       {0.04, 0.03, 0.02, 0.01, 0}, {}},
  };
  // All cases write to the same info_, so each sets every field that any case varies, zeros
  // included; a field left out would keep the previous case's value.
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    info_.set(T::kDepthMode, c.mode);
    info_.set(T::kInside, c.inside);
    info_.set(T::kDepth, c.depth);
    info_.set(T::kDepthOfCut, c.cut);
    info_.set(T::kFinishPass, uint8_t(c.finish != 0));
    info_.set(T::kFinishDepth, c.finish);
    info_.set(T::kInfeedAngle, c.angle);
    info_.set(T::kAlternate, uint8_t(c.alternate));
    info_.set(T::kUseRefAngle, uint8_t(c.useRef));
    info_.set(T::kThreadType, c.type);
    std::vector<TPt3d> offsets;
    ASSERT_TRUE(CalcThreadPassOffsets(info_, offsets));
    // The sizes must agree before the loop, which indexes the expected values by the offsets'
    // count.
    ASSERT_EQ(offsets.size(), c.y.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_NEAR(offsets[i].y, c.y[i], 1e-9) << i;
      EXPECT_NEAR(offsets[i].x, c.x.empty() ? 0.0 : c.x[i], 1e-9) << i;
      EXPECT_EQ(offsets[i].z, 0.0);
    }
  }
}

TEST_F(LatheThreadTest, TooManyPassesAlertAndWriteNothing) {
  // 100 in cuts of 0.01 makes 10000 passes, which is refused, while the count 9999 at the end of
  // the test is still accepted.
  ConstDepth(100, 0.01);
  info_.set(T::kStarts, int16_t(1));
  info_.set(T::kEnd, -1.0);
  std::vector<TPt3d> offsets;
  EXPECT_FALSE(CalcThreadPassOffsets(info_, offsets));
  EXPECT_TRUE(offsets.empty());
  // The log is read before the toolpath call, so the single message belongs to the offset
  // calculation alone.
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("Too many steps in thread process - Check Machining Values"),
            std::string::npos);
  CreateLatheThreadToolpath(int16_t(tool_), info_, geometry_, path_);
  EXPECT_EQ(path_.count(), 0);
  EXPECT_TRUE(CheckThreadStepCount(9999));
}

// The first vector holds a signed length along the cut in x and the clearance in y. The length is
// multiplied by the cut's direction: -0.2 along -X becomes +0.2, ahead of the start.
TEST_F(LatheThreadTest, LeadVectorsSitAwayFromTheMaterial) {
  TPt3d v;
  // Outside thread cut towards -X: mirror 1 puts the clearance above, the lead-in before the start.
  ASSERT_TRUE(CalcThreadLeadVector(v, TPt3d{-0.2, 0.05, 0}, TPt3d{-1, 0, 0}, 1));
  EXPECT_NEAR(v.x, 0.2, 1e-12);
  EXPECT_NEAR(v.y, 0.05, 1e-12);
  // A positive length carries on in the direction of the cut, as a lead-out does: 0.1 along -X
  // becomes -0.1.
  ASSERT_TRUE(CalcThreadLeadVector(v, TPt3d{0.1, 0.05, 0}, TPt3d{-1, 0, 0}, 1));
  EXPECT_NEAR(v.x, -0.1, 1e-12);
  EXPECT_NEAR(v.y, 0.05, 1e-12);
  // Inside thread cut towards -X: the clearance goes below.
  ASSERT_TRUE(CalcThreadLeadVector(v, TPt3d{-0.2, 0.05, 0}, TPt3d{-1, 0, 0}, 0));
  EXPECT_NEAR(v.y, -0.05, 1e-12);
  // Across the axis there is no lead vector.
  EXPECT_FALSE(CalcThreadLeadVector(v, TPt3d{-0.2, 0.05, 0}, TPt3d{0, 1, 0}, 0));
}

// An outside straight thread of two starts with one spring pass, from 0 towards -1 on the minor
// radius 0.4 (tool centre 0.4 + nose), in two passes of 0.01.
TEST_F(LatheThreadTest, TwoStartsOnePitchApartAndSpringPassRepeatsTheLast) {
  // Two passes, at 0.41 and 0.4 plus the nose; the spring pass then runs at 0.4 again, which makes
  // three passes of two strokes each.
  ConstDepth(0.02, 0.01);
  info_.set(T::kMinor, 0.4);
  info_.set(T::kStart, 0.0);
  info_.set(T::kEnd, -1.0);
  info_.set(T::kPitch, 0.1);
  info_.set(T::kStarts, int16_t(2));
  info_.set(T::kSpringPasses, int16_t(1));
  info_.set(T::kLeadIn, 0.2);
  info_.set(T::kLeadInClear, 0.05);
  info_.set(T::kLeadOut, 0.1);
  info_.set(T::kLeadOutClear, 0.05);
  info_.set(T::kRetract, 0.6);
  CreateLatheThreadToolpath(int16_t(tool_), info_, geometry_, path_);
  const double n = lathetest::kInsertNose;
  // The lead-in begins and the lead-out ends 0.05 above the pass's line, so 0.4 gives 0.45 and
  // 0.41 gives 0.46, each plus the nose.
  const std::string r = Fmt(0.4 + n), r1 = Fmt(0.41 + n), in0 = Fmt(0.45 + n), in1 = Fmt(0.46 + n);
  const std::string lvl = Fmt(0.6 + n);
  // The moves of both starts of one pass. The second start leads in from 0.3, which is the lead-in
  // of 0.2 plus one pitch of 0.1, and both end at -1.1. Between strokes the tool goes up, along
  // and down, so it travels lengthwise only at the retract level.
  auto pass = [&](const std::string& y0, const std::string& yin, bool first) {
    std::vector<std::string> m;
    // Only a later pass has to come back from the previous lead-out's end; the first begins with
    // the plunge from the retract level.
    if (!first) m.push_back("R -1.1," + lvl + ">0.2," + lvl);
    m.insert(m.end(), {"R 0.2," + lvl + ">0.2," + yin, "S", "T 0.2," + yin + ">0," + y0,
                       "T 0," + y0 + ">-1," + y0, "T -1," + y0 + ">-1.1," + yin, "E",
                       "R -1.1," + yin + ">-1.1," + lvl, "R -1.1," + lvl + ">0.3," + lvl,
                       "R 0.3," + lvl + ">0.3," + yin, "S", "T 0.3," + yin + ">0.1," + y0,
                       // the run-up of one pitch and the profile are one straight thread move
                       "T 0.1," + y0 + ">-1," + y0, "T -1," + y0 + ">-1.1," + yin, "E"});
    return m;
  };
  std::vector<std::string> want;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> p = i == 0 ? pass(r1, in1, true) : pass(r, in0, false);
    want.insert(want.end(), p.begin(), p.end());
    // The retract starts at the height where the pass just cut led out, so it is in1 after the
    // first pass and in0 after the second. Nothing follows the last stroke: the path ends at its
    // end mark.
    if (i < 2) want.push_back("R -1.1," + (i == 0 ? in1 : in0) + ">-1.1," + lvl);
  }
  EXPECT_EQ(Moves(path_), want);
}

TEST_F(LatheThreadTest, GeometryModeFollowsTheShapeAsThreadMoves) {
  // A depth equal to the cut gives a single pass with nothing left, so the expected heights
  // contain the geometry offset and the nose only: 1 becomes 1.1 and 1.2 becomes 1.3, each plus
  // the nose.
  ConstDepth(0.01, 0.01);
  info_.set(T::kProfileSource, 1);
  info_.set(T::kGeometryOffset, 0.1);
  info_.set(T::kStarts, int16_t(1));
  info_.set(T::kPitch, 0.1);
  info_.set(T::kRetract, 2.0);
  // A slope then a straight: the profile is moved up by offset + nose and retyped.
  geometry_.append(lathetest::L(TPt3d{0, 1, 0}, TPt3d{-0.5, 1.2, 0}));
  geometry_.append(lathetest::L(TPt3d{-0.5, 1.2, 0}, TPt3d{-1, 1.2, 0}));
  CreateLatheThreadToolpath(int16_t(tool_), info_, geometry_, path_);
  const double n = lathetest::kInsertNose;
  // Without lead distances the zero-length lead moves vanish in the buffer.
  EXPECT_EQ(Moves(path_),
            (std::vector<std::string>{"R 0," + Fmt(2 + n) + ">0," + Fmt(1.1 + n), "S",
                                      "T 0," + Fmt(1.1 + n) + ">-0.5," + Fmt(1.3 + n),
                                      "T -0.5," + Fmt(1.3 + n) + ">-1," + Fmt(1.3 + n), "E"}));
}

TEST_F(LatheThreadTest, NoToolpathWithoutMotionOrAcrossTheAxis) {
  ConstDepth(0.01, 0.01);
  info_.set(T::kProfileSource, 1);
  info_.set(T::kStarts, int16_t(1));
  info_.set(T::kPitch, 0.1);
  CreateLatheThreadToolpath(int16_t(tool_), info_, geometry_, path_);  // empty geometry
  EXPECT_EQ(path_.count(), 0);
  // This is the direction for which CalcThreadLeadVector returns false. The path must still be
  // empty after both calls, as it is not cleared between them.
  geometry_.append(lathetest::L(TPt3d{0, 1, 0}, TPt3d{0, 2, 0}));  // a face: across the axis
  CreateLatheThreadToolpath(int16_t(tool_), info_, geometry_, path_);
  EXPECT_EQ(path_.count(), 0);
}

// The expected moves come from three positions: the first feed begins at start, the pecks are
// counted from top, and the hole ends at final.
struct DrillCase {
  const char* name;
  int32_t kind;
  double peck;
  std::vector<std::string> moves;
  double start = 0.3, top = 0.0, final = -0.25;
};

TEST_F(LatheThreadTest, DrillCyclesFeedAndRetractAlongTheAxis) {
  info_.setKind(3);
  info_.set(D::kRetractX, 0.5);
  info_.set(D::kReapproach, 0.02);
  info_.set(D::kChipBreak, 0.01);
  // Pecks of 0.1 from the top 0 reach -0.1 and -0.2, and the last is cut short at -0.25. Chip
  // breaking backs off 0.01, from -0.1 to -0.09; a full retract returns to 0.3 and then rapids to
  // 0.02 short of the depth reached, -0.08. The sign of the peck does not set the direction: -0.1
  // drills towards -X in one case and towards +X in another, following top and final.
  const std::vector<DrillCase> cases = {
      {"feed in, rapid out", 0, 0.1, {"S", "L 0.3,0>-0.25,0", "E", "R -0.25,0>0.5,0"}},
      {"tap: feed out", 2, 0.1, {"S", "L 0.3,0>-0.25,0", "E", "L -0.25,0>0.5,0"}},
      {"chip break", 5, 0.1,
       {"S", "L 0.3,0>-0.1,0", "R -0.1,0>-0.09,0", "L -0.09,0>-0.2,0", "R -0.2,0>-0.19,0",
        "L -0.19,0>-0.25,0", "E", "R -0.25,0>0.5,0"}},
      {"full retract", 4, -0.1,
       {"S", "L 0.3,0>-0.1,0", "R -0.1,0>0.3,0", "R 0.3,0>-0.08,0", "L -0.08,0>-0.2,0",
        "R -0.2,0>0.3,0", "R 0.3,0>-0.18,0", "L -0.18,0>-0.25,0", "E", "R -0.25,0>0.5,0"}},
      {"peck 0 drills in one feed", 5, 0, {"S", "L 0.3,0>-0.25,0", "E", "R -0.25,0>0.5,0"}},
      // A hole whose top lies below its final depth is pecked towards +X, backing off towards -X.
      {"chip break towards +X", 5, -0.1,
       {"S", "L -0.5,0>-0.15,0", "R -0.15,0>-0.16,0", "L -0.16,0>-0.05,0", "R -0.05,0>-0.06,0",
        "L -0.06,0>0,0", "E", "R 0,0>0.5,0"},
       -0.5, -0.25, 0.0},
  };
  for (const DrillCase& c : cases) {
    SCOPED_TRACE(c.name);
    info_.set(OpInfoLathe::kDrillCycle, c.kind);
    info_.set(D::kPeck, c.peck);
    info_.set(D::kStartX, c.start);
    info_.set(D::kPeckStartX, c.top);
    info_.set(D::kFinalX, c.final);
    // The cases share path_, so it is emptied for each one and Moves reads a single cycle.
    path_.clear();
    CreateLatheDrillToolpath(info_, path_);
    EXPECT_EQ(Moves(path_), c.moves);
  }
}

// The cycle is registered as a plain function pointer, which can carry no state, so the test
// passes its answer in and reads the arguments back through these globals.
CPath* gCustomPath = nullptr;
int32_t gCustomAnswer = 0;
int32_t gCustomOp = 0, gCustomFlag = 0;
int32_t CustomCycle(int32_t op, int32_t flag, CPath* path) {
  gCustomOp = op;
  gCustomFlag = flag;
  gCustomPath = path;
  CFeature f = lathetest::L(TPt3d{1, 0, 0}, TPt3d{-1, 0, 0});
  // The line is appended whatever the answer, so the test can tell whether a refused cycle's moves
  // are dropped.
  path->append(f);
  return gCustomAnswer;
}

TEST_F(LatheThreadTest, CustomDrillCycleComesFromThePlugIn) {
  ResetPluginRegistries();
  CreateCustomDrillToolpath(7, 14, path_);  // nobody registered the cycle
  EXPECT_EQ(path_.count(), 0);
  // The cast turns off the compiler's check of the signature, so CustomCycle's parameters must be
  // kept in step with the call by hand.
  ASSERT_EQ(qv_AddNamedCallback("cbCustomDrillCycleToolpath",
                                reinterpret_cast<NamedCallbackProc>(&CustomCycle)), 0);
  // A non-zero answer means failure: the plug-in has written a line by then, yet path_ stays
  // empty.
  gCustomAnswer = 1;
  CreateCustomDrillToolpath(7, 14, path_);
  EXPECT_EQ(path_.count(), 0);
  gCustomAnswer = 0;
  CreateCustomDrillToolpath(7, 14, path_);
  EXPECT_EQ(gCustomOp, 7);
  EXPECT_EQ(gCustomFlag, 1);
  // The plug-in writes to a path of its own, and its moves reach path_ only after the answer 0.
  // The pointer is compared here, not followed, since that path may be gone by now.
  EXPECT_NE(gCustomPath, &path_);
  EXPECT_EQ(Moves(path_), (std::vector<std::string>{"L 1,0>-1,0"}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The registry outlives the test, so the callback is removed again for the tests that run after
  // it.
  ResetPluginRegistries();
}

}  // namespace
