// Iteration errors: one entry per problem, the listed copy grows, and the report lines.
#include "machine/progitr/prog_itr_errors.h"

#include <gtest/gtest.h>

namespace {

// Checks the list of iteration errors and the texts made from its entries. An error passed to the
// list's add comes back as an index, either of a new entry or of the one that already stands for
// the same problem. The tests reach the listed entry through that index, let it collect axes, and
// hand it with a machine description to ErrorReportLines. Flow positions built by the helper, with
// the flow number fixed at 1, supply the wording for when an axis problem occurred.
FlowPos Pos(int32_t state, int16_t cur, int32_t curInst, int16_t next, int32_t nextInst) {
  FlowPos p;
  p.FlowNum = 1;
  p.FeatState = state;
  p.CurOp = {cur, curInst};
  p.NextOp = {next, nextInst};
  return p;
}

}  // namespace

TEST(ProgItrErrors, OneEntryPerProblem) {
  CErrList list;
  // Ten equal errors all answer index 0. The result is the entry's place in the list, so a repeat
  // gives back the old index and the count stays 1.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list.add(ProgItrErr_FeedRate(4)), 0);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.add(ProgItrErr_FeedRate(5)), 1);
  EXPECT_EQ(list.add(ProgItrErr_RPM(4)), 2);  // another kind of the same operation
  EXPECT_EQ(list.add(ProgItrErr_SpinDir(4, 1)), 3);
  EXPECT_EQ(list.add(ProgItrErr_SpinDir(4, 2)), 4);
  // The whole node id takes part in the comparison: these two differ only in its last number, 0
  // against 1, and get entries 5 and 6.
  EXPECT_EQ(list.add(ProgItrErr_BadPosition({MachTree::NodeID::Tool, 3, 0}, 4)), 5);
  EXPECT_EQ(list.add(ProgItrErr_BadPosition({MachTree::NodeID::Tool, 3, 1}, 4)), 6);
  EXPECT_EQ(list.add(ProgItrErr_UtilOpErr(4, "a")), 7);
  EXPECT_EQ(list.add(ProgItrErr_UtilOpErr(4, "a")), 7);
  // Deadlocks are compared by the contents of their lists. {4, 7, 1} and {4, 7, 0} are two
  // problems, while the repeat of the second answers 9 again. The same contents under another kind
  // of error make a new entry.
  EXPECT_EQ(list.add(ProgItrErr_DeadLock({{4, 7, 1}})), 8);
  EXPECT_EQ(list.add(ProgItrErr_DeadLock({{4, 7, 0}})), 9);
  EXPECT_EQ(list.add(ProgItrErr_DeadLock({{4, 7, 0}})), 9);
  EXPECT_EQ(list.add(ProgItrErr_SyncConflict({{4, 7, 0}})), 10);
  CErrList shared = list;  // copies share the entries
  EXPECT_EQ(&shared[3], &list[3]);
  // Clearing drops this list's hold only; the copy keeps its 11 entries, indices 0 to 10.
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(shared.count(), 11);
}

TEST(ProgItrErrors, ListedCopiesCollectAxes) {
  CErrList list;
  ProgItrErr_LimitsExceeded first;
  const int32_t at = list.add(first);
  ProgItrErr_LimitsExceeded second;
  // This axis is lost on purpose: add finds the existing entry and does not merge the newcomer's
  // axes into it, so two axes, not three, are counted after X and Z below.
  second.add("Y", Pos(0, 3, 1, 0, 1));
  EXPECT_EQ(list.add(second), at);  // any two are the same problem
  // Axes must be added through the listed entry, reached by the index that add returned. The cast
  // holds because that index belongs to an entry of this kind.
  auto& listed = static_cast<ProgItrErr_LimitsExceeded&>(list[at]);
  listed.add("X", Pos(0, 3, 1, 0, 1));
  if (!listed.has_axis("Z")) listed.add("Z", Pos(1, 3, 1, 0, 1));
  EXPECT_EQ(listed.n_axes(), 2);
  EXPECT_EQ(first.n_axes(), 0);  // the caller's temporary is not the listed copy
  listed.add("B", Pos(3, 9, 1, 0, 1));
  const auto lines = ErrorReportLines(listed, ErrReportMachine{});
  // One line comes out for each axis, in the order added, and each axis keeps its own position:
  // state 0 reads "during", 1 "after" and 3 "before".
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "**** The axis \"X\" exceeds limits during Operation 3");
  EXPECT_EQ(lines[1], "**** The axis \"Z\" exceeds limits after Operation 3");
  EXPECT_EQ(lines[2], "**** The axis \"B\" exceeds limits before Operation 9");

  const int32_t c35 = list.add(ProgItrErr_AxisConflict(3, 5));
  static_cast<ProgItrErr_AxisConflict&>(list[c35]).add_axis("X1");
  EXPECT_EQ(list.add(ProgItrErr_AxisConflict(3, 5)), c35);
  auto& conflict = static_cast<ProgItrErr_AxisConflict&>(list[c35]);
  // The answer tells whether the name was new. X1 was added before the repeated add, so the listed
  // entry still has it and refuses it a second time.
  EXPECT_TRUE(conflict.add_axis("Z1"));
  EXPECT_FALSE(conflict.add_axis("X1"));
  EXPECT_EQ(conflict.n_axes(), 2);
  // The order of the two operations counts: 5 and 3 is another conflict than 3 and 5.
  EXPECT_NE(list.add(ProgItrErr_AxisConflict(5, 3)), c35);
  // The entry holds X1 and Z1, but the report names only the first one added.
  EXPECT_EQ(ErrorReportLines(conflict, ErrReportMachine{}),
            std::vector<std::string>{"**** Operations 3 and 5 are simultaneously trying to set \"X1\""});
}

TEST(ProgItrErrors, IndexOutsideTheListReadsNoError) {
  CErrList list;
  list.add(ProgItrErr_RPM(2));
  // With one entry in the list, these indices lie just below it, just past it and far beyond it.
  for (int32_t i : {-1, 1, 1000}) {
    const CErr& e = list[i];
    // The kind is asserted before the cast, which is valid only for an iteration error.
    ASSERT_EQ(e.type(), kErrProgItr);
    EXPECT_EQ(static_cast<const ProgItrErr&>(e).pi_type(), kPIErrNone);
    EXPECT_TRUE(ErrorReportLines(e, ErrReportMachine{}).empty());
  }
  EXPECT_EQ(static_cast<const ProgItrErr&>(list[0]).pi_type(), kPIErrRPM);
}

TEST(ProgItrErrors, FlowPositionTexts) {
  // States 0, 1 and 3 name the current operation alone. State 2 lies between two operations, and
  // an operation number of 0 means there is none on that side: current 0 and next 4 give "before
  // Operation 4".
  struct Case {
    FlowPos pos;
    const char* want;
  } cases[] = {
      {Pos(1, 3, 1, 4, 1), "after Operation 3"},
      {Pos(3, 3, 1, 4, 1), "before Operation 3"},
      {Pos(2, 0, 1, 4, 1), "before Operation 4"},
      {Pos(2, 7, 1, 7, 1), "before Operation 7"},  // the same instance on both sides
      {Pos(2, 7, 1, 7, 2), "between Operation 7 and Operation 7"},
      {Pos(2, 3, 1, 0, 1), "after Operation 3"},
      {Pos(2, 3, 1, 4, 1), "between Operation 3 and Operation 4"},
      {Pos(0, 3, 1, 4, 1), "during Operation 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FlowPosToString(c.pos), c.want);
}

TEST(ProgItrErrors, MessagesByKind) {
  const ErrReportMachine one;
  ErrReportMachine two;
  two.flowCount = 2;
  ErrReportMachine table;
  table.singleTableWP = true;
  using V = std::vector<std::string>;
  EXPECT_EQ(ErrorReportLines(ProgItrErr_RPM(7), one), V{"**** RPM not set for Op #7"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_FeedRate(7), one), V{"**** Feed rate not set in Op #7"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_NoAxisSet(2), one),
            V{"**** Neither the MTK nor the QSX specified an axis set for flow 2"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_BadPosition({MachTree::NodeID::TurretGroup, 2, 0}, 7), one),
            V{"**** TG 2, 0 can't get to the required position in Op #7. Check axis availability."});
  // An axis has no short name as the turret group has, so only the general opening is compared,
  // the first 11 characters.
  EXPECT_EQ(ErrorReportLines(ProgItrErr_BadPosition({MachTree::NodeID::Axis, 2, 0}, 7), one)[0].substr(0, 11),
            "**** A node");
  // One error reads three ways, depending on the machine: no line at all for a single table, a
  // plain refusal to rotate for the default machine, and an unknown rotation error when there are
  // two flows.
  EXPECT_TRUE(ErrorReportLines(ProgItrErr_BadOrientation({}, 7), table).empty());
  EXPECT_EQ(ErrorReportLines(ProgItrErr_BadOrientation({}, 7), one),
            V{"**** This machine can't rotate to orientations for Op #7"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_BadOrientation({}, 7), two),
            V{"**** Unknown rotation error in Op #7. Check axis availability, or dual milling."});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_UtilOpErr(4, "no park"), one), V{"**** Operation 4: no park"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_DeadLock({}), one), V{"**** Deadlock encountered"});
  EXPECT_EQ(ErrorReportLines(ProgItrErr_UnsupportedStock(9), one), V{"**** Bar stock fell out of guide bushing in Op #9"});
}
