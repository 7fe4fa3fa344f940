/*
 * Runs the operation setters on a small table and checks both what lands in the stored record and
 * what happens around it: which data slot holds the record, which events are reported, which
 * clearance requests go out and where the sync counter stands. The fixture installs service hooks
 * that log events into namespace-level vectors and answer with fixed tool offsets. A test that
 * needs other answers copies the installed hooks, replaces single entries and installs the copy.
 * The hook lambdas capture nothing, so whatever they read or write lives in globals or statics,
 * which have to be reset before use.
 */
#include "document/op_setters.h"

#include "document/op_tile_list_state.h"
#include "document/op_value_queries.h"
#include "geometry/plane_geom.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

// What the lastUndoKind hook answers. With 5, a changed record moves to a new slot instead of
// being edited in place.
int gUndoKind = 0;
std::vector<int32_t> gEvents;
// The two arguments of each event 29, in the order reported; MoveOp(2, 5) gives {2, 5}.
std::vector<std::pair<int32_t, int32_t>> gMoves;

class OpSetters : public OpsTest {
 protected:
  // The logs are emptied before the hooks that append to them go in, so nothing from an earlier
  // test is counted.
  void SetUp() override {
    OpsTest::SetUp();
    gUndoKind = 0;
    gEvents.clear();
    gMoves.clear();
    OpServiceHooks hooks;
    hooks.lastUndoKind = [] { return gUndoKind; };
    hooks.callEventCallbacks = [](int32_t e, int32_t a, int32_t b, int32_t*) {
      gEvents.push_back(e);
      if (e == 29) gMoves.push_back({a, b});
      return true;
    };
    // Fixed offsets make the relative storage easy to follow: a length offset of 12 is stored as
    // 12 - 3 = 9, and a cutter compensation offset of 6 as 6 - 5 = 1.
    hooks.getToolLenOffset = [](int32_t) { return 3; };
    hooks.getToolCRCOffset = [](int32_t) { return 5; };
    SetOpServiceHooks(hooks);
    ResetOpTileModel();
  }
  void TearDown() override {
    ResetOpTileModel();
    OpsTest::TearDown();
  }
};

TEST_F(OpSetters, SettingTheCurrentValueChangesNothing) {
  MakeOp(1, Info(0, 1), 4);
  SetOpCS(1, 6);
  SetOpClearance(1, 0, 2.0);
  // The preparing edits are committed and their traces cleared, so a changed slot, flag or event
  // below can only come from the repeated values.
  CommitOpSlots();
  GetOpListState().dataChanged = 0;
  gEvents.clear();
  // Set only after the preparation, so copy-on-write applies to the edits under test and not to
  // building the operation.
  gUndoKind = 5;  // copy-on-write
  const int16_t slot = GetOpDataIndex(1);
  SetOpCS(1, 6);
  SetOpTool(1, 4);
  SetOpClearance(1, 0, 2.0 + xAccuracy / 2);  // within the tolerance
  OpRecord r;
  GetOpRecord(1, r);
  // Writes back whatever the record holds, so the test does not depend on the fixture's pattern
  // for this flag.
  SetOpCompFlag(1, r.info.get(OpInfoCommon::kCutterComp) != 0);
  EXPECT_EQ(GetOpDataIndex(1), slot);
  EXPECT_EQ(GetOpListState().dataChanged, 0);
  EXPECT_TRUE(gEvents.empty());
  // A real change moves the record once and reports it.
  SetOpCS(1, 7);
  const int16_t moved = GetOpDataIndex(1);
  EXPECT_NE(moved, slot);
  // A second real change stays in the slot the first one moved to; a new copy for each edit would
  // fail here.
  SetOpWorkgroup(1, 3);
  EXPECT_EQ(GetOpDataIndex(1), moved);
  EXPECT_EQ(GetOpCS(1), 7);
  EXPECT_EQ(GetOpDataIndex(1), moved);
  EXPECT_FALSE(gEvents.empty());
}

// Unlocked, the record holds the difference from the tool's own offset; with bit 0x10 set it holds
// the full value. Switching the lock converts the stored number (9 to 12 and back), while
// GetOpTLOffset reads 12 throughout.
TEST_F(OpSetters, ToolLengthOffsetIsRelativeUntilLocked) {
  MakeOp(1, Info(0, 1), 4);
  SetOpTLOffset(1, 12);
  OpRecord r;
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.get(OpInfoCommon::kToolLengthOffset), 9);
  EXPECT_EQ(GetOpTLOffset(1), 12);
  SetOpLock(1, 0x10, true);
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.get(OpInfoCommon::kToolLengthOffset), 12);
  EXPECT_EQ(GetOpTLOffset(1), 12);
  SetOpLock(1, 0x10, false);
  EXPECT_EQ(GetOpTLOffset(1), 12);
  SetOpCRCOffset(1, 6);
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.get(OpInfoCommon::kCutterCompOffset), 1);
}

// A mask sets or clears all its bits at once, and each locked offset keeps its effective value.
TEST_F(OpSetters, LockBitsTakeAMask) {
  MakeOp(1, Info(0, 1), 4);
  SetOpTLOffset(1, 12);
  SetOpCRCOffset(1, 6);
  SetOpLockBits(1, 0x10 | 0x800 | 0x1, true);
  EXPECT_EQ(GetOpFlags(1) & 0x811, 0x811);
  EXPECT_TRUE(GetOpLockBits(1, 0x800));
  // One matching bit is enough: the flags hold 0x811, so the mask 0x3 hits bit 0x1, while 0x6 hits
  // nothing.
  EXPECT_TRUE(GetOpLockBits(1, 0x2 | 0x1));
  EXPECT_FALSE(GetOpLockBits(1, 0x2 | 0x4));
  OpRecord r;
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.get(OpInfoCommon::kToolLengthOffset), 12);
  EXPECT_EQ(r.info.get(OpInfoCommon::kCutterCompOffset), 6);
  // Clears two of the three bits. 0x800 must survive, and the length offset goes back to its
  // relative form, 12 - 3 = 9.
  SetOpLockBits(1, 0x10 | 0x1, false);
  EXPECT_EQ(GetOpFlags(1) & 0x811, 0x800);
  EXPECT_EQ(GetOpTLOffset(1), 12);
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.get(OpInfoCommon::kToolLengthOffset), 9);
  // A missing operation has no lock and takes none.
  EXPECT_FALSE(GetOpLockBits(7, -1));
  SetOpLockBits(7, 0x10, true);
  EXPECT_FALSE(GetOpLockBits(7, 0x10));
}

// Edits that change what the lathe clearances depend on ask for them again; those that change
// the clearance inputs themselves ask for a whole recalculation.
TEST_F(OpSetters, ClearanceRequestsCarryTheirFullFlag) {
  // Static so the hook lambda can reach it without a capture. It outlives the test body, hence the
  // clear that follows.
  static std::vector<int32_t> requests;
  requests.clear();
  // Starts from the installed hooks, so the tool offsets and the event log keep working beside the
  // added one.
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.triggerClearanceRecalc = [](int32_t full) { requests.push_back(full); };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(1, 0), 4);  // lathe contour
  MakeOp(2, Info(1, 0), 4);
  struct Case {
    const char* edit;
    void (*run)();
    int32_t full;
  };
  const Case cases[] = {
      {"link flag", [] { SetOpInterOpFlag(1, 1); }, 1},
      {"length offset", [] { SetOpTLOffset(1, 9); }, 1},
      {"automatic clearance", [] { SetLOpAutoClearance(1, false); }, 1},  // the pattern has it on
      {"sync point", [] { SetOpSync(1, 2, 7); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    requests.clear();
    c.run();
    ASSERT_FALSE(requests.empty());
    // An edit may ask more than once, but all its requests have to carry the same flag.
    for (int32_t full : requests) EXPECT_EQ(full, c.full);
  }
  // No slot filled: the requests go nowhere.
  SetOpServiceHooks(OpServiceHooks{});
  CallTriggerClearanceRecalc(1);
  CallAutoCalcClearances();
}

TEST_F(OpSetters, OrderPositionOfLatheOperations) {
  MakeOp(1, Info(1, 0), 4);  // lathe
  MakeOp(2, Info(0, 1), 4);  // mill
  SetOpOrderPos(1, 6);
  EXPECT_EQ(GetLOpClearanceRef(1), 6);
  // The whole mill record is compared byte by byte, so a write to any field would be noticed, not
  // just one to the clearance reference.
  const OpRecord before = [] { OpRecord r; GetOpRecord(2, r); return r; }();
  SetOpOrderPos(2, 6);
  OpRecord after;
  GetOpRecord(2, after);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST_F(OpSetters, GuardsOfLatheOnlySetters) {
  MakeOp(1, Info(0, 1), 4);  // mill
  MakeOp(2, Info(1, 2), 4);  // lathe thread
  MakeOp(3, Info(1, 0), 4);  // lathe contour
  const OpRecord before1 = [] { OpRecord r; GetOpRecord(1, r); return r; }();
  SetOpSpindleDir(1, 3);
  SetOpSpindleDir(2, 3);
  SetLOpStrokeSync(1, true);
  OpRecord r;
  GetOpRecord(1, r);
  EXPECT_EQ(std::memcmp(&r, &before1, sizeof r), 0);
  GetOpRecord(2, r);
  // Fails only if direction 3 and the override are both present, so a pattern that already holds
  // one of the two does not break the check.
  EXPECT_EQ(r.info.get(OpInfoLathe::kSpindleDirection) == 3 &&
                r.info.get(OpInfoLathe::kSpindleOverride) == 1,
            false);
  SetOpSpindleDir(3, 3);
  GetOpRecord(3, r);
  EXPECT_EQ(r.info.get(OpInfoLathe::kSpindleOverride), 1);
  EXPECT_EQ(r.info.get(OpInfoLathe::kSpindleDirection), 3);
  // Stroke values only while stroke synchronisation is on.
  SetLOpStrokeSync(3, false);
  SetOpStrokeSyncValue(3, 4.5);
  EXPECT_EQ(GetOpStrokeSyncValue(3), 0.0);
  SetLOpStrokeSync(3, true);
  SetOpStrokeSyncValue(3, 4.5);
  EXPECT_EQ(GetOpStrokeSyncValue(3), 4.5);
  uint8_t hint[42];
  GetOpRotHint(3, hint);
  // The hint is a raw byte buffer, so its values are read by byte offset rather than through a
  // cast pointer.
  EXPECT_EQ(ReadLE<int32_t>(hint), 4);
  EXPECT_EQ(ReadLE<int32_t>(hint + 4), 3);
}

TEST_F(OpSetters, SyncNumbersAndTheirCombinedChannels) {
  MakeOp(1, Info(0, 1), 4);
  ClearOpSyncs(1);
  SetOpSync(1, 4, 7);
  EXPECT_EQ(GetOpListState().syncCounter, 7);
  SetOpSync(1, 4, 0);
  EXPECT_EQ(GetOpSync(1, 4), 0);
  EXPECT_EQ(GetOpListState().syncCounter, 7);  // never lowered here
  SetOpSync(1, 3, 7);
  trOpInfo info;
  GetOpInfo(&info, 1);
  // Written through the record and not through SetOpSync, to get a negative number into channel 4.
  // Channel 9 then gives the 7 of channel 3, while channel 7 gives the -2.
  info.setSyncNumber(4, -2);
  SetOpInfo(1, info);
  EXPECT_EQ(GetOpSync(1, 9), 7);  // S5 0, S4 -2, S3 7
  EXPECT_EQ(GetOpSync(1, 7), -2);
  EXPECT_EQ(GetOpSync(2, 4), 0);
  EXPECT_TRUE(Alerted("GetOpSync: Bad op status"));
  // Unlike the setter, the recalculation can lower the counter: it goes from 7 to 0.
  RecalcMaxOpSync();
  EXPECT_EQ(GetOpListState().syncCounter, 0);
}

TEST_F(OpSetters, MoveOpCarriesFlagsCurrentOperationAndEvents) {
  MakeOp(2, Info(0, 1), 4);
  MakeOp(5, Info(0, 1), 4);
  const int16_t slot = GetOpDataIndex(2);
  SetOpTileSelected(2, true);
  SetCurrentOp(2);
  gMoves.clear();
  MoveOp(2, 5);  // replaces what was at 5
  EXPECT_EQ(GetOpStoredStatus(2), 0);
  // The entry at 5 takes over the slot of 2, so the record itself is neither copied nor moved.
  EXPECT_EQ(GetOpDataIndex(5), slot);
  EXPECT_TRUE(IsOpTileSelected(5));
  EXPECT_FALSE(IsOpTileSelected(2));
  EXPECT_EQ(GetCurrentOp(), 5);
  EXPECT_EQ(gMoves, (std::vector<std::pair<int32_t, int32_t>>{{2, 5}}));
  MoveOp(7, 8);  // neither holds an operation
  EXPECT_EQ(gMoves.size(), 1u);
}

TEST_F(OpSetters, GapsAndMovesToTheMarkKeepTheOrder) {
  // Each operation's process item equals its first number, which makes the item a label that shows
  // where an operation went after renumbering.
  for (int16_t op : {1, 2, 3, 4, 5}) MakeOp(op, Info(0, 1), 4, -1, op);
  // Operations 2 to 5 shift up by one to 3 to 6, and number 2 is left empty.
  ASSERT_TRUE(InsertTileGap(2));
  EXPECT_EQ(GetOpStoredStatus(2), 0);
  EXPECT_EQ(GetOpProcessItem(3), 2);
  EXPECT_EQ(GetOpProcessItem(6), 5);
  // 1 _ 2 3 4 5: move 3 and 5 (now at 4 and 6) before 2 (now at 3).
  SetOpTileSelected(4, true);
  SetOpTileSelected(6, true);
  MoveSelectedOpsToMark(3, true);
  std::vector<int16_t> items;
  // Empty numbers are skipped, so only the order of the operations counts and not where the gap
  // ends up.
  for (int16_t op = 1; op <= 7; ++op)
    if (GetOpStoredStatus(op) != 0) items.push_back(GetOpProcessItem(op));
  EXPECT_EQ(items, (std::vector<int16_t>{1, 3, 5, 2, 4}));
  // The whole table full: no gap.
  for (int16_t op = 1; op <= kMaxOps; ++op) SetOpEntry(op, GetOpEntry(1));
  EXPECT_FALSE(InsertTileGap(2));
}

TEST_F(OpSetters, ToolSideAgreementOfLatheRecords) {
  struct Case {
    int32_t machine, kind;
    int32_t negative;
    bool allowNeg, cutXPlus, match;
  };
  const Case cases[] = {
      {1, 0, 1, true, true, true},    // turns on the negative side, tool cuts from X plus
      {1, 0, 1, false, true, false},  // the machine does not allow the negative side
      {1, 1, 0, false, false, true},
      {1, 3, 0, false, false, false},  // lathe drill: never
      {0, 1, 0, false, false, false},  // mill: never
  };
  // The hooks read the case through this static, so it must be set before each call that asks
  // them.
  static Case current;
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.allowNegSideTurn = [] { return current.allowNeg; };
  hooks.getLTlCutXPlus = [](int32_t) { return current.cutXPlus; };
  SetOpServiceHooks(hooks);
  for (const Case& c : cases) {
    current = c;
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoLathe::kNegativeSide, c.negative);
    EXPECT_EQ(InfoToolCutDirMatch(info, 3), c.match) << c.machine << "/" << c.kind;
    // Tool 0 never matches, even for the records that agree with tool 3.
    EXPECT_FALSE(InfoToolCutDirMatch(info, 0));
  }
  MakeOp(1, Info(1, 0), 4);
  // Supplies only the hook answers of the third case; the record is the one made above. Number 2
  // holds no operation and so cannot match.
  current = cases[2];
  EXPECT_TRUE(IsOpToolCutDirMatch(1));
  EXPECT_FALSE(IsOpToolCutDirMatch(2));
}

TEST_F(OpSetters, InsertionMarkPlaces) {
  // Mode 1 stands between tiles, before any number; mode 2 on an empty slot only.
  MakeOp(3, Info(0, 1), 4);
  const OpListInsertionMark& m = GetOpListInsertionMark();
  struct Case {
    int16_t mode, position;
    bool valid;
  };
  // Positions run from 1 to 16000, so 0 and 16001 are refused, and so are modes 0 and 3. Position
  // 3 is occupied, which rules out mode 2 but not mode 1.
  const Case cases[] = {{1, 9, true},    {1, 3, true},  {2, 9, true},  {2, 3, false}, {1, 0, false},
                        {1, 16001, false}, {2, 16001, false}, {0, 5, true}, {3, 5, false}, {1, 16000, true}};
  for (const Case& c : cases)
    EXPECT_EQ(CanMarkOpListInsertion(m, c.mode, c.position), c.valid) << c.mode << " " << c.position;
}

// What the list window was asked to do with the mark's places.
std::vector<std::string> gMarkCalls;
// Logs into the same list as InvalMark, so the order between the two kinds of call can be checked
// too.
void EraseMark(int16_t mode, int16_t position) {
  gMarkCalls.push_back("erase " + std::to_string(mode) + " " + std::to_string(position));
}
void InvalMark(int16_t mode, int16_t position) {
  gMarkCalls.push_back("inval " + std::to_string(mode) + " " + std::to_string(position));
}

TEST_F(OpSetters, AnInvalidMarkBecomesNoMarkAndTheOldPlaceIsRedrawn) {
  MakeOp(3, Info(0, 1), 4);
  OpListInsertionHooks hooks;
  hooks.erase = EraseMark;
  hooks.invalidate = InvalMark;
  SetOpListInsertionHooks(hooks);
  gMarkCalls.clear();
  // A reference to the live mark, so it shows the new state after each call without being fetched
  // again.
  const OpListInsertionMark& m = GetOpListInsertionMark();
  SetOpListInsertion(2, 5);
  EXPECT_EQ(m.mode, 2);
  EXPECT_EQ(m.position, 5);
  SetOpListInsertion(1, 2);  // the old place invalidated, then the new one
  SetOpListInsertion(2, 3);  // an operation holds 3: no mark, the old one erased at once
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(m.position, -1);
  // There is no mark left to remove, so this second refusal adds no call and the log ends with the
  // erase.
  SetOpListInsertion(1, 16001);
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(m.position, -1);
  SetOpListInsertionHooks(OpListInsertionHooks{});
  EXPECT_EQ(gMarkCalls, (std::vector<std::string>{"inval 2 5", "inval 2 5", "inval 1 2", "erase 1 2"}));
}

}  // namespace
