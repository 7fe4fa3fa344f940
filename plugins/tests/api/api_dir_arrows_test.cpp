// The direction arrows plug-ins make and draw in the geometry window, checked by the pixels of
// the window's offscreen image against the arrow's outline worked out by hand: a shaft from 8 to
// 28 pixels out, 3 either side, and a head from 28 to 37, 9 either side at its base.
#include <gtest/gtest.h>

#include <cmath>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_matrices.h"
#include "plugins/api/api_dir_arrows.h"
#include "plugins/api/qv_plugin.h"

namespace {

using geowin::GeoWindowTest;

constexpr uint32_t kGrey = 0x404040, kYellow = 0xFFFF00, kBlue = 0x0000FF;

class ApiDirArrows : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ForgetApiDirArrows();
    // A grey ground, so that the arrow's fill with the black background shows.
    Fill(offscreen_, kGrey);
  }
  void TearDown() override {
    ForgetApiDirArrows();
    GeoWindowTest::TearDown();
  }
  uint32_t P(int h, int v) { return Px(offscreen_, h, v); }
  // A pixel the arrow drawn by qv_DrawDirArrow(1, 0) covers: the black fill or the yellow frame.
  bool Forward(int h, int v) { return P(h, v) == 0 || P(h, v) == kYellow; }
};

TEST_F(ApiDirArrows, AnArrowNeverMadeIsNotDrawn) {
  EXPECT_EQ(qv_DrawDirArrow(1, 0), -1);
  EXPECT_EQ(qv_DrawDirArrow(0, 1), -1);
  EXPECT_EQ(qv_DrawDirArrow(0, 0), 0);
  const double at[3] = {100, 75, 0}, right[3] = {1, 0, 0};
  qv_MakeDirArrows(at, right, 1, 0);
  EXPECT_EQ(qv_DrawDirArrow(1, 1), -1) << "the reverse arrow was not made";
  EXPECT_EQ(Count(offscreen_, kGrey), geowin::kWidth * geowin::kHeight) << "a refused call draws nothing";
  EXPECT_EQ(qv_DrawDirArrow(1, 0), 0);
  EXPECT_LT(Count(offscreen_, kGrey), geowin::kWidth * geowin::kHeight);
  qv_MakeDirArrows(nullptr, right, 1, 1);
  EXPECT_EQ(qv_DrawDirArrow(0, 1), -1) << "a null origin makes nothing";
}

TEST_F(ApiDirArrows, TheArrowsPointAlongTheScreenDirectionFromTheirOrigin) {
  struct Case {
    double dir[2];  // on the screen, y down
    int dh, dv;     // one pixel step along the direction
  } cases[] = {{{1, 0}, 1, 0}, {{0, 1}, 0, 1}, {{-1, 0}, -1, 0}, {{0, -2}, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dir[0] << "," << c.dir[1]);
    Fill(offscreen_, kGrey);
    const double at[3] = {100, 75, 0}, dir[3] = {c.dir[0], c.dir[1], 0};
    qv_MakeDirArrows(at, dir, 1, 0);
    ASSERT_EQ(qv_DrawDirArrow(1, 0), 0);
    const int ph = c.dv, pv = c.dh;  // a step across the direction
    auto at_ = [&](int along, int across) { return Forward(100 + c.dh * along + ph * across, 75 + c.dv * along + pv * across); };
    EXPECT_FALSE(at_(4, 0)) << "the arrow starts 8 pixels out";
    EXPECT_TRUE(at_(12, 0));
    EXPECT_TRUE(at_(20, 2));
    EXPECT_FALSE(at_(20, 5)) << "the shaft is 3 pixels either side";
    EXPECT_TRUE(at_(30, 6)) << "the head is wider";
    EXPECT_TRUE(at_(35, 0));
    EXPECT_FALSE(at_(40, 0)) << "the tip is 37 pixels out";
    EXPECT_FALSE(at_(-12, 0)) << "nothing behind the origin";
    EXPECT_EQ(P(100 + c.dh * 12, 75 + c.dv * 12), 0u) << "the inside filled with the background";
  }
}

TEST_F(ApiDirArrows, TheReverseArrowPointsBackAndIsFilled) {
  const double at[3] = {100.9, 75.9, 0}, right[3] = {1, 0, 0};
  qv_MakeDirArrows(at, right, 1, 1);
  ASSERT_EQ(qv_DrawDirArrow(0, 1), 0);
  EXPECT_EQ(P(100 - 12, 75), kBlue);
  EXPECT_EQ(P(100 - 35, 75), kBlue);
  EXPECT_EQ(P(100 - 40, 75), kGrey);
  EXPECT_EQ(P(100 + 12, 75), kGrey) << "the forward arrow is not drawn";
  // The origin was cut to whole pixels: the same region as at (100, 75).
  RgnHandle cut = NewRgn();
  CopyRgn(ApiDirArrowRegion(0), cut);
  const double whole[3] = {100, 75, 0};
  qv_MakeDirArrows(whole, right, 1, 0);
  EXPECT_TRUE(EqualRgn(cut, ApiDirArrowRegion(0)));
  DisposeRgn(cut);
}

TEST_F(ApiDirArrows, AVectorArrowFollowsTheViewOfItsVector) {
  // The world origin is the window's centre (100, 75) and world y runs up the screen.
  const double origin[3] = {0, 0, 0};
  struct Case {
    double v[3];
    int dh, dv;
  } cases[] = {{{2, 0, 0}, 1, 0}, {{0, 0.5, 0}, 0, -1}, {{-1, 0, 3}, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v[0] << "," << c.v[1] << "," << c.v[2]);
    Fill(offscreen_, kGrey);
    ASSERT_EQ(qv_DrawVecArrow(origin, c.v), 0);
    EXPECT_TRUE(Forward(100 + 20 * c.dh, 75 + 20 * c.dv));
    EXPECT_FALSE(Forward(100 - 20 * c.dh, 75 - 20 * c.dv));
    EXPECT_FALSE(Forward(100 + 4 * c.dh, 75 + 4 * c.dv));
  }
  // A point off the origin: the arrow starts at its screen point.
  TPt3d p{2, 1, 0};
  WorldToView(&p);
  const double at[3] = {2, 1, 0}, right[3] = {1, 0, 0};
  Fill(offscreen_, kGrey);
  ASSERT_EQ(qv_DrawVecArrow(at, right), 0);
  EXPECT_TRUE(Forward(int(p.x) + 20, int(p.y)));
  EXPECT_FALSE(Forward(int(p.x) - 20, int(p.y)));

  // Along the line of sight, or null: nothing.
  Fill(offscreen_, kGrey);
  const double sight[3] = {0, 0, 1};
  EXPECT_EQ(qv_DrawVecArrow(origin, sight), -1);
  EXPECT_EQ(qv_DrawVecArrow(nullptr, sight), -1);
  EXPECT_EQ(qv_DrawVecArrow(origin, nullptr), -1);
  EXPECT_EQ(Count(offscreen_, kGrey), geowin::kWidth * geowin::kHeight);
}

}  // namespace
