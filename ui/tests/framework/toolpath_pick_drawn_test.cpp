// Tool paths picked through their drawing: an operation with a hand-written square toolpath (and a
// point at its centre) on a shipped 3-axis mill, drawn by the display cache into a headless
// geometry window at 40 pixels per unit (world origin at local (100, 75)), with the CAM palette's
// window up.
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/toolpath_pick.h"

#include <gtest/gtest.h>

namespace {

class DrawnToolpathPick : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    InitGraf();
    InitWindows();
    ResetPortServices();
    ResetGeoRepaint();
    ResetGeoPass();
    ResetPathPenState();
    ResetPathCacheState();
    GetOpenGLRender()->ResetPrefs();
    Rect b{20, 0, 170, 200};
    window_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    Rect r = window_->portRect;
    offscreen_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(offscreen_, nullptr);
    SetGeoWindowPorts(window_, offscreen_);
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = 40;
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    ClearViewMatrixCache();
    SetPort(offscreen_);
    DeselectAllTiles();
    wasOpen_ = rPart.open;
    rPart.open = 1;

    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0),
               1,
               {Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 1, 0}),
                Move(kFeatLine, {1, 1, 0}, {0, 1, 0}), Move(kFeatLine, {0, 1, 0}, {0, 0, 0}),
                Point({0.5, 0.5, 0})});
    SetOpTileSelected(1, true);
  }
  void TearDown() override {
    CloseCamPal();
    ShutPathCache();
    ResetPathCacheState();
    DeselectAllTiles();
    rPart.open = wasOpen_;
    SetGeoWindowPorts(nullptr, nullptr);
    ResetGeoPass();
    ResetGeoRepaint();
    ResetPortServices();
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    InitWindows();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    QDShutdown();
    ReplayTest::TearDown();
  }
  void OpenCamPal() {
    Rect b{200, 300, 260, 360};
    camPal_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    gWindowTable[kCamPalWindow].window = camPal_;
    ASSERT_TRUE(IsCAMPalOpen());
  }
  void CloseCamPal() {
    if (!camPal_) return;
    gWindowTable[kCamPalWindow].window = nullptr;
    DisposeWindow(camPal_);
    camPal_ = nullptr;
  }

  WindowPtr window_ = nullptr, camPal_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
  uint8_t wasOpen_ = 0;
};

TEST_F(DrawnToolpathPick, TheDrawnPathsSegmentsAndPointsBecomePicks) {
  // Closed palette: nothing, even on the path.
  PickList closed;
  EXPECT_FALSE(CollectToolpathPicks(closed, ::Point{75, 120}));
  EXPECT_TRUE(closed.Empty());

  OpenCamPal();
  // The middle of the square's first side, (0.5, 0) at (120, 75).
  PickList list;
  list.picks.push_back(MakeEntityPick(GeoRef{1, kGeoLine}, kPickKindLine));
  ASSERT_TRUE(CollectToolpathPicks(list, ::Point{75, 120}));
  ASSERT_GE(list.Count(), 2);
  const PickRec& hit = list.picks.front();
  EXPECT_EQ(hit.kind, kPickKindToolPath) << "hits go in front of what the list held";
  EXPECT_EQ(hit.ownerA, 1);
  EXPECT_EQ(hit.ownerB, 1) << "a segment hit";
  EXPECT_EQ(hit.geo.slot, -1);
  EXPECT_EQ(int32_t(hit.element.type), kFeatLine);
  EXPECT_EQ(hit.element.start(), (TPt3d{0, 0, 0}));
  EXPECT_EQ(hit.element.end(), (TPt3d{1, 0, 0}));
  EXPECT_EQ(list.picks.back().kind, kPickKindLine);
  EXPECT_FALSE(IsToolpathPickMode());

  // Inside the square, away from every side and the point: nothing.
  PickList inside;
  EXPECT_FALSE(CollectToolpathPicks(inside, ::Point{65, 110}));

  // A single pick at the centre point stops at once on the POINT.
  PickList one(1, 0);
  ASSERT_TRUE(CollectToolpathPicks(one, ::Point{55, 120}));
  ASSERT_EQ(one.Count(), 1);
  EXPECT_EQ(int32_t(one.picks[0].element.type), kFeatPoint);
  EXPECT_EQ(one.picks[0].ownerB, 0) << "a point hit";
  EXPECT_EQ(one.picks[0].ownerA, 1);

  // With a per-kind limit the search stops once the kind is full.
  PickList limited(0, 1);
  ASSERT_TRUE(CollectToolpathPicks(limited, ::Point{75, 100}));  // the corner: two sides meet there
  EXPECT_EQ(limited.Count(), 1);
  PickList unlimited;
  ASSERT_TRUE(CollectToolpathPicks(unlimited, ::Point{75, 100}));
  EXPECT_GE(unlimited.Count(), 2);
}

TEST_F(DrawnToolpathPick, TheStoredPathOfAGeneratedOperationIsSearched) {
  SetOpStatus(1, 2);
  PickList list;
  ASSERT_TRUE(PickOpToolpath(::Point{35, 120}, 1, &list));  // the middle of the third side
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.picks[0].ownerA, 1);
  EXPECT_EQ(list.picks[0].ownerB, 2);
  SetOpStatus(1, 1);
  PickList none;
  EXPECT_FALSE(PickOpToolpath(::Point{35, 120}, 1, &none)) << "not generated";
  EXPECT_FALSE(PickOpToolpath(::Point{35, 120}, 2, &none)) << "no such operation";
}

}  // namespace
