#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include "pathdata/elements/feature.h"
#include "services/run_mode.h"

namespace {

using geowin::GeoWindowTest;

CFeature Line(int32_t type, double x0, double y0, double x1, double y1) {
  CFeature f;
  f.set_type(type);
  f.set_start(TPt3d{x0, y0, 0});
  f.set_end(TPt3d{x1, y1, 0});
  return f;
}

CFeature FullCircle(double cx, double cy, double r) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(TPt3d{cx + r, cy, 0});
  f.set_end(TPt3d{cx + r, cy, 0});
  f.u.std_feat.feat_type.acircle.radius = r;
  f.u.std_feat.feat_type.acircle.centre[0] = cx;
  f.u.std_feat.feat_type.acircle.centre[1] = cy;
  f.u.std_feat.feat_type.acircle.centre[2] = 0;
  f.u.std_feat.feat_type.acircle.direction = 1;
  return f;
}

class PathPenTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    qvi_SetSilent(0);
  }
  void TearDown() override {
    qvi_SetSilent(0);
    GeoWindowTest::TearDown();
  }
  // Lit pixels along row v from h0 to h1 and how many carry the colour.
  void Row(int v, int h0, int h1, uint32_t colour, int* lit, int* ofColour) {
    *lit = *ofColour = 0;
    for (int h = h0; h <= h1; ++h) {
      const uint32_t p = Px(offscreen_, h, v);
      *lit += p != 0;
      *ofColour += p == colour;
    }
  }
};

TEST_F(PathPenTest, LineRapidAndCircleCarryThePathColourOfTheirKind) {
  for (int32_t kind : {1, 2}) {
    Fill(offscreen_, 0);
    ResetPathPenState();
    BeginGeoUpdate(true);
    // Pixel rows: y = 2 is row 59, y = -2 row 91; x from -10 to 10 is 20 to 180.
    DrawPathFeature(Line(kFeatLine, -10, 2, 10, 2), 0, kind, false, 0);
    DrawPathFeature(Line(kFeatRapid, -10, -2, 10, -2), 0, kind, false, 0);
    DrawPathFeature(FullCircle(0, 0, 4), 0, kind, false, 0);
    EndGeoUpdate();
    const uint32_t colour = Table(kind == 1 ? 43 : 42);
    int lit, of;
    Row(59, 20, 180, colour, &lit, &of);
    EXPECT_EQ(lit, 161) << "kind " << kind;
    EXPECT_EQ(of, lit);
    Row(91, 20, 180, colour, &lit, &of);
    EXPECT_EQ(of, lit) << "kind " << kind;
    EXPECT_GT(lit, 40) << "the rapid is dashed";
    EXPECT_LT(lit, 120) << "the rapid is dashed";
    // The circle: 32 pixels about (100, 75), whole.
    for (const auto& p : {std::pair{132, 75}, std::pair{100, 43}, std::pair{68, 75}, std::pair{100, 107}}) {
      bool near = false;
      for (int dv = -1; dv <= 1; ++dv)
        for (int dh = -1; dh <= 1; ++dh) near = near || Px(offscreen_, p.first + dh, p.second + dv) == colour;
      EXPECT_TRUE(near) << p.first << "," << p.second;
    }
  }
}

TEST_F(PathPenTest, PenTypeTenDrawsRapidsSolid) {
  ResetPathPenState();
  BeginGeoUpdate(true);
  DrawPathFeature(Line(kFeatRapid, -10, -2, 10, -2), 10, 1, false, 0);
  EndGeoUpdate();
  int lit, of;
  Row(91, 20, 180, Table(41), &lit, &of);
  EXPECT_EQ(lit, 161);
}

TEST_F(PathPenTest, KindZeroAndSilentRunsDrawNothingAndKeepThePen) {
  BeginGeoUpdate(true);  // the pass resets the pen
  SetPathPen(0, 1);
  DrawPathFeature(Line(kFeatLine, -10, 2, 10, 2), 0, 0, false, 0);
  EXPECT_EQ(GetPathPenKind(), 1);
  qvi_SetSilent(1);
  DrawPathFeature(Line(kFeatLine, -10, 2, 10, 2), 0, 2, false, 0);
  EXPECT_EQ(GetPathPenKind(), 1);
  EndGeoUpdate();
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
}

TEST_F(PathPenTest, SetPathPenChangesThePortOnlyWhenTypeOrKindChange) {
  ResetPathPenState();
  SetPort(offscreen_);
  SetPathPen(0, 1);
  RGBColor c;
  GetForeColor(&c);
  EXPECT_EQ(geowin::Rgb24(c), Table(43));
  // The same pair: nothing is set, whatever the port holds now.
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  PenSize(5, 5);
  SetPathPen(0, 1);
  GetForeColor(&c);
  EXPECT_EQ(geowin::Rgb24(c), 0x0000FFu);
  // A new type: the mode and the colour.
  SetPathPen(10, 1);
  EXPECT_EQ(offscreen_->pnSize.h, 2);
  GetForeColor(&c);
  EXPECT_EQ(geowin::Rgb24(c), Table(41));
  {
    PenKindGuard guard;
    SetPathPen(10, 2);
  }
  // The guard put kind 1 back with type 0.
  EXPECT_EQ(GetPathPenKind(), 1);
  EXPECT_EQ(GetPathPenType(), 0);
  // Kind 0 or below keeps the pen.
  SetPathPen(10, 0);
  EXPECT_EQ(GetPathPenType(), 0);
}

}  // namespace
