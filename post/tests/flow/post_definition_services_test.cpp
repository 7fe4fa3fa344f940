// Table lookups, spindle and tool-change labels of the post definition.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_definition_services.h"
#include "post/flow/post_flow_state.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

// Each test starts with the built-in state reset and no operation active, so lookups that depend
// on the current operation use their defaults until a test sets one up. The output settings are
// reset before the base class tears down, because label overrides set in a test live there and
// would carry over.
class DefinitionServices : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetBuiltinState();
    PostOpActive = false;
  }
  void TearDown() override {
    ResetPostOutputSettings();
    BuiltinProgram::TearDown();
  }
  // The entry put in front holds the row count, so the data rows start at 1. The lookups return
  // these same row numbers, which leaves 0 free to mean that no row was found. A table already
  // stored under n is replaced.
  void Table(int32_t n, std::vector<PE::TableItem> rows) {
    PE::Table t;
    t.index = n;
    t.table.push_back({int32_t(rows.size()), ""});
    for (auto& r : rows) t.table.push_back(r);
    def_->tables[n] = t;
  }
};

// A row's key is an exclusive upper bound: 999 is below 1000 and takes row 1, while 1000 itself
// moves on to row 2.
TEST_F(DefinitionServices, GearRangesTakeTheFirstRowAboveTheSpeed) {
  Table(5000, {{1000, "1"}, {3000, "2"}, {8000, "3"}});
  struct Case {
    double speed;
    int32_t row;
  };
  for (const Case& c : {Case{999, 1}, Case{1000, 2}, Case{7999.9, 3}, Case{0, 1}})
    EXPECT_EQ(GearRangeIndex(c.speed, 5000), c.row) << c.speed;
  EXPECT_DOUBLE_EQ(GearRangeValue(7999.9, 5000), 3.0);
  EXPECT_DOUBLE_EQ(GearRangeValue(9000, 5000), 0.0);  // above the last key: no row
  EXPECT_EQ(GearRangeIndex(10, 1234), 0);            // no such table
}

// 150 lies 50 from both 100 and 200 and stays on row 1; 151 is 49 from 200 and takes row 2. Past
// the last key, 1000 still gets row 3, but -40000 finds no row.
TEST_F(DefinitionServices, NearestRowsKeepTheEarlierOneOnATie) {
  Table(7, {{100, "1.5"}, {200, "2.5"}, {300, "3.5"}});
  struct Case {
    double x;
    int32_t row;
  };
  for (const Case& c : {Case{149.9, 1}, Case{150, 1}, Case{151, 2}, Case{1000, 3}, Case{-40000, 0}})
    EXPECT_EQ(TableNearestIndex(c.x, 7), c.row) << c.x;
  EXPECT_DOUBLE_EQ(TableNearestValue(151, 7), 2.5);
}

// Selector 7 asks for the tool-change label and 6 for the spindle label, where the flag picks the
// lathe list over the mill list. Another selector such as 5 gives an empty label.
TEST_F(DefinitionServices, SpindleAndToolChangeLabelsByTurretGroupAndWorkPiece) {
  PE::ToolChange a, b;
  a.toolLabel = "T";
  b.toolLabel = "D";
  def_->toolChanges = {a, b};
  PE::SpindleControl mill, lathe;
  mill.label = "S";
  lathe.label = "SL";
  def_->millSpindles = {mill};
  def_->latheSpindles = {lathe};
  // Outside the loop turret group and work piece are 1.
  EXPECT_EQ(GetSpindleOrToolChangeLabel(7, false), "T");
  EXPECT_EQ(GetSpindleOrToolChangeLabel(6, false), "S");
  EXPECT_EQ(GetSpindleOrToolChangeLabel(6, true), "SL");
  EXPECT_EQ(GetSpindleOrToolChangeLabel(5, false), "");
  // Turret group 2 takes the second tool change; turret group 4, beyond the list, the first.
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->postOp->turretGroup = 2;
  // The map shares the record, so changing rec's turret group below takes effect without storing
  // it again. The key must match the operation named by CurWhichOp.
  PostOpRecords()[OpInstID{1, 1}] = rec;
  PostOpActive = true;
  CurWhichOp() = PostOpInstance{1, 1};
  EXPECT_EQ(GetSpindleOrToolChangeLabel(7, false), "D");
  rec->postOp->turretGroup = 4;
  EXPECT_EQ(GetSpindleOrToolChangeLabel(7, false), "T");
  PostOpRecords().clear();
  PostOpActive = false;
}

TEST_F(DefinitionServices, AnEmptyAxisLabelOverrideIsRefused) {
  // The flag stays set once raised, so the two calls that must leave it alone come before the one
  // that raises it.
  PostOutputMode().dirty = false;
  EXPECT_FALSE(SetAxisLabelOverride(1, ""));
  EXPECT_FALSE(PostOutputMode().dirty);
  EXPECT_TRUE(SetAxisLabelOverride(7, "W"));  // not an output component: no rebuild
  EXPECT_FALSE(PostOutputMode().dirty);
  EXPECT_TRUE(SetAxisLabelOverride(1, "V"));
  EXPECT_TRUE(PostOutputMode().dirty);
  EXPECT_EQ(PostOutput().labelOverrides.at(1), "V");
}

std::vector<std::pair<std::string, int32_t>> gToldLines;
// The text is copied into a string, so the list does not depend on the event after the callback
// returns.
int32_t TellLine(void* argument) {
  const auto* line = static_cast<const PostLineEvent*>(argument);
  gToldLines.emplace_back(line->text, line->flag);
  return -1;  // event 6 is told, not asked: no answer stops the line
}

TEST_F(DefinitionServices, APlugInLineIsToldToEventSixBeforeItIsWrittenAndARefusedOneIsNot) {
  gToldLines.clear();
  ASSERT_TRUE(AddPostCallBack(kPostEvOutputLine, &TellLine));
  EXPECT_EQ(OutputPluginPostLine("(OUTSIDE)", false), -1);
  EXPECT_TRUE(gToldLines.empty());
  InCustomOpPostHandler() = true;
  EXPECT_EQ(OutputPluginPostLine("(FIRST)", false), 0);
  EXPECT_EQ(OutputPluginPostLine("(SECOND)", true), 0);
  EXPECT_EQ(OutputPluginPostLine(nullptr, false), -1);
  InCustomOpPostHandler() = false;
  // The callback is registered outside the fixture, so it is removed here to keep later tests from
  // adding to the list.
  RemovePostCallBack(kPostEvOutputLine, &TellLine);
  // Neither the line sent outside the handler nor the null one appears, and the boolean argument
  // arrives as 0 or 1.
  EXPECT_EQ(gToldLines, (std::vector<std::pair<std::string, int32_t>>{{"(FIRST)", 0}, {"(SECOND)", 1}}));
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0], "(FIRST)");
  EXPECT_NE(Lines()[1].find("(SECOND)"), std::string::npos);
}

TEST_F(DefinitionServices, PlugInLinesOnlyFromInsideACustomOperationsHandler) {
  EXPECT_EQ(OutputPluginPostLine("G4 P1", false), -1);
  // Outside the handler the sequence number is refused with -1 just as the line is; inside, it is
  // 0 or more.
  EXPECT_EQ(GetPostSeqNumber(), -1);
  EXPECT_TRUE(Lines().empty());
  InCustomOpPostHandler() = true;
  EXPECT_EQ(OutputPluginPostLine("G4 P1", false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G4 P1"}));
  EXPECT_GE(GetPostSeqNumber(), 0);
  InCustomOpPostHandler() = false;
}

TEST_F(DefinitionServices, FlowFileNamesByIndex) {
  auto settings = std::make_shared<PostingSettings>();
  settings->OutputFiles[1] = PostFileInfo::FromPath("/tmp/out/PART.NC");
  settings->OutputFiles[2] = PostFileInfo::FromPath("/tmp/out/PART2.NC");
  PostSettings = settings;
  // The buffer starts non-empty, so an empty name has to come from the call itself.
  char buffer[256] = "x";
  EXPECT_EQ(std::string(GetFlowOutputFileName(1, buffer)), settings->OutputFiles[2].FullName);
  EXPECT_EQ(std::string(GetFlowOutputFileName(2, buffer)), "");
  // Flows are the entries' numbers less one, not their places in the list.
  settings->OutputFiles.erase(1);
  EXPECT_EQ(std::string(GetFlowOutputFileName(1, buffer)), settings->OutputFiles[2].FullName);
  EXPECT_EQ(std::string(GetFlowOutputFileName(0, buffer)), "");
  EXPECT_EQ(std::string(GetFlowOutputFileName(-1, buffer)), "");
  // The 300-character name cannot fit the 256-byte buffer, so the result is empty.
  settings->OutputFiles[3] = PostFileInfo::FromPath("/tmp/" + std::string(300, 'n') + ".NC");
  std::strcpy(buffer, "x");
  EXPECT_EQ(std::string(GetFlowOutputFileName(2, buffer)), "") << "never a cut name";
  PostSettings.reset();
}

}  // namespace
