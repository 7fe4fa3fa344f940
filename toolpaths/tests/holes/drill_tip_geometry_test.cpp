// The cones of a drilling tool's tip and the pecks over a hole's depth, against closed forms of
// the cone written out here.
#include "toolpaths/holes/drill_tip_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "services/log.h"

namespace {

// Checks tip lengths, diameters at the hole top and peck steps against values worked out
// independently in each case table. Small builders fill a DrillTipTool for a drill, a flat mill
// and a center drill, and the geometry tests feed these to the functions, also inverting a
// diameter back to a bottom level. The peck test instead passes its values through a trOpInfo
// record and watches the log through a temporary sink.
constexpr double kRad = M_PI / 180.0;

// The 118 degrees are the full point angle, so the formulas use half of it: radius 0.25 gives a
// cone of 0.25 / tan(59) = 0.1502.
DrillTipTool Drill118(double radius) {
  DrillTipTool t;
  t.mill = true;
  t.millType = 6;
  t.cuttingRad = radius;
  t.tipAngle = 118;
  return t;
}

// With the tip radius equal to the cutting radius no width is left for a cone, so the tip length
// is 0.
DrillTipTool FlatMill(double radius) {
  DrillTipTool t;
  t.mill = true;
  t.millType = 1;
  t.cuttingRad = radius;
  t.tipRad = radius;
  t.tipAngle = 180;
  return t;
}

// Pilot of radius 1/16 at 118 degrees, 0.1 of flute, countersink to a shank of 1/4 at 30.
DrillTipTool CenterDrill() {
  DrillTipTool t;
  t.mill = true;
  t.millType = 7;
  t.cuttingRad = 0.0625;
  t.tipAngle = 118;
  t.shankRad = 0.25;
  t.draftAngle = 30;
  t.fluteLen = 0.1;
  return t;
}

const double kPilot = 0.0625 / std::tan(59 * kRad);
// The draft angle is already measured from the axis and is not halved, unlike the tip angle:
// 0.1875 / tan(30) is about 0.3248.
const double kCountersink = (0.25 - 0.0625) / std::tan(30 * kRad);

TEST(DrillTipGeometry, TipLengthByTool) {
  struct Case {
    const char* what;
    DrillTipTool tool;
    double length;
  } cases[] = {
      {"118 drill of radius 0.25", Drill118(0.25), 0.25 / std::tan(59 * kRad)},
      {"flat tool", FlatMill(0.25), 0},
      {"tip radius equal to the cutting radius", [] {
         DrillTipTool t = Drill118(0.25);
         t.tipRad = 0.25;
         return t;
       }(), 0},
      {"center drill: countersink, pilot and flute", CenterDrill(), kCountersink + kPilot + 0.1},
  };
  for (const Case& c : cases) EXPECT_NEAR(DrillTipLength(c.tool), c.length, 1e-12) << c.what;
  EXPECT_NEAR(DrillTipLength(Drill118(0.25)), 0.1502, 5e-5);
  // ConeLength takes the half angle and a diameter, so 0.5 here stands for the radius 0.25 on the
  // right.
  EXPECT_NEAR(ConeLength(59, 0.5), 0.25 / std::tan(59 * kRad), 1e-12);
}

TEST(DrillTipGeometry, TipDiameterAtTheTopAndBack) {
  struct Case {
    const char* what;
    DrillTipTool tool;
    double top, bottom, diameter;
  } cases[] = {
      {"drill, point partly in", Drill118(0.25), 0, -0.1, 2 * 0.1 * std::tan(59 * kRad)},
      {"drill, full diameter reached", Drill118(0.25), 0, -1, 0.5},
      {"drill, point above the top", Drill118(0.25), 0, 0.1, 0},
      {"flat tool", FlatMill(0.3), 0, -0.05, 0.6},
      {"center drill in its pilot", CenterDrill(), 0, -0.02, 2 * 0.02 * std::tan(59 * kRad)},
      {"center drill in its countersink", CenterDrill(), 0, -0.3,
       2 * ((0.3 - 0.1 - kPilot) * std::tan(30 * kRad) + 0.0625)},
      {"not a mill tool", DrillTipTool{}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TipDiameterAtTop(c.tool, c.top, c.bottom), c.diameter, 1e-12) << c.what;
    // Only a diameter strictly between zero and full size belongs to one bottom level; at full
    // size every deeper bottom gives the same diameter. The -5 passed in differs from each
    // expected bottom, so the answer has to come from the diameter.
    if (c.diameter > 0 && c.diameter < 2 * std::max(c.tool.cuttingRad, c.tool.shankRad) &&
        c.tool.millType != 1)
      EXPECT_NEAR(BottomForTipDiameter(c.tool, c.top, -5, c.diameter), c.bottom, 1e-12) << c.what;
  }
}

TEST(DrillTipGeometry, AnEnteredTipDiameterIsClampedToTheTool) {
  const DrillTipTool d = Drill118(0.25);
  // A diameter of 1.0 is cut down to the tool's 0.5, which puts the bottom at -0.1502 rather than
  // at the -0.5 passed in.
  const double bottom = BottomForTipDiameter(d, 0, -0.5, 1.0);
  EXPECT_NEAR(bottom, -0.25 / std::tan(59 * kRad), 1e-12);
  EXPECT_NEAR(TipDiameterAtTop(d, 0, bottom), 0.5, 1e-12);
  // Below the point's radius nothing is cut: the bottom sits at the top.
  EXPECT_NEAR(BottomForTipDiameter(d, 0.2, -0.5, -1), 0.2, 1e-12);
  // A flat tool's cone is degenerate: the higher of the two levels stays the bottom.
  EXPECT_EQ(BottomForTipDiameter(FlatMill(0.25), 0, -0.5, 0.3), -0.5);
}

// Capture has no parameter for the test's vector and reaches it through this pointer; while it is
// null, lines are dropped.
std::vector<std::string>* gLines = nullptr;
void Capture(bool, const std::string& line) {
  if (gLines) gLines->push_back(line);
}

// The count is rounded up and the step shrunk to fit: 1.0 / 0.3 is 3.33, so 4 pecks of 0.25.
TEST(DrillTipGeometry, PecksSpanTheDepth) {
  struct Case {
    const char* what;
    int32_t cycle;
    double top, bottom, requested;
    int32_t count;
    double step;
    bool logged;
  } cases[] = {
      {"0.3 over 1.0", 0, 0, -1, 0.3, 4, 0.25, false},
      {"an exact division", 0, 0.5, -0.5, 0.25, 4, 0.25, false},
      {"no peck asked for", 0, 0, -1, 0, 1, 1, false},
      {"a peck deeper than the hole", 0, 0, -1, 3, 1, 1, false},
      {"helix cycle keeps its step", 15, 0, -1, 0.3, 1, 0.3, false},
      {"a tiny peck is capped", 0, 0, -100, 0.001, 32767, 100.0 / 32767, true},
  };
  std::vector<std::string> lines;
  gLines = &lines;
  KvSetLogSink(Capture);
  for (const Case& c : cases) {
    lines.clear();
    trOpInfo info{};
    info.set(OpInfoDrill::kCycle, c.cycle);
    info.set(OpInfoMill::kTopZ, c.top);
    info.set(OpInfoMill::kBottomZ, c.bottom);
    info.set(OpInfoDrill::kBoreZStep, c.requested);
    EXPECT_EQ(UpdatePeckSteps(info), c.count) << c.what;
    EXPECT_EQ(info.get(OpInfoDrill::kBoreZLevels), c.count) << c.what;
    EXPECT_NEAR(info.get(OpInfoDrill::kBoreEqualZStep), c.step, 1e-12) << c.what;
    EXPECT_EQ(!lines.empty(), c.logged) << c.what;
    // Cycle 15 reports one level with the requested 0.3, which does not add up to the depth of
    // 1.0.
    if (c.cycle != 15)
      EXPECT_NEAR(c.count * info.get(OpInfoDrill::kBoreEqualZStep), c.top - c.bottom, 1e-9) << c.what;
  }
  // The vector is local, so the sink and the pointer are both reset before it goes out of scope.
  KvSetLogSink(nullptr);
  gLines = nullptr;
}

// Without a mill tool there is no cone to take off, so the full diameter depth is the bottom level
// itself.
TEST(DrillTipGeometry, ARecordWithoutAMillToolHasNoTip) {
  trOpInfo info{};
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoMill::kBottomZ, -0.7);
  EXPECT_EQ(TipDiameterAtTop(info, 0), 0);
  EXPECT_EQ(FullDiameterDepth(info, 0), -0.7);
}

}  // namespace
