/*
 * Builds operation records in memory and checks what the record queries and setters make of them:
 * names, tolerances, cut counts, allowances, process list classes and the special coordinate
 * system test. Many tests start from a zeroed record and set just the fields the answer depends
 * on; others put records into process slots and ask about the list. Answers that also depend on
 * the part, the palette or the machine come through global hooks, so a test that installs one must
 * have it cleared before the next test runs.
 */
#include "document/op_queries.h"

#include "document/process_class.h"
#include "pathdata/steppers/mach_tree.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

namespace {

using opstest::OpsTest;

class OpQueries : public OpsTest {
 protected:
  // Runs after each test of this fixture, also when an assertion stopped it early, so a test may
  // install a defaults query without clearing it.
  void TearDown() override {
    SetPartMachiningDefaultsQuery(nullptr);
    OpsTest::TearDown();
  }
  // The record is value-initialised, so a mode, flag or allowance that a test does not set reads
  // as 0. Cases rely on this when they name only the fields that matter.
  static trOpInfo Blank(int32_t machine, int32_t kind) {
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    return info;
  }
};

TEST_F(OpQueries, TypeNames) {
  struct Case {
    int32_t machine, kind;
    const char* custom;
    const char* name;
  };
  // A custom name replaces the built-in one for machine type 0 (kind 1 with "Probe"), but machine
  // type 2 has an empty name even with "Custom" stored. Kind 7 has no built-in name, so without a
  // custom one the result is empty too.
  const Case cases[] = {
      {2, 0, "Custom", ""},      {0, 3, "", "std.millthreadmill"},
      {1, 4, "", "std.latheutility"}, {0, 1, "Probe", "Probe"},
      {0, 7, "", ""},
  };
  for (const Case& c : cases) {
    trOpInfo info = Blank(c.machine, c.kind);
    info.setCustomName(c.custom);
    EXPECT_EQ(GetOpTypeName(info), c.name) << c.machine << "/" << c.kind;
  }
}

TEST_F(OpQueries, LatheTolerancesAreFixedByTheUnits) {
  // The lambda captures nothing, so the flag must be static for it to be read. Changing the flag
  // then switches the units without installing the query again.
  static bool inch = true;
  SetPartMachiningDefaultsQuery([] {
    PartMachiningDefaults d;
    d.inch = inch;
    return d;
  });
  trOpInfo info = Info(1, 0);  // whatever it stores
  for (bool units : {true, false}) {
    inch = units;
    // Both are the same length: 0.005 inch times 25.4 is 0.127 mm.
    const double want = units ? 0.005 : 0.127;
    EXPECT_DOUBLE_EQ(GetOpInfoTolerance(info), want);
    EXPECT_DOUBLE_EQ(info.GetTol2(), want);
    EXPECT_DOUBLE_EQ(info.GetTol3(), want);
    EXPECT_DOUBLE_EQ(info.GetTol4(), want);
  }
}

TEST_F(OpQueries, ContourToleranceFromTheRecordOrTheDefaults) {
  SetPartMachiningDefaultsQuery([] {
    PartMachiningDefaults d;
    d.tolerance1 = 0.01;
    d.tolerance2 = 0.02;
    return d;
  });
  // With a zeroed source field the first default, 0.01, applies; source 1 selects the second,
  // 0.02.
  trOpInfo info = Blank(0, 1);
  EXPECT_DOUBLE_EQ(GetOpInfoTolerance(info), 0.01);
  info.set(OpInfoCut::kToleranceSource, int32_t(1));
  EXPECT_DOUBLE_EQ(GetOpInfoTolerance(info), 0.02);
  // The record's own tolerance outranks the source field: the source is still 1 here, yet the
  // answer is 0.003 and not 0.02.
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.003);
  EXPECT_DOUBLE_EQ(GetOpInfoTolerance(info), 0.003);
}

TEST_F(OpQueries, NumberOfCuts) {
  trOpInfo drill = Blank(0, 0);
  drill.set(OpInfoDrill::kBoreZLevels, uint16_t(6));
  bool flag = true;
  drill.set(OpInfoDrill::kCycle, int32_t(15));
  EXPECT_EQ(drill.GetNumCuts(&flag), 6);
  EXPECT_TRUE(flag);
  // The six levels stay stored, but cycle 14 does not count them: the answer is one cut and the
  // flag is written false.
  drill.set(OpInfoDrill::kCycle, int32_t(14));
  EXPECT_EQ(drill.GetNumCuts(&flag), 1);
  EXPECT_FALSE(flag);
  trOpInfo pocket = Blank(0, 2);
  pocket.set(OpInfoCut::kDepthCuts, uint16_t(4));
  pocket.set(OpInfoCut::kSeveralDepths, uint8_t(1));
  // Four depth cuts are stored and switched on, yet block mode 1 holds a pocket of type 0 to one
  // cut. Type 2 is not held back and gives all four.
  pocket.set(OpInfoCut::kDepthBlockMode, int32_t(1));
  EXPECT_EQ(pocket.GetNumCuts(&flag), 1);
  pocket.set(OpInfoCut::kPocketType, int32_t(2));
  EXPECT_EQ(pocket.GetNumCuts(&flag), 4);
}

TEST_F(OpQueries, AllowancesOfDrillRecords) {
  trOpInfo drill = Blank(0, 0);
  drill.set(OpInfoDrill::kAllowanceMode, int32_t(1));
  drill.set(OpInfoDrill::kAllowanceSingle, 0.2);
  drill.set(OpInfoDrill::kAllowancePair1, 0.3);
  drill.set(OpInfoDrill::kAllowancePair2, 0.4);
  // Offset 3415 is the alternate allowance's own place. The four stored values differ, so each
  // expectation shows which field was read.
  drill.set(OpInfoField<double>{3415}, 0.5);
  EXPECT_DOUBLE_EQ(drill.GetStockA(), 0.2);
  // Alternate mode 1: the single value; 3 follows the primary; anything else the own place.
  drill.set(OpInfoDrill::kAltAllowanceMode, int32_t(1));
  EXPECT_DOUBLE_EQ(drill.GetAltStockA(), 0.2);
  drill.set(OpInfoDrill::kAltAllowanceMode, int32_t(3));
  // Mode 3 is resolved before it is returned: the caller gets the primary's mode, 1, not the
  // stored 3.
  EXPECT_EQ(drill.GetAltStockMode(), 1);
  EXPECT_DOUBLE_EQ(drill.GetAltStockA(), 0.2);
  // The alternate mode is still 3, so changing the primary to mode 0 moves both answers to the
  // pair, 0.3 and 0.4.
  drill.set(OpInfoDrill::kAllowanceMode, int32_t(0));
  EXPECT_DOUBLE_EQ(drill.GetAltStockA(), 0.3);
  EXPECT_DOUBLE_EQ(drill.GetAltStockB(), 0.4);
  drill.set(OpInfoDrill::kAltAllowanceMode, int32_t(0));
  EXPECT_DOUBLE_EQ(drill.GetAltStockA(), 0.5);
  EXPECT_DOUBLE_EQ(drill.GetAltStockB(), 0.5);
}

TEST_F(OpQueries, BlockAllowanceNeedsItsThirdValue) {
  trOpInfo info = Blank(0, 1);
  info.set(OpInfoCut::kAllowanceMode, int32_t(2));
  info.set(OpInfoField<int32_t>{3588}, int32_t(1));
  info.set(OpInfoField<double>{3610}, 0.25);
  // A third value as small as 4e-05 counts as none, and the 0.25 stored beside it is then ignored.
  // Raising it to 1.0 brings the 0.25 back.
  info.set(OpInfoField<double>{3618}, 4e-05);
  EXPECT_DOUBLE_EQ(info.GetStockB(), 0.0);
  info.set(OpInfoField<double>{3618}, 1.0);
  EXPECT_DOUBLE_EQ(info.GetStockB(), 0.25);
}

TEST_F(OpQueries, ProcessListClasses) {
  // For a lone pocket of type 2 the byte at 3206 decides the class: 4 when set, 3 when clear.
  auto pocket = [](int32_t style, bool sliceGeometry) {
    trOpInfo i{};
    i.setMachineType(0);
    i.setKind(2);
    i.set(OpInfoCut::kPocketType, style);
    i.set(OpInfoField<uint8_t>{3206}, uint8_t(sliceGeometry));
    return i;
  };
  struct Case {
    std::vector<trOpInfo> infos;
    int16_t cls;
  };
  // The class depends on the whole list, not on one entry: a machine type 1 record of kind 4 is
  // class 11 alone but 8 together with kind 2. An empty list has a class of its own, 12.
  const Case cases[] = {
      {{Blank(1, 1), Blank(1, 0)}, 7},
      {{Blank(1, 2), Blank(1, 4)}, 8},
      {{Blank(0, 0), Blank(0, 0), Blank(0, 4)}, 10},
      {{pocket(2, true)}, 4},
      {{pocket(2, false)}, 3},
      {{pocket(3, false), Blank(0, 1)}, 2},
      {{Blank(1, 4)}, 11},
      {{}, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyProcessInfos(c.infos), c.cls);
}

TEST_F(OpQueries, ListClassIsCachedAndHonoursThePalette) {
  InitProcessList();
  EXPECT_EQ(GetProcessListClass(), 12);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 2);
  SetProcessOpInfo(1, Blank(0, 1));
  EXPECT_EQ(GetProcessListClass(), 1);
  SetProcessListClassCache(0);  // a cached class is returned as it is
  // The list itself would classify as 1, so 0 can only be the planted value.
  EXPECT_EQ(GetProcessListClass(), 0);
  SetProcessOpInfo(1, Blank(0, 4));  // any change resets it
  EXPECT_EQ(GetProcessListClass(), 10);
  SetProcessPaletteShownQuery([] { return false; });
  qvi_SetSilent(1);
  EXPECT_EQ(GetProcessListClass(), 10);  // silent runs do not ask the palette
  qvi_SetSilent(0);
  // With the palette hidden the answer is that of an empty list, although slot 1 still holds its
  // process.
  EXPECT_EQ(GetProcessListClass(), 12);
  SetProcessPaletteShownQuery(nullptr);
}

}  // namespace

namespace {

using opstest::OpsTest;

class InfoSetters : public OpsTest {};

TEST_F(InfoSetters, AllowanceModesOutsideTheirRangeChangeNothing) {
  trOpInfo mill{};
  mill.setMachineType(0);
  mill.setKind(1);
  // A whole copy is compared byte by byte, so a stray write to any field would show, not just one
  // to the mode.
  const trOpInfo before = mill;
  SetInfoAllowanceMode(mill, 4);
  SetInfoAllowanceMode(mill, -1);
  EXPECT_EQ(std::memcmp(&mill, &before, sizeof mill), 0);
  SetInfoAllowanceMode(mill, 2);
  EXPECT_EQ(mill.get(OpInfoCut::kAllowanceMode), 2);
  EXPECT_EQ(mill.get(OpInfoCut::kAltAllowanceMode), 0);  // the option is off
  trOpInfo drill{};
  drill.setMachineType(0);
  drill.setKind(0);
  // The 7 is a marker that shows when nothing was written. On a drill record the alternate setter
  // writes the primary mode field, and not one to one: 0 is stored as 2, 1 as 1, and 2 leaves the
  // field alone.
  drill.set(OpInfoDrill::kAllowanceMode, int32_t(7));
  SetInfoAltAllowanceMode(drill, 2);
  EXPECT_EQ(drill.get(OpInfoDrill::kAllowanceMode), 7);
  SetInfoAltAllowanceMode(drill, 0);
  EXPECT_EQ(drill.get(OpInfoDrill::kAllowanceMode), 2);
  SetInfoAltAllowanceMode(drill, 1);
  EXPECT_EQ(drill.get(OpInfoDrill::kAllowanceMode), 1);
}

TEST_F(InfoSetters, ClearanceTemplateSkipsFieldsItsModesKeep) {
  InitProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 2);
  trOpInfo info = Info(0, 1);
  SetProcessOpInfo(1, info);
  // The modes set on the template decide field by field. With 529 and 541 at 0 the template's
  // values at +49 and +410 are copied, while +57 and +402 stay as the process had them.
  trOpInfo tmpl = Info(0, 1, 40);
  tmpl.set(OpInfoField<int32_t>{533}, int32_t(1));  // keeps +57
  tmpl.set(OpInfoField<int32_t>{529}, int32_t(0));
  tmpl.set(OpInfoField<int32_t>{541}, int32_t(0));
  tmpl.set(OpInfoField<int32_t>{537}, int32_t(1));  // keeps +402
  ApplyClearanceTemplate(1, tmpl);
  trOpInfo back;
  GetProcessOpInfo(&back, 1);
  EXPECT_EQ(back.get(OpInfoField<double>{57}), info.get(OpInfoField<double>{57}));
  EXPECT_EQ(back.get(OpInfoField<double>{49}), tmpl.get(OpInfoField<double>{49}));
  EXPECT_EQ(back.get(OpInfoField<double>{410}), tmpl.get(OpInfoField<double>{410}));
  EXPECT_EQ(back.get(OpInfoField<double>{402}), info.get(OpInfoField<double>{402}));
}

TEST_F(InfoSetters, ListsOfKindZeroProcessesAreEmptied) {
  InitProcessList();
  for (int16_t n : {1, 2, 3}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 2);
    // Processes 1 and 2 are of kind 0 on different machine types, and process 3 is of kind 2. The
    // list {1, 2} is therefore emptied whatever the machine, and {1, 3} is kept whole because of
    // one entry.
    SetProcessOpInfo(n, Info(n == 2 ? 1 : 0, n == 3 ? 2 : 0));
  }
  std::vector<int16_t> zero = {1, 2};
  ClearListIfAllKindZero(zero);
  EXPECT_TRUE(zero.empty());
  std::vector<int16_t> mixed = {1, 3};
  ClearListIfAllKindZero(mixed);
  EXPECT_EQ(mixed.size(), 2u);
}

TEST_F(InfoSetters, KindSettingsAndFiveAxisSurfaces) {
  trOpInfo drill{};
  drill.setMachineType(0);
  drill.setKind(0);
  // Both settings are stored at once and the cycle picks between them: cycle 0 reads the 4, cycle
  // 12 the bore direction 3.
  drill.set(OpInfoDrill::kBoreDirection, int32_t(3));
  drill.set(OpInfoCut::kSetting, int32_t(4));
  EXPECT_EQ(GetInfoKindSetting(drill), 4);
  drill.set(OpInfoDrill::kCycle, int32_t(12));
  EXPECT_EQ(GetInfoKindSetting(drill), 3);
  trOpInfo surface{};
  surface.setMachineType(0);
  surface.setKind(4);
  surface.set(OpInfoField<int32_t>{3336}, int32_t(2));
  surface.set(OpInfoField<int32_t>{3344}, int32_t(1));
  EXPECT_TRUE(IsInfoFiveAxisSurface(surface));
  // The gate alone overrules the two fields above, which still hold their five-axis values.
  surface.set(OpInfoSurface::kBallOptionGate, int32_t(1));
  EXPECT_FALSE(IsInfoFiveAxisSurface(surface));
}

}  // namespace

namespace {

TEST(OpQueryBlocks, PerBlockValuesFollowModeAndSubMode) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoField<uint8_t>{3601}, uint8_t(1));
  info.set(OpInfoField<double>{3602}, 0.1);
  info.set(OpInfoField<double>{3610}, 0.2);
  // Lies under the 5e-05 limit on purpose: the plain third query still returns it in sub-mode 1,
  // while the minimum query refuses it.
  info.set(OpInfoField<double>{3618}, 3e-05);
  info.set(OpInfoField<uint8_t>{3626}, uint8_t(1));
  info.set(OpInfoField<double>{3627}, -0.4);
  info.set(OpInfoField<uint8_t>{3635}, uint8_t(1));
  double v = 0;
  bool side = false;
  // The block is already filled, but mode 0 hides it until the allowance mode becomes 2.
  EXPECT_EQ(info.GetStockBlockFirst(), 0.0);  // mode 0
  EXPECT_FALSE(info.GetStockBlockSecond(&v));
  info.set(OpInfoCut::kAllowanceMode, int32_t(2));
  info.set(OpInfoField<int32_t>{3588}, int32_t(0));
  EXPECT_EQ(info.GetStockBlockFirst(), 0.1);
  EXPECT_TRUE(info.GetStockBlockSecond(&v));
  EXPECT_EQ(v, 0.2);
  EXPECT_FALSE(info.GetStockBlockThird(&v));       // sub-mode 1 only
  EXPECT_FALSE(info.GetStockBlockThirdMin(&v));    // below 5e-05
  EXPECT_TRUE(info.GetStockBlockSigned(&v, &side));
  EXPECT_EQ(v, -0.4);
  EXPECT_TRUE(side);
  info.set(OpInfoField<int32_t>{3588}, int32_t(1));
  EXPECT_TRUE(info.GetStockBlockThird(&v));
  EXPECT_EQ(v, 3e-05);
  EXPECT_FALSE(info.GetAltStockBlockSecond(&v));  // the alternate mode is 0
}

}  // namespace

namespace {

TEST(OpQuerySpecialCS, NeedsTheFlagTheCapabilityTheAxisAndThePlane) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  // The block's place depends on the record, so the flag is written through the computed offset
  // and not at a fixed byte.
  info.bytes[OpInfoMill::RotaryBlockOffset(info)] = 1;
  EXPECT_FALSE(info.UsesSpecialCS(3));  // no capability
  OpServiceHooks hooks;
  hooks.offersRotaryPositioning = [] { return true; };
  SetOpServiceHooks(hooks);
  MachineDefHooks machine;
  machine.machineHasRotaryAxis = [] { return true; };
  SetMachineDefHooks(machine);
  StepperServices steps;
  // Just CS 3 contains the axis, so 3 is accepted and 4 refused with the same flag and machine.
  steps.IsWPAxisInCSPlane = [](int16_t cs) { return cs == 3; };
  SetStepperServices(steps);
  EXPECT_TRUE(info.UsesSpecialCS(3));
  EXPECT_FALSE(info.UsesSpecialCS(4));
  // The hooks still agree for CS 3, so this refusal comes from the flag alone.
  info.bytes[OpInfoMill::RotaryBlockOffset(info)] = 0;
  EXPECT_FALSE(info.UsesSpecialCS(3));
  // This is a plain test without a fixture, so it must put empty hooks back itself.
  SetStepperServices(StepperServices{});
  SetMachineDefHooks(MachineDefHooks{});
  SetOpServiceHooks(OpServiceHooks{});
}

}  // namespace
