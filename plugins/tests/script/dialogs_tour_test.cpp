// The dialogs tour: its LOG lines against a golden file written from the order of the steps
// (one pair of tool lines per tool, one operation-data line per operation), the same lines
// whether or not the steps have their dialogs, and the lines that need a part, solids or the
// exchange resource file left out without them.
#include "harness_fixture.h"

#include "document/op_services.h"
#include "document/part_io.h"
#include "plugins/script/dialogs_tour.h"

#include <cstdlib>

namespace {

using namespace harnesstest;

std::vector<std::string> gSteps;

class DialogsTour : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    gSteps.clear();
    ClearTourSteps();
    OpServiceHooks s = GetOpServiceHooks();
    s.getToolStatus = [](int32_t t) { return (t == 3 || t == 998) ? 2 : t == 4 ? 1 : 0; };
    SetOpServiceHooks(s);
    ScriptShellHooks h;
    h.openOpForRedo = [](int16_t op) {
      gSteps.push_back("open op " + std::to_string(op));
      return true;
    };
    SetScriptShellHooks(h);
    GetTestFactors().logPath = dir_ + "log.txt";
  }
  void TearDown() override {
    ClearTourSteps();
    HarnessTest::TearDown();
  }
  std::string Log() const { return ReadFile(dir_ + "log.txt"); }
  static void Record(const char* name) {
    RegisterTourStep(name, [](int32_t) {});
  }
};

std::string Golden(const char* name) { return ReadFile(std::string(KV_TEST_DATA) + "/" + name); }

TEST_F(DialogsTour, TheLinesOfAPartWithToolsOperationsAndSolidsInOrder) {
  rPart.open = 1;
  MakeProcess(1);
  MakeProcess(2);
  MakeProcess(3);
  CreateOpsForProcessGroup();
  ASSERT_EQ(GetOpStatus(3), 2);
  SetOpStatus(2, 1);  // an incomplete operation is not opened
  TourQueries q;
  q.exchangeFileOpen = [] { return true; };
  q.solidCount = [] { return 3; };
  q.solidDeleted = [](int32_t s) { return s == 2; };
  q.selectedSolidCount = [] { return 2; };
  SetTourQueries(q);
  // Steps the shell has: every toggle and close is asked in order.
  RegisterTourStep("ToggleActionsItem", [](int32_t item) { gSteps.push_back("toggle " + std::to_string(item)); });
  RegisterTourStep("CloseWindowByNumber", [](int32_t w) { gSteps.push_back("close " + std::to_string(w)); });
  RegisterTourStep("OpenToolTileDialog", [](int32_t) { gSteps.push_back("tool tile"); });
  RegisterTourStep("OpDataDialog", [](int32_t op) { gSteps.push_back("op data " + std::to_string(op)); });
  RegisterTourStep("OpenToolDialog", [](int32_t t) { gSteps.push_back("tool " + std::to_string(t)); });
  RegisterTourStep("ResizeMainWindow", [](int32_t m) { gSteps.push_back("resize " + std::to_string(m)); });
  ASSERT_TRUE(Run("TEST_WIND_RES"));
  const std::string log = Log();
  EXPECT_EQ(log, Golden("tour_part.txt"));
  EXPECT_EQ(QaLog(), "--- Dialogs, Palettes & Menus check\n");
  // The first steps, the tool tile, the operations and the last toggles.
  ASSERT_GE(gSteps.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(gSteps.begin(), gSteps.begin() + 7),
            (std::vector<std::string>{"resize 0", "toggle 3", "toggle 3", "toggle 4", "toggle 4", "resize 1",
                                      "toggle 1"}));
  auto at = [&](const std::string& s) { return std::find(gSteps.begin(), gSteps.end(), s) - gSteps.begin(); };
  EXPECT_LT(at("tool tile"), at("close 123"));
  EXPECT_LT(at("close 123"), at("tool 3"));
  EXPECT_LT(at("tool 3"), at("tool 998"));
  EXPECT_LT(at("open op 1"), at("op data 1"));
  EXPECT_LT(at("op data 1"), at("open op 3"));
  EXPECT_LT(at("open op 3"), at("op data 3"));
  EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), "op data 2"), 0);
  EXPECT_EQ(gSteps.back(), "toggle 1");
  // Without any of the steps the lines are the same: a missing dialog writes its line only.
  ClearTourSteps();
  SetTourQueries(q);
  std::remove((dir_ + "log.txt").c_str());
  ASSERT_TRUE(Run("TEST_WIND_RES"));
  EXPECT_EQ(Log(), log);
  rPart.open = 0;
}

TEST_F(DialogsTour, WithoutAPartOrTheExchangeFileTheirLinesAreMissing) {
  // Operations and tools are there, but no part is open.
  MakeProcess(1);
  CreateOpsForProcessGroup();
  TourQueries q;
  q.solidCount = [] { return 3; };
  SetTourQueries(q);
  ASSERT_TRUE(Run("TEST_WIND_RES"));
  const std::string log = Log();
  EXPECT_EQ(log, Golden("tour_empty.txt"));
  for (const char* absent : {"open tool", "open op. data", "Scale the Toolpath", "Body's", "IGES", "DXF",
                             "Multiple Body"})
    EXPECT_EQ(log.find(absent), std::string::npos) << absent;
  const std::string tail = " loading MTKS\n\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

}  // namespace
