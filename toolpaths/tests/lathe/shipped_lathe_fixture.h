#pragma once
// The shipped 2-axis lathe with an inch part and the real lathe generators: the insert of the
// lathe operation tests (0.25 inscribed circle, nose r), the bar built from work piece 1's stock
// box as the first operation asks for its stock, and a scripted timeline that runs operation 1
// and then operation 2 on the one flow.
#include <gtest/gtest.h>

#include <string>

#include "machine/def/mach_def.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/links/shipped_link_replay.h"

namespace lathetest {

class ShippedLatheTest : public LatheOpsTest {
 public:
  static constexpr double kNose = 0.06;  // r

 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::SetPart(true, true);
    SmallInsert(kInsert, kNose);
    InstallMachineTableServices();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/lathe_2axis.mtk").c_str()))
        << d.last_error();
    SetCurrentMachineDef(d);
    // The operations turn in the lathe's own frame, the spindle axis along x, as the part's
    // turning coordinate system gives it: the bar's stock box is read in it.
    ReconcileCSsWithMachine();
    SelectTurningCS();
    savedStock_ = linktest::UseStockBoxBarHooks();
    // A scripted replay that runs operation 1 and then operation 2 on the one flow gives the
    // timeline without installing the lathe's link calculators.
    stocktest::Script() = {timingtest::TwoOps(1, 2, kInsert, kInsert).els};
    SetRunTimeReplayFactory(&stocktest::ScriptFactory);
    InvalidateLatheOpTimeline();
  }
  void TearDown() override {
    InvalidateLatheOpTimeline();
    SetRunTimeReplayFactory(nullptr);
    stocktest::Script().clear();
    SetLatheStockHooks(savedStock_);
    SetCurrentMachineDef(CMachDef{});
    LatheOpsTest::TearDown();
  }

 public:
  // Work piece 1's bar: radius 1 from z -3 to the face at z `face`.
  static bool SetBar(double face) {
    SetWPInitialStock(1, true);
    CBox3d box;
    box.min = {-1, -1, -3};
    box.max = {1, 1, face};
    return SetWPStockBox(1, 0, box);
  }

 protected:
  LatheStockHooks savedStock_;
};

}  // namespace lathetest
