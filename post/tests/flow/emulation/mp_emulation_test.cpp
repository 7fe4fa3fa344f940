// The multi-part emulation's post functions, called by name as a post calls them, over a part
// whose operation 1 carries an arrangement written byte by byte. Expected values are worked out
// by hand from the arrangement.
#include "post/flow/emulation/mp_emulation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_setters.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/flow_itr.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/engine/post_variables.h"
#include "post/flow/emulation/mp_positions.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/run/named_functions.h"
#include "post/run/post_run_services.h"
#include "post/tests/flow/emulation/mp_block.h"
#include "post/tests/post_error_of.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/folders.h"
#include "post/tests/fresh_post_state.h"

namespace fs = std::filesystem;
using namespace Korvanex::MultiPart;

namespace {

const char* const kBooleans[] = {"mpMultiPart", "mpDone",    "mpWfoDone",     "mpOpInGroupDone",
                                 "mpStartSub",  "mpEndSub",  "mpCycleInMain", "mpOutputWfoInfo"};
const char* const kCommands[] = {"mpInit",     "mpStartLoop", "mpNextLoop",           "mpStoreOpData",
                                 "mpStartWfo", "mpNextWfo",   "mpStartOpInGroupLoop", "mpNextOpInGroupLoop"};
const char* const kStrings[] = {"mpVersion", "mpMarskVersion"};

bool NoScheme(int32_t, bool, OpInst&) { return false; }

// The engine's walk over the operation instances the scheme gives: operations 2 and 3 at each
// of up to eight positions, in the order the arrangements here visit them.
size_t g_at = 0;
int g_advances = 0;
PostOpInstance Instance(size_t i) { return PostOpInstance{int16_t(2 + i % 2), int32_t(1 + i / 2)}; }
void Restart() {
  g_at = 0;
  CurGlobalOp() = Instance(0);
}
bool Advance(bool) {
  ++g_advances;
  if (g_at + 1 >= 16) return false;
  CurGlobalOp() = Instance(++g_at);
  return true;
}

void Call(const char* command) {
  const PostCommandFunction fn = FindPostCallBacks(command);
  ASSERT_NE(fn, nullptr) << command;
  fn(command);
}
bool Ask(const char* boolean) {
  const PostBooleanFunction fn = FindPostBooleanFunction(boolean);
  EXPECT_NE(fn, nullptr) << boolean;
  return fn && fn(boolean);
}
double N(const char* name) { return GetPostNumber(name); }
bool F(const char* name) { return GetPostFlag(name); }

class MpEmulation : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    dir_ = fs::temp_directory_path() / ("kv_mpemu_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetProgramFolder((dir_.string() + "/").c_str());
    part_.Open(dir_);
    LoadCSList();
    ClearPostVariables();
    PostFlowHooks hooks;
    hooks.RestartOpLoop = Restart;
    hooks.AdvanceToNextOp = Advance;
    SetPostFlowHooks(hooks);
    g_advances = 0;
  }
  void TearDown() override {
    TearDownTMSEmulation();
    SetOpInstanceScheme(nullptr, "");
    for (int16_t cs : made_) DeleteCSRecord(cs);
    ClearCSMatrixCache();
    ReleaseCSNames();
    ClearPostVariables();
    ClearNamedPostFunctions();
    SetPostFlowHooks(PostFlowHooks{});
    PostOpDone = false;
    PostLoopEnded = false;
    PostOpActive = false;
    CurGlobalOp() = PostOpInstance{};
    ResetLoopState();
    MultiPartData none;
    SetOpGroupInfo(none);
    for (auto& r : OpRecords()) r = MpOpRecord{};
    part_.Close();
    SetProgramFolder(nullptr);
    fs::remove_all(dir_);
    posttest::ResetPostToFreshState();
  }
  void AddOp(int16_t op, int16_t cs, int32_t kind = 1) {
    posttest::PostedPart::AddOp(op, posttest::PostedPart::Info(0, kind), 1);
    SetOpCS(op, cs);
  }
  int16_t CsAt(double z) {
    trMatrix m;
    m.m[2][3] = z;
    const int16_t cs = NewCSFromMatrix(m, 1, "Raised");
    EXPECT_GT(cs, 0);
    made_.push_back(cs);
    return cs;
  }
  void Store(const mptest::Block& blk) {
    SetOpCustomName(1, "QV_MULTI_PART_DATA");
    SetOpCustomDataEx(1, nullptr, int32_t(blk.b.size()), blk.b.data());
  }
  void SetUpWithScheme() {
    SetOpInstanceScheme(NoScheme, "QV_MULTI_PART");
    SetUpTMSEmulation();
  }
  // Operations 2 (CS a) and 3 (CS b, drilling) in one group on a 2 x 1 grid of two sides.
  void TwoOpPart(int32_t subMode = 1) {
    const int16_t a = CsAt(0), b = CsAt(0);
    AddOp(1, 1);
    AddOp(2, a);
    AddOp(3, b, 0);
    mptest::Block blk(14660, 1, 6);
    blk.Int(Off::kColumns, 2);
    blk.Int(Off::kRows, 1);
    blk.Int(Off::kSides, 2);
    blk.Dbl(Off::kStepX, 100);
    blk.Dbl(Off::kFirstX, 5);
    blk.Dbl(Off::kStepB, 90);
    blk.Dbl(Off::kRetCsChange, 1.5);
    blk.Dbl(Off::kRetRotChange, 4);
    blk.Dbl(Off::kRetSameCs, 0.5);
    blk.Int(Off::kSubMode, subMode);
    blk.Int(Off::kWfoBase, 53);
    blk.List({"2,3"});
    blk.List({"2,3"});
    blk.List({"X0.5Z-1:"});
    Store(blk);
  }
  fs::path dir_;
  posttest::PostedPart part_;
  std::vector<int16_t> made_;
};

TEST_F(MpEmulation, TheFunctionsAreThereOnlyForARunUnderTheScheme) {
  AddOp(1, 1);
  AddPostCommandFunction("mpOther", [](const char*) { return int32_t(0); });
  SetOpInstanceScheme(NoScheme, "SOME_SCHEME");
  SetUpTMSEmulation();
  EXPECT_FALSE(SetUpDone());
  for (const char* n : kBooleans) EXPECT_EQ(FindPostBooleanFunction(n), nullptr) << n;
  for (const char* n : kCommands) EXPECT_EQ(FindPostCallBacks(n), nullptr) << n;
  TearDownTMSEmulation();

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SetUpWithScheme();
    EXPECT_TRUE(SetUpDone());
    for (const char* n : kBooleans) EXPECT_NE(FindPostBooleanFunction(n), nullptr) << n;
    for (const char* n : kCommands) EXPECT_NE(FindPostCallBacks(n), nullptr) << n;
    for (const char* n : kStrings) EXPECT_NE(FindPostStringCallBack(n), nullptr) << n;
    char buf[256] = {};
    FindPostStringCallBack("mpVersion")("mpVersion", buf);
    EXPECT_STREQ(buf, "1.18.0");
    EXPECT_TRUE(Ask("mpMultiPart"));
    TearDownTMSEmulation();
    EXPECT_FALSE(SetUpDone());
    for (const char* n : kBooleans) EXPECT_EQ(FindPostBooleanFunction(n), nullptr) << n;
    for (const char* n : kCommands) EXPECT_EQ(FindPostCallBacks(n), nullptr) << n;
    for (const char* n : kStrings) EXPECT_EQ(FindPostStringCallBack(n), nullptr) << n;
    // What the emulation did not register stays.
    EXPECT_NE(FindPostCallBacks("mpOther"), nullptr);
  }
}

TEST_F(MpEmulation, InitReadsTheArrangementIntoTheVariables) {
  TwoOpPart(3);
  SetPartCustomData("QV_MP_DIRTY_FLAG", {1, 0, 0, 0, 0, 0, 0, 0});
  SetUpWithScheme();
  SetPostFlag("mpForceLonghand", false);
  Call("mpInit");
  EXPECT_TRUE(InitDone());
  EXPECT_EQ(N("mpZcp0"), 4);
  EXPECT_EQ(N("mpSubMode"), 3);
  EXPECT_TRUE(F("mpNoSubs"));
  EXPECT_TRUE(F("mpDirty"));
  EXPECT_FALSE(F("mpNoFilters"));
  EXPECT_EQ(OpRecords()[3].drilling, 1);
  EXPECT_EQ(OpRecords()[2].nextOp, 3);
  RemovePartCustomData("QV_MP_DIRTY_FLAG");
}

TEST_F(MpEmulation, SubProgramAnswersFollowTheModeAndTheGroup) {
  TwoOpPart();
  SetUpWithScheme();
  struct Case {
    int32_t mode;
    double op;  // -1: mpCurOp not set
    bool longhand;
    bool start, end;
  };
  const Case cases[] = {
      {0, 2, false, true, false}, {0, 3, false, false, true},  {2, 2, false, true, true},
      {2, 3, false, true, true},  {1, 2, false, true, true},   {3, 2, false, false, false},
      {0, 2, true, false, false}, {0, 0, false, true, true},   {0, 16000, false, true, true},
      {0, -1, false, true, true}, {0, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.op) + " " + std::to_string(c.longhand));
    mptest::Block blk(14660, 1, 6);
    blk.Int(Off::kSides, 1);
    blk.Int(Off::kSubMode, c.mode);
    blk.List({"2,3"});
    Store(blk);
    ClearPostVariables();
    if (c.op >= 0) SetPostNumber("mpCurOp", c.op);
    SetPostFlag("mpForceLonghand", c.longhand);
    Call("mpInit");
    EXPECT_EQ(Ask("mpStartSub"), c.start);
    EXPECT_EQ(Ask("mpEndSub"), c.end);
  }
}

TEST_F(MpEmulation, StoredOperationDataComesBackAtEachStep) {
  TwoOpPart();
  SetUpWithScheme();
  Call("mpInit");
  for (double op : {0.0, 16000.0}) {
    SetPostNumber("mpCurOp", op);
    SetPostNumber("mpSubNum", 9);
    SetPostNumber("mpStartX", 9);
    SetPostNumber("mpStartY", 9);
    Call("mpStoreOpData");
  }
  for (const auto& r : OpRecords()) EXPECT_EQ(r.subNum, 0);
  SetPostNumber("mpCurOp", 3.7);  // truncated
  SetPostNumber("mpSubNum", 1000);
  SetPostNumber("mpStartX", 1.25);
  SetPostNumber("mpStartY", -2.5);
  Call("mpStoreOpData");
  // A missing start Y stops after the X.
  SetPostNumber("mpCurOp", 2);
  SetPostNumber("mpSubNum", 2000);
  SetPostNumber("mpStartX", 7);
  PostVariables().PostNumbers.erase(PostVariableName("mpStartY"));
  Call("mpStoreOpData");
  EXPECT_EQ(OpRecords()[3].subNum, 1000);
  EXPECT_EQ(OpRecords()[3].startY, -2.5);
  EXPECT_EQ(OpRecords()[3].opNumber, 3);
  EXPECT_EQ(OpRecords()[2].subNum, 2000);
  EXPECT_EQ(OpRecords()[2].startX, 7);
  EXPECT_EQ(OpRecords()[2].opNumber, 0);

  Call("mpStartLoop");
  ASSERT_FALSE(F("mpDone"));
  EXPECT_EQ(N("mpOpNum"), 2);
  EXPECT_EQ(N("mpSubNum"), 2000);
  Call("mpNextLoop");
  EXPECT_EQ(N("mpOpNum"), 3);
  EXPECT_EQ(N("mpSubNum"), 1000);
  EXPECT_EQ(N("mpStartX"), 1.25);
}

TEST_F(MpEmulation, TheLoopWalksEveryPositionWithItsValues) {
  TwoOpPart();
  SetUpWithScheme();
  Call("mpInit");
  Call("mpStartLoop");
  EXPECT_FALSE(InitDone());
  EXPECT_EQ(N("mpNumWfo"), 2);
  EXPECT_EQ(N("mpNumPos"), 4);
  // (op, column, side, work offset, retract, first instance, instance, posX, posZ)
  using Row = std::tuple<int, int, int, int, double, bool, int, double, double>;
  std::vector<Row> rows;
  int guard = 0;
  while (!Ask("mpDone") && ++guard < 20) {
    EXPECT_FALSE(F("mpDone"));
    rows.emplace_back(int(N("mpOpNum")), int(N("mpiCurX")), int(N("mpiCurB")), int(N("mpWfo")), N("mpRetZ"),
                      F("mpFirstOpInstance"), int(N("mpiOpInstance")), N("mpPosX"), N("mpPosZ"));
    EXPECT_EQ(N("mpiNumX"), 2);
    EXPECT_EQ(N("mpiNumB"), 2);
    EXPECT_EQ(N("mpiNumGroup"), 1);
    EXPECT_EQ(N("mpStepX"), 100);
    EXPECT_EQ(N("mpiCurGroup"), 1);
    Call("mpNextLoop");
  }
  // Work offsets: slot + 1 + (column + side prefix) x 2, plus the base 53. Retract heights: 4 at
  // the first position, then 1.5 at every change of coordinate system; the machine has no
  // rotary axis, so the change of side is no change of angle.
  const std::vector<Row> expected = {
      {2, 1, 1, 54, 4, true, 1, 5.5, -1},     {3, 1, 1, 55, 1.5, true, 1, 5.5, -1},
      {2, 2, 1, 56, 1.5, false, 2, 105.5, -1}, {3, 2, 1, 57, 1.5, false, 2, 105.5, -1},
      {2, 1, 2, 58, 1.5, false, 3, 5.5, -1},   {3, 1, 2, 59, 1.5, false, 3, 5.5, -1},
      {2, 2, 2, 60, 1.5, false, 4, 105.5, -1}, {3, 2, 2, 61, 1.5, false, 4, 105.5, -1},
  };
  EXPECT_EQ(rows, expected);
  // The engine went along with every position: seven advances from the first.
  EXPECT_EQ(g_advances, 7);
  EXPECT_EQ(CurGlobalOp().op, 3);
  EXPECT_EQ(CurGlobalOp().inst, 4);
  // A step after the last position changes nothing but mpDone.
  const auto numbers = PostVariables().PostNumbers;
  auto flags = PostVariables().PostFlags;
  Call("mpNextLoop");
  EXPECT_TRUE(Ask("mpDone"));
  EXPECT_EQ(PostVariables().PostNumbers, numbers);
  flags[PostVariableName("mpDone")] = true;
  EXPECT_EQ(PostVariables().PostFlags, flags);
  // While the loop-break flag is set the step does nothing.
  Call("mpStartLoop");
  PostLoopEnded = true;
  Call("mpNextLoop");
  EXPECT_EQ(N("mpOpNum"), 2);
  PostLoopEnded = false;
}

TEST_F(MpEmulation, TheWorkOffsetLoopEndsOneCallAfterItsLastEntry) {
  TwoOpPart();
  SetUpWithScheme();
  Call("mpInit");
  Call("mpStartLoop");
  Call("mpStartWfo");
  // Four cells of two coordinate systems: eight entries.
  EXPECT_FALSE(Ask("mpWfoDone"));
  EXPECT_EQ(N("mpWfo"), 54);
  EXPECT_EQ(N("mpWfoCS"), made_[0]);
  std::vector<int> numbers = {int(N("mpWfo"))};
  for (int i = 0; i < 7; ++i) {
    Call("mpNextWfo");
    EXPECT_FALSE(Ask("mpWfoDone")) << i;
    numbers.push_back(int(N("mpWfo")));
  }
  EXPECT_EQ(numbers, (std::vector<int>{54, 55, 56, 57, 58, 59, 60, 61}));
  EXPECT_EQ(N("mpiCurX"), 2);
  EXPECT_EQ(N("mpiCurB"), 2);
  Call("mpNextWfo");
  EXPECT_TRUE(Ask("mpWfoDone"));
  EXPECT_EQ(N("mpWfo"), 61);
  // The position loop stood where it was.
  EXPECT_EQ(N("mpOpNum"), 2);
  Call("mpNextLoop");
  EXPECT_EQ(N("mpOpNum"), 3);
}

TEST_F(MpEmulation, TheOperationInGroupLoopNeedsAValidGroup) {
  TwoOpPart();
  SetUpWithScheme();
  Call("mpInit");
  for (double g : {0.0, 2.0, -1.0}) {
    SetPostNumber("mpiCurGroup", g);
    Call("mpStartOpInGroupLoop");
    EXPECT_TRUE(Ask("mpOpInGroupDone")) << g;
  }
  SetPostNumber("mpiCurGroup", 1);
  Call("mpStartOpInGroupLoop");
  EXPECT_FALSE(Ask("mpOpInGroupDone"));
  EXPECT_EQ(N("mpOpNum"), 2);
  EXPECT_EQ(N("mpiCurOpInGroup"), 2);
  EXPECT_EQ(N("mpiNumOpInGroup"), 1);
  Call("mpNextOpInGroupLoop");
  EXPECT_EQ(N("mpOpNum"), 3);
  EXPECT_EQ(N("mpiNumOpInGroup"), 2);
  EXPECT_EQ(N("mpOpDecX"), 0.5);
  EXPECT_EQ(N("mpOpDecZ"), -1);
  Call("mpNextOpInGroupLoop");
  EXPECT_TRUE(Ask("mpOpInGroupDone"));
}

TEST_F(MpEmulation, AForeignArrangementIsDoneAtTheFirstStepAndAnEmptyOneIsAPostError) {
  AddOp(1, 1);
  AddOp(2, 1);
  SetOpCustomName(1, "OTHER");
  SetUpWithScheme();
  Call("mpInit");
  EXPECT_EQ(N("mpSubMode"), 0);
  Call("mpStartLoop");
  EXPECT_TRUE(Ask("mpDone"));
  EXPECT_TRUE(F("mpDone"));

  mptest::Block blk(14660, 1, 6);
  blk.Int(Off::kSides, 1);
  blk.List({"2"});
  blk.List({"2"});
  blk.List({"Z1:Sides(3)"});
  Store(blk);
  Call("mpInit");
  EXPECT_EQ(PostErrorOf([] { FindPostCallBacks("mpStartLoop")("mpStartLoop"); }),
            "Something is wrong, there aren't any parPoses.");
}

}  // namespace

namespace {

TEST_F(MpEmulation, AnInstanceTakesTheWorkOffsetAndCsOfItsPosition) {
  TwoOpPart();
  SetUpWithScheme();
  struct Case {
    int16_t op;
    int32_t inst;
    bool found;
    int32_t wfo;
    int cs;  // index into made_
  };
  for (const Case& c : {Case{2, 1, true, 54, 0}, Case{3, 1, true, 55, 1}, Case{2, 2, true, 56, 0},
                        Case{3, 4, true, 61, 1}, Case{2, 5, false, 0, 0}, Case{4, 1, false, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.op) + "/" + std::to_string(c.inst));
    int32_t wfo = 0, cs = 0;
    ASSERT_EQ(MultiPartInstancePosition(c.op, c.inst, wfo, cs), c.found);
    if (!c.found) continue;
    EXPECT_EQ(wfo, c.wfo);
    EXPECT_EQ(cs, made_[size_t(c.cs)]);
  }
  // A foreign arrangement gives no positions; the next run reads it again.
  SetOpCustomName(1, "OTHER");
  TearDownTMSEmulation();
  SetUpWithScheme();
  int32_t wfo = 0, cs = 0;
  EXPECT_FALSE(MultiPartInstancePosition(2, 1, wfo, cs));
}

}  // namespace
