// The typed process-information calls over stand-in engine callbacks that record what reaches
// them: what is forwarded in which slot, and the answers that never reach the engine.
#include "toolpaths/adv3d/adv3d_proc_info.h"

#include "document/process_groups.h"
#include "document/processes.h"
#include "services/plugin_registries.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Heard {
  bool set = false;
  int32_t process = 0, key = 0, intValue = 0;
  const void* intSlot = nullptr;
  const void* doubleSlot = nullptr;
  const void* textSlot = nullptr;
};
std::vector<Heard> gHeard;
int32_t gAnswer = 0;

int32_t StandInGet(int32_t process, int32_t key, int32_t* i, double* d, char* s) {
  gHeard.push_back({false, process, key, 0, i, d, s});
  if (i) *i = 41;
  if (d) *d = 4.5;
  if (s) std::strcpy(s, "text");
  return gAnswer;
}

int32_t StandInSet(int32_t process, int32_t key, int32_t i, const double* d, const char* s) {
  gHeard.push_back({true, process, key, i, nullptr, d, s});
  return gAnswer;
}

class Adv3DProcInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    InitProcessList();
    NewProcessSlot(4);
    SetProcessStatus(4, 2);  // a process with its tool
    SetProcessTool(4, 3);
    NewProcessSlot(5);
    SetProcessStatus(5, 1);  // one without
    gHeard.clear();
    gAnswer = 0;
    Register();
  }
  void TearDown() override {
    Unregister();
    DisposeProcessList();
    DisposeProcessGroups();  // the next list starts a group of its own
  }
  static void Register() {
    ASSERT_EQ(qv_AddNamedCallback(kAdv3DGetInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&StandInGet)), 0);
    ASSERT_EQ(qv_AddNamedCallback(kAdv3DSetInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&StandInSet)), 0);
  }
  static void Unregister() {
    qv_RemoveNamedCallback(kAdv3DGetInfoCallbackName);
    qv_RemoveNamedCallback(kAdv3DSetInfoCallbackName);
  }
  // Every one of the six calls on a process, with its result.
  static std::vector<int32_t> AllSix(int32_t process) {
    double d = 0;
    int32_t i = 0;
    char s[32] = {};
    const double value = 2;
    return {GetAdv3DProcInfoD(process, 1, &d),     GetAdv3DProcInfoI(process, 1, &i),
            GetAdv3DProcInfoS(process, 1, s),      SetAdv3DProcInfoD(process, 1, &value),
            SetAdv3DProcInfoI(process, 1, 2),      SetAdv3DProcInfoS(process, 1, "2")};
  }
};

TEST_F(Adv3DProcInfo, TheVersionIs101) { EXPECT_EQ(GetAdv3DApiVersion(), 101); }

TEST_F(Adv3DProcInfo, AProcessWithoutAToolNeverReachesTheEngine) {
  // Empty, without a tool, outside the list, and numbers that would wrap onto process 4 in 16 bits.
  for (const int32_t process : {0, 1, 5, 99, 100, -1, 65536 + 4, -65536 + 4}) {
    SCOPED_TRACE(process);
    EXPECT_EQ(AllSix(process), std::vector<int32_t>(6, -1));
  }
  EXPECT_TRUE(gHeard.empty());
  Unregister();
  EXPECT_EQ(AllSix(5), std::vector<int32_t>(6, -1)) << "the tool is asked about before the engine";
}

TEST_F(Adv3DProcInfo, WithoutTheEngineCallbacksAProcessWithAToolGetsMinusTwo) {
  Unregister();
  EXPECT_EQ(AllSix(4), std::vector<int32_t>(6, -2));
  // A get callback alone leaves the sets at -2 and the gets reach it.
  ASSERT_EQ(qv_AddNamedCallback(kAdv3DGetInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&StandInGet)), 0);
  gAnswer = 7;
  EXPECT_EQ(AllSix(4), (std::vector<int32_t>{7, 7, 7, -2, -2, -2}));
  EXPECT_EQ(gHeard.size(), 3u);
}

TEST_F(Adv3DProcInfo, EachCallGoesInItsOwnSlotAndTheEnginesAnswerComesBack) {
  gAnswer = -5;  // the engine's own refusal passes through
  double d = 0;
  int32_t i = 0;
  char s[16] = {};
  EXPECT_EQ(GetAdv3DProcInfoD(4, 3, &d), -5);
  EXPECT_EQ(GetAdv3DProcInfoI(4, 9, &i), -5);
  EXPECT_EQ(GetAdv3DProcInfoS(4, 2, s), -5);
  gAnswer = 0;
  const double value = 0.75;
  EXPECT_EQ(SetAdv3DProcInfoD(4, 1, &value), 0);
  EXPECT_EQ(SetAdv3DProcInfoI(4, 3, 12), 0);
  EXPECT_EQ(SetAdv3DProcInfoS(4, 2, "fine"), 0);
  ASSERT_EQ(gHeard.size(), 6u);
  // Gets: the caller's output in its slot, as given; scratch (never null) in the other two.
  EXPECT_EQ(gHeard[0].doubleSlot, &d);
  EXPECT_EQ(gHeard[1].intSlot, &i);
  EXPECT_EQ(gHeard[2].textSlot, s) << "the caller's text buffer, unchanged";
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(gHeard[n].set);
    EXPECT_EQ(gHeard[n].process, 4);
    EXPECT_NE(gHeard[n].intSlot, nullptr);
    EXPECT_NE(gHeard[n].doubleSlot, nullptr);
    EXPECT_NE(gHeard[n].textSlot, nullptr);
  }
  EXPECT_EQ((std::vector<int32_t>{gHeard[0].key, gHeard[1].key, gHeard[2].key}), (std::vector<int32_t>{3, 9, 2}));
  EXPECT_EQ(d, 4.5);
  EXPECT_EQ(i, 41);
  EXPECT_STREQ(s, "text");
  // Sets: (0, the pointer, null), (the value, null, null), (0, null, the text).
  const Heard& sd = gHeard[3];
  EXPECT_TRUE(sd.set && sd.key == 1 && sd.intValue == 0 && sd.doubleSlot == &value && sd.textSlot == nullptr);
  const Heard& si = gHeard[4];
  EXPECT_TRUE(si.set && si.key == 3 && si.intValue == 12 && si.doubleSlot == nullptr && si.textSlot == nullptr);
  const Heard& ss = gHeard[5];
  EXPECT_TRUE(ss.set && ss.key == 2 && ss.intValue == 0 && ss.doubleSlot == nullptr);
  EXPECT_STREQ(static_cast<const char*>(ss.textSlot), "fine");
}

}  // namespace
