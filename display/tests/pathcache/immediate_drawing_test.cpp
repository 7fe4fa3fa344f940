// DrawToolpaths on a replayed part: the selected operation's toolpath is drawn in its path
// colour, nothing is drawn without a selection, and a key press during an interruptible drawing
// stops it quietly with what was drawn left in the picture.
#include <gtest/gtest.h>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/pathcache/path_window_fixture.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_cache_key.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/view/view_matrices.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/events.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/folders.h"
#include "services/ticks.h"

#include <filesystem>
#include <fstream>

namespace {

using pathwindow::kHeight;
using pathwindow::kWidth;

uint32_t gTicks = 0;
uint32_t gKeyAt = 0;  // the tick call at which a key press arrives; 0 never
uint32_t StepTicks() {
  ++gTicks;
  if (gKeyAt != 0 && gTicks == gKeyAt) PostEvent(keyDown, 'a');
  return gTicks;
}

uint32_t Rgb24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class ImmediateDrawing : public pathwindow::PathWindowTest {
 protected:
  void SetUp() override {
    PathWindowTest::SetUp();
    if (HasFatalFailure()) return;
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    gTicks = 0;
    gKeyAt = 0;
    SetTickSource(StepTicks);
    // A toolpath of 32 feeds along y = 2 from x = -8 to 8: pixel row 59, columns 36 to 164.
    std::vector<CFeature> path;
    for (int i = 0; i < 32; ++i)
      path.push_back(Move(kFeatLine, {-8 + 0.5 * i, 2, -0.1}, {-8 + 0.5 * (i + 1), 2, -0.1}));
    OpWithPath(1, Contour(1, 0), 1, path);
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    SetGeoDrawInterruptible(false);
    SetTickSource(nullptr);
    PathWindowTest::TearDown();
  }
  int Lit(int v, uint32_t colour) const {
    GrafPtr saved = GetQDPort();
    SetPort(offscreen_);
    int n = 0;
    for (int h = 0; h < kWidth; ++h) {
      RGBColor c;
      GetCPixel(int16_t(h), int16_t(v), &c);
      n += Rgb24(c) == colour;
    }
    SetPort(saved);
    return n;
  }
  void Draw() {
    BeginGeoUpdate(true);
    EXPECT_NO_THROW(DrawToolpaths());
    EndGeoUpdate();
  }
  static uint32_t Table(int n) { return Rgb24(GetOpenGLRender()->TableColor(n)); }

};

}  // namespace

TEST_F(ImmediateDrawing, OnlyASelectedOperationIsDrawnInItsPathColour) {
  Draw();
  EXPECT_EQ(Lit(59, Table(43)), 0);
  SetOpTileSelected(1, true);
  Draw();
  // Every column of the toolpath, and nothing beyond its ends on that row.
  EXPECT_GE(Lit(59, Table(43)), 128);
  EXPECT_LE(Lit(59, Table(43)), 130);
}

TEST_F(ImmediateDrawing, AKeyPressStopsTheDrawingAndLeavesWhatWasDrawn) {
  // Moves are drawn at once (and polled for a stop) once the store is disabled.
  SetPathCacheDisabled();
  SetOpTileSelected(1, true);
  SetGeoDrawInterruptible(true);
  gKeyAt = gTicks + 3;  // during the first positions; the next poll comes 20 ticks later
  Draw();
  const int partial = Lit(59, Table(43));
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, 120);
}

TEST_F(ImmediateDrawing, ShowAllWalksEveryOperationButDrawsOnlyTheSelectedOnes) {
  // Operation 2 along y = -2 (pixel row 91); only operation 1 is selected.
  std::vector<CFeature> path;
  for (int i = 0; i < 8; ++i) path.push_back(Move(kFeatLine, {-8.0 + 2 * i, -2, -0.1}, {-6.0 + 2 * i, -2, -0.1}));
  OpWithPath(2, Contour(1, 0), 1, path);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-showall-draw";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SHOWALL") << "";
  SetProgramFolder((dir.string() + "/").c_str());
  ForgetShowAllToolpaths();
  ASSERT_TRUE(ShowAllToolpaths());
  SetOpTileSelected(1, true);
  Draw();
  EXPECT_GE(Lit(59, Table(43)), 128);
  EXPECT_EQ(Lit(91, Table(43)), 0);
  // Selecting the second draws it too.
  SetOpTileSelected(2, true);
  Draw();
  EXPECT_GE(Lit(91, Table(43)), 128);
  SetProgramFolder(nullptr);
  ForgetShowAllToolpaths();
  std::filesystem::remove_all(dir);
}
