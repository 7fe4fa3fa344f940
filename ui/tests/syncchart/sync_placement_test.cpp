// The operation list's synchronised move over small two-flow programs, timed through the sync
// chart's own item list: lathe utility operations carry their flow, and the estimate is a table
// of machining blocks per operation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/sync_mover.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "platform/resources.h"
#include "ui/syncchart/sync_item_list.h"

namespace {

// An operation by its process item (which stays with it through renumbering): flow and times in
// seconds.
struct TimedOp {
  int16_t item;
  int32_t flow;
  double start, end;
};
std::vector<TimedOp> gOps;

void Timing(RunTimeCalc& out) {
  out = RunTimeCalc{};
  double last = 0;
  for (int16_t op = 1; op <= 20; ++op) {
    if (GetOpStatus(op) == 0) continue;
    for (const TimedOp& t : gOps) {
      if (t.item != GetOpProcessItem(op)) continue;
      RTBlockInfo r;
      r.key.phase = kRunMachining;
      r.key.from.op = op;
      r.key.to.op = 0;
      r.start = t.start / 60;
      r.end = t.end / 60;
      out.items.push_back(r);
      last = std::max(last, t.end);
    }
  }
  out.syncs.push_back(SyncTime{-1, 0, last / 60});
}

class SyncPlacementTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    if (HasFatalFailure()) return;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    savedStrings_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = lang_;
    OpServiceHooks hooks;
    hooks.flowCount = MachDefQuery::FlowCount;
    SetOpServiceHooks(hooks);
    SetSyncEstimateSource(Timing);
    SyncMoverHooks mover;
    mover.buildSyncList = BuildSyncPlacementList;
    SetSyncMoverHooks(mover);
    ResetOpTileModel();
  }
  void TearDown() override {
    SetSyncMoverHooks(SyncMoverHooks{});
    SetSyncEstimateSource(nullptr);
    SetOpServiceHooks(OpServiceHooks{});
    SetCurrentMachineDef(CMachDef{});
    refnums.lumStrRefNum = savedStrings_;
    if (lang_ > 0) CloseResFile(lang_);
    OpsTest::TearDown();
  }
  static void Machine(int32_t flows) {
    CMachDef d;
    d.set_flows(flows);
    SetCurrentMachineDef(d);
  }
  // Operations 1, 2, ... in the order given, each a lathe utility operation of its flow whose
  // process item names it.
  static void MakeProgram(const std::vector<TimedOp>& ops) {
    gOps = ops;
    for (size_t k = 0; k < ops.size(); ++k) {
      const auto op = int16_t(k + 1);
      ASSERT_TRUE(NewOp(op));
      SetOpStatus(op, 2);
      trOpInfo info{};
      info.setMachineType(1);
      info.setKind(4);
      info.set(OpInfoLathe::kUtilityFlow, ops[k].flow);
      SetOpInfo(op, info);
      SetOpProcessItem(op, ops[k].item);
      for (int32_t slot = 0; slot < 6; ++slot) SetOpSync(op, slot, 0);
    }
  }
  static int16_t OpOfItem(int16_t item) {
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0 && GetOpProcessItem(op) == item) return op;
    return -1;
  }
  // The process items in number order: the program's order.
  static std::vector<int16_t> Order() {
    std::vector<int16_t> out;
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0) out.push_back(GetOpProcessItem(op));
    return out;
  }
  static std::set<int16_t> SelectedItems() {
    std::set<int16_t> out;
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0 && IsOpTileSelected(op)) out.insert(GetOpProcessItem(op));
    return out;
  }
  int16_t lang_ = -1, savedStrings_ = -1;
};

// Flow 1: A 10 (0-60 s), B 20 (60-120), C 30 (120-180); flow 2: D 40 (0-90), E 50 (90-150),
// G 60 (150-210), numbered in that order.
const std::vector<TimedOp> kTwoFlows = {{10, 1, 0, 60},  {20, 1, 60, 120}, {30, 1, 120, 180},
                                        {40, 2, 0, 90},  {50, 2, 90, 150}, {60, 2, 150, 210}};

TEST_F(SyncPlacementTest, MovesLandEachFlowsShareNextToWhatRunsAtTheAnchorsTime) {
  struct Case {
    const char* name;
    std::vector<std::pair<int16_t, int16_t>> syncedItems;  // pairs sharing an id at their start
    int16_t selectedItem;
    int16_t target;
    bool moved;
    std::vector<int16_t> order;
    std::set<int16_t> selectedAfter;
  };
  const std::vector<Case> cases = {
      // After A (ends at 60): D runs across 60, so G goes right after D.
      {"after the anchor", {{30, 60}}, 30, 2, true, {10, 30, 20, 40, 60, 50}, {30}},
      // Before A (starts at 0): D starts at 0 as well, so G goes in front of D.
      {"before the anchor", {{30, 60}}, 30, 1, true, {30, 10, 20, 60, 40, 50}, {30}},
      // Without a partner only the selected operation moves.
      {"no sync point", {}, 30, 2, true, {10, 30, 20, 40, 50, 60}, {30}},
      // C and D are numbers 3 and 4: a drop before 4 is a drop between the group's own members.
      {"between its own members", {{30, 40}}, 30, 4, false, {10, 20, 30, 40, 50, 60}, {30}},
  };
  Machine(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t op = 1; op <= 20; ++op) KillOp(op);
    ResetOpTileModel();
    MakeProgram(kTwoFlows);
    int32_t id = 7;
    for (const auto& [a, b] : c.syncedItems) {
      SetOpSync(OpOfItem(a), 5, id);
      SetOpSync(OpOfItem(b), 5, id);
      ++id;
    }
    SetOpTileSelected(OpOfItem(c.selectedItem), true);
    EXPECT_EQ(MoveOpsWithSync(c.target, true, false), c.moved);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(SelectedItems(), c.selectedAfter);
    EXPECT_TRUE(GetSyncMover().group.empty());
  }
}

TEST_F(SyncPlacementTest, WithOneFlowTheGroupLandsAtTheDropPosition) {
  Machine(1);
  MakeProgram({{10, 1, 0, 60}, {20, 1, 60, 120}, {30, 1, 120, 180}, {40, 1, 180, 240}, {50, 1, 240, 300}});
  SetOpSync(OpOfItem(40), 0, 9);  // a sync id nobody else holds ties nothing
  SetOpTileSelected(OpOfItem(40), true);
  SetOpTileSelected(OpOfItem(50), true);
  EXPECT_TRUE(MoveOpsWithSync(2, true, false));
  EXPECT_EQ(Order(), (std::vector<int16_t>{10, 40, 50, 20, 30}));
  EXPECT_EQ(SelectedItems(), (std::set<int16_t>{40, 50}));
}

TEST_F(SyncPlacementTest, WithoutASyncListNothingMovesAndTheSelectionStays) {
  Machine(2);
  MakeProgram(kTwoFlows);
  SetOpSync(OpOfItem(30), 5, 7);
  SetOpSync(OpOfItem(60), 5, 7);
  SetOpTileSelected(OpOfItem(30), true);
  SetSyncMoverHooks(SyncMoverHooks{});
  EXPECT_FALSE(MoveOpsWithSync(2, true, false));
  EXPECT_EQ(Order(), (std::vector<int16_t>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(SelectedItems(), (std::set<int16_t>{30}));
}

TEST_F(SyncPlacementTest, SourceKeysFollowTheirOperationThroughRenumbering) {
  Machine(1);
  MakeProgram({{10, 1, 0, 60}, {20, 1, 60, 120}});
  const OpSourceKey k = GetOpSourceKey(2);
  MoveOp(2, 9);
  EXPECT_EQ(FindOpBySourceKey(k), 9);
  KillOp(9);
  EXPECT_EQ(FindOpBySourceKey(k), -1);
  // The origin decides by its kind: the shape for kind 1, the profile value for kind 2.
  struct Case {
    CProcGeoID a, b;
    bool equal;
  };
  CProcGeoID shape1{1, GeoRef{3, 1}, 0, 0, 0}, shape2{1, GeoRef{4, 1}, 0, 0, 0};
  CProcGeoID prof1{2, GeoRef{0, 0}, 1, 55, 0}, prof2{2, GeoRef{0, 0}, 2, 55, 9}, prof3{2, GeoRef{0, 0}, 1, 56, 0};
  CProcGeoID odd{3, GeoRef{0, 0}, 0, 0, 0};
  const Case cases[] = {{shape1, shape1, true}, {shape1, shape2, false}, {prof1, prof2, true},
                        {prof1, prof3, false},  {odd, odd, false},       {shape1, prof1, false}};
  for (const Case& c : cases) {
    OpSourceKey a, b;
    a.origin = c.a;
    b.origin = c.b;
    EXPECT_EQ(SourceKeysEqual(a, b), c.equal);
  }
  OpSourceKey a, b;
  b.processOffset = 1;
  EXPECT_FALSE(SourceKeysEqual(a, b));
}

}  // namespace
