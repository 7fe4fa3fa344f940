// Value setters on information records by machine type, kind and selector, and the process-level
// rules beside them.
#include "document/op_info_setters.h"

#include "document/op_queries.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

using namespace opstest;

namespace {

// Checks the setters of information records by raw byte offset: a test builds a record for a
// machine type and kind, fills the watched places with a marker value, sets the selector words,
// calls the setter and looks at which places changed. The same pattern covers allowances, feeds,
// depths, cut counts and block values, while the process tests store such records in the process
// list and read the rules back from there. The alternate-allowance option and the setter hooks are
// module state that outlives a record, so TearDown resets both; a leftover option would make later
// tests write alternates as well.
class OpInfoSetters : public OpsTest {
 protected:
  void TearDown() override {
    SetCheckSameAsEntry(false);
    SetInfoSetterHooks(InfoSetterHooks{});
    OpsTest::TearDown();
  }
  // Reads a double at a byte offset, so the tests can name a place without depending on the field
  // constants the setters use.
  static double D(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<double>{at}); }
};

// Every double the setter may touch starts at -1; the test lists the places that must hold x.
TEST_F(OpInfoSetters, AllowanceSettersBySelector) {
  using Setter = int32_t (trOpInfo::*)(double);
  // The selectors decide the place: mode and sub steer the main allowances, altMode and altSub the
  // alternates. The result is not a plain success code. With mode 2 it is sub less 1, so sub 0
  // gives -1 although the value is written, and sub 3 gives 2 with nothing written.
  struct Case {
    const char* name;
    int32_t machine, kind, mode, sub, altMode, altSub;
    bool option;  // alternate-allowance option on and the record's use-alternate byte set
    Setter setter;
    std::vector<int32_t> written;
    int32_t result;
  };
  // An alternate lies 72 bytes after its main value, as 3564 and 3636 show, and the lathe places
  // lie 3005 bytes before the mill ones. While the option is on, A and block first copy from main
  // to alternate, but B copies the other way: setting alternate B writes 3652 and 3580, setting
  // main B writes 3580 alone.
  const Case cases[] = {
      {"mill contour A, mode 1", 0, 1, 1, 0, 0, 0, false, &trOpInfo::SetStockA, {3564}, 0},
      {"mill contour A, mode 1, following", 0, 1, 1, 0, 0, 0, true, &trOpInfo::SetStockA,
       {3564, 3636}, 0},
      {"mill pocket A, mode 0", 0, 2, 0, 0, 0, 0, false, &trOpInfo::SetStockA, {3572}, 0},
      {"mill A, mode 2 sub 1", 0, 1, 2, 1, 0, 0, false, &trOpInfo::SetStockA, {3593}, 0},
      {"mill A, mode 2 sub 0", 0, 4, 2, 0, 0, 0, true, &trOpInfo::SetStockA, {3593, 3665}, -1},
      {"mill A, mode 2 sub 3", 0, 1, 2, 3, 0, 0, false, &trOpInfo::SetStockA, {}, 2},
      {"mill A, mode 4", 0, 1, 4, 0, 0, 0, false, &trOpInfo::SetStockA, {}, 4},
      {"mill B, mode 0", 0, 1, 0, 0, 0, 0, true, &trOpInfo::SetStockB, {3580}, 0},
      {"mill B, mode 2 sub 1", 0, 1, 2, 1, 0, 0, false, &trOpInfo::SetStockB, {3610}, 0},
      {"mill B, mode 1", 0, 1, 1, 0, 0, 0, false, &trOpInfo::SetStockB, {}, 1},
      {"mill alt A, mode 1", 0, 1, 0, 0, 1, 0, false, &trOpInfo::SetAltStockA, {3636}, 0},
      {"mill alt B, mode 0", 0, 1, 0, 0, 0, 0, false, &trOpInfo::SetAltStockB, {3652}, 0},
      {"mill alt B, following", 0, 1, 0, 0, 0, 0, true, &trOpInfo::SetAltStockB, {3652, 3580},
       0},
      {"mill block first", 0, 2, 2, 1, 0, 0, true, &trOpInfo::SetStockBlockFirst, {3602, 3674},
       0},
      {"mill alt block first", 0, 2, 0, 0, 2, 0, false, &trOpInfo::SetAltStockBlockFirst,
       {3674}, -1},
      {"lathe A, mode 0", 1, 0, 0, 0, 0, 0, false, &trOpInfo::SetStockA, {567}, 0},
      {"lathe A, mode 1, following", 1, 1, 1, 0, 0, 0, true, &trOpInfo::SetStockA, {559, 631},
       0},
      {"lathe A, mode 2 sub 0", 1, 0, 2, 0, 0, 0, false, &trOpInfo::SetStockA, {588}, -1},
      {"lathe B, mode 2 sub 1", 1, 0, 2, 1, 0, 0, false, &trOpInfo::SetStockB, {605}, 0},
      {"lathe alt B, following", 1, 0, 0, 0, 0, 0, true, &trOpInfo::SetAltStockB, {647, 575},
       0},
      {"lathe block first", 1, 0, 2, 0, 0, 0, false, &trOpInfo::SetStockBlockFirst, {597}, -1},
      {"lathe alt block first", 1, 0, 0, 0, 2, 1, false, &trOpInfo::SetAltStockBlockFirst,
       {669}, 0},
  };
  // The list holds main and alternate places of both machine types, so a write to a wrong one
  // shows up as a lost -1. None of these doubles overlap.
  const std::vector<int32_t> places = {559, 567, 575, 588, 597, 605, 631, 639, 647, 660, 669,
                                       677, 3564, 3572, 3580, 3593, 3602, 3610, 3636, 3644,
                                       3652, 3665, 3674, 3682};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    for (int32_t at : places) info.set(OpInfoField<double>{at}, -1.0);
    const bool lathe = c.machine == 1;
    info.set(OpInfoField<int32_t>{lathe ? 550 : 3555}, c.mode);
    info.set(OpInfoField<int32_t>{lathe ? 583 : 3588}, c.sub);
    info.set(OpInfoField<int32_t>{lathe ? 554 : 3559}, c.altMode);
    info.set(OpInfoField<int32_t>{lathe ? 655 : 3660}, c.altSub);
    // Following takes two switches, this byte in the record and the module option set next; the
    // cases turn them on or off together.
    info.set(OpInfoField<uint8_t>{lathe ? 558 : 3563}, uint8_t(c.option ? 1 : 0));
    SetCheckSameAsEntry(c.option);
    EXPECT_EQ((info.*c.setter)(7.5), c.result);
    for (int32_t at : places) {
      const bool expected = std::find(c.written.begin(), c.written.end(), at) != c.written.end();
      EXPECT_EQ(D(info, at), expected ? 7.5 : -1.0) << "+" << at;
    }
  }
}

// A drilling record has its own allowance places: mode 0 picks 3378 and mode 1 picks 3394.
// Alternate mode 3 makes the alternate, 29 bytes further on, take the same value. The module
// option stays off here, so the copying comes from that mode alone.
TEST_F(OpInfoSetters, MillDrillAllowances) {
  struct Case {
    int32_t mode, altMode;
    std::vector<int32_t> written;
  };
  const Case cases[] = {
      {0, 0, {3378}},
      {0, 3, {3378, 3407}},
      {1, 0, {3394}},
      {1, 3, {3394, 3423}},
  };
  for (const Case& c : cases) {
    trOpInfo info = Info(0, 0);
    for (int32_t at : {3378, 3394, 3407, 3423}) info.set(OpInfoField<double>{at}, -1.0);
    info.set(OpInfoDrill::kAllowanceMode, c.mode);
    info.set(OpInfoDrill::kAltAllowanceMode, c.altMode);
    EXPECT_EQ(info.SetStockA(2.0), 0);
    for (int32_t at : {3378, 3394, 3407, 3423}) {
      const bool expected = std::find(c.written.begin(), c.written.end(), at) != c.written.end();
      EXPECT_EQ(D(info, at), expected ? 2.0 : -1.0) << c.mode << "/" << c.altMode << " +" << at;
    }
  }
}

TEST_F(OpInfoSetters, FeedsAndSpeedByKind) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    int32_t cycle;  // lathe drill cycle
    std::function<bool(trOpInfo&)> set;
    bool result;
    int32_t at;  // -1: nothing written
    double stored;
  };
  auto entry = [](trOpInfo& i) { return SetInfoEntryFeed(i, 8.0); };
  auto feed = [](trOpInfo& i) { return SetInfoFeed(i, 8.0); };
  // SetInfoSpindleSpeed gives no result to check, so the wrapper answers true and the speed cases
  // are judged by the bytes alone.
  auto speed = [](trOpInfo& i) {
    SetInfoSpindleSpeed(i, 8.0);
    return true;
  };
  // A thread's feed is divided by its starts: 8 over the 2 starts set below is stored as 4. For
  // lathe drilling the cycle decides: cycle 1 stores the feed at 481, while cycle 3 refuses it.
  const Case cases[] = {
      {"lathe contour entry", 1, 0, 0, entry, true, 504, 8},
      {"lathe thread entry", 1, 2, 0, entry, false, -1, 0},
      {"mill drill entry", 0, 0, 0, entry, true, 3129, 8},
      {"thread mill entry", 0, 3, 0, entry, true, 3162, 8},
      {"surface entry", 0, 4, 0, entry, true, 429, 8},
      {"pocket entry", 0, 2, 0, entry, true, 3161, 8},
      {"lathe rough feed", 1, 1, 0, feed, true, 512, 8},
      {"lathe thread feed over 2 starts", 1, 2, 0, feed, true, 495, 4},
      {"lathe drill feed", 1, 3, 1, feed, true, 481, 8},
      {"lathe tap feed", 1, 3, 3, feed, false, -1, 0},
      {"lathe utility feed", 1, 4, 0, feed, false, -1, 0},
      {"mill drill feed", 0, 0, 0, feed, true, 3167, 8},
      {"surface feed", 0, 4, 0, feed, true, 437, 8},
      {"contour feed", 0, 1, 0, feed, true, 3169, 8},
      {"lathe thread speed", 1, 2, 0, speed, true, 461, 8},
      {"lathe drill speed", 1, 3, 0, speed, true, 65, 8},
      {"lathe contour speed, no CSS", 1, 0, 0, speed, true, 496, 8},
      {"mill speed: nothing", 0, 1, 0, speed, true, -1, 0},
  };
  const std::vector<int32_t> places = {65, 429, 437, 461, 481, 488, 495, 496, 504, 512,
                                       3129, 3161, 3162, 3167, 3169};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    for (int32_t at : places) info.set(OpInfoField<double>{at}, 0.0);
    if (c.machine == 1) {
      // Written after the places are zeroed, so the zeros cannot wipe out a selector.
      info.set(OpInfoLathe::kDrillCycle, c.cycle);
      info.set(OpInfoLathe::kThreadStarts, int16_t(2));
      info.set(OpInfoLathe::kCSS, uint8_t(0));
    }
    // Taken after all seeding, so a difference from this copy can come only from the setter.
    const trOpInfo before = info;
    EXPECT_EQ(c.set(info), c.result);
    // Neighbouring fields overlap in the byte image: only the named place is checked, and a
    // setter that writes nothing must leave every byte alone.
    if (c.at >= 0) {
      EXPECT_EQ(D(info, c.at), c.stored);
    }
    if (c.at == -1) {
      EXPECT_EQ(std::memcmp(info.bytes, before.bytes, kOpInfoSize), 0);
    }
  }
}

// With no calcNumCuts hook installed, SetInfoTopDepth does the recount itself and asks getMTlRad
// for the radius of the tool number it is given. Tool 7 has radius 0.5, so step 1.5 gives a step
// per radius of 3. Tool 9 has radius 0, and the field is then left alone instead of being divided
// by zero.
TEST_F(OpInfoSetters, WithoutAHookTheDepthCutsAreRecountedWithThePartsTool) {
  OpServiceHooks tools;
  tools.getMTlRad = [](int32_t tool) { return tool == 7 ? 0.5 : 0.0; };
  SetOpServiceHooks(tools);
  struct Case {
    int32_t kind;
    int32_t tool;
    double bottom, step;
    uint16_t cuts;
    double cutDepth, perRadius;
  };
  // Depth 4 with step 1.5: two whole steps and a remainder, three cuts of 4/3.
  const Case cases[] = {
      {1, 7, -4.0, 1.5, 3, 4.0 / 3, 3.0},
      {2, 7, -3.0, 1.0, 3, 1.0, 2.0},
      {1, 9, -4.0, 2.0, 2, 2.0, -1.0},  // no radius: the step over the radius is left
  };
  for (const Case& c : cases) {
    trOpInfo info = Info(0, c.kind);
    // Any count above one leads to the recount; a count of 1 would make the whole depth the step
    // instead. The 5 itself must not survive.
    info.set(OpInfoCut::kDepthCuts, uint16_t(5));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoCut::kZStock, 0.0);
    info.set(OpInfoCut::kDepthStep, c.step);
    info.set(OpInfoCut::kStepPerRadius, -1.0);
    SetInfoTopDepth(c.tool, info, c.bottom);
    EXPECT_EQ(info.get(OpInfoCut::kDepthCuts), c.cuts) << c.kind << " " << c.bottom;
    EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kCutDepth), c.cutDepth);
    EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kStepPerRadius), c.perRadius);
  }
}

TEST_F(OpInfoSetters, DepthsAndCuts) {
  trOpInfo contour = Info(0, 1);
  // With a single cut the step is the whole range, 1 - (-3) = 4, and the cut depth is that less
  // the bottom stock, 3.75.
  contour.set(OpInfoField<int16_t>{3201}, int16_t(1));
  contour.set(OpInfoMill::kTopZ, 1.0);
  contour.set(OpInfoCut::kZStock, 0.25);
  SetInfoTopDepth(1, contour, -3.0);
  EXPECT_EQ(D(contour, 402), -3.0);
  EXPECT_EQ(D(contour, 3185), 4.0);
  EXPECT_EQ(D(contour, 3177), 3.75);

  // Static, so the lambda can count its calls without capturing anything.
  static int numCutsCalls = 0;
  InfoSetterHooks hooks;
  hooks.calcNumCuts = [](trOpInfo&) { ++numCutsCalls; };
  hooks.calcChamferOffset = [](double depth, int32_t) { return depth / 2; };
  SetInfoSetterHooks(hooks);
  // One cut still: the step becomes 1 - (-1) = 2 and the chamfer hook halves it. The recount hook
  // is not expected to run until the count is 3, which is why one call in total is checked below.
  SetInfoTopDepth(1, contour, -1.0);
  EXPECT_EQ(D(contour, 3436), 1.0) << "half of the new step 2";
  contour.set(OpInfoField<int16_t>{3201}, int16_t(3));
  SetInfoTopDepth(1, contour, -2.0);
  EXPECT_EQ(numCutsCalls, 1);

  trOpInfo surface = Info(0, 4);
  surface.set(OpInfoMill::kTopZ, 0.0);
  // A zero step is replaced by the whole depth. The later step 0.5 is smaller than the depth 3, so
  // it stays as the user's choice of several passes.
  surface.set(OpInfoSurface::kZStep, 0.0);
  SetInfoTopDepth(1, surface, -2.0);
  EXPECT_EQ(D(surface, 3244), 2.0) << "no step: the whole depth";
  surface.set(OpInfoSurface::kZStep, 0.5);
  SetInfoTopDepth(1, surface, -3.0);
  EXPECT_EQ(D(surface, 3244), 0.5) << "several steps: kept";

  trOpInfo lathe = Info(1, 0);
  const trOpInfo before = lathe;
  SetInfoTopDepth(1, lathe, -3.0);
  EXPECT_EQ(std::memcmp(lathe.bytes, before.bytes, kOpInfoSize), 0) << "not a mill record";

  trOpInfo pocket = Info(0, 2);
  SetInfoCutDepth(pocket, 0.3);
  EXPECT_EQ(D(pocket, 3177), 0.3);
  trOpInfo bore = Info(0, 0);
  // Cycle 15 sends the cut depth to 3205 instead of the 3177 used by a pocket. The same record
  // serves below as the special drill, whose cut count goes to 3269 instead of 3201.
  bore.set(OpInfoDrill::kCycle, int32_t(15));
  SetInfoCutDepth(bore, 0.2);
  EXPECT_EQ(D(bore, 3205), 0.2);

  // Cut counts.
  struct Case {
    const char* name;
    trOpInfo info;
    int32_t n, result, at;
  };
  trOpInfo several = Info(0, 1);
  several.set(OpInfoCut::kDepthBlockMode, int32_t(0));
  several.set(OpInfoCut::kSeveralDepths, uint8_t(1));
  // Differs from the record above in this one flag, so the refusal with -1 is due to the flag
  // alone.
  trOpInfo single = several;
  single.set(OpInfoCut::kSeveralDepths, uint8_t(0));
  const Case cases[] = {
      {"special drill", bore, 4, 0, 3269},
      {"contour with several depths", several, 5, 0, 3201},
      {"contour with one depth", single, 5, -1, -1},
      {"less than one cut", several, 0, -1, -1},
      {"lathe", Info(1, 0), 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setter changes the record, so it works on a copy and the case table stays const.
    trOpInfo info = c.info;
    EXPECT_EQ(info.SetNumCuts(c.n), c.result);
    if (c.at >= 0) {
      EXPECT_EQ(info.get(OpInfoField<int16_t>{c.at}), c.n);
    }
  }
}

TEST(DepthCutCount, WholeStepsAndARemainderAboveTheUnitTolerance) {
  struct Case { double depth, step; int32_t n; };
  const double tol = UnitTolerance();  // 0.00005 in inch parts, 0.00127 in millimetre parts
  // A remainder adds a cut once it exceeds the tolerance: 2 + 0.8 tol over 0.5 is still 4 cuts, 2
  // + 2 tol makes 5, and 1.9 is 3 whole steps plus 0.4, so 4. A step of zero or less, or a depth
  // of zero or less, counts as one cut, so a caller can divide by the result.
  for (const Case& c : {Case{2, 0.5, 4}, Case{2 + 0.8 * tol, 0.5, 4}, Case{2 + 2 * tol, 0.5, 5}, Case{1.9, 0.5, 4},
                        Case{2, 0, 1}, Case{2, -1, 1}, Case{-3, 0.5, 1}, Case{0.2, 5, 1}, Case{0, 0.5, 1}})
    EXPECT_EQ(NumCutsForDepth(c.depth, c.step), c.n) << c.depth << " / " << c.step;
  // The quotient would be 1e12; the count stops at the largest int16_t value instead of
  // overflowing.
  EXPECT_EQ(NumCutsForDepth(1e9, 1e-3), 32767);
}

TEST(DepthCutCount, ContourAndPocketRecordsCountTheirDepthLessTheBottomStock) {
  struct Case { int32_t machine, kind; double radius; int32_t n; double cut, perRadius; };
  // Depth 2 less stock 0.1 is 1.9, which at step 0.5 takes 4 cuts of 0.475. Radius 0 leaves the
  // step per radius at its zero, and radius 0.25 gives 0.5 / 0.25 = 2. The surface record is given
  // one cut and no cut depth.
  for (const Case& c : {Case{0, 1, 0, 4, 0.475, 0}, Case{0, 2, 0.25, 4, 0.475, 2}, Case{0, 4, 0.25, 1, 0, 0}}) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -2.0);
    info.set(OpInfoCut::kDepthStep, 0.5);
    if (c.kind == 1 || c.kind == 2) info.set(OpInfoCut::kZStock, 0.1);
    EXPECT_EQ(CalcNumCuts(info, c.radius), c.n) << c.kind;
    EXPECT_EQ(info.get(OpInfoCut::kDepthCuts), c.n) << c.kind;
    EXPECT_NEAR(info.get(OpInfoCut::kCutDepth), c.cut, 1e-12) << c.kind;
    EXPECT_EQ(info.get(OpInfoCut::kStepPerRadius), c.perRadius) << c.kind;
  }
  trOpInfo lathe;
  std::memset(lathe.bytes, 0, sizeof lathe.bytes);
  lathe.setMachineType(1);
  const trOpInfo before = lathe;
  CalcNumCuts(lathe, 0.25);
  EXPECT_EQ(std::memcmp(before.bytes, lathe.bytes, sizeof lathe.bytes), 0);
  // A drill record keeps its bore radial step in the bytes contours count their cuts in.
  trOpInfo drill;
  std::memset(drill.bytes, 0, sizeof drill.bytes);
  drill.set(OpInfoMill::kBottomZ, -2.0);
  drill.set(OpInfoDrill::kBoreRadialStep, 0.125);
  const trOpInfo drillBefore = drill;
  // The caller still gets a usable count of 1, but it must not be stored, since that would
  // overwrite part of the radial step.
  EXPECT_EQ(CalcNumCuts(drill, 0.25), 1);
  EXPECT_EQ(std::memcmp(drillBefore.bytes, drill.bytes, sizeof drill.bytes), 0);
}

TEST_F(OpInfoSetters, InfoSettingAndProcessRules) {
  struct Case {
    const char* name;
    int32_t kind, cycle, at, value;
    int32_t setting;
  };
  // Where the setting is read depends on the kind, and for drilling on the cycle too: cycle 12
  // reads 3185, cycle 2 reads 3342. A surface record's 7 comes back as 1, so the result is not the
  // raw word. A thread mill answers 2 without a place to read.
  const Case cases[] = {
      {"special drill", 0, 12, 3185, 1, 1},
      {"plain drill", 0, 2, 3342, 0, 0},
      {"pocket", 2, 0, 3342, 1, 1},
      {"surface", 4, 0, 3256, 7, 1},
      {"thread mill", 3, 0, -1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(0, c.kind);
    info.set(OpInfoDrill::kCycle, c.cycle);
    if (c.at >= 0) info.set(OpInfoField<int32_t>{c.at}, c.value);
    EXPECT_EQ(GetOpInfoSetting(info, 0), c.setting);
  }
  OpServiceHooks hooks;
  // The hook reports direction 1 for every tool. With a tool given, the pocket's setting 1 then
  // comes back as 0, while the thread mill keeps its 2.
  hooks.getToolSpindleDir = [](int32_t, int32_t, bool) { return int32_t(1); };
  SetOpServiceHooks(hooks);
  const StepperServices savedSteps = GetStepperServices();
  StepperServices steps = savedSteps;
  steps.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(steps);
  trOpInfo pocket = Info(0, 2);
  pocket.set(OpInfoCut::kSetting, int32_t(1));
  EXPECT_EQ(GetOpInfoSetting(pocket, 3), 0) << "a tool turning the other way";
  EXPECT_EQ(GetOpInfoSetting(Info(0, 3), 3), 2);

  InitProcessList();
  // A process that has not been made answers with zeros, so callers need not check for it first.
  EXPECT_EQ(GetProcessInfoSetting(4), 0);
  EXPECT_EQ(GetProcessTolerance(4), 0.0);
  NewProcessSlot(4);
  SetProcessStatus(4, 2);
  SetProcessTool(4, 3);
  SetProcessOpInfo(4, pocket);
  EXPECT_EQ(GetProcessInfoSetting(4), 0);

  // The rotary flag of a lathe process.
  trOpInfo lathe = Info(1, 0);
  lathe.set(OpInfoLathe::kChained, uint8_t(0));
  NewProcessSlot(5);
  SetProcessStatus(5, 2);
  SetProcessOpInfo(5, lathe);
  SetProcessRotaryFlag(5, 1);
  trOpInfo back;
  GetProcessOpInfo(&back, 5);
  EXPECT_EQ(back.get(OpInfoLathe::kChained), 1);
  // Adding 1 gives a value that differs from the stored byte even at 255, where it wraps to 0, so
  // a wrong write to the mill process would show.
  const uint8_t before = ProcessInfoBytes(4)[426];
  SetProcessRotaryFlag(4, uint8_t(before + 1));  // a mill process: nothing
  EXPECT_EQ(ProcessInfoBytes(4)[426], before);
  // This fixture's TearDown does not restore the stepper services, so the test does it. The checks
  // above are EXPECTs, which do not leave the test early and skip this line.
  SetStepperServices(savedSteps);
}

TEST_F(OpInfoSetters, BlockValuesComeFromTheFirstProcessThatHasThem) {
  InitProcessList();
  auto make = [](int16_t n, int32_t kind, uint8_t flag, double a, double b) {
    trOpInfo info = Info(0, kind);
    // The block starts at 554 in a surface record and at 492 in the others. Inside it the first
    // value is at +8, the flag at +16 and the second value at +17, so the contour target below is
    // checked at 500, 508 and 509.
    const int32_t base = kind == 4 ? 554 : 492;
    info.bytes[base + 16] = flag;
    info.set(OpInfoField<double>{base + 8}, a);
    info.set(OpInfoField<double>{base + 17}, b);
    info.set(OpInfoMill::kBottomZ, -a);
    info.set(OpInfoMill::kTopZ, b);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  };
  make(1, 1, 0, 1, 1);  // no block values
  make(2, 4, 1, 2, 3);  // the first with them
  make(3, 1, 1, 9, 9);
  trOpInfo target = Info(0, 1);
  target.bytes[508] = 0;
  // The first argument is a process to leave out, and 0 leaves out none. Process 1 is passed over
  // because its flag is 0, so the values come from process 2. They move from the surface layout to
  // the contour layout, and the Z bottom and top come along.
  CopyBlockValuesFromProcess(0, target);
  EXPECT_EQ(target.bytes[508], 1);
  EXPECT_EQ(D(target, 500), 2.0);
  EXPECT_EQ(D(target, 509), 3.0);
  EXPECT_EQ(D(target, 402), -2.0);
  EXPECT_EQ(D(target, 410), 3.0);

  trOpInfo skipped = Info(0, 4);
  CopyBlockValuesFromProcess(2, skipped);  // process 2 skipped: process 3's
  EXPECT_EQ(skipped.bytes[570], 1);
  EXPECT_EQ(D(skipped, 562), 9.0);

  // A drilling record takes no block values, so the copy must leave its bytes alone even though
  // processes 2 and 3 have some.
  trOpInfo drill = Info(0, 0);
  const trOpInfo before = drill;
  CopyBlockValuesFromProcess(0, drill);
  EXPECT_EQ(std::memcmp(drill.bytes, before.bytes, kOpInfoSize), 0);
}

TEST_F(OpInfoSetters, ModuleFlags) {
  EXPECT_FALSE(GetCheckSameAsEntry());
  SetCheckSameAsEntry(true);
  // The option is also visible in the part's machining defaults, so both ways of reading it have
  // to agree.
  EXPECT_TRUE(GetPartMachiningDefaults().altAllowanceOption);
  SetCheckSameAsEntry(false);
  EXPECT_FALSE(GetPartMachiningDefaults().altAllowanceOption);
  SetClipboardWriteFlag(true);
  EXPECT_TRUE(GetClipboardWriteFlag());
  SetClipboardWriteFlag(false);
  EXPECT_FALSE(NonLatheProcessWithCoreLoaded(1));
}

TEST_F(OpInfoSetters, BoreStepsAreMadeEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int32_t cycle;
    double top, bottom, step;
    int16_t levels;
    double equalStep;
  };
  // The level count is the depth over the step, rounded up, and the equal step is the depth over
  // that count: 10 at 3 gives 4 levels of 2.5, while 9 at 3 stays at 3. An unusable step gives one
  // level of the full depth. A NaN step needs its own care because comparisons such as less-than
  // are false for it. Step 1e-4 would need 100000 levels and is held at 32767. Cycle 15 keeps its
  // pitch of 3 as one level.
  const Case cases[] = {
      {"depth 10 at step 3", 13, 2, -8, 3, 4, 2.5},
      {"depth a whole number of steps", 12, 0, -9, 3, 3, 3},
      {"step deeper than the hole", 13, 0, -2, 5, 1, 2},
      {"zero step", 13, 0, -10, 0, 1, 10},
      {"step below the accuracy", 12, 0, -10, 1e-7, 1, 10},
      {"step not a number", 12, 0, -10, nan, 1, 10},
      {"far too many levels", 13, 0, -10, 1e-4, 32767, 10.0 / 32767},
      {"helix keeps its pitch", 15, 0, -10, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo info = Info(0, 0);
    info.set(OpInfoDrill::kCycle, c.cycle);
    info.set(OpInfoMill::kTopZ, c.top);
    info.set(OpInfoMill::kBottomZ, c.bottom);
    info.set(OpInfoDrill::kBoreZStep, c.step);
    EXPECT_EQ(EqualizeBoreSteps(info), c.levels);
    EXPECT_EQ(info.get(OpInfoDrill::kBoreZLevels), c.levels);
    EXPECT_NEAR(info.get(OpInfoDrill::kBoreEqualZStep), c.equalStep, 1e-12);
  }
}

}  // namespace

namespace {

TEST_F(OpInfoSetters, TheAllowanceModeAndItsAlternateWhileTheAlternateFollows) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    bool option;  // the alternate-allowance option on and the record's use-alternate byte set
    int32_t modeAt, altAt;
    bool altWritten;
  };
  const Case cases[] = {
      {"mill pocket", 0, 2, false, 3555, 3559, false},
      {"mill pocket, following", 0, 2, true, 3555, 3559, true},
      {"lathe rough, following", 1, 0, true, 550, 554, true},
      {"lathe rough", 1, 0, false, 550, 554, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoField<int32_t>{c.modeAt}, -1);
    // The -1 is outside the accepted modes, so an alternate word left alone can be told from one
    // that was written.
    info.set(OpInfoField<int32_t>{c.altAt}, -1);
    info.set(OpInfoField<uint8_t>{c.machine == 1 ? 558 : 3563}, uint8_t(c.option ? 1 : 0));
    SetCheckSameAsEntry(c.option);
    info.SetStockMode(2);
    EXPECT_EQ(info.get(OpInfoField<int32_t>{c.modeAt}), 2);
    EXPECT_EQ(info.get(OpInfoField<int32_t>{c.altAt}), c.altWritten ? 2 : -1);
    EXPECT_EQ(info.GetStockMode(), 2);
  }
}

TEST_F(OpInfoSetters, AnAllowanceModeOutsideZeroToThreeOrOnADrillingRecordChangesNothing) {
  for (const int32_t machine : {0, 1}) {
    SCOPED_TRACE(machine);
    trOpInfo info = Info(machine, machine == 0 ? 2 : 0);
    const int32_t at = machine == 0 ? 3555 : 550;
    info.set(OpInfoField<int32_t>{at}, 1);
    // Values outside 0 to 3 are dropped, not clamped: the earlier 1 stays, where clamping would
    // leave 3 or 0.
    for (const int32_t bad : {4, -1, 100}) {
      info.SetStockMode(bad);
      EXPECT_EQ(info.get(OpInfoField<int32_t>{at}), 1) << bad;
    }
    info.SetStockMode(3);
    EXPECT_EQ(info.get(OpInfoField<int32_t>{at}), 3);
  }
  // A drilling record has no such word: nothing of it changes, its mode item stays the
  // alternate setter's.
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoField<int32_t>{3374}, 1);
  const trOpInfo before = drill;
  for (const int32_t mode : {0, 2}) drill.SetStockMode(mode);
  EXPECT_EQ(std::memcmp(drill.bytes, before.bytes, sizeof before.bytes), 0);
  // For drilling the getter reads the word at 3374, which the setter does not write, so setting
  // and reading back do not mirror each other on this kind.
  EXPECT_EQ(drill.GetStockMode(), 1);
}

TEST_F(OpInfoSetters, ZLevelsRelativeToThePartByKindWallModeAndModeWord) {
  struct Case {
    const char* name;
    int32_t machine, kind, wallMode, at, word;
    bool relative;
  };
  // Each word has its own relative value: 3 at 529, 533 and 541, but 2 at 537 and 545, so one
  // shared comparison would be wrong. A non-zero wall mode switches the answer off for a pocket
  // but not for drilling, and thread mill and lathe records answer false even with 529 at 3.
  const Case cases[] = {
      {"pocket, 529 is 3", 0, 2, 0, 529, 3, true},    {"pocket, 529 is 2", 0, 2, 0, 529, 2, false},
      {"pocket, 533 is 3", 0, 2, 0, 533, 3, true},    {"contour, 537 is 2", 0, 1, 0, 537, 2, true},
      {"contour, 541 is 3", 0, 1, 0, 541, 3, true},   {"pocket, 545 is 2", 0, 2, 0, 545, 2, true},
      {"pocket, 545 is 3", 0, 2, 0, 545, 3, false},   {"pocket, walls from a profile", 0, 2, 1, 529, 3, false},
      {"drilling, walls word ignored", 0, 0, 1, 529, 3, true}, {"thread milling", 0, 3, 0, 529, 3, false},
      {"lathe", 1, 0, 0, 529, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoField<int32_t>{3238}, c.wallMode);
    info.set(OpInfoField<int32_t>{c.at}, c.word);
    EXPECT_EQ(info.HasRelativeZLevels(), c.relative);
  }
}

}  // namespace

// The parameter block goes back where it was copied from (+554 for kind 4, +492 otherwise), and
// only those bytes change.
TEST(InfoParamBlock, CopiedOutChangedAndWrittenBackLandsWhereItCameFrom) {
  for (const int32_t kind : {1, 4}) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.set(OpInfoCommon::kKind, kind);
    // Filling starts at byte 8 so the kind set above survives. The pattern also exposes a wrong
    // offset: 554 and 492 are 62 apart, and 62 * 7 is not a multiple of 256, so bytes from the two
    // positions differ.
    for (size_t i = 8; i < sizeof info.bytes; ++i) info.bytes[i] = uint8_t(i * 7);
    const trOpInfo before = info;
    uint8_t block[kInfoParamBlockSize];
    GetExtendedBlock(block, info);
    const int32_t at = kind == 4 ? 554 : 492;
    ASSERT_EQ(0, std::memcmp(block, info.bytes + at, sizeof block)) << "kind " << kind;
    // Flipping all bits is sure to change a byte. The last byte is flipped as well, so a copy that
    // stops short of the block's end is noticed.
    block[InfoParamBlock::kFlag] ^= 0xFF;
    block[kInfoParamBlockSize - 1] ^= 0xFF;
    SetExtendedBlock(info, block);
    // The whole record is compared, so a byte written outside the block fails just as a missing
    // change does.
    for (size_t i = 0; i < sizeof info.bytes; ++i) {
      const bool changed = i == size_t(at + InfoParamBlock::kFlag) ||
                           i == size_t(at + kInfoParamBlockSize - 1);
      EXPECT_EQ(changed, info.bytes[i] != before.bytes[i]) << "kind " << kind << " byte " << i;
    }
    // A null block has to be accepted: the call must return without reading through the pointer.
    SetExtendedBlock(info, nullptr);
  }
}
