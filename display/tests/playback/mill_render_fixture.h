#pragma once
// An inch part for the cut-part playback tests: stock box 2 x 2 x 1 (z -1 to 0) on the shipped
// 3-axis mill, tool 1 a flat end mill of diameter 0.5, the top view at 100 pixels per inch with
// the stock's corner at pixel (100, 300) of a 400 x 400 window.
#include <gtest/gtest.h>

#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/geowindow/geo_ports.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/view/view_matrices.h"
#include "display/tests/support/render_port_fixture.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/classes/mill_tool.h"

class MillRenderTest : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    auto* mill = QVTools::GetMillTool(1);
    ASSERT_NE(mill, nullptr);
    mill->SetRad(0.25);
    mill->SetLen(2);
    mill->SetFluteLen(2);
    CBox3d box;
    box.min = {0, 0, -1};
    box.max = {2, 2, 0};
    ASSERT_TRUE(SetWPStockBox(1, 0, box));
    SetWPShown(1, true);
    InitGraf();
    InitWindows();
    ResetCutPartSlots();
    ResetRenderSlots();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(100, 300);
    window_ = rp.window;
    port_ = rp.port;
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(port_, nullptr);
    GetRenderState() = RenderState{};
  }
  void TearDown() override {
    DisposeRenderData();
    ResetCutPartSlots();
    ResetRenderSlots();
    GetRenderState() = RenderState{};
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ReplayTest::TearDown();
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
};
