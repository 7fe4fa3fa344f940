#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_services.h"
#include "display/tests/support/geo_window_fixture.h"
#include "pathdata/elements/feature.h"

namespace {

using geowin::GeoWindowTest;

class DisplayServicesTest : public GeoWindowTest {};

TEST_F(DisplayServicesTest, AnUnsetDialogSlotMovesNothing) {
  ResetDlogPosSlots();
  const Rect before = (**window_->contRgn).rgnBBox;
  EXPECT_FALSE(AlignToDlogPos(window_, 0));
  EXPECT_TRUE(EqualRect(&before, &(**window_->contRgn).rgnBBox));
  MarkDlogPos(window_, 1);
  EXPECT_EQ(GetDlogPos(1).v, before.top);
  EXPECT_EQ(GetDlogPos(1).h, before.left);
  EXPECT_TRUE(AlignToDlogPos(window_, 1));
  EXPECT_TRUE(AlignToDlogPos(nullptr, 1)) << "no window: an alert, and true";
}

TEST_F(DisplayServicesTest, HatchSegmentsAreClippedToThePolygon) {
  // A square 0..10; a horizontal segment across it is cut to the sides.
  const TPt3d square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  struct Case {
    trLineGeo seg;
    bool kept;
    double x0, x1;
  } cases[] = {
      {{{-5, 5, 0}, {15, 5, 0}}, true, 0, 10},
      {{{2, 5, 0}, {15, 5, 0}}, true, 2, 10},   // starts inside: the start stays
      {{{-5, 5, 0}, {-1, 5, 0}}, false, 0, 0},  // before the polygon
      {{{-5, 10, 0}, {15, 10, 0}}, true, 0, 10},  // along an edge: the two corners
  };
  for (const Case& k : cases) {
    trLineGeo s = k.seg;
    EXPECT_EQ(ClipSegmentToPolygon(s, square, 4), k.kept) << k.seg.start.x << "," << k.seg.start.y;
    if (k.kept) {
      EXPECT_NEAR(std::min(s.start.x, s.end.x), k.x0, 1e-9);
      EXPECT_NEAR(std::max(s.start.x, s.end.x), k.x1, 1e-9);
    }
  }
  // A corner touched in one point only is not a hatch line.
  const TPt3d diamond[4] = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}};
  trLineGeo touch{{-5, 10, 0}, {15, 10, 0}};
  EXPECT_FALSE(ClipSegmentToPolygon(touch, diamond, 4));
  std::vector<trLineGeo> pieces;
  HatchPolygon(1, 4, 2.5, square, 4, trLineGeo{{-5, 0.5, 0}, {15, 0.5, 0}},
               [&](const trLineGeo& s) { pieces.push_back(s); });
  EXPECT_EQ(pieces.size(), 4u);  // y = 0.5, 3, 5.5, 8; 10.5 lies outside
}

TEST_F(DisplayServicesTest, WindowBoxAndSmallTests) {
  CBox3d box;
  ASSERT_TRUE(GetWindowBoxInCS(ViewWorldCS(), &box));
  // Zoom 8, origin at (100, 75): the 200 x 150 window covers x -12.5..12.5, y -9.375..9.375.
  EXPECT_DOUBLE_EQ(box.min.x, -12.5);
  EXPECT_DOUBLE_EQ(box.max.x, 12.5);
  EXPECT_DOUBLE_EQ(box.max.y, 9.375);
  const TPt3d pts[2] = {{10, 0, 0}, {30, 5, 0}};
  CBox3d clipped;
  EXPECT_TRUE(ClipBoxToWindow(pts, 2, ViewWorldCS(), &clipped));
  EXPECT_DOUBLE_EQ(clipped.max.x, 12.5);
  const TPt3d far[1] = {{100, 100, 0}};
  EXPECT_FALSE(ClipBoxToWindow(far, 1, ViewWorldCS(), &clipped));
  for (int32_t t : {3, 12, 19, 33, 44}) EXPECT_TRUE(IsRapidOrThreadType(t)) << t;
  for (int32_t t : {0, 1, 2, 18, 32}) EXPECT_FALSE(IsRapidOrThreadType(t)) << t;
  CFeature f;
  MakeArcFeature(&f, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 1, 1);
  const int32_t type = f.type;
  const double radius = f.u.std_feat.feat_type.acircle.radius;
  EXPECT_EQ(type, kFeatCircle);
  EXPECT_DOUBLE_EQ(radius, 1);
  ClearGeoLabels();
  QueueSegmentLabel('L', 4, {0, 0, 0}, {1000, 0, 0});
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
  QueueSegmentLabel('L', 5, {500, 500, 0}, {600, 500, 0});  // off screen
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
}

}  // namespace

namespace {

TEST(DisplayOptionLabels, BlanksReversalAndPrefixes) {
  char text[300] = " a b  c ";
  RemoveBlanks(text);
  EXPECT_STREQ(text, "abc");
  ReverseString(text);
  EXPECT_STREQ(text, "cba");
  std::string longText(280, 'x');
  longText[0] = 'y';
  std::strcpy(text, longText.c_str());
  ReverseString(text);
  EXPECT_EQ(std::strlen(text), 255u);
  EXPECT_EQ(text[254], 'y');
  char buffer[256] = "R12.5";
  EXPECT_TRUE(StripLabelPrefix(buffer, "R", 6, false));
  EXPECT_STREQ(buffer, " 12.5");
  char other[256] = "D4";
  EXPECT_FALSE(StripLabelPrefix(other, "R", 6, false)) << "no list 143 here: nothing to strip";
  EXPECT_STREQ(other, "D4");
  // No part open: nothing is rewritten.
  static int calls = 0;
  SetAxisLabelWindowsHook([](int16_t) { ++calls; });
  UpdateAxisLabels(375);
  EXPECT_EQ(calls, 0);
  SetAxisLabelPartOpenHook([] { return true; });
  UpdateAxisLabels(375);
  EXPECT_EQ(calls, 1);
  SetAxisLabelPartOpenHook(nullptr);
  SetAxisLabelWindowsHook(nullptr);
}

}  // namespace
