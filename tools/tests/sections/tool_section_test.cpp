#include "tools/sections/tool_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_services.h"
#include "pathdata/store/path_reader.h"
#include "platform/quickdraw.h"
#include "tools/classes/mill_options.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

using namespace tooltest;

namespace {

// A form tool that keeps the corner radius it is given and has non-cutting options.
class RecordingForm : public QV_MillTool {
 public:
  RecordingForm() {
    SetOptionsObject(CreateMillOptions(2));
    SetOptions(true);
  }
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void CreateProfile(CPath&) override {}
  bool SupportOptions() const override { return true; }
  void SetCornerRad(double r) override { corner = r; }
  double NonCutting() const {
    return static_cast<const QV_NonCuttionOptions*>(GetOptionsPtr())->GetNonCuttingRad(false);
  }
  double corner = -1;
};

using Pts = std::vector<TPt3d>;

// A section from the top at the axis down to the tip: straight segments between the points,
// with an optional clockwise arc of radius 0.2 into the last point.
void StoreSection(int32_t tool, const Pts& pts, bool cornerArc, double lift = 0) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  auto up = [lift](TPt3d q) { return TPt3d{q.x, q.y + lift, 0}; };
  for (size_t i = 1; i < pts.size(); ++i) p.append(MakeProfileLine(up(pts[i - 1]), up(pts[i])));
  if (cornerArc) {
    p.append(MakeProfileArc(up({1, 0.2, 0}), up({0.8, 0, 0}), up({0.8, 0.2, 0}), 0.2, 0));
    p.append(MakeProfileLine(up({0.8, 0, 0}), up({0, 0, 0})));
  }
  ASSERT_TRUE(StoreToolProfileCell(tool, p));
  p.close();
}

// Diameter 2, height 1, corner radius 0.2 at the tip.
void StoreSample(int32_t tool, double lift = 0) {
  StoreSection(tool, {{0, 1, 0}, {1, 1, 0}, {1, 0.2, 0}}, true, lift);
}

class ToolSection : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    saved_ = GetOpServiceHooks();
    InstallToolInfoServices();
    InitGraf();
    const Rect r{0, 0, 200, 200};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
  }
  void TearDown() override {
    DisposeOffscreenPort(port_);
    QDShutdown();
    SetOpServiceHooks(saved_);
    ToolPartTest::TearDown();
  }
  RGBColor Pixel(int h, int v) {
    GrafPtr old;
    GetPort(&old);
    SetPort(port_);
    RGBColor c;
    GetCPixel(int16_t(h), int16_t(v), &c);
    SetPort(old);
    return c;
  }
  bool Is(int h, int v, uint8_t r, uint8_t g, uint8_t b) {
    const RGBColor c = Pixel(h, v);
    return (c.red >> 8) == r && (c.green >> 8) == g && (c.blue >> 8) == b;
  }
  int CountRed() {
    int n = 0;
    for (int v = 0; v < 200; ++v)
      for (int h = 0; h < 200; ++h) n += Is(h, v, 255, 0, 0);
    return n;
  }
  std::vector<std::string> Texts(int32_t tool) {
    std::vector<std::string> texts;
    GrafPtr old;
    GetPort(&old);
    SetPort(port_);
    DrawToolSection(Rect{0, 0, 200, 200}, tool, &texts);
    SetPort(old);
    return texts;
  }
  OpServiceHooks saved_;
  CGrafPtr port_ = nullptr;
};

}  // namespace

TEST_F(ToolSection, PreviewRefusesOtherTools) {
  Place<TestLathe<201>>(3);
  Place<FlatEndMill>(4);
  const Rect r{0, 0, 200, 200};
  EXPECT_EQ(RenderFormToolPreview(3, port_, r), -1);
  EXPECT_EQ(RenderFormToolPreview(77, port_, r), -1);  // no tool
  EXPECT_EQ(RenderFormToolPreview(4, port_, r), -2);
  EXPECT_FALSE(Is(1, 1, 242, 242, 242));  // nothing drawn
}

// Area: left 60, top 22; origin (130, 198); scale min(118 / 2, 156 / 1) = 59.
TEST_F(ToolSection, PreviewDrawsFillMirroredProfileAndDimensions) {
  Place<RecordingForm>(5);
  StoreSample(5);
  GrafPtr before;
  GetPort(&before);
  ASSERT_EQ(RenderFormToolPreview(5, port_, Rect{0, 0, 200, 200}), 0);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before);  // the previous port is back

  EXPECT_TRUE(Is(1, 1, 242, 242, 242));      // the fill
  EXPECT_TRUE(Is(130, 160, 242, 242, 242));  // inside the tool: only the outline is drawn
  EXPECT_TRUE(Is(189, 160, 0, 0, 0));        // the side at X = 1 ...
  EXPECT_TRUE(Is(71, 160, 0, 0, 0));         // ... and its mirror
  EXPECT_TRUE(Is(100, 139, 0, 0, 0));        // the top at Y = 1
  EXPECT_TRUE(Is(130, 125, 0, 0, 0));        // width line 14 above the top
  EXPECT_TRUE(Is(71, 119, 0, 0, 0));         // its end tick
  EXPECT_TRUE(Is(57, 170, 0, 0, 0));         // height line 14 left of the profile
  EXPECT_TRUE(Is(64, 139, 0, 0, 0));         // its top tick
  EXPECT_FALSE(Is(120, 125 - 8, 0, 0, 0));   // nothing above the width line's middle
  EXPECT_EQ(CountRed(), 0);                  // lowest point at 0: no offset cross

  EXPECT_EQ(Texts(5), (std::vector<std::string>{"  2.000", "  1.000"}));
}

TEST_F(ToolSection, OffsetProfileShowsCrossAndFullHeight) {
  Place<RecordingForm>(5);
  StoreSample(5, -0.25);  // lowest point 0.25 below the tool's zero
  ASSERT_EQ(RenderFormToolPreview(5, port_, Rect{0, 0, 200, 200}), 0);
  // The shifted origin: 0.25 x 59 above the bottom origin.
  EXPECT_TRUE(Is(130, 183, 255, 0, 0));
  EXPECT_TRUE(Is(136, 183, 255, 0, 0));
  EXPECT_GT(CountRed(), 20);
  EXPECT_EQ(Texts(5), (std::vector<std::string>{"  2.000", "  0.750"}));
}

TEST_F(ToolSection, DimensionsInTheToolsUnits) {
  RecordingForm* t = Place<RecordingForm>(5);
  t->SetUnits(kToolMM);
  StoreSample(5);
  EXPECT_EQ(Texts(5), (std::vector<std::string>{" 50.800", " 25.400"}));
}

TEST_F(ToolSection, ToolWithoutSectionShowsItsText) {
  Place<RecordingForm>(5);
  const std::vector<std::string> texts = Texts(5);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(CountRed(), 0);
}

TEST_F(ToolSection, ClimbingElements) {
  struct Case {
    const char* what;
    Pts pts;
    bool arc;
    int32_t first;
  };
  const Case cases[] = {
      {"top down with a corner", {{0, 1, 0}, {1, 1, 0}, {1, 0.2, 0}}, true, -1},
      {"bottom up", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, 1},
      {"within the tolerance", {{0, 1, 0}, {1, 1.00004, 0}, {1, 0, 0}}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place<RecordingForm>(5);
    StoreSection(5, c.pts, c.arc);
    CPath p;
    ASSERT_TRUE(GetToolCellPath(p, 5, false, false));
    CPathReader reader(&p);
    EXPECT_EQ(FirstClimbingElement(reader), c.first);
    EXPECT_EQ(WarnIfSectionClimbs(5), c.first >= 0);
    p.close();
  }
  // Arcs: a clockwise arc whose centre lies outward of its start climbs.
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(MakeProfileArc({1, 0, 0}, {1.2, 0.2, 0}, {1.2, 0, 0}, 0.2, 0));
  p.append(MakeProfileArc({1, 0, 0}, {0.8, 0.2, 0}, {0.8, 0, 0}, 0.2, 0));
  CPathReader reader(&p);
  EXPECT_EQ(FirstClimbingElement(reader), 0);
  p.close();
}

TEST_F(ToolSection, DerivedCornerRadiusAndNonCuttingValue) {
  RecordingForm* t = Place<RecordingForm>(5);
  StoreSample(5);
  DeriveSectionValues(5);
  EXPECT_FALSE(t->GetOptions());
  EXPECT_DOUBLE_EQ(t->corner, 0.2);
  // Full width is reached at 0.2 above the tip; half of it is stored.
  EXPECT_NEAR(t->NonCutting(), 0.1, 1e-12);

  StoreSection(5, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, false);
  DeriveSectionValues(5);
  EXPECT_EQ(t->corner, 0);  // lines only
  EXPECT_NEAR(t->NonCutting(), 0, 1e-12);
}
