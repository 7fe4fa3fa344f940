// The cut-part playback of a mill part on the shipped 3-axis mill: the render's iterator steps
// the operation's stored toolpath and the stock loses the volume the tool sweeps.
#include <gtest/gtest.h>

#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_ports.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/playback_menu.h"
#include "display/playback/playback_prefs.h"
#include "machine/progitr/prog_itr.h"
#include "display/view/view_matrices.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/classes/mill_tool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class MillPlayback : public MillRenderTest {
 protected:
  std::vector<double> IntervalsAt(double x, double y) {
    SetDisplayCS(DefaultDisplayCS(1), false);
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    double values[8];
    int32_t count = 0;
    const ::Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
    const int32_t n = StockIntervalsAt(0, pt, 8, values, &count);
    return n < 0 ? std::vector<double>{} : std::vector<double>(values, values + n);
  }
};

TEST_F(MillPlayback, TheSlotOperationPlaysToTheEndAndCutsItsVolume) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}), Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}),
              Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25}), Move(kFeatRapid, {1.5, 1, -0.25}, {1.5, 1, 1})});
  ResetStockPixelCutCount();
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  ASSERT_NE(GetStockImage(0), nullptr);
  // 4 cubic inches less the slot: a 1 x 0.5 box and two half discs of radius 0.25, 0.25 deep.
  const double removed = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(4.0 - StockVolume(0), removed, 0.02 * removed);
  // Every pixel of the slot's outline (0.5 + pi 0.25^2 square inches at 100 pixels per inch) was
  // cut at least once; the count starts again from 0.
  EXPECT_GE(StockPixelCutCount(), int64_t(0.98 * (0.5 + kPi * 0.25 * 0.25) * 100 * 100));
  ResetStockPixelCutCount();
  EXPECT_EQ(StockPixelCutCount(), 0);
  const double unit = 1 / StockSlot(0).depthScale;
  const auto in = IntervalsAt(1, 1);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_NEAR(in[0], -0.25, unit);
  EXPECT_NEAR(in[1], -1.0, unit);
  const auto beside = IntervalsAt(1, 1.5);
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_NEAR(beside[0], 0, unit);
  EXPECT_NEAR(beside[1], -1.0, unit);
  // The depth scale spans the stock and the operation's reach: the tool above the slot fits
  // the 16-bit depths.
  EXPECT_LT(StockSlot(0).depthScale, 60000 / std::sqrt(4 + 4 + 1.0));
}

TEST_F(MillPlayback, AStockOutsideTheWindowHasNoImageAndThePlaybackStillEnds) {
  CurrentView().panX = 5000;  // the stock lies far to the right of the window
  ClearViewMatrixCache();
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25})});
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  EXPECT_EQ(GetStockImage(0), nullptr);
}

TEST_F(MillPlayback, SkippingToTheNextOperationLeavesTheRestOfTheCurrentOneUncut) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0.5, 0.5, 1}, {0.5, 0.5, 0.1}), Move(kFeatLine, {0.5, 0.5, 0.1}, {0.5, 0.5, -0.25}),
              Move(kFeatLine, {0.5, 0.5, -0.25}, {1.5, 0.5, -0.25})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 1.5, -0.25}, {1.5, 1.5, -0.25})});
  // One step of operation 1 (the rapid above the stock), then on to operation 2.
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  ASSERT_FALSE(GetRenderState().programEnded);
  FlowPos at;
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, 1);
  ASSERT_TRUE(SkipToNextOperation());
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, 2);
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  const double unit = 1 / StockSlot(0).depthScale;
  // Operation 1's slot was never cut; operation 2's, from its first feature on, was.
  const auto skipped = IntervalsAt(1, 0.5);
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_NEAR(skipped[0], 0, unit);
  const auto cut = IntervalsAt(1, 1.5);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NEAR(cut[0], -0.25, unit);
  EXPECT_NEAR(cut[1], -1.0, unit);
  // The last operation has no next one: the skip runs to the end.
  EXPECT_FALSE(SkipToNextOperation());
}

TEST_F(MillPlayback, ARebuiltRenderSeeksBackToItsTargetAndPausesThere) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}), Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}),
              Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25}), Move(kFeatRapid, {1.5, 1, -0.25}, {1.5, 1, 1})});
  GetRenderState().renderMode = true;
  // Two steps: the rapid down and the plunge.
  StepPlayback();
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  FlowPos held;
  GetCurrentRenderPos(&held);
  ASSERT_EQ(held.CurOp.op, 1);
  const double plunged = StockVolume(0);
  EXPECT_NEAR(4.0 - plunged, kPi * 0.25 * 0.25 * 0.25, 0.02 * kPi * 0.25 * 0.25 * 0.25);
  // Rebuilt from the start with that target: the playback stops there, paused, with the same cut.
  RestartRenderDisplay(false);
  SetRenderTarget(&held);
  SetPlaying(true);
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_FALSE(GetRenderState().programEnded);
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(GetRenderTarget().FlowNum, 0);
  FlowPos at;
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, held.CurOp.op);
  EXPECT_EQ(at.FeatState, held.FeatState);
  EXPECT_EQ(at.FeatIndex, held.FeatIndex);
  EXPECT_NEAR(StockVolume(0), plunged, 1e-9);
  // Held while playing: the position becomes the target without a pause, and the restart plays
  // on towards it.
  SetPlaying(true);
  HoldRenderPosition();
  EXPECT_EQ(GetRenderTarget().FeatIndex, held.FeatIndex);
  RestartRenderDisplay(false);
  EXPECT_TRUE(IsPlaying());
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  EXPECT_TRUE(IsPlaying());
  const double removed = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(4.0 - StockVolume(0), removed, 0.02 * removed);
}

TEST_F(MillPlayback, OperationBoxesAreLoweredForDepthCutsButNotForDrilling) {
  OpWithPath(1, Drill(0, 0.1, 1.0), 1, {Point({1, 1, -0.5})});
  OpWithPath(2, Contour(3, 0.1), 1, {Move(kFeatLine, {0, 0, -0.1}, {1, 0, -0.1})});
  const int16_t cs = DefaultDisplayCS(1);
  CBox3d drill, pocket;
  ASSERT_TRUE(GetOpRenderBox(1, cs, drill));
  ASSERT_TRUE(GetOpRenderBox(2, cs, pocket));
  EXPECT_NEAR(drill.min.z, -0.5, 1e-9);
  EXPECT_NEAR(pocket.min.z, -0.1 - 0.2, 1e-9);
  // Widened by the tool's radius and, upwards, by its length (holders hidden).
  EXPECT_NEAR(pocket.max.x, 1.25, 1e-9);
  EXPECT_NEAR(pocket.min.y, -0.25, 1e-9);
  EXPECT_NEAR(pocket.max.z, -0.1 + 2, 1e-9);
  // Without a stored toolpath an operation has no box.
  MakeOp(3, Contour(1, 0), 1);
  CBox3d none;
  EXPECT_FALSE(GetOpRenderBox(3, cs, none));
  // The work piece's box grows by both; a box that holds them already stays as it is.
  CBox3d wp;
  wp.AddPoint({0, 0, 0});
  GetWPOpsRenderBox(1, wp);
  EXPECT_NEAR(wp.min.z, -0.5, 1e-9);
  EXPECT_NEAR(wp.max.z, 1.9, 1e-9);
}

// A thread mill's box holds its canned passes beside its toolpath; a contour's canned path,
// were it there, is not read.
TEST_F(MillPlayback, AThreadMillsBoxTakesInItsCannedPasses) {
  struct Case {
    int32_t kind;
    double wantMinZ, wantMaxX;
  } cases[] = {{3, -0.6, 1.5 + 0.25}, {1, -0.1, 1.0 + 0.25}};
  int16_t op = 1;
  for (const Case& c : cases) {
    OpWithPath(op, Blank(0, c.kind), 1, {Move(kFeatLine, {0.5, 1, -0.1}, {1, 1, -0.1})});
    CPath canned;
    ASSERT_TRUE(canned.open_ex(3, int16_t(OpSlotPathIndex(3, GetOpDataIndex(op))), false, 1, 0));
    canned.append(Move(kFeatLine, {1, 1, -0.1}, {1.5, 1, -0.6}));
    ASSERT_TRUE(canned.close());
    CBox3d box;
    ASSERT_TRUE(GetOpRenderBox(op, DefaultDisplayCS(1), box)) << c.kind;
    EXPECT_NEAR(box.min.z, c.wantMinZ, 1e-9) << c.kind;
    EXPECT_NEAR(box.max.x, c.wantMaxX, 1e-9) << c.kind;
    ++op;
  }
}

// Three slots at y 0.5, 1.0 and 1.5, one operation each.
class StartOpPlayback : public MillPlayback {
 protected:
  void SetUp() override {
    MillPlayback::SetUp();
    for (int16_t op = 1; op <= 3; ++op) {
      const double y = 0.5 * op;
      OpWithPath(op, Contour(1, 0), 1,
                 {Move(kFeatRapid, {0.5, y, 1}, {0.5, y, 0.1}), Move(kFeatLine, {0.5, y, 0.1}, {0.5, y, -0.25}),
                  Move(kFeatLine, {0.5, y, -0.25}, {1.5, y, -0.25}), Move(kFeatRapid, {1.5, y, -0.25}, {1.5, y, 1})});
    }
  }
  void StartAt(int16_t op, bool on) {
    PlaybackPrefs p;
    GetPlaybackPrefs(p);
    p.startOp = op;
    p.startAtOp = on ? 1 : 0;
    ASSERT_TRUE(PutPlaybackPrefs(p));
  }
  double Depth(double x, double y) {
    const auto in = IntervalsAt(x, y);
    return in.empty() ? NAN : in[0];
  }
};

// The skip to the start operation walks the program without drawing and stops where a flow first
// stands in the start operation; only then does the playback cut.
TEST_F(StartOpPlayback, TheSkipToTheStartOperationLeavesTheOperationsBeforeItUncut) {
  struct Case {
    bool inForce, latch;
    bool skips;
  } cases[] = {{false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    StartAt(2, c.inForce);
    SetStartSkipLatch(c.latch);
    EXPECT_FALSE(SkipToStartOperation()) << c.inForce << c.latch;
  }
  StartAt(2, true);
  SetStartSkipLatch(true);
  ASSERT_TRUE(SkipToStartOperation());
  EXPECT_FALSE(GetStartSkipLatch());
  FlowPos at;
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, 2);
  EXPECT_GE(at.CurOp.inst, 1);
  // The latch is spent: a second skip does nothing.
  EXPECT_FALSE(SkipToStartOperation());
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, 2);
  StartAt(2, false);
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  const double unit = 1 / StockSlot(0).depthScale;
  EXPECT_NEAR(Depth(1, 0.5), 0, unit);
  EXPECT_NEAR(Depth(1, 1.0), -0.25, unit);
  EXPECT_NEAR(Depth(1, 1.5), -0.25, unit);
  // Two slots of 1 × 0.5 with their round ends, 0.25 deep.
  const double slot = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(4.0 - StockVolume(0), 2 * slot, 0.02 * 2 * slot);
}

// After a restart with a start operation in force the render plays on by itself, cutting the
// operations before it, and waits at the start operation; without one it stays paused.
TEST_F(StartOpPlayback, ARestartPlaysOnToTheStartOperationAndWaitsThere) {
  GetRenderState().renderMode = true;
  StartAt(2, false);
  RestartRenderDisplay(false);
  EXPECT_FALSE(IsPlaying());
  StartAt(2, true);
  RestartRenderDisplay(false);
  EXPECT_TRUE(IsPlaying());
  ASSERT_TRUE(RunPlayback(false, false, false));
  EXPECT_FALSE(IsPlaying());
  EXPECT_FALSE(GetRenderState().programEnded);
  FlowPos at;
  GetCurrentRenderPos(&at);
  EXPECT_EQ(at.CurOp.op, 2);
  const double unit = 1 / StockSlot(0).depthScale;
  EXPECT_NEAR(Depth(1, 0.5), -0.25, unit);
  EXPECT_NEAR(Depth(1, 1.0), 0, unit);
  EXPECT_NEAR(Depth(1, 1.5), 0, unit);
}

// The clip height of a tool is the deepest reach below the stock top over the run of operations
// that keep its tool and work piece, plus 5 pixels (0.05 inch at 100 pixels per inch).
TEST_F(MillPlayback, TheClipHeightReachesTheDeepestCutOfTheToolsRunOfOperations) {
  MillTool(2, 1, 2);
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 0.5, -0.25}, {1.5, 0.5, -0.25})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 1.0, -0.5}, {1.5, 1.0, -0.5})});
  OpWithPath(3, Contour(1, 0), 2, {Move(kFeatLine, {0.5, 1.5, -0.9}, {1.5, 1.5, -0.9})});
  OpWithPath(4, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 1.5, -0.95}, {1.5, 1.5, -0.95})});
  CBox3d stock;
  stock.min = {0, 0, -1};
  stock.max = {2, 2, 0};
  RenderWP(0).stockBox = stock;
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  struct Case {
    int16_t op;
    int32_t tool;
    double want;
  } cases[] = {
      {1, 1, 0.05 + 0.5},   // operations 1 and 2; operation 3 changes the tool and ends the run
      {2, 1, 0.05 + 0.5},
      {3, 2, 0.05 + 0.9},
      {4, 1, 0.05 + 0.95},
  };
  size_t next = 0;
  int n = 0;
  while (next < std::size(cases) && itr.Next() && ++n < 10000) {
    FlowPos pos;
    if (!itr.GetFlowInfo(1, pos) || pos.CurOp.op != cases[next].op) continue;
    EXPECT_NEAR(ToolClipHeight(itr, cases[next].tool, 0, 0), cases[next].want, 1e-9) << cases[next].op;
    ++next;
  }
  EXPECT_EQ(next, std::size(cases));
  // The walk was a copy's: the iterator stands where it stood.
  FlowPos pos;
  ASSERT_TRUE(itr.GetFlowInfo(1, pos));
  EXPECT_EQ(pos.CurOp.op, 4);
}

// The rapid twin of a LINE XYZABC keeps its axis block (angles, work piece, tool); of a LINE
// XYZIJK its tool axes.
TEST(RapidTwin, EachLineBecomesItsRapidWithItsAxisData) {
  CFeature abc;
  abc.set_type(kFeatLineABC);
  abc.set_start({0, 0, 0});
  abc.set_end({1, 0, 0});
  uint8_t* b = abc.abc_block();
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < kXYZABCBlockSize; ++i) b[i] = uint8_t(i + 1);
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({1, 0, 0});
  CFeature ijk;
  CFeature::add_ijk(line, {0, 0, 1}, {0, 1, 0}, ijk);
  struct Case {
    CFeature f;
    int32_t want;
  } cases[] = {{abc, kFeatRapidABC}, {line, kFeatRapid}, {ijk, kFeatRapidIJK}};
  for (Case& c : cases) {
    const CFeature before = c.f;
    ToRapidTwin(c.f);
    EXPECT_EQ(int32_t(c.f.type), c.want);
    EXPECT_EQ(c.f.start().x, before.start().x);
    EXPECT_EQ(c.f.end().x, before.end().x);
  }
  const uint8_t* kept = cases[0].f.abc_block();
  ASSERT_NE(kept, nullptr);
  for (int i = 0; i < kXYZABCBlockSize; ++i) EXPECT_EQ(kept[i], uint8_t(i + 1)) << i;
  const TPt3d axis = cases[2].f.tool_axis_at(1);
  EXPECT_NEAR(axis.y, 1, 1e-9);
  // A rapid or another feature stays as it is.
  CFeature arc;
  arc.set_type(kFeatCircle);
  ToRapidTwin(arc);
  EXPECT_EQ(int32_t(arc.type), int32_t(kFeatCircle));
}

}  // namespace
