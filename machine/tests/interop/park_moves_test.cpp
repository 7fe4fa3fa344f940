// The automatic park moves of an operation change on machines built here with park locations of
// several groups: the events that apply, their groups around the pivot, the park moves, the
// tool-change markers and the place of "Op Switch".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "geometry/plane_geom.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/flow_positions.h"
#include "machine/interop/interop_writers.h"
#include "document/op_setters.h"
#include "machine/interop/park_moves.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "services/machine_model_mgr.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "machine/workpieces/wp_table.h"
#include "tools/part/tool_table.h"

using namespace interoptest;

namespace {

// A mill: the table on Y and X, the head on Z carrying a 12-station turret (turret group 1,
// both ways, its stations on the rotary axis "T" when asked). Axis set "XYZ" of flow 1 changes
// operations after the tool-change group. Park locations:
//   "Home":  Z to 0.1 m first (order 0 / 2), then X to 0.2 and Y to 0.3 (order 1 / 1 and 1 / 3);
//   "Aux":   X to 0.05;
//   "Ready": no axes (the on-part and off-part location).
// Automatic entries: on/off part "Ready" (5, 0); tool position change "Home" (1, 0); tool offset
// change "Aux" (1, 1); program end "Home" (1, 0).
CMachDef ParkMill(bool pivot = true, bool tcAxis = false) {
  CMachDef d;
  SetMachText(d.machine_name, "park mill");
  CAxisDef y("Y", CAxisDef::kLinear, 1, TPt3d{0, 1, 0});
  CAxisDef x("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0});
  x.set_parent("Y");
  CAxisDef z("Z", CAxisDef::kLinear, 2, TPt3d{0, 0, 1});
  d.add_axis(y);
  d.add_axis(x);
  d.add_axis(z);
  CWPDef wp(1);
  wp.set_parent("X");
  d.add_component(wp);
  CTGDef tg(1);
  if (tcAxis) {
    CAxisDef t("T", CAxisDef::kRotary, 2, TPt3d{0, 0, 1});
    t.set_parent("Z");
    d.add_axis(t);
    tg.set_parent("T");
    tg.set_tc_axis("T");
  } else {
    tg.set_parent("Z");
  }
  tg.set_type(0);
  tg.set_tool_change_times(0.5, 0.25, 0.125);
  for (int i = 0; i < 12; ++i) {
    CToolPos p;
    p.set_tc_axis_val(30.0 * i);
    tg.add_tool_pos(p);
  }
  tg.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(tg);
  CFlowAxisSet s(FlowAxisSetID{"XYZ", 1});
  s.add_axis("X");
  s.add_axis("Y");
  s.add_axis("Z");
  s.set_default_wp(1);
  s.set_op_change(OpChangeInfo{false, ToolPosChange});
  d.add_axis_set(s);
  CParkLoc home(ParkLocID{"Home", {"XYZ", 1}});
  home.set_axis("Z", CAxisParkInfo{1, 0.1, 0, 2});
  home.set_axis("X", CAxisParkInfo{1, 0.2, 1, 1});
  home.set_axis("Y", CAxisParkInfo{1, 0.3, 1, 3});
  d.add_park_loc(home);
  CParkLoc aux(ParkLocID{"Aux", {"XYZ", 1}});
  aux.set_axis("X", CAxisParkInfo{1, 0.05, 0, 0});
  d.add_park_loc(aux);
  d.add_park_loc(CParkLoc(ParkLocID{"Ready", {"XYZ", 1}}));
  const FlowAxisSetID fas{"XYZ", 1};
  if (pivot) {
    d.set_auto_park_loc(CAutoParkID{OnPartParkEvent, fas}, CAutoParkInfo{5, 0, "Ready"});
    d.set_auto_park_loc(CAutoParkID{OffPartParkEvent, fas}, CAutoParkInfo{5, 0, "Ready"});
  }
  d.set_auto_park_loc(CAutoParkID{ToolPosChange, fas}, CAutoParkInfo{1, 0, "Home"});
  d.set_auto_park_loc(CAutoParkID{ToolOffsetChange, fas}, CAutoParkInfo{1, 1, "Aux"});
  d.set_auto_park_loc(CAutoParkID{ProgramEnd, fas}, CAutoParkInfo{1, 0, "Home"});
  return d;
}

// One element as these tests read it: markers by name, CTOOLs by code and value, AXIS MOVEs by
// their items ("Z=2.54 X=..."), and their move class.
std::string Describe(const CFeature& f) {
  const auto* b = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f));
  if (f.type == kFeatMarker) return f.u.custom_feat.name;
  if (f.type == kFeatCTool) {
    int32_t v = 0;
    std::memcpy(&v, b + 42, 4);
    return "CT" + std::to_string(f.u.ctool.code) + ":" + std::to_string(v);
  }
  if (f.type == kFeatAxisMove) {
    AxisMoveList items;
    CFeature copy = f;
    copy.unpack_custom(items);
    std::string s = "MOVE" + std::to_string(f.nibble(5));
    for (const AxisMoveEntry& e : items.entries) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " %s=%g", AxisItemName(e).c_str(), e.value);
      s += buf;
    }
    return s;
  }
  return "type " + std::to_string(f.type);
}

std::vector<std::string> Describe(CPath& path) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f)) out.push_back(Describe(f));
  return out;
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

class ParkMoves : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedGeo_ = GetPathGeometryHooks();
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    InstallToolTableServices();
  }
  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    SetPathGeometryHooks(savedGeo_);
    it_.reset();
    ResetToolTable();
    QVTools::ClearPartTools();
    SetCurrentMachineDef(CMachDef{});
    BuildTGTable();
    LinkTest::TearDown();
  }
  void Use(const CMachDef& d) {
    SetCurrentMachineDef(d);
    BuildTGTable();
    it_ = std::make_unique<ProgItr>();  // sized for the machine
    ActivateSingleFlow(*it_);
    FlowInfo* f = it_->flow_info(1);
    f->CurAxisSet = f->NextAxisSet = "XYZ";
  }
  static void Tool(int32_t n, int32_t station, int32_t id = -1) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(n)->SetTG(1);
    QVTools::GetTool(n)->SetTGPos(station);
    if (id >= 0) {
      QVTools::GetTool(n)->SetID(id);
      QVTools::GetTool(n)->SetUseID(true);
    }
    SetToolStatus(n, 2);
  }
  // Operations 1 and 2 with one cut each, on tools 1 (station 1) and 2 (station 3).
  void TwoOps() {
    Tool(1, 1);
    Tool(2, 3);
    MakeOpWithPath(1, ZeroInfo(0, 1), true, 1);
    MakeOpWithPath(2, ZeroInfo(0, 1), true, 2);
    Flow().cur = OpInstID{1, 1};
    Flow().next = OpInstID{2, 1};
  }
  std::vector<std::string> Exit(bool* wrote = nullptr) {
    InterOpEvents events;
    events.Init(it_.get(), 1);
    CPath entry, path;
    path.open(2, -1);
    const bool w = WriteExitParkMoves(it_.get(), 1, entry, events, path);
    if (wrote) *wrote = w;
    return Describe(path);
  }
  static double F() { return PartUnitsInches() ? 39.37007874 : 1000.0; }

  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  PathGeometryHooks savedGeo_;
  std::unique_ptr<ProgItr> it_;
};

}  // namespace

TEST_F(ParkMoves, AToolChangeParksAtHomeZFirstThenSwitchesTheOperationAfterTheGroup) {
  Use(ParkMill());
  TwoOps();
  bool wrote = false;
  const std::vector<std::string> got = Exit(&wrote);
  EXPECT_TRUE(wrote);
  // The group leaves the part (class 1): the first order numbers put Z before X and Y.
  const std::vector<std::string> want = {
      "CT7:3",
      "MOVE1 Z=" + Num(0.1 * F()),
      "MOVE1 X=" + Num(0.2 * F()) + " Y=" + Num(0.3 * F()),
      kMrkRetractEnd,
      kMrkLastSynchPos,
      "CT8:3",
      kMrkTCUnlock,
      kMrkTCIndex,
      kMrkTCLock,
      kMrkOpSwitch,  // the operation change comes after the tool-change item (mode 2)
  };
  EXPECT_EQ(got, want);
}

TEST_F(ParkMoves, TwoLocationsOfOneOrderMakeOneGroup) {
  Use(ParkMill());
  TwoOps();
  it_->flow_info(1)->TLOffset = 7;  // the next operation's offset (0) differs: "Aux" joins
  const std::vector<std::string> got = Exit();
  const std::vector<std::string> want = {
      "CT7:3",
      "MOVE1 Z=" + Num(0.1 * F()),
      "MOVE1 X=" + Num(0.2 * F()) + " Y=" + Num(0.3 * F()),
      kMrkRetractEnd,
      kMrkLastSynchPos,
      "CT8:3",
      kMrkTCUnlock,
      kMrkTCIndex,
      kMrkTCLock,
      kMrkOpSwitch,
      "CT8:5",  // the second location's action, without a move of its own
  };
  EXPECT_EQ(got, want);
}

TEST_F(ParkMoves, WithoutAnOnOrOffPartEntryNothingParks) {
  Use(ParkMill(/*pivot=*/false));
  TwoOps();
  bool wrote = true;
  const std::vector<std::string> got = Exit(&wrote);
  EXPECT_FALSE(wrote);
  for (const std::string& s : got) EXPECT_EQ(s.rfind("MOVE", 0), std::string::npos) << s;
  for (const std::string& s : got) EXPECT_EQ(s.rfind("CT7", 0), std::string::npos) << s;
}

TEST_F(ParkMoves, TheEndOfTheFlowSwitchesTheOperationAndParksForTheProgramEnd) {
  Use(ParkMill());
  Tool(1, 1);
  MakeOpWithPath(1, ZeroInfo(0, 1), true, 1);
  Flow().cur = OpInstID{1, 1};
  Flow().next = OpInstID{0, 0};
  const std::vector<std::string> got = Exit();
  const std::vector<std::string> want = {
      // The operation has ended (Retract End) before the program-end group: class 3 moves, in
      // the order of leaving the part, as it is the link's first group.
      kMrkRetractEnd, kMrkLastSynchPos, kMrkOpSwitch, "CT7:17", "MOVE3 Z=" + Num(0.1 * F()),
      "MOVE3 X=" + Num(0.2 * F()) + " Y=" + Num(0.3 * F()), "CT8:17",
  };
  EXPECT_EQ(got, want);
}

TEST_F(ParkMoves, OnlyTheFirstGroupOfALinkLeavesThePart) {
  // Two groups: the tool-position group (order 1) and the tool-offset group moved to order 2.
  CMachDef d = ParkMill();
  d.set_auto_park_loc(CAutoParkID{ToolOffsetChange, {"XYZ", 1}}, CAutoParkInfo{2, 0, "Home"});
  Use(d);
  TwoOps();
  it_->flow_info(1)->TLOffset = 7;
  std::vector<std::string> moves;
  for (const std::string& s : Exit())
    if (s.rfind("MOVE", 0) == 0) moves.push_back(s);
  // The second group orders by the second numbers: X (1), Z (2), Y (3), one move each.
  const std::vector<std::string> want = {
      "MOVE1 Z=" + Num(0.1 * F()), "MOVE1 X=" + Num(0.2 * F()) + " Y=" + Num(0.3 * F()),
      "MOVE3 X=" + Num(0.2 * F()), "MOVE3 Z=" + Num(0.1 * F()), "MOVE3 Y=" + Num(0.3 * F()),
  };
  EXPECT_EQ(moves, want);
}

TEST_F(ParkMoves, AFilterThatDropsEveryAxisWritesNoMove) {
  Use(ParkMill());
  CPath path;
  path.open(2, -1);
  const auto none = [](const MachTree::AxisNode&, int32_t) { return false; };
  EXPECT_TRUE(WriteParkLocationMove(it_.get(), ParkLocID{"Home", {"XYZ", 1}}, 0, 1, true, 3, none, path));
  EXPECT_EQ(path.count(), 0);
  EXPECT_FALSE(WriteParkLocationMove(it_.get(), ParkLocID{"Nowhere", {"XYZ", 1}}, 0, 1, true, 3, nullptr, path));
  EXPECT_TRUE(WriteParkLocationMove(it_.get(), ParkLocID{"Home", {"XYZ", 1}}, 0, 1, false, 3, nullptr, path));
  EXPECT_EQ(path.count(), 3);  // three second order numbers: three moves
}

TEST_F(ParkMoves, ToolTests) {
  Use(ParkMill());
  Tool(5, 2, 40);
  Tool(9, 2, 40);
  Tool(6, 2, 41);
  Tool(7, 4);
  EXPECT_FALSE(ToolsDifferStation(5, 9));
  EXPECT_FALSE(ToolsDifferID(5, 9));  // same station, equal ids
  EXPECT_FALSE(ToolChangeNeeded(5, 9));
  EXPECT_TRUE(ToolsDifferID(5, 6));
  EXPECT_TRUE(ToolsDifferStation(5, 7));
  EXPECT_FALSE(ToolsDifferTG(5, 7));
  EXPECT_TRUE(ToolChangeNeeded(5, 0));
  EXPECT_FALSE(ToolChangeNeeded(5, 5));
}

TEST_F(ParkMoves, IndexStepsByTurretKind) {
  struct Case {
    int32_t type;
    bool bidirectional;
    int32_t steps;
  };
  for (const Case& c : {Case{0, true, 2}, Case{0, false, 10}, Case{1, true, 10}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " both ways " << c.bidirectional);
    CMachDef d = ParkMill();
    auto* tg = static_cast<CTGDef*>(d.node(FindMachNode(d, "TurretGroup 1")));
    tg->set_type(c.type);
    tg->set_bidirectional(c.bidirectional);
    Use(d);
    EXPECT_EQ(IndexSteps(1, 1, 11), c.steps);
  }
}

TEST_F(ParkMoves, ItemsActInRankOrderAndOpSwitchFollowsTheModeOfItsPair) {
  const std::vector<ParkEventItem> collected = {
      {ToolSubPosChange, 1, 0}, {ToolIDChange, 1, 0}, {ToolPosChange, 1, 0}, {ProgStop, 0, 5}};
  std::vector<int32_t> order;
  for (const ParkEventItem& it : OrderParkEventItems(collected)) order.push_back(it.event);
  EXPECT_EQ(order, (std::vector<int32_t>{ProgStop, ToolPosChange, ToolIDChange, ToolSubPosChange}));

  Use(ParkMill());
  const ParkList list = {{1, 0, "Aux", TGChange}};
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    InterOpEvents events;
    events.pending[4] = true;
    CPath path;
    path.open(2, -1);
    ParkState state;
    WriteParkGroupEvents(list, 0, 1, it_.get(), 1, 0, OpChangePos{mode, 1, 0}, state, events, path);
    const std::vector<std::string> want =
        mode == 1 ? std::vector<std::string>{kMrkOpSwitch, "CT8:2"} : std::vector<std::string>{"CT8:2", kMrkOpSwitch};
    EXPECT_EQ(Describe(path), want);
  }
}

TEST_F(ParkMoves, ATurretWithAToolChangeAxisIndexesOnIt) {
  Use(ParkMill(true, /*tcAxis=*/true));
  Tool(3, 4);
  CPath path;
  path.open(2, -1);
  WriteTCIndexMarkers(3, it_.get(), 1, path);
  // Station 4 sits at 90 degrees on "T"; the turret stands at 0.
  EXPECT_EQ(Describe(path), (std::vector<std::string>{kMrkTCUnlock, "MOVE3 T=90", kMrkTCLock}));
}

TEST_F(ParkMoves, WhenTheSimulationModuleIndexesNeitherTheAxisMoveNorTheIndexMarkerIsWritten) {
  Use(ParkMill(true, /*tcAxis=*/true));
  Tool(4, 4);  // the test module writes the moves of tool 4 on flow 1
  GetMachineModelMgr().Unload();
  ASSERT_TRUE(GetMachineModelMgr().Load(KV_TEST_QSX_MODULE));
  CPath path;
  path.open(2, -1);
  WriteTCIndexMarkers(4, it_.get(), 1, path);
  GetMachineModelMgr().Unload();
  EXPECT_EQ(Describe(path), (std::vector<std::string>{kMrkTCUnlock, kMrkTCLock}));
}

TEST_F(ParkMoves, AFlowAtHomeInTheLocationsAxisSetIsParkedAlready) {
  Use(ParkMill());
  CPath path;
  path.open(2, -1);
  EXPECT_FALSE(it_->MoveToParkLoc(ParkLocID{"Home", {"XYZ", 1}}, path));
  it_->flow_info(1)->AtHome = 1;
  EXPECT_TRUE(it_->MoveToParkLoc(ParkLocID{"Home", {"XYZ", 1}}, path));
  EXPECT_FALSE(it_->MoveToParkLoc(ParkLocID{"Home", {"XZ", 1}}, path));
  EXPECT_EQ(path.count(), 0);
}

// One tool that drills on the turning spindle and then mills (or mills and then drills) changes
// the spindle it turns with: the link collects the spindle-transition event. Another tool, a
// turning operation, a drilling without a toolpath or two milling operations do not.
TEST_F(ParkMoves, OneToolBetweenLatheDrillingAndMillingChangesItsSpindle) {
  Use(ParkMill());
  Tool(1, 1);
  Tool(2, 3);
  const trOpInfo latheDrill = ZeroInfo(1, 3), turning = ZeroInfo(1, 1), milling = ZeroInfo(0, 1);
  struct Case {
    const char* name;
    trOpInfo from, to;
    int16_t toTool;
    bool fromPath;
    bool transition;
  };
  const Case cases[] = {
      {"lathe drilling, then milling", latheDrill, milling, 1, true, true},
      {"milling, then lathe drilling", milling, latheDrill, 1, true, true},
      {"another tool", latheDrill, milling, 2, true, false},
      {"turning, then milling", turning, milling, 1, true, false},
      {"a drilling without a toolpath", latheDrill, milling, 1, false, false},
      {"milling, then milling", milling, milling, 1, true, false},
  };
  int16_t op = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t F = ++op, T = ++op;
    MakeOpWithPath(F, c.from, c.fromPath, 1);
    if (!c.fromPath) SetOpStatus(F, 1);  // not made yet: no toolpath
    MakeOpWithPath(T, c.to, true, c.toTool);
    Flow().cur = OpInstID{F, 1};
    Flow().next = OpInstID{T, 1};
    std::vector<int32_t> events;
    CollectParkEvents(it_.get(), 1, F, T, events);
    EXPECT_EQ(std::count(events.begin(), events.end(), int32_t(TurningMillingSpindleTransition)), c.transition ? 1 : 0);
  }
}

namespace {
// The node-position records of a path, with their element types.
std::vector<std::pair<int32_t, NodePosition>> NodeRecords(CPath& path) {
  std::vector<std::pair<int32_t, NodePosition>> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    const int32_t type = f.type;  // the element is packed
    if (const uint8_t* rec = f.node_pos_block()) out.emplace_back(type, ReadNodePosRec(rec));
  }
  return out;
}
}  // namespace

// The part-relative park types of a linear axis set the park tool's node position in its work
// piece's frame instead of moving the axis. The machine, the tool (stick-out 2.5, preset point
// (0.5, 0, 0), so its tip lies at (-0.5, 0, -2.5) from its reference and its offset is (0, 0,
// 2.5)) and the work piece's part offset (1, 2, 3) are set here; each expected point is worked
// out by hand from them.
TEST_F(ParkMoves, PartRelativeParkTypesSetTheParkToolsNodePosition) {
  struct Case {
    const char* name;
    const char* axis;
    int32_t type;
    double value;  // metres
    TPt3d pos;     // part units, from the value v in part units
    int32_t mask;
  };
  const double v = 0.1 * F();
  const Case cases[] = {
      // 2: the value plus the tip's component along the axis.
      {"tip along X", "X", 2, 0.1, TPt3d{v - 0.5, 0, 0}, 1},
      {"tip along Z", "Z", 2, 0.1, TPt3d{0, 0, v - 2.5}, 4},
      // 3: the value less the part offset along the axis.
      {"part offset along Y", "Y", 3, 0.1, TPt3d{0, v - 2, 0}, 2},
      // 4: the value less the tool's offset along the axis (none along X).
      {"tool offset along X", "X", 4, 0.1, TPt3d{v, 0, 0}, 1},
      {"tool offset along Z", "Z", 4, 0.1, TPt3d{0, 0, v - 2.5}, 4},
      // 6: the part offset less the tool's offset, the value added along the axis.
      {"whole point along Z", "Z", 6, 0.1, TPt3d{1, 2, 3 - 2.5 + v}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachDef d = ParkMill();
    CParkLoc probe(ParkLocID{"Probe", {"XYZ", 1}});
    for (const char* a : {"X", "Y", "Z"}) {
      const double machine = std::string(a) == "X" ? 0.2 : (std::string(a) == "Y" ? 0.3 : 0.1);
      const CAxisParkInfo info =
          std::string(a) == c.axis ? CAxisParkInfo{c.type, c.value, 0, 0} : CAxisParkInfo{1, machine, 0, 0};
      probe.set_axis(a, info);
    }
    d.add_park_loc(probe);
    Use(d);
    ResetToolTable();
    QVTools::ClearPartTools();
    Tool(1, 1);
    QVTools::GetTool(1)->SetStickOutLen(2.5);
    SetToolPresetFull(QVTools::GetTool(1), TPt3d{0.5, 0, 0});
    ASSERT_DOUBLE_EQ(QVTools::GetTool(1)->GetStickOutLen(false), 2.5);
    ASSERT_DOUBLE_EQ(GetToolHolderOffset(QVTools::GetTool(1)), 0.0);
    SetWPPartOffsetVec(1, TPt3d{1, 2, 3});
    CPath path;
    path.open(2, -1);
    ASSERT_TRUE(WriteParkLocationMove(it_.get(), ParkLocID{"Probe", {"XYZ", 1}}, 1, 1, false, 3, nullptr, path));
    const std::vector<std::string> got = Describe(path);
    ASSERT_EQ(got.size(), 2u);
    // The other two axes move as machine values; the part-relative one is not among them.
    EXPECT_EQ(got[0].find(std::string(" ") + c.axis + "="), std::string::npos) << got[0];
    EXPECT_EQ(got[0].rfind("MOVE3 ", 0), 0u) << got[0];
    const auto recs = NodeRecords(path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].first, kFeatSetNodePos);
    const NodePosition& p = recs[0].second;
    EXPECT_EQ(p.id.type, MachTree::NodeID::Tool);
    EXPECT_EQ(p.id.val.a, 1);
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.mask & 7, c.mask);
    const double got3[3] = {p.pos.x, p.pos.y, p.pos.z};
    const double want3[3] = {c.pos.x, c.pos.y, c.pos.z};
    for (int k = 0; k < 3; ++k) {
      if (c.mask & (1 << k)) {
        EXPECT_NEAR(got3[k], want3[k], 1e-9) << "coordinate " << k;
      }
    }
    SetWPPartOffsetVec(1, TPt3d{0, 0, 0});
  }
}

// A park block (the entry side's moves to a location): the initial node position of the
// part-relative axes comes first, then the axis state of the others; a rotary axis with a
// part-relative type keeps its machine value, and without a park tool nothing is part-relative.
TEST_F(ParkMoves, AParkBlockWritesTheInitialNodePositionBeforeTheAxisState) {
  CMachDef d = ParkMill(true, true);
  CParkLoc probe(ParkLocID{"Probe", {"XYZ", 1}});
  probe.set_axis("Z", CAxisParkInfo{3, 0.1, 0, 0});
  probe.set_axis("X", CAxisParkInfo{1, 0.2, 0, 0});
  probe.set_axis("T", CAxisParkInfo{3, 90.0, 0, 0});
  d.add_park_loc(probe);
  Use(d);
  SetWPPartOffsetVec(1, TPt3d{1, 2, 3});
  Tool(4, 1);
  MakeOpWithPath(2, ZeroInfo(0, 1), true, 4);
  it_->flow_info(1)->NextOp.id = OpInstID{2, 1};
  it_->flow_info(1)->NextWP = 1;
  CPath block;
  block.open(2, -1);
  ASSERT_TRUE(WriteParkLocMoves(it_.get(), ParkLocID{"Probe", {"XYZ", 1}}, nullptr, block));
  ASSERT_EQ(block.count(), 2);
  CFeature f;
  ASSERT_TRUE(block.get(0, f));
  EXPECT_EQ(int32_t(f.type), kFeatInitNodePos);
  const NodePosition p = ReadNodePosRec(f.node_pos_block());
  EXPECT_EQ(p.id.val.a, 4);
  EXPECT_EQ(p.mask & 7, 4);
  EXPECT_NEAR(p.pos.z, 0.1 * F() - 3, 1e-9);
  ASSERT_TRUE(block.get(1, f));
  EXPECT_EQ(int32_t(f.type), kFeatInitAxisState);
  AxisMoveList items;
  ASSERT_TRUE(f.unpack_custom(items));
  ASSERT_EQ(items.entries.size(), 2u);
  EXPECT_EQ(AxisItemName(items.entries[0]), "X");
  EXPECT_NEAR(items.entries[0].value, 0.2 * F(), 1e-9);
  EXPECT_EQ(AxisItemName(items.entries[1]), "T");
  EXPECT_NEAR(items.entries[1].value, 90.0, 1e-9);

  // With no tool to park, the axis parks at its machine value.
  it_->flow_info(1)->NextOp.id = OpInstID{0, 0};
  it_->flow_info(1)->NextTG = 0;
  CPath bare;
  bare.open(2, -1);
  ASSERT_TRUE(WriteParkLocMoves(it_.get(), ParkLocID{"Probe", {"XYZ", 1}}, nullptr, bare));
  EXPECT_TRUE(NodeRecords(bare).empty());
  SetWPPartOffsetVec(1, TPt3d{0, 0, 0});
}

namespace {
// The park mill with the work piece on a rotary table "A" (about X, on the X slide), so both
// interpolation sets of the flow turn A; a rotary angle change parks at "Aux".
CMachDef RotaryParkMill(bool rotaryPark) {
  CMachDef d;
  SetMachText(d.machine_name, "rotary park mill");
  d.rotary_park = rotaryPark ? 1 : 0;
  CAxisDef y("Y", CAxisDef::kLinear, 1, TPt3d{0, 1, 0});
  CAxisDef x("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0});
  x.set_parent("Y");
  CAxisDef a("A", CAxisDef::kRotary, 0, TPt3d{1, 0, 0});
  a.set_parent("X");
  CAxisDef z("Z", CAxisDef::kLinear, 2, TPt3d{0, 0, 1});
  d.add_axis(y);
  d.add_axis(x);
  d.add_axis(a);
  d.add_axis(z);
  CWPDef wp(1);
  wp.set_parent("A");
  d.add_component(wp);
  CTGDef tg(1);
  tg.set_parent("Z");
  tg.set_type(0);
  for (int i = 0; i < 12; ++i) tg.add_tool_pos(CToolPos{});
  tg.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(tg);
  CFlowAxisSet s(FlowAxisSetID{"XYZ", 1});
  for (const char* n : {"X", "Y", "Z", "A"}) s.add_axis(n);
  s.set_default_wp(1);
  d.add_axis_set(s);
  CParkLoc aux(ParkLocID{"Aux", {"XYZ", 1}});
  aux.set_axis("Z", CAxisParkInfo{1, 0.05, 0, 0});
  d.add_park_loc(aux);
  d.add_park_loc(CParkLoc(ParkLocID{"Ready", {"XYZ", 1}}));
  const FlowAxisSetID fas{"XYZ", 1};
  d.set_auto_park_loc(CAutoParkID{OnPartParkEvent, fas}, CAutoParkInfo{5, 0, "Ready"});
  d.set_auto_park_loc(CAutoParkID{OffPartParkEvent, fas}, CAutoParkInfo{5, 0, "Ready"});
  d.set_auto_park_loc(CAutoParkID{Diff1stAngle, fas}, CAutoParkInfo{1, 0, "Aux"});
  return d;
}
}  // namespace

// The rotary park events compare where the table stands now with where the entry path turns it:
// more than a hundred angle tolerances (2.6e-5 radian, 0.00149 degrees) apart asks for the
// park. With the machine's rotary parking the next axes count always; without it only between
// two cuts on one work piece.
TEST_F(ParkMoves, ARotaryAngleChangeCollectsDiff1stAngle) {
  struct Case {
    const char* name;
    bool rotaryPark;
    double now, target;  // degrees of A before and after the entry path
    bool fromPath;       // F has a toolpath
    bool diff;
  };
  const Case cases[] = {
      {"a quarter turn, rotary parking", true, 0, 90, true, true},
      {"no turn, rotary parking", true, 30, 30, true, false},
      {"within the tolerance", true, 0, 0.001, true, false},
      {"just beyond the tolerance", true, 0, 0.002, true, true},
      {"a quarter turn from a move off the part", true, 0, 90, false, true},
      {"a quarter turn between two cuts", false, 10, 100, true, true},
      {"a quarter turn after an operation without toolpath", false, 0, 90, false, false},
      {"no turn between two cuts", false, 45, 45, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(RotaryParkMill(c.rotaryPark));
    InstallFlowPositionServices();
    ASSERT_TRUE(it_->flow_info(1)->NextInterp.rotary[0].node);
    ASSERT_EQ(it_->flow_info(1)->NextInterp.rotary[0].node->name(), "A");
    ResetToolTable();
    QVTools::ClearPartTools();
    Tool(1, 1);
    MakeOpWithPath(1, ZeroInfo(0, 1), c.fromPath, 1);
    if (!c.fromPath) SetOpStatus(1, 1);
    MakeOpWithPath(2, ZeroInfo(0, 1), true, 1);
    Flow().cur = OpInstID{1, 1};
    Flow().next = OpInstID{2, 1};
    it_->flow_info(1)->CurOp.id = OpInstID{1, 1};
    it_->flow_info(1)->NextOp.id = OpInstID{2, 1};
    it_->flow_info(1)->NextInterp.rotary[0].node->set_state(c.now);
    CPath entry;
    entry.open(2, -1);
    AxisMoveList items;
    items.entries.push_back(MakeAxisItem("A", kAxisItemAbsolute, c.target));
    CFeature f;
    ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, items));
    entry.append(f);
    std::vector<int32_t> events;
    CollectParkEvents(it_.get(), 1, 1, 2, events, &entry);
    EXPECT_EQ(std::count(events.begin(), events.end(), int32_t(Diff1stAngle)), c.diff ? 1 : 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), int32_t(Diff2ndAngle)), 0);  // one rotary axis
    // The tree stands as it did: the entry path was only tried.
    EXPECT_DOUBLE_EQ(it_->flow_info(1)->NextInterp.rotary[0].node->state(), c.now);
    if (c.diff && c.rotaryPark) {
      // With rotary parking the event comes before the forced off-part one, as collected.
      const auto d = std::find(events.begin(), events.end(), int32_t(Diff1stAngle));
      const auto o = std::find(events.begin(), events.end(), int32_t(ForcedOffPart));
      EXPECT_LT(d, o);
    }
  }
}

// While the next operation's start is pending, the entry side sets its spindle: a lathe operation
// that sets the spindle gets SpindleModeCT (54) then LatheRPMCT (53) unless a sync point starts
// it; a mill operation always gets ToolRPMCT (4).
TEST_F(ParkMoves, TheEntrySideSetsTheSpindleOfAnOperationWhoseStartIsPending) {
  struct Case {
    const char* name;
    int32_t machine;  // 0 mill, 1 lathe
    int32_t syncPos;  // a sync id at this position (-1 none)
    bool leftWithoutPark;
    bool startPending;
    std::vector<std::string> want;  // the spindle CTOOLs, in order
  };
  const std::vector<Case> cases = {
      {"lathe, no sync", 1, -1, false, true, {"CT54", "CT53"}},
      {"lathe, a start sync point", 1, 5, false, true, {}},
      {"lathe, a start sync point at 4", 1, 4, false, true, {}},
      {"lathe, a first sync position after no park", 1, 3, true, true, {}},
      {"lathe, a first sync position after a park", 1, 3, false, true, {"CT54", "CT53"}},
      {"lathe, start not pending", 1, -1, false, false, {}},
      {"mill", 0, -1, false, true, {"CT4"}},
      {"mill, a start sync point", 0, 5, false, true, {"CT4"}},
  };
  int16_t op = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(ParkMill());
    Tool(1, 1);
    const int16_t F = ++op, T = ++op;
    MakeOpWithPath(F, ZeroInfo(0, 1), true, 1);
    MakeOpWithPath(T, ZeroInfo(c.machine, c.machine == 1 ? 0 : 1), true, 1);
    // (A lathe operation on a one-flow machine always sets its spindle.)
    if (c.syncPos >= 0) SetOpSync(T, c.syncPos, 7);
    Flow().cur = OpInstID{F, 1};
    Flow().next = OpInstID{T, 1};
    it_->flow_info(1)->NextOp.id = OpInstID{T, 1};
    InterOpEvents events;
    events.Init(it_.get(), 1);
    events.from_op = F;
    events.to_op = T;
    events.pending[7] = c.startPending;
    CPath entry, path;
    path.open(2, -1);
    WriteEntryParkMove(it_.get(), 1, c.leftWithoutPark, entry, events, path);
    std::vector<std::string> got;
    for (const std::string& s : Describe(path)) {
      const std::string code = s.substr(0, s.find(':'));
      if (code == "CT54" || code == "CT53" || code == "CT4") got.push_back(code);
    }
    EXPECT_EQ(got, c.want);
  }
}

// Given the next operation's entry path, a park move takes the axes that path moves straight to
// their last targets there (in the park's own order); the other axes park as the location says.
TEST_F(ParkMoves, AParkGivenAnEntryPathTakesItsAxesWhereTheEntryTakesThem) {
  Use(ParkMill());
  CPath entry;
  entry.open(2, -1);
  for (double x : {4.0, 7.0}) {  // the last target counts
    AxisMoveList items;
    items.entries.push_back(MakeAxisItem("X", kAxisItemAbsolute, x));
    CFeature f;
    ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, items));
    entry.append(f);
  }
  AxisMoveList state;
  state.entries.push_back(MakeAxisItem("Y", kAxisItemAbsolute, -2));
  CFeature s;
  ASSERT_TRUE(s.set_axis_move_list(kFeatInitAxisState, state));
  entry.append(s);
  CPath path;
  path.open(2, -1);
  ASSERT_TRUE(WriteParkLocationMove(it_.get(), ParkLocID{"Home", {"XYZ", 1}}, 0, 1, true, 3, nullptr, path, &entry));
  const std::vector<std::string> want = {"MOVE3 Z=" + Num(0.1 * F()), "MOVE3 X=7 Y=-2"};
  EXPECT_EQ(Describe(path), want);
  // Without it, Home as it stands.
  CPath plain;
  plain.open(2, -1);
  ASSERT_TRUE(WriteParkLocationMove(it_.get(), ParkLocID{"Home", {"XYZ", 1}}, 0, 1, true, 3, nullptr, plain));
  const std::vector<std::string> home = {"MOVE3 Z=" + Num(0.1 * F()),
                                         "MOVE3 X=" + Num(0.2 * F()) + " Y=" + Num(0.3 * F())};
  EXPECT_EQ(Describe(plain), home);
}
