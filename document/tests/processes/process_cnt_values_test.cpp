// The contour tab's two tool values of a process: fractions of the tool diameter read back as
// lengths, the radius-less-step value floored at 0 and stored from max(value, 0), and the
// neutral 0 and -1 (nothing written) for every process the rule does not cover.
#include "document/process_cnt_values.h"

#include "document/op_services.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr OpInfoField<double> kStep{3366}, kRadiusStep{3512};

class ProcessCntValues : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    OpServiceHooks h;
    // Tool 3 a mill tool of radius 0.25 in use; tool 4 a lathe tool; tool 5 not in use.
    h.getToolStatus = [](int32_t t) { return t == 5 ? int32_t(1) : t > 0 ? int32_t(2) : int32_t(0); };
    h.getToolKind = [](int32_t) { return int32_t(1); };
    h.getMTlRad = [](int32_t t) { return t == 3 ? 0.25 : 0.0; };
    h.getMTlRadAtZero = [](int32_t t) { return t == 3 ? 0.25 : 0.0; };
    SetOpServiceHooks(h);
    saved_ = GetStepperServices();
    StepperServices s = saved_;
    s.GetToolType = [](int32_t t) { return t == 4 ? int32_t(1) : int32_t(0); };
    SetStepperServices(s);
  }
  void TearDown() override {
    SetStepperServices(saved_);
    SetOpServiceHooks(OpServiceHooks{});
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  static void Process(int16_t n, int32_t machine, int32_t kind, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    trOpInfo info = Info(machine, kind);
    info.set(kStep, 0.4);
    info.set(kRadiusStep, 0.3);
    SetProcessOpInfo(n, info);
    SetProcessTool(n, tool);
  }
  static std::string Bytes(int16_t n) {
    const trOpInfo info = ProcessOpInfo(n);
    return std::string(reinterpret_cast<const char*>(info.bytes), kOpInfoSize);
  }
  StepperServices saved_;
};

TEST_F(ProcessCntValues, ValuesAreFractionsOfTheDiameter) {
  for (int32_t kind : {1, 2}) {
    Process(1, 0, kind, 3);
    EXPECT_DOUBLE_EQ(GetProcessCntValue1(1), 0.4 * 0.5) << kind;
    EXPECT_DOUBLE_EQ(GetProcessCntValue2(1), 0.25 - 0.3 * 0.5) << kind;
    ASSERT_TRUE(SetProcessCntValue1(1, 0.1));
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(kStep), 0.2);
    EXPECT_DOUBLE_EQ(GetProcessCntValue1(1), 0.1);
    // Value 2: (radius - max(value, 0)) / diameter; a negative value stores the whole radius.
    ASSERT_TRUE(SetProcessCntValue2(1, 0.05));
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(kRadiusStep), (0.25 - 0.05) / 0.5);
    EXPECT_NEAR(GetProcessCntValue2(1), 0.05, 1e-15);
    ASSERT_TRUE(SetProcessCntValue2(1, -3));
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(kRadiusStep), 0.5);
    EXPECT_DOUBLE_EQ(GetProcessCntValue2(1), 0.0);
  }
  // A stored step larger than the radius reads as 0, never negative.
  Process(2, 0, 1, 3);
  trOpInfo info = ProcessOpInfo(2);
  info.set(kRadiusStep, 0.9);
  SetProcessOpInfo(2, info);
  EXPECT_DOUBLE_EQ(GetProcessCntValue2(2), 0.0);
}

TEST_F(ProcessCntValues, OtherProcessesReadNeutralAndWriteNothing) {
  struct Case {
    const char* what;
    int16_t n;
    int32_t machine, kind;
    int16_t tool;
  };
  const Case cases[] = {
      {"drill kind 0", 1, 0, 0, 3},  {"surface kind 3", 2, 0, 3, 3}, {"lathe record", 3, 1, 1, 3},
      {"no tool", 4, 0, 1, -1},       {"tool not in use", 5, 0, 1, 5}, {"lathe tool", 6, 0, 2, 4},
  };
  for (const Case& c : cases) {
    Process(c.n, c.machine, c.kind, c.tool);
    const std::string before = Bytes(c.n);
    EXPECT_EQ(GetProcessCntValue1(c.n), 0.0) << c.what;
    EXPECT_EQ(GetProcessCntValue2(c.n), -1.0) << c.what;
    EXPECT_FALSE(SetProcessCntValue1(c.n, 0.3)) << c.what;
    EXPECT_FALSE(SetProcessCntValue2(c.n, 0.3)) << c.what;
    EXPECT_EQ(Bytes(c.n), before) << c.what;
  }
  // An empty slot and numbers outside the list.
  for (int16_t n : {int16_t(9), int16_t(0), int16_t(100)}) {
    EXPECT_EQ(GetProcessCntValue1(n), 0.0) << n;
    EXPECT_EQ(GetProcessCntValue2(n), -1.0) << n;
    EXPECT_FALSE(SetProcessCntValue1(n, 1)) << n;
  }
}

}  // namespace
