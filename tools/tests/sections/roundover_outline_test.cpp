/*
 * Checks the open outline of a round-over tool, running from the shank top on the axis down to the
 * tip on the axis. The fixture places a tool under a number, and the builder gets just that number
 * and an open path to fill. The elements are then read back and compared with corner points worked
 * out from the tool's dimensions. The tool info services must be installed before the dimensions
 * are asked for.
 */
#include "tools/sections/roundover_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_services.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/sections/section_tool_values.h"
#include "tools/tests/profiles/profile_test_support.h"

using namespace tooltest;

namespace {

void ExpectPt(const TPt3d& got, const TPt3d& want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);
}

class RoundOverOutline : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    // Saved before the install replaces them, so that TearDown can put them back for later tests.
    saved_ = GetOpServiceHooks();
    InstallToolInfoServices();
    ASSERT_TRUE(path.open(2, -1));
  }
  void TearDown() override {
    path.close();
    SetOpServiceHooks(saved_);
    ToolPartTest::TearDown();
  }
  // Shank 0.5, radius 0.75, pilot 0.25, round-over 0.125, length 3, flute (body) 1.
  QV_RoundOver* Tool(int32_t n) {
    // These values fix the arc's ends: A = (0.25 + 0.125, 1) = (0.375, 1) and B = (0.25, 1 -
    // 0.125) = (0.25, 0.875).
    auto* t = Place<QV_RoundOver>(n);
    t->SetUnits(kToolInch);
    t->SetLen(3);
    t->SetRad(0.75);
    t->SetShankRad(0.5);
    t->SetPilotRad(0.25);
    t->SetInnerCornerRad(0.125);
    t->SetBodyLen(1.0);
    return t;
  }
  CPath path;
  OpServiceHooks saved_;
};

}  // namespace

TEST_F(RoundOverOutline, ElementsFromShankTopToTip) {
  Tool(5);
  ASSERT_DOUBLE_EQ(GetRoundOverPilotRad(5), 0.25);
  ASSERT_DOUBLE_EQ(GetRoundOverCornerRad(5), 0.125);
  BuildRoundOverOutline(5, path);
  ExpectChain(path, false);
  const std::vector<CFeature> els = Elements(path);
  ASSERT_EQ(els.size(), 7u);
  const int kinds[] = {kFeatLine, kFeatLine, kFeatLine, kFeatLine, kFeatCircle, kFeatLine, kFeatLine};
  // Nibble 0 is 1 on the three elements before X1 and 0 from X1 to the tip.
  const int nibbles[] = {1, 1, 1, 0, 0, 0, 0};
  for (size_t i = 0; i < els.size(); ++i) {
    EXPECT_EQ(int(els[i].type), kinds[i]) << i;
    EXPECT_EQ(els[i].nibble(0), nibbles[i]) << i;
  }
  ExpectPt(els[0].start(), {0, 3, 0});
  ExpectPt(els[1].start(), {0.5, 3, 0});
  ExpectPt(els[2].start(), {0.75, 3, 0});
  // X1: from A = (0.375, 1) rising at 3 degrees to x = 0.75.
  const double x1y = 1 + 0.375 * std::tan(3 * M_PI / 180);
  // About 1.01965; the element itself runs the other way, from X1 down to A.
  EXPECT_NEAR(els[3].start().y, x1y, 1e-12);
  ExpectPt(els[3].end(), {0.375, 1, 0});
  const CFeature& arc = els[4];
  ExpectPt(arc.end(), {0.25, 0.875, 0});
  // Counter-clockwise: a quarter turn about the centre from 90 degrees at A to 180 at B.
  EXPECT_EQ(ArcDir(arc), 1);
  EXPECT_DOUBLE_EQ(ArcRadius(arc), 0.125);
  ExpectPt(FeatureCentre(arc), {0.375, 0.875, 0});
  // X2: from B = (0.25, 0.875) falling at 267 degrees to y = 0.
  const double x2x = 0.25 - 0.875 / std::tan(87 * M_PI / 180);
  // About 0.20414, slightly nearer the axis than B.
  EXPECT_NEAR(els[5].end().x, x2x, 1e-12);
  EXPECT_EQ(els[5].end().y, 0);
  ExpectPt(els[6].end(), {0, 0, 0});
}

TEST_F(RoundOverOutline, ZeroLengthLinesAreLeftOutButTheArcIsAlwaysWritten) {
  QV_RoundOver* t = Tool(5);
  t->SetShankRad(0.75);   // no shoulder
  // A and B now fall together at (0.25, 1), yet the arc still joins the lines on either side.
  t->SetInnerCornerRad(0);  // a zero-length arc
  BuildRoundOverOutline(5, path);
  const std::vector<CFeature> els = Elements(path);
  int arcs = 0;
  for (const CFeature& f : els) {
    if (f.type == kFeatCircle) {
      ++arcs;
      EXPECT_EQ(ArcRadius(f), 0);
      ExpectPt(f.start(), f.end());
    } else {
      EXPECT_GT(std::hypot(f.end().x - f.start().x, f.end().y - f.start().y), 5e-5);
    }
  }
  EXPECT_EQ(arcs, 1);
  // Shank top, side down to X1, X1 to A, arc, B down to X2, X2 to the axis.
  ASSERT_EQ(els.size(), 6u);
  ExpectPt(els[0].end(), {0.75, 3, 0});
  ExpectPt(els[1].start(), {0.75, 3, 0});
}

TEST_F(RoundOverOutline, OtherToolsGiveOnlyTheZeroArc) {
  Place<FlatEndMill>(6);
  EXPECT_EQ(GetRoundOverPilotRad(6), 0);
  EXPECT_EQ(GetRoundOverCornerRad(6), 0);
  // The radii above are asked of the end mill at 6, the outline of a number where nothing was
  // placed; no line is written and the arc alone remains.
  BuildRoundOverOutline(77, path);  // no tool
  const std::vector<CFeature> els = Elements(path);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(int(els[0].type), int(kFeatCircle));
}
