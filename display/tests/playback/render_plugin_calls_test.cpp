// The playback as the plug-in calls steer it: speed, mode, position, start, the render kinds and
// the pictures saved per operation, each as a table of state before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/render_plugin_calls.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "display/view/view_matrices.h"
#include "document/operations.h"

namespace {

struct Recorder {
  double throttle = 0.25;
  int32_t paletteMode = 1;
  bool partOpen = true;
  int32_t simPref = 0;
  bool simPlaying = false;
  int32_t toggles = 0, refreshes = 0, simStarts = 0;
  std::vector<std::string> images;
  std::vector<int32_t> imageFlags;
} gRec;

RenderPluginHooks RecordingHooks() {
  RenderPluginHooks h;
  h.partOpen = [] { return gRec.partOpen; };
  h.toggleRenderItem = [] {
    ++gRec.toggles;
    SetRenderMode(!IsRenderMode());
  };
  h.refreshPlaybackPalette = [] { ++gRec.refreshes; };
  h.simModePref = [] { return gRec.simPref; };
  h.simStartRender = [] { ++gRec.simStarts; };
  h.paletteMode = [] { return gRec.paletteMode; };
  h.setPaletteMode = [](int32_t m) { gRec.paletteMode = m; };
  h.throttle = [] { return gRec.throttle; };
  h.setThrottle = [](double v) { gRec.throttle = v; };
  h.simPlaying = [] { return gRec.simPlaying; };
  h.saveRenderImage = [](int32_t flags, const char* path) {
    gRec.images.emplace_back(path);
    gRec.imageFlags.push_back(flags);
    return int32_t(0);
  };
  return h;
}

class RenderPluginCalls : public MillRenderTest {
 protected:
  void SetUp() override {
    MillRenderTest::SetUp();
    if (HasFatalFailure()) return;
    gRec = Recorder{};
    SetRenderPluginHooks(RecordingHooks());
    ResetRenderState();
    ForgetSeenOps();
    InitRenderExForPlugin(0);
    SetRenderMode(false);
    gRec.toggles = gRec.refreshes = 0;
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}), Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}),
                Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25})});
    OpWithPath(2, Contour(2, 0), 1,
               {Move(kFeatRapid, {1, 0.5, 1}, {1, 0.5, 0.1}), Move(kFeatLine, {1, 0.5, 0.1}, {1, 0.5, -0.5}),
                Move(kFeatLine, {1, 0.5, -0.5}, {1, 1.5, -0.5})});
  }
  void TearDown() override {
    SetRenderPluginHooks({});
    SetToolDisplayMode(1);
    ResetRenderState();
    ForgetSeenOps();
    MillRenderTest::TearDown();
  }
};

TEST_F(RenderPluginCalls, TheSpeedIsThePercentOfTheThrottleAndChangesOnlyInRangeWithTheRenderOn) {
  struct Row {
    bool renderOn;
    int32_t speed, result;
    double throttleAfter;
  } rows[] = {
      {true, 50, 0, 0.5},   {true, 101, -1, 0.5}, {true, -1, -1, 0.5}, {false, 30, -1, 0.5},
      {true, 0, 0, 0.0},    {true, 100, 0, 1.0},  {true, 37, 0, 0.37},
  };
  for (const Row& r : rows) {
    SetRenderMode(r.renderOn);
    ASSERT_EQ(IsRenderMode(), r.renderOn);
    EXPECT_EQ(SetRenderSpeedForPlugin(r.speed), r.result) << r.speed;
    EXPECT_DOUBLE_EQ(gRec.throttle, r.throttleAfter) << r.speed;
  }
  // The percentage is truncated, not rounded.
  struct Get {
    double throttle;
    int32_t percent;
  } gets[] = {{0.999, 99}, {0.5, 50}, {0.0, 0}, {1.0, 100}, {0.337, 33}};
  for (const Get& g : gets) {
    gRec.throttle = g.throttle;
    int32_t out = -7;
    EXPECT_EQ(GetRenderSpeedForPlugin(&out), 0);
    EXPECT_EQ(out, g.percent) << g.throttle;
  }
  EXPECT_EQ(GetRenderSpeedForPlugin(nullptr), -1);
}

TEST_F(RenderPluginCalls, TheModeSaysWhetherTheRenderIsOnAndNothingWithoutAPart) {
  struct Row {
    bool partOpen, renderOn;
    int32_t result, mode;
  } rows[] = {{true, false, 0, 0}, {true, true, 0, 1}, {false, true, -1, -7}, {false, false, -1, -7}};
  for (const Row& r : rows) {
    gRec.partOpen = true;
    SetRenderMode(r.renderOn);
    gRec.partOpen = r.partOpen;
    int32_t mode = -7;
    EXPECT_EQ(GetCurrentRenderModeForPlugin(&mode), r.result);
    EXPECT_EQ(mode, r.mode);
  }
  gRec.partOpen = true;
  EXPECT_EQ(GetCurrentRenderModeForPlugin(nullptr), 0);
}

TEST_F(RenderPluginCalls, APositionBecomesTheTargetWithInstanceOneAndAKnownKindAndSetsAStoppedRenderPlaying) {
  struct Row {
    bool renderOn;
    int32_t flow, inst, kind;
    int32_t wantKind;
    bool wantPlaying, wantTarget;
  } rows[] = {
      {false, 1, 3, 2, 2, true, true},   // render off: set running
      {true, 1, 5, 13, 0, false, true},  // a kind outside 0 to 12 is dropped
      {true, 1, 1, -1, 0, false, true},
      {true, 0, 2, 4, 4, false, false},  // flow 0: stored, nothing to run to
  };
  for (const Row& r : rows) {
    // Turning the render on restarts it toward a target left by the row before; start clean.
    SetRenderMode(r.renderOn);
    ResetRenderState();
    SetPlaying(false);
    FlowPos p;
    p.FlowNum = r.flow;
    p.CurOp = {2, r.inst};
    p.NextOp = {3, r.inst};
    p.FeatState = r.kind;
    p.FeatIndex = 4;
    EXPECT_EQ(SetCurRenderPosForPlugin(&p), 0);
    const FlowPos& t = GetRenderTarget();
    EXPECT_EQ(t.FlowNum, r.flow);
    EXPECT_EQ(t.CurOp.op, 2);
    EXPECT_EQ(t.CurOp.inst, 1);
    EXPECT_EQ(t.NextOp.inst, 1);
    EXPECT_EQ(t.FeatState, r.wantKind) << r.kind;
    EXPECT_EQ(t.FeatIndex, 4);
    EXPECT_EQ(IsPlaying(), r.wantPlaying) << r.kind;
    EXPECT_EQ(IsSeekPending(), r.wantTarget) << r.kind;
  }
  // Null clears the target.
  EXPECT_EQ(SetCurRenderPosForPlugin(nullptr), 0);
  EXPECT_EQ(GetRenderTarget().FlowNum, 0);
}

TEST_F(RenderPluginCalls, TheCurrentPositionIsTheRenderIteratorsFlowOrNothingForANullOut) {
  EXPECT_FALSE(GetCurRenderPosForPlugin(nullptr));
  SetRenderMode(true);
  // Part way (two single steps) and at the end of the program.
  for (int32_t steps : {2, 0}) {
    if (steps) {
      StepPlayback();
      StepPlayback();
      ASSERT_TRUE(RunPlayback(false, false, false));
    } else {
      ASSERT_TRUE(RunPlayback(false, false, true));
    }
    FlowPos here;
    ASSERT_TRUE(GetCurRenderPosForPlugin(&here));
    FlowPos direct;
    GetCurrentRenderPos(&direct);
    EXPECT_EQ(here.FlowNum, 1) << steps;
    EXPECT_EQ(here.CurOp.op, direct.CurOp.op) << steps;
    EXPECT_EQ(here.FeatState, direct.FeatState) << steps;
    EXPECT_EQ(here.FeatIndex, direct.FeatIndex) << steps;
    EXPECT_EQ(here.OpCounter, direct.OpCounter) << steps;
    if (steps) EXPECT_EQ(here.CurOp.op, 1);
  }
}

TEST_F(RenderPluginCalls, StartingPlaysThroughTheProgramInTheModeAskedAndRefusesBadInput) {
  struct Row {
    uint32_t mode;
    bool partOpen;
    int32_t simPref;
    int32_t result;
    bool ended;
    int32_t toolMode;
  } rows[] = {
      {3, true, 0, -1, false, 1},   // mode above 2
      {2, false, 0, -1, false, 1},  // no part
      {2, true, 1, -1, false, 2},   // the module should play and is not there
      {2, true, 0, 0, true, 2},
      {0, true, 0, 0, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " sim " << r.simPref);
    gRec.partOpen = true;
    SetRenderMode(true);
    RestartRenderDisplay(true);
    SetPlaying(false);
    gRec.partOpen = r.partOpen;
    gRec.simPref = r.simPref;
    EXPECT_EQ(StartRenderForPlugin(r.mode, 0), r.result);
    EXPECT_EQ(GetRenderState().programEnded, r.ended);
    EXPECT_EQ(GetToolDisplayMode(), r.toolMode);
    EXPECT_EQ(gRec.paletteMode, r.toolMode);
  }
}

TEST_F(RenderPluginCalls, TheRenderKindsSwitchTheRenderOffAndOnAndTheModuleKindStartsTheModule) {
  struct Row {
    int32_t type;
    bool renderOnBefore;
    int32_t kind, toggles, simStarts, refreshes;
  } rows[] = {
      {0, false, 0, 1, 0, 1},  // off: switched on, palette refreshed
      {0, true, 0, 0, 0, 0},   // already on in kind 0: only the display restarts
      {1, true, 1, 2, 0, 1},   // another kind: off, then on again
      {7, true, 1, 0, 0, 0},   // an unknown type keeps the kind
      {2, false, 4, 1, 1, 0},  // the module kind: on, then the module starts
  };
  for (const Row& r : rows) {
    SetRenderMode(r.renderOnBefore);
    gRec.toggles = gRec.simStarts = gRec.refreshes = 0;
    EXPECT_EQ(InitRenderExForPlugin(r.type), 0);
    EXPECT_EQ(GetRenderKind(), r.kind) << r.type;
    EXPECT_EQ(gRec.toggles, r.toggles) << r.type;
    EXPECT_EQ(gRec.simStarts, r.simStarts) << r.type;
    EXPECT_EQ(gRec.refreshes, r.refreshes) << r.type;
    EXPECT_TRUE(IsRenderMode()) << r.type;
  }
  gRec.partOpen = false;
  EXPECT_EQ(GetRenderKind(), -1);
}

TEST_F(RenderPluginCalls, InitialisingTurnsTheRenderOnOnceAndStartsItsDisplayOver) {
  for (int32_t call = 0; call < 2; ++call) {
    GetRenderState().programEnded = true;
    EXPECT_EQ(InitRenderForPlugin(), 0);
    EXPECT_TRUE(IsRenderMode());
    EXPECT_EQ(gRec.toggles, 1) << call;
    EXPECT_EQ(gRec.refreshes, 1) << call;
    EXPECT_FALSE(GetRenderState().programEnded);
    EXPECT_TRUE(GetRenderState().iteratorResetNeeded);
  }
}

TEST_F(RenderPluginCalls, OnePictureIsSavedPerOperationAndTheRenderIsLeftAsItWas) {
  struct Row {
    bool renderOnBefore;
    int32_t toggles;
  } rows[] = {{false, 2}, {true, 0}};
  for (const Row& r : rows) {
    SetRenderMode(r.renderOnBefore);
    gRec = Recorder{};
    EXPECT_EQ(SaveOpImagesForPlugin(0x105, "/tmp/op", ".bmp"), 0);
    EXPECT_EQ(gRec.images, (std::vector<std::string>{"/tmp/op1.bmp", "/tmp/op2.bmp"}));
    EXPECT_EQ(gRec.imageFlags, (std::vector<int32_t>{0x105, 0x105}));
    EXPECT_EQ(IsRenderMode(), r.renderOnBefore);
    EXPECT_EQ(gRec.toggles, r.toggles);
    // The callback is gone again: no picture without this call.
    EXPECT_FALSE(HasRenderCallbacks(1));
  }
  EXPECT_EQ(OpImageFileName("a", 12, "b"), "a12b");
  EXPECT_EQ(OpImageFileName(nullptr, -3, nullptr), "-3");
  EXPECT_EQ(OpImageFileName(std::string(3000, 'p').c_str(), 1, "e").size(), 1023u + 2u);
}

TEST_F(RenderPluginCalls, TheClipLengthReachesTheDeepestCutOfTheFollowingOperationsWithTheSameTool) {
  // Stock top z 0; operation 2 cuts to -0.5, operation 3 to -0.9; 5 pixels at 100 per inch.
  MillTool(2, 1, 2);
  OpWithPath(3, Contour(3, 0), 1,
             {Move(kFeatRapid, {1.5, 0.5, 1}, {1.5, 0.5, 0.1}), Move(kFeatLine, {1.5, 0.5, 0.1}, {1.5, 0.5, -0.9}),
              Move(kFeatLine, {1.5, 0.5, -0.9}, {1.5, 1.5, -0.9})});
  ASSERT_NEAR(ViewScale(), 100, 1e-9);
  const bool wasClipping = IsClipTools();
  struct Row {
    const char* what;
    bool clip;
    int32_t tool, wp, op, op3Tool;
    double want;
  } rows[] = {
      {"from 1: operations 2 and 3 keep the tool", true, 1, 1, 1, 1, 0.9 + 0.05},
      {"operation 3 changes the tool: the walk stops there", true, 1, 1, 1, 2, 0.5 + 0.05},
      {"from 2: only operation 3", true, 1, 1, 2, 1, 0.9 + 0.05},
      {"from the last operation nothing follows", true, 1, 1, 3, 1, 0},
      {"another tool than the operations'", true, 2, 1, 1, 1, 0},
      {"another work piece", true, 1, 2, 1, 1, 0},
      {"clipping off", false, 1, 1, 1, 1, 0},
      {"no tool", true, 0, 1, 1, 1, 0},
      {"a tool that does not exist", true, 9, 1, 1, 1, 0},
      {"an operation that does not exist", true, 1, 1, 7, 1, 0},
  };
  for (const Row& r : rows) {
    SetOpTool(3, int16_t(r.op3Tool));
    SetClipTools(r.clip);
    EXPECT_NEAR(MaxClipToolLenForPlugin(r.tool, r.wp, int16_t(r.op)), r.want, 1e-9) << r.what;
  }
  SetClipTools(wasClipping);
}

// The geometry window's control mode is only in force with OpenGL selected.
class RenderPluginCallsControlMode : public RenderPluginCalls {
 protected:
  void SetUp() override {
    RenderPluginCalls::SetUp();
    if (HasFatalFailure()) return;
    GetOpenGLRender()->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    SetGeoWindowControlMode(1);
    ASSERT_NE(GetGeoWindowControlMode(true), 0);
  }
  void TearDown() override {
    SetGeoWindowControlMode(0);
    GetOpenGLRender()->ResetPrefs();
    GetOpenGLRender()->UseOpenGL();
    RenderPluginCalls::TearDown();
  }
};

TEST_F(RenderPluginCallsControlMode, TheModeCountsTheControlModeAndTheClipLengthWaitsForTheModulesPlayback) {
  struct Row {
    bool renderOn;
    int32_t mode;
  } rows[] = {{false, 3}, {true, 2}};
  for (const Row& r : rows) {
    SetRenderMode(r.renderOn);
    int32_t mode = -7;
    EXPECT_EQ(GetCurrentRenderModeForPlugin(&mode), 0);
    EXPECT_EQ(mode, r.mode) << r.renderOn;
  }
  const bool wasClipping = IsClipTools();
  SetClipTools(true);
  struct Clip {
    bool simPlaying;
    double want;
  } clips[] = {{false, 0}, {true, 0.5 + 0.05}};
  for (const Clip& c : clips) {
    gRec.simPlaying = c.simPlaying;
    EXPECT_NEAR(MaxClipToolLenForPlugin(1, 1, 1), c.want, 1e-9) << c.simPlaying;
  }
  SetClipTools(wasClipping);
}

}  // namespace
