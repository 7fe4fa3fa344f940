// The hole recognition module's side of the internal interface: the numbered values by kind,
// the stage calls over the part's solids (a registered "cbRunHoleFr" records what it is called
// with and which solid is selected then), the question before a long run and the hole record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "services/plugin_registries.h"
#include "solids/selection/solid_list.h"

namespace {

// Writes and reads back the numbered hole values, checks the record that qvi_InitBoreInfoIO fills,
// and follows the stage calls that qvi_DetectHoles makes. RecordStage, registered as
// "cbRunHoleFr", adds each call and the solids selected at that moment to the list behind Calls(),
// and the tests read that list once the run is over. The values, the callback name, the message
// box log and gFailStage are program-wide state, so the fixture sets them back around its tests
// and ZeroAll clears the values.
constexpr int32_t kIntegers[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1100, 1101,
                                 1600, 1601, 1602, 1603, 1604, 1605, 1606, 1700, 1701,
                                 3000, 3001, 3002, 3003, 3100, 3200, 3201, 3202};
constexpr int32_t kDoubles[] = {1102, 1702, 3101, 3102, 4000, 4001, 4002, 4003, 4080};
// Most of these sit right beside a used code: 999 and 1007 bracket 1000 to 1006, and 4004 and 4079
// lie inside the gap between 4003 and 4080. A range check wider than the real codes would accept
// one of them.
constexpr int32_t kNeither[] = {0, 999, 1007, 1099, 1103, 1607, 1703, 3004, 3103, 3203, 4004, 4079, -1000};

// The value table outlives a test, so this puts every used code back to 0. A failed ASSERT leaves
// this helper but not the test that called it.
void ZeroAll() {
  for (int32_t c : kIntegers) ASSERT_EQ(qvi_SetHoleFrDataI(c, 0), 0);
  for (int32_t c : kDoubles) ASSERT_EQ(qvi_SetHoleFrDataD(c, 0), 0);
}

TEST(HoleFrData, EachCodeHoldsAValueOfItsOwnKindOnly) {
  ZeroAll();
  // Each code gets a number of its own, so two codes sharing one place would show when read back:
  // 1000 holds 1007 and 1102 holds 137.75. Eighths are exact in a double, which lets the later
  // comparison be exact too.
  for (int32_t c : kIntegers) ASSERT_EQ(qvi_SetHoleFrDataI(c, c + 7), 0) << c;
  for (int32_t c : kDoubles) ASSERT_EQ(qvi_SetHoleFrDataD(c, c / 8.0), 0) << c;
  for (int32_t c : kIntegers) {
    int32_t v = 0;
    EXPECT_EQ(qvi_GetHoleFrDataI(c, &v), 0);
    EXPECT_EQ(v, c + 7) << c;
    // The -5 must survive the refused get: a call that answers -1 may not touch the caller's
    // variable.
    double d = -5;
    EXPECT_EQ(qvi_GetHoleFrDataD(c, &d), -1) << c;
    EXPECT_EQ(qvi_SetHoleFrDataD(c, 1.5), -1) << c;
    EXPECT_EQ(d, -5);
  }
  for (int32_t c : kDoubles) {
    double d = 0;
    EXPECT_EQ(qvi_GetHoleFrDataD(c, &d), 0);
    EXPECT_EQ(d, c / 8.0) << c;
    int32_t v = -5;
    EXPECT_EQ(qvi_GetHoleFrDataI(c, &v), -1) << c;
    EXPECT_EQ(qvi_SetHoleFrDataI(c, 3), -1) << c;
    EXPECT_EQ(v, -5);
  }
  for (int32_t c : kNeither) {
    int32_t v = -5;
    double d = -5;
    EXPECT_EQ(qvi_GetHoleFrDataI(c, &v), -1) << c;
    EXPECT_EQ(qvi_GetHoleFrDataD(c, &d), -1) << c;
    EXPECT_EQ(qvi_SetHoleFrDataI(c, 1), -1) << c;
    EXPECT_EQ(qvi_SetHoleFrDataD(c, 1), -1) << c;
    EXPECT_EQ(v, -5);
    EXPECT_EQ(d, -5);
  }
  // The refused writes changed no value of the table.
  int32_t v = 0;
  ASSERT_EQ(qvi_GetHoleFrDataI(1000, &v), 0);
  // Still 1000 + 7, after a refused double was written to this same code and refused integers to
  // its neighbours 999 and 1007.
  EXPECT_EQ(v, 1007);
  EXPECT_EQ(qvi_GetHoleFrDataI(1000, nullptr), -1);
  EXPECT_EQ(qvi_GetHoleFrDataD(1102, nullptr), -1);
  EXPECT_EQ(qvi_GetHoleFrDataS(), -1);
  EXPECT_EQ(qvi_SetHoleFrDataS(), -1);
  ZeroAll();
}

TEST(HoleFrData, TheHoleRecordStartsAsTheWizardReadsIt) {
  uint8_t rec[260];
  // The fill differs from 0, 1, 3 and -1, the values expected below, so a byte that was never
  // written cannot pass for an initialised one.
  std::memset(rec, 0x5a, sizeof rec);
  ASSERT_EQ(qvi_InitBoreInfoIO(rec), 0);
  // Reads the four bytes at a byte offset; the copy avoids an int32_t access through a byte array
  // that need not be aligned for it.
  auto at = [&](size_t off) {
    int32_t v;
    std::memcpy(&v, rec + off, 4);
    return v;
  };
  EXPECT_EQ(at(0), 3);
  for (size_t i = 4; i < 64; ++i) EXPECT_EQ(rec[i], 0) << i;
  EXPECT_EQ(at(64), 1);
  // Two runs of 18 integers lie back to back: zeros from 68 to 139, then -1 from 140 to 211. 140 +
  // 4 * 18 = 212 is where the untouched tail begins.
  for (size_t k = 0; k < 18; ++k) {
    EXPECT_EQ(at(68 + 4 * k), 0) << k;
    EXPECT_EQ(at(140 + 4 * k), -1) << k;
  }
  // The wizard's own part is left as it was.
  for (size_t i = 212; i < sizeof rec; ++i) EXPECT_EQ(rec[i], 0x5a) << i;
  EXPECT_EQ(qvi_InitBoreInfoIO(nullptr), -1);
}

// What the registered stage entry saw: (stage, argument, the solids selected then).
struct Call {
  int32_t stage, argument;
  std::vector<int32_t> selected;
};
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
// -1 matches none of the stages the tests see (1, 2 and 999), so RecordStage answers 0 until a
// test picks a stage to fail.
int32_t gFailStage = -1;
int32_t gFailAnswer = 0;
// Copies the selection during the call, because it differs from one stage call to the next and is
// empty again when the run ends.
int32_t RecordStage(int32_t stage, int32_t argument) {
  Call c{stage, argument, {}};
  GetSolidSelectList().GetSolidsInOrder(c.selected);
  Calls().push_back(c);
  return stage == gFailStage ? gFailAnswer : 0;
}

class DetectHoles : public solidpart::OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // asked for here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    Calls().clear();
    gFailStage = -1;
    OSKClearMessageBoxLog();
    qv_RemoveNamedCallback("cbRunHoleFr");
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbRunHoleFr");
    ZeroAll();
    OcctSolidPart::TearDown();
  }
  static void Register() {
    ASSERT_EQ(qv_AddNamedCallback("cbRunHoleFr", reinterpret_cast<NamedCallbackProc>(&RecordStage)),
              0);
  }
  // Makes three solids, the middle one with a hole. The tests rely on the count of three for the
  // threshold and on a_, b_, c_ being the order of the stage calls.
  void ThreeSolids() {
    a_ = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "a");
    b_ = Add(solidpart::HoledBlock(), "b");
    c_ = Add(BiPrimitiveBlock({0.1, 0, 0}, {0.11, 0.02, 0.01}), "c");
    ASSERT_GT(a_, 0);
    ASSERT_GT(c_, b_);
  }
  // The first seven codes are those ExpectReset wants back at 0; 1001 and 4003 must keep v. Pass a
  // nonzero v, or a kept value could not be told from a reset one.
  static void SetResetValues(int32_t v) {
    for (int32_t c : {1000, 1100, 1101}) ASSERT_EQ(qvi_SetHoleFrDataI(c, v), 0);
    for (int32_t c : {1102, 4000, 4001, 4002}) ASSERT_EQ(qvi_SetHoleFrDataD(c, v), 0);
    ASSERT_EQ(qvi_SetHoleFrDataI(1001, v), 0);
    ASSERT_EQ(qvi_SetHoleFrDataD(4003, v), 0);
  }
  static void ExpectReset(int32_t v) {
    int32_t i = -1;
    double d = -1;
    for (int32_t c : {1000, 1100, 1101}) {
      qvi_GetHoleFrDataI(c, &i);
      EXPECT_EQ(i, 0) << c;
    }
    for (int32_t c : {1102, 4000, 4001, 4002}) {
      qvi_GetHoleFrDataD(c, &d);
      EXPECT_EQ(d, 0) << c;
    }
    // The others are the module's own and stay.
    qvi_GetHoleFrDataI(1001, &i);
    EXPECT_EQ(i, v);
    qvi_GetHoleFrDataD(4003, &d);
    EXPECT_EQ(d, v);
  }
  int32_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(DetectHoles, EverySolidIsSelectedAloneForItsStage) {
  ThreeSolids();
  Register();
  SetResetValues(9);
  EXPECT_EQ(qvi_DetectHoles(3), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());  // the threshold is the number of solids: no question
  ExpectReset(9);
  // One begin (stage 1), one call per solid (stage 2) and one end (stage 999) make five.
  ASSERT_EQ(Calls().size(), 5u);
  EXPECT_EQ(Calls()[0].stage, 1);
  const int32_t solids[] = {a_, b_, c_};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Calls()[1 + k].stage, 2);
    EXPECT_EQ(Calls()[1 + k].argument, solids[k]);
    EXPECT_EQ(Calls()[1 + k].selected, std::vector<int32_t>{solids[k]}) << k;
  }
  EXPECT_EQ(Calls()[4].stage, 999);
  EXPECT_TRUE(Calls()[4].selected.empty());
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
}

TEST_F(DetectHoles, TheAnswersOfTheStagesEndTheRun) {
  ThreeSolids();
  Register();
  struct Case {
    int32_t failStage, answer, result;
    size_t calls;
  };
  // A refused begin is the answer; a refused solid ends the loop and the end stage still runs.
  for (const Case c : {Case{1, 4, 4, 1}, Case{2, 3, 0, 3}, Case{999, -7, -7, 5}}) {
    Calls().clear();
    gFailStage = c.failStage;
    gFailAnswer = c.answer;
    // The threshold of 10 is above the three solids, so no question comes up. Failing stage 1
    // leaves one call; failing stage 2 leaves begin, the first solid and end, three calls, and the
    // refusal's 3 is not passed on; failing stage 999 comes after all five and its -7 is the
    // result.
    EXPECT_EQ(qvi_DetectHoles(10), c.result) << c.failStage;
    EXPECT_EQ(Calls().size(), c.calls) << c.failStage;
    EXPECT_EQ(Calls().back().stage, c.failStage == 2 ? 999 : c.failStage);
  }
}

TEST_F(DetectHoles, ManySolidsAskFirstAndOnlyYesGoesOn) {
  ThreeSolids();
  Register();
  struct Case {
    int32_t answer, result;
    size_t calls;
  };
  for (const Case c : {Case{kIDYES, 0, 5}, Case{kIDNO, -1, 0}, Case{kIDCANCEL, -1, 0}}) {
    Calls().clear();
    OSKClearMessageBoxLog();
    OSKQueueMessageBoxAnswer(c.answer);
    // Three solids exceed the threshold of 2, so the queued answer is used. Yes gives the full
    // five calls; No and Cancel give -1 before even the begin stage is called.
    EXPECT_EQ(qvi_DetectHoles(2), c.result) << c.answer;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Detect Holes");
    EXPECT_EQ(OSKMessageBoxLog()[0].text,
              "There are a large number of solids in the imported part\n"
              "Detecting any holes may take some time\n"
              "Do you want to continue to look for holes?\n");
    EXPECT_EQ(OSKMessageBoxLog()[0].style, kMBYesNoCancel | kMBIconExclamation);
    EXPECT_EQ(Calls().size(), c.calls);
  }
}

TEST_F(DetectHoles, WithoutTheModuleTheValuesAreResetAndTheRunRefused) {
  ThreeSolids();
  SetResetValues(4);
  EXPECT_EQ(qvi_cbRunHoleFr(1, 0), -1);
  EXPECT_EQ(qvi_DetectHoles(5), -1);
  // The seven values are at 0 although the run answered -1, so the reset does not depend on a
  // registered callback.
  ExpectReset(4);
}

TEST_F(DetectHoles, APartWithoutSolidsAsksAndCallsNothing) {
  Register();
  // Zero solids do not exceed a threshold of 0, and the run succeeds without a begin or an end
  // call even though the callback is registered.
  EXPECT_EQ(qvi_DetectHoles(0), 0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

}  // namespace
