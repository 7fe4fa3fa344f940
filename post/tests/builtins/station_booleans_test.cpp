// Booleans of the turning station, the tool's position in its turret group and the tool offset
// change, over operations of a part.
#include <memory>
#include <string>
#include <vector>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/store/op_access.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/station_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace {

using namespace Korvanex::PostEngine;

std::string Ask(int32_t id) {
  const BuiltinBooleanFn fn = BooleanBuiltin(id);
  if (!fn) return "no row";
  try {
    return fn() ? "true" : "false";
  } catch (const CPostException& e) {
    return "error: " + e.message;
  }
}

CFeature Line(double x0, double x1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(TPt3d{x0, 0, 0});
  f.set_end(TPt3d{x1, 0, 0});
  return f;
}

class StationBooleans : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostOpRecords().clear();
    ResetBuiltinState();
    ResetPostFlowState();
  }
  void TearDown() override {
    PostOpRecords().clear();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    SetOpAccessHooks(savedAccess_);
    if (machine_) {
      SetCurrentMachineDef(CMachDef{});
      BuildTGTable();
    }
    if (tools_) {
      ResetToolTable();
      QVTools::ClearPartTools();
    }
    OpsTest::TearDown();
  }
  static trPostOpRecord& Record(int16_t op, bool lathe) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    if (lathe) rec->latheOp = std::make_shared<trLatheOperation>();
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec;
  }
  static void Working(int16_t op, int16_t previous = 0) {
    BuiltinState().iWhichOp = PostOpPair{{op, 1}, {previous, 1}};
    BuiltinState().iGlobalOp = BuiltinState().iWhichOp;
  }
  // Turret group 1 with positions 3 (plain), 4 (live) and 5 (automatic changer), from its
  // lowest position 3; or a group that generates its positions from one live template.
  void UseMachine(bool generated, uint8_t override) {
    CMachDef d;
    CTGDef tg(1);
    tg.set_min_tool_pos(3);
    CToolPos plain, live, atc;
    live.set_spins_tool(true);
    atc.set_atc(true);
    for (const CToolPos& p : {plain, live, atc}) tg.add_tool_pos(p);
    if (generated) tg.set_auto_generate_tool_pos(true, live, 4);
    d.add_component(tg);
    d.tool_pos_override = override;
    SetCurrentMachineDef(d);
    BuildTGTable();  // whether or not the table hooks are installed
    machine_ = true;
  }
  // Tool n in turret group tg at position pos, on the post record of operation 1.
  void ToolAt(int32_t n, int32_t tg, int32_t pos) {
    if (!tools_) {
      QVTools::RegisterToolKinds();
      QVTools::ClearPartTools();
      tools_ = true;
    }
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(n)->SetTG(tg);
    QVTools::GetTool(n)->SetTGPos(pos);
  }

  OpAccessHooks savedAccess_;
  bool machine_ = false;
  bool tools_ = false;
};

TEST_F(StationBooleans, TheStationsCycleOptionBelongsToTurnedOperationsOnly) {
  MakeOp(1, Info(1, 0), 3);  // a lathe contour with a toolpath: the post turns it
  WriteOpPath(1, {Line(0, 1)});
  MakeOp(2, Info(0, 1), 3);  // a mill contour
  WriteOpPath(2, {Line(0, 1)});
  Record(1, true).latheOp->stationOption2 = 1;
  Record(2, false);
  Working(1);
  EXPECT_EQ(Ask(107), "true");
  PostOpRecords()[OpInstID{1, 1}]->latheOp->stationOption2 = 0;
  EXPECT_EQ(Ask(107), "false");
  Working(2);
  EXPECT_EQ(Ask(107), "false");  // no station is read for a milled operation
  // A turned operation without station data was posted with a lathe post on a mill part.
  PostOpRecords()[OpInstID{1, 1}]->latheOp.reset();
  Working(1);
  EXPECT_EQ(Ask(107).rfind("error: Post attempted to access turning part station data", 0), 0u) << Ask(107);
  // The cycle test needs the option as well: without it no own cycle is looked for.
  Record(1, true).latheOp->stationOption2 = 0;
  EXPECT_EQ(Ask(174), "false");
}

TEST_F(StationBooleans, ToolOffsetNumbersAreComparedWithTheOperationBefore) {
  struct Case {
    const char* name;
    int16_t previous;
    int32_t previousOffset, offset;
    const char* changed;
  };
  const Case cases[] = {
      {"no operation before", 0, 0, 4, "true"},
      {"same number", 2, 4, 4, "false"},
      {"other number", 2, 3, 4, "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PostOpRecords().clear();
    Record(1, false).postOp->tlOffset = c.offset;
    if (c.previous > 0) Record(c.previous, false).postOp->tlOffset = c.previousOffset;
    Working(1, c.previous);
    EXPECT_EQ(Ask(22), c.changed);
  }
  EXPECT_EQ(PostOpToolOffsetNumber(1, 1), 4);
  EXPECT_EQ(PostOpToolOffsetNumber(9, 1), 0);  // no record
}

TEST_F(StationBooleans, ThePositionOfTheToolSaysWhetherItSpinsOrChangesAutomatically) {
  struct Case {
    const char* name;
    bool generated;
    uint8_t override;
    bool useToolPosition;
    int32_t tool, tg, pos;
    const char* spins;      // 530
    const char* spinsTool;  // 548
    const char* atc;        // 547
    const char* option;     // 481
  };
  const Case cases[] = {
      {"plain position", false, 0, true, 7, 1, 3, "false", "false", "false", "false"},
      {"live position", false, 0, true, 7, 1, 4, "true", "true", "false", "false"},
      {"changer position", false, 0, true, 7, 1, 5, "false", "false", "true", "false"},
      {"past the last position", false, 0, true, 7, 1, 6, "false", "false", "false", "false"},
      {"no such group", false, 0, true, 7, 2, 4, "false", "false", "false", "false"},
      {"no tool", false, 0, true, 0, 1, 4, "false", "false", "false", "false"},
      {"generated positions", true, 0, true, 7, 1, 3, "true", "true", "false", "false"},
      {"positions not used", false, 0, false, 7, 1, 3, "true", "false", "false", "false"},
      {"positions overridden", false, 1, true, 7, 1, 3, "true", "false", "false", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseMachine(c.generated, c.override);
    PostFormPtr()->formInfo.useToolPostion = c.useToolPosition;
    ResetToolTable();
    QVTools::ClearPartTools();
    if (c.tool > 0) ToolAt(c.tool, c.tg, c.pos);
    PostOpRecords().clear();
    Record(1, false).postOp->tool = int16_t(c.tool);
    Working(1);
    EXPECT_EQ(Ask(530), c.spins);
    EXPECT_EQ(Ask(548), c.spinsTool);
    EXPECT_EQ(Ask(547), c.atc);
    EXPECT_EQ(Ask(481), c.option);
  }
}

}  // namespace

TEST_F(StationBooleans, ParkAxisType1ReadsTheToolChangeParkLocation) {
  // Turret group 1 reaches work piece 1 through "XYZ"; its tool-change location parks X where
  // it stands (type 0), Y and Z at machine values (type 1). Work piece 2 is out of its reach.
  CMachDef d;
  d.add_axis(CAxisDef("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0}));
  d.add_axis(CAxisDef("Y", CAxisDef::kLinear, 1, TPt3d{0, 1, 0}));
  d.add_axis(CAxisDef("Z", CAxisDef::kLinear, 2, TPt3d{0, 0, 1}));
  d.add_component(CWPDef(1));
  d.add_component(CWPDef(2));
  CTGDef tg(1);
  tg.add_tool_pos(CToolPos{});
  tg.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(tg);
  CFlowAxisSet s(FlowAxisSetID{"XYZ", 1});
  for (const char* a : {"X", "Y", "Z"}) s.add_axis(a);
  s.set_default_wp(1);
  d.add_axis_set(s);
  CParkLoc home(ParkLocID{"Home", {"XYZ", 1}});
  home.set_axis("Z", CAxisParkInfo{1, 0, 1, 0});
  home.set_axis("X", CAxisParkInfo{0, 0, 2, 0});
  home.set_axis("Y", CAxisParkInfo{1, 0, 2, 1});
  d.add_park_loc(home);
  d.set_auto_park_loc(CAutoParkID{3, {"XYZ", 1}}, CAutoParkInfo{1, 0, "Home"});
  SetCurrentMachineDef(d);
  BuildTGTable();
  machine_ = true;

  // Outside the operation loop: work piece 1 and turret group 1.
  EXPECT_EQ(Ask(314), "false");
  EXPECT_EQ(Ask(315), "true");
  EXPECT_EQ(Ask(316), "true");
  EXPECT_EQ(Ask(100), "true");  // axis 1 on a part that is not turned
  // In an operation on work piece 2 no park location answers.
  Record(1, false).postOp->workpiece = 2;
  PostOpRecords()[OpInstID{1, 1}]->postOp->turretGroup = 1;
  Working(1);
  PostOpActive = true;
  EXPECT_EQ(Ask(316), "false");
  EXPECT_EQ(Ask(100), "false");
  PostOpRecords()[OpInstID{1, 1}]->postOp->workpiece = 1;
  EXPECT_EQ(Ask(316), "true");
  PostOpActive = false;
  // Without a tool-change location every axis answers false.
  d.set_auto_park_loc(CAutoParkID{3, {"XYZ", 1}}, CAutoParkInfo{1, 0, "Missing"});
  SetCurrentMachineDef(d);
  BuildTGTable();
  EXPECT_EQ(Ask(315), "false");
  EXPECT_EQ(Ask(100), "false");
}
