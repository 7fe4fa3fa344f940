// A plug-in draws hole features into the program's window: the hole's mark lands at the pixel its
// top projects to, in its type's colour, and nothing is drawn for a hidden hole or while hole
// features are not shown.
#include <gtest/gtest.h>

#include "display/geowindow/display_options.h"
#include "display/tests/picking/picking_fixture.h"
#include "plugins/api/hole/hole_data_api.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using picktest::PixelOf;

constexpr uint32_t kYellow = 0xFFFF00;  // hole type 3

class HoleDrawingApi : public picktest::PickingTest {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return IsDisplayBarItem23On(); }});
    SetDisplayBarItem(23, 1);
    Fill(Window(), 0);
  }
  void TearDown() override {
    SetHoleDisplayHooks(HoleDisplayHooks{});
    ResetHoleTables();
    PickingTest::TearDown();
  }
  GrafPtr Window() const { return GetWindowPort(window_); }
  uint32_t At(Point p) const { return Px(Window(), p.h, p.v); }
  // A hole of type 3 at a circle at (x, y), its axis along +y in the drawing plane, 1 deep.
  int32_t Hole(double x, double y) {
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
    r->bottomType = 2;
    r->segments.push_back(HoleSegment{1, 1, 0, 0.5, 0.5, 0, 1});
    RecalcHoleBottom(*r);
    return h;
  }
};

TEST_F(HoleDrawingApi, OneHoleOrEveryVisibleHoleIsDrawnIntoTheWindow) {
  const int32_t a = Hole(1, 1);
  const int32_t b = Hole(3, 1);
  const Point pa = PixelOf(1, 1), pb = PixelOf(3, 1);
  ASSERT_EQ(qv_DrawOneHoleFeature(a), 0);
  EXPECT_EQ(At(pa), kYellow);
  EXPECT_NE(At(pb), kYellow);
  // A group that is not shown hides b: drawing every visible hole leaves it out.
  int32_t g = 0;
  ASSERT_EQ(qv_CreateHoleGroup(&g, "hidden"), 0);
  ASSERT_EQ(qv_AddHoleToGroup(g, b), 0);
  ASSERT_EQ(qv_SetHoleGroupShown(g, 0), 0);
  Fill(Window(), 0);
  ASSERT_EQ(qv_DrawAllHoleFeatures(), 0);
  EXPECT_EQ(At(pa), kYellow);
  EXPECT_NE(At(pb), kYellow);
  ASSERT_EQ(qv_SetHoleGroupShown(g, 1), 0);
  ASSERT_EQ(qv_DrawAllHoleFeatures(), 0);
  EXPECT_EQ(At(pb), kYellow);
  // Hole features not shown: nothing.
  SetDisplayBarItem(23, 0);
  Fill(Window(), 0);
  ASSERT_EQ(qv_DrawOneHoleFeature(a), 0);
  EXPECT_NE(At(pa), kYellow);
}

}  // namespace
