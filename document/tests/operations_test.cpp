#include "document/operations.h"

#include "ops_fixture.h"
#include "pathdata/store/op_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using opstest::OpsTest;

class Operations : public OpsTest {};

int gUndoKind = 0;
std::vector<std::pair<int, OpEventRecord>> gFired;
template <int Kind>
void Record(OpEventRecord* r) {
  gFired.push_back({Kind, *r});
}

class OperationsWithUndo : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gUndoKind = 0;
    OpServiceHooks hooks;
    hooks.lastUndoKind = [] { return gUndoKind; };
    SetOpServiceHooks(hooks);
  }
};

TEST_F(Operations, EmptyTableGivesNeutralAnswers) {
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(GetOpTool(1), 0);
  EXPECT_EQ(GetOpMachineType(1), 2);
  EXPECT_EQ(GetOpProcessID(1), -1);
  trOpInfo info;
  std::memset(&info, 0x55, sizeof info);
  GetOpInfo(&info, 1);
  EXPECT_TRUE(Alerted("GetOpInfo: Bad op status"));
  const trOpInfo zero{};
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
}

TEST_F(Operations, NewOpGivesAFreshRecordAndLeavesTheStatus) {
  OpServiceHooks hooks;
  hooks.wpPartOffsetZ = [] { return -2.5; };
  SetOpServiceHooks(hooks);
  ASSERT_TRUE(NewOp(7));
  EXPECT_EQ(GetOpStoredStatus(7), 0);
  EXPECT_EQ(GetOpDataIndex(7), 0);
  OpRecord rec;
  ASSERT_TRUE(GetOpSlotRecord(0, rec));
  EXPECT_EQ(rec.get(OpHead::kTool), -1);
  EXPECT_EQ(rec.get(OpHead::kProcessId), -1);
  EXPECT_EQ(rec.get(OpHead::kProcessOffset), -1);
  EXPECT_EQ(rec.get(OpHead::kAttrSet), -1);
  EXPECT_EQ(ReadLE<int32_t>(rec.head + 74), 4);
  EXPECT_EQ(ReadLE<int32_t>(rec.head + 78), 3);
  EXPECT_EQ(rec.info.machineType(), 2);
  EXPECT_EQ(rec.info.get(OpInfoCommon::kZValue), -2.5);
  EXPECT_TRUE(GetOpListState().listChanged && GetOpListState().dataChanged);
  SetOpStatus(7, 1);
  EXPECT_EQ(GetOpTool(7), 65535);  // an unfinished record's -1 read unsigned
}

TEST_F(Operations, InfoComesBackByteForByteExceptTheRegisteredFlag) {
  MachineDefHooks m;
  m.machineHasRotaryAxis = [] { return true; };
  SetMachineDefHooks(m);
  trOpInfo in = Info(0, 2, 9);
  in.setRegisteredFlag(1);  // recomputed on store: no type is registered
  MakeOp(1, in, 3);
  trOpInfo out;
  GetOpInfo(&out, 1);
  in.setRegisteredFlag(0);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
  EXPECT_EQ(GetOpMachineType(1), 0);
  EXPECT_EQ(GetOpTool(1), 3);
}

TEST_F(Operations, StatusOfADoneOperationFollowsItsTool) {
  OpServiceHooks hooks;
  hooks.getToolStatus = [](int32_t tool) { return tool == 5 ? 1 : 2; };
  SetOpServiceHooks(hooks);
  struct Case {
    int32_t machine, kind, tool, stored, expected;
  } cases[] = {
      {0, 1, 5, 2, 1},  // tool not ready: the tool's status
      {0, 1, 6, 2, 2},
      {0, 1, 5, 1, 1},
      {1, 4, 5, 2, 2},  // a lathe utility operation always reads its own status
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Info(c.machine, c.kind), int16_t(c.tool), -1, 0, c.stored);
    EXPECT_EQ(GetOpStatus(op), c.expected) << op;
    ++op;
  }
}

// The status against its general reading: the stored status, or for a stored operation that is
// no lathe utility the status of the tool GetOpTool gives.
TEST_F(Operations, StatusIsTheStoredOneOrThatOfTheToolTheOperationGives) {
  OpServiceHooks hooks;
  // Distinct answers per tool, so that a wrong tool number shows.
  hooks.getToolStatus = [](int32_t tool) { return tool == 65535 ? 7 : tool == 0 ? 9 : tool % 3; };
  SetOpServiceHooks(hooks);
  struct Kind {
    int32_t machine, kind;
  } kinds[] = {{0, 1}, {0, 4}, {1, 1}, {1, 4}, {2, 4}};
  int16_t op = 1;
  for (const Kind& k : kinds)
    for (int32_t tool : {-1, 0, 4, 5, 6})
      for (int32_t stored : {0, 1, 2, 3}) {
        MakeOp(op, Info(k.machine, k.kind), int16_t(tool), -1, 0, stored);
        const int32_t s = GetOpStoredStatus(op);
        const bool utility = k.machine == 1 && k.kind == 4;
        const int32_t general = s == 2 && !utility ? GetToolStatus(GetOpTool(op)) : s;
        EXPECT_EQ(GetOpStatus(op), general)
            << "machine " << k.machine << " kind " << k.kind << " tool " << tool << " stored " << stored;
        ++op;
      }
  for (int16_t outside : {int16_t(-1), int16_t(0), op, int16_t(kMaxOps + 1)})
    EXPECT_EQ(GetOpStatus(outside), GetOpStoredStatus(outside) == 2 ? GetToolStatus(GetOpTool(outside))
                                                                      : GetOpStoredStatus(outside))
        << outside;
}

TEST_F(Operations, SetOpStatusWithTheStoredValueMarksNothing) {
  MakeOp(1, Info(0, 1), 1);
  GetOpListState().listChanged = 0;
  int calls = 0;
  OpServiceHooks hooks;
  static int* counter = &calls;
  hooks.callEventCallbacks = [](int32_t, int32_t, int32_t, int32_t*) {
    ++*counter;
    return true;
  };
  SetOpServiceHooks(hooks);
  SetOpStatus(1, 2);
  EXPECT_EQ(GetOpListState().listChanged, 0);
  EXPECT_EQ(calls, 0);
  SetOpStatus(1, 1);
  EXPECT_EQ(GetOpListState().listChanged, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GetOpStoredStatus(1), 1);
}

TEST_F(Operations, KillOpFreesTheSlotForTheNextOperation) {
  int repaints = 0;
  static int* counter = &repaints;
  OpServiceHooks hooks;
  hooks.refreshGeoWindow = [] { ++*counter; };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(0, 1), 1, -1, 0, 2);
  MakeOp(2, Info(0, 1), 1, -1, 0, 1);
  KillOp(2);  // status 1: the render is not touched
  EXPECT_EQ(repaints, 0);
  KillOp(1);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(GetOpStoredStatus(1), 0);
  OpRecord rec;
  ASSERT_TRUE(GetOpSlotRecord(0, rec));
  EXPECT_TRUE(rec.isFree());
  EXPECT_EQ(rec.get(OpHead::kTool), 0);
  ASSERT_TRUE(NewOp(3));
  EXPECT_EQ(GetOpDataIndex(3), 0);  // the lowest free slot
  KillOp(9);                         // nothing there: nothing happens
}

TEST_F(Operations, DirtyCallbacksRunInOrderUnlessSuppressed) {
  gFired.clear();
  EXPECT_EQ(qv_SetDirtyOperationCallBack(6, Record<0>), -1);
  EXPECT_EQ(qv_SetDirtyOperationCallBack(4, Record<4>), 0);
  EXPECT_EQ(qv_SetDirtyOperationCallBack(4, Record<4>), 0);  // not twice
  EXPECT_EQ(qv_SetDirtyOperationCallBack(0, Record<0>), 0);
  EXPECT_EQ(qv_SetDirtyOperationCallBack(1, Record<1>), 0);
  ASSERT_TRUE(NewOp(5));
  KillOp(5);  // status 0: nothing
  SetOpStatus(5, 2);
  KillOp(5);
  std::vector<int> kinds;
  for (auto& f : gFired) kinds.push_back(f.first);
  EXPECT_EQ(kinds, (std::vector<int>{4, 0, 4, 1}));
  EXPECT_EQ(gFired[1].second.a, 5);
  gFired.clear();
  PushSuppressDirtyCallbacks();
  ASSERT_TRUE(NewOp(6));
  EXPECT_TRUE(gFired.empty());
  PopSuppressDirtyCallbacks();
  EXPECT_EQ(qv_ClearDirtyOperationCallBack(4, Record<4>), 0);
  ASSERT_TRUE(NewOp(7));
  ASSERT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gFired[0].first, 0);
}

void RemovesTheNext(OpEventRecord*);
void Second(OpEventRecord* r) { gFired.push_back({2, *r}); }
void Added(OpEventRecord* r) { gFired.push_back({3, *r}); }
void RemovesTheNext(OpEventRecord* r) {
  gFired.push_back({1, *r});
  qv_ClearDirtyOperationCallBack(4, Second);
  qv_SetDirtyOperationCallBack(4, Added);
}

TEST_F(Operations, CallbackListChangedWhileItRunsIsSafe) {
  gFired.clear();
  qv_SetDirtyOperationCallBack(4, RemovesTheNext);
  qv_SetDirtyOperationCallBack(4, Second);
  FireOpDirtyCallbacks(4, {1, 0});
  ASSERT_EQ(gFired.size(), 1u);  // the removed one is skipped, the added one waits
  EXPECT_EQ(gFired[0].first, 1);
  gFired.clear();
  FireOpDirtyCallbacks(4, {1, 0});
  ASSERT_EQ(gFired.size(), 2u);
  EXPECT_EQ(gFired[1].first, 3);
}

TEST_F(Operations, CompactionMovesUsedRecordsDown) {
  // Slots 0..4 for operations 1..5; operations on slots 0 and 2 go.
  for (int16_t op = 1; op <= 5; ++op) MakeOp(op, Info(0, 1, uint8_t(op)), op);
  KillOp(1);
  KillOp(3);
  ASSERT_EQ(GetOpListState().slotCount, 5);
  OpRecord before4;
  GetOpRecord(4, before4);
  GetOpListState().listChanged = 0;
  CompactOpSlots();
  EXPECT_EQ(GetOpDataIndex(2), 0);
  EXPECT_EQ(GetOpDataIndex(4), 2);
  EXPECT_EQ(GetOpDataIndex(5), 4);
  EXPECT_EQ(GetOpListState().slotCount, 5);
  EXPECT_EQ(GetOpListState().freeHint, 5);
  EXPECT_EQ(GetOpListState().listChanged, 1);  // moved entries are written with the table
  OpRecord after4;
  GetOpRecord(4, after4);
  EXPECT_EQ(std::memcmp(&before4, &after4, sizeof before4), 0);
  EXPECT_TRUE(GetOpListState().releaseSlots.empty());
  // The table is cut after the last used record; vacated slots count as free next time.
  KillOp(5);
  CompactOpSlots();
  EXPECT_EQ(GetOpDataIndex(4), 1);
  EXPECT_EQ(GetOpListState().slotCount, 2);
}

TEST_F(Operations, FullTableRefusesNewOperations) {
  MakeOp(1, Info(0, 1), 1);
  OpListState& st = GetOpListState();
  // Every one of the 16,384 slots holds a record.
  SetHandleSize(st.data, Size(kMaxOpSlots) * kOpRecordSize);
  ASSERT_EQ(MemError(), noErr);
  for (int32_t s = 1; s < kMaxOpSlots; ++s)
    WriteLE<int32_t>(reinterpret_cast<uint8_t*>(*st.data) + size_t(s) * kOpRecordSize + kOpHeadSize, 0);
  st.slotCount = int16_t(kMaxOpSlots);
  st.freeHint = int16_t(kMaxOpSlots);
  const uint16_t entry = GetOpEntry(2);
  EXPECT_EQ(AllocOpSlot(), -1);
  EXPECT_FALSE(NewOp(2));
  EXPECT_TRUE(Alerted("operation table is full"));
  EXPECT_EQ(GetOpEntry(2), entry);
  EXPECT_EQ(st.slotCount, kMaxOpSlots);
}

TEST_F(OperationsWithUndo, CopyOnWriteMovesARecordOncePerAction) {
  MakeOp(1, Info(0, 1), 1);
  CommitOpSlots();
  const int16_t old = GetOpDataIndex(1);
  gUndoKind = 4;
  trOpInfo info = Info(0, 1, 40);
  SetOpInfo(1, info);
  const int16_t moved = GetOpDataIndex(1);
  EXPECT_NE(moved, old);
  SetOpInfo(1, Info(0, 1, 41));
  EXPECT_EQ(GetOpDataIndex(1), moved);  // the second change finds the slot made in this action
  // The old record stays for undo until the action is committed.
  OpRecord oldRec;
  ASSERT_TRUE(GetOpSlotRecord(old, oldRec));
  EXPECT_FALSE(oldRec.isFree());
  EXPECT_EQ(GetOpListState().releaseSlots, std::vector<int16_t>{old});
  CommitOpSlots();
  ASSERT_TRUE(GetOpSlotRecord(old, oldRec));
  EXPECT_TRUE(oldRec.isFree());
}

TEST_F(OperationsWithUndo, KindsThatWriteInPlace) {
  for (int kind : {0, 1, 2, 7, 8, 16}) {
    MakeOp(1, Info(0, 1), 1);
    CommitOpSlots();
    const int16_t slot = GetOpDataIndex(1);
    gUndoKind = kind;
    SetOpInfo(1, Info(0, 2));
    EXPECT_EQ(GetOpDataIndex(1), slot) << kind;
    gUndoKind = 0;
    KillOp(1);
  }
}

TEST_F(OperationsWithUndo, SlotMadeAndKilledInOneActionIsFreedAtOnce) {
  gUndoKind = 3;
  MakeOp(1, Info(0, 1), 1);
  const int16_t slot = GetOpDataIndex(1);
  KillOp(1);
  OpRecord rec;
  ASSERT_TRUE(GetOpSlotRecord(slot, rec));
  EXPECT_TRUE(rec.isFree());
  EXPECT_TRUE(GetOpListState().releaseSlots.empty());
}

TEST_F(OperationsWithUndo, FullTableWritesInPlaceUnderCopyOnWrite) {
  MakeOp(1, Info(0, 1), 1);
  CommitOpSlots();
  GetOpListState().freeHint = int16_t(kMaxOpSlots);
  gUndoKind = 4;
  SetOpInfo(1, Info(0, 2, 77));
  EXPECT_EQ(GetOpDataIndex(1), 0);
  trOpInfo out;
  GetOpInfo(&out, 1);
  EXPECT_EQ(out.kind(), 2);
}

TEST_F(Operations, LatheUtilityToolFollowsItsFlow) {
  static bool mayMove = false;
  OpServiceHooks hooks;
  hooks.opMayMoveTool = [](int16_t) { return mayMove; };
  hooks.getToolTG = [](int32_t tool) { return tool; };
  hooks.getTGFlow = [](int32_t tg) { return tg == 4 ? 2 : 1; };
  SetOpServiceHooks(hooks);
  trOpInfo info = Info(1, 4);
  info.set(OpInfoLathe::kUtilityFlow, int32_t(2));
  MakeOp(1, info, 4);
  MakeOp(2, info, 3);
  mayMove = false;
  EXPECT_EQ(GetOpTool(1), 0);
  mayMove = true;
  EXPECT_EQ(GetOpTool(1), 4);
  EXPECT_EQ(GetOpTool(2), 0);  // its turret group runs another flow
}

// The tool, the machine type and the status against the operation's whole record: every
// machine type and kind, tool numbers with the sign bit, each stored status (and a complete
// record whose status was cleared), lathe utilities that may or may not move their tool on
// either flow, an entry that points past the slot table, and numbers outside the list.
// Walking the numbers with NextOpWithStatus against asking GetOpStatus of each: the same numbers
// found, the same tools asked in the same order, and the same memory error left behind.
std::vector<int32_t> gToolsAsked;
TEST_F(Operations, NextOpWithStatusAnswersAsAskingEveryNumber) {
  OpServiceHooks hooks;
  hooks.getToolStatus = [](int32_t tool) {
    gToolsAsked.push_back(tool);
    if (tool == 4) GetHandleSize(nullptr);  // leaves a memory error behind
    return tool % 3;
  };
  SetOpServiceHooks(hooks);
  struct Op {
    int16_t op;
    int32_t machine, kind, tool, stored;
  } ops[] = {{1, 0, 1, 5, 2},   {2, 0, 1, 3, 2},    {5, 0, 1, 3, 1},      {7, 0, 1, 3, 3},
             {9, 1, 4, 3, 2},   {100, 0, 1, 4, 2},  {101, 0, 1, 6, 2},    {3000, 0, 1, 4, 2},
             {kMaxOps - 1, 0, 1, 3, 0}, {kMaxOps, 0, 1, 4, 2}};
  for (const Op& o : ops) MakeOp(o.op, Info(o.machine, o.kind), int16_t(o.tool), -1, 0, o.stored);
  struct Walk {
    int16_t after, last;
  } walks[] = {{0, kMaxOps}, {0, 50},     {1, 100},    {100, 100}, {99, 100},
               {0, 3000},    {-3, 10},    {2999, int16_t(kMaxOps + 5)}, {kMaxOps, kMaxOps}, {5, 3}};
  auto walkGeneral = [](const Walk& w) {
    std::vector<int16_t> found;
    for (int32_t n = std::max(w.after + 1, 1); n <= w.last; ++n)
      if (GetOpStatus(int16_t(n)) != 0) found.push_back(int16_t(n));
    return found;
  };
  auto walkNext = [](const Walk& w) {
    std::vector<int16_t> found;
    for (int16_t n = NextOpWithStatus(w.after, w.last); n > 0; n = NextOpWithStatus(n, w.last))
      found.push_back(n);
    return found;
  };
  for (bool withList : {true, false}) {
    const Handle list = GetOpListState().list;
    if (!withList) GetOpListState().list = nullptr;
    for (const Walk& w : walks) {
      for (OSErr before : {OSErr(noErr), OSErr(memFullErr)}) {
        gToolsAsked.clear();
        memory_detail::lastError = before;
        const std::vector<int16_t> general = walkGeneral(w);
        const std::vector<int32_t> generalAsked = gToolsAsked;
        const OSErr generalErr = MemError();
        gToolsAsked.clear();
        memory_detail::lastError = before;
        EXPECT_EQ(walkNext(w), general) << w.after << ".." << w.last << " list " << withList;
        EXPECT_EQ(gToolsAsked, generalAsked) << w.after << ".." << w.last;
        EXPECT_EQ(MemError(), generalErr) << w.after << ".." << w.last << " list " << withList;
      }
    }
    GetOpListState().list = list;
  }
  EXPECT_EQ(NextOpWithStatus(0, kMaxOps), 1);
  EXPECT_EQ(NextOpWithStatus(1, kMaxOps), 5);
  EXPECT_EQ(NextOpWithStatus(7, kMaxOps), 9);  // a lathe utility: its own status, not its tool's
}

TEST_F(Operations, ToolMachineTypeAndStatusAreThoseOfTheWholeRecord) {
  static bool mayMove = false;
  OpServiceHooks hooks;
  hooks.opMayMoveTool = [](int16_t) { return mayMove; };
  hooks.getToolTG = [](int32_t tool) { return tool; };
  hooks.getTGFlow = [](int32_t tg) { return tg == 4 ? 2 : 1; };
  // Distinct answers per tool, so that a wrong tool number shows in the status.
  hooks.getToolStatus = [](int32_t tool) { return tool == 65535 ? 7 : tool == 0 ? 9 : tool % 3; };
  SetOpServiceHooks(hooks);
  const struct {
    int32_t machine, kind;
  } kinds[] = {{0, 1}, {0, 4}, {1, 1}, {1, 4}, {2, 4}, {1, 0}};
  auto general = [](int16_t op, uint16_t& tool, int32_t& machine) {
    OpRecord rec;
    tool = 0;
    machine = 2;
    if (op <= 0 || !GetOpRecord(op, rec)) return;
    machine = rec.info.machineType();
    const int16_t t = rec.get(OpHead::kTool);
    if (machine == 1 && rec.info.kind() == 4) {
      const int32_t flow = rec.info.get(OpInfoLathe::kUtilityFlow);
      if (!mayMove || (t > 0 && flow > 0 && (t == 4 ? 2 : 1) != flow)) return;
    }
    tool = uint16_t(t);
  };
  std::vector<int16_t> ops;
  int16_t op = 1;
  for (const auto& k : kinds)
    for (int32_t flow : {0, 2})
      for (int16_t tool : {int16_t(-1), int16_t(0), int16_t(3), int16_t(4), int16_t(-32000)})
        for (int32_t stored : {0, 1, 2, 3, -1}) {
          trOpInfo info = Info(k.machine, k.kind);
          info.set(OpInfoLathe::kUtilityFlow, flow);
          // -1: a complete record whose status is then cleared.
          MakeOp(op, info, tool, -1, 0, stored < 0 ? 2 : stored);
          if (stored < 0) SetOpStatus(op, 0);
          ops.push_back(op++);
        }
  // An entry whose slot lies past the table reads as the zeroed record.
  ASSERT_TRUE(NewOp(op));
  SetOpEntry(op, uint16_t((2 << kOpStatusShift) | (kOpSlotMask - 1)));
  ops.push_back(op);
  for (int16_t outside : {int16_t(-1), int16_t(0), int16_t(op + 1), int16_t(kMaxOps + 1)}) ops.push_back(outside);
  for (bool move : {false, true}) {
    mayMove = move;
    for (int16_t o : ops) {
      uint16_t tool = 0;
      int32_t machine = 0;
      general(o, tool, machine);
      EXPECT_EQ(GetOpTool(o), tool) << "op " << o << " may move " << move;
      EXPECT_EQ(GetOpMachineType(o), machine) << "op " << o;
      {
        // The one look-up answers as the two queries for every stored operation but a lathe
        // utility, and declines the rest, leaving its outputs alone.
        OpRecord r;
        const bool plain = o > 0 && GetOpStoredStatus(o) != 0 && GetOpRecord(o, r) &&
                           !(r.info.machineType() == 1 && r.info.kind() == 4);
        uint16_t both = 12345;
        int32_t type = -7;
        EXPECT_EQ(GetOpToolAndMachineType(o, both, type), plain) << "op " << o;
        EXPECT_EQ(both, plain ? tool : uint16_t(12345)) << "op " << o;
        EXPECT_EQ(type, plain ? machine : -7) << "op " << o;
      }
      // Stored and no lathe utility: the status of the record's own tool, whatever the hooks say.
      OpRecord rec;
      const bool whole = o > 0 && GetOpRecord(o, rec);
      const bool utility = whole && rec.info.machineType() == 1 && rec.info.kind() == 4;
      const int32_t stored = GetOpStoredStatus(o);
      const int32_t status =
          stored == 2 && !utility ? GetToolStatus(whole ? uint16_t(rec.get(OpHead::kTool)) : 0) : stored;
      EXPECT_EQ(GetOpStatus(o), status) << "op " << o;
    }
  }
}

TEST_F(Operations, ClearOpSyncAlertsForAMissingOperationAndKeepsTheChange) {
  ClearOpSync(3, 0);
  EXPECT_TRUE(Alerted("ClearOpSync: Bad op status"));
  trOpInfo info = Info(0, 1);
  info.setSyncNumber(4, 9);
  MakeOp(1, info, 1);
  GetOpListState().dataChanged = 0;
  ClearOpSync(1, 4);
  trOpInfo out;
  GetOpInfo(&out, 1);
  EXPECT_EQ(out.syncNumber(4), 0);
  EXPECT_EQ(GetOpListState().dataChanged, 1);
}

}  // namespace

namespace {

TEST_F(Operations, PathLayerSeesTheTableOnceInstalled) {
  const OpAccessHooks saved = GetOpAccessHooks();
  ASSERT_TRUE(NewOp(4));
  SetOpStatus(4, 1);
  EXPECT_EQ(pathops::GetOpDataIndex(4), -1);  // before: the neutral answers of a missing operation
  EXPECT_EQ(pathops::GetMOpType(4), 5);
  InstallOpAccessHooks();
  EXPECT_EQ(pathops::GetOpStatus(4), 1);
  EXPECT_EQ(pathops::GetOpDataIndex(4), GetOpDataIndex(4));
  EXPECT_EQ(pathops::GetOpMachineType(4), GetOpMachineType(4));
  trOpInfo info;
  EXPECT_EQ(pathops::GetMOpType(4), GetOpInfo(&info, 4)->kind());
  pathops::SetOpStatus(4, 2);
  EXPECT_EQ(GetOpStoredStatus(4), 2);
  // A free entry keeps stale slot bits: the path layer must not take them for a slot.
  EXPECT_EQ(pathops::GetOpDataIndex(9), -1);
  EXPECT_EQ(pathops::GetMOpType(9), 5);
  SetOpAccessHooks(saved);
}

}  // namespace
