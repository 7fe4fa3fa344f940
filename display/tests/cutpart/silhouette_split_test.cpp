// The view-dependent split of tool silhouettes, and the render of an undercut tool through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/mill_stock.h"
#include "display/cutpart/tool_placement.h"
#include "pathdata/spans/span_rgn.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/silhouette_split.h"
#include "display/cutpart/straight_moves.h"
#include "display/cutpart/tool_bodies.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/support/render_port_fixture.h"
#include "display/view/view_matrices.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/pline_ops.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A ball of radius 0.5 on a neck of radius 0.25: the ball's upper half runs outward below the
// neck, an undercut.
CellRef Lollipop() {
  auto c = std::make_shared<ProfileCell>();
  c->Push(0.25, 2);
  c->AddNormal({0, 0, 1});
  c->AddNormal({1, 0, 0});
  const double a0 = std::asin(0.5);  // where the neck meets the ball: x = 0.25 = 0.5 cos 60
  c->Push(0.25, 0.5 + 0.5 * std::cos(a0));
  c->AddNormal({1, 0, 0});
  for (int i = 1; i <= 12; ++i) {
    const double a = (kPi / 2 - a0) - (kPi - a0) * i / 12;  // 60 degrees down to -90
    c->Push(0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
    c->AddNormal({std::cos(a), 0, std::sin(a)});
  }
  c->points.back().x = 0;
  c->single = 1;
  c->shankEnd = 0;
  return c;
}

class SilhouetteSplit : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    ResetSweepMemory();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(200, 200);
    window_ = rp.window;
    port_ = rp.port;
    ASSERT_NE(port_, nullptr);
    cs_ = GetDisplayCS();
    CBox3d reach;
    reach.min = {-1, -1, -1};
    reach.max = {1, 1, 3};
    StockSlot(0).depthScale = StockDepthScale(reach.min, reach);
  }
  void TearDown() override {
    FreeSweepImage();
    ReleaseFlowTool(0);
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
    ResetCutPartSlots();
    ResetRenderSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ToolPartTest::TearDown();
  }
  // The view turned about the screen's x axis by `tilt` degrees from the top view: 0 looks down
  // the tool axis, 90 sees the tool from the side.
  void Tilt(double tilt) {
    trMatrix m;
    RotationMatrix(m, TPt3d{1, 0, 0}, std::sin(-tilt * kPi / 180), std::cos(-tilt * kPi / 180));
    CurrentView().orientation = m;
    ClearViewMatrixCache();
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
};

// Stores the lollipop as tool n's profile cell, lying along the cell's X as the profile cells
// of the parametric kinds do, both sides of the axis.
void StoreLollipopCell(int32_t n) {
  const CellRef c = Lollipop();
  std::vector<TPt3d> side;  // (height, -radius): the side of positive radius after the turn
  for (const CellVertex& v : c->points) side.push_back({v.z, -v.x, 0});
  std::vector<TPt3d> loop = side;
  for (size_t i = side.size(); i-- > 0;) loop.push_back({side[i].x, -side[i].y, 0});
  loop.push_back(side.front());
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  for (size_t i = 0; i + 1 < loop.size(); ++i) {
    const TPt3d a = loop[i], b = loop[i + 1];
    if (std::hypot(b.x - a.x, b.y - a.y) > 1e-12) path.append(MakeLineFeature(a, b));
  }
  ASSERT_TRUE(StoreToolProfileCell(n, path));
  path.close();
}

double MeanDepth(const ShapeRecord& r) {
  double b[6];
  std::memcpy(b, r.box, sizeof b);
  return (b[2] + b[5]) / 2;
}

TEST_F(SilhouetteSplit, OnlyAnUndercutSeenAtAnAngleIsSplit) {
  struct Case {
    const char* name;
    CellRef cell;
    double tilt;
    std::vector<int32_t> want;
  };
  const std::vector<Case> cases = {
      {"lollipop along its axis", Lollipop(), 0, {}},
      {"lollipop from above at 30 degrees", Lollipop(), 30, {1}},
      {"cylinder at 30 degrees", MakeCylinderCell(0.25, 2, 0), 30, {}},
      {"cylinder from the side", MakeCylinderCell(0.25, 2, 0), 90, {}},
      {"no vertices", std::make_shared<ProfileCell>(), 30, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tilt(c.tilt);
    std::vector<int32_t> splits{7, 8};  // cleared first
    EXPECT_EQ(FindViewSplits(*c.cell, cs_, splits), !c.want.empty());
    EXPECT_EQ(splits, c.want);
    CellList list{c.cell};
    SplitSilhouetteForView(list, cs_, true);
    ASSERT_EQ(list.size(), c.want.size() + 1);
    if (c.want.empty()) EXPECT_EQ(list[0], c.cell);  // left whole
  }
}

TEST_F(SilhouetteSplit, PiecesShareTheirCutVertexAndAreCappedAndLengthenedThere) {
  const CellRef whole = Lollipop();
  const int32_t last = int32_t(whole->points.size()) - 1;
  Tilt(30);
  const double half = 0.5 / ViewScale();
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    CellList list{whole};
    SplitSilhouetteForView(list, cs_, flag);
    ASSERT_EQ(list.size(), 2u);
    // Looking down on the tool its tip is the far end: with the flag the ball comes first.
    const CellRef ball = flag ? list[0] : list[1];
    const CellRef neck = flag ? list[1] : list[0];
    ASSERT_EQ(neck->points.size(), 2u);
    ASSERT_EQ(ball->points.size(), size_t(last));
    // The top piece keeps the tool's top; its cut end is capped Down and half a pixel longer.
    EXPECT_EQ(neck->points[0].z, whole->points[0].z);
    EXPECT_EQ(neck->points[0].x, whole->points[0].x);
    const CellVertex& nEnd = neck->points[1];
    ASSERT_EQ(nEnd.normalCount, 2);
    EXPECT_EQ(nEnd.normal[1].z, -1);
    EXPECT_NEAR(nEnd.z, whole->points[1].z - half, 1e-12);  // down the neck
    // The ball starts at the same vertex, capped Up and moved back up its first segment.
    const CellVertex& bStart = ball->points[0];
    ASSERT_EQ(bStart.normalCount, 2);
    EXPECT_EQ(bStart.normal[0].z, 1);
    const CellVertex& a = whole->points[1];
    const CellVertex& b = whole->points[2];
    const double len = std::hypot(a.x - b.x, a.z - b.z);
    EXPECT_NEAR(bStart.x, a.x + (a.x - b.x) / len * half, 1e-12);
    EXPECT_NEAR(bStart.z, a.z + (a.z - b.z) / len * half, 1e-12);
    EXPECT_EQ(ball->points.back().x, 0);  // the tip is not moved
    EXPECT_EQ(ball->points.back().z, whole->points.back().z);
  }
}

// The render draws an undercut tool through the split: one mesh per piece, the far piece first.
TEST_F(SilhouetteSplit, AnUndercutToolIsRenderedFarPieceFirst) {
  tooltest::Place<QVTools::QV_Lollipop>(2);
  StoreLollipopCell(2);
  struct Case {
    double tilt;
    int32_t meshes;
  };
  for (const Case& c : {Case{0, 1}, Case{30, 2}, Case{45, 2}, Case{120, 1}}) {
    SCOPED_TRACE(c.tilt);
    Tilt(c.tilt);
    ReleaseFlowTool(0);
    BuildSlotTool(2, 0, cs_, 0, 0);
    const auto* mesh = reinterpret_cast<const ShapeRecord*>(ToolSlot(0).shapes);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(ShapeListCount(mesh), c.meshes);
    if (c.meshes == 2) {
      EXPECT_LT(MeanDepth(mesh[0]), MeanDepth(mesh[1]));
    }
  }
}

// A split tool cuts as the whole one does: the slot of a feed holds the swept volume of the ball,
// seen at an angle where the tool is split and at one where it is not.
TEST_F(SilhouetteSplit, ASplitToolCutsTheSameSlot) {
  tooltest::Place<QVTools::QV_Lollipop>(2);
  StoreLollipopCell(2);
  CBox3d stock;
  stock.min = {-1, -1, -1};
  stock.max = {1, 1, 0};
  std::vector<double> removed;
  for (double tilt : {30.0, 70.0}) {
    SCOPED_TRACE(tilt);
    Tilt(tilt);
    TPt3d origin{0, 0, 0};
    WorldToView3d(&origin);
    RenderWP(0).stockOrigin = origin;
    FreeSweepImage();
    ReleaseFlowTool(0);
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
    BoxStockMesh(stock.min, stock, false, nullptr, 0, 0);
    const double before = StockVolume(0);
    BuildSlotTool(2, 0, cs_, 0, 0);
    ASSERT_EQ(ShapeListCount(reinterpret_cast<const ShapeRecord*>(ToolSlot(0).shapes)),
              tilt == 30.0 ? 2 : 1);
    const TPt3d a{-0.5, 0, -0.4}, b{0.5, 0, -0.4};
    StampToolAt(a, false, 0, 0);
    SweepLineCut(a, b, true, false, 0, 0);
    removed.push_back(before - StockVolume(0));
  }
  ASSERT_EQ(removed.size(), 2u);
  // The ball (radius 0.5) sinks 0.4 into the stock: a circle segment swept 1 along the feed
  // and a spherical cap at the two ends together.
  const double r = 0.5, h = 0.4;
  const double segment = r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
  const double want = 1.0 * segment + kPi * h * h * (3 * r - h) / 3;
  EXPECT_NEAR(removed[0], want, 0.03 * want);
  EXPECT_NEAR(removed[1], want, 0.03 * want);
}

}  // namespace
