/*
 * Checks how operations are made from processes, numbered and regenerated. NewOpFromProcess places
 * an operation after the insertion point, moves that point onto it and counts repeated calls for
 * one process until ForgetLastMatchRecord starts a new run. After StartGroupAfterCreate, a
 * selected old operation is matched instead, so its number and locked fields survive. Lathe
 * processes go through NextOperation and then RegenerateLatheOp. The abort flag is shared by
 * creation and the pocket loop graph, and the last test checks it from both sides.
 */
#include "creation_fixture.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"

namespace {

using opcreatetest::CreationTest;

TEST_F(CreationTest, RepeatedCallsForOneProcessCountOffsetsAndARunStartsAgain) {
  MakeProcess(1);
  MakeProcess(2);
  const int16_t a = NewOpFromProcess(1, {});
  const int16_t b = NewOpFromProcess(1, {});
  const int16_t c = NewOpFromProcess(2, {});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(GetOpProcessOffset(a), 0);
  EXPECT_EQ(GetOpProcessOffset(b), 1);
  EXPECT_EQ(GetOpProcessOffset(c), 0);  // another process starts at 0
  // Without this the second operation of process 2 would get offset 1, as b did for process 1.
  ForgetLastMatchRecord();
  EXPECT_EQ(GetOpProcessOffset(NewOpFromProcess(2, {})), 0);
  // The new records carry the process link and the part machining tolerance.
  EXPECT_EQ(GetOpProcessID(a), GetCurrentGroupId());
  // The link is the process's item and not its position in the list.
  EXPECT_EQ(GetOpProcessItem(a), GetProcessItem(1));
  EXPECT_EQ(GetOpTool(a), 3);
  EXPECT_EQ(GetOpStatus(a), 2);
  EXPECT_DOUBLE_EQ(InfoDouble(a, OpInfoCommon::kTolerance), GetPartMachiningTol());
}

TEST_F(CreationTest, FindOpForProcessGivesTheOperationJustMade) {
  MakeProcess(1);
  MakeProcess(2);
  const int16_t op = NewOpFromProcess(1, {});
  // The insertion point now lies on op, so an operation of process 2 would take op + 1; the query
  // reports that number without creating anything.
  EXPECT_EQ(FindOpForProcess(1), op);
  // Another process would go after the insertion point.
  EXPECT_EQ(FindOpForProcess(2), op + 1);
  EXPECT_EQ(GetOpStoredStatus(int16_t(op + 1)), 0);  // a query only
}

TEST_F(CreationTest, NewOperationsFollowTheInsertionPoint) {
  MakeProcess(1);
  // Operation 5 stands alone with the numbers below it empty, so getting 6 shows that the
  // insertion point decides and not the first free number.
  MakeOp(5, Info(0, 1), 1);
  SetOpInsertionPoint(5);
  EXPECT_EQ(NewOpFromProcess(1, {}), 6);
  EXPECT_EQ(GetOpInsertionPoint(), 6);
  // A taken number is opened by moving its operations up.
  MakeOp(8, Info(0, 1), 1);
  SetOpInsertionPoint(7);
  // The data index identifies the record itself, so finding it again under 9 proves that the old
  // operation moved and was not overwritten.
  const int16_t old8 = GetOpDataIndex(8);
  EXPECT_EQ(NewOpFromProcess(1, {}), 8);
  EXPECT_EQ(GetOpDataIndex(9), old8);
}

TEST_F(CreationTest, NoFreeNumberGivesZeroWithTheAlertAndTheAbortFlag) {
  // Alerts must not be silenced, since the test counts them.
  qvi_SetSilent(0);
  MakeProcess(1);
  // Every number after the insertion point is taken and none below it is free.
  MakeOp(1, Info(0, 1), 1);
  // All the numbers share the entry of operation 1, which fills the list without making a record
  // for each.
  for (int16_t op = 2; op <= kMaxOps; ++op) SetOpEntry(op, GetOpEntry(1));
  SetOpInsertionPoint(1);
  const size_t before = Alerts().size();
  // Operation numbers start at 1, so 0 can stand for failure.
  EXPECT_EQ(NewOpFromProcess(1, {}), 0);
  EXPECT_TRUE(IsOpCreationAborted());
  EXPECT_EQ(Alerts().size(), before + 1);
}

TEST_F(CreationTest, LockedFieldsSurviveRegenerationAndUnlockedOnesComeFromTheProcess) {
  MakeProcess(1, 3, 1.5);
  const int16_t op = NewOpFromProcess(1, {});
  ASSERT_EQ(op, 1);
  trOpInfo info;
  GetOpInfo(&info, op);
  // Both values differ from those of the process, so each field shows afterwards where it came
  // from: 9.0 is kept and 8.0 gives way to 2.5.
  info.set(OpInfoCommon::kClearance0, 9.0);  // +49, locked by 0x80
  info.set(OpInfoCommon::kClearance1, 8.0);  // +57, not locked
  SetOpInfo(op, info);
  SetOpFlags(op, 0x80);
  // The sync values have no lock bit set for them here and are still carried over, like the flags
  // themselves.
  SetOpSync(op, 3, 7);
  SetOpSync(op, 4, 8);

  StartGroupAfterCreate();  // as a run ends: the next one regenerates from this group
  // The selected operation is the one to be matched. Its number 1 is then used again and no second
  // operation is added.
  SelectOnly({1});
  ForgetLastMatchRecord();
  SetOpInsertionPoint(0);
  EXPECT_EQ(NewOpFromProcess(1, {}), 1);  // the old operation's number
  EXPECT_DOUBLE_EQ(InfoDouble(1, OpInfoCommon::kClearance0), 9.0);
  EXPECT_DOUBLE_EQ(InfoDouble(1, OpInfoCommon::kClearance1), 2.5);
  EXPECT_EQ(GetOpFlags(1), 0x80);
  EXPECT_EQ(GetOpSync(1, 3), 7);
  EXPECT_EQ(GetOpSync(1, 4), 8);
}

TEST_F(CreationTest, TheUnnamedStreamSurvivesAndTheOtherCustomDataComesFromTheProcess) {
  MakeProcess(1);
  SetProcessCustomData(1, 3, "RAW");
  SetProcessCustomDataEx(1, "B", 4, "proc");
  const int16_t op = NewOpFromProcess(1, {});
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpCustomDataSizeEx(op, "B"), 4);
  SetOpCustomDataEx(op, "", 3, "abc");
  // Both the text and the size are changed here, so the process's "proc" with 4 bytes cannot be
  // mistaken for the operation's "op" with 2.
  SetOpCustomDataEx(op, "B", 2, "op");
  SetOpCustomData(op, 2, "XY");

  StartGroupAfterCreate();
  SelectOnly({op});
  ForgetLastMatchRecord();
  ASSERT_EQ(NewOpFromProcess(1, {}), op);
  char buf[8] = {};
  ASSERT_EQ(GetOpCustomDataEx(op, "", buf), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  ASSERT_EQ(GetOpCustomDataEx(op, "B", buf), 4);
  EXPECT_EQ(std::string(buf, 4), "proc");
  // The buffer still holds the last letter of "proc" as its fourth byte, so the string has to be
  // cut at the returned size.
  ASSERT_EQ(GetOpCustomData(op, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "RAW");
}

TEST_F(CreationTest, AProcessWithAnUnnamedStreamGivesANewOperationNone) {
  MakeProcess(1);
  SetProcessCustomDataEx(1, "", 2, "pp");
  SetProcessCustomDataEx(1, "K", 1, "k");
  const int16_t op = NewOpFromProcess(1, {});
  EXPECT_EQ(GetOpCustomDataSizeEx(op, ""), 0);
  // K arrives with its one byte, which shows that the named streams were copied.
  EXPECT_EQ(GetOpCustomDataSizeEx(op, "K"), 1);
}

TEST_F(CreationTest, LockFlagsTableCopiesByMachineAndKind) {
  MakeOp(1, Info(1, 3, 5), 1);  // lathe drill
  SetOpFlags(1, 0x200 | 0x8000);
  // The last argument differs from that of the old operation (9 against 5) and gives the two
  // records different values to tell apart.
  trOpInfo info = Info(1, 3, 9);
  trOpInfo old;
  GetOpInfo(&old, 1);
  int32_t flags = 0;
  int16_t cs = -1;
  // The fields locked by the two bits, +65 and +441, come from the old operation, while +496 keeps
  // its new value. The flags themselves are handed back through the pointer.
  CopyLockedInfo(1, info, &flags, &cs);
  EXPECT_EQ(flags, 0x200 | 0x8000);
  EXPECT_EQ(info.get(OpInfoField<double>{65}), old.get(OpInfoField<double>{65}));
  EXPECT_EQ(info.get(OpInfoField<double>{441}), old.get(OpInfoField<double>{441}));
  EXPECT_NE(info.get(OpInfoField<double>{496}), old.get(OpInfoField<double>{496}));
  EXPECT_EQ(info.get(OpInfoField<int32_t>{17}), old.get(OpInfoField<int32_t>{17}));
  // A lathe utility record copies nothing.
  MakeOp(2, Info(1, 4, 5), 1);
  // Every lock bit is set, so the unchanged record shows that the kind alone prevents the copy.
  SetOpFlags(2, -1);
  trOpInfo utility = Info(1, 4, 9);
  const trOpInfo before = utility;
  CopyLockedInfo(2, utility, &flags, &cs);
  EXPECT_EQ(std::memcmp(&utility, &before, sizeof utility), 0);
}

TEST_F(CreationTest, LatheToolsAProcessCannotUseAreRefused) {
  struct Case {
    int32_t ltlType;
    double width, radius;
    int32_t kind;  // lathe process kind
    bool refused;
  };
  // Two tip radii of 0.1 need a width of 0.2, so 0.1 is refused and 0.3 accepted. For type 16 the
  // same tool passes or fails by the process kind alone.
  const Case cases[] = {
      {10, 0.1, 0.1, 0, true},    // groove tool narrower than its tip
      {10, 0.3, 0.1, 0, false},
      {16, 0.0, 0.0, 0, true},    // utility tool on a contour process
      {16, 0.0, 0.0, 4, false},   // utility tool on a utility process
      {3, 0.0, 0.0, 0, false},
  };
  // Static, so that the lambdas below can read the case without capturing it.
  static Case current;
  MachineDefHooks machine;
  machine.isLatheWP = [](int32_t) { return true; };
  SetMachineDefHooks(machine);
  StepperServices steps;
  steps.GetToolType = [](int32_t) { return 1; };
  SetStepperServices(steps);
  // Starts from the hooks in place and replaces two, so the others keep working.
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getLTlType = [](int32_t) { return current.ltlType; };
  hooks.getLTlTipSize = [](int32_t, double* w, double* r) {
    *w = current.width;
    *r = current.radius;
  };
  SetOpServiceHooks(hooks);
  for (const Case& c : cases) {
    current = c;
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 4);
    SetProcessOpInfo(1, Info(1, c.kind));
    std::string text;
    EXPECT_EQ(CheckProcessTool(1, &text), c.refused) << c.ltlType << " " << c.kind;
  }
  SetStepperServices(StepperServices{});
}

TEST_F(CreationTest, SlotListsFollowOperationsThatMove) {
  MakeOp(2, Info(0, 1), 1);
  MakeOp(3, Info(0, 1), 1);
  std::vector<int16_t> slots, ops;
  AddOpSlotToList(2, slots);
  // The list holds data slots and not operation numbers, which is why it stays valid when
  // operations move.
  AddOpSlotToList(3, slots);
  AddOpSlotToList(0, slots);  // ignored
  ASSERT_EQ(slots.size(), 2u);
  MoveOp(3, 7);
  MoveOp(2, 5);
  OpSlotsToOpList(slots, ops);
  // The order follows the slot list: the first slot was operation 2, now 5, and the second was 3,
  // now 7.
  EXPECT_EQ(ops, (std::vector<int16_t>{5, 7}));
  // The old contents of ops are replaced. Positions are kept, so 0 and the unused number 9 each
  // leave a -1 in their place.
  OpListToSlots({5, 0, 9}, ops);
  EXPECT_EQ(ops, (std::vector<int16_t>{slots[0], -1, -1}));
}

TEST_F(CreationTest, ProcessReferencesMatchAsTheRecordsDo) {
  // An entity number of 0 means no entity, whatever stands beside it, as in {0, 11}.
  const CProcGeoID none{}, entity{1, {4, 2}}, sameEntity{1, {4, 2}, 0, 99, 7},
      otherEntity{1, {5, 2}}, noEntity{1, {0, 11}}, ident{2, {0, 0}, 6}, otherIdent{2, {0, 0}, 8};
  EXPECT_TRUE(ProcessRefsMatch(none, entity));
  // A reference without an entity matches even one of another type, while the one with entity 4
  // does not match ident below.
  EXPECT_TRUE(ProcessRefsMatch(noEntity, ident));
  EXPECT_TRUE(ProcessRefsMatch(entity, sameEntity));  // carried fields are not compared
  EXPECT_FALSE(ProcessRefsMatch(entity, otherEntity));
  // References of type 2 are told apart by their third value, here 6 against 8.
  EXPECT_FALSE(ProcessRefsMatch(ident, otherIdent));
  EXPECT_FALSE(ProcessRefsMatch(entity, ident));
}

}  // namespace

namespace {

using opcreatetest::CreationTest;

TEST_F(CreationTest, ChainedLatheProcessesShareTheHeadsItem) {
  MakeLatheProcess(1, 1, false);  // the chain head
  MakeLatheProcess(2, 0, true);
  MakeLatheProcess(3, 0, true);
  // Process 3 is two links behind the head: 3 to 2, and 2 to 1.
  EXPECT_EQ(CountChainedLatheProcesses(3, 1), 2);
  const int16_t a = NextOperation(1);
  RegenerateLatheOp(1, a);
  // Process 2 is skipped on purpose. The offset of b is still 2, so it comes from the place in the
  // chain and not from the number of operations made.
  const int16_t b = NextOperation(3);
  RegenerateLatheOp(3, b);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(GetOpProcessItem(b), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessOffset(b), 2);
  OpRecord r;
  GetOpRecord(a, r);
  EXPECT_EQ(r.info.get(OpInfoLathe::kChainContinues), 1);  // the next process continues it
  EXPECT_EQ(r.info.get(OpInfoLathe::kClearanceSeq), -1);
  EXPECT_EQ(r.info.get(OpInfoLathe::kSpindleOverride), 0);
  EXPECT_EQ(GetOpInsertionPoint(), b);
}

TEST_F(CreationTest, UtilityProcessesDoNotTakeTheLatheRoad) {
  qvi_SetSilent(0);
  MakeLatheProcess(1, 4, false);
  const size_t before = Alerts().size();
  // A utility process is turned away with one alert and the number 0.
  EXPECT_EQ(NextOperation(1), 0);
  EXPECT_EQ(Alerts().size(), before + 1);
  // Called directly, the regeneration also leaves the record alone, so operation 5 stays empty.
  RegenerateLatheOp(1, 5);
  EXPECT_EQ(GetOpStoredStatus(5), 0);
}

}  // namespace

// The pocket loop graph reads and sets the creation abort flag through its hooks.
TEST(CreationAbortFlag, SharedWithThePocketLoopGraph) {
  SetOpCreationAborted(false);
  // Set on the graph's side and read on the creation side; the lines below go the other way, for
  // clearing as well as for setting.
  SetLoopGraphAborted(true);
  EXPECT_TRUE(IsOpCreationAborted());
  SetOpCreationAborted(false);
  EXPECT_FALSE(LoopGraphAborted());
  SetOpCreationAborted(true);
  EXPECT_TRUE(LoopGraphAborted());
  // The flag outlives the test, so it is left cleared for whatever runs next.
  SetOpCreationAborted(false);
}
