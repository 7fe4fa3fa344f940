// The record rules the plug-in parameter walkers stand on: the feeds by kind, the Z bottom with
// the depth cuts that follow from it, and the step-over rules of a stored process with its tool.
#include "document/op_info_setters.h"

#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

using namespace opstest;

namespace {

// Tools: 3 a mill tool of radius 0.25; 5 a mill tool too thin at its tip to measure by (cutting
// radius 0.5); 6 a mill tool with a negative radius; 8 a lathe tool; 9 a mill tool not in the
// part (status 0).
class OpInfoParamRules : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedSteps_ = GetStepperServices();
    OpServiceHooks tools;
    tools.getMTlRad = [](int32_t t) { return t == 3 ? 0.25 : t == 5 ? 0.5 : t == 6 ? -1.0 : t == 9 ? 0.25 : 0.0; };
    tools.getMTlRadAtZero = [](int32_t t) { return t == 3 ? 0.25 : t == 5 ? 1e-7 : t == 6 ? -1.0 : 0.0; };
    tools.getToolStatus = [](int32_t t) { return t > 0 && t != 9 ? 2 : 0; };
    SetOpServiceHooks(tools);
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t t) { return int32_t(t == 8 ? 1 : 0); };
    SetStepperServices(steps);
    InitProcessList();
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    SetInfoSetterHooks(InfoSetterHooks{});
    OpsTest::TearDown();
  }
  // A record whose bytes are all 0x3C: every double is a small positive number, so a write of
  // any value shows in the bytes.
  static trOpInfo Record(int32_t machine, int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0x3C, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    return info;
  }
  static double D(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<double>{at}); }
  // The offsets whose bytes differ.
  static std::set<int32_t> Changed(const trOpInfo& a, const trOpInfo& b) {
    std::set<int32_t> out;
    for (int32_t i = 0; i < kOpInfoSize; ++i)
      if (a.bytes[i] != b.bytes[i]) out.insert(i);
    return out;
  }
  static std::set<int32_t> Doubles(std::initializer_list<int32_t> at) {
    std::set<int32_t> out;
    for (int32_t a : at)
      for (int32_t i = 0; i < 8; ++i) out.insert(a + i);
    return out;
  }
  StepperServices savedSteps_;
};

TEST_F(OpInfoParamRules, FeedsByMachineTypeAndKind) {
  struct Case {
    int32_t machine, kind;
    int32_t entryAt, feedAt;  // -1: the setter writes nothing
  };
  const Case cases[] = {{0, 0, 3129, 3167}, {0, 1, 3161, 3169}, {0, 2, 3161, 3169}, {0, 3, 3162, 3162},
                        {0, 4, 429, 437},   {1, 0, -1, -1},     {1, 3, -1, -1},     {2, 1, -1, -1}};
  for (const Case& c : cases) {
    for (bool entry : {true, false}) {
      trOpInfo info = Record(c.machine, c.kind);
      const trOpInfo before = info;
      if (entry)
        info.SetParam6(2.5);
      else
        info.SetParam7(2.5);
      const int32_t at = entry ? c.entryAt : c.feedAt;
      SCOPED_TRACE(testing::Message() << c.machine << "/" << c.kind << (entry ? " entry" : " feed"));
      if (at < 0) {
        EXPECT_TRUE(Changed(before, info).empty());
        continue;
      }
      EXPECT_EQ(Changed(before, info), Doubles({at}));
      EXPECT_EQ(D(info, at), 2.5);
      // The drill's feed read follows its cycle: only the milled cycles feed at 3167.
      if (!entry && c.kind == 0) continue;
      EXPECT_EQ(entry ? info.GetParam6(3) : info.GetParam7(3), 2.5);
    }
  }
  trOpInfo drill = Record(0, 0);
  drill.set(OpInfoDrill::kCycle, 1);
  drill.set(OpInfoDrill::kEntryFeed, 4.0);
  drill.set(OpInfoDrill::kSpecialFeed, 6.0);
  EXPECT_EQ(drill.GetParam7(3), 4.0);
  drill.set(OpInfoDrill::kCycle, 13);
  EXPECT_EQ(drill.GetParam7(3), 6.0);
}

TEST_F(OpInfoParamRules, LatheFeedByKindWhateverTheMachineType) {
  struct Case {
    int32_t machine, kind, cycle, starts;
    bool ok;
    int32_t at;
    double stored;
  };
  const Case cases[] = {
      {1, 0, 0, 0, true, 512, 0.3},   {1, 1, 0, 0, true, 512, 0.3},  {1, 2, 0, 3, true, 495, 0.1},
      {1, 2, 0, 0, true, 495, 0.3},   // no starts: the lead is kept as the pitch
      {1, 3, 1, 0, true, 481, 0.3},   {1, 3, 2, 0, false, -1, 0},    {1, 3, 3, 0, false, -1, 0},
      {1, 4, 0, 0, false, -1, 0},     {0, 1, 0, 0, true, 512, 0.3},  {2, 2, 0, 2, true, 495, 0.15},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.machine, c.kind);
    info.set(OpInfoLathe::kDrillCycle, c.cycle);
    info.set(OpInfoLathe::kThreadStarts, int16_t(c.starts));
    const trOpInfo before = info;
    SCOPED_TRACE(testing::Message() << c.machine << "/" << c.kind << " cycle " << c.cycle);
    EXPECT_EQ(info.SetLatheParam7(0.3), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(Changed(before, info).empty());
      continue;
    }
    EXPECT_EQ(Changed(before, info), Doubles({c.at}));
    EXPECT_DOUBLE_EQ(D(info, c.at), c.stored);
  }
}

TEST_F(OpInfoParamRules, TheZBottomCarriesTheDepthCutsOfEachKind) {
  // A drill record keeps its bore radial step in the bytes a contour counts its cuts in.
  trOpInfo drill = Record(0, 0);
  const trOpInfo drillBefore = drill;
  drill.SetParam9(3, -2.0);
  EXPECT_EQ(Changed(drillBefore, drill), Doubles({402}));

  // A thread mill has one cut.
  trOpInfo thread = Record(0, 3);
  thread.set(OpInfoMill::kTopZ, 0.0);
  thread.SetParam9(3, -2.0);
  EXPECT_EQ(thread.get(OpInfoCut::kDepthCuts), 1);

  // A contour of several cuts recounts them with the tool's radius: depth 3 less the bottom
  // stock 0.5 over the step 1 is three cuts (2, and 0.5 left over).
  trOpInfo contour = Record(0, 1);
  contour.set(OpInfoMill::kTopZ, 1.0);
  contour.set(OpInfoCut::kZStock, 0.5);
  contour.set(OpInfoCut::kDepthStep, 1.0);
  contour.set(OpInfoCut::kDepthCuts, uint16_t(7));
  contour.SetParam9(3, -2.0);
  EXPECT_EQ(contour.get(OpInfoCut::kDepthCuts), 3);
  EXPECT_DOUBLE_EQ(contour.get(OpInfoCut::kCutDepth), 2.5 / 3);
  EXPECT_DOUBLE_EQ(contour.get(OpInfoCut::kStepPerRadius), 4.0);

  // A pocket of one cut takes the whole range as its step.
  trOpInfo pocket = Record(0, 2);
  pocket.set(OpInfoMill::kTopZ, 1.0);
  pocket.set(OpInfoCut::kZStock, 0.5);
  pocket.set(OpInfoCut::kDepthCuts, uint16_t(1));
  pocket.SetParam9(3, -2.0);
  EXPECT_EQ(D(pocket, 3185), 3.0);
  EXPECT_EQ(D(pocket, 3177), 2.5);

  for (int32_t machine : {1, 2}) {
    trOpInfo other = Record(machine, 1);
    const trOpInfo before = other;
    other.SetParam9(3, -2.0);
    EXPECT_TRUE(Changed(before, other).empty()) << machine;
  }
}

TEST_F(OpInfoParamRules, ToolRelativeFractionsKeepValuesOfToolsWithoutADiameter) {
  struct Case {
    int32_t tool;
    double length, fraction;
  };
  // 3: diameter 0.5; 5: the cutting diameter 1; 6: no positive diameter; 8: a lathe tool;
  // 0: no tool.
  for (const Case& c : {Case{3, 0.25, 0.5}, Case{5, 0.25, 0.25}, Case{6, 0.25, 0.25}, Case{8, 0.25, 0.25},
                        Case{0, 0.25, 0.25}}) {
    EXPECT_DOUBLE_EQ(ToolRelativeFraction(c.tool, c.length), c.fraction) << c.tool;
    EXPECT_DOUBLE_EQ(PercentOfToolDia(c.tool, c.fraction), c.length) << c.tool;
  }
  EXPECT_DOUBLE_EQ(PercentOfToolCuttingDia(6, 0.4), 0.4);
  EXPECT_DOUBLE_EQ(LengthToToolCuttingDiaFraction(6, 0.4), 0.4);
}

TEST_F(OpInfoParamRules, StepOverRulesOfAStoredProcess) {
  auto make = [](int16_t n, int16_t tool, int32_t machine, int32_t kind, double step, double entry) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    trOpInfo info = Record(machine, kind);
    info.set(OpInfoCut::kStepFraction, step);
    info.set(OpInfoField<double>{3512}, entry);
    SetProcessOpInfo(n, info);
  };
  make(1, 3, 0, 2, 0.4, 0.2);   // pocket, tool of diameter 0.5
  make(2, 3, 0, 1, 0.4, 2.0);   // contour whose entry is larger than the radius
  make(3, 3, 0, 0, 0.4, 0.2);   // drill
  make(4, 8, 0, 2, 0.4, 0.2);   // lathe tool
  make(5, 3, 1, 2, 0.4, 0.2);   // lathe record
  make(6, 9, 0, 2, 0.4, 0.2);   // tool not in the part
  make(99, 3, 0, 2, 0.5, 0.0);  // the last entry of the list
  struct Case {
    int16_t process;
    double p16, p218;
  };
  const Case cases[] = {{1, 0.2, 0.15}, {2, 0.2, 0.0}, {3, 0, -1}, {4, 0, -1},  {5, 0, -1},  {6, 0, -1},
                        {99, 0.25, 0.25}, {7, -1, -1}, {0, -1, -1}, {100, -1, -1}, {-1, -1, -1}, {-7, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ProcessParam16(c.process), c.p16) << c.process;
    EXPECT_DOUBLE_EQ(ProcessParam218(c.process), c.p218) << c.process;
  }

  trOpInfo pocket = Record(0, 2);
  const trOpInfo before = pocket;
  SetProcessParam16(3, pocket, 0.1);
  SetProcessParam218(3, pocket, 0.05);
  EXPECT_EQ(Changed(before, pocket), Doubles({3366, 3512}));
  EXPECT_DOUBLE_EQ(D(pocket, 3366), 0.2);
  EXPECT_DOUBLE_EQ(D(pocket, 3512), 0.4);  // (0.25 - 0.05) / 0.5
  SetProcessParam218(3, pocket, -1.0);  // counts as 0
  EXPECT_DOUBLE_EQ(D(pocket, 3512), 0.5);
  for (const auto& [tool, machine, kind] : {std::tuple{8, 0, 2}, std::tuple{9, 0, 1}, std::tuple{3, 0, 4},
                                            std::tuple{3, 1, 2}, std::tuple{0, 0, 2}}) {
    trOpInfo other = Record(machine, kind);
    const trOpInfo untouched = other;
    SetProcessParam16(tool, other, 0.1);
    SetProcessParam218(tool, other, 0.05);
    EXPECT_TRUE(Changed(untouched, other).empty()) << tool << " " << machine << "/" << kind;
  }
}

}  // namespace
