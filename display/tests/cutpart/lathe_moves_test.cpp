#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>

#include <cstring>
#include "display/cutpart/depth_images.h"
#include "display/cutpart/feature_cut.h"
#include "machine/progitr/prog_itr.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/lathe_moves.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/poly_pool.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/swept_outline.h"
#include "display/cutpart/thread_passes.h"
#include "display/cutpart/tool_bodies.h"
#include "tools/classes/mill_tool.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "display/tests/support/render_port_fixture.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_value_queries.h"
#include "tools/keys/tool_info.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The area of the 32-gon the render turns a circle into, over r squared.
const double kPolygon = 16 * std::sin(2 * kPi / 32);

using lathefix::Line;

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

// A lathe thread record of a pitch and a number of starts.
trOpInfo ThreadInfo(double pitch, int16_t starts) {
  trOpInfo info{};
  info.setMachineType(1);
  info.setKind(2);
  info.set(OpInfoLathe::kThreadPitch, pitch);
  info.set(OpInfoLathe::kThreadStarts, starts);
  return info;
}

// The volume of the 32-sector body of revolution of the lathe-plane rectangle.
double Ring(double x0, double x1, double r0, double r1) { return kPolygon * (r1 * r1 - r0 * r0) * (x1 - x0); }

// A bar of radius 0.5 from x -1.5 to 0 stands in the stock image of work piece 1, its outline
// ring set, seen along the display CS's z axis at 100 pixels per inch; the tool slot holds a
// rectangle as its one profile.
class LatheMovesTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    // Work piece 1 turns: its display CS is its ZX plane (x along the spindle, y the radius).
    MachineDefHooks hooks = GetMachineDefHooks();
    hooks.isLatheWP = [](int32_t) { return true; };
    SetMachineDefHooks(hooks);
    MarkMachineCSsStale();
    savedCS_ = GetDisplayCS(&savedModeller_);
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(200, 200);
    window_ = rp.window;
    port_ = rp.port;
    SetView(0);
  }
  // Seen from the front (the lathe plane faces the viewer), or turned by `deg` about the screen's
  // x axis (about the spindle) and by half that about its y axis (the spindle's end towards the
  // viewer), with a fresh stock in that view.
  void SetView(double deg) {
    ViewRecord front;
    GetDefaultViewRecord(&front);
    trMatrix tilt, turn;
    RotationMatrix(tilt, TPt3d{1, 0, 0}, std::sin(deg * kPi / 180), std::cos(deg * kPi / 180));
    RotationMatrix(turn, TPt3d{0, 1, 0}, std::sin(deg * kPi / 360), std::cos(deg * kPi / 360));
    ConcatMatrices(turn, tilt);
    ConcatMatrices(turn, front.orientation);
    tilt = turn;
    CurrentView().orientation = tilt;
    ClearViewMatrixCache();
    SetDisplayCS(DefaultDisplayCS(1), false);
    lathefix::SetStockDepth(lathefix::BarBox());
    ResetStock();
  }
  // A fresh bar and its outline ring.
  void ResetStock() {
    lathefix::ResetBarStock();
  }
  void TearDown() override {
    ReleaseSlot(kSlot);
    ReleaseStockRing(0);
    lathefix::CloseStockPort(port_);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    SetDisplayCS(savedCS_, savedModeller_);
    SetMachineDefHooks(MachineDefHooks{});
    MarkMachineCSsStale();
    ToolPartTest::TearDown();
  }
  // The tool: the rectangle x 0..w, y y0..y1 about the tool's origin, built as an outline's slot
  // whose shapes are then made as a tool's.
  void BuildTool(double w, double y0, double y1) {
    ReleaseSlot(kSlot);
    CPathRgn region(1, 0);
    region.begin_shape(true, true);
    const double pts[][2] = {{0, y0}, {w, y0}, {w, y1}, {0, y1}};
    for (int i = 0; i < 4; ++i)
      region.add(Line(pts[i][0], pts[i][1], pts[(i + 1) % 4][0], pts[(i + 1) % 4][1]));
    region.end_shape();
    CPathShapeReader reader(region, 0);
    BuildOutlineSlot(reader, kSlot, 0);
    // As a tool's slot has them: the revolved shapes of the profiles lifted clear of the axis.
    MakeSlotRevolvedShapes(0, 0, kSlot);
    AllocSlotMeshes(kSlot);
    SetSlotStepMatrices(kSlot, 1);
    SetSlotSilhouettes(kSlot, 1);
    GetLatheSlot(kSlot).toolBox = CBox3d{TPt3d{w, y1, 0}, TPt3d{0, y0, 0}};  // max, min
    ASSERT_NE(GetLatheSlot(kSlot).revolvedShapes, nullptr);
  }
  static constexpr int32_t kSlot = 3;
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  int16_t savedCS_ = 0;
  bool savedModeller_ = false;
};

TEST_F(LatheMovesTest, AFeedRemovesTheRevolvedAreaItsToolSweepsThroughTheStock) {
  // Each case: the tool's rectangle, the move of its origin, and the lathe-plane rectangle the
  // sweep leaves of the stock (x0 >= x1: nothing).
  struct Case {
    const char* name;
    double w, y0, y1;
    double mx0, my0, mx1, my1;
    double x0, x1, r0, r1;
  } cases[] = {
      {"turned down to 0.3 over the right half", 0.2, 0, 0.3, 0.1, 0.3, -0.75, 0.3, -0.75, 0, 0.3, 0.5},
      {"groove plunged to 0.3", 0.2, 0, 0.3, -0.85, 0.6, -0.85, 0.3, -0.85, -0.65, 0.3, 0.5},
      {"end faced to the axis", 0.2, 0, 0.3, -0.2, 0.6, -0.2, 0, -0.2, 0, 0, 0.5},
      {"passing above the stock", 0.2, 0, 0.3, 0.5, 0.8, -2, 0.8, 0, 0, 0, 0},
      {"of zero length", 0.2, 0, 0.3, -0.5, 0.3, -0.5, 0.3, 0, 0, 0, 0},
  };
  for (double deg : {0.0, 35.0})
  for (const Case& c : cases) {
    SetView(deg);
    BuildTool(c.w, c.y0, c.y1);
    const double before = StockVolume(0);
    ASSERT_NEAR(before, Ring(-1.5, 0, 0, 0.5), 0.02 * before);
    CutLatheFeedMove(Line(c.mx0, c.my0, c.mx1, c.my1), nullptr, 0, kSlot);
    const double removed = before - StockVolume(0);
    const double want = c.x0 < c.x1 ? Ring(c.x0, c.x1, c.r0, c.r1) : 0;
    EXPECT_NEAR(removed, want, 0.02 * want + 0.001) << c.name << " tilted " << deg;
  }
}

TEST_F(LatheMovesTest, ARapidCutsOneSectorWhereTheToolGoesAsAFeedDoes) {
  // The rapid's positions go through the depth transform with the slot's axis offset, as the
  // feed's do: whether the tool lies wholly above its origin or reaches 0.2 below it, the rapid
  // cuts one sector of the ring the feed cuts along the same line.
  struct Case {
    const char* name;
    double y0, y1, my;  // the tool's radial extent about its origin, the move's radius
  } cases[] = {
      {"above the axis", 0, 0.3, 0.35},
      {"reaching below its origin", -0.2, 0.1, 0.55},
  };
  const double ring = Ring(-0.75, 0, 0.35, 0.5);
  for (const Case& c : cases) {
    for (bool rapid : {false, true}) {
      ResetStock();
      BuildTool(0.2, c.y0, c.y1);
      const double before = StockVolume(0);
      const CFeature mv = Line(0.1, c.my, -0.75, c.my);
      if (rapid) CutLatheRapidMove(mv, 0, kSlot);
      else CutLatheFeedMove(mv, nullptr, 0, kSlot);
      const double removed = before - StockVolume(0);
      const double want = rapid ? ring / 32 : ring;
      EXPECT_NEAR(removed, want, 0.02 * want + 0.001) << c.name << (rapid ? " rapid" : " feed");
    }
  }
}

// The pixels of the stock image, top or bottom, in the colour ramp of a render slot.
int32_t StockPixelsInRamp(int32_t rampSlot) {
  const CPRImage* images = GetStockImage(0);
  if (!images || !images->tiles) return 0;
  const RampDescriptor& ramp = RenderRamp(rampSlot);
  const int32_t size = StockSlot(0).tileArea;
  int32_t n = 0;
  for (int32_t t = 0; t < images->tileCount; ++t) {
    const CPRTile* tile = ImageTile(*images, t);
    for (Handle list : {tile->topColors, tile->bottomColors}) {
      if (!list) continue;
      for (int32_t k = 0; k < tile->layerCount; ++k) {
        const uint16_t* c = LayerColors(list, k);
        if (!c) continue;
        for (int32_t p = 0; p < size; ++p) n += c[p] >= ramp.first && c[p] < ramp.first + ramp.count;
      }
    }
  }
  return n;
}

TEST_F(LatheMovesTest, ARapidThroughTheStockIsShownCuttingInTheRapidColour) {
  // A tool reaching 0.2 below its origin, its rapids coloured apart: a rapid whose tool passes
  // through the bar cuts it in the rapid-collision colour (the shape mode of a rapid, 2); one
  // that passes over the bar and a feed through it leave no pixel of that colour.
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);  // a lathe tool
  const int16_t zx = DefaultDisplayCS(1);
  struct RapidColouring {
    RapidColouring() { SetRapidColouring(true); }
    ~RapidColouring() { SetRapidColouring(false); }
  } colouring;
  struct Case {
    const char* name;
    int32_t type;
    double my;
    bool cuts, rapidColour;
  } cases[] = {
      {"a rapid through the bar", kFeatRapid, 0.55, true, true},
      {"a rapid over the bar", kFeatRapid, 0.75, false, false},
      {"a feed through the bar", kFeatLine, 0.55, true, false},
  };
  for (const Case& c : cases) {
    ResetStock();
    BuildTool(0.2, -0.2, 0.1);
    ResetLastLatheFeatureTypes();
    ASSERT_EQ(StockPixelsInRamp(2), 0) << c.name;
    const double before = StockVolume(0);
    CFeature mv = Line(0.1, c.my, -0.75, c.my);
    mv.set_type(c.type);
    RenderLatheFeatureCut(mv, nullptr, zx, 5, 0, kSlot);
    EXPECT_EQ(before - StockVolume(0) > 0.001, c.cuts) << c.name;
    EXPECT_EQ(StockPixelsInRamp(2) > 0, c.rapidColour) << c.name;
    EXPECT_FALSE(GetRenderSlot(kSlot).rapidMark) << c.name;
  }
}

TEST_F(LatheMovesTest, ALatheFeatureIsTakenFromItsFlowsCSIntoTheLathePlaneAndCut) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);  // a lathe tool
  // The groove of the feed test, given once in the lathe plane and once in the work piece's base
  // CS, where the spindle is z and the radius x.
  const int16_t zx = DefaultDisplayCS(1), base = WPStdCS(1, kStdXY);
  ASSERT_NE(zx, base);
  struct Case {
    int16_t cs;
    CFeature move;
  } cases[] = {{zx, Line(-0.85, 0.6, -0.85, 0.3)}, {base, CFeature()}};
  cases[1].move.set_type(kFeatLine);
  cases[1].move.init_attributes();
  cases[1].move.set_start({0.6, 0, -0.85});
  cases[1].move.set_end({0.3, 0, -0.85});
  for (const Case& c : cases) {
    ResetStock();
    BuildTool(0.2, 0, 0.3);
    ResetLastLatheFeatureTypes();
    const double before = StockVolume(0);
    ASSERT_TRUE(RenderLatheFeatureCut(c.move, nullptr, c.cs, 5, 0, kSlot)) << c.cs;
    const double want = Ring(-0.85, -0.65, 0.3, 0.5);
    EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want + 0.001) << c.cs;
    EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatLine);
    // The tool stands at the move's end, in render space.
    TPt3d end{-0.85, 0.3, 0};
    SetDisplayCS(zx, false);
    ToRenderSpace(end, 0);
    const TPt3d& at = GetRenderSlot(kSlot).lastToolPos;
    EXPECT_NEAR(at.x, end.x, 1e-6);
    EXPECT_NEAR(at.y, end.y, 1e-6);
  }
  // A move whose sweep is out of view is skipped and leaves the flow as it was.
  const double before = StockVolume(0);
  EXPECT_FALSE(RenderLatheFeatureCut(Line(40, 0.3, 30, 0.3), nullptr, zx, 5, 0, kSlot));
  EXPECT_EQ(StockVolume(0), before);
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatLine);
  // A rapid through the stock cuts one sector of the ring a feed would.
  CFeature rapid = Line(0.1, 0.35, -0.75, 0.35);
  rapid.set_type(kFeatRapid);
  ResetStock();
  const double full = StockVolume(0);
  ASSERT_TRUE(RenderLatheFeatureCut(rapid, nullptr, zx, 5, 0, kSlot));
  const double want = Ring(-0.75, 0, 0.35, 0.5) / 32;
  EXPECT_NEAR(full - StockVolume(0), want, 0.02 * want + 0.001);
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatRapid);
  EXPECT_FALSE(GetRenderSlot(kSlot).rapidMark);
}

// Whether a move shows is asked of its sweep in part units: under an inch part's modeller scale
// (39.37 part units to a modeller unit) a move 0.85 from the origin, in view, is still cut, and
// one 3 to 4 away, past the port's edge, is still skipped.
TEST_F(LatheMovesTest, AMoveShowsByItsSweepInPartUnitsWhateverTheModellersScale) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
  const int16_t zx = DefaultDisplayCS(1);
  struct ScaleReset {
    ~ScaleReset() { ResetModellerScale(); }
  } reset;
  for (bool inches : {false, true}) {
    if (inches) {
      SetModellerScale(true);
      ASSERT_NEAR(PartUnitsPerModellerUnit(), 1 / 0.0254, 1e-9);
    }
    // Close up, as a part is shown: 100 pixels an inch, the bar's middle in the port's.
    CurrentView().zoom = 100;
    CurrentView().panX = 175;
    CurrentView().panY = 100;
    ClearViewMatrixCache();
    SetDisplayCS(zx, false);
    lathefix::SetStockDepth(lathefix::BarBox());
    ResetStock();
    BuildTool(0.2, 0, 0.3);
    ResetLastLatheFeatureTypes();
    const CFeature groove = Line(-0.85, 0.6, -0.85, 0.3);
    EXPECT_TRUE(PlaceLatheToolAtFeatureStart(groove, 0, zx, 5, 0, kSlot)) << inches;
    const double before = StockVolume(0);
    EXPECT_TRUE(RenderLatheFeatureCut(groove, nullptr, zx, 5, 0, kSlot)) << inches;
    const double want = Ring(-0.85, -0.65, 0.3, 0.5);
    EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want + 0.001) << inches;
    const double cut = StockVolume(0);
    EXPECT_FALSE(RenderLatheFeatureCut(Line(4, 0.3, 3, 0.3), nullptr, zx, 5, 0, kSlot)) << inches;
    EXPECT_EQ(StockVolume(0), cut) << inches;
  }
}

TEST_F(LatheMovesTest, AMoveInMachineAxesIsCutInItsWorkPiecesBaseCSOnceTheFlowsStateIsKnown) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
  // The groove of the line test as a LINE XYZABC of work piece 1 (positions in its base CS, z
  // the spindle, x the radius), handed over with the lathe plane as the flow's CS: its own data
  // says where it lies.
  const int16_t zx = DefaultDisplayCS(1);
  CFeature move;
  move.set_type(kFeatLineABC);
  move.init_attributes();
  move.set_start({0.6, 0, -0.85});
  move.set_end({0.3, 0, -0.85});
  uint8_t* block = move.abc_block();
  ASSERT_NE(block, nullptr);
  const int32_t wp = 1;
  std::memcpy(block + 56, &wp, sizeof wp);
  // A flow on a feature: the iterator holds its machine state.
  ProgItr itr(1);
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  f->FlowNum = 1;
  f->Active = 1;
  f->StepFeat = move;
  struct Case {
    const ProgItr* itr;
    bool active;
    bool cut;
  } cases[] = {{nullptr, true, false}, {&itr, false, false}, {&itr, true, true}};
  for (const Case& c : cases) {
    ResetStock();
    BuildTool(0.2, 0, 0.3);
    ResetLastLatheFeatureTypes();
    f->Active = c.active;
    const double before = StockVolume(0);
    EXPECT_EQ(RenderLatheFeatureCut(move, nullptr, zx, 5, 0, kSlot, c.itr, 1), c.cut) << c.active;
    if (!c.cut) {
      EXPECT_EQ(StockVolume(0), before);
      EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatNothing);
      continue;
    }
    const double want = Ring(-0.85, -0.65, 0.3, 0.5);
    EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want + 0.001);
    EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatLine);  // cut and recorded as the plain line
  }
  // As a rapid it cuts the one sector of a rapid.
  CFeature rapid = move;
  rapid.set_type(kFeatRapidABC);
  rapid.set_start({0.35, 0, 0.1});
  rapid.set_end({0.35, 0, -0.75});
  std::memcpy(rapid.abc_block() + 56, &wp, sizeof wp);
  ResetStock();
  const double full = StockVolume(0);
  ASSERT_TRUE(RenderLatheFeatureCut(rapid, nullptr, zx, 5, 0, kSlot, &itr, 1));
  const double want = Ring(-0.75, 0, 0.35, 0.5) / 32;
  EXPECT_NEAR(full - StockVolume(0), want, 0.02 * want + 0.001);
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatRapid);
  // Placed at its start as the cut takes it; not without the flow's state.
  EXPECT_FALSE(PlaceLatheToolAtFeatureStart(move, 0, zx, 5, 0, kSlot, nullptr, 1));
  ASSERT_TRUE(PlaceLatheToolAtFeatureStart(move, 0, zx, 5, 0, kSlot, &itr, 1));
  TPt3d start{-0.85, 0.6, 0};
  SetDisplayCS(zx, false);
  ToRenderSpace(start, 0);
  EXPECT_NEAR(GetRenderSlot(kSlot).lastToolPos.x, start.x, 1e-6);
  EXPECT_NEAR(GetRenderSlot(kSlot).lastToolPos.y, start.y, 1e-6);
}

TEST_F(LatheMovesTest, AnArcCutsTheAreaItsToolSweepsAlongTheArc) {
  // A 0.1 square tool whose corner runs clockwise over half a circle about (-0.3, 0.6) of
  // radius 0.3, dipping into the bar down to 0.3. The oracle: the sweep as the union of the
  // hulls of the square at 180 successive positions (boost.geometry), clipped to the bar; the
  // 32-sector body of a region has the volume 2 x (polygon area / r^2) x the integral of r.
  const double cx = -0.3, cy = 0.6, R = 0.3, s = 0.1;
  BMulti sweep;
  auto square = [&](double t, std::vector<BPoint>& pts) {
    const double x = cx + R * std::cos(t), y = cy + R * std::sin(t);
    for (const auto& c : {std::pair{0.0, 0.0}, {s, 0.0}, {s, s}, {0.0, s}}) pts.emplace_back(x + c.first, y + c.second);
  };
  const int steps = 180;
  for (int i = 0; i < steps; ++i) {
    // Clockwise from angle 0 to -pi.
    std::vector<BPoint> pts;
    square(-kPi * i / steps, pts);
    square(-kPi * (i + 1) / steps, pts);
    bg::model::multi_point<BPoint> mp(pts.begin(), pts.end());
    BPolygon hull;
    bg::convex_hull(mp, hull);
    BMulti next;
    bg::union_(sweep, hull, next);
    sweep.swap(next);
  }
  BPolygon bar;
  bg::read_wkt("POLYGON((-1.5 0,-1.5 0.5,0 0.5,0 0,-1.5 0))", bar);
  BMulti cut;
  bg::intersection(sweep, bar, cut);
  BPoint centroid;
  bg::centroid(cut, centroid);
  const double want = 2 * kPolygon * bg::area(cut) * centroid.y();
  ASSERT_GT(want, 0.05);

  BuildTool(s, 0, s);
  const double before = StockVolume(0);
  const CFeature arc = MakeArcFeature({cx + R, cy, 0}, {cx - R, cy, 0}, {cx, cy, 0}, R, 0);
  CutLatheArcMove(arc, 0, kSlot);
  EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want + 0.001);
}

TEST_F(LatheMovesTest, AThreadCutsItsTurnsOnThePitchGridAndItsLastPartialTurnInPart) {
  // A 0.1 wide square reaching from 0.35 to 0.5 turned along a helix of pitch 0.2: turns 0.1
  // apart never meet, and a screw motion sweeps, like a turn about the axis, 2 x (polygon area /
  // r^2) x the integral of r per turn: one turn removes the ring of the band, whatever its lead.
  const double turn = Ring(0, 0.1, 0.35, 0.5);
  struct Case {
    const char* name;
    double x0, x1;
    double want;
  } cases[] = {
      {"three whole turns", -0.1, -0.7, 3 * turn},
      // The last half turn takes trunc(0.5 x 32 + 0.5) = 16 sectors.
      {"two and a half turns", -0.1, -0.6, 2.5 * turn},
      // No axial length: the move is cut as a feed, a plunge of the square's width.
      {"a radial move", -0.3, -0.3, Ring(-0.3, -0.2, 0.35, 0.5)},
  };
  for (const Case& c : cases) {
    ResetStock();
    BuildTool(0.1, 0, 0.15);
    SetThreadPassStart(kSlot, true);
    const double before = StockVolume(0);
    const CFeature mv = c.x0 == c.x1 ? Line(c.x0, 0.7, c.x1, 0.35) : Line(c.x0, 0.35, c.x1, 0.35);
    CutLatheThreadMove(mv, false, 0, 0.2, 1, 0, kSlot);
    EXPECT_NEAR(before - StockVolume(0), c.want, 0.02 * c.want + 0.001) << c.name;
  }
}

TEST_F(LatheMovesTest, OneTurnOfAThreadRemovesTheSameWhateverItsLead) {
  // The helix moves every ring along the axis and so tilts the flanks of the profile towards
  // the view; with the facing of the unmoved revolved cells the flanks were filled from the
  // wrong side and a turn lost 6 % of its volume at a lead of 0.2 and 12 % at 0.4.
  const double turn = Ring(0, 0.1, 0.35, 0.5);
  for (double pitch : {0.001, 0.05, 0.2, 0.4}) {
    ResetStock();
    BuildTool(0.1, 0, 0.15);
    SetThreadPassStart(kSlot, true);
    const double before = StockVolume(0);
    CutLatheThreadMove(Line(-0.3, 0.35, -0.3 - pitch, 0.35), false, 0, pitch, 1, 0, kSlot);
    EXPECT_NEAR(before - StockVolume(0), turn, 0.01 * turn) << pitch;
  }
}

TEST_F(LatheMovesTest, APassAfterARapidStartsItsPhaseAtItsOwnStart) {
  // A second pass over the same move, started 0.05 later: continuing the first pass it follows
  // the same helix and removes almost nothing; as a new pass (a rapid came between) its helix
  // is shifted by 0.05 along the axis and takes a new band of half the groove's width.
  const double turn = Ring(0, 0.1, 0.35, 0.5);
  for (bool newPass : {false, true}) {
    ResetStock();
    BuildTool(0.1, 0, 0.15);
    SetThreadPassStart(kSlot, true);
    CutLatheThreadMove(Line(-0.1, 0.35, -0.7, 0.35), false, 0, 0.2, 1, 0, kSlot);
    const double before = StockVolume(0);
    if (newPass) SetThreadPassStart(kSlot, true);
    CutLatheThreadMove(Line(-0.15, 0.35, -0.65, 0.35), false, 0, 0.2, 1, 0, kSlot);
    const double removed = before - StockVolume(0);
    if (newPass) {
      EXPECT_EQ(SlotThreadState(kSlot).phaseOrigin, -0.15);
      EXPECT_GT(removed, 0.5 * 2.5 * turn * 0.8);
    } else {
      EXPECT_EQ(SlotThreadState(kSlot).phaseOrigin, -0.1);
      EXPECT_LT(removed, 0.1 * turn);
    }
  }
}

TEST_F(LatheMovesTest, ARapidAfterAThreadOnlyMovesTheToolAndStartsANewPass) {
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
  const int16_t zx = DefaultDisplayCS(1);
  BuildTool(0.1, 0, 0.15);
  ResetLastLatheFeatureTypes();
  SetThreadPassStart(kSlot, true);
  CFeature thread = Line(-0.1, 0.35, -0.7, 0.35);
  thread.set_type(kFeatThread);
  const double turn = Ring(0, 0.1, 0.35, 0.5);
  double before = StockVolume(0);
  const trOpInfo info = ThreadInfo(0.2, 1);
  ASSERT_TRUE(RenderLatheFeatureCut(thread, &info, zx, 5, 0, kSlot));
  EXPECT_NEAR(before - StockVolume(0), 3 * turn, 0.02 * 3 * turn);
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatThread);
  EXPECT_FALSE(GetThreadPassStart(kSlot));
  // The rapid back through the stock sweeps nothing.
  CFeature back = Line(-0.7, 0.35, 0.1, 0.35);
  back.set_type(kFeatRapid);
  before = StockVolume(0);
  ASSERT_TRUE(RenderLatheFeatureCut(back, nullptr, zx, 5, 0, kSlot));
  EXPECT_EQ(StockVolume(0), before);
  EXPECT_TRUE(GetThreadPassStart(kSlot));
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatRapid);
  TPt3d end{0.1, 0.35, 0};
  SetDisplayCS(zx, false);
  ToRenderSpace(end, 0);
  EXPECT_NEAR(GetRenderSlot(kSlot).lastToolPos.x, end.x, 1e-6);
  EXPECT_NEAR(GetRenderSlot(kSlot).lastToolPos.y, end.y, 1e-6);
  // A thread is cut even where its sweep is out of view, and so is the move after it.
  CFeature far = Line(40, 0.35, 30, 0.35);
  far.set_type(kFeatThread);
  EXPECT_TRUE(RenderLatheFeatureCut(far, &info, zx, 5, 0, kSlot));
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatThread);
  EXPECT_TRUE(RenderLatheFeatureCut(Line(30, 0.35, 31, 0.35), nullptr, zx, 5, 0, kSlot));
  EXPECT_EQ(LastLatheFeatureType(kSlot), kFeatLine);
  EXPECT_FALSE(RenderLatheFeatureCut(Line(31, 0.35, 32, 0.35), nullptr, zx, 5, 0, kSlot));
}

TEST_F(LatheMovesTest, AMillToolOnTheSpindleAxisStampsARapidAtItsEndsOnly) {
  // A flat end mill of radius 0.1 and length 0.2 along the spindle (the base CS's z), moved
  // along the axis from outside the bar's end to 1 inside it: a feed stamps it every
  // 0.2 - 2 pixels and takes the whole channel, a rapid stamps its two ends only and takes one
  // tool's length at the far end.
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(1), "", nullptr), 0);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(6);
  ASSERT_NE(mill, nullptr);
  mill->SetRad(0.1);
  mill->SetLen(0.2);
  mill->SetFluteLen(0.2);
  const int16_t zx = DefaultDisplayCS(1), base = WPStdCS(1, kStdXY);
  const double disc = kPi * 0.1 * 0.1;
  struct Case {
    int32_t type;
    double want;
  } cases[] = {{kFeatLine, disc * 1.0}, {kFeatRapid, disc * 0.2}};
  for (const Case& c : cases) {
    ResetStock();
    ReleaseFlowTool(kSlot);
    BuildSlotTool(6, 0, base, kSlot, 0);
    ResetLastLatheFeatureTypes();
    CFeature mv = Line(0.5, 0, -1.0, 0);
    mv.set_type(c.type);
    const double before = StockVolume(0);
    ASSERT_TRUE(RenderLatheFeatureCut(mv, nullptr, zx, 6, 0, kSlot)) << c.type;
    EXPECT_NEAR(before - StockVolume(0), c.want, 0.03 * c.want) << c.type;
    ReleaseFlowTool(kSlot);
  }
}

TEST_F(LatheMovesTest, AThreadWindsTheWayItsSpindleTurnsAndAdvancesItsLeadATurn) {
  // The spindle turns forward right-handed about the spindle axis (display x, from the chuck at
  // -1.5 into the work), so a forward spindle feeding towards the chuck cuts a right-hand
  // thread: seen from the viewer at +z, a groove's point at angle t from +y towards +z lies at
  // x0 + lead t / 2 pi. Between the rows y = +0.2 and -0.2 the groove floor seen (mean angle of
  // the crest and root points, 60.8 and 119.2 degrees) moves by lead x 58.4 / 360 along +x on a
  // right-hand thread and along -x on a left-hand one. The tool's direction comes from its mount:
  // turned face down it runs the spindle in reverse.
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
  const OpServiceHooks savedHooks = GetOpServiceHooks();
  OpServiceHooks hooks = savedHooks;
  hooks.getToolSpindleDir = &GetToolDirection;
  SetOpServiceHooks(hooks);
  trMatrix display;
  ASSERT_TRUE(GetCSMatrix(DefaultDisplayCS(1)) != nullptr);
  display = *GetCSMatrix(DefaultDisplayCS(1));
  const double det = display.m[0][0] * (display.m[1][1] * display.m[2][2] - display.m[1][2] * display.m[2][1]) -
                     display.m[0][1] * (display.m[1][0] * display.m[2][2] - display.m[1][2] * display.m[2][0]) +
                     display.m[0][2] * (display.m[1][0] * display.m[2][1] - display.m[1][1] * display.m[2][0]);
  ASSERT_NEAR(det, 1, 1e-9);  // a turn of the machine's frame: hands are kept
  // A pitch of 0.2 and two starts: one pass advances 0.4 a turn.
  const trOpInfo info = ThreadInfo(0.2, 2);
  const double lead = 0.4, shift = lead * (119.2 - 60.8) / 360;
  // The x of the middle of the first groove floor seen at or after x = -1.05 in row y, and the
  // distance to the next.
  auto groove = [&](double y, double* period) {
    SetDisplayCS(DefaultDisplayCS(1), false);
    std::vector<double> centres;
    double runStart = 0;
    bool inRun = false;
    for (double x = -1.05; x < -0.15 && centres.size() < 2; x += 0.0025) {
      TPt3d p{x, y, 0};
      WorldToView3d(&p);
      double values[8];
      int32_t count = 0;
      const Point pt{int16_t(std::lround(p.y)), int16_t(std::lround(p.x))};
      const bool deep = StockIntervalsAt(0, pt, 8, values, &count) > 0 && values[0] < 0.37;
      if (deep && !inRun) runStart = x;
      if (!deep && inRun && x > -1.045) centres.push_back((runStart + x) / 2);
      inRun = deep;
    }
    if (centres.size() < 2) return 1e9;
    *period = centres[1] - centres[0];
    return centres[0];
  };
  struct Case {
    const char* name;
    bool faceDown;
    double x0, x1;
    bool rightHand;
  } cases[] = {
      {"forward, towards the chuck", false, -0.1, -1.3, true},
      {"forward, away from the chuck", false, -1.3, -0.1, false},
      {"reverse, towards the chuck", true, -0.1, -1.3, false},
      {"reverse, away from the chuck", true, -1.3, -0.1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLatheToolFlipped(5, c.faceDown);
    ASSERT_EQ(InfoThreadSense(info, 5, 1), c.faceDown ? 1 : 0);
    ResetStock();
    BuildTool(0.1, 0, 0.15);
    ResetLastLatheFeatureTypes();
    SetThreadPassStart(kSlot, true);
    CFeature thread = Line(c.x0, 0.35, c.x1, 0.35);
    thread.set_type(kFeatThread);
    ASSERT_TRUE(RenderLatheFeatureCut(thread, &info, DefaultDisplayCS(1), 5, 0, kSlot));
    double periodUp = 0, periodDown = 0;
    const double up = groove(0.2, &periodUp), down = groove(-0.2, &periodDown);
    ASSERT_LT(std::fabs(up), 10);
    ASSERT_LT(std::fabs(down), 10);
    EXPECT_NEAR(periodUp, lead, 0.02);
    EXPECT_NEAR(periodDown, lead, 0.02);
    // The move of the groove between the rows, taken within half a lead.
    double moved = std::remainder(down - up, lead);
    EXPECT_NEAR(moved, c.rightHand ? shift : -shift, 0.02);
  }
  SetOpServiceHooks(savedHooks);
}

TEST_F(LatheMovesTest, AFeedAlongTheAxisTakesTheMillToolsOutlineOutOfTheStockOutline) {
  // The flat end mill of radius 0.1 fed along the axis from x = 0.5 to -1: its outline is taken
  // as long as the feed, so the bar's outline ring (x -1.5..0, radius 0..0.5) loses the channel
  // x -1..0.5, radius up to 0.1 (boost.geometry's difference), and later lathe sweeps meet the
  // hole. A rapid there leaves the ring as it was.
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(1), "", nullptr), 0);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(6);
  ASSERT_NE(mill, nullptr);
  mill->SetRad(0.1);
  mill->SetLen(0.2);
  mill->SetFluteLen(0.2);
  const int16_t zx = DefaultDisplayCS(1), base = WPStdCS(1, kStdXY);
  auto polygon = [](const std::vector<std::pair<double, double>>& pts) {
    BPolygon poly;
    for (const auto& [x, y] : pts) bg::append(poly.outer(), BPoint(x, y));
    bg::append(poly.outer(), BPoint(pts.front().first, pts.front().second));
    bg::correct(poly);
    return poly;
  };
  const BPolygon bar = polygon({{-1.5, 0}, {0, 0}, {0, 0.5}, {-1.5, 0.5}});
  BMulti drilled;
  bg::difference(bar, polygon({{-1, -0.1}, {0.5, -0.1}, {0.5, 0.1}, {-1, 0.1}}), drilled);
  ASSERT_EQ(drilled.size(), 1u);
  for (int32_t type : {kFeatLine, kFeatRapid}) {
    SCOPED_TRACE(type);
    ResetStock();
    ReleaseFlowTool(kSlot);
    BuildSlotTool(6, 0, base, kSlot, 0);
    ResetLastLatheFeatureTypes();
    CFeature mv = Line(0.5, 0, -1.0, 0);
    mv.set_type(type);
    ASSERT_TRUE(RenderLatheFeatureCut(mv, nullptr, zx, 6, 0, kSlot));
    std::vector<std::pair<double, double>> ring;
    const int32_t head = GetStockRing(0);
    ASSERT_GE(head, 0);
    int32_t v = head;
    do {
      ring.emplace_back(PolyPoint(v).x, PolyPoint(v).y);
      v = PolyNext(v);
    } while (v != head);
    const BPolygon got = polygon(ring);
    BMulti apart;
    bg::sym_difference(got, type == kFeatLine ? drilled.front() : bar, apart);
    EXPECT_NEAR(bg::area(apart), 0, 1e-6);
    ReleaseFlowTool(kSlot);
  }
}

}  // namespace
