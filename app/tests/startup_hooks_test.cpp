// The step registry: registered steps run, missing ones are skipped with a debug line.
#include "app/startup_hooks.h"

#include "app_test_support.h"
#include "services/log.h"

#include <string>
#include <vector>

namespace apptest {
namespace {

// Runs named steps through the registry and checks their results together with the debug lines
// they leave. The fixture installs Capture as log sink with debug output on, so gLines holds the
// debug lines of the current test alone, and teardown takes the sink away before the base class
// cleans up.
std::vector<std::string> gLines;
void Capture(bool debug, const std::string& line) {
  if (debug) gLines.push_back(line);
}

class StepRegistryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gLines.clear();
    KvSetLogSink(Capture);
    KvSetLogDebug(true);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    KvSetLogDebug(false);
    AppTest::TearDown();
  }
};

TEST_F(StepRegistryTest, MissingStepsAreSkippedAndLogged) {
  EXPECT_TRUE(RunAppStep("LoadPlugins"));
  // The second argument is the result given for a missing step; left out, it counts as true.
  EXPECT_FALSE(RunAppStep("PrepareMachineList", false));
  EXPECT_EQ(gLines, (std::vector<std::string>{"step LoadPlugins: not there yet, skipped",
                                              "step PrepareMachineList: not there yet, skipped"}));
}

TEST_F(StepRegistryTest, RegisteredStepsGiveTheirResultUntilRemoved) {
  static int runs = 0;
  runs = 0;
  RegisterAppStep("LoadPlugins", [] {
    ++runs;
    return false;
  });
  EXPECT_TRUE(IsAppStepRegistered("LoadPlugins"));
  EXPECT_FALSE(RunAppStep("LoadPlugins"));
  // A later registration replaces the first.
  RegisterAppStep("LoadPlugins", [] { return true; });
  // The false here must not show: a registered step's own result wins.
  EXPECT_TRUE(RunAppStep("LoadPlugins", false));
  EXPECT_EQ(runs, 1);
  UnregisterAppStep("LoadPlugins");
  EXPECT_FALSE(IsAppStepRegistered("LoadPlugins"));
  EXPECT_TRUE(gLines.empty());  // registered steps run without a line

  // The observer hears of LoadPlugins although it was removed above.
  SetAppStepObserver(RecordStep);
  RunAppStep("LoadPlugins");
  NoteAppStep("InitMemory");
  EXPECT_EQ(Steps(), (std::vector<std::string>{"LoadPlugins", "InitMemory"}));
}

}  // namespace
}  // namespace apptest
