// The multi-part position list: its order over groups, sides and the grid, the filters, the
// work-offset indices, the retract heights and the step through it. Expected orders are
// written out by hand from the arrangement.
#include "post/flow/emulation/mp_positions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/tests/flow/emulation/mp_block.h"
#include "post/tests/post_error_of.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/folders.h"

namespace fs = std::filesystem;
using namespace Korvanex::MultiPart;

namespace {

// (column, row, side, op) of each entry.
using Visit = std::tuple<int32_t, int32_t, int32_t, int32_t>;
std::vector<Visit> Visits(const std::vector<ParPos>& list) {
  std::vector<Visit> v;
  for (const ParPos& e : list) v.emplace_back(e.column, e.row, e.side, e.op);
  return v;
}

class MpPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_mppos_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Plugins" / "Data");
    SetProgramFolder((dir_.string() + "/").c_str());
    part_.Open(dir_);
    LoadCSList();
    rec.Reset();
  }
  void TearDown() override {
    for (int16_t cs : made_) DeleteCSRecord(cs);
    ClearCSMatrixCache();
    ReleaseCSNames();
    SetPostFlowHooks(PostFlowHooks{});
    BuiltinState().iGlobalOp = PostOpPair{};
    PostOpDone = false;
    ResetLoopState();
    rec.Reset();
    SetOpGroupInfo(rec);
    part_.Close();
    SetProgramFolder(nullptr);
    fs::remove_all(dir_);
  }
  void AddOp(int16_t op, int16_t cs, int32_t kind = 1, int16_t tool = 1, double v13 = 0) {
    trOpInfo info = posttest::PostedPart::Info(0, kind);
    info.set(OpInfoField<double>{57}, v13);
    posttest::PostedPart::AddOp(op, info, tool);
    SetOpCS(op, cs);
  }
  // A coordinate system whose origin lies at (0, 0, z) of the part.
  int16_t CsAt(double z) {
    trMatrix m;
    m.m[2][3] = z;
    const int16_t cs = NewCSFromMatrix(m, 1, "Raised");
    EXPECT_GT(cs, 0);
    made_.push_back(cs);
    return cs;
  }
  // Stores the arrangement on operation 1 in its stored layout.
  void Store(const mptest::Block& blk) {
    SetOpCustomName(1, "QV_MULTI_PART_DATA");
    SetOpCustomDataEx(1, nullptr, int32_t(blk.b.size()), blk.b.data());
  }
  std::vector<ParPos> Build(int32_t axis = 1) {
    std::vector<ParPos> list;
    BuildParPoses(rec, axis, list);
    return list;
  }
  fs::path dir_;
  posttest::PostedPart part_;
  MultiPartData rec;
  std::vector<int16_t> made_;
};

TEST_F(MpPositions, GroupsAlternateTheirSideOrder) {
  AddOp(1, 1);
  AddOp(2, 1);
  AddOp(3, 1);
  rec.SetI(Off::kSides, 3);
  rec.SetD(Off::kStepB, 90);
  rec.SetD(Off::kFirstB, 10);
  rec.lists[0] = {"2", "3"};
  const auto list = Build();
  EXPECT_EQ(Visits(list), (std::vector<Visit>{{0, 0, 0, 2}, {0, 0, 1, 2}, {0, 0, 2, 2},
                                              {0, 0, 2, 3}, {0, 0, 1, 3}, {0, 0, 0, 3}}));
  // The angle sits in the B slot, the group is the string's index.
  EXPECT_EQ(list[1].position[4], 100.0);
  EXPECT_EQ(list[1].position[3], 0.0);
  EXPECT_EQ(list[3].position[4], 190.0);
  EXPECT_EQ(list[3].group, 1);
  // With no rotary axis no slot carries the angle.
  for (const ParPos& e : Build(-1)) EXPECT_EQ(e.position[4], 0.0);
  // An empty group adds nothing but still counts: the third string runs its sides upwards.
  rec.lists[0] = {"2", "", "3"};
  const auto three = Build();
  ASSERT_EQ(three.size(), 6u);
  EXPECT_EQ(three[3].side, 0);
  EXPECT_EQ(three[3].group, 2);
}

TEST_F(MpPositions, GridOrdersFollowTheSerpentineModes) {
  AddOp(1, 1);
  AddOp(2, 1);
  AddOp(3, 1);
  struct Case {
    int32_t serpentine, columnMajor;
    const char* groups;
    std::vector<std::pair<int32_t, int32_t>> cells;  // (column, row) of the first group's side 0
  };
  const Case cases[] = {
      {0, 0, "2", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {1, 0, "2", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
      {1, 1, "2", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
      // Mode 2 on group 0 side 0: outer upwards, inner reversed on odd rows.
      {2, 0, "2", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serpentine * 10 + c.columnMajor);
    rec.Reset();
    rec.SetI(Off::kColumns, 3);
    rec.SetI(Off::kRows, 2);
    rec.SetI(Off::kSerpentine, c.serpentine);
    rec.SetI(Off::kColumnMajor, c.columnMajor);
    rec.SetD(Off::kStepX, 10);
    rec.SetD(Off::kStepY, 20);
    rec.SetD(Off::kFirstX, 1);
    rec.lists[0] = {c.groups};
    const auto list = Build();
    ASSERT_EQ(list.size(), c.cells.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(std::make_pair(list[i].column, list[i].row), c.cells[i]) << i;
      EXPECT_EQ(list[i].gridX, 1 + 10.0 * list[i].column);
      EXPECT_EQ(list[i].gridY, 20.0 * list[i].row);
    }
  }
  // Mode 2 in the second group (g + s odd) runs the rows downwards and reverses the inner order
  // where g + s + o is odd.
  rec.Reset();
  rec.SetI(Off::kColumns, 2);
  rec.SetI(Off::kRows, 2);
  rec.SetI(Off::kSerpentine, 2);
  rec.lists[0] = {"2", "3"};
  const auto list = Build();
  EXPECT_EQ(Visits(list), (std::vector<Visit>{{0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 1, 0, 2},
                                              {0, 1, 0, 3}, {1, 1, 0, 3}, {1, 0, 0, 3}, {0, 0, 0, 3}}));
}

TEST_F(MpPositions, FiltersAndSidesPlaceAnOperationOnlyWhereTheyAllow) {
  AddOp(1, 1);
  AddOp(2, 1);
  struct Case {
    const char* text;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> cells;  // (column, row, side)
  };
  const Case cases[] = {
      {"X0:FirstX", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 2}}},
      {"X0:OddY", {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, {0, 0, 1}, {1, 0, 1}, {0, 2, 1}, {1, 2, 1},
                   {0, 0, 2}, {1, 0, 2}, {0, 2, 2}, {1, 2, 2}}},
      {"X0:EvenB FirstX FirstY", {{0, 0, 1}}},
      {"X0:Sides(2) FirstX FirstY", {{0, 0, 1}}},
      {"X0:Sides(1,3) FirstX FirstY", {{0, 0, 0}, {0, 0, 2}}},
      {"X0:EvenX EvenY", {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rec.Reset();
    rec.SetI(Off::kColumns, 2);
    rec.SetI(Off::kRows, 3);
    rec.SetI(Off::kSides, 3);
    rec.lists[0] = {"2"};
    rec.lists[1] = {"2"};
    rec.lists[2] = {c.text};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
    for (const ParPos& e : Build()) got.emplace_back(e.column, e.row, e.side);
    EXPECT_EQ(got, c.cells);
  }
}

TEST_F(MpPositions, WorkOffsetIndicesCountCoordinateSystemsPerCell) {
  const int16_t a = CsAt(0), b = CsAt(-1);
  AddOp(1, 1);
  AddOp(2, a);
  AddOp(3, b);
  rec.SetI(Off::kColumns, 2);
  rec.lists[0] = {"2,3"};
  auto list = Build();
  std::vector<std::pair<int32_t, int32_t>> got;  // (column, index)
  for (const ParPos& e : list) got.emplace_back(e.column, e.wfoIndex);
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {1, 3}, {1, 4}}));
  // A second side adds the cells of the sides before it, unless the prefix is switched off.
  rec.SetI(Off::kSides, 2);
  list = Build();
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[4].side, 1);
  EXPECT_EQ(list[4].wfoIndex, 5);
  EXPECT_EQ(list[7].wfoIndex, 8);
  rec.SetI(Off::kWfoNoSidePrefix, 1);
  list = Build();
  EXPECT_EQ(list[4].wfoIndex, 1);
  EXPECT_EQ(list[7].wfoIndex, 4);
}

TEST_F(MpPositions, RetractHeightsFollowAngleAndCoordinateSystemChanges) {
  const int16_t a = CsAt(0), b = CsAt(-1);
  AddOp(1, 1);
  AddOp(2, a);
  AddOp(3, a);
  AddOp(4, b);
  rec.SetD(Off::kRetCsChange, 1);
  rec.SetD(Off::kRetRotChange, 2);
  rec.SetD(Off::kRetSameCs, 3);
  rec.SetI(Off::kSides, 3);
  rec.SetD(Off::kStepB, 360);  // every side at the same angle, 360 apart
  rec.lists[0] = {"2,3,4"};
  auto list = Build();
  ASSERT_EQ(list.size(), 9u);
  std::vector<double> got;
  for (const ParPos& e : list) got.push_back(e.retract);
  EXPECT_EQ(got, (std::vector<double>{2, 3, 1, 1, 3, 1, 1, 3, 1}));
  rec.SetD(Off::kStepB, 90);
  list = Build();
  got.clear();
  for (const ParPos& e : list) got.push_back(e.retract);
  EXPECT_EQ(got, (std::vector<double>{2, 3, 1, 2, 3, 1, 2, 3, 1}));
  // An operation's B offset moves its key.
  rec.SetD(Off::kStepB, 0);
  rec.lists[1] = {"3"};
  rec.lists[2] = {"B0.5:"};
  list = Build();
  EXPECT_EQ(list[1].retract, 2);
  EXPECT_EQ(list[2].retract, 2);
}

TEST_F(MpPositions, SortingKeepsEqualKeysInOrder) {
  AddOp(1, 1);
  AddOp(2, 1, 1, 5);
  AddOp(3, 1, 1, 6);
  rec.SetI(Off::kSides, 3);
  rec.SetD(Off::kStepB, 120);
  rec.SetD(Off::kFirstB, 30);  // angles 30, 150, 270
  rec.lists[0] = {"2", "3"};   // the second group visits 270, 150, 30
  rec.lists[1] = {"3"};
  rec.lists[2] = {"B100:"};    // its keys: 10, 250, 130
  struct Case {
    int32_t mode;
    std::vector<std::pair<int32_t, int32_t>> order;  // (op, side)
  };
  const Case cases[] = {
      {0, {{2, 0}, {2, 1}, {2, 2}, {3, 2}, {3, 1}, {3, 0}}},
      {1, {{2, 0}, {2, 1}, {2, 2}, {3, 2}, {3, 0}, {3, 1}}},
      {2, {{2, 0}, {2, 1}, {2, 2}, {3, 2}, {3, 0}, {3, 1}}},
      {3, {{3, 2}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    rec.SetI(Off::kSortMode, c.mode);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const ParPos& e : Build()) got.emplace_back(e.op, e.side);
    EXPECT_EQ(got, c.order);
  }
}

TEST_F(MpPositions, AnEmptyListIsAPostError) {
  AddOp(1, 1);
  AddOp(2, 1);
  rec.lists[0] = {"2"};
  rec.lists[1] = {"2"};
  rec.lists[2] = {"X0:Sides(5)"};
  EXPECT_EQ(PostErrorOf([&] { Build(); }), "Something is wrong, there aren't any parPoses.");
  rec.lists[0].clear();
  EXPECT_EQ(PostErrorOf([&] { Build(); }), "Something is wrong, there aren't any parPoses.");
}

TEST_F(MpPositions, SmartRetractRoundsTheRiseUpToItsStep) {
  const int16_t low = CsAt(0), high = CsAt(0.3);
  AddOp(1, 1);
  AddOp(2, low, 1, 1, 0.25);
  AddOp(3, high, 1, 1, 0.75);
  rec.lists[0] = {"2,3"};
  rec.SetD(Off::kRetCsChange, 0.5);
  auto list = Build();
  ASSERT_EQ(list.size(), 2u);
  // Without the smart retract: the larger of the height and the previous operation's value 13.
  Ini() = MultiPartIni{};
  EXPECT_DOUBLE_EQ(StepRetractHeight(list[1], 2), 0.5);
  OpRecords()[2].value13 = 2.0;
  EXPECT_DOUBLE_EQ(StepRetractHeight(list[1], 2), 2.0);
  OpRecords()[2].value13 = 0.25;
  EXPECT_DOUBLE_EQ(StepRetractHeight(list[1], -1), 0.5);
  // The second CS's origin lies 0.3 higher: seen from it CS 1's origin is 0.3 lower.
  std::ofstream(dir_ / "Plugins" / "Data" / "MultiPart.ini") << "SmartRetract=1\nSmartResol=0.5\n";
  ASSERT_EQ(ReadMultiPartIni(), 0);
  EXPECT_DOUBLE_EQ(StepRetractHeight(list[1], 2), 1.0);
  Ini().smartResol = 0;
  EXPECT_NEAR(StepRetractHeight(list[1], 2), 0.8, 1e-12);
  // Going back down adds nothing.
  EXPECT_DOUBLE_EQ(StepRetractHeight(list[0], 3), 0.75);
  Ini() = MultiPartIni{};
}

// A counting stand-in for the engine's operation advance.
int g_advances = 0;
bool CountAdvance(bool) {
  ++g_advances;
  return true;
}

TEST_F(MpPositions, SubProgramModeZeroStopsAtEachGroupsFirstOperation) {
  AddOp(1, 1);
  AddOp(2, 1);
  AddOp(3, 1, 0);  // a drilling operation
  AddOp(4, 1);
  mptest::Block blk(14660, 1, 6);
  blk.Int(Off::kColumns, 2);
  blk.Int(Off::kRows, 2);
  blk.Int(Off::kSides, 1);
  blk.List({"2,3,4"});
  Store(blk);
  PostFlowHooks hooks;
  hooks.AdvanceToNextOp = CountAdvance;
  SetPostFlowHooks(hooks);
  struct Case {
    int32_t mode;
    bool longhand;
    std::vector<int32_t> ops;
  };
  const Case cases[] = {
      {0, false, {2, 2, 2, 2}},
      // A drilling operation and the one after it stop; the first operation of the next
      // position follows a non-drilling one of the same group and is passed over.
      {2, false, {2, 3, 4, 3, 4, 3, 4, 3, 4}},
      {1, false, {2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4}},
      {0, true, {2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.longhand);
    blk.Int(Off::kSubMode, c.mode);
    Store(blk);
    g_advances = 0;
    try {
      ResetPositionLoop();
    } catch (const CPostException& x) {
      FAIL() << x.message;
    }
    ASSERT_EQ(Loop().list.size(), 12u);
    EXPECT_EQ(Loop().numPositions, 4);
    EXPECT_EQ(Loop().list[5].instance, 2);  // the second entry of operation 4
    std::vector<int32_t> stops;
    ParPos e;
    while (StepParPos(c.longhand, e)) {
      stops.push_back(e.op);
      Loop().prevOp = e.op;
    }
    EXPECT_EQ(stops, c.ops);
    EXPECT_TRUE(Loop().done);
    // The engine is advanced onto every entry, passed over or not (it never reaches one here).
    EXPECT_EQ(g_advances, 12);
  }
  // A done operation loop ends the steps at once.
  ResetPositionLoop();
  PostOpDone = true;
  ParPos e;
  EXPECT_FALSE(StepParPos(false, e));
  PostOpDone = false;
}

TEST_F(MpPositions, AForeignArrangementGivesAnEmptyList) {
  AddOp(1, 1);
  AddOp(2, 1);
  SetOpCustomName(1, "SOMETHING_ELSE");
  ResetPositionLoop();
  EXPECT_TRUE(Loop().list.empty());
  ParPos e;
  EXPECT_FALSE(StepParPos(false, e));
  EXPECT_TRUE(Loop().done);
}

TEST_F(MpPositions, TheWorkOffsetListHasOneEntryPerIndex) {
  const int16_t a = CsAt(0), b = CsAt(-2);
  AddOp(1, 1);
  AddOp(2, a);
  AddOp(3, b);
  mptest::Block blk(14660, 1, 6);
  blk.Int(Off::kColumns, 2);
  blk.Int(Off::kSides, 2);
  blk.Dbl(Off::kStepX, 50);
  blk.Dbl(Off::kStepB, 270);
  blk.Dbl(Off::kFirstB, 180);  // sides at 180 and 450
  blk.List({"2,3"});
  blk.List({"3"});
  blk.List({"X1Z4:"});
  Store(blk);
  auto w = BuildWfoList();
  ASSERT_EQ(w.size(), 8u);
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;  // number, column, side, op
  for (const WfoEntry& e : w) got.emplace_back(e.number, e.column, e.side, e.op);
  EXPECT_EQ(got, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{
                     {1, 0, 0, 2}, {2, 0, 0, 3}, {3, 1, 0, 2}, {4, 1, 0, 3},
                     {5, 0, 1, 2}, {6, 0, 1, 3}, {7, 1, 1, 2}, {8, 1, 1, 3}}));
  // Coordinates: the position with the operation's offsets, less the origin of its CS seen from
  // CS 1, as the transform gives it.
  double pb[3] = {0, 0, 0};
  ASSERT_EQ(qv_CSTransformPos(1, b, pb), 0);
  EXPECT_DOUBLE_EQ(w[3].x, 50 + 1 - pb[0]);
  EXPECT_DOUBLE_EQ(w[3].z, 4 - pb[2]);
  EXPECT_EQ(w[3].cs, b);
  // Without a rotary axis on the machine the list carries no angle.
  EXPECT_EQ(w[4].angle, 0.0);
}

}  // namespace
