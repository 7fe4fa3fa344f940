#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/lathe_wp_stock.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/swept_outline.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "display/tests/support/render_port_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/spans/span_rgn.h"
#include "pathdata/store/stored_path.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/tests/tool_test_support.h"

namespace {

using lathefix::Line;

CellRef Cell(int32_t flags, std::initializer_list<int32_t> tags) {
  auto c = std::make_shared<ProfileCell>();
  c->flags = flags;
  double x = 0;
  for (int32_t t : tags) {
    CellVertex v;
    v.x = x++;
    v.tag = t;
    c->points.push_back(v);
  }
  return c;
}

TEST(MarkNonCuttingCells, OnlyCellsWithANonCuttingTagCutPerLatheKind) {
  // Cells: an insert edge tagged as cutting (-2), an untagged insert, an untagged holder part.
  struct Case {
    int32_t kind;
    int32_t want[3];
  } cases[] = {
      {0, {0, kNonCuttingCell, kNonCuttingCell}},   // every kind but 3 and 15 marks all
      {4, {0, kNonCuttingCell, kNonCuttingCell}},
      {3, {0, 0, kNonCuttingCell}},                 // round insert: holder parts only
      {15, {0, 0, 0}},                              // marks none
  };
  for (const Case& c : cases) {
    CellList cells{Cell(0, {-1, -2, 5}), Cell(0, {-1, 0, 3}), Cell(kCellHolder, {-1, -1})};
    MarkNonCuttingCells(cells, c.kind);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cells[size_t(i)]->id, c.want[i]) << c.kind << " " << i;
  }
}

// A stock outline seen along the display CS's z axis at 100 pixels per inch in a 400 x 400
// render port centred on the origin.
class LatheToolSlotTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(200, 200);
    window_ = rp.window;
    port_ = rp.port;
    lathefix::SetStockDepth(lathefix::BarBox());
  }
  void TearDown() override {
    ReleaseSlot(kSlot);
    lathefix::CloseStockPort(port_);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ToolPartTest::TearDown();
  }
  static constexpr int32_t kSlot = 3;
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
};

// The box of every record of a shape list: max x, y, z, min x, y, z.
void ListBox(const ShapeRecord* list, double out[6]) {
  for (int k = 0; k < 3; ++k) {
    out[k] = -1e300;
    out[k + 3] = 1e300;
  }
  for (int32_t i = 0; i < ShapeListCount(list); ++i) {
    double box[6];  // the records are packed
    std::memcpy(box, list[i].box, sizeof box);
    for (int k = 0; k < 3; ++k) {
      out[k] = std::max(out[k], box[k]);
      out[k + 3] = std::min(out[k + 3], box[k + 3]);
    }
  }
}

TEST_F(LatheToolSlotTest, AnOutlineSlotHoldsItsPrismsItsBodyOfRevolutionAndAMeshPerShape) {
  // A rectangle in the lathe plane: axial x from -1.5 to -0.5, radius y from 0.2 to 0.4.
  const double a = -1.5, b = -0.5, r0 = 0.2, r1 = 0.4;
  CPathRgn region(1, 0);
  region.begin_shape(true, true);
  region.add(Line(a, r0, b, r0));
  region.add(Line(b, r0, b, r1));
  region.add(Line(b, r1, a, r1));
  region.add(Line(a, r1, a, r0));
  region.end_shape();
  CPathShapeReader reader(region, 0);
  BuildOutlineSlot(reader, kSlot, 0);
  // Built again without a release (the playback releases first): nothing of the first build
  // stays behind (the sanitizer's leak check sees the rest).
  CPathShapeReader again(region, 0);
  BuildOutlineSlot(again, kSlot, 0);

  const LatheSlot& ls = GetLatheSlot(kSlot);
  ASSERT_TRUE(ls.profilesValid);
  const int32_t n = int32_t(ls.profiles.size());
  ASSERT_GE(n, 1);
  EXPECT_DOUBLE_EQ(ls.axisOffset, 0);  // clear of the axis already
  const ShapeRecord* flat = reinterpret_cast<const ShapeRecord*>(ToolSlot(kSlot).shapes);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(ls.revolvedShapes, nullptr);
  EXPECT_EQ(ShapeListCount(flat), n);
  EXPECT_EQ(ShapeListCount(ls.revolvedShapes), n);
  EXPECT_EQ(ToolSlot(kSlot).depthOffset, SlotOffsets(kSlot).revolvedZ);  // the later list's offset
  ASSERT_EQ(int32_t(ls.meshes.size()), n);
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_NE(ls.meshes[size_t(i)], nullptr);
    EXPECT_EQ(ls.meshes[size_t(i)]->pointCount, (flat[i].pointCount / 2 + 4) * 33);
    EXPECT_EQ(ls.meshes[size_t(i)]->colourSlot, ls.revolvedShapes[i].colourSlot);
  }
  EXPECT_EQ(int32_t(ls.silhouettes.size()), n);
  EXPECT_NE(GetToolImage(kSlot), nullptr);

  // The prism is the rectangle itself on screen (y up becomes rows down).
  double fb[6];
  ListBox(flat, fb);
  EXPECT_NEAR(fb[0], 200 + 100 * b, 1e-6);
  EXPECT_NEAR(fb[3], 200 + 100 * a, 1e-6);
  EXPECT_NEAR(fb[1], 200 - 100 * r0, 1e-6);
  EXPECT_NEAR(fb[4], 200 - 100 * r1, 1e-6);
  // The body of revolution about the spindle (the base CS's z, the view direction here) spans
  // [-r1, r1] x [-r1, r1] on screen, the 32 sectors holding the quarter meridians, and its
  // depth the axial extent b - a, centred.
  double rb[6];
  ListBox(ls.revolvedShapes, rb);
  const double ds = StockSlot(0).depthScale;
  EXPECT_NEAR(rb[0], 200 + 100 * r1, 1e-6);
  EXPECT_NEAR(rb[3], 200 - 100 * r1, 1e-6);
  EXPECT_NEAR(rb[1], 200 + 100 * r1, 1e-6);
  EXPECT_NEAR(rb[4], 200 - 100 * r1, 1e-6);
  EXPECT_NEAR(rb[2] - rb[5], (b - a) * ds, 1e-6 * ds);
  EXPECT_NEAR(rb[2] + rb[5], 0, 1e-6 * ds);

  ReleaseSlot(kSlot);
  EXPECT_EQ(ToolSlot(kSlot).shapes, nullptr);
  EXPECT_EQ(GetToolImage(kSlot), nullptr);
  EXPECT_EQ(ls.revolvedShapes, nullptr);
  EXPECT_TRUE(ls.meshes.empty());
  EXPECT_FALSE(ls.profilesValid);
  EXPECT_TRUE(ls.silhouettes.empty());
}

TEST_F(LatheToolSlotTest, ALatheToolSlotHoldsItsInsertAndAUtilityToolOrNoToolNone) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);  // square
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(217), "", nullptr), 0);  // utility
  for (int32_t tool : {6, 9}) {
    EXPECT_FALSE(BuildLatheToolSlot(tool, kSlot, 0)) << tool;
    EXPECT_EQ(ToolSlot(kSlot).shapes, nullptr);
    EXPECT_EQ(GetLatheSlot(kSlot).revolvedShapes, nullptr);
    EXPECT_FALSE(GetLatheSlot(kSlot).profilesValid);
  }
  ASSERT_TRUE(BuildLatheToolSlot(5, kSlot, 0));
  const LatheSlot& ls = GetLatheSlot(kSlot);
  ASSERT_TRUE(ls.profilesValid);
  ASSERT_EQ(ls.profiles.size(), 1u);  // holders are not shown before the preferences apply
  const ShapeRecord* flat = reinterpret_cast<const ShapeRecord*>(ToolSlot(kSlot).shapes);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(ls.revolvedShapes, nullptr);
  EXPECT_EQ(ShapeListCount(flat), 1);
  EXPECT_EQ(ShapeListCount(ls.revolvedShapes), 1);
  ASSERT_EQ(ls.meshes.size(), 1u);
  // The insert's prism has two faces of the outline's vertices.
  const size_t k = ls.profiles[0]->points.size();
  EXPECT_EQ(flat[0].pointCount, int32_t(2 * k));
  EXPECT_EQ(ls.meshes[0]->pointCount, int32_t((k + 4) * 33));
  // The tool box is the shape path's box; the profiles lie clear of the axis.
  CPath path;
  ASSERT_TRUE(GetToolShapePath(path, 5, 1, false));
  CBox3d want;
  ASSERT_TRUE(path.bbox(want));
  path.close();
  EXPECT_NEAR(ls.toolBox.min.x, want.min.x, 1e-9);
  EXPECT_NEAR(ls.toolBox.max.x, want.max.x, 1e-9);
  EXPECT_NEAR(ls.toolBox.min.y, want.min.y, 1e-9);
  EXPECT_NEAR(ls.toolBox.max.y, want.max.y, 1e-9);
  CBox3d pb;
  ASSERT_FALSE(CellListBox(ls.profiles, pb));
  EXPECT_GT(pb.min.y, 0);
  EXPECT_NEAR(pb.max.x - pb.min.x, want.max.x - want.min.x, 1e-6);
}

TEST_F(LatheToolSlotTest, TheSpaceAroundAStockRegionIsRevolvedAndCutAway) {
  // A bar of radius 0.5 from x -1.5 to 0, then the region of a bar turned down to radius 0.3
  // over its right half: the notch around it goes, and so do the frame's margins beyond the bar.
  // Seen from the side and with the spindle turned 40 degrees into the depth, where the revolve
  // runs in chunks between the silhouettes of its ends.
  const double kPi = 3.14159265358979323846;
  for (const double turn : {0.0, 40.0}) {
  SCOPED_TRACE(turn);
  ReleaseSlot(0);
  ReleaseStockRing(0);
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  GetIdentityMatrix(CurrentView().orientation);
  const double a = turn * kPi / 180;
  CurrentView().orientation.m[0][0] = CurrentView().orientation.m[2][2] = std::cos(a);
  CurrentView().orientation.m[0][2] = std::sin(a);
  CurrentView().orientation.m[2][0] = -std::sin(a);
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  lathefix::SetStockDepth(lathefix::BarBox());
  const ProfileCell bar = lathefix::BarOutline();
  RevolvedCellStock(bar, 1);
  ASSERT_NE(GetStockImage(0), nullptr);
  const double polygon = 16 * std::sin(2 * kPi / 32);  // 32-gon area over r^2
  const double before = polygon * 0.25 * 1.5;
  ASSERT_NEAR(StockVolume(0), before, 0.02 * before);

  CPathRgn region(1, 0);
  region.begin_shape(true, true);
  const double pts[][2] = {{-1.5, 0}, {0, 0}, {0, 0.3}, {-0.75, 0.3}, {-0.75, 0.5}, {-1.5, 0.5}};
  for (int i = 0; i < 6; ++i)
    region.add(Line(pts[i][0], pts[i][1], pts[(i + 1) % 6][0], pts[(i + 1) % 6][1]));
  region.end_shape();
  CBox3d box;
  box.min = {-1.5, 0, 0};
  box.max = {0, 0.5, 0};
  RevolveStockRegion(region, 1, box);
  const double after = polygon * (0.25 * 0.75 + 0.09 * 0.75);
  EXPECT_NEAR(StockVolume(0), after, 0.02 * after);
  // The borrowed slot is released.
  EXPECT_EQ(GetLatheSlot(0).revolvedShapes, nullptr);
  EXPECT_EQ(ToolSlot(0).shapes, nullptr);
  EXPECT_FALSE(GetRenderSlot(0).colourOverride);
  }
}

TEST_F(LatheToolSlotTest, AWorkPieceWithoutLatheStockGetsNoStockImageAndNoRing) {
  CBox3d b;
  b.min = {-1, -1, -1};
  b.max = {1, 1, 1};
  SetStockRing(0, BoxRing(b));
  ASSERT_GE(GetStockRing(0), 0);
  CBox3d box;
  EXPECT_FALSE(BuildLatheWPStock(1, 0, true, box));
  EXPECT_EQ(GetStockRing(0), -1);
  EXPECT_EQ(GetStockImage(0), nullptr);
  EXPECT_EQ(StockSlot(0).spans, nullptr);
}

TEST_F(LatheToolSlotTest, AShownBoringBarAddsItsHolderCellsToProfilesAndShapes) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
  QVTools::QV_LatheTool* bar = QVTools::GetLatheTool(5);
  ASSERT_NE(bar, nullptr);
  bar->SetHolderType(1);
  CPath holder;
  ASSERT_TRUE(holder.open(2, -1));
  const double hp[][2] = {{0, -0.5}, {0, 0.5}, {10, 0.5}, {10, -0.5}};
  for (int i = 0; i < 4; ++i)
    holder.append(Line(hp[i][0], hp[i][1], hp[(i + 1) % 4][0], hp[(i + 1) % 4][1]));
  ASSERT_EQ(StoreToolHolderPath(5, holder), 0);
  holder.close();
  SetShowHolders(true);
  const bool built = BuildLatheToolSlot(5, kSlot, 0);
  SetShowHolders(false);
  ASSERT_TRUE(built);
  const LatheSlot& ls = GetLatheSlot(kSlot);
  // The insert, then the bar's cells (the list is reversed at the end: the insert comes last).
  ASSERT_GE(ls.profiles.size(), 2u);
  EXPECT_EQ(ls.profiles.back()->flags & kCellHolder, 0);
  for (size_t i = 0; i + 1 < ls.profiles.size(); ++i)
    EXPECT_NE(ls.profiles[i]->flags & kCellHolder, 0) << i;
  const ShapeRecord* flat = reinterpret_cast<const ShapeRecord*>(ToolSlot(kSlot).shapes);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(ShapeListCount(flat), int32_t(ls.profiles.size()));
  EXPECT_EQ(ShapeListCount(ls.revolvedShapes), int32_t(ls.profiles.size()));
  EXPECT_EQ(ls.meshes.size(), ls.profiles.size());
  // The bar reaches 10 along x beyond the insert: the slot's profiles span it.
  CBox3d pb;
  ASSERT_FALSE(CellListBox(ls.profiles, pb));
  EXPECT_GT(pb.max.x - pb.min.x, 9);
}

}  // namespace
