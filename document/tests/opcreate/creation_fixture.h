#pragma once
// Processes and a creation routine for the operation-creation tests: the routine makes each
// selected process's operations with NewOpFromProcess, writes a one-line stored path of kind 0
// under the operation's slot and shows the operation, as the creation routines of the process
// kinds do.
#include "../ops_fixture.h"
#include "document/custom_data.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/op_queries.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/proc_group_queue.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

#include <map>

namespace opcreatetest {

// How many operations each process makes (by process number; 1 when not listed).
inline std::map<int16_t, int>& OpsPerProcess() {
  static std::map<int16_t, int> counts;
  return counts;
}

inline void WriteOpPath(int16_t op) {
  CPath path;
  if (!path.open_ex(0, GetOpDataIndex(op), false, 1, 0)) return;
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({0, 0, 0});
  f.set_end({1, 0, 0});
  path.append(f);
  path.commit();
  path.close();
}

inline void TestCreator(std::vector<int16_t>& newOps) {
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= kMaxProcesses && !IsOpCreationAborted(); ++p) {
    if (GetProcessStatus(p) != 2) continue;
    auto it = OpsPerProcess().find(p);
    const int count = it == OpsPerProcess().end() ? 1 : it->second;
    for (int i = 0; i < count; ++i) {
      const int16_t op = NewOpFromProcess(p, CProcGeoID{});
      if (op == 0) break;
      WriteOpPath(op);
      RefreshOpDisplay(op);
      AddOpSlotToList(op, slots);
    }
  }
  OpSlotsToOpList(slots, newOps);
}

class CreationTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedSilent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    ResetOpTileModel();
    ResetOpCreationState();
    ClearOpCreators();
    OpsPerProcess().clear();
    for (int16_t c = 0; c <= 12; ++c) SetOpCreator(c, TestCreator);
    // A fresh process list, as after a part's close: a process dialog an earlier test of the
    // executable tore down can leave a group current whose list is gone, which InitProcessList
    // alone keeps (and then no process can be made).
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    ResetProcGroupQueue();
  }
  void TearDown() override {
    ResetProcGroupQueue();
    SetProcGroupQueueHooks(ProcGroupQueueHooks{});
    ClearOpCreators();
    ResetOpTileModel();
    ResetOpCreationState();
    // Later tests of the same executable see the silent switch as they left it.
    qvi_SetSilent(savedSilent_);
    OpsTest::TearDown();
  }
  int32_t savedSilent_ = 0;

  // A complete (selected) mill contour process n with recognisable clearances.
  static void MakeProcess(int16_t n, int16_t tool = 3, double clearance = 1.5) {
    trOpInfo info = Info(0, 1, uint8_t(n));
    info.set(OpInfoCommon::kClearance0, clearance);
    info.set(OpInfoCommon::kClearance1, clearance + 1);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
  }

  // A complete lathe process; chained: it continues the process before it.
  static void MakeLatheProcess(int16_t n, int32_t kind, bool chained) {
    trOpInfo info = Info(1, kind, uint8_t(n));
    info.set(OpInfoLathe::kChained, uint8_t(chained ? 1 : 0));
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 6);
    SetProcessOpInfo(n, info);
  }

  static double InfoDouble(int16_t op, OpInfoField<double> f) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info.get(f);
  }

  static void SelectOnly(std::initializer_list<int16_t> ops) {
    DeselectAllTiles();
    for (int16_t op : ops) SetOpTileSelected(op, true);
  }

  // What a user does to an operation between two runs: a locked and an unlocked clearance, an
  // unnamed stream of its own, a changed process stream and a sync number.
  static void CustomiseOp(int16_t op) {
    trOpInfo info;
    GetOpInfo(&info, op);
    info.set(OpInfoCommon::kClearance0, 9.0);  // locked below
    info.set(OpInfoCommon::kClearance1, 9.0);
    SetOpInfo(op, info);
    SetOpFlags(op, 0x80);
    SetOpCustomDataEx(op, "", 4, "mine");
    SetOpCustomDataEx(op, "S", 2, "op");
    SetOpSync(op, 3, 11);
  }

  // After a regeneration: what CustomiseOp did is kept where it is locked or carried, the rest
  // comes from the process (its clearance and its stream "S").
  static void ExpectCarried(int16_t op, double processClearance1, const std::string& processS) {
    EXPECT_DOUBLE_EQ(InfoDouble(op, OpInfoCommon::kClearance0), 9.0);
    EXPECT_DOUBLE_EQ(InfoDouble(op, OpInfoCommon::kClearance1), processClearance1);
    EXPECT_EQ(GetOpFlags(op), 0x80);
    EXPECT_EQ(GetOpSync(op, 3), 11);
    char buf[4] = {};
    ASSERT_EQ(GetOpCustomDataEx(op, "", buf), 4);
    EXPECT_EQ(std::string(buf, 4), "mine");
    ASSERT_EQ(GetOpCustomDataEx(op, "S", buf), int32_t(processS.size()));
    EXPECT_EQ(std::string(buf, processS.size()), processS);
  }

  static std::vector<int16_t> ExistingOps() {
    std::vector<int16_t> ops;
    for (int16_t op = 1; op <= 40; ++op)
      if (GetOpStoredStatus(op) != 0) ops.push_back(op);
    return ops;
  }
};

}  // namespace opcreatetest
