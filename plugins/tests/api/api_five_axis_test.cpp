// The five-axis functions against a test engine that registers both callbacks and records what
// each call hands it.
#include "plugins/api/api_five_axis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "document/custom_fields.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"
#include "services/plugin_registries.h"

namespace {

struct EngineCall {
  int count = 0;
  bool set = false;
  int32_t kind = 0, number = 0, field = 0, intValue = 0;
  int32_t* intOut = nullptr;
  double* doublePtr = nullptr;
  char* textPtr = nullptr;
};
EngineCall gCall;

// Reads fill all three outputs, the text to the host's full 1,024 bytes, so that a short scratch
// buffer shows under the sanitizers.
int32_t EngineGet(int32_t kind, int32_t number, int32_t field, int32_t* i, double* d, char* s) {
  // The new record is built before the assignment, so the old count is still there to be raised by
  // one.
  gCall = EngineCall{gCall.count + 1, false, kind, number, field, 0, i, d, s};
  // The outputs derive from the field, so a value shows which question was answered: field 7 gives
  // 107, 7.5 and a text starting with '7'.
  if (i) *i = 100 + field;
  if (d) *d = field + 0.5;
  if (s) {
    std::memset(s, 't', 1023);
    s[1023] = 0;
    // Just the last digit of the field fits in one character: field 12 gives '2'.
    s[0] = char('0' + field % 10);
  }
  // Reads answer 41 to 43 and writes 52 or 53 in these tests, which cannot be mistaken for the
  // negative codes the functions give without the engine.
  return 40 + kind;
}
int32_t EngineSet(int32_t kind, int32_t number, int32_t field, int32_t v, double* d, char* s) {
  gCall = EngineCall{gCall.count + 1, true, kind, number, field, v, nullptr, d, s};
  return 50 + kind;
}

class FiveAxisApi : public ::testing::Test {
 protected:
  void SetUp() override {
    gCall = EngineCall{};
    // A callback left registered by another test would answer where a test expects no engine.
    Unregister();
    StepperServices s;
    // Status 2 is what the functions accept. Operation 4 has status 1, so it exists for the status
    // query and is still refused.
    s.GetOpStatus = [](int16_t op) { return op == 3 || op == 16000 ? 2 : op == 4 ? 1 : 0; };
    // Every process but 6 has status 3, so a nonzero status alone does not let a process through.
    s.GetProcessStatus = [](int16_t n) { return n == 6 ? 2 : 3; };
    SetStepperServices(s);
  }
  void TearDown() override {
    Unregister();
    SetStepperServices(StepperServices{});
  }
  static void Register() {
    // A failed ASSERT leaves this helper only; the calling test would run on without its engine.
    ASSERT_EQ(qv_AddNamedCallback("cb5AxisApiGetInfo", reinterpret_cast<NamedCallbackProc>(&EngineGet)), 0);
    ASSERT_EQ(qv_AddNamedCallback("cb5AxisApiSetInfo", reinterpret_cast<NamedCallbackProc>(&EngineSet)), 0);
  }
  static void Unregister() {
    qv_RemoveNamedCallback("cb5AxisApiGetInfo");
    qv_RemoveNamedCallback("cb5AxisApiSetInfo");
  }
};

// These live at namespace scope so that the captureless lambdas in the table can pass their
// addresses and the test can compare the same addresses afterwards.
int32_t gI = 0;
double gD = 0;
char gS[1024] = {};
double gDIn = 2.25;
char gSIn[] = "set text";

// Every get and set form on a number, the kind it addresses and the caller's pointer it hands on.
struct Form {
  const char* name;
  std::function<int32_t(int32_t)> call;
  int32_t kind;
  // The order matters: Int, Double and Text serve as indices 0, 1 and 2 into the pointer arrays of
  // the engine test.
  enum Slot { Int, Double, Text } slot;
  bool set;
};
const Form kForms[] = {
    {"GetOpI", [](int32_t n) { return qv_Get5AxisOpInfoI(n, 7, &gI); }, 3, Form::Int, false},
    {"GetOpD", [](int32_t n) { return qv_Get5AxisOpInfoD(n, 7, &gD); }, 3, Form::Double, false},
    {"GetOpS", [](int32_t n) { return qv_Get5AxisOpInfoS(n, 7, gS); }, 3, Form::Text, false},
    {"GetProcI", [](int32_t n) { return qv_Get5AxisProcInfoI(n, 7, &gI); }, 2, Form::Int, false},
    {"GetProcD", [](int32_t n) { return qv_Get5AxisProcInfoD(n, 7, &gD); }, 2, Form::Double, false},
    {"GetProcS", [](int32_t n) { return qv_Get5AxisProcInfoS(n, 7, gS); }, 2, Form::Text, false},
    {"SetOpI", [](int32_t n) { return qv_Set5AxisOpInfoI(n, 7, -31); }, 3, Form::Int, true},
    {"SetOpD", [](int32_t n) { return qv_Set5AxisOpInfoD(n, 7, &gDIn); }, 3, Form::Double, true},
    {"SetOpS", [](int32_t n) { return qv_Set5AxisOpInfoS(n, 7, gSIn); }, 3, Form::Text, true},
    {"SetProcI", [](int32_t n) { return qv_Set5AxisProcInfoI(n, 7, -31); }, 2, Form::Int, true},
    {"SetProcD", [](int32_t n) { return qv_Set5AxisProcInfoD(n, 7, &gDIn); }, 2, Form::Double, true},
    {"SetProcS", [](int32_t n) { return qv_Set5AxisProcInfoS(n, 7, gSIn); }, 2, Form::Text, true},
};

}  // namespace

TEST_F(FiveAxisApi, TheVersionIs102) { EXPECT_EQ(qv_Get5AxisApiVersion(), 102); }

TEST_F(FiveAxisApi, WithoutTheEngineNumbersInUseGiveMinusTwoOthersMinusOne) {
  for (const Form& f : kForms) {
    // Operation 3 and process 6 are numbers to which the fixture gives status 2.
    const int32_t inUse = f.kind == 3 ? 3 : 6;
    EXPECT_EQ(f.call(inUse), -2) << f.name;
    for (int32_t other : {4, 0, -1, 65539, 100})  // 65539 would read as 3 once narrowed
      EXPECT_EQ(f.call(other), -1) << f.name << " " << other;
  }
  // A session has no number whose status could fail, so whatever the field, the answer is that of
  // the absent engine.
  for (int32_t field : {0, 1, 7, -5, 100000}) EXPECT_EQ(qv_Get5AxisSessionInfoI(field, &gI), -2) << field;
  EXPECT_EQ(gCall.count, 0);
}

TEST_F(FiveAxisApi, EveryFormReachesTheEngineWithItsKindNumberAndTheCallersPointer) {
  Register();
  // The host's scratch outputs stay the same from call to call.
  const void* scratch[3] = {nullptr, nullptr, nullptr};
  for (const Form& f : kForms) {
    // 16000 checks that a large operation number arrives unchanged.
    const int32_t number = f.kind == 3 ? 16000 : 6;
    gCall.count = 0;
    gI = 0;
    gD = 0;
    gS[0] = 0;
    const int32_t rc = f.call(number);
    ASSERT_EQ(gCall.count, 1) << f.name;
    // GetOpI, for example, must return 43 and SetProcS 52: the engine's result is passed back as
    // it is.
    EXPECT_EQ(rc, (f.set ? 50 : 40) + f.kind) << f.name;
    EXPECT_EQ(gCall.set, f.set) << f.name;
    EXPECT_EQ(gCall.kind, f.kind) << f.name;
    EXPECT_EQ(gCall.number, number) << f.name;
    EXPECT_EQ(gCall.field, 7) << f.name;
    if (f.set) {
      // The integer itself, or the caller's double or text; the rest 0 and null.
      EXPECT_EQ(gCall.intValue, f.slot == Form::Int ? -31 : 0) << f.name;
      // Addresses are compared, not contents, so a copy of the caller's value would fail here.
      EXPECT_EQ(gCall.doublePtr, f.slot == Form::Double ? &gDIn : nullptr) << f.name;
      EXPECT_EQ(gCall.textPtr, f.slot == Form::Text ? gSIn : nullptr) << f.name;
      continue;
    }
    const void* got[3] = {gCall.intOut, gCall.doublePtr, gCall.textPtr};
    const void* callers[3] = {&gI, &gD, gS};
    for (int s = 0; s < 3; ++s) {
      ASSERT_NE(got[s], nullptr) << f.name << " slot " << s;
      if (s == f.slot) {
        EXPECT_EQ(got[s], callers[s]) << f.name;
      } else {
        EXPECT_NE(got[s], callers[s]) << f.name << " slot " << s;
        // The first form that leaves a slot unused fixes its scratch address, and later forms must
        // show the same one. GetOpI fixes the double and text slots, GetOpD the integer slot.
        if (!scratch[s]) scratch[s] = got[s];
        EXPECT_EQ(got[s], scratch[s]) << f.name << " slot " << s;
      }
    }
    if (f.slot == Form::Int) EXPECT_EQ(gI, 107);
    if (f.slot == Form::Double) EXPECT_EQ(gD, 7.5);
    // The digit and 1022 letters make 1023 characters, which with the closing zero fill the
    // caller's 1,024 bytes.
    if (f.slot == Form::Text) EXPECT_EQ(std::string(gS), "7" + std::string(1022, 't'));
  }
  // The session: kind 1, number 0, the caller's integer.
  gCall.count = 0;
  EXPECT_EQ(qv_Get5AxisSessionInfoI(12, &gI), 41);
  EXPECT_EQ(gCall.count, 1);
  EXPECT_EQ(gCall.kind, 1);
  EXPECT_EQ(gCall.number, 0);
  EXPECT_EQ(gCall.intOut, &gI);
  EXPECT_EQ(gI, 112);
  // The status test still comes first.
  gCall.count = 0;
  // Operation 4 has status 1 and process 4 status 3, so both are refused although the engine is
  // now registered.
  for (const Form& f : kForms) EXPECT_EQ(f.call(4), -1) << f.name;
  EXPECT_EQ(gCall.count, 0);
}

namespace {

// The engine's answer for value 0 of a process: 10 for process 4 (a 5-axis drilling process).
int32_t DrillingEngine(int32_t kind, int32_t number, int32_t field, int32_t* i, double*, char*) {
  if (kind == 2 && field == 0) *i = number == 4 ? 10 : 3;
  return 0;
}

class FiveAxisProcessList : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    qv_RemoveNamedCallback("cb5AxisApiGetInfo");
    StepperServices s;
    // The query sees the document's live status, so a later SetProcessStatus takes effect without
    // installing the services again.
    s.GetProcessStatus = [](int16_t n) { return ::GetProcessStatus(n); };
    SetStepperServices(s);
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cb5AxisApiGetInfo");
    SetStepperServices(StepperServices{});
    OpsTest::TearDown();
  }
  static void MakeProcess(int16_t n, bool fiveAxis) {
    trOpInfo info = Info(0, 4);
    // The custom name is the one thing that sets a 5-axis process apart here; tool, status and the
    // rest are the same.
    if (fiveAxis) info.setCustomName(k5AxisTypeName);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 2);
    SetProcessOpInfo(n, info);
  }
};

}  // namespace

TEST_F(FiveAxisProcessList, ThePlugInProcessQueryTellsAListWithFiveAxisDrilling) {
  MakeProcess(3, true);
  MakeProcess(4, false);  // answers 10, but is no 5-axis process
  EXPECT_FALSE(ListHasFiveAxisDrilling()) << "no engine";
  ASSERT_EQ(qv_AddNamedCallback("cb5AxisApiGetInfo", reinterpret_cast<NamedCallbackProc>(&DrillingEngine)), 0);
  EXPECT_FALSE(ListHasFiveAxisDrilling()) << "the 5-axis process does not drill";
  int32_t v = 0;
  // The direct query succeeds and yields 3, so the search above failed on the value and not on the
  // call.
  EXPECT_EQ(qv_Get5AxisProcInfoI(3, 0, &v), 0);
  EXPECT_EQ(v, 3);
  // The list starts over, leaving process 4 alone, this time with the 5-axis name that makes its
  // answer of 10 count.
  InitProcessList();
  MakeProcess(4, true);
  EXPECT_TRUE(ListHasFiveAxisDrilling());
  SetProcessStatus(4, 1);
  EXPECT_FALSE(ListHasFiveAxisDrilling()) << "a process not complete";
}
