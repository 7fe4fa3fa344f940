// The hole features in the geometry window: the mark, the axis and the bottom bar at the pixels
// their points project to, their colours, what hides them, and their drawing at a pass's end.
#include "display/geowindow/hole_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/hole_display.h"
#include "display/picking/pick_scans.h"
#include "display/tests/picking/picking_fixture.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using picktest::PixelOf;

constexpr uint32_t kYellow = 0xFFFF00;  // hole type 3
constexpr uint32_t kGold = 0xFFD700;    // selected
constexpr int32_t kView[4] = {0, 0, geowin::kWidth, geowin::kHeight};

class HoleDrawing : public picktest::PickingTest {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return IsDisplayBarItem23On(); }});
    SetDisplayBarItem(23, 1);
    SetPort(offscreen_);
  }
  void TearDown() override {
    RemoveDrawCallback(8, &DrawAllHoleFeatures);
    SetHoleDisplayHooks(HoleDisplayHooks{});
    ResetHoleTables();
    PickingTest::TearDown();
  }
  // A hole feature of type 3 on a circle at (x, y) of the current workgroup, its axis along +y in
  // the drawing plane so that the axis shows in the plain view: one segment `depth` deep of
  // diameter 0.5 with the bottom type and a tip angle of 90 degrees (a tip 0.25 long).
  int32_t Hole(double x, double y, double depth, int32_t bottomType) {
    const GeoRef circle = Circle(x, y, 0.25);
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->holeType = 3;
    r->ownerKind = 1;
    r->geoKey = circle.slot * 20 + kGeoCircle;
    r->workgroup = wg_;
    r->axis[0] = 0, r->axis[1] = 1, r->axis[2] = 0;
    r->topPoint[0] = x, r->topPoint[1] = y;
    r->bottomType = bottomType;
    r->tipAngle = 90;
    r->segments.push_back(HoleSegment{1, 1, 0, 0.5, 0.5, 0, depth});
    UpdateHoleBottomPoint(*r);
    return h;
  }
  uint32_t At(Point p) const { return Px(offscreen_, p.h, p.v); }
  uint32_t At(int h, int v) const { return Px(offscreen_, h, v); }
  int RowCount(int v, uint32_t rgb) const {
    int n = 0;
    for (int h = 0; h < geowin::kWidth; ++h) n += At(h, v) == rgb;
    return n;
  }
};

TEST_F(HoleDrawing, TheMarkAxisAndBottomBarLieWhereThePointsProject) {
  const int32_t h = Hole(1, 1, 1, 1);
  DrawHoleFeature(h, kView);
  const Point top = PixelOf(1, 1);         // (120, 55)
  const Point bottom = PixelOf(1, -0.25);  // 1 deep and a tip of 0.25: (120, 80)
  // The X: both diagonals six pixels out, nothing on the plus between them.
  for (int d : {-6, -3, 3, 6}) {
    EXPECT_EQ(At(top.h + d, top.v + d), kYellow) << d;
    EXPECT_EQ(At(top.h + d, top.v - d), kYellow) << d;
  }
  EXPECT_NE(At(top.h - 7, top.v - 7), kYellow);
  EXPECT_NE(At(top.h - 4, top.v), kYellow);
  // The axis runs down the column between the two points and no further.
  for (int v = top.v; v <= bottom.v; ++v) EXPECT_EQ(At(top.h, v), kYellow) << v;
  EXPECT_NE(At(top.h, bottom.v + 1), kYellow);
  // A pointed bottom: a bar of 8 pixels each side.
  EXPECT_EQ(RowCount(bottom.v, kYellow), 17);
  EXPECT_EQ(At(bottom.h - 8, bottom.v), kYellow);
  EXPECT_NE(At(bottom.h - 9, bottom.v), kYellow);
}

TEST_F(HoleDrawing, TheBottomBarFollowsTheBottomType) {
  struct Case {
    int32_t bottomType;
    double tip;  // what the bottom type adds to the 1 deep segment
    int half;    // of the bar; -1 none
  } cases[] = {{1, 0.25, 8}, {3, 0.25, 5}, {5, 0.25, 8}, {2, 0, -1}, {4, 0, -1}};
  for (const Case& c : cases) {
    ResetHoleTables();
    Fill(offscreen_, 0);
    DrawHoleFeature(Hole(1, 1, 1, c.bottomType), kView);
    const Point bottom = PixelOf(1, 1 - 1 - c.tip);
    EXPECT_EQ(At(bottom), kYellow) << c.bottomType;
    EXPECT_EQ(RowCount(bottom.v, kYellow), c.half < 0 ? 1 : 2 * c.half + 1) << c.bottomType;
  }
}

TEST_F(HoleDrawing, ColoursComeFromTheTypeAndTheSelection) {
  struct Case {
    int32_t type;
    bool selected;
    int32_t packed;
  } cases[] = {{0, false, 255},       {1, false, 65280},   {2, false, 16711680}, {6, false, 140},
               {9, false, 16777215},  {12, false, 16777215}, {-1, false, 255},  {3, true, 55295}};
  for (const Case& c : cases) {
    ResetHoleTables();
    const int32_t h = Hole(1, 1, 1, 2);
    GetHoleRec(h)->holeType = c.type;
    SetHoleSelected(h, c.selected);
    EXPECT_EQ(HoleFeatureColour(h), c.packed) << c.type;
  }
  // Drawn: selected, the hole feature is gold.
  ResetHoleTables();
  const int32_t h = Hole(1, 1, 1, 2);
  SetHoleSelected(h, true);
  DrawHoleFeature(h, kView);
  EXPECT_EQ(At(PixelOf(1, 1)), kGold);
  EXPECT_EQ(RowCount(PixelOf(1, 1).v, kYellow), 0);
}

TEST_F(HoleDrawing, ATopPointOnTheViewsEdgeDrawsNoMarkButTheAxisThatCrossesTheView) {
  // x = -5 lies on column 0, the rectangle's left edge: not strictly inside.
  const int32_t edge = Hole(-5, 1, 1, 2);
  // The top point above the window, the bottom point in it.
  const int32_t above = Hole(2, 5, 7, 2);
  DrawHoleFeature(edge, kView);
  DrawHoleFeature(above, kView);
  const Point e = PixelOf(-5, 1);
  EXPECT_NE(At(e.h + 3, e.v + 3), kYellow);  // the X's right half would be in the window
  EXPECT_NE(At(e.h + 3, e.v - 3), kYellow);
  EXPECT_EQ(At(0, PixelOf(0, 0.5).v), kYellow);
  const Point b = PixelOf(2, -2);
  for (int v = 0; v <= b.v; ++v) EXPECT_EQ(At(b.h, v), kYellow) << v;
}

TEST_F(HoleDrawing, NothingIsDrawnWhileHidden) {
  struct Case {
    const char* what;
    void (*hide)(int32_t hole, int16_t wg);
  } cases[] = {
      {"hole features off", [](int32_t, int16_t) { SetDisplayBarItem(23, 0); }},
      {"deleted", [](int32_t h, int16_t) { RemoveHoleFeature(h); }},
      {"group hidden",
       [](int32_t h, int16_t) {
         int32_t shown = 0, hidden = 0;
         CreateHoleGroup("shown", &shown);
         CreateHoleGroup("hidden", &hidden);
         AddHolesToGroup(shown, &h, 1);
         AddHolesToGroup(hidden, &h, 1);
         SetHoleGroupShown(hidden, false);
       }},
      {"workgroup hidden", [](int32_t, int16_t wg) { GetWGRec(wg)->displayState = 1; }},
  };
  for (const Case& c : cases) {
    ResetHoleTables();
    Fill(offscreen_, 0);
    SetDisplayBarItem(23, 1);
    GetWGRec(wg_)->displayState = 0;
    const int32_t h = Hole(1, 1, 1, 1);
    c.hide(h, wg_);
    DrawHoleFeature(h, kView);
    DrawAllHoleFeatures(const_cast<int32_t*>(kView));
    EXPECT_EQ(CountNot(offscreen_, 0), 0) << c.what;
  }
  GetWGRec(wg_)->displayState = 0;
}

TEST_F(HoleDrawing, MarkShapes) {
  struct Case {
    int32_t shape;
    int dh, dv;
    bool on;
  } cases[] = {{0, 3, 3, true}, {0, -3, 3, true}, {0, 3, 0, false}, {0, 0, 3, false},
               {1, 3, 0, true}, {1, 0, -3, true}, {1, 3, 3, false}, {1, -3, 3, false}};
  for (const Case& c : cases) {
    Fill(offscreen_, 0);
    DrawHoleMark(Point{50, 60}, 65280, 3, 1, c.shape);
    EXPECT_EQ(At(60 + c.dh, 50 + c.dv) == 0x00FF00, c.on) << c.shape << " " << c.dh << "," << c.dv;
    EXPECT_EQ(Count(offscreen_, 0x00FF00), 13) << c.shape;  // two crossing lines of 7 pixels
  }
}

TEST_F(HoleDrawing, EveryPassEndsWithTheVisibleHoleFeaturesOnTheWindow) {
  InstallHoleFeatureDisplay();
  const int32_t installed = DrawCallbackCount(8);
  InstallHoleFeatureDisplay();  // once is enough: a second install adds no second drawing
  EXPECT_EQ(DrawCallbackCount(8), installed);
  SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return IsDisplayBarItem23On(); }});
  Hole(1, 1, 1, 1);
  SetHoleSelected(Hole(-2, 1, 1, 2), true);
  BeginGeoUpdate(true);
  EndGeoUpdate();
  for (GrafPtr port : {GrafPtr(offscreen_), GrafPtr(window_)}) {
    EXPECT_EQ(Px(port, PixelOf(1, 0.5).h, PixelOf(1, 0.5).v), kYellow);
    EXPECT_EQ(Px(port, PixelOf(-2, 0.5).h, PixelOf(-2, 0.5).v), kGold);
  }
}

}  // namespace

namespace {

// The geometry window's drawing of one entity draws a hole feature too, into the window and its
// image, and nothing for one that is not visible.
TEST_F(HoleDrawing, OneEntitysDrawingDrawsAHoleFeature) {
  const int32_t h = Hole(1, 1, 1, 2);
  const Point top = PixelOf(1, 1);
  DrawGeoEntity(GeoRef{h, kGeoHole}, false, 0);
  EXPECT_EQ(At(top), kYellow);
  EXPECT_EQ(Px(window_, top.h, top.v), kYellow);
  GetHoleRec(h)->status = 4;
  Fill(offscreen_, 0);
  DrawGeoEntity(GeoRef{h, kGeoHole}, false, 0);
  EXPECT_NE(At(top), kYellow);
}

}  // namespace
