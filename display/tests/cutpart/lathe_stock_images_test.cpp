#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/solid_stock.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/viewports/viewport_manager.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "display/tests/cutpart/solid_source_fixture.h"
#include "display/tests/support/render_port_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A bar of radius 0.5 and length 1.5 along the display CS's z axis (the spindle), seen along it
// at 100 pixels per inch in a 400 x 400 render port.
class LatheStockImagesTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(200, 200);
    window_ = rp.window;
    port_ = rp.port;
    box_.min = {-0.5, -0.5, -1.5};
    box_.max = {0.5, 0.5, 0};
    lathefix::SetStockDepth(box_);
    outline_ = lathefix::BarOutline();
  }
  void TearDown() override {
    SetSectionDisplayState(0);
    lathefix::CloseStockPort(port_);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    PathDocFixture::TearDown();
  }
  // The number of stock depth values at a point of the display CS's x-y plane.
  int32_t IntervalCount(double x, double y) {
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    double values[8];
    int32_t count = 0;
    const Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
    return StockIntervalsAt(0, pt, 8, values, &count);
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  CBox3d box_;
  ProfileCell outline_;
};

TEST_F(LatheStockImagesTest, ARevolvedOutlineHoldsTheVolumeOfItsBodyOfRevolution) {
  RevolvedCellStock(outline_, 1);
  ASSERT_NE(GetStockImage(0), nullptr);
  // 32 sectors inscribe a polygon: its area is 16 r^2 sin(2 pi / 32) of the disc's pi r^2.
  const double r = 0.5, L = 1.5;
  const double want = 16 * r * r * std::sin(2 * kPi / 32) * L;
  EXPECT_NEAR(StockVolume(0), want, 0.02 * want);
}

TEST_F(LatheStockImagesTest, TheSectionCutTakesAQuarterOrAHalfTowardsTheViewer) {
  const double r = 0.5, L = 1.5;
  const double full = 16 * r * r * std::sin(2 * kPi / 32) * L;
  struct Case {
    int32_t state;
    double left;
    int32_t upperRight, upperLeft, lowerLeft;  // interval values left at (+-0.3, +-0.3)
  };
  for (const Case& k : {Case{0, 1.0, 2, 2, 2}, Case{1, 0.75, 0, 2, 2}, Case{2, 0.5, 0, 0, 2}}) {
    RevolvedCellStock(outline_, 1);
    ASSERT_NE(GetStockImage(0), nullptr);
    SetSectionDisplayState(k.state);
    EXPECT_EQ(SectionCut(1, box_), k.state != 0);
    // The cut reaches a tenth of the 100-unit margin past the axis: a sliver more than the
    // fraction, well inside the pixel tolerance.
    EXPECT_NEAR(StockVolume(0), k.left * full, 0.03 * full) << k.state;
    EXPECT_EQ(std::max(0, IntervalCount(0.3, 0.3)), k.upperRight) << k.state;
    EXPECT_EQ(std::max(0, IntervalCount(-0.3, 0.3)), k.upperLeft) << k.state;
    EXPECT_EQ(std::max(0, IntervalCount(-0.3, -0.3)), k.lowerLeft) << k.state;
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
  }
  // No stock image: nothing to cut.
  SetSectionDisplayState(2);
  EXPECT_FALSE(SectionCut(1, box_));
  EXPECT_FALSE(SectionCut(40, box_));
}

// The section shown is the viewport manager's display mode, which each viewport saves and
// restores with its display options; a mode stored outside 0 to 2 shows no section.
TEST_F(LatheStockImagesTest, TheSectionStateIsTheViewportManagersDisplayMode) {
  const double full = 16 * 0.25 * std::sin(2 * kPi / 32) * 1.5;
  gViewportManager.SetDisplayMode(2);
  EXPECT_EQ(GetSectionDisplayState(), 2);
  RevolvedCellStock(outline_, 1);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_TRUE(SectionCut(1, box_));
  EXPECT_NEAR(StockVolume(0), 0.5 * full, 0.03 * full);
  gViewportManager.SetDisplayMode(7);
  EXPECT_EQ(GetSectionDisplayState(), 0);
  EXPECT_FALSE(SectionCut(1, box_));
  SetSectionDisplayState(1);
  EXPECT_EQ(gViewportManager.GetDisplayMode(), 1);
  SetSectionDisplayState(-3);
  EXPECT_EQ(gViewportManager.GetDisplayMode(), 0);
}

TEST_F(LatheStockImagesTest, AnExtrudedRegionHoldsItsAreaTimesTheDepth) {
  // An L in the x-y plane (0.75 in^2), extruded over the box's 1.5 of depth.
  CPathRgn region(1, 0);
  lathetest::AddPoly(region, {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0, 0}, {0, 0, 0}, {0, 0.5, 0}, {-0.5, 0.5, 0}});
  ExtrudedRegionStock(region, 1, box_);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 0.75 * 1.5, 0.02 * 0.75 * 1.5);
  EXPECT_EQ(IntervalCount(0.25, 0.25), 0);  // the notch
  EXPECT_EQ(IntervalCount(-0.25, 0.25), 2);
  CPathRgn empty(1, 0);
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  ExtrudedRegionStock(empty, 1, box_);
  EXPECT_EQ(GetStockImage(0), nullptr);
}

TEST_F(LatheStockImagesTest, TheSourcesStockRegionIsPlacedAndExtruded) {
  trMatrix m;
  GetIdentityMatrix(m);
  EXPECT_FALSE(StockFromRegionOrSolid(1, 1, m, box_));  // nothing stored
  EXPECT_EQ(GetStockImage(0), nullptr);
  // Work piece 1's stored stock region: a 0.5 x 0.4 rectangle, placed 0.2 along x.
  CPathRgn stored(1, 0);
  lathetest::AddPoly(stored, {{-0.4, -0.2, 0}, {0.1, -0.2, 0}, {0.1, 0.2, 0}, {-0.4, 0.2, 0}});
  ASSERT_TRUE(StoreRegion(stored, 9, 0, 1));
  m.m[0][3] = 0.2;
  ClassifyMatrix(m);
  ASSERT_TRUE(StockFromRegionOrSolid(1, 1, m, box_));
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 0.5 * 0.4 * 1.5, 0.03 * 0.3);
  EXPECT_EQ(IntervalCount(0.25, 0), 2);   // moved into x 0.25
  EXPECT_EQ(std::max(0, IntervalCount(-0.3, 0)), 0);  // and out of x -0.3
}

// Stock given as solids: a block stock solid, a fixture bolted to its back face, and the
// placement of another work piece's stock. Volumes and interval counts against the blocks'
// own dimensions.
class LatheSolidStockTest : public LatheStockImagesTest {
 protected:
  void SetUp() override {
    LatheStockImagesTest::SetUp();
    solids_.Install();
    cs_ = WPStdCS(1, kStdXY);
  }
  void TearDown() override {
    solids_.Remove();
    LatheStockImagesTest::TearDown();
  }
  solidfix::BlockSolids solids_;
  int16_t cs_ = 0;
};

TEST_F(LatheSolidStockTest, AStockSolidStandsForTheStockWhenThereIsNoStockRegion) {
  trMatrix m;
  GetIdentityMatrix(m);
  EXPECT_FALSE(StockFromRegionOrSolid(1, 1, m, box_));  // neither region nor solid
  EXPECT_EQ(GetStockImage(0), nullptr);
  // A 0.8 x 0.6 bar along the spindle over the box's 1.5, and a fixture of 0.4 x 0.4 x 0.2
  // behind its back face (type 4): both are the stock, the fixture in the fixture ramp.
  const int32_t stock = solids_.Add({-0.4, -0.3, -1.5}, {0.4, 0.3, 0}, 1, cs_);
  const int32_t fixture = solids_.Add({-0.2, -0.2, -1.7}, {0.2, 0.2, -1.5}, 4, cs_);
  const WPStockSolids found = FindWPStockSolids(1);
  ASSERT_EQ(found.stock, stock);
  ASSERT_EQ(found.others, std::vector<int32_t>{fixture});
  ASSERT_TRUE(StockFromRegionOrSolid(1, 1, m, box_));
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 0.72, 0.02 * 0.72);
  EXPECT_EQ(IntervalCount(0.35, 0.25), 2);
  EXPECT_EQ(std::max(0, IntervalCount(0, 0.35)), 0);
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  ASSERT_TRUE(StockFromRegionOrSolid(1, 1, m, box_, found.others));
  EXPECT_NEAR(StockVolume(0), 0.72 + 0.032, 0.02 * 0.752);
  EXPECT_EQ(GetStockImage(0)->colorIndex, 2);  // the last solid drawn names the ramp
}

TEST_F(LatheSolidStockTest, AStockSolidMovedByTheTransferIsBuiltWhereItStandsAndKeepsItsCS) {
  const int32_t stock = solids_.Add({-0.4, -0.3, -1.5}, {0.4, 0.3, 0}, 1, cs_);
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[0][3] = 0.2;
  ClassifyMatrix(m);
  ASSERT_TRUE(StockFromRegionOrSolid(1, 1, m, box_));
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 0.72, 0.02 * 0.72);
  // x from -0.2 to 0.6 now.
  EXPECT_EQ(IntervalCount(0.5, 0), 2);
  EXPECT_EQ(std::max(0, IntervalCount(-0.3, 0)), 0);
  EXPECT_EQ(solids_.CSOf(stock), cs_);
  // A stored stock region comes first: the solid is not used then.
  CPathRgn stored(1, 0);
  lathetest::AddPoly(stored, {{-0.1, -0.1, 0}, {0.1, -0.1, 0}, {0.1, 0.1, 0}, {-0.1, 0.1, 0}});
  ASSERT_TRUE(StoreRegion(stored, 9, 0, 1));
  GetIdentityMatrix(m);
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  ASSERT_TRUE(StockFromRegionOrSolid(1, 1, m, box_));
  EXPECT_NEAR(StockVolume(0), 0.04 * 1.5, 0.1 * 0.06);
}

}  // namespace
