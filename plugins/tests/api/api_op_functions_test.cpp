// The exported operation and process functions that are not parameters: lock bits and the
// readability of their parameters, the predrill depth, point-list parameters, utility tools with
// the markers dialog open or not, and spindle speeds and feeds from a small material database of
// the test in an inch and a metric part.
#include "plugins/api/api_op_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "platform/os.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/util_tools_fixture.h"
#include "services/material_db_callbacks.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"
#include "tools/tests/material/material_test_home.h"
#include "tools/tests/tool_test_support.h"
#include "tools/utility/utool.h"

namespace tooltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Locks ------------------------------------------------------------------------------------

int gAsked = 0;
std::vector<std::pair<int32_t, bool>> gReadable;  // the codes the query says can be read
// An entry matches by number and by the integer or real flag together, so {30, false} says nothing
// about real 30. The counter lets a test prove that no question was asked at all.
bool ListedReadable(int16_t, int32_t code, bool real) {
  ++gAsked;
  for (const auto& c : gReadable)
    if (c.first == code && c.second == real) return true;
  return false;
}
bool AllReadable(int16_t, int32_t, bool) {
  ++gAsked;
  return true;
}

// The query and its two globals outlive a test, so SetUp clears the counter and the list, and
// TearDown takes the query away. A query left installed would answer for later tests that expect
// the operation's own fields to decide.
class ApiLocks : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gAsked = 0;
    gReadable.clear();
  }
  void TearDown() override {
    SetOpInfoReadableQuery(nullptr);
    OpsTest::TearDown();
  }
};

TEST_F(ApiLocks, AcceptedTypesReadAndWriteTheirBitAndTheTwoTopBitsAreDropped) {
  SetOpInfoReadableQuery(AllReadable);
  // The gaps are 17, 18, 21, 23 and 26, and nothing above 28 is accepted; the next test takes its
  // refused types from there.
  const int32_t accepted[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 22, 24, 25, 27, 28};
  for (int32_t type : accepted) {
    SCOPED_TRACE(type);
    // Only bits 30 and 31 are set at the start, so the result shows both effects at once: for type
    // 3 the word goes from 0xC0000000 to 0x8. The lock value 7 shows that any nonzero value sets
    // the bit.
    uint32_t word = 0xC0000000u;
    ASSERT_EQ(QV_SetLockVal(type, 1, &word, 7), 0);
    EXPECT_EQ(word, 1u << type);
    // 9 is neither answer of the getter, so reading 1 here and 0 below proves that the byte was
    // written.
    uint8_t bit = 9;
    EXPECT_EQ(QV_GetLockVal(type, 1, &word, &bit), 0);
    EXPECT_EQ(bit, 1);
    word = 0xffffffffu;
    ASSERT_EQ(QV_SetLockVal(type, 1, &word, 0), 0);
    // Clearing a bit drops the top two bits as well: type 4 turns 0xffffffff into 0x3fffffef.
    EXPECT_EQ(word, 0x3fffffffu & ~(1u << type));
    EXPECT_EQ(QV_GetLockVal(type, 1, &word, &bit), 0);
    EXPECT_EQ(bit, 0);
  }
  // The edge case of the type whose parameter is double code 98.
  uint32_t word = 0x80000000u;
  EXPECT_EQ(QV_SetLockVal(5, 1, &word, 1), 0);
  EXPECT_EQ(word, 0x20u);
}

TEST_F(ApiLocks, TypesThatAreNotAcceptedAreRefusedWithoutAskingAboutTheOperation) {
  SetOpInfoReadableQuery(AllReadable);
  for (int32_t type : {17, 18, 21, 23, 26, 29, 31, -1, 40}) {
    SCOPED_TRACE(type);
    uint32_t word = 0x5u;
    uint8_t bit = 9;
    // Both calls must leave their outputs alone: the word keeps 0x5 and the byte keeps 9.
    EXPECT_EQ(QV_GetLockVal(type, 1, &word, &bit), -1);
    EXPECT_EQ(QV_SetLockVal(type, 1, &word, 1), -1);
    EXPECT_EQ(word, 0x5u);
    EXPECT_EQ(bit, 9);
  }
  // The type is checked before the parameter is looked up. The query would have said yes, so a
  // count of zero is what separates this refusal from one about readability.
  EXPECT_EQ(gAsked, 0);
}

TEST_F(ApiLocks, AParameterThatCannotBeReadRefusesItsType) {
  SetOpInfoReadableQuery(ListedReadable);
  // Each of the two entries is half of a pair: 261 belongs to type 16 and integer 30 to type 24.
  // Types 0 and 5 find nothing in the list.
  gReadable = {{261, false}, {30, false}};
  struct Case {
    int32_t type;
    int32_t result;
  } cases[] = {
      {0, -1},   // its own answer for type 0
      {5, -2},   // any other type
      {16, -2},  // 261 alone is not enough: 262 too
      {24, -2},  // integer 30 without real 31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    uint32_t word = 0;
    uint8_t bit = 9;
    EXPECT_EQ(QV_GetLockVal(c.type, 3, &word, &bit), c.result);
    EXPECT_EQ(QV_SetLockVal(c.type, 3, &word, 1), c.result);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(bit, 9);
  }
  // With both halves listed the same two types are accepted. One word takes both calls, so the
  // second must add its bit to the first: 0x10000, then 0x1010000.
  gReadable = {{261, false}, {262, false}, {30, false}, {31, true}};
  uint32_t word = 0;
  EXPECT_EQ(QV_SetLockVal(16, 3, &word, 1), 0);
  EXPECT_EQ(QV_SetLockVal(24, 3, &word, 1), 0);
  EXPECT_EQ(word, (1u << 16) | (1u << 24));
}

TEST_F(ApiLocks, ALockTypesParameterIsReadableWhenTheOperationFieldsAnswerIt) {
  // No query is installed in this test, so whether a parameter can be read is decided by the
  // fields of operation 4 itself.
  MakeOp(4, Info(0, 2), 3);
  uint32_t word = 0;
  // Type 0 is integer code 6 (the CS), 5 real 98 (the mode block), 7 and 8 the two clearances,
  // 9 the spindle speed: every mill operation has them.
  for (int32_t type : {0, 5, 7, 8, 9}) EXPECT_EQ(QV_SetLockVal(type, 4, &word, 1), 0) << type;
  // Bits 0, 5, 7, 8 and 9 add up to 0x1 + 0x20 + 0x80 + 0x100 + 0x200 = 0x3a1. The four refused
  // calls below must leave this value as it is.
  EXPECT_EQ(word, 0x3a1u);
  // A lathe operation's surface speed (103) and roughing value (340) are not a pocket's; a
  // missing operation reads nothing.
  EXPECT_EQ(QV_SetLockVal(25, 4, &word, 1), -2);
  EXPECT_EQ(QV_SetLockVal(27, 4, &word, 1), -2);
  // Operation 9 was not made. Type 0 keeps its own code -1 here too, while type 7 gives the
  // general -2.
  EXPECT_EQ(QV_SetLockVal(0, 9, &word, 1), -1);
  EXPECT_EQ(QV_SetLockVal(7, 9, &word, 1), -2);
  EXPECT_EQ(word, 0x3a1u);
}

TEST_F(ApiLocks, NullWordsAreRefused) {
  SetOpInfoReadableQuery(AllReadable);
  uint8_t bit = 0;
  uint32_t word = 0;
  // Type 3 is accepted and every parameter counts as readable, so the null pointer is the one
  // reason left for the refusal.
  EXPECT_EQ(QV_GetLockVal(3, 1, nullptr, &bit), -1);
  EXPECT_EQ(QV_GetLockVal(3, 1, &word, nullptr), -1);
  EXPECT_EQ(QV_SetLockVal(3, 1, nullptr, 1), -1);
}

// ---- Predrill depth -----------------------------------------------------------------------------

TEST_F(ApiLocks, ThePredrillDepthTakesTheRecordsDepthUnlessItsOwnIsKeptThenItsAllowance) {
  // With the keep byte at 0 the caller's -0.3 is replaced by the record's -0.75, and the allowance
  // makes it -0.70. With the byte at 1 the caller's depth stays and becomes -0.25. The allowance
  // is added in both cases.
  struct Case {
    uint8_t keep;
    double in, out;
  } cases[] = {{0, -0.3, -0.75 + 0.05}, {1, -0.3, -0.3 + 0.05}};
  for (const Case& c : cases) {
    trOpInfo info = Info(0, 2);
    info.bytes[3324] = c.keep;
    const double depth = -0.75, extra = 0.05;
    // Offsets 402 and 3325 are not multiples of 8, so the doubles are copied in as bytes rather
    // than stored through a double pointer.
    std::memcpy(info.bytes + 402, &depth, 8);
    std::memcpy(info.bytes + 3325, &extra, 8);
    MakeOp(6, info, 3);
    double value = c.in;
    // The first argument is 99 here, and the depth still comes from operation 6, which the second
    // argument names.
    EXPECT_EQ(qv_AdjustPredrillDepth(99, 6, &value), 0);
    EXPECT_DOUBLE_EQ(value, c.out);
  }
  double value = 1.25;
  // A refusal leaves the caller's depth at 1.25.
  EXPECT_EQ(qv_AdjustPredrillDepth(0, 7, &value), -1);  // no operation 7
  EXPECT_EQ(value, 1.25);
  EXPECT_EQ(qv_AdjustPredrillDepth(0, 6, nullptr), -1);
}

// ---- Point parameters ---------------------------------------------------------------------------

TEST(ApiCalcParams, ChordCentripetalAndUniformParametersRunFromZeroToOne) {
  // Chords of 1 and 4 along X.
  const double pts[] = {0, 0, 0, 1, 0, 0, 5, 0, 0};
  // The middle parameter is the share of the first chord. Kind 1 uses the lengths, 1 / (1 + 4) =
  // 0.2. Kind 2 uses their square roots, 1 / (1 + 2) = 1/3, and kind 3 gives the same for these
  // points. Kinds 0 and 7 ignore the distances and space the points evenly, so an unknown kind is
  // not an error.
  struct Case {
    int32_t kind;
    double middle;
  } cases[] = {{1, 0.2}, {2, 1.0 / 3}, {3, 1.0 / 3}, {0, 0.5}, {7, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    double t[3] = {-1, -1, -1};
    ASSERT_EQ(qv_CalcParams(3, pts, c.kind, t), 0);
    EXPECT_DOUBLE_EQ(t[0], 0);
    EXPECT_NEAR(t[1], c.middle, 1e-12);
    EXPECT_DOUBLE_EQ(t[2], 1);
  }
  // Two points leave no inner parameter, so whatever the chord length, here 5, the ends are
  // exactly 0 and 1.
  const double two[] = {1, 2, 3, 4, 6, 3};
  double t[2] = {-1, -1};
  ASSERT_EQ(qv_CalcParams(2, two, 1, t), 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 1);
}

TEST(ApiCalcParams, PointsWithoutLengthAndEmptyListsAreRefused) {
  // Equal points have a total chord length of 0, which cannot be divided by to scale the
  // parameters to the range from zero to one.
  const double same[] = {1, 2, 3, 1, 2, 3};
  double t[2] = {-1, -1};
  EXPECT_EQ(qv_CalcParams(2, same, 1, t), -1);
  EXPECT_EQ(qv_CalcParams(1, same, 1, t), -1);
  // The calls with a count of zero or less get an array of their own, because only for them does
  // the test require that nothing is written. The -3 comes with the uniform kind, so the count is
  // refused whether or not distances matter.
  double untouched[2] = {-7, -7};
  EXPECT_EQ(qv_CalcParams(0, same, 1, untouched), -1);
  EXPECT_EQ(qv_CalcParams(-3, same, 0, untouched), -1);
  EXPECT_EQ(untouched[0], -7);
  EXPECT_EQ(untouched[1], -7);
}

// ---- Utility tools ------------------------------------------------------------------------------


class ApiUtilToolExports : public utiltest::UtilToolsTest {
 protected:
  // Counts every tool of the operation's set, listed or not, and takes an operation without a set
  // as 0. That lets a test ask before the first tool is added.
  static int32_t Count(int16_t op) {
    const UtilToolSet* s = GetToolSetByIndex(op);
    return s ? s->CountTools() : 0;
  }
};

TEST_F(ApiUtilToolExports, FeedRateToolsArePlacedAndCountedAmongTheListedItems) {
  int32_t at = -1;
  // The arguments after the operation are kind 0, feature 2, parameter 0.5 and value 12.5; the
  // expectations below find the last three in the stored tool.
  ASSERT_EQ(qv_AddUtilTool(5, 0, 2, 0.5, 12.5, &at), 0);
  EXPECT_EQ(at, 0);
  ASSERT_EQ(Count(5), 1);
  const auto* feed = static_cast<const UFeedRate*>(GetToolSetByIndex(5)->At(0));
  EXPECT_EQ(feed->kind(), kUFeedRate);
  EXPECT_EQ(feed->featureIndex(), 2);
  EXPECT_EQ(feed->parameter(), 0.5);
  EXPECT_EQ(feed->value, 12.5);
  // A text tool is a utility tool of the set but not a listed item.
  int32_t raw = -1;
  // This form returns the position in the whole set, which At() takes directly. qv_AddUtilTool
  // returns the position among the listed items, so the two numbers must not be mixed.
  ASSERT_EQ(qv_AddUtilToolEx(5, kUText, 0, 3, 0.25, 0, 0, "M08", &raw), 0);
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(5)->At(raw))->text, "M08");
  ASSERT_EQ(qv_AddUtilTool(5, 1, 4, 0.0, 0, &at), 0);
  // The set now holds two feed rates and a text. The text is skipped when listed items are
  // numbered, so the second feed rate is item 1 although the set counts three tools.
  EXPECT_EQ(at, 1);
  EXPECT_EQ(Count(5), 3);
}

TEST_F(ApiUtilToolExports, KindsOutsideTheNineAndTheOpenMarkersDialogAddNothing) {
  int32_t at = -7;
  // 9 and -1 are the first values outside the valid kinds 0 to 8 on either side.
  EXPECT_EQ(qv_AddUtilToolEx(5, 9, 0, 1, 0, 0, 0, nullptr, &at), -1);
  EXPECT_EQ(qv_AddUtilToolEx(5, -1, 0, 1, 0, 0, 0, nullptr, &at), -1);
  EXPECT_EQ(Count(5), 0);
  utiltest::gMarkerDialogOpen = true;
  // These arguments worked in the test above; with the markers dialog open they get -10, which
  // callers can tell from the -1 of a bad kind.
  EXPECT_EQ(qv_AddUtilTool(5, 0, 2, 0.5, 12.5, &at), -10);
  EXPECT_EQ(qv_AddUtilToolEx(5, kUDwell, 0, 2, 0.5, 1.0, 1, nullptr, &at), -10);
  EXPECT_EQ(Count(5), 0);
  // None of the four refused calls wrote a position, so the starting -7 is still there.
  EXPECT_EQ(at, -7);
}

// ---- Process group, palette items, work pieces -------------------------------------------------

int gMade = 0;
bool gAsyncFlag = false, gMakes = true;
// Acts as the shell's hook: it counts the call, keeps the flag it was given and returns whatever
// the test put in gMakes.
bool MakeOps(bool async) {
  ++gMade;
  gAsyncFlag = async;
  return gMakes;
}

TEST(ApiCalcProcess, BothFormsMakeTheGroupsOperationsThroughTheShellAndTellItsAnswer) {
  const ApiProcessHooks saved = GetApiProcessHooks();
  // This runs before the test sets its own hook and so depends on no other test leaving one
  // behind. That is why the saved hooks go back at the end.
  EXPECT_EQ(qv_CalcProcess(), -1) << "without a shell nothing is made";
  ApiProcessHooks h;
  h.createOpsForCurrentGroup = MakeOps;
  SetApiProcessHooks(h);
  gMade = 0;
  gMakes = true;
  EXPECT_EQ(qv_CalcProcess(), 0);
  EXPECT_FALSE(gAsyncFlag);
  EXPECT_EQ(qv_CalcProcessAsync(), 0);
  EXPECT_TRUE(gAsyncFlag);
  gMakes = false;
  EXPECT_EQ(qv_CalcProcessAsync(), -1);
  EXPECT_EQ(qv_CalcProcess(), -1);
  // The two failing calls reached the hook as well, so their -1 is the shell's answer and not an
  // early refusal.
  EXPECT_EQ(gMade, 4);
  SetApiProcessHooks(saved);
}

TEST(ApiPaletteItems, TheMaterialItemsNeedTheMaterialWindowAndPostingIsNeverInitiated) {
  const ApiProcessHooks saved = GetApiProcessHooks();
  // The hooks are lambdas without captures, which can use these locals only because they are
  // static. Static values survive a second run of the test in the same process, hence the reset
  // before use.
  static int refreshed = 0;
  static bool open = false;
  refreshed = 0;
  open = false;
  ApiProcessHooks h;
  h.refreshMaterialItems = [] { ++refreshed; };
  // Adding 10 instead of 1 keeps the two refreshes apart in one counter: 11 below means one of
  // each.
  h.refreshSortProcessItem = [] { refreshed += 10; };
  h.materialWindowOpen = [] { return open; };
  SetApiProcessHooks(h);
  // With the window closed the call is refused and must not refresh either, so the counter stays
  // at 0.
  EXPECT_EQ(qv_CheckAllowMaterialItems(), -1);
  EXPECT_EQ(refreshed, 0);
  open = true;
  EXPECT_EQ(qv_CheckAllowMaterialItems(), 0);
  EXPECT_EQ(qv_CheckAllowSortProcess(), 0);
  EXPECT_EQ(refreshed, 11);
  SetApiProcessHooks(ApiProcessHooks{});
  EXPECT_EQ(qv_CheckAllowMaterialItems(), -1);
  EXPECT_EQ(qv_AllowedToInitiatePosting(), -1);
  EXPECT_EQ(qv_CheckAllowedToInitiatePosting(), -1);
  SetApiProcessHooks(saved);
}

TEST(ApiWorkPieces, NoMachineNoSpinningWorkPiece) {
  int32_t spins = 9;
  // Having no machine is a valid state and not an error: the call succeeds and overwrites the 9
  // with 0.
  EXPECT_EQ(qv_AnyPartStationSpins(&spins), 0);
  EXPECT_EQ(spins, 0);
  EXPECT_EQ(qv_AnyPartStationSpins(nullptr), -1);
}

// ---- Speeds and feeds ---------------------------------------------------------------------------

TEST(ApiFeedOutputs, EachProcessKindWritesItsOwnOutputs) {
  // speed, feed1 and feed2 say that the output gets its computed value, zero1 and zero2 that the
  // feed is written as 0. When both flags of a feed are false, the caller's variable stays
  // untouched. The sub-kind matters for mill kind 0: sub-kind 2 there has zero feeds, while kind 1
  // with the same sub-kind computes both.
  struct Case {
    int32_t machine, kind, sub;
    bool speed, feed1, feed2, zero1, zero2;
  } cases[] = {
      {1, 2, 0, true, false, false, true, true},    {1, 0, 0, true, false, true, false, false},
      {1, 1, 0, true, false, true, false, false},   {1, 3, 0, true, false, true, false, false},
      {1, 4, 0, false, false, false, false, false}, {1, -1, 0, false, false, false, false, false},
      {0, 0, 2, true, false, false, true, true},    {0, 0, 3, true, false, false, true, true},
      {0, 0, 12, true, true, true, false, false},   {0, 0, 13, true, true, true, false, false},
      {0, 0, 15, true, true, true, false, false},   {0, 0, 0, true, true, false, false, true},
      {0, 0, 14, true, true, false, false, true},   {0, 1, 2, true, true, true, false, false},
      {0, 4, 0, true, true, true, false, false},    {0, 5, 0, false, false, false, false, false},
      {2, 1, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " " << c.kind << " " << c.sub);
    const FeedOutputs o = FeedOutputsFor(c.machine, c.kind, c.sub);
    EXPECT_EQ(o.speed, c.speed);
    EXPECT_EQ(o.feed1, c.feed1);
    EXPECT_EQ(o.feed2, c.feed2);
    EXPECT_EQ(o.zero1, c.zero1);
    EXPECT_EQ(o.zero2, c.zero2);
  }
}

constexpr double kSurfaceSpeed = 600;  // feet per minute, as the database keeps it
constexpr double kChipLoad = 0.002;    // inch per tooth
constexpr const char* kAlloy = "6061";

// The database is opened after the test's home and closed before it, and the process list goes
// before both. Each test adds its own material rows, so a test can also run with none.
class ApiCalcFeeds : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    home_.Open("kvfeeds");
    // A failed ASSERT inside Open would return from Open only, so SetUp has to look for the
    // failure itself before it uses the home.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OpenMaterialDB());
    SetCurrentGroupId(0);
    InitProcessList();
    InstallToolInfoServices();
  }
  void TearDown() override {
    SetCurrentProcess(0);
    DisposeProcessList();
    SetCurrentGroupId(0);
    CloseMaterialDB();
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    home_.Close();
    ToolPartTest::TearDown();
  }
  // The part's material, a family of its own with one row of that leading kind (3: per flute,
  // 2: per tooth of one).
  static void OneRow(int32_t kind, const std::string& kFamily = "Aluminium") {
    const int16_t family = AddFamily(kFamily);
    ASSERT_GE(family, 0);
    const int16_t alloy = AddAlloy(FindFamily(kFamily), kAlloy);
    ASSERT_GE(alloy, 0);
    CuttingDataRow r{};
    char text[8];
    // The kind is right-aligned in two characters, so 3 becomes " 3" and 11 stays "11".
    std::snprintf(text, sizeof text, "%2d", kind);
    SetFieldText(r.kind, sizeof r.kind, text);
    SetFieldText(r.hardness, sizeof r.hardness, "95 BHN");
    SetFieldText(r.toolMaterial, sizeof r.toolMaterial, " 2");
    FormatFixedNumber(0.25, r.depth, sizeof r.depth);
    FormatFixedNumber(0.5, r.diameter, sizeof r.diameter);
    FormatFixedNumber(kSurfaceSpeed, r.speed, sizeof r.speed);
    FormatFixedNumber(kChipLoad, r.chipLoad, sizeof r.chipLoad);
    ASSERT_GE(AddCuttingDataRow(FindFamily(kFamily), FindAlloy(FindFamily(kFamily), kAlloy), r, ""), 0);
    // Family, alloy and hardness repeat the texts of the row just added; the part finds its
    // cutting data through these names.
    SetPartMaterialNames(kFamily, kAlloy, "95 BHN");
  }
  // The diameter is in the tool's own units, as the unit flag says, and the tool always goes to
  // slot 3, the one Process() refers to.
  static void EndMill(double diameter, int32_t flutes, bool inch) {
    FlatEndMill* t = Place<FlatEndMill>(3);
    t->SetUnits(inch ? kToolInch : kToolMM);
    t->SetRad(diameter / 2);
    t->SetNumFlutes(flutes);
  }
  // Process n of the machine and kind on tool 3, the drill sub-kind at 3109.
  static void Process(int16_t n, int32_t machine, int32_t kind, int32_t sub = 0) {
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    std::memcpy(info.bytes + 3109, &sub, 4);
    // A slot is made only the first time a number is used. Later calls with the same number
    // replace just the tool and the record, which lets a loop try many kinds on one process.
    if ((GetProcessEntry(n) & 0xC000) == 0) {
      NewProcessSlot(n);
      SetProcessStatus(n, 2);
    }
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
  }
  struct Out {
    double speed, feed1, feed2;
  };
  // The outputs start at -1, a value no calculation here gives, so a result of -1 means not
  // written and 0 means written as zero. With flag 1 the speed is computed; with 0 the one in
  // start is used.
  static Out Calc(int16_t n, int32_t flag = 1, Out start = {-1, -1, -1}) {
    Out o = start;
    EXPECT_EQ(qv_CalcFeeds(n, &o.speed, &o.feed1, &o.feed2, flag), 0);
    return o;
  }

  materialtest::TestHome home_;
};

TEST_F(ApiCalcFeeds, AMillPocketGetsTheSpeedAtItsToolAndTheFeedOfEveryFluteInBothUnits) {
  // For the first case 12 * 600 / (pi * 0.5) = 4583.7 gives 4584 revolutions, and 4584 * 0.002 * 4
  // = 36.672 gives a feed of 36.67. The metric 10 mm tool gives 5821 revolutions and a feed of
  // 887.
  struct Case {
    bool inch;
    double diameter;
    int32_t flutes, rowKind;
  } cases[] = {{true, 0.5, 4, 3}, {false, 10, 3, 3}, {true, 0.5, 4, 2}, {false, 12, 2, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inch << " " << c.rowKind);
    SetPart(true, c.inch);
    EndMill(c.diameter, c.flutes, c.inch);
    // The database stays open through the loop, so each round uses a family name of its own,
    // ending in its index; otherwise several rows would compete for one material.
    OneRow(c.rowKind, "Aluminium " + std::to_string(&c - cases));
    Process(1, 0, 2);
    // The plain formulas: the stored feet and inches in the part's units, revolutions from the
    // cutting circumference, the feed per tooth times the flutes the row kind counts.
    const double v = c.inch ? kSurfaceSpeed : kSurfaceSpeed * 0.3048;
    const double chip = c.inch ? kChipLoad : kChipLoad * 25.4;
    const double rpm = std::floor((c.inch ? 12.0 : 1000.0) * v / (kPi * c.diameter) + 0.5);
    // A row of kind 2 counts a single tooth: the third case has the same tool as the first but a
    // feed of 9.17 instead of 36.67.
    const double teeth = c.rowKind == 2 ? 1 : c.flutes;
    // Feeds are rounded to hundredths in an inch part and to whole units in a metric one.
    const double step = c.inch ? 0.01 : 1.0;
    const double feed = std::floor(rpm * chip * teeth / step + 0.5) * step;
    const Out o = Calc(1);
    EXPECT_EQ(o.speed, rpm);
    EXPECT_NEAR(o.feed1, feed, 1e-9);
    EXPECT_NEAR(o.feed2, feed, 1e-9);
  }
}

TEST_F(ApiCalcFeeds, DrillSubKindsAndLatheKindsWriteTheirOwnOutputs) {
  EndMill(0.5, 4, true);
  OneRow(3);
  const double rpm = std::floor(12.0 * kSurfaceSpeed / (kPi * 0.5) + 0.5);
  const double feed = std::floor(rpm * kChipLoad * 4 / 0.01 + 0.5) * 0.01;
  // Here rpm is 4584 and feed is 36.67. In the wanted values 0 is an output written as zero, and
  // -1 is one that must keep the start value of Calc().
  struct Case {
    int32_t machine, kind, sub;
    Out want;
  } cases[] = {
      {0, 0, 2, {rpm, 0, 0}},
      {0, 0, 13, {rpm, feed, feed}},
      {0, 0, 0, {rpm, feed, 0}},
      // A lathe process without its dialog turns at the surface speed and feeds its chip load.
      {1, 2, 0, {kSurfaceSpeed, 0, 0}},
      {1, 1, 0, {kSurfaceSpeed, -1, kChipLoad}},
      {1, 4, 0, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " " << c.kind << " " << c.sub);
    Process(2, c.machine, c.kind, c.sub);
    const Out o = Calc(2);
    EXPECT_EQ(o.speed, c.want.speed);
    EXPECT_NEAR(o.feed1, c.want.feed1, 1e-9);
    EXPECT_NEAR(o.feed2, c.want.feed2, 1e-9);
  }
}

TEST_F(ApiCalcFeeds, ALatheProcessInAMetricPartTurnsAtTheConvertedSurfaceSpeed) {
  SetPart(true, false);
  EndMill(10, 3, false);
  OneRow(3);
  Process(1, 1, 0);  // lathe contour: the speed and the second feed
  const Out o = Calc(1);
  // 600 feet are 182.88 metres. The 10 mm diameter does not enter, since the result is a surface
  // speed and not revolutions.
  EXPECT_NEAR(o.speed, kSurfaceSpeed * 0.3048, 1e-9);
  EXPECT_EQ(o.feed1, -1);
  EXPECT_NEAR(o.feed2, kChipLoad * 25.4, 1e-12);
}

TEST_F(ApiCalcFeeds, AToolWithoutDiameterAlertsAndGetsNoSpeed) {
  EndMill(0, 4, true);
  OneRow(3);
  Process(1, 0, 1);
  // The alert must reach the message box log, so silent mode is off for this call and on again at
  // the end. The log is cleared first, so that the single entry counted below belongs to this
  // calculation.
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
  const Out o = Calc(1);
  // Calc() also expects the return value 0: a missing diameter is reported to the user, not to the
  // caller. All three outputs are still written, as zeros.
  EXPECT_EQ(o.speed, 0);
  EXPECT_EQ(o.feed1, 0);
  EXPECT_EQ(o.feed2, 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  qvi_SetSilent(1);
}

TEST_F(ApiCalcFeeds, WithoutASpeedPointerNoSpeedIsComputedAndTheFeedIsTakenAtZero) {
  EndMill(0.5, 4, true);
  OneRow(3);
  Process(1, 0, 2);
  double feed2 = -1;
  // One output is enough, and null ones are skipped. Without a place for the speed it counts as 0,
  // so the feed is 0 * 0.002 * 4.
  EXPECT_EQ(qv_CalcFeeds(1, nullptr, nullptr, &feed2, 1), 0);
  EXPECT_EQ(feed2, 0);
  // Without the flag the caller's speed is the one the feed is taken at.
  Out o = Calc(1, 0, {1000, -1, -1});
  EXPECT_EQ(o.speed, 1000);
  // 1000 * 0.002 * 4 = 8, taken at the given 1000 and not at the 4584 this tool would get.
  EXPECT_NEAR(o.feed1, 1000 * kChipLoad * 4, 1e-9);
}

TEST_F(ApiCalcFeeds, BadProcessesAreRefusedAndTheCurrentProcessIsKeptOnEveryWayOut) {
  EndMill(0.5, 4, true);
  Process(1, 0, 2);
  Process(4, 0, 1);
  SetCurrentProcess(4);
  double speed = 5, feed1 = 6, feed2 = 7;
  // With no output at all there is nothing to calculate, which is refused although process 1 is
  // valid.
  EXPECT_EQ(qv_CalcFeeds(1, nullptr, nullptr, nullptr, 1), -1);
  EXPECT_EQ(qv_CalcFeeds(-7, &speed, &feed1, &feed2, 1), -4);
  // Process 9 has no slot yet at this point. It gets one next, with machine type 2, and the answer
  // stays -3.
  for (int32_t n : {0, 100, 32767, 9}) EXPECT_EQ(qv_CalcFeeds(n, &speed, &feed1, &feed2, 1), -3) << n;
  Process(9, 2, 1);  // a record of no machine
  EXPECT_EQ(qv_CalcFeeds(9, &speed, &feed1, &feed2, 1), -3);
  // No material in the database yet: the cutting data cannot be read.
  EXPECT_EQ(qv_CalcFeeds(1, &speed, &feed1, &feed2, 1), -1);
  // The calculation is for process 1 while 4 is current. After the refusals, and again after the
  // successful call below, 4 must still be current.
  EXPECT_EQ(GetCurrentProcess(), 4);
  EXPECT_EQ(speed, 5);
  EXPECT_EQ(feed1, 6);
  EXPECT_EQ(feed2, 7);
  OneRow(3);
  EXPECT_EQ(qv_CalcFeeds(1, &speed, &feed1, &feed2, 1), 0);
  EXPECT_EQ(GetCurrentProcess(), 4);
  EXPECT_GT(feed1, 0);
}

// The plug-in's feeds-and-speeds query always computes the speed: a speed the caller passes in
// is replaced by the one the tool and the cutting data give, and the feeds are taken at it.
TEST_F(ApiCalcFeeds, FeedsAndSpeedsComputeTheSpeedWhateverTheCallerPassesIn) {
  EndMill(0.5, 4, true);
  OneRow(3);
  Process(1, 0, 2);
  const double rpm = std::floor(12.0 * kSurfaceSpeed / (kPi * 0.5) + 0.5);
  const double feed = std::floor(rpm * kChipLoad * 4 / 0.01 + 0.5) * 0.01;
  // Taken at the passed 1000 the feed would be 8. The expected 36.67 belongs to the computed 4584,
  // so the two ways cannot be confused.
  double speed = 1000, feed1 = -1, feed2 = -1;
  ASSERT_EQ(qv_GetFeedsAndSpeeds(1, &speed, &feed1, &feed2), 0);
  EXPECT_EQ(speed, rpm);
  EXPECT_NEAR(feed1, feed, 1e-9);
  EXPECT_NEAR(feed2, feed, 1e-9);
  // The error codes are those of qv_CalcFeeds for the same bad arguments.
  EXPECT_EQ(qv_GetFeedsAndSpeeds(-7, &speed, &feed1, &feed2), -4);
  EXPECT_EQ(qv_GetFeedsAndSpeeds(1, nullptr, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace tooltest
