// The operation error codes against the machine's flows and tool positions, the tools and the
// registered custom types and drill cycles, and ValidOp once the check is installed.
#include "machine/progitr/op_errors.h"

#include <gtest/gtest.h>

#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "services/custom_op_registries.h"

namespace {

// Tool n sits in turret group n, which runs flow n. Tool 8 does not exist; the group of tool 4
// holds it in a position that does not spin it.
class OpErrors : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    OpServiceHooks h;
    h.getToolTG = [](int32_t tool) { return tool; };
    h.getTGFlow = [](int32_t tg) { return tg; };
    h.getToolStatus = [](int32_t tool) { return tool == 8 ? 0 : 2; };
    SetOpServiceHooks(h);
    MachineDefHooks m;
    m.tgToolPosSpinsTool = [](int32_t tg, int32_t) { return tg != 4; };
    m.wpExists = [](int32_t) { return true; };
    SetMachineDefHooks(m);
    CMachDef d;
    d.set_flows(5);
    SetCurrentMachineDef(d);
    ASSERT_TRUE(LoadOpList());
  }
  void TearDown() override {
    SetFirstOpErrorHook(nullptr);
    CustomOpEventCallbacks::ClearAll();
    ClearCustomDrillCycles();
    SetCurrentMachineDef(CMachDef{});
    OpsTest::TearDown();
  }
  static void Mill(int16_t op, int32_t kind, int16_t tool, const char* type = "",
                   bool registeredThen = false, int32_t cycle = 0) {
    trOpInfo info = Info(0, kind);
    info.setCustomName(type);
    if (kind == 0) info.set(OpInfoDrill::kCycle, cycle);
    if (registeredThen)
      CustomOpEventCallbacks::Register(type, 11, [](int32_t, int64_t) { return 0; });
    MakeOp(op, info, tool);
    if (registeredThen) CustomOpEventCallbacks::Erase(type);
  }
};

TEST_F(OpErrors, FirstCodesAndValidity) {
  struct Case {
    int16_t op;
    int32_t code;
    bool valid;
  };
  Mill(1, 1, 3);                         // a contour with a good tool
  Mill(2, 1, 4);                         // its tool sits in a position that does not spin
  Mill(3, 2, 3, "Gone", true);           // a plug-in type stored registered, gone now
  Mill(4, 1, 8);                         // its tool was deleted
  Mill(5, 0, 3, "", false, 9);           // a custom drill cycle nobody provides
  Mill(6, 1, 7);                         // turret group 7 runs flow 7 of a 5-flow machine
  Mill(7, 0, 3, "", false, 12);          // a milled cycle always passes
  const Case cases[] = {
      {1, kOpErrNone, true},        {2, kOpErrToolDoesNotSpin, false},
      {3, kOpErrTypeGone, true},    {4, kOpErrMissing, false},
      {5, kOpErrDrillCycle, false}, {6, kOpErrFlow, false},
      {7, kOpErrNone, true},        {9, kOpErrMissing, false},
  };
  InstallOpCheck();
  for (const Case& c : cases) {
    EXPECT_EQ(FirstOpError(c.op), c.code) << c.op;
    EXPECT_EQ(ValidOp(c.op), c.valid) << c.op;
  }
  RegisterCustomDrillCycle(9, "");
  EXPECT_EQ(FirstOpError(5), kOpErrNone);
  // Without the check every existing operation counts as valid.
  SetFirstOpErrorHook(nullptr);
  EXPECT_TRUE(ValidOp(2));
  EXPECT_FALSE(ValidOp(9));
}

TEST_F(OpErrors, CollectingAllListsEveryCodeOnce) {
  Mill(2, 0, 4, "Gone", true, 10);  // no spin, no cycle 10, and a type that has gone
  CErrList list;
  CheckOp(2, true, list);
  CheckOp(2, true, list);
  ASSERT_EQ(list.count(), 3);
  const int32_t want[] = {kOpErrToolDoesNotSpin, kOpErrDrillCycle, kOpErrTypeGone};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dynamic_cast<const CMTKErr_Op&>(list[i]).code, want[i]) << i;
  CErrList first;
  CheckOp(2, false, first);
  ASSERT_EQ(first.count(), 1);
  EXPECT_EQ(dynamic_cast<const CMTKErr_Op&>(first[0]).code, kOpErrToolDoesNotSpin);
}

TEST_F(OpErrors, CheckAllDropsOperationsWhoseToolIsGoneBeforeCheckingTheRest) {
  Mill(1, 1, 3);
  Mill(2, 1, 8);
  Mill(3, 1, 4);
  CErrList list;
  CheckAllOps(list);
  EXPECT_EQ(GetOpStoredStatus(2), 0);
  EXPECT_EQ(GetOpStoredStatus(1), 2);
  ASSERT_EQ(list.count(), 1);
  const auto& e = dynamic_cast<const CMTKErr_Op&>(list[0]);
  EXPECT_EQ(e.op, 3);
  EXPECT_EQ(e.code, kOpErrToolDoesNotSpin);
}

}  // namespace
