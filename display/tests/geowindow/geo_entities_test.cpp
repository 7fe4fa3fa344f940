#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include <cmath>

#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/solution_block.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "display/pathcache/path_pen.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

using geowin::GeoWindowTest;

// A workgroup with one point at world (1, 1) (pixel (108, 67)) and one line from (0, 0) to
// (5, 0) (row 75, pixels 100 to 140).
class GeoEntitiesTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    trPoint p{};
    p.x = 1;
    p.y = 1;
    p.ref1 = p.ref2 = kNoGeoRef;
    point_ = CreatePoint(wg_, p, false, false);
    trLine l{};
    l.end[0] = 5;
    l.feed = 1;  // solid
    line_ = CreateLine(wg_, l, false, false);
    ASSERT_GT(point_, 0);
    ASSERT_GT(line_, 0);
  }
  void TearDown() override {
    ClearPreSelectedEntity();
    SetGeoServiceHooks(GeoServiceHooks{});
    GeoWindowTest::TearDown();
  }
  uint32_t LineColour() { return Px(offscreen_, 120, 75); }
  uint32_t PointColour() { return Px(offscreen_, 108, 67); }
  int16_t wg_ = -1;
  int32_t point_ = 0, line_ = 0;
};

TEST_F(GeoEntitiesTest, TheDisplayStateOfAWorkgroupChoosesHowItIsDrawn) {
  struct Case {
    int32_t state;
    int entry;  // -1: not drawn
  } cases[] = {{0, 38}, {2, 29}, {1, -1}};
  for (const Case& k : cases) {
    Fill(offscreen_, 0);
    GetWGRec(wg_)->displayState = k.state;
    BeginGeoUpdate(true);
    DrawWorkgroupGeometry(wg_);
    EndGeoUpdate();
    if (k.entry < 0) {
      EXPECT_EQ(CountNot(offscreen_, 0), 0) << "state " << k.state;
    } else {
      EXPECT_EQ(LineColour(), Table(k.entry)) << "state " << k.state;
      EXPECT_EQ(PointColour(), Table(k.entry)) << "state " << k.state;
    }
  }
  GetWGRec(wg_)->displayState = 0;
}

// A construction's candidates in the scratch tables (a line from (0, 2) to (5, 2): row 59,
// pixels 100 to 140; a point at (-3, -3): pixel (76, 99)) are drawn with the workgroup while the
// construction palette's state is 34, the candidate pick, and not in any other state. The
// state is the variable the shell binds, as the program's tool state is.
TEST_F(GeoEntitiesTest, TheCandidatesAreDrawnWhileThePaletteStateIsThePick) {
  SetSolutionCSQuery([] { return GetCurCS(); });
  SolutionBlock& block = ScratchTables();
  EmptySolutionBlock(block);
  ASSERT_EQ(AddSolutionLine(TPt3d{0, 2, 0}, TPt3d{5, 2, 0}, block), 0);
  ASSERT_EQ(AddSolutionPoint(TPt3d{-3, -3, 0}, kSolLineLine, block), 0);
  int32_t toolState = kPaletteResting;
  BindPaletteState(&toolState);
  struct Case {
    int32_t state;
    bool drawn;
  } cases[] = {{kPaletteResting, false}, {kPalettePicking, true}, {16, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    toolState = c.state;
    Fill(offscreen_, 0);
    BeginGeoUpdate(true);
    DrawWorkgroupGeometry(wg_);
    EndGeoUpdate();
    EXPECT_EQ(Px(offscreen_, 120, 59) != 0, c.drawn) << "the candidate line";
    EXPECT_EQ(Px(offscreen_, 76, 99) != 0, c.drawn) << "the candidate point";
    EXPECT_NE(LineColour(), 0u) << "the workgroup's own line, in every state";
  }
  BindPaletteState(nullptr);
  SetPaletteState(kPaletteResting);
  EmptySolutionBlock(block);
  SetSolutionCSQuery(nullptr);
}

TEST_F(GeoEntitiesTest, ThePreSelectedEntityIsDrawnInModeTwentyFive) {
  SetPreSelectedEntity(GeoRef{line_, kGeoLine}, wg_);
  BeginGeoUpdate(true);
  DrawWGEntities(wg_, 0);
  EndGeoUpdate();
  EXPECT_EQ(LineColour(), Table(52));
  EXPECT_EQ(PointColour(), Table(38));
}

TEST_F(GeoEntitiesTest, PointsHiddenAreNotDrawnUnlessScratch) {
  SetPointsShown(false);
  BeginGeoUpdate(true);
  DrawWGEntities(wg_, 0);
  EndGeoUpdate();
  EXPECT_EQ(PointColour(), 0u);
  EXPECT_NE(LineColour(), 0u);
  // One entity on request, in the window and mirrored into the image.
  SetPointsShown(true);
  Fill(offscreen_, 0);
  DrawGeoEntity(GeoRef{point_, kGeoPoint}, false, 0);
  EXPECT_EQ(Px(offscreen_, 108, 67), Table(38));
  EXPECT_EQ(Px(window_, 108, 67), Table(38));
}

TEST_F(GeoEntitiesTest, ErasingOverAGradientRefreshesTheWholeWindow) {
  GetOpenGLRender()->SetPrefsInt(kPrefsGradient, 1);
  ASSERT_TRUE(IsGeoGradientBackground());
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
  DrawGeoEntity(GeoRef{line_, kGeoLine}, false, 1);
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
}

TEST_F(GeoEntitiesTest, SelectedPointsAreDotsWithoutLabels) {
  SetEntityLabelsShown(true);
  GetGeoSelectList().Add(GeoRef{point_, kGeoPoint}, false);
  BeginGeoUpdate(false);
  DrawSelectedGeometry();
  EXPECT_EQ(GetQueuedGeoLabelCount(), 0);
  EndGeoUpdate();
  // Mode 4 draws in XOR with the dark grey pattern: the dot shows on the black background.
  EXPECT_NE(PointColour(), 0u);
  GetGeoSelectList().Clear(false);
}

// A line of a CS in which geometry wraps around the work piece's rotary axis (part Z). The flat
// CS has its third axis along part X (radial), its first along part Y (across) and its second
// along part Z: a flat point (across, height, depth) lies on the work piece at angle
// across / depth about Z, at distance depth from the axis.
TEST_F(GeoEntitiesTest, ALineInAWrappingCSIsDrawnAroundTheRotaryAxis) {
  LoadCSList();
  trMatrix m;
  m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
  m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
  m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
  ClassifyMatrix(m);
  static int16_t flat = 0;
  flat = NewCSFromMatrix(m, 1, "flat");
  ASSERT_GT(flat, 0);
  const StepperServices saved = GetStepperServices();
  StepperServices s = saved;
  s.UseMachineAxisOption = [] { return true; };
  s.IsDisplayBarItem15On = [] { return true; };
  s.IsWPAxisInCSPlane = [](int16_t cs) { return cs == flat; };
  s.IsWGWrapped = [] { return true; };
  s.ViewScale = ViewScale;  // the steps follow the window's zoom, as the application wires it
  SetStepperServices(s);
  // Depth 5, a quarter turn across (5 pi / 2): on screen a quarter of the circle of 40 pixels
  // about the origin's pixel (100, 75), from (140, 75). Drawn flat it would be the straight
  // column 140 from row 75 up to row 12.
  trLine l{};
  l.cs = flat;
  l.start[2] = 5;
  l.end[0] = 5 * M_PI / 2;
  l.end[2] = 5;
  l.feed = 1;
  BeginGeoUpdate(true);
  DrawLineRec(l, 0, false, 0);
  EndGeoUpdate();
  SetStepperServices(saved);
  SetDisplayCS(ViewWorldCS(), false);
  FreeCSRecord(flat);
  DeselectCurCS();
  ReleaseCSNames();
  int lit = 0;
  double lo = 1e9, hi = -1e9;
  for (int v = 0; v < geowin::kHeight; ++v) {
    for (int h = 0; h < geowin::kWidth; ++h) {
      if (Px(offscreen_, h, v) == 0) continue;
      ++lit;
      EXPECT_NEAR(std::hypot(h - 100.0, v - 75.0), 40, 1.5) << h << "," << v;
      const double a = std::atan2(75.0 - v, h - 100.0) * 180 / M_PI;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  }
  EXPECT_GT(lit, 50);
  EXPECT_NEAR(hi - lo, 90, 3);
  EXPECT_TRUE(std::fabs(lo) < 2 || std::fabs(hi) < 2) << "the line starts at angle 0";
  EXPECT_EQ(Px(offscreen_, 140, 50), 0u);
}

// Toolpath moves of a wrapped flow are drawn about the rotary axis with the flow's wrap value as
// the radius (DrawPathFeatureWrapped, path pen kind 1). In the flat CS (x along the circumference, y along the rotary axis, which
// the top view looks down) every point of a wrapped move lies on the circle of that radius (5:
// 40 pixels about the origin's pixel), at the angle x / 5. A quarter-turn line and a half-circle
// arc over the same x range both cover the quarter from angle 0 to 90 degrees; drawn flat, the
// arc would be a circle of 10 pixels' radius about (131, 75).
TEST_F(GeoEntitiesTest, WrappedMovesLieOnTheCircleOfTheWrapValue) {
  LoadCSList();
  trMatrix m;
  m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
  m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
  m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
  ClassifyMatrix(m);
  static int16_t flat = 0;
  flat = NewCSFromMatrix(m, 1, "flat");
  ASSERT_GT(flat, 0);
  const StepperServices saved = GetStepperServices();
  StepperServices s = saved;
  s.UseMachineAxisOption = [] { return true; };
  s.IsDisplayBarItem15On = [] { return true; };
  s.IsWPAxisInCSPlane = [](int16_t cs) { return cs == flat; };
  s.IsWGWrapped = [] { return true; };
  s.ViewScale = ViewScale;
  SetStepperServices(s);
  const double quarter = 5 * M_PI / 2, depth = 5;
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start(TPt3d{0, 0, depth});
  line.set_end(TPt3d{quarter, 0, depth});
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.set_start(TPt3d{0, 0, depth});
  arc.set_end(TPt3d{quarter, 0, depth});
  arc.u.std_feat.feat_type.acircle.radius = quarter / 2;
  arc.u.std_feat.feat_type.acircle.centre[0] = quarter / 2;
  arc.u.std_feat.feat_type.acircle.centre[1] = 0;
  arc.u.std_feat.feat_type.acircle.centre[2] = depth;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  struct Case {
    const char* name;
    CFeature feat;
  };
  for (const Case& c : {Case{"line", line}, Case{"arc", arc}}) {
    SCOPED_TRACE(c.name);
    Fill(offscreen_, 0);
    SetDisplayCS(flat, false);
    BeginGeoUpdate(true);
    DrawPathFeatureWrapped(c.feat, true, depth, 0, 1);
    EndGeoUpdate();
    int lit = 0;
    double lo = 1e9, hi = -1e9;
    for (int v = 0; v < geowin::kHeight; ++v) {
      for (int h = 0; h < geowin::kWidth; ++h) {
        if (Px(offscreen_, h, v) == 0) continue;
        ++lit;
        EXPECT_NEAR(std::hypot(h - 100.0, v - 75.0), 40, 1.5) << h << "," << v;
        const double a = std::atan2(75.0 - v, h - 100.0) * 180 / M_PI;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
      }
    }
    EXPECT_GT(lit, 50);
    EXPECT_NEAR(hi - lo, 90, 3);
  }
  SetStepperServices(saved);
  SetDisplayCS(ViewWorldCS(), false);
  FreeCSRecord(flat);
  DeselectCurCS();
  ReleaseCSNames();
}

}  // namespace
