// The toolpath refresh's pieces: the display cache key's order and equalities, the "SHOWALL"
// switch, the drill marks of a display replay, the display's iterator maker and the filter of
// the positions a replay draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "display/pathcache/display_itr.h"
#include "display/pathcache/path_cache_key.h"
#include "display/pathcache/toolpath_refresh.h"
#include "document/op_tile_list_state.h"
#include "machine/def/mach_def.h"
#include "machine/progitr/drill_expand.h"
#include "machine/progitr/flow_itr.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "services/folders.h"

namespace {


}  // namespace

// The fields are compared one after the other and the first difference decides. Instance 5 of
// operation 1 sorts before the body of operation 2 because the operation is looked at before
// anything else, and instance 1 sorts after instance 0 even when the latter has position 9 and cut
// 9.
TEST(PathCacheKeys, OrderKeepsAnOperationTogetherAndLinksByTheirEnds) {
  struct Case {
    PathCacheKey a, b;
    bool less;
  };
  const Case cases[] = {
      // op first, then kind: every entry of operation 2 lies after every one of operation 1.
      {MakePathCacheKey(InstanceLink, 1, 0, 5), MakePathCacheKey(Body, 2), true},
      {MakePathCacheKey(Body, 2), MakePathCacheKey(OpStart, 2), true},
      {MakePathCacheKey(OpEnd, 2), MakePathCacheKey(OpStart, 2), false},
      {MakePathCacheKey(Body, 2, 0, 0, 0, 1), MakePathCacheKey(Body, 2, 0, 0, 1, 0), true},
      {MakePathCacheKey(Body, 2, 0, 1, 0, 0), MakePathCacheKey(Body, 2, 0, 0, 9, 9), false},
      // Links compare their two operations; nextOp counts only between links.
      {MakePathCacheKey(OpLink, 1, 3), MakePathCacheKey(OpLink, 1, 2), false},
      {MakePathCacheKey(OpLink, 1, 2), MakePathCacheKey(OpLink, 1, 3), true},
      {MakePathCacheKey(OpLink, 0, 5), MakePathCacheKey(OpLink, 1, 0), true},
      // Signed: a negative index sorts first.
      {MakePathCacheKey(Body, 2, 0, -1), MakePathCacheKey(Body, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.kind << "," << c.a.op << "," << c.a.nextOp << " vs " << c.b.kind << ","
                                    << c.b.op << "," << c.b.nextOp);
    EXPECT_EQ(c.a < c.b, c.less);
    if (c.less) {
      // A strict order may not hold both ways, and sorted containers rely on that. Rows that
      // expect false are not turned round, since their reverse may be true.
      EXPECT_FALSE(c.b < c.a);
    }
  }
}

// Two equalities are compared row by row: == wants all fields equal, SamePosition() lets nextOp
// differ. So links 1-2 and 1-3 share a position, but 0-2 and 0-3 do not, because from operation 0
// only nextOp tells the links apart.
TEST(PathCacheKeys, PositionEqualityIgnoresTheNextOperationExceptFromTheFlowStart) {
  struct Case {
    PathCacheKey a, b;
    bool exact, position;
  };
  const Case cases[] = {
      {MakePathCacheKey(OpLink, 1, 2), MakePathCacheKey(OpLink, 1, 3), false, true},
      {MakePathCacheKey(OpLink, 0, 2), MakePathCacheKey(OpLink, 0, 3), false, false},
      {MakePathCacheKey(OpLink, 0, 2), MakePathCacheKey(OpLink, 0, 2), true, true},
      {MakePathCacheKey(Body, 1, 7), MakePathCacheKey(Body, 1, 0), false, true},
      {MakePathCacheKey(Body, 1, 0, 0, 0, 1), MakePathCacheKey(Body, 1), false, false},
      {MakePathCacheKey(Body, 1), MakePathCacheKey(InstanceLink, 1), false, false},
      {MakePathCacheKey(OpStart, 1), MakePathCacheKey(OpStart, 2), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.kind << "," << c.a.op << "," << c.a.nextOp << " vs " << c.b.kind << ","
                                    << c.b.op << "," << c.b.nextOp);
    EXPECT_EQ(c.a == c.b, c.exact);
    EXPECT_EQ(SamePosition(c.a, c.b), c.position);
    // Asked with the keys exchanged too, as the exception for operation 0 must not depend on which
    // key comes first.
    EXPECT_EQ(SamePosition(c.b, c.a), c.position);
  }
}

TEST(ShowAll, TheFileInTheProgramFolderIsLookedForOncePerRun) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-showall-test";
  // A folder left by an interrupted run could still hold the file, and the first answer below has
  // to be no.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SetProgramFolder((dir.string() + "/").c_str());
  // The answer is kept for the whole process, so one found by an earlier test has to be dropped
  // before the first question.
  ForgetShowAllToolpaths();
  EXPECT_FALSE(ShowAllToolpaths());
  // An empty file is enough: its presence counts, not its content.
  std::ofstream(dir / "SHOWALL") << "";
  EXPECT_FALSE(ShowAllToolpaths());  // the first answer holds for the run
  ForgetShowAllToolpaths();
  EXPECT_TRUE(ShowAllToolpaths());
  std::filesystem::remove(dir / "SHOWALL");
  // A yes is kept just like a no: the file is gone, but it is not looked for again.
  EXPECT_TRUE(ShowAllToolpaths());
  SetProgramFolder(nullptr);
  ForgetShowAllToolpaths();
  std::filesystem::remove_all(dir);
}

TEST(ShowAll, TheRunsAskTurnsItOnWithoutTheFileAndOnlyUntilItIsTakenBack) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-showall-asked";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SetProgramFolder((dir.string() + "/").c_str());
  ForgetShowAllToolpaths();
  EXPECT_FALSE(ShowAllToolpaths());
  SetShowAllToolpathsAsked(true);
  // The ask works at once, although the line before it has already settled the answer for the file
  // as no.
  EXPECT_TRUE(ShowAllToolpaths());
  ForgetShowAllToolpaths();  // a fresh look for the file does not undo the ask
  EXPECT_TRUE(ShowAllToolpaths());
  SetShowAllToolpathsAsked(false);
  // With the ask taken back and the file looked for afresh, the folder is still empty and the
  // answer is no again.
  ForgetShowAllToolpaths();
  EXPECT_FALSE(ShowAllToolpaths());
  SetProgramFolder(nullptr);
  ForgetShowAllToolpaths();
  std::filesystem::remove_all(dir);
}

// The four heights are given out of order, so the test shows that the ends are picked by value and
// not by field: 1.25 comes from RetractZ and -0.75 from BottomZ, while StartZ and RLevel lie
// between them and leave no trace.
TEST(CycleMarks, AHoleBecomesARapidFromTheHighestToTheLowestHeightAndAPoint) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  MDrillPos pos;
  pos.HoleIndex = 7;
  pos.StartZ = 0.5;
  pos.RLevel = 0.1;
  pos.RetractZ = 1.25;  // the highest
  pos.BottomZ = -0.75;  // the lowest
  pos.X = 2;
  pos.Y = 3;
  pos.Path = &path;
  EXPECT_EQ(AddCycleMarks(1, pos), 0);
  ASSERT_EQ(path.count(), 2);
  CFeature rapid, point;
  ASSERT_TRUE(path.get(0, rapid));
  ASSERT_TRUE(path.get(1, point));
  EXPECT_EQ(int32_t(rapid.type), int32_t(kFeatRapid));
  EXPECT_EQ(int32_t(point.type), int32_t(kFeatPoint));
  const TPt3d s = rapid.start(), e = rapid.end(), p = point.end();
  EXPECT_DOUBLE_EQ(s.x, 2);
  EXPECT_DOUBLE_EQ(s.y, 3);
  EXPECT_DOUBLE_EQ(s.z, 1.25);
  EXPECT_DOUBLE_EQ(e.z, -0.75);
  EXPECT_DOUBLE_EQ(p.x, 2);
  EXPECT_DOUBLE_EQ(p.z, -0.75);
  // Both marks carry the hole's index in their reference, so either one leads back to hole 7.
  EXPECT_EQ(int32_t(rapid.ref()->slot), 7);
  EXPECT_EQ(int32_t(point.ref()->slot), 7);
  // Without a path nothing is written.
  pos.Path = nullptr;
  // The result is 0 with and without a path, so it does not tell whether marks were written.
  EXPECT_EQ(AddCycleMarks(1, pos), 0);
}

namespace {

class DisplayWalk : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    // The walk depends on the SHOWALL answer, so each test starts without one kept from before,
    // and without a selection.
    ForgetShowAllToolpaths();
    DeselectAllTiles();
  }
  void TearDown() override {
    DeselectAllTiles();
    SetProgramFolder(nullptr);
    ForgetShowAllToolpaths();
    ReplayTest::TearDown();
  }
  // Three operations with one line each, of which only operation 2 is selected. The tests choose
  // the machine before they call this.
  void ThreeOps() {
    MillTool(1, 1, 1);
    for (int16_t op : {1, 2, 3}) OpWithPath(op, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
    SetOpTileSelected(2, true);
  }
  static std::vector<int16_t> Walk(int32_t flow) {
    // Both the maker and the iterator it makes belong to the caller, hence the two owning
    // pointers.
    std::unique_ptr<FlowItrMaker> maker(MakeDisplayItrMaker());
    std::unique_ptr<FlowItr> it(maker->make(nullptr, flow));
    std::vector<int16_t> ops;
    // done() is asked before the first get_op(), so a flow without operations gives an empty list.
    for (OpInst cur; !it->done(); ++*it) {
      it->get_op(cur);
      ops.push_back(cur.id.op);
    }
    return ops;
  }
};

// A processor that only answers the filter.
class FilterOnly : public PIRenderProcessor {
 protected:
  // The replay itself is not under test, so positions are ignored and no instance is skipped. The
  // tests only ask the processor for its filter and its flows.
  void ProcessPosition(ProgItr&, int32_t) override {}
  bool MaySkipInstance(int32_t) override { return false; }
};

// A negative field value leaves the nibble unset, which is not the same as setting it to 0. The
// filter's table has rows for both.
CFeature Feat(int32_t type, int field5, int field6) {
  CFeature f;
  f.set_type(type);
  f.set_start(TPt3d{0, 0, 1});
  f.set_end(TPt3d{1, 0, 1});
  if (field5 >= 0) f.set_nibble(5, field5, true);
  if (field6 >= 0) f.set_nibble(6, field6, true);
  return f;
}

}  // namespace

TEST_F(DisplayWalk, AMillPartWalksTheSelectedOperationsAndShowAllWalksThemAll) {
  UseMachine("mill_3axis.mtk");
  ThreeOps();
  EXPECT_EQ(Walk(1), (std::vector<int16_t>{2}));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-showall-walk";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SHOWALL") << "";
  SetProgramFolder((dir.string() + "/").c_str());
  // The first walk has already settled the answer as no, and without this call the new file would
  // not be noticed.
  ForgetShowAllToolpaths();
  EXPECT_EQ(Walk(1), (std::vector<int16_t>{1, 2, 3}));
  std::filesystem::remove_all(dir);
}

TEST_F(DisplayWalk, ALathePartWalksEveryOperation) {
  UseMachine("lathe_2axis.mtk");
  ASSERT_TRUE(MachDefQuery::LathePart());
  ThreeOps();
  // The selection does not shorten the walk on a lathe: operations 1 and 3 are visited although
  // only 2 is selected.
  EXPECT_EQ(Walk(1), (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(DisplayWalk, TheFilterFollowsPositionKindSelectionAndAttributes) {
  struct Case {
    const char* machine;
    int32_t kind;  // the flow's position kind
    int16_t cur, next;
    int32_t type;
    int field5, field6;  // -1: not set
    bool filtered;
  };
  // Operation 2 is selected, 1 and 3 are not.
  const Case cases[] = {
      {"mill_3axis.mtk", 0, 2, 0, kFeatLine, -1, -1, false},
      {"mill_3axis.mtk", 0, 1, 0, kFeatLine, -1, -1, true},   // not selected
      {"mill_3axis.mtk", 0, 0, 0, kFeatLine, -1, -1, true},   // no operation
      {"mill_3axis.mtk", 5, 2, 0, kFeatLine, 0, 1, false},    // between instances: always drawn
      {"mill_3axis.mtk", 0, 2, 0, kFeatLineABC, -1, -1, false},
      {"mill_3axis.mtk", 2, 2, 3, kFeatLine, -1, -1, true},   // the next one is not selected
      {"mill_3axis.mtk", 2, 2, 0, kFeatLine, -1, -1, true},   // the end of the flow
      {"mill_3axis.mtk", 2, 2, 2, kFeatLine, -1, -1, false},
      {"mill_3axis.mtk", 1, 2, 0, kFeatRapid, 0, 0, false},
      {"mill_3axis.mtk", 1, 2, 0, kFeatLineABC, -1, -1, true},
      {"mill_3axis.mtk", 3, 2, 0, kFeatRapidABC, -1, -1, true},
      {"mill_3axis.mtk", 3, 2, 0, kFeatRapid, -1, 1, true},   // field 6 is 1
      {"mill_3axis.mtk", 3, 2, 0, kFeatRapid, 12, 2, false},
      // On the lathe the approach and retract moves show only with bit 4 or 8 of field 5.
      {"lathe_2axis.mtk", 3, 2, 0, kFeatRapid, -1, -1, true},
      {"lathe_2axis.mtk", 3, 2, 0, kFeatRapid, 0, -1, true},
      {"lathe_2axis.mtk", 3, 2, 0, kFeatRapid, 4, -1, false},
      {"lathe_2axis.mtk", 1, 2, 0, kFeatLine, 8, 1, false},
      {"lathe_2axis.mtk", 0, 2, 0, kFeatLine, -1, -1, false},
      {"lathe_2axis.mtk", 3, 1, 0, kFeatRapid, 12, -1, true},
  };
  // Each row sets up machine, part and selection anew, so the rows do not depend on their order.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " kind " << c.kind << " op " << c.cur << " next " << c.next
                                    << " type " << c.type << " fields " << c.field5 << "," << c.field6);
    UseMachine(c.machine);
    DeselectAllTiles();
    ThreeOps();
    FilterOnly p;
    if (std::string(c.machine) == "lathe_2axis.mtk") {
      ASSERT_FALSE(p.filter_off());
      ASSERT_TRUE(p.no_rotary_head());
    } else {
      // This flag does not stand for the whole filter. The mill rows still expect unselected
      // operations and some approach and retract moves to be filtered.
      ASSERT_TRUE(p.filter_off());
    }
    // The flow's position is written by hand instead of being reached by a replay. That way a row
    // can name any pairing of kind, current and next operation, such as kind 2 from operation 2 to
    // none.
    ProgItr itr(1);
    FlowInfo* f = itr.flow_info(1);
    f->Active = 1;
    f->FeatState = c.kind;
    f->CurOp = OpInstOf(c.cur);
    f->NextOp = OpInstOf(c.next);
    EXPECT_EQ(p.Filtered(itr, 1, Feat(c.type, c.field5, c.field6)), c.filtered);
  }
}

// The machine definition's park flag turns the lathe filter off as SHOWALL does.
TEST_F(DisplayWalk, TheMachinesParkFlagTurnsTheLatheFilterOff) {
  UseMachine("lathe_2axis.mtk");
  ThreeOps();
  {
    FilterOnly p;
    EXPECT_FALSE(p.filter_off());
  }
  // The flag lives in the global machine definition, so a second processor is built to see the
  // change, and the flag is put back at the end for the tests that follow.
  the_machine_def.rotary_park = 1;
  {
    FilterOnly p;
    EXPECT_TRUE(p.filter_off());
  }
  the_machine_def.rotary_park = 0;
}

TEST_F(DisplayWalk, ALatheReplayEndsAfterTheHighestSelectedOperationOfEachFlow) {
  UseMachine("lathe_2axis.mtk");
  ThreeOps();
  {
    FilterOnly p;
    ASSERT_EQ(p.flows().size(), 1u);
    // Operation 3 exists but is not selected, so the replay has no need to go past 2.
    EXPECT_EQ(p.flows()[0].last_op, 2);
  }
  SetOpTileSelected(2, false);
  {
    FilterOnly p;
    EXPECT_EQ(p.flows()[0].last_op, 0);  // nothing selected: nothing to reach
  }
  // A mill replay runs to the end of the program.
  UseMachine("mill_3axis.mtk");
  FilterOnly mill;
  ASSERT_FALSE(mill.flows().empty());
  // Nothing is selected by now, yet the mill flow does not get the 0 of the lathe. The limit lies
  // far above operation 3, so no operation of this part ends the replay early.
  EXPECT_EQ(mill.flows()[0].last_op, 16001);
}
