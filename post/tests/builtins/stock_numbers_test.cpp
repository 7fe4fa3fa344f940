// The stock, part point and park numbers of the work pieces, on machines built here with their
// work-piece and turret-group tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/partio/defaults_store.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/stock_numbers.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;

namespace {

// Work piece 1 (spinning or a table) below X, optionally work piece 2 and turret group 1 on
// flow 1 reaching work piece 1 through "XZ". The tool-change location "TC" parks X at 0.1 m
// for the part (type 2) and Z at machine zero (type 1); the machine changes tools outside the
// work area, so new parts take X from the machine.
CMachDef StockMachine(bool lathe, bool twoWPs) {
  CMachDef d;
  SetMachText(d.machine_name, "stock numbers");
  d.ext_tool_change = 1;
  d.add_axis(CAxisDef("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0}));
  d.add_axis(CAxisDef("Z", CAxisDef::kLinear, 2, TPt3d{0, 0, 1}));
  CWPDef w1(1);
  w1.set_spins_part(lathe);
  d.add_component(w1);
  if (twoWPs) d.add_component(CWPDef(2));
  CTGDef tg(1);
  tg.add_tool_pos(CToolPos{});
  tg.add_access_wp(CAccessWP(1, "XZ"));
  tg.set_parent("X");
  d.add_component(tg);
  CFlowAxisSet s(FlowAxisSetID{"XZ", 1});
  s.add_axis("X");
  s.add_axis("Z");
  s.set_default_wp(1);
  d.add_axis_set(s);
  CParkLoc tc(ParkLocID{"TC", {"XZ", 1}});
  tc.set_axis("X", CAxisParkInfo{2, 0.1, 1, 0});
  tc.set_axis("Z", CAxisParkInfo{1, 0, 0, 0});
  d.add_park_loc(tc);
  d.set_auto_park_loc(CAutoParkID{3, {"XZ", 1}}, CAutoParkInfo{1, 0, "TC"});
  return d;
}

class StockNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    savedMachine_ = GetMachineDefHooks();
    savedTables_ = GetMachDefTableHooks();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    InstallMachineTableServices();
    ClearCustomSettings();
    wasInches_ = PartUnitsInches();
    SetPartUnits(false);  // millimetres: 1000 part units to the metre
    PostRun().unitFactor = 1.0;
    PostRun().modeCommandsFlag = false;
    PostOpActive = false;
    PostOpRecords().clear();
  }
  void TearDown() override {
    PostOpRecords().clear();
    ClearParkSets();
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(savedMachine_);
    GetMachDefTableHooks() = savedTables_;
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    ClearCustomSettings();
    SetPartUnits(wasInches_);
    BuiltinProgram::TearDown();
  }
  static void Stock(int32_t wp, TPt3d lo, TPt3d hi) {
    for (int i = 0; i < 3; ++i) {
      SetWPStockMin(wp, i, i == 0 ? lo.x : i == 1 ? lo.y : lo.z);
      SetWPStockMax(wp, i, i == 0 ? hi.x : i == 1 ? hi.y : hi.z);
    }
  }
  double Value(int32_t id, std::vector<std::string> literals = {}) { return NumberValue(id, std::move(literals)); }

  bool wasInches_ = true;
  MachineDefHooks savedMachine_;
  MachDefTableHooks savedTables_;
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
};

}  // namespace

TEST_F(StockNumbers, OutsideTheOperationLoopTheStockIsWorkPieceOnes) {
  // Table work pieces keep the box as set (a spinning one keeps its stock round the axis).
  SetCurrentMachineDef(StockMachine(false, true));
  Stock(1, {5, -3, -50}, {20, 4, 0});
  Stock(2, {1, 1, 1}, {2, 2, 2});
  struct Case {
    int32_t id;
    double radiusOff, radiusOn;
  };
  const Case cases[] = {{130, 10, 5}, {131, 40, 20}, {132, -3, -3}, {133, 4, 4},
                        {120, -50, -50}, {94, 0, 0},  {193, -50, -50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PostRun().modeCommandsFlag = false;
    EXPECT_DOUBLE_EQ(Value(c.id), c.radiusOff);
    PostRun().modeCommandsFlag = true;
    EXPECT_DOUBLE_EQ(Value(c.id), c.radiusOn);
  }
  PostRun().modeCommandsFlag = false;
  PostRun().unitFactor = 1.0 / 25.4;
  EXPECT_DOUBLE_EQ(Value(131), 40 / 25.4);
}

TEST_F(StockNumbers, LiteralWorkPieceForms) {
  CMachDef d = StockMachine(true, true);  // work piece 1 spins, work piece 2 is a table
  SetCurrentMachineDef(d);
  Stock(2, {5, 2, 3}, {20, 5, 6});
  SetWPPartOffsetVec(1, TPt3d{7, 8, 9});
  SetWPPartOffsetVec(2, TPt3d{7, 8, 9});
  SetWPChuckWidth(1, 12);
  SetWPChuckWidth(2, 13);
  struct Case {
    int32_t id;
    const char* literal;
    double value;
  };
  const Case cases[] = {
      {372, "2", 5},   {375, "2", 20},  {373, "2", 2},  {377, "2", 6},   {374, "0", 0},
      {376, "abc", 0}, {466, "1", 0},   {467, "1", 0},  {363, "1", 9},   {466, "2", 7},
      {467, "2", 8},   {363, "x", 0},   {416, "1", 12}, {416, "2", 0},   {416, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " '" << c.literal << "'");
    EXPECT_DOUBLE_EQ(Value(c.id, {c.literal}), c.value);
  }
}

TEST_F(StockNumbers, ZDistanceOfTwoWorkPieces) {
  SetCurrentMachineDef(StockMachine(false, false));
  EXPECT_DOUBLE_EQ(Value(364), 0);  // one work piece
  SetCurrentMachineDef(StockMachine(false, true));
  SetWPPartOffsetVec(1, TPt3d{0, 0, 30});
  SetWPPartOffsetVec(2, TPt3d{0, 0, 12});
  // Both tables sit at the machine origin, so work piece 1's part origin lies 30 - 12 above
  // work piece 2's; the two Z references (the part points) are added to that.
  EXPECT_DOUBLE_EQ(Value(364), (30.0 - 12.0) + 30.0 + 12.0);
  // A spindle: its part point has no X and Y.
  SetCurrentMachineDef(StockMachine(true, false));
  SetWPPartOffsetVec(1, TPt3d{3, 4, 5});
  EXPECT_EQ(WPPartPointCoord(1, 0), 0);
  EXPECT_EQ(WPPartPointCoord(1, 1), 0);
}

TEST_F(StockNumbers, ParkAxisPositionOfAFlowAndWorkPiece) {
  SetCurrentMachineDef(StockMachine(false, true));
  // The part's X value of "TC" is the machine's 0.1 m in millimetres, relative to the part
  // offset of the axis set's default work piece (0 here).
  struct Case {
    int32_t id;
    const char* literal;
    double value;
  };
  const Case cases[] = {
      {369, "1;1", 100},   {369, "1 ; 1", 100}, {369, " 1 ;1", 100}, {369, "1", 0},
      {369, "0;1", 0},     {369, "1;0", 0},     {369, "1;2", 0},     {369, "x;1", 0},
      {371, "1;1", 0},  // Z parks with type 1
      {370, "1;1", 0},  // no Y axis in "TC"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " '" << c.literal << "'");
    EXPECT_DOUBLE_EQ(Value(c.id, {c.literal}), c.value);
  }
  EXPECT_EQ(ParkAxisModeOrDefault(1, 1, 0), 1);
  EXPECT_EQ(ParkAxisModeOrDefault(2, 1, 0), 3);  // no entry, a table
  SetCurrentMachineDef(StockMachine(true, true));
  EXPECT_EQ(ParkAxisModeOrDefault(2, 1, 0), 3);
  CMachDef lathes = StockMachine(true, true);
  static_cast<CWPDef*>(lathes.node(FindMachNode(lathes, "WorkPiece 2")))->set_spins_part(true);
  SetCurrentMachineDef(lathes);
  EXPECT_EQ(ParkAxisModeOrDefault(2, 1, 0), 0);  // no entry on a lathe work piece
  EXPECT_EQ(ParkAxisModeOrDefault(2, 1, 1), 3);
}

TEST_F(StockNumbers, WorkPieceOfThePostOperation) {
  SetCurrentMachineDef(StockMachine(false, true));
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->postOp->workpiece = 2;
  PostOpRecords()[OpInstID{4, 1}] = rec;
  EXPECT_DOUBLE_EQ(Value(387), 0);
  BuiltinState().iWhichOp = PostOpPair{{4, 1}, {0, 1}};
  EXPECT_DOUBLE_EQ(Value(387), 2);
}
