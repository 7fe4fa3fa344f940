// The sync item list over small flow layouts: lathe utility operations carry their own flow, so a
// part of a few of them lays out any shape of flows without tools or turret groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "platform/resources.h"
#include "services/log.h"
#include "ui/syncchart/sync_item_list.h"
#include "document/op_tile_list_state.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/checker.h"

namespace {

// Builds sync item lists, either from operations in the document with BuildItems or by hand with
// OpItems, and checks what the list does with them: layout, dropping, validation, placing and
// removing points, write-back, timing, problem reports and undo bytes. The fixture swaps in the
// language file, a flow-count hook and a two-flow machine, and undoes its own changes in TearDown.
// Checker lines and log lines reach the tests through sinks that append to the globals here, so a
// test that reads them more than once clears them in between. Ids set by hand need RebuildNodes
// before Validate, and times need TakeEstimate, Simulate and UpdateTimes in that order.
std::vector<SyncCheckerLine> gLines;
void Collect(const SyncCheckerLine& l) { gLines.push_back(l); }
std::vector<std::string> gLog;
void CollectLog(bool, const std::string& line) { gLog.push_back(line); }

class SyncItemListTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so this check is what
    // stops the rest from running on a half-made fixture.
    if (HasFatalFailure()) return;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    savedStrings_ = refnums.lumStrRefNum;
    // Chart strings are looked up through this number while a test runs; the old value is kept for
    // TearDown.
    refnums.lumStrRefNum = lang_;
    OpServiceHooks hooks;
    hooks.flowCount = MachDefQuery::FlowCount;
    SetOpServiceHooks(hooks);
    gLines.clear();
    SetSyncCheckerSink(Collect);
    Machine(2);
  }
  // The sinks go first so nothing in the teardown can still append to the vectors, and the string
  // file number is put back before its file is closed, so refnums does not name a closed file.
  void TearDown() override {
    SetSyncCheckerSink(nullptr);
    KvSetLogSink(nullptr);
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
  // A lathe utility operation in a flow (machine type 1, kind 4); mill: a mill contour.
  static void MakeOp(int16_t op, int32_t flow, bool mill = false) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(mill ? 0 : 1);
    info.setKind(mill ? 1 : 4);
    if (!mill) info.set(OpInfoLathe::kUtilityFlow, flow);
    SetOpInfo(op, info);
    // Reads the flow back through the query, which shows that the kind and machine type set above
    // make the utility flow count. A mill operation ignores the flow argument, so there is nothing
    // to compare.
    if (!mill) ASSERT_EQ(GetOpFlow(op), flow);
  }
  // Flow f's items as (operation, kind) pairs.
  static std::vector<std::pair<int, int>> Shape(const SyncItemList& l, int32_t f) {
    // The unary plus turns a field into a promoted copy, so no reference to the field itself is
    // taken and small integers print as numbers. The same form is used in the checks below.
    std::vector<std::pair<int, int>> out;
    for (int32_t i = 0; i < l.ItemCount(f); ++i) out.push_back({+l.Item(f, i)->op, +l.Item(f, i)->kind});
    return out;
  }
  int16_t lang_ = -1, savedStrings_ = -1;
};

// A list of operation items only, one flow per entry, with the ids at the given slots.
struct Placed {
  // Flow and item count from 0, unlike operation numbers and the flows given to MakeOp, which
  // count from 1.
  int32_t flow, item, slot, id;
};
// Skips BuildItems, so an item's index is simply its operation's place in the inner vector, with
// no change items in between. With {{1, 3}, {2, 4}}, the entry {1, 1, 4, 8} puts id 8 in slot 4 of
// operation 4. AppendItem also takes over ids already stored on the operation; the ids given here
// are written afterwards and win. The node lists are left to the caller.
SyncItemList OpItems(const std::vector<std::vector<int16_t>>& flows, const std::vector<Placed>& ids) {
  SyncItemList l;
  l.SetFlows(int32_t(flows.size()));
  for (size_t f = 0; f < flows.size(); ++f)
    for (int16_t op : flows[f]) l.AppendItem(int32_t(f), op, kSyncItemOp);
  for (const Placed& p : ids) l.Item(p.flow, p.item)->slots[p.slot].id = p.id;
  return l;
}

// A flow with operations gets two leading items and then four per operation, so flow 0 with
// operations 1 and 3 has 2 + 2 * 4 = 10 items. An operation item keeps its own positions 5, 0, 4
// and 1 in the slots of the same number, while positions 2 and 3 land in the change items (kind 2)
// around it.
TEST_F(SyncItemListTest, OperationsAreLaidOutPerFlowWithTheirSlots) {
  Machine(3);
  MakeOp(1, 1);
  MakeOp(2, 3);
  MakeOp(3, 1);
  SetOpSync(1, 5, 41);  // the operation's own start
  SetOpSync(1, 0, 42);  // its own end
  SetOpSync(1, 4, 43);
  SetOpSync(1, 1, 44);
  SetOpSync(1, 2, 45);  // after 1: the change's start
  SetOpSync(3, 3, 46);  // before 3: the change's end
  SetOpSync(1, 3, 47);  // before the flow's first operation: the leading change
  SetOpUseSpindleRPM(3, true);
  SyncItemList l;
  l.BuildItems();
  ASSERT_EQ(l.FlowCount(), 3);
  using V = std::vector<std::pair<int, int>>;
  // Each pair is operation and kind. The leading pair carries -1, the negated number of the flow's
  // first operation.
  EXPECT_EQ(Shape(l, 0), (V{{-1, 2}, {-1, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}));
  EXPECT_EQ(l.ItemCount(1), 0) << "a flow without operations keeps an empty record";
  EXPECT_EQ(Shape(l, 2), (V{{-2, 2}, {-2, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  // Index 2, because the two leading items come first.
  const SyncItem* op1 = l.Item(0, 2);
  EXPECT_EQ(+op1->slots[5].id, 41);
  EXPECT_EQ(+op1->slots[0].id, 42);
  EXPECT_EQ(+op1->slots[4].id, 43);
  EXPECT_EQ(+op1->slots[1].id, 44);
  // Item 4 is the change between operations 1 and 3, so its two ids come from two different
  // operations.
  EXPECT_EQ(+l.Item(0, 4)->slots[4].id, 45) << "position 2 of the operation before";
  EXPECT_EQ(+l.Item(0, 4)->slots[1].id, 46) << "position 3 of the next operation of the flow";
  EXPECT_EQ(+l.Item(0, 0)->slots[1].id, 47);
  EXPECT_EQ(+l.Item(0, 0)->slots[4].id, 0);
  EXPECT_EQ(+l.Item(0, 8)->slots[1].id, 0) << "no operation follows 3";
  EXPECT_EQ(+l.Item(0, 6)->spindle, 1);
  // These are the items of kinds 3, 1 and 3, which take no id from the operations.
  for (int32_t i : {1, 3, 5}) EXPECT_EQ(+l.Item(0, i)->slots[4].id + +l.Item(0, i)->slots[1].id, 0) << i;
  EXPECT_EQ(l.OpWithSync(0, 41), 1);
  EXPECT_EQ(l.OpWithSync(0, 99), -1);
  // The search leaves out the operation the item itself belongs to: from item 3 (operation 1) the
  // next is 3, and from item 6 (operation 3) the previous is 1. Leading items do not count, so
  // nothing precedes item 2.
  EXPECT_EQ(l.NextOp(0, 3), 3);
  EXPECT_EQ(l.PrevOp(0, 6), 1);
  EXPECT_EQ(l.PrevOp(0, 2), -1);
  EXPECT_EQ(l.NextOp(0, 6), -1);
  int32_t f = -1, i = -1;
  ASSERT_TRUE(l.FindItemOfOp(2, &f, &i));
  EXPECT_EQ(f, 2);
  EXPECT_EQ(i, 2) << "the leading items hold the negated number and never match";
}

// Operation 2 sits in flow 32, the last one shown, and operation 1 in flow 33, the first one left
// out, so both sides of the limit are covered.
TEST_F(SyncItemListTest, AMachineOfMoreThan32FlowsShowsItsFirst32AndSaysSo) {
  Machine(33);
  MakeOp(1, 33);
  MakeOp(2, 32);
  gLog.clear();
  KvSetLogSink(CollectLog);
  SyncItemList l;
  l.BuildItems();
  EXPECT_EQ(l.FlowCount(), 32);
  EXPECT_EQ(l.HiddenFlows(), 1);
  EXPECT_EQ(l.ItemCount(31), 6);
  // Both result pointers are null here, as only the answer matters.
  EXPECT_FALSE(l.FindItemOfOp(1, nullptr, nullptr));
  // Must be fatal: back() on an empty vector is undefined.
  ASSERT_FALSE(gLog.empty());
  EXPECT_NE(gLog.back().find("33"), std::string::npos) << gLog.back();
  l.RebuildNodes();
  EXPECT_EQ(l.Validate(false), -2);
  l.ReportProblems(false, false, false);
  ASSERT_EQ(gLines.size(), 1u);
  // The number after the text is the count of hidden flows, 33 - 32 = 1, not the flow count that
  // the log line holds.
  EXPECT_EQ(gLines[0].text, SyncChartString(43) + " 1");
}

// Dropping: an id must join at least two flows and each flow at most once.
TEST_F(SyncItemListTest, SingleAndRepeatedIdsAreDroppedEverywhere) {
  // In the last case id 7 stands twice in flow 0, so it also leaves flow 1, where it stood once.
  // Id 8 is once in both flows and stays.
  struct Case {
    const char* what;
    std::vector<Placed> ids;
    std::vector<Placed> left;  // the ids left at these places; every other slot 1 and 4 is 0
  } cases[] = {
      {"an id in one flow only", {{0, 0, 4, 7}, {0, 1, 1, 7}}, {}},
      {"a pair stays", {{0, 0, 4, 7}, {1, 0, 4, 7}}, {{0, 0, 4, 7}, {1, 0, 4, 7}}},
      {"twice in one flow goes everywhere",
       {{0, 0, 4, 7}, {0, 1, 1, 7}, {1, 0, 4, 7}, {1, 1, 4, 8}, {0, 1, 4, 8}},
       {{1, 1, 4, 8}, {0, 1, 4, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Operation 0 fills the items because only the ids matter here; no operation is created.
    SyncItemList l = OpItems({{0, 0}, {0, 0}}, c.ids);
    l.RebuildNodes();
    l.DropSingleSyncs();
    l.DropRepeatedSyncs();
    for (int32_t f = 0; f < 2; ++f)
      for (int32_t i = 0; i < 2; ++i)
        for (int32_t s : {1, 4}) {
          int32_t want = 0;
          // A place that is not listed in left must hold 0, so the loop catches both an id that
          // should have gone and one that should have stayed.
          for (const Placed& p : c.left)
            if (p.flow == f && p.item == i && p.slot == s) want = p.id;
          EXPECT_EQ(+l.Item(f, i)->slots[s].id, want) << f << " " << i << " " << s;
        }
    // RebuildNodes is not called again after the drops, so this passes only if dropping also
    // updates the node lists. With nothing left the answer is -2, the same as for a list without
    // points.
    EXPECT_EQ(l.Validate(false), c.left.empty() ? -2 : 0) << "the dropped ids leave the node lists";
  }
}

// A dead lock is a cycle in the order of the points. In the fourth case flow 0 meets 7 then 8 and
// flow 1 meets 8 then 7. In the ring the flows give 7 before 9, 8 before 7 and 9 before 8; no two
// flows contradict each other alone, but together they close the circle.
TEST_F(SyncItemListTest, ValidateFindsTheDeadLockShapes) {
  struct Case {
    const char* what;
    std::vector<std::vector<int16_t>> flows;
    std::vector<Placed> ids;
    // 0 is a workable order, -1 a dead lock and -2 no sync point at all.
    int32_t result;
    int32_t marked;  // the id marked in conflict, 0 none
  } cases[] = {
      {"no sync at all", {{1}, {2}}, {}, -2, 0},
      {"one point", {{1}, {2}}, {{0, 0, 1, 7}, {1, 0, 4, 7}}, 0, 0},
      {"two points in the same order", {{1, 3}, {2, 4}}, {{0, 0, 1, 7}, {1, 0, 1, 7}, {0, 1, 1, 8}, {1, 1, 4, 8}}, 0, 0},
      {"each waits first for the other's later point",
       {{1, 3}, {2, 4}},
       {{0, 0, 1, 7}, {1, 1, 4, 7}, {0, 1, 1, 8}, {1, 0, 1, 8}},
       -1,
       7},
      {"three flows, reached by going round", {{1}, {2}, {3, 5}}, {{0, 0, 1, 9}, {1, 0, 1, 7}, {2, 0, 1, 7}, {2, 1, 1, 9}}, 0, 0},
      {"three flows in a ring",
       {{1, 4}, {2, 5}, {3, 6}},
       {{0, 0, 1, 7}, {1, 1, 1, 7}, {1, 0, 1, 8}, {2, 1, 1, 8}, {2, 0, 1, 9}, {0, 1, 1, 9}},
       -1,
       7},
  };
  // All six are made in flow 1 although the cases spread them over up to three flows: the flow
  // passed to AppendItem decides where an item stands.
  for (int16_t op = 1; op <= 6; ++op) MakeOp(op, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SyncItemList l = OpItems(c.flows, c.ids);
    l.RebuildNodes();
    EXPECT_EQ(l.Validate(false), c.result);
    // Validate(false) only answers. Even after a dead lock the flags must still be 1.
    for (const Placed& p : c.ids) EXPECT_EQ(+l.Item(p.flow, p.item)->slots[p.slot].valid, 1) << "not marked";
    // With true the same answer comes back, and the conflicting id gets valid 0 at all its places.
    // Only one id of the cycle is marked: 7, not 8 or 9.
    EXPECT_EQ(l.Validate(true), c.result);
    for (const Placed& p : c.ids)
      EXPECT_EQ(+l.Item(p.flow, p.item)->slots[p.slot].valid, p.id == c.marked ? 0 : 1) << p.id;
  }
}

TEST_F(SyncItemListTest, AStrokeSyncOnAMillOperationFailsValidation) {
  MakeOp(1, 1);
  MakeOp(2, 2);
  MakeOp(3, 2, true);
  // Both rounds are alike except for the second operation, lathe for 2 and mill for 3, so the
  // result -3 can only come from the mill operation under a stroke sync.
  for (int16_t other : {2, 3}) {
    SCOPED_TRACE(other);
    SyncItemList l = OpItems({{1}, {other}}, {{0, 0, 4, 7}, {1, 0, 4, 7}});
    l.Item(0, 0)->stroke = l.Item(1, 0)->stroke = 1;
    l.RebuildNodes();
    EXPECT_EQ(l.Validate(false), other == 3 ? -3 : 0);
  }
}

TEST_F(SyncItemListTest, PlacingJoinsTheSelectedEndsAndReplacesAnOldPoint) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, op);
  // Stored on the operations before the list is made, since AppendItem picks the ids up from
  // there; the ASSERT below confirms it.
  SetOpSync(1, 1, 5);
  SetOpSync(3, 1, 5);
  SyncItemList l = OpItems({{1}, {2}, {3}}, {});
  ASSERT_EQ(+l.Item(2, 0)->slots[1].id, 5);
  int32_t count = -1, id = 0;
  l.Item(0, 0)->selected = 1;
  // Mind the sense of selEnd: 1 selects the start, slot 4, and 0 selects the end, slot 1.
  l.Item(0, 0)->selEnd = 1;
  EXPECT_FALSE(l.PlaceSync(false, &count, &id)) << "one flow is not a point";
  // The count is filled in on refusal too, so a caller can tell how many flows were selected.
  EXPECT_EQ(count, 1);
  // Flow 1's end (which holds 5) and flow 2's start.
  l.Item(0, 0)->selEnd = 0;
  l.Item(1, 0)->selected = 1;
  l.Item(1, 0)->selEnd = 1;
  ASSERT_TRUE(l.PlaceSync(false, &count, &id));
  EXPECT_EQ(count, 2);
  // The new id must lie above 5, which is in use, or two separate points would run together.
  EXPECT_GT(id, 5);
  EXPECT_EQ(+l.Item(0, 0)->slots[1].id, id);
  EXPECT_EQ(+l.Item(1, 0)->slots[4].id, id);
  // Flow 1's end gave up id 5 for the new one. Operation 3 would then hold 5 alone, so it is
  // cleared there as well.
  EXPECT_EQ(+l.Item(2, 0)->slots[1].id, 0) << "the old point goes from every flow";
  // Placing clears the selection, which is why the stroke part has to select its items again.
  EXPECT_EQ(+l.Item(0, 0)->selected + +l.Item(1, 0)->selected, 0);
  // A stroke placement takes the starts, whatever end was selected, and flags them.
  l.Item(0, 0)->selected = l.Item(2, 0)->selected = 1;
  // Both ends are selected on purpose, yet the ids must arrive in slot 4.
  l.Item(0, 0)->selEnd = l.Item(2, 0)->selEnd = 0;
  int32_t stroke = 0;
  ASSERT_TRUE(l.PlaceSync(true, &count, &stroke));
  EXPECT_EQ(+l.Item(0, 0)->slots[4].id, stroke);
  EXPECT_EQ(+l.Item(2, 0)->slots[4].id, stroke);
  EXPECT_EQ(+l.Item(0, 0)->stroke + +l.Item(2, 0)->stroke, 2);
  EXPECT_EQ(+l.Item(0, 0)->slots[1].id, id) << "the end keeps its point";
}

TEST_F(SyncItemListTest, RemovingTakesTheSelectedSlot) {
  struct Case {
    const char* what;
    // Here end is the value for selEnd, so 1 means the start. The third and fourth cases differ
    // only in the stroke flag: with an empty end slot, the start id goes if it is a stroke sync
    // and stays otherwise.
    uint8_t end, stroke;
    int32_t slot1, slot4;
    int32_t leftSlot1, leftSlot4;
    bool removed;
  } cases[] = {
      {"start selected", 1, 0, 7, 8, 7, 0, true},
      {"end selected with an end id", 0, 0, 7, 8, 0, 8, true},
      {"end selected, stroke start", 0, 1, 0, 8, 0, 0, true},
      {"end selected, nothing at the end", 0, 0, 0, 8, 0, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SyncItemList l = OpItems({{1}}, {});
    SyncItem* it = l.Item(0, 0);
    // The second member starts at 0, so the check on valid below sees that a removal sets both
    // flags back to 1, also in the slot that keeps its id.
    it->slots[1] = {c.slot1, 0};
    it->slots[4] = {c.slot4, 0};
    it->stroke = c.stroke;
    it->selected = 1;
    it->selEnd = c.end;
    EXPECT_EQ(l.RemoveSelectedSyncs(), c.removed);
    EXPECT_EQ(+it->slots[1].id, c.leftSlot1);
    EXPECT_EQ(+it->slots[4].id, c.leftSlot4);
    if (c.removed) {
      EXPECT_EQ(+it->selected, 0);
      EXPECT_EQ(+it->stroke, 0);
      EXPECT_EQ(+it->slots[1].valid + +it->slots[4].valid, 2);
    }
  }
}

TEST_F(SyncItemListTest, WriteBackStoresTheChartSlotsOnly) {
  MakeOp(1, 1);
  MakeOp(2, 1);
  MakeOp(3, 2);
  SetOpSync(1, 5, 30);
  SetOpSync(1, 0, 31);
  SyncItemList l;
  l.BuildItems();
  // Two leading items and four for each of the two operations; the fixed indexes below rely on it.
  ASSERT_EQ(l.ItemCount(0), 10);
  l.Item(0, 0)->slots[1].id = 50;  // leading change: position 3 of operation 1
  l.Item(0, 2)->slots[4].id = 51;  // operation 1's start
  l.Item(0, 2)->slots[1].id = 52;
  l.Item(0, 2)->slots[5].id = 0;   // never written back
  l.Item(0, 2)->spindle = 1;
  l.Item(0, 4)->slots[4].id = 53;  // after 1: position 2 of 1
  l.Item(0, 4)->slots[1].id = 54;  // before 2: position 3 of 2
  l.WriteBack();
  EXPECT_EQ(GetOpSync(1, 3), 50);
  EXPECT_EQ(GetOpSync(1, 4), 51);
  EXPECT_EQ(GetOpSync(1, 1), 52);
  EXPECT_EQ(GetOpSync(1, 2), 53);
  EXPECT_EQ(GetOpSync(2, 3), 54);
  // Positions 5 and 0 keep what the operation had, although slot 5 was set to 0 in the list: only
  // slots 1 and 4 are written back.
  EXPECT_EQ(GetOpSync(1, 5), 30);
  EXPECT_EQ(GetOpSync(1, 0), 31);
  EXPECT_TRUE(GetOpUseSpindleRPM(1));
  EXPECT_FALSE(GetOpUseSpindleRPM(2));
  // Read back, the part gives the same list.
  SyncItemList again;
  again.BuildItems();
  // Slot 5 is left out of the comparison, as it is 0 in the edited list but still 30 in the part.
  for (int32_t i = 0; i < 10; ++i)
    for (int32_t s : {1, 4}) EXPECT_EQ(+again.Item(0, i)->slots[s].id, +l.Item(0, i)->slots[s].id) << i << " " << s;
}

// Times are in minutes, while the items hold seconds. A machining record names its operation in
// from and has 0 in to; the moves name the operations on both sides, with 0 where there is none.
RTBlockInfo Rec(uint32_t phase, int16_t from, int16_t to, double start, double end, uint32_t event = kRunEventNone) {
  RTBlockInfo r;
  r.key.phase = phase;
  r.key.from.op = from;
  r.key.to.op = to;
  r.key.event = event;
  r.start = start;
  r.end = end;
  return r;
}

TEST_F(SyncItemListTest, ItemsTakeTheirTimesFromTheTimingRecords) {
  MakeOp(1, 1);
  MakeOp(2, 1);
  MakeOp(3, 2);
  SyncItemList l;
  l.BuildItems();
  RunTimeCalc calc;
  // Traced for flow 0: the opening link 0 to 0.25 becomes item 0 at 0 to 15 s, the approach item 1
  // at 15 to 30, machining item 2 at 30 to 90 and the retract item 3 at 90 to 105. Item 4 has no
  // record, so it is empty at 105 with label 0. The next approach begins at 120, and the gap
  // before it stays.
  calc.items = {Rec(kRunLink, 0, 1, 0, 0.25, kRunEventOpening), Rec(kRunApproach, 0, 1, 0.25, 0.5),
                Rec(kRunMachining, 1, 0, 0.5, 1.5), Rec(kRunRetract, 1, 2, 1.5, 1.75),
                // no Link from 1: the change stands at the retract's end
                Rec(kRunApproach, 1, 2, 2, 2.5), Rec(kRunMachining, 2, 0, 2.5, 3),
                Rec(kRunMachining, 3, 0, 0.5, 2)};
  // The entry with id -1 holds the time of the whole program, 3 minutes or 180 s.
  calc.syncs = {SyncTime{-1, 0, 3.0}, SyncTime{7, 0, 1.5}};
  l.TakeEstimate(std::move(calc));
  l.Simulate(false, false);
  l.UpdateTimes(false);
  struct Want {
    int32_t item;
    double start, end;
    int32_t label;
  } want[] = {{0, 0, 15, 17}, {1, 15, 30, 18}, {2, 30, 90, 18}, {3, 90, 105, 18}, {4, 105, 105, 0},
              {5, 120, 150, 18}, {6, 150, 180, 18}, {7, 180, 180, 0}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.item);
    EXPECT_DOUBLE_EQ(+l.Item(0, w.item)->start, w.start);
    EXPECT_DOUBLE_EQ(+l.Item(0, w.item)->end, w.end);
    EXPECT_EQ(+l.Item(0, w.item)->label, w.label);
  }
  EXPECT_DOUBLE_EQ(+l.Item(1, 0)->start, 0) << "a flow's first item without a record starts at 0";
  // Operation 3 machines until minute 2, so its item ends at 120 s even though the program runs to
  // 180.
  EXPECT_DOUBLE_EQ(+l.Item(1, 2)->end, 120);
  EXPECT_DOUBLE_EQ(l.TotalTime(), 180);
  EXPECT_DOUBLE_EQ(l.RebuildNodes(), 180) << "the time of id -1";
  ASSERT_EQ(l.SyncTimes().size(), 2u);
  // The schematic layout: every operation one minute, every retract and approach 1/16.
  l.Simulate(true, false);
  l.UpdateTimes(true);
  EXPECT_NEAR(+l.Item(0, 2)->end - +l.Item(0, 2)->start, 60, 1e-9);
  // 60 s / 16 = 3.75 s. Lengths are compared instead of starts, as the schematic layout moves
  // everything along.
  EXPECT_NEAR(+l.Item(0, 3)->end - +l.Item(0, 3)->start, 3.75, 1e-9);
}

TEST_F(SyncItemListTest, ATotalAboveOneDayWritesTheTooLongNotice) {
  MakeOp(1, 1);
  // 1440 minutes are exactly 24 hours and still pass; only a total above that writes the notice.
  for (double minutes : {1440.0, 1440.5}) {
    SCOPED_TRACE(minutes);
    gLines.clear();
    SyncItemList l;
    l.BuildItems();
    RunTimeCalc calc;
    // No entry with id -1 is given, so the total has to come from the machining record itself.
    calc.items = {Rec(kRunMachining, 1, 0, 0, minutes)};
    l.TakeEstimate(std::move(calc));
    l.Simulate(false, false);
    l.UpdateTimes(false);
    const bool over = minutes > 1440;
    EXPECT_EQ(l.ReportTooLong(), over ? 1 : 0);
    if (!over) {
      EXPECT_TRUE(gLines.empty());
      continue;
    }
    ASSERT_EQ(gLines.size(), 4u);
    EXPECT_EQ(gLines[0].text, SyncChartString(4));
    EXPECT_EQ(gLines[0].level, 1);
    EXPECT_EQ(gLines[1].text, SyncChartString(5));
    EXPECT_EQ(gLines[2].text, SyncChartString(6));
    EXPECT_EQ(gLines[2].action, kSyncLinkSummary);
    EXPECT_EQ(gLines[3].text, " ");
    // Without this, the text comparisons above would also pass if the strings could not be read
    // and both sides were empty.
    EXPECT_FALSE(SyncChartString(4).empty());
  }
}

TEST_F(SyncItemListTest, EachIteratorErrorWritesItsCheckerLines) {
  MakeOp(1, 1);
  MakeOp(2, 1);
  // Operation 2 owns the spindle speed and 1 does not, which is why the same RPM error gives
  // strings 2 and 12 for operation 1 but 13 and 14 for operation 2.
  SetOpUseSpindleRPM(2, true);
  auto s = [](int16_t n) { return SyncChartString(n); };
  auto num = [&](int16_t n, int v) { return s(n) + " " + std::to_string(v); };
  FlowPos between;
  // State 2 names both operations around a move, state 1 only the current one; the two limit lines
  // in the table show the difference.
  between.FeatState = 2;
  between.CurOp.op = 1;
  between.NextOp.op = 2;
  FlowPos after;
  after.FeatState = 1;
  after.CurOp.op = 2;
  ProgItrErr_LimitsExceeded limits;
  limits.add("X1", between);
  limits.add("Z1", after);
  struct Case {
    std::shared_ptr<CErr> error;
    std::vector<std::string> lines;
  } cases[] = {
      {std::make_shared<ProgItrErr_RPM>(1), {num(2, 1), s(12), " "}},
      {std::make_shared<ProgItrErr_RPM>(2), {num(13, 2), s(14), " "}},
      {std::make_shared<ProgItrErr_SpinDir>(int16_t(2), 1), {num(17, 2)}},
      {std::make_shared<ProgItrErr_DeadLock>(std::vector<SyncErrInfo>{}), {s(3), " "}},
      {std::make_shared<ProgItrErr_SyncConflict>(std::vector<SyncErrInfo>{}), {s(31)}},
      {std::make_shared<ProgItrErr_BadPosition>(MachTree::NodeID{MachTree::NodeID::Tool, 1, 0}, int16_t(2)), {num(20, 2)}},
      {std::make_shared<ProgItrErr_BadPosition>(MachTree::NodeID{MachTree::NodeID::TurretGroup, 1, 0}, int16_t(2)),
       {num(21, 2)}},
      {std::make_shared<ProgItrErr_BadOrientation>(MachTree::NodeID{MachTree::NodeID::Tool, 1, 0}, int16_t(1)),
       {num(22, 1)}},
      {std::make_shared<ProgItrErr_LimitsExceeded>(limits),
       {s(37) + " \"X1\" " + s(38) + " " + s(28) + " 1 " + s(30) + " 2", s(37) + " \"Z1\" " + s(38) + " " + s(27) + " 2"}},
      {std::make_shared<ProgItrErr_AxisConflict>(int16_t(1), int16_t(2)), {s(25) + " 1 & 2"}},
      {std::make_shared<ProgItrErr_UtilOpErr>(int16_t(2), "no stock"), {s(32) + " 2: no stock"}},
      {std::make_shared<ProgItrErr_BadUtilOp>(2), {s(39) + "2"}},
      {std::make_shared<ProgItrErr_FeedRate>(1), {num(34, 1)}},
      {std::make_shared<ProgItrErr_EdgePath>(1), {}},
      {std::make_shared<ProgItrErr_RotAxisNeeded>(1), {num(35, 1)}},
      {std::make_shared<ProgItrErr_NoAxisSet>(2), {num(36, 2)}},
      {std::make_shared<ProgItrErr_BadTurningPlane>(1), {num(40, 1)}},
      {std::make_shared<ProgItrErr_SwissCollision>(2), {num(41, 2)}},
      {std::make_shared<ProgItrErr_UnsupportedStock>(1), {num(42, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(static_cast<ProgItrErr&>(*c.error).pi_type()));
    SyncItemList l;
    l.BuildItems();
    RunTimeCalc calc;
    calc.errors.add(*c.error);
    // Adding an equal error again must raise neither the count nor the lines.
    calc.errors.add(*c.error);  // the same problem: listed once
    l.TakeEstimate(std::move(calc));
    gLines.clear();
    // The result counts problems, not lines: the limits error writes two lines and the edge path
    // error none, and both count as 1.
    EXPECT_EQ(l.ReportProblems(false, false, false), 1);
    std::vector<std::string> texts;
    for (const SyncCheckerLine& line : gLines) texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines);
  }
  // The owner link makes the operation the spindle-speed owner.
  SyncItemList l;
  RunTimeCalc calc;
  calc.errors.add(ProgItrErr_RPM(1));
  // The two dead locks differ in their operation, so both count, but they share one heading: three
  // RPM lines plus two dead-lock lines make five.
  calc.errors.add(ProgItrErr_DeadLock({{1, 4, 0}}));
  calc.errors.add(ProgItrErr_DeadLock({{2, 4, 0}}));
  l.TakeEstimate(std::move(calc));
  gLines.clear();
  EXPECT_EQ(l.ReportProblems(false, false, false), 3);
  ASSERT_EQ(gLines.size(), 5u) << "one dead-lock heading per report";
  EXPECT_EQ(gLines[0].level, 1);
  EXPECT_EQ(gLines[1].action, kSyncLinkOwner);
  EXPECT_EQ(gLines[1].data, 1);
}

TEST_F(SyncItemListTest, TheUndoSnapshotCarriesTheItemsAndRefusesBrokenBytes) {
  MakeOp(1, 1);
  MakeOp(2, 2);
  SyncItemList l;
  l.BuildItems();
  l.Item(0, 2)->slots[4].id = 9;
  l.Item(1, 2)->slots[1].id = 9;
  l.Item(1, 2)->selected = 1;
  std::vector<uint8_t> bytes;
  l.Serialize(bytes);
  SyncItemList back;
  ASSERT_TRUE(back.Deserialize(bytes));
  ASSERT_EQ(back.FlowCount(), 2);
  EXPECT_EQ(+back.Item(0, 2)->slots[4].id, 9);
  EXPECT_EQ(+back.Item(1, 2)->slots[1].id, 9);
  EXPECT_EQ(back.ItemCount(1), l.ItemCount(1));
  // Covers an empty snapshot, one cut within its first bytes, one cut in the middle and one that
  // lacks only its last byte.
  for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
    // The target already holds a good list, so the check after it shows that a refused snapshot
    // leaves no half-read state behind.
    EXPECT_FALSE(back.Deserialize(part)) << cut;
    EXPECT_EQ(+back.Item(0, 2)->slots[4].id, 9) << "a refused snapshot changes nothing";
  }
}

}  // namespace

namespace {

// An invalid operation's checker line selects it in the operation list.
TEST_F(SyncItemListTest, TheCheckerLinksActOnTheirOperation) {
  MakeOp(1, 1);
  MakeOp(2, 1);
  // The fixture's sink is taken out so the lines go to the checker window, where their links get
  // callbacks.
  SetSyncCheckerSink(nullptr);
  // The checker window from the program's own file.
  InitGraf();
  InitWindows();
  ClearWindowTable();
  const int16_t program = openresfile(KV_PROGRAM_FILE, fsRdPerm);
  ASSERT_GT(program, 0);
  // Makes the program file the current one for resource lookups before the window is opened from
  // it.
  UseResFile(program);
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, false));
  ASSERT_NE(CheckerOf(kSyncCheckerWindow), nullptr);
  ResetOpTileModel();
  // Operation 1 starts out selected so that the link has to replace the selection, not just add
  // operation 2 to it.
  SetOpTileSelected(1, true);
  WriteSyncCheckerLine({"select", 0, kSyncLinkSelectOp, 2});
  WriteSyncCheckerLine({"owner", 0, kSyncLinkOwner, 2});
  CChecker* c = CheckerOf(kSyncCheckerWindow);
  ASSERT_EQ(c->Lines().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Fatal, as the next line calls through the pointer.
    ASSERT_NE(c->Lines()[i].callback, nullptr);
    c->Lines()[i].callback(c->Lines()[i].data);
  }
  EXPECT_FALSE(IsOpTileSelected(1));
  EXPECT_TRUE(IsOpTileSelected(2));
  EXPECT_EQ(GetCurrentOp(), 2);
  EXPECT_TRUE(GetOpUseSpindleRPM(2)) << "the owner line makes it the spindle-speed owner";
  // The checker is deleted before the window table is cleared and its resource file closed.
  delete c;
  ClearWindowTable();
  CloseResFile(program);
  ResetOpTileModel();
}

}  // namespace
