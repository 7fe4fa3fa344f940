// CHECK_BODY_VALID: nothing without a part or without solids; the three fault counts and their
// sum when the checks are there, and an error line (no totals) while they are not.
#include "script_fixture.h"

#include "document/part_io.h"
#include "plugins/script/test_harness.h"

namespace {

int gSelections = 0;

class BodyValid : public scripttest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterTestHarnessCommands();
    gSelections = 0;
  }
  void TearDown() override {
    SetSolidCheckHooks(SolidCheckHooks{});
    rPart.open = 0;
    ScriptTest::TearDown();
  }
  static bool Run(const std::string& text) {
    bool advance = true;
    return RunScriptCommand(text, &advance, nullptr);
  }
};

TEST_F(BodyValid, CountsWithTheChecksAndAnErrorWithoutThem) {
  SolidCheckHooks h;
  h.solidCount = [] { return 2; };
  h.selectVisibleSolids = [] { ++gSelections; };
  SetSolidCheckHooks(h);
  EXPECT_TRUE(Run("CHECK_BODY_VALID"));
  EXPECT_EQ(QaLog(), "");  // no part open
  rPart.open = 1;
  EXPECT_TRUE(Run("CHECK_BODY_VALID"));
  EXPECT_EQ(QaLog(), "--- Body, Face & Machining validity checks\n"
                     "Error: CHECK_BODY_VALID: the body, face and machining checks are not available\n");
  qv_Log_ClearFile();
  h.bodyFaults = [] { return 1; };
  h.faceFaults = [] { return 3; };
  h.machiningFaults = [] { return 0; };
  SetSolidCheckHooks(h);
  gSelections = 0;
  EXPECT_TRUE(Run("CHECK_BODY_VALID"));
  EXPECT_EQ(QaLog(), "--- Body, Face & Machining validity checks\n"
                     "TOTAL Faults:    Body: 1;    Face: 3;    Mach: 0;    Total: 4;\n\n");
  EXPECT_EQ(gSelections, 4);  // once first, then before each count
  qv_Log_ClearFile();
  h.solidCount = [] { return 0; };
  SetSolidCheckHooks(h);
  EXPECT_TRUE(Run("CHECK_BODY_VALID"));
  EXPECT_EQ(QaLog(), "");
}

}  // namespace
