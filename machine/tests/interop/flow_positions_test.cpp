// Flow positions, exit and entry states and the operation change on the shipped 3-axis mill: a
// contour operation with a hand-written toolpath followed by a drilling operation.
#include "machine/interop/flow_positions.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/park_moves.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/tree/build_tree.h"
#include "pathdata/store/op_paths.h"
#include "machine/tests/shipped_machine.h"

using namespace interoptest;

namespace {

// What the calculator was handed, and one RAPID per slot as the SlotCalc writes.
struct Seen {
  std::vector<int> slots;
  FlowMachinePos exit, entry, start;
  bool has_target = false;
};
Seen& Calls() {
  static Seen s;
  return s;
}
class RecordingCalc : public SlotCalc {
 public:
  void LinkOps(const FlowMachinePos& exit, int16_t c0, MachRot& r0, const FlowMachinePos& entry, int16_t c1,
               MachRot& r1, CPath& result) override {
    Calls().slots.push_back(0);
    Calls().exit = exit;
    Calls().entry = entry;
    SlotCalc::LinkOps(exit, c0, r0, entry, c1, r1, result);
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t cs, MachRot& rot, const FlowMachinePos* target,
                     CPath& result) override {
    Calls().slots.push_back(1);
    Calls().exit = exit;
    Calls().has_target = target != nullptr;
    SlotCalc::RetractFromOp(exit, cs, rot, target, result);
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t cs, MachRot& rot, const FlowMachinePos& start,
                    CPath& result) override {
    Calls().slots.push_back(2);
    Calls().entry = entry;
    Calls().start = start;
    SlotCalc::ApproachToOp(entry, cs, rot, start, result);
  }
};

class MillFlowTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    UseShippedMachine("mill_3axis.mtk");
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<RecordingCalc>();
    });
    Calls() = Seen{};
    itr_ = std::make_unique<ProgItr>();
    ActivateSingleFlow(*itr_);
    ASSERT_FALSE(HasFatalFailure());

    // Operation 1: a contour cut from (0, 0, -1) to (30, 0, -1); operation 2: a drill at (40, 20).
    trOpInfo contour = ZeroInfo(0, 1);
    MakeOp(1, contour, 1);
    WriteStraightCut(1, {0, 0, -1}, {30, 0, -1});
    MakeOp(2, ZeroInfo(0, 0), 1);
    WriteStraightCut(2, {40, 20, 0}, {40, 20, -5});
  }
  void TearDown() override {
    itr_.reset();
    SetCurrentMachineDef(CMachDef{});
    LinkTest::TearDown();
  }
  void SetOps(int16_t cur, int16_t next) {
    FlowInfo* f = itr_->flow_info(1);
    f->CurOp = OpInstOf(cur);
    f->NextOp = OpInstOf(next);
  }
  std::vector<double> AxisValues() {
    std::vector<double> v;
    MachTree::AllAxes all;
    MachTree::GetAxisVals(itr_->GetTree(), MachTree::Down, all, v);
    return v;
  }
  std::unique_ptr<ProgItr> itr_;
};

double AxisItemValue(CPath& path, const std::string& name) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    AxisMoveList items;
    if (!path.get(i, f) || f.type != kFeatAxisMove || !f.unpack_custom(items)) continue;
    for (const AxisMoveEntry& e : items.entries)
      if (AxisItemName(e) == name) return e.value;
  }
  return NAN;
}

bool HasMarker(CPath& path, const char* name) {
  for (const El& e : Elements(path))
    if (e.type == kFeatMarker && e.marker == name) return true;
  return false;
}

}  // namespace

TEST_F(MillFlowTest, PositionAfterAPathMovesByItsAxesAndLeavesTheTreeAlone) {
  SetOps(1, 2);
  // Axes away from zero: the computations must put them back, not zero them.
  MachTree::AllAxes all;
  MachTree::SetAxisVals(itr_->GetTree(), MachTree::Down, all, {3.0, -2.0, 1.5});
  const std::vector<double> before = AxisValues();
  const FlowMachinePos here = FlowMachinePos::OfState(itr_.get(), 1, false);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  AxisMoveList items;
  AddAxisItem(items, MakeAxisItem("X", kAxisItemIncremental, 25.0));
  CFeature f;
  ASSERT_TRUE(f.set_axis_move_list(kFeatAxisMove, items));
  path.append(f);
  const FlowMachinePos after = FlowMachinePos::AfterPath(path, itr_.get(), 1, false);
  EXPECT_NEAR(std::fabs(after.pos.x - here.pos.x), 25.0, 1e-9);
  EXPECT_NEAR(after.pos.y, here.pos.y, 1e-9);
  EXPECT_NEAR(after.pos.z, here.pos.z, 1e-9);
  EXPECT_EQ(AxisValues(), before);
  // One flow: no axis left unfixed.
  EXPECT_EQ(here.mask, 0);
  EXPECT_EQ(FlowMachinePos::WithInterpSet(here, nullptr).mask, 0);
}

TEST_F(MillFlowTest, EntryPathMovesTheAxesToTheNextStart) {
  SetOps(1, 2);
  const std::vector<double> before = AxisValues();
  CPath entry;
  ASSERT_TRUE(entry.open(2, -1));
  std::vector<int16_t> cs;
  MachRot rot;
  BuildEntryPath(itr_.get(), 1, nullptr, cs, rot, entry);
  ASSERT_EQ(cs.size(), 1u);
  // A node position for the tool, then the axis move to the drill's start: the drill's
  // part-zero Z (the record's 2) over (40, 20).
  ASSERT_EQ(entry.count(), 2);
  EXPECT_EQ(entry.type_at(0), kFeatSetNodePos);
  EXPECT_NEAR(AxisItemValue(entry, "X"), 40.0, 1e-9);
  EXPECT_NEAR(AxisItemValue(entry, "Y"), 20.0, 1e-9);
  EXPECT_NEAR(AxisItemValue(entry, "Z"), 2.0, 1e-9);
  EXPECT_EQ(AxisValues(), before);
  // The approach's start is recorded on the tool's node position.
  FlowMachinePos start;
  start.pos = {1, 2, 3};
  SetEntryStart(entry, start);
  CFeature f;
  ASSERT_TRUE(entry.get(0, f));
  const NodePosition np = ReadNodePosRec(f.node_pos_block());
  EXPECT_EQ(np.pos, (TPt3d{1, 2, 3}));
  // The record names the interpolation set it was written for: its ends and X, Y, Z.
  const InterpSetInfo ids = MakeInterpSetIDs(itr_->flow_info(1)->NextInterp);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(np.related[i], ids.ids[i]) << i;
  EXPECT_FALSE(np.related[0] == MachTree::kNoneID);

  // The exit state of the contour: its CS list, and its last point read back from a path.
  MachRot exitRot;
  EXPECT_EQ(ComputeExitState(itr_.get(), 1, exitRot).size(), 1u);
  CPath none;
  ASSERT_TRUE(none.open(2, -1));
  FlowMachinePos kept;
  kept.pos = {7, 7, 7};
  EXPECT_FALSE(LastMotionPos(none, true, 0, exitRot, kept));
  EXPECT_EQ(kept.pos, (TPt3d{7, 7, 7}));
}

TEST_F(MillFlowTest, OperationChangeOnTheRealStates) {
  // Two mill operations with moves, no park move: the calculator's whole link alone, handed the
  // real exit position and the position after the entry moves.
  SetOps(1, 2);
  const std::vector<double> before = AxisValues();
  const FlowMachinePos here = FlowMachinePos::OfState(itr_.get(), 1, false);
  MachAxisStatePtr endState, startState;
  CPath link = MakeOpChangePath(itr_.get(), 1, &endState, &startState);
  EXPECT_EQ(Calls().slots, std::vector<int>{0});
  EXPECT_EQ(Elements(link), (std::vector<El>{Move(kFeatRapid, -1, {0, 0, 900}, {1, 0, 900})}));
  EXPECT_NEAR(Calls().exit.pos.x, here.pos.x, 1e-9);
  // The entry is where the drill starts, at its part-zero Z (the record's 2), whatever the
  // machine's axes read there.
  EXPECT_NEAR(Calls().entry.pos.x, 40.0, 1e-9);
  EXPECT_NEAR(Calls().entry.pos.y, 20.0, 1e-9);
  EXPECT_NEAR(Calls().entry.pos.z, 2.0, 1e-9);
  EXPECT_EQ(AxisValues(), before);
}

TEST_F(MillFlowTest, EndsOfTheFlowWriteOnlyTheirOwnMarkers) {
  // After the flow's last operation: retracted, nothing of an approach.
  SetOps(1, 0);
  CPath last = MakeOpChangePath(itr_.get(), 1, nullptr, nullptr);
  EXPECT_EQ(Calls().slots, std::vector<int>{1});
  EXPECT_FALSE(Calls().has_target);
  for (const char* m : {kMrkFirstSynchPos, kMrkApproachStart, kMrkOpStart})
    EXPECT_FALSE(HasMarker(last, m)) << m;
  // Before the flow's first operation: approached, no op-end marker.
  Calls() = Seen{};
  SetOps(0, 2);
  CPath first = MakeOpChangePath(itr_.get(), 1, nullptr, nullptr);
  EXPECT_EQ(Calls().slots, std::vector<int>{2});
  for (const char* m : {kMrkOpEnd, kMrkRetractEnd, kMrkLastSynchPos}) EXPECT_FALSE(HasMarker(first, m)) << m;
  EXPECT_NEAR(Calls().entry.pos.x - FlowMachinePos::OfState(itr_.get(), 1, true).pos.x, 40.0, 1e-9);
}

TEST_F(MillFlowTest, MillOperationEndingOffThePartIsStillRetracted) {
  DescribeParams({"EndOffPart", "MovesAxis"});
  trOpInfo info = ZeroInfo(0, 1, "LinkTest");
  MakeOp(3, info, 1);
  WriteStraightCut(3, {0, 0, 0}, {5, 0, 0});
  SetParams(3, {1, 1});
  ASSERT_TRUE(OpEndsOffPart(3));
  SetOps(3, 0);
  MakeOpChangePath(itr_.get(), 1, nullptr, nullptr);
  EXPECT_EQ(Calls().slots, std::vector<int>{1});
}

TEST_F(MillFlowTest, UtilityOperationThatLeavesItsToolIsNeitherRetractedNorApproached) {
  DescribeParams({"MovesTool"});
  MakeOp(3, ZeroInfo(1, 4, "LinkTest"), 1);
  WriteStraightCut(3, {0, 0, 0}, {5, 0, 0});
  SetParams(3, {0});
  ASSERT_FALSE(OpHasToolpath(3));
  // Utility operation, then the contour: only the contour is approached; the utility operation
  // ends with its op-end marker.
  SetOps(3, 1);
  CPath out = MakeOpChangePath(itr_.get(), 1, nullptr, nullptr);
  EXPECT_EQ(Calls().slots, std::vector<int>{2});
  EXPECT_TRUE(HasMarker(out, kMrkOpEnd));
  // The contour, then the utility operation: only the contour is retracted.
  Calls() = Seen{};
  SetOps(1, 3);
  out = MakeOpChangePath(itr_.get(), 1, nullptr, nullptr);
  EXPECT_EQ(Calls().slots, std::vector<int>{1});
  EXPECT_TRUE(HasMarker(out, kMrkOpStart));
}

TEST_F(MillFlowTest, OperationPositionMovesOfTheCurrentOperation) {
  SetOps(2, 0);
  const std::vector<double> before = AxisValues();
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature stale;
  stale.set_type(kFeatLine);
  path.append(stale);  // cleared first
  WriteOpPositionMoves(itr_.get(), 1, path);
  ASSERT_EQ(path.count(), 2);
  EXPECT_NEAR(AxisItemValue(path, "X"), 40.0, 1e-9);
  EXPECT_NEAR(AxisItemValue(path, "Y"), 20.0, 1e-9);
  EXPECT_NEAR(AxisItemValue(path, "Z"), 2.0, 1e-9);
  EXPECT_EQ(AxisValues(), before);
}

namespace {

// The items of the path's axis-state features, "name=value" each.
std::vector<std::string> AxisStateItems(CPath& path) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    AxisMoveList items;
    if (!path.get(i, f) || f.type != kFeatInitAxisState || !f.unpack_custom(items)) continue;
    for (const AxisMoveEntry& e : items.entries) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s=%.6g", AxisItemName(e).c_str(), e.value);
      out.push_back(buf);
    }
  }
  return out;
}

// Operation 2's toolpath: the given features, then its cut.
void WriteToolpath(const std::vector<CFeature>& lead) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(2), false, 1, 0));
  path.clear();
  for (const CFeature& f : lead) path.append(f);
  CFeature cut;
  cut.set_type(kFeatLine);
  cut.set_start({40, 20, 0});
  cut.set_end({40, 20, -5});
  path.append(cut);
  ASSERT_TRUE(path.close());
}

// The shipped mill with a park location "Probe" of its axis set: X to 0.1 m, Y to 0.05 m, Z
// staying (type 0).
void UseProbeMachine(std::unique_ptr<ProgItr>& itr) {
  CMachDef def = the_machine_def;
  CParkLoc probe(ParkLocID{"Probe", {"XYZ", 1}});
  probe.set_axis("X", CAxisParkInfo{1, 0.1, 0, 0});
  probe.set_axis("Y", CAxisParkInfo{1, 0.05, 0, 0});
  probe.set_axis("Z", CAxisParkInfo{0, 0.2, 0, 0});
  def.add_park_loc(probe);
  SetCurrentMachineDef(def);
  itr = std::make_unique<ProgItr>();
  ActivateSingleFlow(*itr);
  itr->flow_info(1)->CurAxisSet = itr->flow_info(1)->NextAxisSet = "XYZ";
}
// An axis item of the location as AxisStateItems writes it: metres in the part's units.
std::string ProbeItem(const char* axis, double metres) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s=%.6g", axis, metres * (PartUnitsInches() ? 39.37007874 : 1000.0));
  return buf;
}

CFeature ParkLocMarker(const std::string& name) {
  CFeature f;
  MakeMarkerFeature(kMrkParkLoc, f);
  if (!name.empty()) f.set_marker_data(int32_t(name.size() + 1), name.c_str());
  return f;
}

}  // namespace

// An operation's toolpath may begin with a park block: a "MRK.PI.ParkLoc" marker naming a park
// location of the flow's axis set, or an axis state of its own. The operation's position moves
// are then that block: one axis state with the location's machine values (an axis of type 0
// stays and is left out). A marker without a name, a location the axis set lacks, or a path
// without a block gives none, and the moves to the operation's start are written.
TEST_F(MillFlowTest, AToolpathThatBeginsWithAParkBlockIsPositionedByIt) {
  UseProbeMachine(itr_);
  const std::string x = ProbeItem("X", 0.1), y = ProbeItem("Y", 0.05);
  CFeature state;
  {
    AxisMoveList items;
    AddAxisItem(items, MakeAxisItem("Z", kAxisItemAbsolute, 7.5));
    ASSERT_TRUE(state.set_axis_move_list(kFeatInitAxisState, items));
  }
  CFeature rapid;
  rapid.set_type(kFeatRapid);
  rapid.set_start({40, 20, 2});
  rapid.set_end({40, 20, 1});
  struct Case {
    const char* name;
    std::vector<CFeature> lead;
    bool block;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a marker naming a location", {ParkLocMarker("Probe")}, true, {x, y}},
      {"other features before the marker", {rapid, ParkLocMarker("Probe")}, true, {x, y}},
      {"an axis state of its own", {state, ParkLocMarker("Probe")}, true, {"Z=7.5"}},
      {"a marker without a name", {ParkLocMarker("")}, false, {}},
      {"a location the axis set lacks", {ParkLocMarker("Nowhere")}, false, {}},
      {"no block", {rapid}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteToolpath(c.lead);
    CPath own = OpenOpToolpath(2, false);
    CPath block;
    ASSERT_TRUE(block.open(2, -1));
    EXPECT_EQ(ReadLeadingParkLoc(own, itr_.get(), FlowAxisSetID{"XYZ", 1}, block), c.block);
    EXPECT_EQ(AxisStateItems(block), c.items);
    SetOps(2, 0);
    const std::vector<double> before = AxisValues();
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    WriteOpPositionMoves(itr_.get(), 1, path);
    if (c.block) {
      ASSERT_EQ(path.count(), 1);
      EXPECT_EQ(AxisStateItems(path), c.items);
    } else {
      EXPECT_NEAR(AxisItemValue(path, "X"), 40.0, 1e-9);  // the drill's start
    }
    EXPECT_EQ(AxisValues(), before);
  }
}

// Into a lathe operation whose toolpath begins with a park block the entry path is that block;
// the tree is left as it was.
TEST_F(MillFlowTest, TheEntryIntoALatheOperationIsTheParkBlockItsToolpathBeginsWith) {
  UseProbeMachine(itr_);
  MakeOp(3, ZeroInfo(1, 1), 1);
  CFeature cut;
  cut.set_type(kFeatLine);
  cut.set_start({1, 0, 0});
  cut.set_end({1, 0, -2});
  WriteOpPath(3, {ParkLocMarker("Probe"), cut});
  SetOps(1, 3);
  const std::vector<double> before = AxisValues();
  CPath entry;
  ASSERT_TRUE(entry.open(2, -1));
  std::vector<int16_t> cs;
  MachRot rot;
  BuildEntryPath(itr_.get(), 1, nullptr, cs, rot, entry);
  EXPECT_EQ(entry.count(), 1);
  EXPECT_EQ(AxisStateItems(entry), (std::vector<std::string>{ProbeItem("X", 0.1), ProbeItem("Y", 0.05)}));
  EXPECT_EQ(AxisValues(), before);
  // Without the block: the moves to its start, a node position first.
  WriteOpPath(3, {cut});
  BuildEntryPath(itr_.get(), 1, nullptr, cs, rot, entry);
  ASSERT_GT(entry.count(), 0);
  EXPECT_EQ(entry.type_at(0), kFeatSetNodePos);
  EXPECT_TRUE(AxisStateItems(entry).empty());
}

// The entry path begins with the moves to the next operation's on-part location, less the axes
// of the flow's next interpolation set, which the approach moves: of a location that moves Z and
// a further axis W, only W. A location of types the entry does not take moves nothing.
TEST_F(MillFlowTest, TheEntryBeginsWithItsParkLocationLessTheAxesOfTheInterpolationSet) {
  for (int32_t wType : {1, 2}) {
    SCOPED_TRACE(wType);
    CMachDef def = the_machine_def;
    CAxisDef w("W", CAxisDef::kLinear, 2, TPt3d{0, 0, 1});
    def.add_axis(w);
    CParkLoc ready(ParkLocID{"Ready", {"XYZ", 1}});
    ready.set_axis("Z", CAxisParkInfo{1, 0, 0, 0});
    ready.set_axis("W", CAxisParkInfo{wType, 0.05, 0, 0});
    def.add_park_loc(ready);
    for (int32_t event : {0, 1}) def.set_auto_park_loc(CAutoParkID{event, {"XYZ", 1}}, CAutoParkInfo{2, 0, "Ready"});
    SetCurrentMachineDef(def);
    itr_ = std::make_unique<ProgItr>();
    ActivateSingleFlow(*itr_);
    itr_->flow_info(1)->CurAxisSet = itr_->flow_info(1)->NextAxisSet = "XYZ";
    SetOps(1, 2);
    const std::vector<double> before = AxisValues();
    CPath entry;
    ASSERT_TRUE(entry.open(2, -1));
    std::vector<int16_t> cs;
    MachRot rot;
    BuildEntryPath(itr_.get(), 1, nullptr, cs, rot, entry);
    const double u = PartUnitsInches() ? 39.37007874 : 1000.0;
    char item[64];
    std::snprintf(item, sizeof item, "W=%.6g", 0.05 * u);
    const std::vector<std::string> park = wType == 1 ? std::vector<std::string>{item} : std::vector<std::string>{};
    EXPECT_EQ(AxisStateItems(entry), park);
    // Then the moves to the drill's start as without a park.
    ASSERT_EQ(entry.count(), int32_t(park.size()) + 2);
    EXPECT_EQ(entry.type_at(int32_t(park.size())), kFeatSetNodePos);
    EXPECT_NEAR(AxisItemValue(entry, "X"), 40.0, 1e-9);
    EXPECT_NEAR(AxisItemValue(entry, "Z"), 2.0, 1e-9);
    EXPECT_EQ(AxisValues(), before);
  }
  CPath block;
  ASSERT_TRUE(block.open(2, -1));
  EXPECT_FALSE(WriteParkLocMoves(itr_.get(), ParkLocID{"Ready", {"XZ", 1}}, nullptr, block));
  EXPECT_EQ(block.count(), 0);
}
