// The cut-part render's buffers along the modeller's life: the polygon renderer's buffers at its
// start-up and shutdown, the render ports with each part's solid database.
#include "app/cut_part_buffers.h"

#include <gtest/gtest.h>

#include "app/tests/shell_window_fixture.h"
#include "display/cutpart/poly_render.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/render_ports.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"

namespace {

class CutPartBuffers : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedStart_ = GetSolidStartupHooks();
    savedDb_ = GetModellerDatabaseHooks();
    bi::InstallTestKit();
    BiErrorSilent(1);
    SetModellerLoaded(true);
  }
  void TearDown() override {
    SetGeoWindowPorts(nullptr, nullptr);
    CloseRenderPort();
    FreeRasterBuffers();
    SetModellerLoaded(false);
    BiFreeLibrary();
    SetSolidStartupHooks(savedStart_);
    SetModellerDatabaseHooks(savedDb_);
    ShellWindowTest::TearDown();
  }
  SolidStartupHooks savedStart_;
  ModellerDatabaseHooks savedDb_;
};

TEST_F(CutPartBuffers, TheModellersStartUpSizesThePolygonRenderersBuffersToTheMainWindow) {
  WireCutPartBuffers();
  // Buffers an earlier draw or pick left in the process are not the start-up's.
  FreeRasterBuffers();
  // Without a main window nothing is made.
  InitSolids();
  EXPECT_EQ(RasterDepths(), nullptr);
  WindowPtr main = Open(0, Rect{40, 10, 160, 250});
  ASSERT_NE(main, nullptr);
  InitSolids();
  ASSERT_NE(RasterDepths(), nullptr);
  const Rect& r = GetRasterState().rasterRect;
  EXPECT_EQ(r.left, main->portRect.left);
  EXPECT_EQ(r.top, main->portRect.top);
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(r.bottom - r.top, 120);
  EXPECT_EQ(GetRasterState().rasterRows, 120);
  // The modeller's shutdown frees them.
  UnloadModeller();
  EXPECT_EQ(RasterDepths(), nullptr);
}

TEST_F(CutPartBuffers, APartsSolidDatabaseBringsTheRenderPortsWhileTheGeometryWindowIsThere) {
  WireCutPartBuffers();
  NewModellerDatabase();  // no geometry window: no ports
  EXPECT_FALSE(RenderPortsOpen());
  CloseModellerDatabase();
  WindowPtr geo = Open(9, Rect{40, 10, 240, 310});
  SetGeoWindowPorts(geo, nullptr);
  NewModellerDatabase();
  ASSERT_TRUE(RenderPortsOpen());
  EXPECT_EQ(GetRenderCleanPort()->portRect.right - GetRenderCleanPort()->portRect.left, 300);
  EXPECT_EQ(GetRenderCleanPort()->portRect.bottom - GetRenderCleanPort()->portRect.top, 200);
  CloseModellerDatabase();
  EXPECT_FALSE(RenderPortsOpen());
}

}  // namespace
