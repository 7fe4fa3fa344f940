#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/tests/test_machine.h"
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

// ---- XYZABC moves ----

constexpr double kPi = 3.14159265358979323846;

// An XYZABC move of tool 5 on work piece 1 from (x, y, z) with rotary values a0 to a1.
CFeature ABCMove(int32_t type, const TPt3d& p0, const TPt3d& a0, const TPt3d& p1, const TPt3d& a1) {
  CFeature f;
  f.set_type(type);
  f.set_start(p0);
  f.set_end(p1);
  if (!f.has_custom()) f.new_custom(kXYZABCBlockSize);
  uint8_t* b = f.custom();
  const double v[6] = {a0.x, a0.y, a0.z, a1.x, a1.y, a1.z};
  std::memcpy(b, v, sizeof v);
  const int32_t wp = 1;
  const int16_t tool = 5;
  std::memcpy(b + 56, &wp, 4);
  std::memcpy(b + 60, &tool, 2);
  b[62] = 1;  // tool positions as the machine moves them (no turret offset)
  return f;
}

// The machine of the stepper tests with its table turning about Z (a C axis).
class ABCDrawTest : public PathPenTest {
 protected:
  void SetUp() override {
    PathPenTest::SetUp();
    saved_ = GetStepperServices();
    StepperServices s = saved_;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
      steptest::TestMachine m = steptest::BuildTestMachine(10, true);
      toolNode = tool == 5 ? m.tool : nullptr;
      wpNode = wp == 1 ? m.wp : nullptr;
      return m.root;
    };
    SetStepperServices(s);
  }
  void TearDown() override {
    SetStepperServices(saved_);
    for (int16_t cs : temps_) RemoveTempCS(cs);
    PathPenTest::TearDown();
  }
  std::vector<std::pair<int, int>> Lit() const {
    std::vector<std::pair<int, int>> out;
    for (int v = 0; v < geowin::kHeight; ++v)
      for (int h = 0; h < geowin::kWidth; ++h)
        if (Px(offscreen_, h, v) != 0) out.emplace_back(h, v);
    return out;
  }
  bool LitNear(double h, double v) const {
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if (Px(offscreen_, int(std::lround(h)) + dh, int(std::lround(v)) + dv) != 0) return true;
    return false;
  }
  StepperServices saved_;
  std::vector<int16_t> temps_;
};

TEST_F(ABCDrawTest, ALineXYZABCFollowsTheTableTurnNotTheStraightLine) {
  // The tool stands at machine (5, 0, 0) while C turns the table a quarter turn. In the part the
  // tool runs on the circle of radius 5 about the table axis: a part point is the machine point
  // turned by -C about Z, (5 cos C, -5 sin C). On screen (zoom 8, origin at pixel (100, 75),
  // y upward) that is (100 + 40 cos C, 75 + 40 sin C).
  const CFeature f = ABCMove(kFeatLineABC, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 90});
  BeginGeoUpdate(true);
  DrawPathFeature(f, 0, 1, false, 0);
  EndGeoUpdate();
  const auto lit = Lit();
  ASSERT_GT(lit.size(), 50u);  // a quarter of a circle of 40 pixels is 63 long
  for (const auto& [h, v] : lit) {
    EXPECT_NEAR(std::hypot(h - 100.0, v - 75.0), 40, 1.5) << h << "," << v;
    EXPECT_GE(h, 99) << v;
    EXPECT_GE(v, 74) << h;
    EXPECT_EQ(Px(offscreen_, h, v), Table(43));
  }
  for (double c : {0.0, 30.0, 45.0, 60.0, 90.0}) {
    const double r = c * kPi / 180;
    EXPECT_TRUE(LitNear(100 + 40 * std::cos(r), 75 + 40 * std::sin(r))) << "C " << c;
  }
  EXPECT_FALSE(LitNear(120, 95)) << "the chord's middle";
}

TEST_F(ABCDrawTest, TheMoveLandsOnTheSamePixelsInAnyDisplayCS) {
  const CFeature f = ABCMove(kFeatLineABC, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 90});
  BeginGeoUpdate(true);
  DrawPathFeature(f, 0, 1, false, 0);
  EndGeoUpdate();
  const auto inWorld = Lit();
  // A display CS turned a quarter about Z and moved: the move is stepped in the work piece's
  // base CS and taken into the display CS, so the picture does not change.
  trMatrix m;
  RotationMatrix(m, {0, 0, 1}, 1, 0);
  TranslateMatrix(m, {3, -2, 1});
  temps_.push_back(AddTempCS(m, 1));
  SetDisplayCS(temps_.back(), false);
  Fill(offscreen_, 0);
  BeginGeoUpdate(true);
  DrawPathFeature(f, 0, 1, false, 0);
  EndGeoUpdate();
  EXPECT_EQ(Lit(), inWorld);
}

TEST_F(ABCDrawTest, ARapidXYZABCIsDashedUnlessThePenTypeIsTen) {
  const CFeature line = ABCMove(kFeatLineABC, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 90});
  const CFeature rapid = ABCMove(kFeatRapidABC, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 90});
  struct Case {
    const CFeature* f;
    int32_t type;
    bool dashed;
  } cases[] = {{&line, 0, false}, {&rapid, 0, true}, {&rapid, 10, false}};
  // Pen type 10 draws with a wider pen: each case is measured against the line of its pen type.
  auto draw = [&](const CFeature& f, int32_t type) {
    Fill(offscreen_, 0);
    ResetPathPenState();
    BeginGeoUpdate(true);
    DrawPathFeature(f, type, 1, false, 0);
    EndGeoUpdate();
    return Lit().size();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int32_t(c.f->type) << " pen " << c.type);
    const size_t solid = draw(line, c.type);
    const size_t n = draw(*c.f, c.type);
    if (c.dashed) {
      EXPECT_LT(n, solid * 3 / 4);
      EXPECT_GT(n, solid / 4);
    } else {
      EXPECT_EQ(n, solid);
    }
  }
}

TEST_F(ABCDrawTest, AStraightMoveWithoutTurnIsTheLineItself) {
  // No rotary change: the steps stay on the segment from (-5, 1) to (5, 1), pixel row 67.
  const CFeature f = ABCMove(kFeatLineABC, {-5, 1, 0}, {0, 0, 30}, {5, 1, 0}, {0, 0, 30});
  BeginGeoUpdate(true);
  DrawPathFeature(f, 0, 1, false, 0);
  EndGeoUpdate();
  // C stays at 30: the segment is turned -30 degrees about Z into the part.
  const double r = -30 * kPi / 180;
  auto screen = [&](double x, double y) {
    return std::pair{100 + 8 * (x * std::cos(r) - y * std::sin(r)), 75 - 8 * (x * std::sin(r) + y * std::cos(r))};
  };
  const auto [h0, v0] = screen(-5, 1);
  const auto [h1, v1] = screen(5, 1);
  const auto lit = Lit();
  ASSERT_GT(lit.size(), 60u);
  for (const auto& [h, v] : lit) {
    // Distance from the segment's line.
    const double dh = h1 - h0, dv = v1 - v0;
    const double d = std::fabs((h - h0) * dv - (v - v0) * dh) / std::hypot(dh, dv);
    EXPECT_LE(d, 1.0) << h << "," << v;
  }
  EXPECT_TRUE(LitNear(h0, v0));
  EXPECT_TRUE(LitNear(h1, v1));
}

TEST_F(ABCDrawTest, AnUnwrappedFlowFeatureIsDrawnFlat) {
  BeginGeoUpdate(true);
  DrawPathFeatureWrapped(Line(kFeatRapid, -10, -2, 10, -2), false, 0, 10, 1);
  EndGeoUpdate();
  int lit, of;
  Row(91, 20, 180, Table(41), &lit, &of);
  EXPECT_EQ(lit, 161);
  EXPECT_EQ(of, lit);
  Fill(offscreen_, 0);
  qvi_SetSilent(1);
  BeginGeoUpdate(true);
  DrawPathFeatureWrapped(Line(kFeatRapid, -10, -2, 10, -2), true, 0, 10, 1);
  EndGeoUpdate();
  EXPECT_TRUE(Lit().empty());
}

}  // namespace
