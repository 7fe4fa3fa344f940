// The render's callbacks and queries for plug-ins, on the mill playback of the shipped 3-axis
// mill, and the playback's stop rules.
#include "display/playback/render_callbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_menu.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/playback_rules.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "machine/progitr/prog_itr.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "geometry/machine_def_seam.h"

namespace {

std::vector<std::string> gEvents;
bool gDialogFlag = false;
int gStepCalls = 0;
int gStopAfter = -1;
std::vector<bool> gFlagSeen;

void OnEnter(void* d, int32_t) { gEvents.push_back("enter " + std::to_string(static_cast<RenderOpEventData*>(d)->words[0])); }
void OnLeave(void* d, int32_t) { gEvents.push_back("leave " + std::to_string(static_cast<RenderOpEventData*>(d)->words[0])); }
void OnStep(void* d, int32_t) {
  ++gStepCalls;
  gFlagSeen.push_back(gDialogFlag);
  if (gStopAfter >= 0 && gStepCalls > gStopAfter) static_cast<RenderStepData*>(d)->status = 2;
}
void Count(void*, int32_t position) { gEvents.push_back("count " + std::to_string(position)); }
void AddsCount(void*, int32_t position) {
  gEvents.push_back("adds " + std::to_string(position));
  AddRenderCallback(3, Count);
}

class RenderCallbacks : public MillRenderTest {
 protected:
  void SetUp() override {
    MillRenderTest::SetUp();
    gEvents.clear();
    gStepCalls = 0;
    gStopAfter = -1;
    gFlagSeen.clear();
    gDialogFlag = false;
    SetRenderDialogFlagHook([](bool on) { gDialogFlag = on; });
  }
  void TearDown() override {
    for (int32_t k = 0; k < kRenderCallbackKinds; ++k)
      for (RenderCallback fn : {OnEnter, OnLeave, OnStep, Count, AddsCount}) RemoveRenderCallback(k, fn);
    SetRenderDialogFlagHook(nullptr);
    // A stopped playback keeps its position as the target: the next test starts without one.
    ResetRenderState();
    MillRenderTest::TearDown();
  }
  // Operation 1 cuts a slot along y = 0.5, operation 2 one along y = 1.5.
  void TwoSlots() {
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {0.5, 0.5, 1}, {0.5, 0.5, 0.1}), Move(kFeatLine, {0.5, 0.5, 0.1}, {0.5, 0.5, -0.25}),
                Move(kFeatLine, {0.5, 0.5, -0.25}, {1.5, 0.5, -0.25})});
    OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0.5, 1.5, -0.25}, {1.5, 1.5, -0.25})});
  }
};

TEST_F(RenderCallbacks, ACallbackIsListedOnceAndRunsWithTheDialogFlagSet) {
  EXPECT_TRUE(AddRenderCallback(3, Count));
  EXPECT_TRUE(AddRenderCallback(3, Count));
  EXPECT_FALSE(AddRenderCallback(6, Count));
  EXPECT_FALSE(AddRenderCallback(-1, Count));
  RemoveRenderCallback(3, OnStep);  // not registered: nothing changes
  AddRenderCallback(3, AddsCount);
  RemoveRenderCallback(3, Count);
  // A callback that registers another: the new one runs in the same pass, each with its
  // position in the list.
  RunRenderCallbacks(3, nullptr);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"adds 0", "count 1"}));
  gEvents.clear();
  // The exported form runs the same list and refuses kinds outside 0 to 5.
  EXPECT_EQ(qv_CallRenderCallBacks(3, nullptr), 0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"adds 0", "count 1"}));
  gEvents.clear();
  for (int32_t kind : {6, -1, 1 << 30}) EXPECT_EQ(qv_CallRenderCallBacks(kind, nullptr), -1) << kind;
  EXPECT_TRUE(gEvents.empty());
  RunRenderCallbacks(4, nullptr);  // an empty list: nothing, and the flag is not touched
  EXPECT_FALSE(gDialogFlag);
  AddRenderCallback(2, OnStep);
  RenderStepData d;
  RunRenderCallbacks(2, &d);
  ASSERT_EQ(gFlagSeen.size(), 1u);
  EXPECT_TRUE(gFlagSeen[0]);
  EXPECT_FALSE(gDialogFlag);
}

TEST_F(RenderCallbacks, FlowsEnteringAndLeavingOperationsAreReportedInOrder) {
  TwoSlots();
  AddRenderCallback(0, OnEnter);
  AddRenderCallback(1, OnLeave);
  AddRenderCallback(2, OnStep);
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"enter 1", "leave 1", "enter 2", "leave 2"}));
  // Once with zeros after the flows started, then after every step.
  EXPECT_GE(gStepCalls, 5);
}

TEST_F(RenderCallbacks, ASkipReportsTheOperationsItPassesOnce) {
  TwoSlots();
  AddRenderCallback(0, OnEnter);
  AddRenderCallback(1, OnLeave);
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  ASSERT_TRUE(SkipToNextOperation());
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"enter 1", "leave 1", "enter 2", "leave 2"}));
}

TEST_F(RenderCallbacks, ThePlaybackTellsWhenItStartsStopsAndGoesOutOfDate) {
  AddRenderCallback(3, Count);
  AddRenderCallback(4, OnStep);
  AddRenderCallback(5, AddsCount);
  TwoSlots();
  GetRenderState().renderMode = true;
  GetRenderState().playing = true;
  NotifyPlayState();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"count 0"}));
  NotifyPlayState();  // no change: nothing
  EXPECT_EQ(gEvents.size(), 1u);
  GetRenderState().playing = false;
  NotifyPlayState();
  EXPECT_EQ(gStepCalls, 1);
  RemoveRenderCallback(3, Count);
  NotifyRenderState(5);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"count 0", "adds 0"}));
}

TEST_F(RenderCallbacks, AStepCallbackSettingStatusTwoStopsThePlayback) {
  TwoSlots();
  AddRenderCallback(2, OnStep);
  gStopAfter = 2;  // the zeroed call, one step, then the stop
  GetRenderState().playing = true;
  ASSERT_TRUE(RunPlayback(false, false, false));
  EXPECT_FALSE(GetRenderState().programEnded);
  EXPECT_FALSE(GetRenderState().playing);
  EXPECT_EQ(gStepCalls, 3);
  // Operation 2 was not reached.
  EXPECT_LT(4.0 - StockVolume(0), 0.125 + 3.14159 * 0.0625 * 0.25);
}

TEST_F(RenderCallbacks, TheFlowsFeatureAndToolPositionAreReadFromTheRender) {
  TwoSlots();
  // Not started: no feature, and a flow that is not active reports the end of its step.
  EXPECT_EQ(GetRenderFeatType(1), kFeatNothing);
  EXPECT_EQ(GetRenderFeatParam(7), 1.0);
  EXPECT_FALSE(GetRenderFlowPos(7, nullptr, nullptr));
  StepPlayback();
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  EXPECT_EQ(GetRenderProgIterator(), RenderIterator());
  FlowPos at;
  ASSERT_TRUE(GetRenderFlowState(1, at));
  EXPECT_EQ(at.CurOp.op, 1);
  const int32_t type = GetRenderFeatType(1);
  CFeature f;
  ASSERT_TRUE(RenderIterator()->GetFlowFeat(1, f));
  EXPECT_EQ(type, int32_t(f.type));
  TPt3d p, a;
  ASSERT_TRUE(GetRenderFlowPos(1, &p, &a));
  if (type == kFeatLine || type == kFeatRapid) {
    // A motion feature reports its end in the work piece's base CS.
    EXPECT_NEAR(p.x, f.end().x, 1e-9);
    EXPECT_NEAR(p.y, f.end().y, 1e-9);
    EXPECT_NEAR(p.z, f.end().z, 1e-9);
  } else {
    // Otherwise the tool's last stamp, back from render space: a point of the path above
    // (0.5, 0.5), at one of its heights 1, 0.1 or -0.25.
    const double unit = 1 / StockSlot(0).depthScale + 1e-9;
    EXPECT_NEAR(p.x, 0.5, 1e-6);
    EXPECT_NEAR(p.y, 0.5, 1e-6);
    const double d = std::min({std::fabs(p.z - 1), std::fabs(p.z - 0.1), std::fabs(p.z + 0.25)});
    EXPECT_LE(d, unit) << p.z;
  }
  EXPECT_NEAR(a.z, 1, 1e-12);
  EXPECT_DOUBLE_EQ(GetRenderVolume(0), StockVolume(0));
}

// The material under the screen point of part (1, 1.5), before and after the slot there.
TEST_F(RenderCallbacks, TheMaterialUnderAScreenPointIsGivenInPartCoordinatesOrOnTheScreen) {
  TwoSlots();
  ASSERT_TRUE(RunPlayback(false, false, true));
  SetDisplayCS(DefaultDisplayCS(1), false);
  TPt3d s{1, 1.5, 0};
  WorldToView3d(&s);
  const ::Point pt{int16_t(std::lround(s.y)), int16_t(std::lround(s.x))};
  TPt3d out[4];
  int32_t total = 0;
  ASSERT_EQ(GetRenderPos(pt, 4, out, &total, DefaultDisplayCS(1)), 2);
  EXPECT_EQ(total, 2);
  const double unit = 1 / StockSlot(0).depthScale + 1e-6;
  const double pixel = 0.01;
  EXPECT_NEAR(out[0].z, -0.25, unit);
  EXPECT_NEAR(out[1].z, -1.0, unit);
  EXPECT_NEAR(out[0].x, 1, pixel);
  EXPECT_NEAR(out[0].y, 1.5, pixel);
  // On the screen: the pixel's centre, the depth in view units times the view scale.
  ASSERT_EQ(GetRenderPos(pt, 4, out, &total, 0), 2);
  EXPECT_EQ(out[0].x, pt.h + 0.5);
  EXPECT_EQ(out[0].y, pt.v + 0.5);
  EXPECT_NEAR(out[0].z - out[1].z, 0.75 * 100, 100 * unit);
  // Beside the stock: nothing.
  EXPECT_LE(GetRenderPos(::Point{5, 5}, 4, out, &total, 0), 0);
}

TEST_F(RenderCallbacks, SkippedFeaturesFollowTheOperationAndThePositionKind) {
  TwoSlots();
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  bool state = false;
  // A flow the iterator does not know is skipped.
  EXPECT_TRUE(RenderSkipFeature(*RenderIterator(), 9, 7, &state));
  // The operation's own toolpath on a mill part is drawn whatever the flags.
  FlowPos at;
  ASSERT_TRUE(RenderIterator()->GetFlowInfo(1, at));
  state = true;
  const bool skip = RenderSkipFeature(*RenderIterator(), 1, 7, &state);
  if (at.FeatState == 0) {
    EXPECT_FALSE(skip);
    EXPECT_FALSE(state);
  }
  CFeature line;
  line.set_type(kFeatLine);
  FlowPos pos = at;
  pos.FeatState = 0;
  EXPECT_FALSE(ShouldSkipFeature(line, pos, true, true, true));
  // An operation that does not exist draws nothing.
  pos.CurOp.op = 9;
  EXPECT_TRUE(ShouldSkipFeature(line, pos, false, false, false));
  pos.CurOp.op = 1;
  // Around an operation: XYZABC moves and non-feed moves only when asked.
  pos.FeatState = 2;
  CFeature abc;
  abc.set_type(kFeatLineABC);
  EXPECT_TRUE(ShouldSkipFeature(abc, pos, true, false, false));
  EXPECT_FALSE(ShouldSkipFeature(abc, pos, false, false, false));
  EXPECT_TRUE(ParkMovesShown(true));  // a mill part
}

TEST(RenderCallbackEvents, OperationChangesOfOneFlow) {
  gEvents.clear();
  AddRenderCallback(0, OnEnter);
  AddRenderCallback(1, OnLeave);
  auto at = [](int32_t flow, int16_t op, int32_t inst, int32_t kind) {
    FlowPos p;
    p.FlowNum = flow;
    p.CurOp = OpInstID{op, inst};
    p.FeatState = kind;
    return p;
  };
  struct Case {
    FlowPos from, to;
    std::vector<std::string> want;
  } cases[] = {
      {FlowPos{}, at(1, 3, 1, 0), {"enter 3"}},
      {at(1, 3, 1, 0), at(1, 3, 1, 0), {}},
      {at(1, 3, 1, 0), at(1, 3, 2, 0), {"leave 3", "enter 3"}},  // another instance
      {at(1, 3, 1, 0), at(1, 4, 1, 7), {"leave 3", "enter 4"}},
      {at(1, 3, 1, 0), at(1, 3, 1, 2), {"leave 3"}},  // a link is no operation
      {at(1, 3, 1, 2), at(1, 4, 1, 2), {}},
      {at(1, 4, 1, 0), FlowPos{}, {"leave 4"}},
  };
  for (const Case& c : cases) {
    gEvents.clear();
    NotifyFlowOpChange(c.from, c.to);
    EXPECT_EQ(gEvents, c.want);
  }
  RemoveRenderCallback(0, OnEnter);
  RemoveRenderCallback(1, OnLeave);
}

}  // namespace

namespace {

class LatheParkMoves : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("lathe_2axis.mtk");
  }
};

// On a lathe part the machine definition's park flag shows the park moves whatever the park
// location says; without it the park location decides, and SHOWALL or an unchecked ask always
// shows them.
TEST_F(LatheParkMoves, TheMachinesParkFlagShowsTheParkMoves) {
  ASSERT_TRUE(LathePart());
  int32_t mode = 0;
  // The shipped lathe's park location does not show them by itself.
  ASSERT_FALSE(GetParkAxisMode(1, 1, 1, mode) && mode == 1);
  the_machine_def.rotary_park = 0;
  EXPECT_FALSE(ParkMovesShown(true));
  the_machine_def.rotary_park = 1;
  EXPECT_TRUE(GetMachineParkFlag());
  EXPECT_TRUE(ParkMovesShown(true));
  the_machine_def.rotary_park = 0;
  EXPECT_FALSE(GetMachineParkFlag());
  EXPECT_TRUE(ParkMovesShown(false));
}

}  // namespace
