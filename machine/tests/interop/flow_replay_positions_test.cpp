// Where a real replay says a flow stands at an operation change: the exit handed to the link
// calculator is where the tree left the tool after the operation's last move, and the entry is
// the next operation's first toolpath point, both in the frame the replay poses toolpaths in.
// Run on the shipped 2-axis lathe and mill-turn, with and without a part offset.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/interop/flow_positions.h"
#include "machine/progitr/position_machine.h"
#include "machine/tests/progitr/replay_test_support.h"

using namespace replaytest;

namespace {

struct LinkSeen {
  TPt3d exit, entry;
};
std::vector<LinkSeen>& Seen() {
  static std::vector<LinkSeen> s;
  return s;
}

// Records what the calculator is handed and writes no moves: the replay goes straight on.
class RecordingCalc : public InterOpCalc {
 public:
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath&) override {
    Seen().push_back({exit.pos, entry.pos});
  }
  void RetractFromOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos*, CPath&) override {}
  void ApproachToOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos&, CPath&) override {}
};

struct LinearAxes final : MachTree::AxisFilter {
  bool match(const MachTree::AxisNode& axis) const override {
    return axis.axis_type() == MachTree::AxisNode::Linear;
  }
  std::unique_ptr<MachTree::AxisFilter> clone() const override { return std::make_unique<LinearAxes>(); }
};

void ExpectNear(const TPt3d& a, const TPt3d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-6) << what;
  EXPECT_NEAR(a.y, b.y, 1e-6) << what;
  EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

class FlowReplayPositions : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    Seen().clear();
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<RecordingCalc>();
    });
  }
  void TearDown() override {
    SetInterOpCalcFactory(nullptr);
    Seen().clear();
    ReplayTest::TearDown();
  }
};

struct PositionCase {
  const char* machine;
  TPt3d partOffset;
};

class FlowReplayPositionCases : public FlowReplayPositions, public ::testing::WithParamInterface<PositionCase> {
 protected:
  void SetUp() override {
    FlowReplayPositions::SetUp();
    UseMachine(GetParam().machine);
    MillTool(1, 1, 1);
    SetWPPartOffsetVec(1, GetParam().partOffset);
  }
  void TearDown() override {
    SetWPPartOffsetVec(1, TPt3d{0, 0, 0});
    FlowReplayPositions::TearDown();
  }
};

TEST_P(FlowReplayPositionCases, TheLinkRunsFromTheLastPointOfOneOperationToTheFirstOfTheNext) {
  // Two turning operations in the work piece's frame (x the radius, z along the spindle).
  const TPt3d lastOf1{1, 0, -2}, firstOf2{0.8, 0, 0.1};
  OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1.2, 0, 0.2}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, lastOf1)});
  OpWithPath(2, Blank(1, 0), 1, {Move(kFeatLine, firstOf2, {0.8, 0, -1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  TPt3d posed{1e9, 1e9, 1e9};
  int n = 0;
  while (itr.Next() && ++n < 10000) {
    const FlowInfo* f = itr.flow_info(1);
    if (f->Active && f->FeatState == 0 && f->CurOp.id.op == 1) posed = ToolInPart(itr, 1);
  }
  EXPECT_TRUE(itr.IsDone());
  ExpectNear(posed, lastOf1, "the replay's tool after operation 1");
  ASSERT_EQ(Seen().size(), 1u);
  ExpectNear(Seen()[0].exit, lastOf1, "exit");
  ExpectNear(Seen()[0].entry, firstOf2, "entry");
}

// The entry moves replayed on the tree put the tool at the position they were written for, in the
// part datum's frame, whatever the axes stood at; the tree's axis values come back afterwards.
TEST_P(FlowReplayPositionCases, EntryMovesPutTheToolWhereTheyWereWrittenFor) {
  OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0}, {1, 0, -2})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  int n = 0;
  while (itr.Next() && ++n < 1000 && !(itr.flow_info(1)->Active && itr.flow_info(1)->FeatState == 0)) {
  }
  ASSERT_EQ(itr.flow_info(1)->CurOp.id.op, 1);
  // The linear axes away from where the replay put them; the rotary ones stay.
  std::vector<double> moved;
  MachTree::GetAxisVals(itr.GetTree(), MachTree::Down, LinearAxes{}, moved);
  for (double& v : moved) v += 1.5;
  MachTree::SetAxisVals(itr.GetTree(), MachTree::Down, LinearAxes{}, moved);
  MachTree::AllAxes all;
  std::vector<double> before;
  MachTree::GetAxisVals(itr.GetTree(), MachTree::Down, all, before);
  for (const TPt3d target : {TPt3d{0.5, 0, -1.5}, TPt3d{2.0, 0, 0.25}}) {
    FlowMachinePos pos;
    pos.pos = target;
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    WriteMovesToFlowPos(pos, 0, FlowState::OfCurrent(&itr, 1), path);
    ASSERT_EQ(path.count(), 2);
    const FlowMachinePos after = FlowMachinePos::AfterPath(path, &itr, 1, false);
    ExpectNear(after.pos, target, "after the moves");
    std::vector<double> now;
    MachTree::GetAxisVals(itr.GetTree(), MachTree::Down, all, now);
    EXPECT_EQ(now, before);
    // Replayed for good, the tree itself stands there.
    ReplayPathAxes(path, &itr);
    ExpectNear(ToolInPart(itr, 1), target, "tree");
    MachTree::SetAxisVals(itr.GetTree(), MachTree::Down, all, before);
  }
}

// Where the links say the operations leave and begin: the exit of each operation and the entry of
// each, by operation number, as the link calculator is handed them.
struct ChangeSeen {
  std::map<int16_t, TPt3d> exits, entries;
};
ChangeSeen& Change() {
  static ChangeSeen s;
  return s;
}
class ChangeCalc : public InterOpCalc {
 public:
  ChangeCalc(ProgItr* itr, int32_t flow) {
    if (const FlowInfo* f = itr ? itr->flow_info(flow) : nullptr) {
      cur_ = f->CurOp.id.op;
      next_ = f->NextOp.id.op;
    }
  }
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath&) override {
    Change().exits[cur_] = exit.pos;
    Change().entries[next_] = entry.pos;
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos*, CPath&) override {
    Change().exits[cur_] = exit.pos;
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath&) override {
    Change().entries[next_] = entry.pos;
  }

 private:
  int16_t cur_ = 0, next_ = 0;
};

struct ChangeCase {
  const char* what;
  int16_t first, second;  // the tools of the two operations
};

class ToolChangeLink : public FlowReplayPositions, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  void SetUp() override {
    FlowReplayPositions::SetUp();
    Change() = ChangeSeen{};
    SetInterOpCalcFactory([](ProgItr* itr, int32_t flow, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<ChangeCalc>(itr, flow);
    });
    UseMachine("mill_3axis.mtk");
    MachTree::SetToolMountMatrixHook([](int16_t tool, trMatrix& out) {
      TranslationMatrix(out, {0, 0, -(0.5 * tool + 1)});
      return true;
    });
    MillTool(1, 1, 1);
    MillTool(2, 1, 2);
  }
  void TearDown() override {
    MachTree::SetToolMountMatrixHook(nullptr);
    FlowReplayPositions::TearDown();
  }
};

// Tools of different lengths in the automatic-change positions of the shipped mill: tool n hangs
// 0.5 n + 1 below its holder. The link between two operations runs from the last point of the
// first to the first point of the second whatever tool each uses: while the link is worked out
// the tree holds the tool going out, and the next operation's position is that of its own tool.
TEST_P(ToolChangeLink, TheLinkRunsBetweenTheOperationsPointsAtTheirOwnTools) {
  const TPt3d start1{0, 0, -0.1}, lastOf1{3, 0, -0.1}, firstOf2{5, 1, -0.2}, endOf2{6, 1, -0.2};
  OpWithPath(1, Contour(1, 0), GetParam().first, {Move(kFeatLine, start1, lastOf1)});
  OpWithPath(2, Contour(1, 0), GetParam().second, {Move(kFeatLine, firstOf2, endOf2)});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  TPt3d posed{1e9, 1e9, 1e9};
  int n = 0;
  while (itr.Next() && ++n < 10000) {
    const FlowInfo* f = itr.flow_info(1);
    if (f->Active && f->FeatState == 0 && f->CurOp.id.op == 2 && posed.x > 1e8) posed = ToolInPart(itr, 1);
  }
  EXPECT_TRUE(itr.IsDone());
  ASSERT_EQ(Change().exits.count(1), 1u);
  ASSERT_EQ(Change().entries.count(2), 1u);
  ASSERT_EQ(Change().entries.count(1), 1u);
  ExpectNear(Change().entries[1], start1, "entry of operation 1");
  ExpectNear(Change().exits[1], lastOf1, "exit of operation 1");
  ExpectNear(Change().entries[2], firstOf2, "entry of operation 2");
  // The replay's own tool then cuts the second operation on its path.
  ExpectNear(posed, endOf2, "the replay's tool on operation 2");
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolChangeLink,
                         ::testing::Values(ChangeCase{"longer", 1, 2}, ChangeCase{"shorter", 2, 1},
                                           ChangeCase{"same", 1, 1}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(Machines, FlowReplayPositionCases,
                         ::testing::Values(PositionCase{"lathe_2axis.mtk", {0, 0, 0}},
                                           // the kind of offset automatic clearances give the part
                                           PositionCase{"lathe_2axis.mtk", {0.1, 0, 0.1}},
                                           PositionCase{"millturn_2flow.mtk", {0, 0, 0}},
                                           PositionCase{"millturn_2flow.mtk", {0.25, 0, 0.1}}));

}  // namespace
