// Flow positions, exit and entry states and the operation change on the shipped 3-axis mill: a
// contour operation with a hand-written toolpath followed by a drilling operation.
#include "machine/interop/flow_positions.h"

#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_install.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/tree/build_tree.h"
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
