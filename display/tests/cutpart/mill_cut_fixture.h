#pragma once
// The stock box, view and flat end mill that the mill move tests cut.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/feature_cut.h"
#include "display/cutpart/mill_stock.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/straight_moves.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_reach.h"
#include "tools/kinds/hole_tools.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "display/tests/support/render_port_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"


constexpr double kPi = 3.14159265358979323846;

// A 2 x 2 x 1 inch stock box (z -1 to 0) in the top view at 100 pixels per inch, its corner at
// pixel (100, 300) of a 400 x 400 render port, and tool 1 a flat end mill of diameter 0.5.
class MillCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    ResetSweepMemory();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(100, 300);
    window_ = rp.window;
    port_ = rp.port;
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(port_, nullptr);
    cs_ = GetDisplayCS();
    box_.min = {0, 0, -1};
    box_.max = {2, 2, 0};
    // The depth scale spans the stock and the tool's reach over it, as the render sets it up.
    CBox3d reach = box_;
    reach.min = {-0.25, -0.25, -1};
    reach.max = {2.25, 2.25, 2.1};
    StockSlot(0).depthScale = StockDepthScale(reach.min, reach);
    TPt3d origin{0, 0, 0};
    WorldToView3d(&origin);
    RenderWP(0).stockOrigin = origin;
    ResetToolTable();
    QVTools::ClearPartTools();
    mill_ = Place<QVTools::QV_FinishEndMill>(1);
    mill_->SetRad(0.25);
    mill_->SetLen(2);
    mill_->SetFluteLen(2);
  }
  void TearDown() override {
    FreeSweepImage();
    ReleaseFlowTool(0);
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
    ResetCutPartSlots();
    ResetRenderSlots();
    ResetToolTable();
    QVTools::ClearPartTools();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  template <class T>
  static T* Place(int32_t n) {
    auto tool = std::make_shared<T>();
    T* raw = tool.get();
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    QVTools::PutToolAtSlot(QVTools::FindFreeToolSlot(), tool);
    return raw;
  }
  // The stock's intervals (top, bottom in part units) at a part point.
  std::vector<double> IntervalsAt(double x, double y) {
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    double values[8];
    int32_t count = 0;
    const Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
    const int32_t n = StockIntervalsAt(0, pt, 8, values, &count);
    return n < 0 ? std::vector<double>{} : std::vector<double>(values, values + n);
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
  CBox3d box_;
  QVTools::QV_FinishEndMill* mill_ = nullptr;
};

