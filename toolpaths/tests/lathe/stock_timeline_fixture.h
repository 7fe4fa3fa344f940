#pragma once
// Operations on two flows of a lathe part whose timeline comes from a scripted replay, and a bar
// stored as work piece 1's initial outline: 10 long and 5 in radius (in the lathe plane x runs
// along the spindle from -10 to 0, y is the radius).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/lathe/lathe_timing_support.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "machine/tests/shipped_machine.h"

namespace stocktest {

using timingtest::FlowEl;

inline std::vector<std::vector<FlowEl>>& Script() {
  static std::vector<std::vector<FlowEl>> s;
  return s;
}
inline std::unique_ptr<RunTimeReplay> ScriptFactory(const RTCalcParams&) {
  return std::make_unique<timingtest::ScriptedReplay>(Script());
}

class StockTimelineTest : public timingtest::TwoFlowOps {
 protected:
  void SetUp() override {
    TwoFlowOps::SetUp();
    InstallMachineTableServices();
    UseMachine("lathe_2axis.mtk");
    ASSERT_TRUE(MachDefQuery::LathePart());
    SetRunTimeReplayFactory(&ScriptFactory);
    Script().clear();
    InvalidateLatheOpTimeline();
    CPathRgn bar(1, 0);
    lathetest::AddRect(bar, -10, 0, 0, 5);
    ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  }
  void TearDown() override {
    InvalidateLatheOpTimeline();
    SetRunTimeReplayFactory(nullptr);
    SetCurrentMachineDef(CMachDef{});
    TwoFlowOps::TearDown();
  }
  static void UseMachine(const char* file) { UseShippedMachine(file); }
  // The timeline of the script, built again.
  static void Replay(std::vector<std::vector<FlowEl>> script) {
    Script() = std::move(script);
    InvalidateLatheOpTimeline();
    UpdateRunTimeOpOrder();
  }
  // Flow 1 runs ops 1 and 2; flow 2 runs op 3 well after both.
  static std::vector<std::vector<FlowEl>> ThreeOps() {
    timingtest::Script late;
    late.In(0, 3, 2);
    for (int i = 0; i < 20; ++i) late.R();
    late.M(timingtest::kStart).In(3, 0, 2).C().M(timingtest::kEnd);
    return {timingtest::TwoOps(1, 2, 1, 1).els, late.els};
  }
};

}  // namespace stocktest
