// A run through the program with nobody looking on draws the tool only where the run ends; with a
// plug-in watching every step the tool is drawn at every move. Both runs must leave the same
// pictures (clean stock, stock with tools, window), the same screen depths and the same stock,
// and the stock must lose the volume the moves sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_ports.h"
#include "display/playback/playback_loop.h"
#include "display/playback/render_callbacks.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "display/view/view_matrices.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/classes/mill_tool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> Pixels(CGrafPtr port) {
  RenderPixels px;
  if (!ReadRenderPixels(port, &px)) return {};
  const int32_t rows = int32_t(px.bounds.bottom) - px.bounds.top;
  const size_t bytes = size_t(int32_t(px.bounds.right) - px.bounds.left) * size_t(px.depth / 8);
  std::vector<uint8_t> out;
  for (int32_t v = 0; v < rows; ++v) {
    const uint8_t* row = px.base + size_t(v) * size_t(px.stride);
    out.insert(out.end(), row, row + bytes);
  }
  return out;
}

bool Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size()) != 0;
}

// The watcher of every step: it counts the steps after which a drawn tool waits in the picture
// to be taken off, as a user watching the playback sees it.
int gSteps = 0;
int gStepsWithTool = 0;
void Watch(void*, int32_t) {
  ++gSteps;
  if (GetRenderSlot(0).hasPending && !GetRenderSlot(0).deferredTool) ++gStepsWithTool;
}

struct Outcome {
  bool ended = false;
  std::vector<uint8_t> clean, tools, window;
  std::vector<int32_t> screenDepth;
  std::vector<double> intervals;  // every pixel of the window: its count, then its values
  double volume = 0;
};

struct Case {
  const char* name;
  int32_t shape;     // 0 a slot of short moves, 1 the chords of a ring
  int32_t pieces;
  bool retract;      // ends with a rapid up out of the stock
  bool toolChange;   // a second operation changes the tool and draws nothing
  bool depthBuffer;  // the tools are depth-tested against the screen depths
};

class RunThroughTool : public MillRenderTest {
 protected:
  // Along y = 1 from x 0.5 to 1.5 in equal moves, 0.25 deep.
  static std::vector<CFeature> Slot(int32_t pieces) {
    std::vector<CFeature> out{Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}),
                              Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25})};
    for (int32_t i = 0; i < pieces; ++i)
      out.push_back(Move(kFeatLine, {0.5 + double(i) / pieces, 1, -0.25},
                         {0.5 + double(i + 1) / pieces, 1, -0.25}));
    return out;
  }
  // Chords of a circle of radius 0.5 about the stock's centre, 0.25 deep.
  static std::vector<CFeature> Ring(int32_t chords) {
    std::vector<CFeature> out{Move(kFeatRapid, {1.5, 1, 1}, {1.5, 1, 0.1}),
                              Move(kFeatLine, {1.5, 1, 0.1}, {1.5, 1, -0.25})};
    for (int32_t i = 0; i < chords; ++i) {
      const double a = 2 * kPi * i / chords, b = 2 * kPi * (i + 1) / chords;
      out.push_back(Move(kFeatLine, {1 + 0.5 * std::cos(a), 1 + 0.5 * std::sin(a), -0.25},
                         {1 + 0.5 * std::cos(b), 1 + 0.5 * std::sin(b), -0.25}));
    }
    return out;
  }

  Outcome Play(bool watched, bool depthBuffer) {
    DisposeRenderData();
    ResetCutPartSlots();
    ResetRenderSlots();
    GetRenderState() = RenderState{};
    if (depthBuffer) {
      EXPECT_TRUE(AllocScreenDepth());
      EXPECT_TRUE(ClearScreenDepth(nullptr));
    }
    gSteps = gStepsWithTool = 0;
    if (watched) EXPECT_TRUE(AddRenderCallback(2, Watch));
    Outcome o;
    EXPECT_TRUE(RunPlayback(false, false, true));
    if (watched) RemoveRenderCallback(2, Watch);
    o.ended = GetRenderState().programEnded;
    o.clean = Pixels(RenderCleanPort());
    o.tools = Pixels(RenderToolsPort());
    o.window = Pixels(GetWindowPort(window_));
    if (int32_t* d = ScreenDepth()) o.screenDepth.assign(d, d + ScreenDepthStride() * ScreenDepthRows());
    FreeScreenDepth();
    if (GetStockImage(0)) {
      o.volume = StockVolume(0);
      for (int16_t v = 0; v < 400; ++v)
        for (int16_t h = 0; h < 400; ++h) {
          double values[8];
          int32_t count = 0;
          const int32_t n = StockIntervalsAt(0, ::Point{v, h}, 8, values, &count);
          o.intervals.push_back(n);
          o.intervals.insert(o.intervals.end(), values, values + std::max(n, 0));
        }
    }
    return o;
  }
};

}  // namespace

class RunThroughCases : public RunThroughTool, public ::testing::WithParamInterface<Case> {};

TEST_P(RunThroughCases, EndWithThePicturesDepthsAndStockOfARunThatDrawsEveryTool) {
  const Case& c = GetParam();
  std::vector<CFeature> path = c.shape == 0 ? Slot(c.pieces) : Ring(c.pieces);
  // A slot: 1 x 0.5 and two half discs, 0.25 deep. A ring: a disc of radius 0.25 along a circle
  // of radius 0.5, 0.25 deep (its chords lose a little at the inner edge).
  const double removed = c.shape == 0 ? 0.125 + kPi * 0.25 * 0.25 * 0.25
                                      : kPi * (0.75 * 0.75 - 0.25 * 0.25) * 0.25;
  const TPt3d end = path.back().end();
  if (c.retract) path.push_back(Move(kFeatRapid, end, {end.x, end.y, 0.1}));
  OpWithPath(1, Contour(1, 0), 1, path);
  if (c.toolChange) {
    MillTool(2, 1, 2);
    QVTools::GetMillTool(2)->SetRad(0.1);
    // One move of no length: the second tool is set up and nothing is drawn.
    OpWithPath(2, Contour(1, 0), 2, {Move(kFeatLine, end, end)});
  }
  const Outcome watched = Play(true, c.depthBuffer);
  // The watcher saw the tool at the steps that moved it.
  EXPECT_GE(gSteps, c.pieces);
  EXPECT_GE(gStepsWithTool, c.pieces);
  const Outcome run = Play(false, c.depthBuffer);
  ASSERT_TRUE(watched.ended);
  ASSERT_TRUE(run.ended);
  ASSERT_FALSE(run.tools.empty());
  EXPECT_FALSE(Differ(run.clean, watched.clean));
  EXPECT_FALSE(Differ(run.tools, watched.tools));
  EXPECT_FALSE(Differ(run.window, watched.window));
  EXPECT_EQ(run.screenDepth, watched.screenDepth);
  EXPECT_EQ(c.depthBuffer, !run.screenDepth.empty());
  EXPECT_EQ(run.intervals, watched.intervals);
  EXPECT_EQ(run.volume, watched.volume);
  // The tool the run ends on was drawn and waits to be taken off by the next step.
  EXPECT_TRUE(GetRenderSlot(0).hasPending);
  EXPECT_FALSE(GetRenderSlot(0).deferredTool);
  EXPECT_NEAR(4.0 - run.volume, removed, 0.02 * removed);
}

INSTANTIATE_TEST_SUITE_P(Paths, RunThroughCases,
                         ::testing::Values(Case{"SlotOfShortMoves", 0, 100, true, false, false},
                                           Case{"RingEndingInTheStock", 1, 200, false, false, false},
                                           Case{"RingWithScreenDepths", 1, 200, true, false, true},
                                           Case{"SlotThenAToolChange", 0, 50, false, true, false}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Deferring is for runs that show nothing between their steps: a run that stops after a step
// draws the tool it stops at, and the switch is off again once the run returns.
TEST_F(RunThroughTool, ARunThatStopsAfterAStepShowsItsTool) {
  // Rapids just above the stock, where the tool shows over it.
  std::vector<CFeature> path{Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1})};
  for (int i = 0; i < 10; ++i) path.push_back(Move(kFeatRapid, {0.5 + 0.1 * i, 1, 0.1}, {0.6 + 0.1 * i, 1, 0.1}));
  OpWithPath(1, Contour(1, 0), 1, path);
  GetRenderState().renderMode = true;
  std::vector<uint8_t> before;
  for (int i = 0; i < 5; ++i) {
    StepPlayback();
    ASSERT_TRUE(RunPlayback(false, false, true));
    EXPECT_FALSE(IsToolDrawingDeferred());
    // The tool is in the picture, and pending: the next step takes it off before it draws the
    // next.
    EXPECT_TRUE(GetRenderSlot(0).hasPending) << i;
    EXPECT_FALSE(GetRenderSlot(0).deferredTool) << i;
    const std::vector<uint8_t> tools = Pixels(RenderToolsPort());
    if (i > 0) {
      EXPECT_TRUE(Differ(tools, Pixels(RenderCleanPort()))) << i;
      EXPECT_TRUE(Differ(tools, before)) << i;  // it moved
    }
    before = tools;
  }
  EXPECT_FALSE(GetRenderState().programEnded);
}
