// The cut-part render as a plug-in drives it through the exports: on a 2 x 2 x 1 stock block,
// operation 1 cuts a slot 0.25 deep along y = 1 with a tool of radius 0.25 and operation 2 a
// slot 0.5 deep along x = 1; the volumes are checked against the stock block's and the slot's
// own formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/geowindow/display_options.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/render_plugin_calls.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "display/view/view_matrices.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"

namespace {

std::vector<std::string> gSeen;
void Enter(void* data, int32_t) { gSeen.push_back("start " + std::to_string(*static_cast<int32_t*>(data))); }
void Leave(void* data, int32_t) { gSeen.push_back("end " + std::to_string(*static_cast<int32_t*>(data))); }
int gPlayStarts = 0;
void PlayStart(void*, int32_t) { ++gPlayStarts; }

class RenderApi : public MillRenderTest {
 protected:
  void SetUp() override {
    MillRenderTest::SetUp();
    if (HasFatalFailure()) return;
    RenderPluginHooks h;
    h.toggleRenderItem = [] { SetRenderMode(!IsRenderMode()); };
    SetRenderPluginHooks(h);
    ResetRenderState();
    ForgetSeenOps();
    SetRenderMode(false);
    gSeen.clear();
    gPlayStarts = 0;
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}), Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}),
                Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25})});
    OpWithPath(2, Contour(2, 0), 1,
               {Move(kFeatRapid, {1, 0.5, 1}, {1, 0.5, 0.1}), Move(kFeatLine, {1, 0.5, 0.1}, {1, 0.5, -0.5}),
                Move(kFeatLine, {1, 0.5, -0.5}, {1, 1.5, -0.5})});
  }
  void TearDown() override {
    for (int32_t k = 0; k < kRenderCallbackKinds; ++k)
      for (RenderCallback fn : {Enter, Leave, PlayStart}) RemoveRenderCallback(k, fn);
    SetRenderPluginHooks({});
    SetRenderMode(false);
    ResetRenderState();
    ForgetSeenOps();
    ResetDisplayOptions();
    rPart.open = 0;
    MillRenderTest::TearDown();
  }
};

TEST_F(RenderApi, APlayThroughReportsEveryOperationOnceAtItsStartAndEndAndCutsTheStock) {
  ASSERT_EQ(qv_SetRenderCallBack(0, reinterpret_cast<qv_render_proc>(Enter)), 0);
  ASSERT_EQ(qv_SetRenderCallBack(0, reinterpret_cast<qv_render_proc>(Enter)), 0);  // once
  ASSERT_EQ(qv_SetRenderCallBack(1, reinterpret_cast<qv_render_proc>(Leave)), 0);
  EXPECT_EQ(qv_SetRenderCallBack(6, reinterpret_cast<qv_render_proc>(Leave)), -1);
  ASSERT_EQ(qv_InitRender(), 0);
  EXPECT_TRUE(IsRenderMode());
  double before = -1, after = 0;
  ASSERT_EQ(qv_GetRenderVolume(1, &before), 0);
  // Asked before the window's idle pass laid it, the stock is laid for the answer.
  EXPECT_NEAR(before, 4.0, 0.01);
  // One step builds the render's stock: the uncut block, 2 x 2 x 1.
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  ASSERT_EQ(qv_GetRenderVolume(1, &before), 0);
  EXPECT_NEAR(before, 4.0, 0.01);
  ASSERT_EQ(qv_StartRender(0, 0), 0);
  ASSERT_EQ(qv_GetRenderVolume(1, &after), 0);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
  // Two slots: a 1-long stroke of a 0.5 wide tool with round ends, 0.25 and 0.5 deep, crossing
  // in a square of 0.5 x 0.5 where the deeper one already took the shallow one's share.
  const double stroke = 1 * 0.5 + M_PI * 0.25 * 0.25;
  const double removed = stroke * 0.25 + stroke * 0.5 - 0.5 * 0.5 * 0.25;
  EXPECT_NEAR(4.0 - after, removed, 0.15 * removed);
  EXPECT_EQ(qv_GetRenderVolume(2, &after), -1);
  EXPECT_EQ(qv_GetRenderVolume(0, &after), -1);
}

bool gModuleThere = false;
TEST_F(RenderApi, APreferenceForAMissingSimulationModulePlaysTheProgramsOwnRender) {
  RenderPluginHooks h = GetRenderPluginHooks();
  h.simModePref = [] { return int32_t(1); };
  h.simLoaded = [] { return gModuleThere; };
  h.simPlay = [](int32_t) {};
  SetRenderPluginHooks(h);
  ASSERT_EQ(qv_SetRenderCallBack(0, reinterpret_cast<qv_render_proc>(Enter)), 0);
  ASSERT_EQ(qv_InitRender(), 0);
  gModuleThere = false;
  ASSERT_EQ(qv_StartRender(0, 0), 0);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"start 1", "start 2"}));
  EXPECT_TRUE(GetRenderPluginHooks().simModePref != nullptr);  // the preference stays
  EXPECT_EQ(qv_StartRender(3, 0), -1);
  // With the module there, it plays: the program's render does not run again.
  gModuleThere = true;
  gSeen.clear();
  ASSERT_EQ(qv_StartRender(0, 0), 0);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(RenderApi, SpeedAndCoordinateSystemAnswerTheirCodes) {
  EXPECT_EQ(qv_SetRenderSpeed(50), -1);  // the render is off
  ASSERT_EQ(qv_InitRender(), 0);
  EXPECT_EQ(qv_SetRenderSpeed(101), -1);
  EXPECT_EQ(qv_SetRenderSpeed(-1), -1);
  ASSERT_EQ(qv_SetRenderSpeed(40), 0);
  int32_t speed = -1;
  ASSERT_EQ(qv_GetRenderSpeed(&speed), 0);
  EXPECT_EQ(speed, 40);
  EXPECT_EQ(qv_GetRenderSpeed(nullptr), -1);
  // Display items 6 and 7 are off at the start: a valid CS is refused with -3.
  rPart.open = 1;
  ASSERT_TRUE(ApiPartOpen());
  const int32_t cs = DefaultDisplayCS(1);
  SetDisplayBarItem(6, 0);
  EXPECT_EQ(qv_SetRenderCS(cs), -3);
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 1);
  EXPECT_EQ(qv_SetRenderCS(cs), 0);
  EXPECT_EQ(qv_SetRenderCS(30000), -2);
  rPart.open = 0;
  EXPECT_EQ(qv_SetRenderCS(cs), -1);
  double m[12];
  EXPECT_EQ(qv_GetRenderMatrix(nullptr), -1);
  EXPECT_EQ(qv_GetRenderMatrix(m), 0);
}

TEST_F(RenderApi, TheFlowsOfTheRenderAreReadAsTheInterfaceRecordsThem) {
  ASSERT_EQ(qv_InitRender(), 0);
  // Nothing played: no element, which a null out reports as 0 and a given out as -1.
  EXPECT_EQ(qv_GetRenderFeatType(1, nullptr), 0);
  int32_t type = -7;
  EXPECT_EQ(qv_GetRenderFeatType(1, &type), -1);
  EXPECT_EQ(type, -7);
  ProgItrFlowState st{};
  EXPECT_EQ(qv_GetRenderState(1, &st), -1);
  EXPECT_EQ(qv_GetRenderState(9, nullptr), -1);
  double p[3], a[3];
  EXPECT_EQ(qv_GetRenderFlowPos(9, p, a), -1);
  double param = 0;
  ASSERT_EQ(qv_GetRenderFeatParam(9, &param), 0);
  EXPECT_DOUBLE_EQ(param, 1.0);
  // One step in: operation 1's rapid descent, which the render reports as RAPID (code 8).
  StepPlayback();
  ASSERT_TRUE(RunPlayback(false, false, false));
  ASSERT_EQ(qv_GetRenderState(1, &st), 0);
  EXPECT_EQ(st.flow, 1);
  EXPECT_EQ(st.op, 1);
  EXPECT_EQ(qv_GetRenderState(1, nullptr), 0);
  EXPECT_EQ(qv_GetRenderFeatType(1, nullptr), 1);
  ASSERT_EQ(qv_GetRenderFeatType(1, &type), 0);
  CFeature f;
  ASSERT_TRUE(RenderIterator()->GetFlowFeat(1, f));
  if (f.type == kFeatRapid || RenderIterator()->FlowIsRapid(1)) EXPECT_EQ(type, 8);
  ASSERT_EQ(qv_GetRenderFlowPos(1, p, a), 0);
  EXPECT_NEAR(a[2], 1, 1e-12);  // a 3-axis mill: the tool along Z
  if (f.type == kFeatRapid || f.type == kFeatLine) {
    EXPECT_NEAR(p[0], f.end().x, 1e-9);
    EXPECT_NEAR(p[1], f.end().y, 1e-9);
    EXPECT_NEAR(p[2], f.end().z, 1e-9);
  }
  // The state record is a position the playback can be sent back to.
  ASSERT_EQ(qv_SetCurRenderPos(&st), 0);
  EXPECT_EQ(GetRenderTarget().FlowNum, 1);
  EXPECT_EQ(GetRenderTarget().CurOp.op, 1);
  ProgItrFlowState odd = st;
  odd.posKind = 40;  // dropped, not refused
  ASSERT_EQ(qv_SetCurRenderPos(&odd), 0);
  EXPECT_EQ(GetRenderTarget().FeatState, 0);
  ASSERT_EQ(qv_SetCurRenderPos(nullptr), 0);
  EXPECT_EQ(GetRenderTarget().FlowNum, 0);
}

TEST_F(RenderApi, ThePointsUnderAPixelAreTheLayersBoundsAndManyMayBeAskedFor) {
  ASSERT_EQ(qv_InitRender(), 0);
  ASSERT_EQ(qv_StartRender(0, 0), 0);
  // The pixel over part (1, 0.25): uncut stock, one layer from the top at 0 to the bottom at -1.
  SetDisplayCS(DefaultDisplayCS(1), false);
  TPt3d s{1, 0.25, 0};
  WorldToView3d(&s);
  const int32_t column = int32_t(std::lround(s.x)), row = int32_t(std::lround(s.y));
  int32_t n = 0;
  int32_t ids[8] = {};
  double pts[3 * 8] = {};
  ASSERT_EQ(qv_GetRenderPos(DefaultDisplayCS(1), column, row, 8, &n, ids, pts), 0);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(pts[2], 0, 0.02);
  EXPECT_NEAR(pts[5], -1, 0.02);
  EXPECT_NEAR(pts[0], 1, 0.02);
  EXPECT_NEAR(pts[1], 0.25, 0.02);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 0);
  // More than the fixed buffer holds: memory is taken for the call and the answer is the same.
  std::vector<double> many(3 * 1500);
  std::vector<int32_t> manyIds(1500);
  n = 0;
  ASSERT_EQ(qv_GetRenderPos(DefaultDisplayCS(1), column, row, 1500, &n, manyIds.data(), many.data()), 0);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(many[5], -1, 0.02);
  // Beside the stock, no count or a count of 0: -1.
  EXPECT_EQ(qv_GetRenderPos(0, 2, 2, 8, &n, ids, pts), -1);
  EXPECT_EQ(qv_GetRenderPos(0, column, row, 0, &n, ids, pts), -1);
  EXPECT_EQ(qv_GetRenderPos(30000, column, row, 8, &n, ids, pts), -1);
}

}  // namespace
