// Solids of the body interface's test kit in the stock image: volumes and depths against the
// blocks' own dimensions, and the vertex shades against the shading rule worked by hand.
#include "display/cutpart/solid_stock.h"

#include <cmath>

#include "display/opengl/solid_drawing.h"
#include "display/tests/cutpart/mill_cut_fixture.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "display/tests/cutpart/solid_source_fixture.h"

namespace {

TEST(SolidShading, VerticesTakeTheirShadeByTheLightOnTheSideTheViewerSees) {
  const RampDescriptor ramp{0, 100, 50};  // first 100, 50 shades
  const double r = 1 / std::sqrt(1.01);
  struct Case {
    TPt3d n, light;
    int32_t shade;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 1}, 149},            // lit head-on, facing the viewer: the last entry
      {{-r, 0, 0.1 * r}, {0.6, 0, 0.8}, 101},  // unlit side toward the viewer: first + 1
      {{0, 0, -1}, {0, 0, 1}, 149},           // both behind: the same side, |n.l| = 1
      {{0.6, 0, 0.8}, {0, 0, 1}, 100 + 39},   // n.l = 0.8: trunc(0.8 x 49 + 0.5) = 39
      {{1, 0, 0}, {1, 0, 0}, 101},            // edge-on to the viewer: not seen from the lit side
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolidVertexShade(c.n, c.light, ramp), c.shade) << c.n.x << " " << c.n.z;
}

TEST(SolidShading, StripsKeepOneWindingAndSolidTypesPickTheirRamps) {
  // A strip of 5 vertices gives three triangles; the middle one runs backwards.
  const int32_t want[3][3] = {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}};
  for (int32_t i = 0; i < 3; ++i) {
    int32_t c[3];
    StripTriangle(i, c);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c[k], want[i][k]) << i;
  }
  const int32_t slots[5] = {1, 1, 2, 1, 2};
  for (int32_t type = 0; type < 5; ++type) EXPECT_EQ(SolidStockColourSlot(type), slots[type]) << type;
}

class SolidStockTest : public MillCutTest {
 protected:
  void SetUp() override {
    MillCutTest::SetUp();
    solids_.Install();
  }
  void TearDown() override {
    solids_.Remove();
    MillCutTest::TearDown();
  }
  int32_t Add(const TPt3d& lo, const TPt3d& hi, int32_t type) { return solids_.Add(lo, hi, type, cs_); }
  uint16_t TopColourAt(double x, double y) {
    TPt3d p{x, y, 0};
    WorldToView3d(&p);
    const CPRImage* image = GetStockImage(0);
    int32_t t = 0, px = 0;
    if (!image || !ImagePixelAt(*image, 0, int32_t(std::lround(p.y)), int32_t(std::lround(p.x)), &t, &px))
      return 0;
    const CPRTile* tile = ImageTile(*image, t);
    return tile->topColors ? LayerColors(tile->topColors, 0)[px] : 0;
  }
  solidfix::BlockSolids solids_;
};

TEST_F(SolidStockTest, AStockSolidIsTheStockImage) {
  Add({0, 0, -1}, {2, 2, 0}, 1);
  const WPStockSolids found = FindWPStockSolids(1);
  EXPECT_EQ(found.stock, 1);
  EXPECT_TRUE(found.others.empty());
  BuildWPStockImage(box_, 1);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 4.0, 0.02 * 4.0);
  const double unit = 1 / StockSlot(0).depthScale;
  const auto v = IntervalsAt(1, 1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 0, 2 * unit);
  EXPECT_NEAR(v[1], -1, 2 * unit);
  EXPECT_TRUE(IntervalsAt(2.5, 1).empty());
  EXPECT_EQ(GetStockImage(0)->colorIndex, 1);
  // The top face, normal (0, 0, 1) toward the viewer: first + trunc(|light.z| (count - 1) + 0.5)
  // of ramp 1 when the light is on the viewer's side.
  const TPt3d& L = LightDirection();
  const RampDescriptor& ramp = RenderRamp(1);
  const int32_t want = L.z > 0 ? ramp.first + int32_t(std::trunc(L.z * (ramp.count - 1) + 0.5))
                               : ramp.first + 1;
  EXPECT_EQ(TopColourAt(1, 1), want);
  // The stock cuts like the box stock: a plunge of the end mill takes its cylinder.
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  StampToolAt({1, 1, -0.5}, false, 0, 0);
  const double cyl = kPi * 0.25 * 0.25 * 0.5;
  EXPECT_NEAR(before - StockVolume(0), cyl, 0.03 * cyl);
}

TEST_F(SolidStockTest, FixturesJoinTheStockAndTakeTheirOwnRamp) {
  // A type-3 stock solid with a fixture (type 4) bolted below it and a target (type 2) apart.
  Add({0, 0, -1}, {2, 2, 0}, 3);
  Add({0.5, 0.5, -1.5}, {1.5, 1.5, -1}, 4);
  Add({2.2, 0, -1}, {2.4, 2, 0}, 2);
  const WPStockSolids found = FindWPStockSolids(1);
  EXPECT_EQ(found.stock, 1);
  ASSERT_EQ(found.others.size(), 2u);
  BuildWPStockImage(box_, 1);
  ASSERT_NE(GetStockImage(0), nullptr);
  const double want = 4.0 + 0.5 + 0.4;
  EXPECT_NEAR(StockVolume(0), want, 0.02 * want);
  // Below the stock the fixture continues it: one interval from 0 to -1.5 where they touch.
  const double unit = 1 / StockSlot(0).depthScale;
  const auto v = IntervalsAt(1, 1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 0, 2 * unit);
  EXPECT_NEAR(v[1], -1.5, 2 * unit);
  // The last solid drawn names the image's ramp: the target's slot 2.
  EXPECT_EQ(GetStockImage(0)->colorIndex, 2);
  const RampDescriptor& r2 = RenderRamp(2);
  const uint16_t c = TopColourAt(2.3, 1);
  EXPECT_GE(c, r2.first);
  EXPECT_LT(c, r2.first + r2.count);
}

TEST_F(SolidStockTest, FixturesWithoutAStockSolidJoinTheStockBox) {
  const int32_t fixture = Add({0.5, 0.5, -1.5}, {1.5, 1.5, -1}, 4);
  const WPStockSolids found = FindWPStockSolids(1);
  EXPECT_EQ(found.stock, 0);
  ASSERT_EQ(found.others, std::vector<int32_t>{fixture});
  // The stock box with the solids present: the depth offset comes from the box.
  StockSlot(0).depthOffset = StockDepthOffset(StockSlot(0).depthScale, box_, 1);
  BoxStockMesh(box_.min, box_, true, found.others.data(), 1, 0);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 4.5, 0.02 * 4.5);
  const double unit = 1 / StockSlot(0).depthScale;
  const auto v = IntervalsAt(1, 1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 0, 2 * unit);
  EXPECT_NEAR(v[1], -1.5, 2 * unit);
}

}  // namespace
