#pragma once
// A geometry window of 200 x 150 pixels with its offscreen port over a replayed part, the view
// panned so that the origin sits at the window's centre, the part open and no tile selected:
// what the toolpath drawing and the searches over drawn toolpaths run on. The cache is shut and
// every display state put back at the end.
#include <gtest/gtest.h>

#include <cstdint>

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

namespace pathwindow {

constexpr int16_t kWidth = 200, kHeight = 150;

class PathWindowTest : public replaytest::ReplayTest {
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
    Rect b{20, 0, int16_t(20 + kHeight), kWidth};
    window_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    Rect r = window_->portRect;
    offscreen_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(offscreen_, nullptr);
    SetGeoWindowPorts(window_, offscreen_);
    GetDefaultViewRecord(&CurrentView());
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    ClearViewMatrixCache();
    SetPort(offscreen_);
    DeselectAllTiles();
    wasOpen_ = rPart.open;
    rPart.open = 1;
  }
  void TearDown() override {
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

  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
  uint8_t wasOpen_ = 0;
};

}  // namespace pathwindow
