// The best tool in use for each wanted step of a hole: which of the part's tools each step takes,
// which steps are reported as lacking a tool, and what is selected in the tool list.
#include <vector>

#include "document/op_persist.h"
#include "document/operations.h"
#include "ui/tests/wizards/hole_fixture.h"
#include "ui/wizards/hole/step_tools.h"

namespace holetest {
namespace {

// Sets up holes whose wanted steps compete for a few tools, runs MatchCurrentHoleTools and checks
// which tool each step ends up with. Hooks collect the steps reported as lacking a tool and the
// selection sent to the tool list. Reports add up over several matches, while each selection
// replaces the one before, so a test that looks at reports after a second match has to allow for
// the earlier ones. In these cases the match returns 0 when the wanted steps all found tools and 1
// when one did not.
std::vector<int16_t> gReports;
std::vector<int16_t> gSelected;
// Counts the calls, since an empty selection would otherwise look the same as no call at all.
int32_t gSelections = 0;

ToolSpec T(int32_t type, double diameter, double length = 3, int32_t material = 0) {
  ToolSpec s;
  s.type = type;
  s.diameter = diameter;
  s.length = length;
  s.material = material;
  return s;
}

class StepToolsTest : public HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    HoleWizardHooks hooks;
    hooks.reportMissingTool = [](int16_t step) { gReports.push_back(step); };
    hooks.selectToolsInList = [](const int16_t* tools, int32_t count) {
      ++gSelections;
      gSelected.assign(tools, tools + count);
    };
    SetHoleWizardHooks(hooks);
    gReports.clear();
    gSelected.clear();
    gSelections = 0;
  }
  void TearDown() override {
    DisposeOpList();
    HoleTest::TearDown();
  }
  // A drill hole of diameter d and depth 0.5 measured to the full diameter, tip 118.
  static void DrillHole(double d, std::initializer_list<int32_t> steps) {
    SetHoleKind(kDrillHole);
    SetDiameter(d);
    SetDepth(0.5);
    SetChamferSize(0);
    SetChamferAngle(45);
    SetTipAngle(118);
    for (int32_t s : steps) SetStepWanted(s, 1);
  }
  static std::vector<int16_t> Tools() {
    std::vector<int16_t> out(CurrentWizHole()->stepTool, CurrentWizHole()->stepTool + kHoleStepCount);
    return out;
  }
};

TEST_F(StepToolsTest, AHoleWithoutStepsTakesNoToolAndClearsTheListsSelection) {
  AddTool(1, T(6, 0.25));
  DrillHole(0.25, {});
  // Stands for a choice left by an earlier match; with no step wanted it must be replaced by -1.
  CurrentWizHole()->stepTool[1] = 1;
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  EXPECT_EQ(Tools(), std::vector<int16_t>(kHoleStepCount, -1));
  EXPECT_EQ(gSelections, 1);
  EXPECT_TRUE(gSelected.empty());
  EXPECT_TRUE(gReports.empty());
}

struct TieCase {
  const char* name;
  std::vector<ToolSpec> tools;  // numbered from 1
  int32_t lastOpTool;           // 0: no operation
  int16_t chosen;
};

TEST_F(StepToolsTest, OfTwoFittingDrillsTheMaterialThenTheLastOperationThenTheLowerNumberWins) {
  // Each row changes one property between two drills. In the "too short" row the hole needs 0.5
  // plus a point of about 0.075, so a drill 0.5 long does not reach.
  const TieCase cases[] = {
      {"larger material code", {T(6, 0.25, 3, 1), T(6, 0.25, 3, 4)}, 0, 2},
      {"larger material code first", {T(6, 0.25, 3, 4), T(6, 0.25, 3, 1)}, 0, 1},
      {"equal: the lower number", {T(6, 0.25), T(6, 0.25)}, 0, 1},
      {"equal: the last operation's", {T(6, 0.25), T(6, 0.25)}, 2, 2},
      {"too short", {T(6, 0.25, 0.5), T(6, 0.25)}, 0, 2},
      {"other diameter", {T(6, 0.26), T(6, 0.25)}, 0, 2},
  };
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row numbers its tools from 1, so the tool table is started afresh, and the kinds and
    // services are then registered again.
    tooltest::EndToolEnv();
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    InstallToolInfoServices();
    tooltest::SetPart(true, true);
    int32_t n = 0;
    for (const ToolSpec& t : c.tools) AddTool(++n, t);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    if (c.lastOpTool) {
      ASSERT_TRUE(NewOp(7));
      SetOpStatus(7, 2);
      SetOpTool(7, int16_t(c.lastOpTool));
    }
    // With no operation in the list the answer is -1, which matches no tool number, so the tie
    // falls to the lower number.
    EXPECT_EQ(LastOperationTool(), c.lastOpTool ? c.lastOpTool : -1);
    DrillHole(0.25, {1});
    EXPECT_EQ(MatchCurrentHoleTools(), 0);
    EXPECT_EQ(GetStepTool(1), c.chosen);
    EXPECT_EQ(gSelected, std::vector<int16_t>{c.chosen});
  }
}

TEST_F(StepToolsTest, APilotIsUsedOnlyAboveTheLargestDrillWithoutOne) {
  AddTool(1, T(6, 1.0, 4));
  AddTool(2, T(6, 0.75, 4));
  AddTool(3, T(6, 0.9, 4));
  AddTool(4, T(6, 1.05, 4));
  AddTool(5, T(6, 1.2, 4));
  // Exactly at the limit (1.0 + 5e-5): the drill alone.
  DrillHole(1.0, {1});
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  EXPECT_EQ(GetStepTool(1), 1);
  EXPECT_EQ(GetStepWanted(2), 0);
  // 1.2: the pilot is below min(1.0, 1.2 x 90 %) = 1.0; the largest of those wins.
  DrillHole(1.2, {1});
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  // Step 1 now holds the pilot, and the match itself switched on step 2 for the final drill. The
  // 1.05 drill is under 1.2 x 90 % = 1.08 but over the limit of 1.0, so the 1.0 drill is the
  // pilot.
  EXPECT_EQ(GetStepTool(1), 1);
  EXPECT_EQ(GetStepWanted(2), 1);
  EXPECT_EQ(GetStepTool(2), 5);
  EXPECT_EQ(gSelected, (std::vector<int16_t>{1, 5}));
  // Without the final drill the pair fails, reported once for steps 1 and 2.
  DrillHole(1.3, {1});
  EXPECT_EQ(MatchCurrentHoleTools(), 1);
  // Pilots that would fit are in the table, but without a 1.3 drill to follow step 1 is left empty
  // too.
  EXPECT_EQ(GetStepTool(1), -1);
  EXPECT_EQ(gReports, std::vector<int16_t>{1});
}

TEST_F(StepToolsTest, TheCounterboresCornerRadiusLimitIsAtLeastOneHundredth) {
  const struct {
    double corner;
    int16_t tool;
  } cases[] = {{0.008, 1}, {0.0099, 1}, {0.012, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    tooltest::EndToolEnv();
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    InstallToolInfoServices();
    tooltest::SetPart(true, true);
    ToolSpec mill = T(0, 0.1);
    // The flute is longer than the 0.2 depth and the diameter equals the hole's, so the corner
    // radius alone decides.
    mill.flute = 0.5;
    mill.cornerRad = c.corner;
    AddTool(1, mill);
    SetHoleKind(kSpotFaceHole);
    SetDiameter(0.1);
    SetDepth(0.2);
    SetStepWanted(7, 1);
    gReports.clear();
    MatchCurrentHoleTools();
    EXPECT_EQ(GetStepTool(7), c.tool);
    EXPECT_EQ(gReports.size(), c.tool > 0 ? 0u : 1u);
  }
}

TEST_F(StepToolsTest, AReamWithOneOfItsStepsTakesTheFinishReamer) {
  ToolSpec rough = T(12, 0.49), finish = T(12, 0.5);
  AddTool(1, rough);
  AddTool(2, finish);
  SetHoleKind(kReamHole);
  SetDiameter(0.5);
  SetDepth(0.5);
  SetSecondDiameter(0.47);
  SetStepWanted(5, 1);
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  // On its own, step 5 has to bring the hole to size and takes the 0.5 reamer. Once step 6 is
  // wanted too, the same step takes the 0.49 one.
  EXPECT_EQ(GetStepTool(5), 2);
  // Both steps: the rough reamer leaves 0.005 a side, within 0.001 to 0.01.
  SetStepWanted(6, 1);
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  EXPECT_EQ(GetStepTool(5), 1);
  EXPECT_EQ(GetStepTool(6), 2);
  EXPECT_TRUE(gReports.empty());
}

TEST_F(StepToolsTest, TheChamferTakesTheBestTypeThatReachesIt) {
  ToolSpec drill = T(6, 0.5), spot = T(8, 0.5), sink = T(11, 0.5);
  drill.tipAngle = spot.tipAngle = sink.tipAngle = 90;
  AddTool(1, drill);
  AddTool(2, sink);
  AddTool(3, spot);
  DrillHole(0.25, {3});
  SetChamferSize(0.02);
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  // The drill has the lowest number and still loses, so the tool's type is weighed before its
  // number.
  EXPECT_EQ(GetStepTool(3), 2) << "countersink before spot drill before drill";
  // A 45-degree half angle only: a 118-degree tool yields 59 and is refused.
  SetChamferAngle(30);
  // The three tools all have a half angle of 45 degrees, so none can cut the chamfer at 30.
  EXPECT_EQ(MatchCurrentHoleTools(), 1);
  EXPECT_EQ(gReports, std::vector<int16_t>{3});
}

TEST_F(StepToolsTest, ASpotBeforeDrillingPrefersASpotDrill) {
  ToolSpec centre = T(7, 0.125);
  centre.shankDiameter = 0.25;
  centre.draftAngle = 60;
  AddTool(1, centre);
  ToolSpec spot = T(8, 0.25);
  spot.tipAngle = 90;
  AddTool(2, spot);
  DrillHole(0.3, {0, 1});
  // The result is not checked: no 0.3 drill is in the table, and only the choice for the spot
  // matters here.
  MatchCurrentHoleTools();
  EXPECT_EQ(GetStepTool(0), 2);
}

TEST_F(StepToolsTest, ABackBoreWithoutItsSecondPassBarRefusesTheRoughPass) {
  AddTool(1, T(16, 0.9));   // would rough a 1.0 bore below a 0.96 second pass
  AddTool(2, T(16, 1.0));   // the finish bar
  SetHoleKind(kBackBoreHole);
  SetDiameter(1.0);
  SetDepth(0.5);
  SetSecondDiameter(0.8);
  SetBorePasses(3);
  for (int32_t s : {15, 16, 17}) SetStepWanted(s, 1);
  EXPECT_EQ(MatchCurrentHoleTools(), 1);
  EXPECT_EQ(GetStepTool(15), -1);
  EXPECT_EQ(GetStepTool(16), -1);
  EXPECT_EQ(GetStepTool(17), 2);
  // The second pass is reported before the rough one, because the rough bar has to fit below the
  // second-pass bar. Without that bar the 0.9 bar is refused, though it would fit by itself.
  EXPECT_EQ(gReports, (std::vector<int16_t>{16, 15}));
  // With a second-pass bar (0.95 to 0.98) the rough bar fits below it.
  AddTool(3, T(16, 0.96));
  gReports.clear();
  EXPECT_EQ(MatchCurrentHoleTools(), 0);
  EXPECT_EQ(GetStepTool(15), 1);
  EXPECT_EQ(GetStepTool(16), 3);
}

}  // namespace
}  // namespace holetest
