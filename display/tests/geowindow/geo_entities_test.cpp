#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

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

}  // namespace
