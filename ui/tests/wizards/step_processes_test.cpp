// A hole turned into its drilling processes, the hole record the process group keeps, the
// finishing checks, and the plug-ins' automatic wizard.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "platform/le_bytes.h"
#include "services/material_db_callbacks.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/speeds_feeds.h"
#include "tools/tests/material/material_test_home.h"
#include "ui/tests/wizards/hole_fixture.h"
#include "ui/wizards/hole/step_processes.h"

namespace holetest {
using HoleWiz::HoleRecord;

namespace {

// Builds holes from a small tool table and checks the process records, the stored hole record and
// the wizard calls that follow. A test describes the hole, marks steps as wanted and gives them
// tools, then creates the whole process list or fills a single record. Results are read as raw
// fields by their offset. The wizard's window actions are replaced by hooks that log text into one
// shared list, which SetUp empties and a test empties again when only later calls matter.
template <class T>
T Get(const trOpInfo& r, int32_t at) {
  return r.get(OpInfoField<T>{at});
}

// Hands back a copy, so a test that edits the record must write it back with SetProcessOpInfo
// before the wizard code can see the change.
trOpInfo Process(int16_t n) {
  trOpInfo r{};
  GetProcessOpInfo(&r, n);
  return r;
}

std::vector<std::string> gCalls;
void Call(const std::string& what) { gCalls.push_back(what); }

// Fills only the fields named here; a tap or a mill gets its threads per inch or flute length set
// on the returned spec before AddTool.
ToolSpec T(int32_t type, double diameter, double tip = 118, double length = 3) {
  ToolSpec s;
  s.type = type;
  s.diameter = diameter;
  s.tipAngle = tip;
  s.length = length;
  return s;
}

class StepProcessesTest : public HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = language_;
    HoleWizardHooks hooks;
    // Answers true throughout, even after a logged close, because no real window stands behind
    // these hooks.
    hooks.isHoleWizardOpen = [] { return true; };
    hooks.closeHoleWizard = [] { Call("close"); };
    hooks.openHoleWizard = [] { Call("open"); };
    hooks.advanceWizard = [](int16_t page) { Call("page " + std::to_string(page)); };
    hooks.notifyHolePage = [](int32_t which) { Call("notify " + std::to_string(which)); };
    hooks.pressDoIt = [](int16_t item) { Call("do it " + std::to_string(item)); };
    hooks.deselectOperationTiles = [] { Call("deselect"); };
    SetHoleWizardHooks(hooks);
    gCalls.clear();
  }
  void TearDown() override {
    // The options set by the automatic wizard tests would otherwise carry over into the next test.
    SetAutoWizOptions({});
    HoleTest::TearDown();
    CloseResFile(language_);
  }
  // A drill hole of diameter 0.25 from Z 0, 0.5 deep to the full diameter, clearance 0.1.
  static void DrillHole(double depth = 0.5) {
    SetHoleKind(kDrillHole);
    SetDiameter(0.25);
    SetDepth(depth);
    // On a 0.25 hole this puts the chamfer's outer edge at 0.25 + 2 x 0.02 = 0.29, the width the
    // spot and chamfer steps work to.
    SetChamferSize(0.02);
    SetChamferAngle(45);
    SetClearance(0.1);
    SetTopZ(0);
    SetTipAngle(118);
  }
  // Status 0 marks a free number, so the result is in ascending order and a skipped step shows as
  // a gap.
  static std::vector<int16_t> Existing() {
    std::vector<int16_t> out;
    for (int16_t n = 1; n <= kMaxProcesses; ++n)
      if (GetProcessStatus(n) != 0) out.push_back(n);
    return out;
  }
  int16_t language_ = -1;
};

TEST_F(StepProcessesTest, AStepWithoutAToolKeepsItsNumberFree) {
  NewProcessSlot(6);
  SetProcessStatus(6, 2);
  AddTool(1, T(8, 0.5, 90));  // spot drill
  DrillHole();
  // Three steps are wanted but the drill step, 1, gets no tool. Numbers are handed out by wanted
  // step, so the spot is process 1, the drill would be 2 and the chamfer is 3.
  for (int32_t s : {0, 1, 3}) SetStepWanted(s, 1);
  SetStepTool(0, 1);
  SetStepTool(3, 1);
  CreateCurrentHoleProcesses();
  EXPECT_EQ(Existing(), (std::vector<int16_t>{1, 3})) << "the old process 6 is gone, 2 stays free";
  for (int16_t n : {1, 3}) {
    EXPECT_EQ(GetProcessStatus(n), 2);
    EXPECT_EQ(GetProcessTool(n), 1);
    EXPECT_EQ(Process(n).machineType(), 0);
    EXPECT_EQ(Process(n).kind(), 0);
  }
  // Both processes use the same tool, machine type and kind; field 3337 is what tells the spot
  // from the chamfer.
  EXPECT_EQ(Get<int32_t>(Process(1), 3337), 0) << "the spot";
  EXPECT_EQ(Get<int32_t>(Process(3), 3337), 1) << "the chamfer";
  // Built again: the list is replaced.
  CreateCurrentHoleProcesses();
  EXPECT_EQ(Existing(), (std::vector<int16_t>{1, 3}));
}

// Building the hole replaces the whole process list, and one undo gives the old list back.
TEST_F(StepProcessesTest, OneUndoGivesTheReplacedProcessListBack) {
  RegisterUndoStateFactories();
  // The history is emptied before the setup, so the later check that nothing is left to undo also
  // shows that the setup calls added no step of their own.
  ResetUndoManager();
  AddTool(1, T(8, 0.5, 90));  // spot drill
  AddTool(2, T(6, 0.25));
  for (int16_t n : {2, 6}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    // The old processes use tool 2 and the new ones tool 1. Process 2 exists both before and after
    // the build, and its tool number shows which of the two is present.
    SetProcessTool(n, 2);
  }
  DrillHole();
  for (int32_t s : {0, 3}) {
    SetStepWanted(s, 1);
    SetStepTool(s, 1);
  }
  CreateCurrentHoleProcesses();
  // The two wanted steps are processes 1 and 2: the new 2 takes the place of the old.
  ASSERT_EQ(Existing(), (std::vector<int16_t>{1, 2}));
  ASSERT_EQ(GetProcessTool(2), 1);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(Existing(), (std::vector<int16_t>{2, 6}));
  for (int16_t n : {2, 6}) EXPECT_EQ(GetProcessTool(n), 2) << n;
  EXPECT_FALSE(CanUndo()) << "the deletion and the new processes were one step";
  // Redone, the hole's processes are back.
  ASSERT_TRUE(CanRedo());
  RedoNextStep();
  EXPECT_EQ(Existing(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(GetProcessTool(2), 1);
  ResetUndoManager();
}

// The part's material has one row of cutting data: its surface speed gives the spindle speed and
// the feed; a row whose speed is 0 gives no spindle speed, and the record keeps the drill defaults
// from the cycle on (the heights are set before).
TEST_F(StepProcessesTest, CuttingDataWithoutASpeedLeavesTheCycleAndSpeedsAsTheDefaultsGiveThem) {
  // One row of cutting data: its surface speed, and whether the record is expected to take its
  // cycle and speeds from it.
  struct Case {
    const char* name;
    double surfaceSpeed;
    bool filled;
  };
  AddTool(1, T(6, 0.25));
  for (const Case c : {Case{"600 ft/min", 600, true}, Case{"no speed", 0, false}}) {
    SCOPED_TRACE(c.name);
    materialtest::TestHome home;
    home.Open("kvholecd");
    // A fatal assertion inside a helper returns only from that helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OpenMaterialDB());
    // Callbacks and custom database state are dropped before the defaults go in, so that the
    // second pass does not work with anything from the first.
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    InstallSpeedFeedConversion();
    CuttingDataRow row{};
    SetFieldText(row.kind, sizeof row.kind, " 2");  // drilling rows
    SetFieldText(row.hardness, sizeof row.hardness, "95 BHN");
    SetFieldText(row.label2, sizeof row.label2, "HSS");
    SetFieldText(row.toolMaterial, sizeof row.toolMaterial, " 2");
    FormatFixedNumber(0.25, row.depth, sizeof row.depth);
    FormatFixedNumber(0.25, row.diameter, sizeof row.diameter);
    FormatFixedNumber(c.surfaceSpeed, row.speed, sizeof row.speed);
    FormatFixedNumber(0.002, row.chipLoad, sizeof row.chipLoad);
    const int16_t alu = AddFamily("Aluminium");
    ASSERT_GE(AddCuttingDataRow(alu, AddAlloy(alu, "6061"), row, ""), 0);
    // These names must match the family, alloy and hardness entered above, or the row would not
    // belong to the part's material.
    SetPartMaterialNames("Aluminium", "6061", "95 BHN");

    DrillHole();
    SetStepWanted(1, 1);
    SetStepTool(1, 1);
    trOpInfo r{};
    // Four marker values that the fill would not produce for this hole. Those still in the record
    // afterwards show which fields it left alone.
    r.set(OpInfoField<double>{65}, 1234.0);
    r.set(OpInfoField<double>{3129}, 5.5);
    r.set(OpInfoField<int32_t>{3109}, 9);
    r.set(OpInfoField<double>{3121}, 0.7);
    // The new process is current, a mill drilling with the step's tool, as the wizard makes it.
    NewProcessSlot(1);
    SetProcessStatus(1, 1);
    SetProcessTool(1, 1);
    SetProcessMachineType(1, 0);
    SetProcessType(1, 0, false);
    SetProcessStatus(1, 2);
    SetCurrentProcess(1);
    FillStepProcess(*CurrentWizHole(), 1, r);
    // The heights come before the cutting data either way.
    EXPECT_NEAR(Get<double>(r, 410), 0, 1e-12);
    EXPECT_NEAR(Get<double>(r, 49), 0.1, 1e-12);
    if (c.filled) {
      // 600 ft/min on a 0.25 drill: 600 x 12 / (pi x 0.25) rpm.
      EXPECT_NEAR(Get<double>(r, 65), 600 * 12 / (M_PI * 0.25), 0.5);
      EXPECT_NE(Get<double>(r, 3129), 5.5);
      // With its point the hole is about 0.575 deep, more than twice the 0.25 diameter, so cycle 5
      // replaces the marker 9.
      EXPECT_EQ(Get<int32_t>(r, 3109), 5);
    } else {
      EXPECT_EQ(Get<double>(r, 65), 1234.0);
      EXPECT_EQ(Get<double>(r, 3129), 5.5);
      EXPECT_EQ(Get<int32_t>(r, 3109), 9);
      EXPECT_EQ(Get<double>(r, 3121), 0.7);
    }
    // The next pass creates process 1 and opens a database again, so the process, the callbacks
    // and the database all go here. The process stops being current before it is deleted.
    SetCurrentProcess(0);
    DeleteProcess(1);
    SetSpeedFeedConversion(nullptr);
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    CloseMaterialDB();
    home.Close();
  }
}

// One step's settings and expected record. The last two members are pairs of field offset and
// value, so a row names only the fields that matter to it.
struct FieldCase {
  const char* name;
  int32_t step;
  double depth;
  int32_t peckKind;
  int32_t cycle;
  double top, bottom;
  std::vector<std::pair<int32_t, double>> doubles;
  std::vector<std::pair<int32_t, int32_t>> ints;
};

TEST_F(StepProcessesTest, EachStepsRecordTakesItsCycleDepthsAndValues) {
  // Half of the 118-degree tip is 59 degrees, so the cone lies 31 degrees off flat: tan 31 x 0.125
  // is about 0.075, and a hole 0.5 deep to the full diameter ends near -0.575.
  const double point = std::tan(31 * M_PI / 180) * 0.25 / 2;  // a 118-degree point of 0.25
  // The drill rows lie on both sides of the peck ratio. A depth of 0.3 plus the point is 0.375, or
  // 150 % of the diameter, and stays at cycle 0. Past 200 % the peck preference decides: 0 gives
  // cycle 5 and 1 gives cycle 4.
  const FieldCase cases[] = {
      // 0.575 deep over 0.25 is 230 % of the diameter: past the peck ratio of 200 %.
      {"deep drill", 1, 0.5, 0, 5, 0, -(0.5 + point), {{3121, 1.0}, {3145, 0.025}, {41, 0.1}, {3271, 0.1}}, {{3337, 3}, {9, 1}}},
      {"deep drill, pecking", 1, 0.5, 1, 4, 0, -(0.5 + point), {{3121, 1.0}, {3137, 0.05}}, {{3337, 3}}},
      {"shallow drill", 1, 0.3, 0, 0, 0, -(0.3 + point), {}, {{3337, 3}}},
      // The spot before drilling also makes the chamfer: a 90-degree spot drill goes as deep as
      // the chamfer's outer edge, 0.29 wide; its record keeps the spot depth preference.
      {"spot", 0, 0.5, 0, 0, 0, -0.145, {{3350, -0.05}, {3462, -0.145}}, {{3337, 0}}},
  };
  AddTool(1, T(6, 0.25));
  AddTool(2, T(8, 0.5, 90));
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    HoleWizardPrefs prefs;
    // The preferences are read first and only the peck kind is changed, so the values the rows
    // rely on, such as the peck ratio, stay as they were.
    GetHoleWizardPrefs(&prefs);
    prefs.peckKind = c.peckKind;
    SaveHoleWizardPrefs(prefs);
    DrillHole(c.depth);
    // The drill step is wanted in each row, because the spot row's depth depends on a drilling
    // that follows it.
    SetStepWanted(1, 1);
    SetStepWanted(c.step, 1);
    SetStepTool(1, 1);
    SetStepTool(0, 2);
    trOpInfo r{};
    FillStepProcess(*CurrentWizHole(), c.step, r);
    EXPECT_EQ(Get<int32_t>(r, 3109), c.cycle);
    EXPECT_NEAR(Get<double>(r, 410), c.top, 1e-9);
    EXPECT_NEAR(Get<double>(r, 402), c.bottom, 1e-9);
    for (const auto& [at, v] : c.doubles) EXPECT_NEAR(Get<double>(r, at), v, 1e-9) << "+" << at;
    for (const auto& [at, v] : c.ints) EXPECT_EQ(Get<int32_t>(r, at), v) << "+" << at;
  }
}

TEST_F(StepProcessesTest, TheTapAndMillStepsFillTheirBlocks) {
  ToolSpec tap = T(10, 0.25);
  tap.tpi = 20;
  AddTool(1, tap);
  SetHoleKind(kTapHole);
  SetDiameter(0.2);
  SetDepth(0.6);
  // The two depths differ on purpose: a bottom of -0.5 and not -0.6 shows that the tap goes to the
  // thread depth.
  SetSecondDepth(0.5);
  SetMajorDiameter(0.25);
  SetPitch(20);
  SetClearance(0.1);
  SetTopZ(0);
  SetStepWanted(4, 1);
  SetStepTool(4, 1);
  trOpInfo r{};
  FillStepProcess(*CurrentWizHole(), TapStep, r);
  EXPECT_EQ(Get<int32_t>(r, 3109), 2) << "a floating tap";
  EXPECT_DOUBLE_EQ(Get<double>(r, 3153), 90);
  EXPECT_DOUBLE_EQ(Get<double>(r, 402), -0.5) << "the thread depth when measured to the full diameter";
  EXPECT_EQ(Get<int32_t>(r, 3337), 2);

  ToolSpec mill = T(1, 0.5);
  mill.flute = 1;
  AddTool(2, mill);
  SetHoleKind(kBoreHole);
  SetDiameter(1.0);
  SetDepth(0.75);
  SetSecondDiameter(0.8);
  SetClearance(0.1);
  SetTopZ(0);
  SetStepWanted(8, 1);
  // The finish bore gets no tool. That it is wanted is enough for the rough milling to leave the
  // 0.025 allowance checked below.
  SetStepWanted(14, 1);
  SetStepTool(8, 2);
  // A second, zeroed record, so that no value written for the tap can satisfy the checks on the
  // milling fields.
  trOpInfo m{};
  FillStepProcess(*CurrentWizHole(), RoughMillStep, m);
  EXPECT_EQ(Get<int32_t>(m, 3109), 12);
  EXPECT_DOUBLE_EQ(Get<double>(m, 402), -0.75);
  EXPECT_EQ(Get<uint8_t>(m, 16), 1);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3229), 90.0);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3237), 0.05);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3253), 1.0);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3261), 0.8);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3197), 0.5);
  EXPECT_DOUBLE_EQ(Get<double>(m, 3213), 0.125) << "25 % of the cutter";
  EXPECT_DOUBLE_EQ(Get<double>(m, 3189), 0.025) << "the single finish allowance A before a finish bore";
}

TEST_F(StepProcessesTest, AChamferWithoutASpindleSpeedKeepsItsDwell) {
  AddTool(1, T(8, 0.5, 90));
  DrillHole();
  SetStepWanted(3, 1);
  SetStepTool(3, 1);
  trOpInfo r{};
  // The spindle speed in field 65 is still 0, and turning revolutions into time would divide by
  // it. The dwell set here has to come through unchanged.
  r.set(OpInfoField<double>{3113}, 1.5);
  FillStepProcess(*CurrentWizHole(), ChamferStep, r);
  EXPECT_EQ(Get<int32_t>(r, 3109), 0);
  EXPECT_DOUBLE_EQ(Get<double>(r, 3113), 1.5);
  EXPECT_TRUE(std::isfinite(Get<double>(r, 3113)));
  // With a spindle speed the dwell is the revolutions' time.
  trOpInfo s{};
  s.set(OpInfoField<double>{65}, 600.0);
  FillStepProcess(*CurrentWizHole(), ChamferStep, s);
  // Two revolutions at 600 a minute take 2 x 60 / 600 = 0.2 seconds.
  EXPECT_DOUBLE_EQ(Get<double>(s, 3113), 2 * 60.0 / 600);
}

TEST_F(StepProcessesTest, TheGroupKeepsTheHoleAndGivesItBack) {
  DrillHole();
  SetStepWanted(1, 1);
  // No tool 9 is added in this test; the record keeps the number alone and gives it back as it
  // was.
  SetStepTool(1, 9);
  SaveHoleToProcess();
  const int16_t g = GetCurrentGroupId();
  ASSERT_GT(g, 0);
  ASSERT_TRUE(HasHoleRecord(g));
  Handle h = GetDocRes(FourCC("phol"), g, true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 272);
  // Changes the current hole, so that finding a drill hole again proves the load replaced it.
  SetHoleKind(kBoreHole);
  LoadHoleFromProcess(g, 4);
  EXPECT_EQ(GetHoleKind(), kDrillHole);
  EXPECT_EQ(IsFromRecord(), 1);
  EXPECT_DOUBLE_EQ(GetDiameter(), 0.25);
  EXPECT_EQ(GetStepTool(1), 9);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close", "open", "page 4"}));
  // Another group has none: nothing happens.
  gCalls.clear();
  LoadHoleFromProcess(int16_t(g + 1), 4);
  EXPECT_TRUE(gCalls.empty());
  DeleteHoleRecord(g);
  EXPECT_FALSE(HasHoleRecord(g));
}

TEST_F(StepProcessesTest, ADamagedOrForeignRecordLeavesTheCurrentHole) {
  SetHoleKind(kTapHole);
  SetDiameter(0.2);
  // Each record breaks one rule only: the first has the current version 3 but 200 bytes in place
  // of 272, the second has the full size but version 2.
  const struct {
    const char* name;
    size_t size;
    int32_t version;
  } cases[] = {{"short", 200, 3}, {"old", 272, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.size, 0);
    // The version is the little-endian 16-bit number at the start of the record, and the hole kind
    // is the byte at offset 4.
    PutLE16(bytes.data(), int16_t(c.version));
    bytes[4] = kDrillHole;
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    const int16_t g = GetCurrentGroupId();
    // The record of the pass before is removed first, so the group never holds two under the same
    // id.
    DeleteHoleRecord(g);
    AddDocResCk(h, FourCC("phol"), g, "Process hole data");
    gCalls.clear();
    LoadHoleFromProcess(g, 4);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(IsFromRecord(), 0);
  }
}

TEST_F(StepProcessesTest, FinishingWarnsOfATapBelowTheDrillAndPressesDoIt) {
  SetHoleKind(kTapHole);
  SetDiameter(0.2);
  SetDepth(0.5);
  // A 118-degree point on the 0.2 drill adds tan 31 x 0.1 = 0.06, so the drilled hole ends at
  // 0.56. The tap is tried at 0.5, above that, and then at 0.7, below it.
  SetTipAngle(118);
  AddTool(1, T(10, 0.25));
  NewProcessSlot(2);
  SetProcessStatus(2, 1);
  SetProcessTool(2, 1);
  SetProcessStatus(2, 2);
  SetProcessMachineType(2, 0);
  SetProcessType(2, 0, false);
  trOpInfo r = Process(2);
  r.setMachineType(0);
  r.setKind(0);
  r.set(OpInfoField<int32_t>{3109}, 2);
  r.set(OpInfoField<double>{410}, 0.0);
  r.set(OpInfoField<double>{402}, -0.5);
  // Starts at 1 so that the check for 0 afterwards shows the finish cleared it.
  r.set(OpInfoField<int32_t>{3433}, 1);
  SetProcessOpInfo(2, r);
  FinishHoleWizard();
  EXPECT_TRUE(Alerts().empty()) << "0.5 is above the drill's point at 0.56";
  EXPECT_EQ(Get<int32_t>(Process(2), 3337), 6);
  EXPECT_EQ(Get<int32_t>(Process(2), 3433), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"do it 1"});
  // Read again because finishing changed the stored process; writing back the earlier copy would
  // undo that.
  r = Process(2);
  r.set(OpInfoField<double>{402}, -0.7);
  SetProcessOpInfo(2, r);
  FinishHoleWizard();
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  // A result of 0 from rfind with start 0 means the alert begins with this text; the rest of the
  // wording is left open.
  EXPECT_EQ(alerts[0].rfind("Creating operations for process 2 ", 0), 0u) << alerts[0];
}

TEST_F(StepProcessesTest, TheAutomaticOptionsAreClampedAsStored) {
  // Entries five to seven have ranges. In the fifth, 5 is kept but 6 becomes 1; in the sixth, 13
  // is kept but 14 becomes 11. A value out of range thus gets the default and not the nearest
  // limit.
  const struct {
    int32_t in[7];
    int32_t out[7];
  } cases[] = {
      {{1, 2, 3, 4, 5, 13, 13}, {1, 2, 3, 4, 5, 13, 13}},
      {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 11, 12}},
      {{1, 0, 0, 1, 6, 14, 11}, {1, 0, 0, 1, 1, 11, 12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetAutoWizOptionsEntry(c.in), 0);
    int32_t out[7] = {};
    EXPECT_EQ(GetAutoWizOptionsEntry(out), 0);
    EXPECT_EQ(std::vector<int32_t>(out, out + 7), std::vector<int32_t>(c.out, c.out + 7));
  }
  EXPECT_EQ(SetAutoWizOptionsEntry(nullptr), -1);
}

// Builds the record through the current hole and so overwrites it. Only the drill step is marked
// as wanted, which leaves the tap step for MakeHWHoleEntry to switch on. The kind is reset to 0 at
// the end, so a tap hole found later must have come from the record.
HoleRecord TapRecord() {
  SetHoleKind(kTapHole);
  SetDiameter(0.2);
  SetDepth(0.5);
  SetMajorDiameter(0.25);
  SetPitch(20);
  SetRigidTap(1);
  SetClearance(0.1);
  SetTopZ(0);
  SetStepWanted(1, 1);
  HoleRecord r{};
  CurrentWizHole()->SaveRecord(&r);
  SetHoleKind(0);
  return r;
}

TEST_F(StepProcessesTest, APlugInsHoleRecordOpensTheWizard) {
  HoleRecord r = TapRecord();
  HoleRecord old = r;
  SetHoleRecordInt(old, 0, 2);
  SetHoleKind(kDrillHole);
  EXPECT_EQ(MakeHWHoleEntry(old.bytes, 4, 0, 0), -1);
  EXPECT_EQ(GetHoleKind(), kDrillHole);
  EXPECT_TRUE(gCalls.empty());
  // The wanted flags start at offset 68 with four bytes a step, so step 4 is at 84. It is read
  // before and after the call because the entry changes the caller's own record.
  EXPECT_EQ(HoleRecordInt(r, 68 + 4 * 4), 0);
  EXPECT_EQ(MakeHWHoleEntry(r.bytes, 4, 1, 1), 0);
  EXPECT_EQ(HoleRecordInt(r, 68 + 4 * 4), 1) << "a rigid tap's step is switched on";
  EXPECT_EQ(GetHoleKind(), kTapHole);
  EXPECT_EQ(GetStepWanted(4), 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close", "open", "page 4", "notify 0", "notify 1"}));
  EXPECT_TRUE(Existing().empty()) << "without the automatic options no process is made";
  // No part open: refused.
  rPart.open = 0;
  gCalls.clear();
  EXPECT_EQ(MakeHWHoleEntry(r.bytes, 4, 0, 0), -1);
  EXPECT_TRUE(gCalls.empty());
  // The part record is shared, so it is marked open again for the code that runs after this test.
  rPart.open = 1;
}

TEST_F(StepProcessesTest, TheAutomaticWizardMakesTheProcessesAndPressesDoIt) {
  ToolSpec drill = T(6, 0.2);
  AddTool(1, drill);
  HoleRecord r = TapRecord();
  // The steps' tools start at offset 140, again four bytes each, so the drill step's is at 144.
  SetHoleRecordInt(r, 140 + 4 * 1, 1);  // the drill step's tool
  const int32_t automatic[7] = {1, 0, 0, 1, 1, 11, 12};
  SetAutoWizOptionsEntry(automatic);
  EXPECT_EQ(MakeHWHoleEntry(r.bytes, 4, 0, 0), 0);
  EXPECT_EQ(Existing(), std::vector<int16_t>{1}) << "the drill step; the tap has no tool";
  EXPECT_EQ(gCalls.back(), "do it 1");
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "deselect"), gCalls.end());
  // The automatic flag alone makes nothing.
  const int32_t half[7] = {1, 0, 0, 0, 1, 11, 12};
  SetAutoWizOptionsEntry(half);
  gCalls.clear();
  EXPECT_EQ(MakeHWHoleEntry(r.bytes, 4, 0, 0), 0);
  EXPECT_EQ(std::find(gCalls.begin(), gCalls.end(), "do it 1"), gCalls.end());
}

}  // namespace
}  // namespace holetest
