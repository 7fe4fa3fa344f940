// The toolpath positions under a point of the geometry window, found on the picture the window
// draws of an operation's toolpath, and a utility tool dropped there through the program's own
// screen services.
#include "display/picking/path_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/geowindow/ctool_drawing.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/view/view_matrices.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "display/tests/pathcache/path_window_fixture.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/ctool.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_place.h"

namespace {

using pathwindow::kHeight;
using pathwindow::kWidth;

class PathPositions : public pathwindow::PathWindowTest {
 protected:
  void SetUp() override {
    PathWindowTest::SetUp();
    if (HasFatalFailure()) return;
    CurrentView().zoom = 40;
    ClearViewMatrixCache();
    InstallCToolDrawing();
    InstallUToolScreenHooks();
    DeleteAllUTools();
  }
  void TearDown() override {
    DeleteAllUTools();
    SetUToolScreenHooks(UToolScreenHooks{});
    SetCToolDrawServices(CToolDrawServices{});
    PathWindowTest::TearDown();
  }

  // The window's picture of the selected toolpaths: true where something is drawn.
  std::vector<bool> Draw() {
    SetPort(offscreen_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    Rect r = offscreen_->portRect;
    EraseRect(&r);
    BeginGeoUpdate(true);
    DrawToolpaths();
    EndGeoUpdate();
    SetPort(offscreen_);
    std::vector<bool> ink;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        RGBColor c;
        GetCPixel(int16_t(h), int16_t(v), &c);
        ink.push_back(c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF);
      }
    return ink;
  }

  // The longest horizontal run of drawn pixels: its row and its first and last column.
  struct Run {
    int v = -1, first = 0, last = -1;
  };
  static Run LongestRow(const std::vector<bool>& ink) {
    Run best;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth;) {
        if (!ink[size_t(v * kWidth + h)]) {
          ++h;
          continue;
        }
        int e = h;
        while (e + 1 < kWidth && ink[size_t(v * kWidth + e + 1)]) ++e;
        if (e - h > best.last - best.first) best = Run{v, h, e};
        h = e + 1;
      }
    return best;
  }

  // Operation 1 on the shipped 3-axis mill: a plunge, a feed along X (element 1) and one along Y.
  void LPath() {
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {-1.5, -1, 0.5}, {-1.5, -1, -0.1}), Move(kFeatLine, {-1.5, -1, -0.1}, {1, -1, -0.1}),
                Move(kFeatLine, {1, -1, -0.1}, {1, 1, -0.1})});
    SetOpTileSelected(1, true);
  }

};

TEST_F(PathPositions, TheMiddleOfADrawnMoveIsItsElementAtParameterOneHalf) {
  LPath();
  const Run run = LongestRow(Draw());
  // The feed along X is drawn 2.5 units long at 40 pixels a unit.
  ASSERT_GE(run.last - run.first, 90) << "the drawn feed along X";
  const double pixel = 1.0 / (run.last - run.first);
  const ::Point middle{int16_t(run.v), int16_t((run.first + run.last) / 2)};

  std::vector<UToolPathPos> found;
  ASSERT_TRUE(GetPathPositionsAt(middle, 1, &found));
  ASSERT_EQ(found.size(), 1u) << "the feed along Y is 40 pixels away";
  EXPECT_EQ(found[0].feature, 1);
  EXPECT_NEAR(found[0].parameter, 0.5, 2 * pixel);
  // A quarter of the drawn run along: a quarter of the move.
  const ::Point quarter{int16_t(run.v), int16_t(run.first + (run.last - run.first) / 4)};
  ASSERT_TRUE(GetPathPositionsAt(quarter, 1, &found));
  EXPECT_NEAR(found[0].parameter, 0.25, 2 * pixel);
  // Away from every move, and for an operation without a path: nothing.
  EXPECT_FALSE(GetPathPositionsAt(::Point{int16_t(run.v - 20), middle.h}, 1, &found));
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(GetPathPositionsAt(middle, 2, &found));
}

TEST_F(PathPositions, AUtilityToolDroppedOnTheDrawnMoveStandsOnIt) {
  LPath();
  const Run run = LongestRow(Draw());
  ASSERT_GE(run.last - run.first, 90);
  const ::Point middle{int16_t(run.v), int16_t((run.first + run.last) / 2)};
  AddOpUTool(1, kUDwell, 0, -1, -1, 1, 0, nullptr);
  UtilToolSet* set = GetToolSetByIndex(1);
  ASSERT_NE(set, nullptr);
  bool refused = true;
  ASSERT_TRUE(set->AcceptDrop(middle, 0, &refused, true));
  EXPECT_FALSE(refused);
  EXPECT_EQ(set->At(0)->featureIndex(), 1);
  EXPECT_NEAR(set->At(0)->parameter(), 0.5, 2.0 / (run.last - run.first));
  // Its picture is where it was dropped: within 3 pixels on both axes, not 5.
  EXPECT_TRUE(IsNearTool(*set, ::Point{int16_t(middle.v + 3), int16_t(middle.h - 3)}, 0));
  EXPECT_FALSE(IsNearTool(*set, ::Point{int16_t(middle.v + 5), middle.h}, 0));
  // Dropped off the path: refused, still where it stood.
  ASSERT_TRUE(set->AcceptDrop(::Point{int16_t(run.v - 20), middle.h}, 0, &refused, true));
  EXPECT_TRUE(refused);
  EXPECT_EQ(set->At(0)->featureIndex(), 1);
}

}  // namespace
