// Earlier operations replayed on a lathe work piece's stock: each operation alone through its
// own iterator, its tool in a borrowed flow slot.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/previous_ops.h"
#include "tools/shapes/tool_shape_paths.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/swept_outline.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "display/tests/cutpart/solid_source_fixture.h"
#include "display/cutpart/solid_stock.h"
#include "display/tests/support/render_port_fixture.h"
#include "display/view/view_matrices.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "display/cutpart/lathe_wp_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "tools/kinds/hole_tools.h"
#include "document/op_queries.h"
#include "tools/classes/mill_tool.h"
#include "display/cutpart/depth_images.h"
#include "display/view/view_matrices.h"
#include "platform/quickdraw.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

class PreviousOps : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    savedCS_ = GetDisplayCS(&savedModeller_);
    UseMachine("lathe_2axis.mtk");
    ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
    QVTools::GetTool(5)->SetTG(1);
    QVTools::GetTool(5)->SetTGPos(1);
    SetToolStatus(5, 2);
    InitGraf();
    InitWindows();
    ResetCutPartSlots();
    ResetRenderSlots();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(300, 200);
    window_ = rp.window;
    port_ = rp.port;
    ViewRecord front;
    GetDefaultViewRecord(&front);
    CurrentView().orientation = front.orientation;
    ClearViewMatrixCache();
    SetDisplayCS(DefaultDisplayCS(1), false);
    lathefix::SetStockDepth(lathefix::BarBox());
  }
  void TearDown() override {
    for (int32_t s = 0; s < 32; ++s) ReleaseSlot(s);
    ReleaseStockRing(0);
    lathefix::CloseStockPort(port_);
    SetDisplayCS(savedCS_, savedModeller_);
    SetToolDisplayMode(1);
    ReplayTest::TearDown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  // A bar of radius 0.5 along the spindle from -1.5 to 0, with its outline ring.
  static void ResetStock() {
    lathefix::ResetBarStock();
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  int16_t savedCS_ = 0;
  bool savedModeller_ = false;
};

TEST_F(PreviousOps, AnEarlierOperationIsReplayedOnTheStockInABorrowedSlot) {
  ASSERT_TRUE(IsLatheWP(1));
  // A plunge and a turn along the bar in the operation's CS (the work piece's base CS: the
  // spindle is z, the radius x).
  const std::vector<CFeature> path{Move(kFeatRapid, {0.8, 0, 0.3}, {0.6, 0, -0.4}),
                                   Move(kFeatLine, {0.6, 0, -0.4}, {0.35, 0, -0.4}),
                                   Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0}),
                                   Move(kFeatRapid, {0.35, 0, -1.0}, {0.8, 0, 0.3})};
  OpWithPath(1, Blank(1, 0), 5, path);
  // The oracle: the same moves cut one by one through the lathe feature cut, the tool built
  // in a slot of its own without the machine. The replay builds it through the iterator's
  // machine tree, whose mount once kept the tool's position at the build (-0.4, 0.6) and so
  // put every cut that far off the move: nothing of the bar was cut.
  ResetStock();
  const double full = StockVolume(0);
  ASSERT_TRUE(BuildLatheToolSlot(5, 7, 0));
  trOpInfo info = Blank(1, 0);
  const int16_t cs = int16_t(GetOpCS(1));
  for (const CFeature& f : path) RenderLatheFeatureCut(f, &info, cs, 5, 0, 7);
  const double direct = full - StockVolume(0);
  ReleaseSlot(7);
  ASSERT_GT(direct, 0.05);

  ResetStock();
  SetToolDisplayMode(2);
  LatheStockOpEntry e;
  e.op = 1;
  CutPreviousOperations({e}, 1);
  EXPECT_NEAR(full - StockVolume(0), direct, 0.01 * direct);
  // The mode comes back; the borrowed slot is released and its override cleared.
  EXPECT_EQ(GetToolDisplayMode(), 2);
  EXPECT_EQ(GetLatheSlot(0).revolvedShapes, nullptr);
  EXPECT_FALSE(GetRenderSlot(0).colourOverride);
}

TEST_F(PreviousOps, ThePlaybackOfALatheOperationTurnsTheBarItBuiltFromTheStockOutline) {
  // The bar as the work piece's initial outline; the playback builds its stock and ring from it
  // and cuts the operation's moves through the lathe feature cut.
  CPathRgn bar(1, 0);
  lathetest::AddRect(bar, -1.5, 0, 0, 0.5);
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  CBox3d own;
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, own));
  SetWPShown(1, true);
  // In the operation's CS (the work piece's base CS: z the spindle, x the radius): in from
  // outside, a plunge to radius 0.35, a turn along the bar and out again, each a feed.
  struct Leg {
    double r0, z0, r1, z1;
  };
  const Leg feeds[] = {{0.9, -0.4, 0.35, -0.4}, {0.35, -0.4, 0.35, -1.0}, {0.35, -1.0, 0.9, -1.0}};
  std::vector<CFeature> path{Move(kFeatRapid, {1.2, 0, -0.4}, {0.9, 0, -0.4})};
  for (const Leg& l : feeds) path.push_back(Move(kFeatLine, {l.r0, 0, l.z0}, {l.r1, 0, l.z1}));
  path.push_back(Move(kFeatRapid, {0.9, 0, -1.0}, {1.2, 0, 0.3}));
  OpWithPath(1, Blank(1, 0), 5, path);
  // The oracle: the insert's outline (as the slot holds it, less its lift off the axis) swept
  // along each feed as the hull of its two end positions, the union clipped to the bar by
  // boost.geometry; its 32-sector body has 2 x (polygon area / r^2) x the integral of r.
  ASSERT_TRUE(BuildLatheToolSlot(5, 7, 0));
  const LatheSlot& ls = GetLatheSlot(7);
  ASSERT_EQ(ls.profiles.size(), 1u);
  std::vector<std::pair<double, double>> outline;
  for (const CellVertex& v : ls.profiles[0]->points) outline.emplace_back(v.x, v.y - ls.axisOffset);
  ReleaseSlot(7);
  BMulti sweep;
  for (const Leg& l : feeds) {
    bg::model::multi_point<BPoint> mp;
    for (const auto& [x, y] : outline) {
      mp.emplace_back(l.z0 + x, l.r0 + y);
      mp.emplace_back(l.z1 + x, l.r1 + y);
    }
    BPolygon hull;
    bg::convex_hull(mp, hull);
    BMulti next;
    bg::union_(sweep, hull, next);
    sweep.swap(next);
  }
  BPolygon barPoly;
  bg::read_wkt("POLYGON((-1.5 0,-1.5 0.5,0 0.5,0 0,-1.5 0))", barPoly);
  BMulti cut;
  bg::intersection(sweep, barPoly, cut);
  BPoint centroid;
  bg::centroid(cut, centroid);
  const double kPi = 3.14159265358979323846;
  const double polygon = 16 * std::sin(2 * kPi / 32);
  const double removed = 2 * polygon * bg::area(cut) * centroid.y();
  const double full = polygon * 0.25 * 1.5;
  ASSERT_GT(removed, 0.2);

  GetRenderState() = RenderState{};
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_TRUE(GetRenderState().programEnded);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_GE(GetStockRing(0), 0);
  EXPECT_NEAR(full - StockVolume(0), removed, 0.02 * removed);
  DisposeRenderData();
  GetRenderState() = RenderState{};
}

TEST_F(PreviousOps, AHalfSectionOfTheBuiltStockLeavesTheHalfAwayFromTheViewer) {
  // Seen from the front with the work piece's ZX display CS current: the section's box cell was
  // extruded through that CS instead of the render CS and missed the bar (nothing was cut), and
  // the quarter's turn, from a (right, up) leaning along the spindle, sheared the cell (a fifth
  // instead of a quarter went).
  CPathRgn bar(1, 0);
  lathetest::AddRect(bar, -1.5, 0, 0, 0.5);
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  const double kPi = 3.14159265358979323846;
  const double full = 16 * std::sin(2 * kPi / 32) * 0.25 * 1.5;
  struct Case {
    int32_t state;
    double left;
  } cases[] = {{0, full}, {2, full / 2}, {1, full * 3 / 4}};
  for (const Case& c : cases) {
    SetSectionDisplayState(c.state);
    ASSERT_TRUE(BuildLatheWPStockAndSection(1, 0, true)) << c.state;
    EXPECT_NEAR(StockVolume(0), c.left, 0.03 * full) << c.state;
    EXPECT_GE(GetStockRing(0), 0);
  }
  SetSectionDisplayState(0);
  // A work piece without lathe stock gets none, and no section.
  SetSectionDisplayState(2);
  EXPECT_FALSE(BuildLatheWPStockAndSection(2, 0, true));
  SetSectionDisplayState(0);
}

}  // namespace

namespace {

// The box of a path's features.
CBox3d PathBox(CPath& path) {
  CBox3d box;
  box.SetEmpty();
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    CBox3d b;
    if (path.get(i, f) && f.bbox_3d(b)) box.Extend(b);
  }
  return box;
}

}  // namespace

TEST_F(PreviousOps, ALatheOperationsReachTurnsAboutTheSpindleWidenedByItsTool) {
  // The toolpath in the operation's CS (spindle z, radius x): the spindle runs from -1.0 to
  // 0.3 and the radius from 0.35 to 0.8, so in the lathe plane (x the spindle, y the radius) the
  // turned path spans x -1.0..0.3 and y, z -0.8..0.8.
  const std::vector<CFeature> path{Move(kFeatRapid, {0.8, 0, 0.3}, {0.6, 0, -0.4}),
                                   Move(kFeatLine, {0.6, 0, -0.4}, {0.35, 0, -0.4}),
                                   Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0}),
                                   Move(kFeatRapid, {0.35, 0, -1.0}, {0.8, 0, 0.3})};
  OpWithPath(1, Blank(1, 0), 5, path);
  ASSERT_EQ(GetOpStatus(1), 2);
  // The insert's own outline (the tool module's), which the reach adds along the spindle and
  // across it.
  CPath shape;
  ASSERT_TRUE(GetPositionedLatheToolPathInWP(shape, 5, 1, false, 2));
  const CBox3d t = PathBox(shape);
  shape.close();
  ASSERT_FALSE(t.IsEmpty());
  ASSERT_GT(t.max.x - t.min.x, 0.01);
  const double r = std::max(t.max.y, -t.min.y);
  ASSERT_GT(r, 0.01);

  const int16_t plane = WPStdCS(1, kStdZX);
  CBox3d b;
  ASSERT_TRUE(LatheOpRenderBox(1, plane, b));
  EXPECT_NEAR(b.min.x, -1.0 + t.min.x, 1e-9);
  EXPECT_NEAR(b.max.x, 0.3 + t.max.x, 1e-9);
  for (const auto& [lo, hi] : {std::pair{b.min.y, b.max.y}, {b.min.z, b.max.z}}) {
    EXPECT_NEAR(lo, -(0.8 + r), 1e-9);
    EXPECT_NEAR(hi, 0.8 + r, 1e-9);
  }
  // Asked in the operation's own CS, the same box comes back with the spindle along z.
  CBox3d base;
  ASSERT_TRUE(LatheOpRenderBox(1, int16_t(GetOpCS(1)), base));
  EXPECT_NEAR(base.min.z, -1.0 + t.min.x, 1e-9);
  EXPECT_NEAR(base.max.z, 0.3 + t.max.x, 1e-9);
  EXPECT_NEAR(base.max.x, 0.8 + r, 1e-9);

  // Only the operation's own work piece is widened, and the given box is not emptied first.
  CBox3d other;
  EXPECT_FALSE(OpRenderBoxOfWP(1, 2, plane, other));
  ASSERT_TRUE(OpRenderBoxOfWP(1, 1, plane, other));
  CBox3d grown;
  grown.min = {-5, -0.1, -0.1};
  grown.max = {-4, 0.1, 0.1};
  WPOpsRenderBox(1, grown);
  EXPECT_DOUBLE_EQ(grown.min.x, -5);
  EXPECT_NEAR(grown.max.x, b.max.x, 1e-9);
  EXPECT_NEAR(grown.max.y, b.max.y, 1e-9);
  CBox3d wide;
  wide.min = {-9, -9, -9};
  wide.max = {9, 9, 9};
  WPOpsRenderBox(1, wide);
  EXPECT_DOUBLE_EQ(wide.min.x, -9);
  EXPECT_DOUBLE_EQ(wide.max.z, 9);
}

TEST_F(PreviousOps, AnOperationWithoutAToolOrMotionDoesNotWidenTheReach) {
  // No tool: the operation does not count.
  OpWithPath(1, Blank(1, 0), 0, {Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0})});
  // A toolpath without motion: a NOTHING element where the moves would be.
  OpWithPath(2, Blank(1, 0), 5, {Move(kFeatNothing, {0.35, 0, -0.4}, {0.35, 0, -1.0})});
  const int16_t plane = WPStdCS(1, kStdZX);
  CBox3d b;
  EXPECT_FALSE(LatheOpRenderBox(1, plane, b));
  EXPECT_FALSE(LatheOpRenderBox(2, plane, b));
  CBox3d given;
  given.min = {-0.2, -0.3, -0.4};
  given.max = {0.1, 0.2, 0.3};
  CBox3d same = given;
  WPOpsRenderBox(1, same);
  EXPECT_DOUBLE_EQ(same.min.x, given.min.x);
  EXPECT_DOUBLE_EQ(same.max.x, given.max.x);
  EXPECT_DOUBLE_EQ(same.min.y, given.min.y);
  EXPECT_DOUBLE_EQ(same.max.z, given.max.z);
}

TEST_F(PreviousOps, ThePlaybackDepthScaleTakesInTheLatheToolsReach) {
  // The bar (spindle -1.5..0, radius 0.5) and a turn whose path reaches out to radius 0.8 and
  // past the bar's face to 0.3: the depth scale spans the stock and the turned reach of the
  // path widened by the insert, not the stock alone.
  CPathRgn bar(1, 0);
  lathetest::AddRect(bar, -1.5, 0, 0, 0.5);
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  CBox3d own;
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, own));
  SetWPShown(1, true);
  OpWithPath(1, Blank(1, 0), 5,
             {Move(kFeatRapid, {0.8, 0, 0.3}, {0.6, 0, -0.4}), Move(kFeatLine, {0.6, 0, -0.4}, {0.35, 0, -0.4}),
              Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0}), Move(kFeatRapid, {0.35, 0, -1.0}, {0.8, 0, 0.3})});
  CPath shape;
  ASSERT_TRUE(GetPositionedLatheToolPathInWP(shape, 5, 1, false, 2));
  const CBox3d t = PathBox(shape);
  shape.close();
  const double r = std::max(t.max.y, -t.min.y);
  const double dx = std::max(0.0, 0.3 + t.max.x) - std::min(-1.5, -1.0 + t.min.x);
  const double dr = 2 * std::max(0.5, 0.8 + r);
  const double expected = 60000 / std::sqrt(dx * dx + 2 * dr * dr);
  const double stockOnly = 60000 / std::sqrt(1.5 * 1.5 + 1 + 1);
  ASSERT_GT(std::fabs(expected - stockOnly), 0.05 * stockOnly);

  GetRenderState() = RenderState{};
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_NEAR(StockSlot(0).depthScale, expected, 1e-9 * expected);
  DisposeRenderData();
  GetRenderState() = RenderState{};
}

TEST_F(PreviousOps, ALatheWorkPiecesDepthScaleSpansItsStockRegionTurnedAboutTheSpindle) {
  // The bar's box and outline (spindle -1.5..0, radius 0.5) and a stored stock region, from
  // which the stock is built, that reaches further (spindle -1.8..0.2, radius 0.7): the depth
  // scale spans the lathe stock box, the region turned about the spindle (2 long, 1.4 across
  // both ways). Taken from the stock box alone it spanned 1.5 by 1 by 1.
  CPathRgn bar(1, 0);
  lathetest::AddRect(bar, -1.5, 0, 0, 0.5);
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  CBox3d own;
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, own));
  CPathRgn region(1, 0);
  lathetest::AddRect(region, -1.8, 0, 0.2, 0.7);
  ASSERT_TRUE(StoreRegion(region, 9, 0, 1));
  SetWPShown(1, true);
  GetRenderState() = RenderState{};
  ASSERT_TRUE(RunPlayback(false, false, true));
  EXPECT_NE(GetStockImage(0), nullptr);
  const double expected = 60000 / std::sqrt(2.0 * 2.0 + 1.4 * 1.4 + 1.4 * 1.4);
  EXPECT_NEAR(StockSlot(0).depthScale, expected, 1e-9 * expected);
  DisposeRenderData();
  GetRenderState() = RenderState{};
}

// Work piece 1's initial outline of a bar turned down to radius 0.3 over its right half, under
// the stock box of the whole bar (radius 0.5); the volume of the stepped bar the render builds
// from it (the 32-gon rings of the two diameters) in *volume.
void StoreSteppedBarOutline(double* volume) {
  CPathRgn bar(1, 0);
  lathetest::AddPoly(bar, {{-1.5, 0, 0}, {0, 0, 0}, {0, 0.3, 0}, {-0.75, 0.3, 0}, {-0.75, 0.5, 0}, {-1.5, 0.5, 0}});
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  CBox3d own;
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, own));
  const double kPi = 3.14159265358979323846;
  const double polygon = 16 * std::sin(2 * kPi / 32);
  *volume = polygon * (0.25 * 0.75 + 0.09 * 0.75);
}

TEST_F(PreviousOps, AStockOutlineWithAStepIsRevolvedIntoTheSteppedBar) {
  // The initial outline of a bar turned down to radius 0.3 over its right half, under the stock
  // box of the whole bar (radius 0.5): the stock built for the render is the stepped bar, the
  // 32-gon rings of the two diameters, seen from the front and turned about the spindle.
  double want = 0;
  ASSERT_NO_FATAL_FAILURE(StoreSteppedBarOutline(&want));
  ASSERT_TRUE(BuildLatheWPStockAndSection(1, 0, true));
  EXPECT_NEAR(StockVolume(0), want, 0.02 * want);
}

TEST_F(PreviousOps, AFixtureSolidOfTheWorkPieceJoinsItsRevolvedStock) {
  // The stepped bar above with a fixture block of 0.4 x 0.4 x 0.3 against its back face, in the
  // work piece's own CS: the stock image holds both, the fixture in its own ramp.
  solidfix::BlockSolids solids;
  solids.Install();
  const int32_t fixture = solids.Add({-0.2, -0.2, -1.8}, {0.2, 0.2, -1.5}, 4, WPStdCS(1, kStdXY));
  double bars = 0;
  ASSERT_NO_FATAL_FAILURE(StoreSteppedBarOutline(&bars));
  const double block = 0.4 * 0.4 * 0.3;
  ASSERT_EQ(FindWPStockSolids(1).others, std::vector<int32_t>{fixture});
  CBox3d box;
  ASSERT_TRUE(BuildLatheWPStock(1, 0, true, box));
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), bars + block, 0.02 * (bars + block));
  EXPECT_EQ(GetStockImage(0)->colorIndex, 2);
  solids.Remove();
}

TEST_F(PreviousOps, ABackBoreRapidAcrossIsReplayedAlongItsAxisAtItsEnd) {
  // A back-bore of head radius 0.05 in a mill drill operation, moved in its CS (z the spindle,
  // x the radius) from (0.3, 0, 0.5) off the face to (0, 0, -0.5) on the axis. As a feed it cuts
  // along the diagonal, through the point 0.05 inside the face at radius 0.135; as a rapid it is
  // drawn with its head along the axis at its end: that point keeps its stock, the axis does not.
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(16), "", nullptr), 0);
  auto* bb = dynamic_cast<QVTools::QV_BackBore*>(QVTools::GetMillTool(6));
  ASSERT_NE(bb, nullptr);
  bb->SetRad(0.05);
  bb->SetShankRad(0.03);
  bb->SetLen(1.5);
  bb->SetCuttingLen(0.1);
  QVTools::GetTool(6)->SetTG(1);
  QVTools::GetTool(6)->SetTGPos(1);
  SetToolStatus(6, 2);
  auto intervals = [](double x, double y) {
    SetDisplayCS(DefaultDisplayCS(1), false);
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    double values[8];
    int32_t count = 0;
    const ::Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
    return StockIntervalsAt(0, pt, 8, values, &count);
  };
  for (int32_t type : {kFeatLine, kFeatRapid}) {
    SCOPED_TRACE(type);
    OpWithPath(2, Blank(0, 0), 6, {Move(type, {0.3, 0, 0.5}, {0, 0, -0.5})});
    ResetStock();
    ASSERT_EQ(intervals(-0.05, 0.135), 2);
    LatheStockOpEntry e;
    e.op = 2;
    CutPreviousOperations({e}, 1);
    // Two values: one interval, the bar through; four: a notch in it.
    EXPECT_EQ(intervals(-0.05, 0.135), type == kFeatLine ? 4 : 2);
    EXPECT_EQ(intervals(-0.3, 0.01), 4);
  }
}

TEST_F(PreviousOps, WithEveryFlowSlotHoldingAToolTheReplayUsesTheOperationsOwnSlot) {
  // Every one of the 32 flow slots holds a tool image: the replay borrows the slot of the
  // operation's flow (flow 1, slot 0), cuts as it does in a free slot, and releases that slot
  // alone.
  const std::vector<CFeature> path{Move(kFeatRapid, {0.8, 0, 0.3}, {0.6, 0, -0.4}),
                                   Move(kFeatLine, {0.6, 0, -0.4}, {0.35, 0, -0.4}),
                                   Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0}),
                                   Move(kFeatRapid, {0.35, 0, -1.0}, {0.8, 0, 0.3})};
  OpWithPath(1, Blank(1, 0), 5, path);
  ASSERT_EQ(GetOpFlow(1), 1);
  LatheStockOpEntry e;
  e.op = 1;
  ResetStock();
  const double full = StockVolume(0);
  CutPreviousOperations({e}, 1);
  const double free = full - StockVolume(0);
  ASSERT_GT(free, 0.05);
  ASSERT_EQ(GetToolImage(0), nullptr);

  ASSERT_TRUE(BuildLatheToolSlot(5, 31, 0));
  ASSERT_NE(GetToolImage(31), nullptr);
  for (int32_t s = 0; s < 31; ++s) {
    CPRImage* copy = nullptr;
    CopyImages(GetToolImage(31), &copy);
    SetToolImage(s, copy);
  }
  ResetStock();
  CutPreviousOperations({e}, 1);
  EXPECT_NEAR(full - StockVolume(0), free, 0.01 * free);
  EXPECT_EQ(GetToolImage(0), nullptr);
  for (int32_t s = 1; s < 32; ++s) EXPECT_NE(GetToolImage(s), nullptr) << s;
  for (int32_t s = 0; s < 32; ++s) DisposeToolImage(s);
}

// A flat end mill of radius 0.1 plunged square to the lathe plane into the bar that the lathe
// stock builder revolved from the work piece's outline: the material it takes is the part of
// the bar above its tip over its disc, integrated here over the bar's circle section.
TEST_F(PreviousOps, AMillToolStampedIntoTheBarBuiltFromTheOutlineCutsItsDisc) {
  CPathRgn bar(1, 0);
  lathetest::AddPoly(bar, {{-1.5, 0, 0}, {0, 0, 0}, {0, 0.5, 0}, {-1.5, 0.5, 0}});
  ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  CBox3d own;
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  ASSERT_TRUE(SetWPStockBox(1, 0, own));
  ASSERT_TRUE(BuildLatheWPStockAndSection(1, 0, true));
  const double full = StockVolume(0);
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(1), "", nullptr), 0);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(6);
  ASSERT_NE(mill, nullptr);
  mill->SetRad(0.1);
  mill->SetLen(0.6);
  mill->SetFluteLen(0.6);
  const int16_t zx = DefaultDisplayCS(1);
  SetDisplayCS(zx, false);
  BuildSlotTool(6, 0, zx, 3, 0);
  StampToolAt({-0.75, 0, 0.2}, false, 0, 3);
  const double removed = full - StockVolume(0);
  // Over the disc |y| <= 0.1 the bar stands sqrt(0.25 - y^2) above the axis.
  double want = 0;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double y = -0.1 + (i + 0.5) * 0.2 / n;
    want += 2 * std::sqrt(0.01 - y * y) * (std::sqrt(0.25 - y * y) - 0.2) * 0.2 / n;
  }
  EXPECT_NEAR(removed, want, 0.03 * want);
  // The floor lies at the tip's depth; beside the disc the bar keeps its surface. The stock's
  // and the tool's depth offsets each centre their own shapes, and the stamp adds the one less
  // the other: a tool on the bar's depth scale reaches the bar wherever the two centres lie.
  auto top = [](double x, double y) {
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    double values[8];
    int32_t count = 0;
    const ::Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
    return StockIntervalsAt(0, pt, 8, values, &count) >= 2 ? values[0] : -1e9;
  };
  auto viewDepth = [](double x, double y, double z) {
    TPt3d p{x, y, z};
    WorldToView3d(&p);
    return p.z;
  };
  EXPECT_NEAR(top(-0.75, 0), viewDepth(-0.75, 0, 0.2), 0.005);
  EXPECT_NEAR(top(-0.75, 0.3), viewDepth(-0.75, 0.3, 0.4), 0.005);
  ReleaseFlowTool(3);
}
