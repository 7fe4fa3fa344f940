#include "post/run/definition_lookups.h"

#include <gtest/gtest.h>

#include <functional>

#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"

namespace {

using namespace Korvanex::PostEngine;

Coolant Cool(int32_t type, const std::string& letter, int32_t number) {
  Coolant c;
  c.coolantType = type;
  c.coolOn.letter = letter;
  c.coolOn.number = number;
  return c;
}

std::string RaisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const CPostException& e) {
    return e.message;
  }
  return "";
}

class DefinitionLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    auto def = std::make_shared<PostProcessor>();
    def->defaultNumberFormat = CompileFormat("###0.000");
    PostFormPtr() = def;
    ClearFormattedRecordFormats();
    ClearDrillCycleSetName();
  }
  void TearDown() override {
    ClearFormattedRecordFormats();
    ClearDrillCycleSetName();
    PostFormPtr().reset();
    PostSettings.reset();
  }
  PostProcessor& Def() { return *PostFormPtr(); }
};

TEST_F(DefinitionLookups, FormattedRecordsUseTheirAssignedFormatOrTheDefaults) {
  EXPECT_EQ(FormatValue(*FormattedNumberFormat(3), 12.6).str(), "13");  // "########0"
  EXPECT_EQ(FormatValue(*FormattedFunctionFormat(3), 1.5).str(),
            FormatValue(*Def().defaultNumberFormat, 1.5).str());
  EXPECT_FALSE(FormattedNumberFormatKnown(3));

  auto f = CompileFormat("0.00");
  Def().formats["F"] = {f, nullptr};
  SetFormattedNumberFormat(3, "f", "");
  SetFormattedNumberFormat(4, "0.0", "");
  SetFormattedFunctionFormat(5, "F", "");
  EXPECT_EQ(FormattedNumberFormat(3), f);  // a label format, whatever the case of the name
  EXPECT_TRUE(FormattedNumberFormatKnown(3));
  EXPECT_EQ(FormatValue(*FormattedNumberFormat(4), 2.25).str(), FormatValue(*CompileFormat("0.0"), 2.25).str());
  EXPECT_FALSE(FormattedNumberFormatKnown(4));  // a format text, not a label
  EXPECT_EQ(FormattedFunctionFormat(5), f);
  // Loading a definition empties the tables.
  ClearFormattedRecordFormats();
  EXPECT_FALSE(FormattedNumberFormatKnown(3));
}

TEST_F(DefinitionLookups, TheMetricNameIsTakenOnlyForMetricOutput) {
  auto inch = CompileFormat("0.000");
  auto metric = CompileFormat("0.00");
  Def().formats["IN"] = {inch, nullptr};
  Def().formats["MM"] = {metric, nullptr};
  SetFormattedNumberFormat(1, "IN", "MM");
  EXPECT_EQ(FormattedNumberFormat(1), inch);
  Def().formInfo.allowInchMetricCombo = true;
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->OutputInMetric = true;
  EXPECT_EQ(FormattedNumberFormat(1), metric);
  EXPECT_EQ(FormatOfLabelOrName("in"), inch);
  EXPECT_TRUE(IsFormatOrLabelName("mm"));
  EXPECT_FALSE(IsFormatOrLabelName("0.00"));
}

TEST_F(DefinitionLookups, CoolantFallsBackToTypeOneThenFails) {
  SpindleControl mill;
  mill.coolants = {Cool(1, "M", 8), Cool(2, "M", 7), Cool(2, "M", 99)};
  Def().millSpindles = {mill};
  EXPECT_EQ(GetCoolantCode(2, false).coolOn.number, 7);  // the first of its type
  EXPECT_EQ(GetCoolantCode(5, false).coolOn.number, 8);  // no spindle defines 5: type 1
  SpindleControl lathe;
  lathe.coolants = {Cool(2, "M", 50)};
  Def().latheSpindles = {lathe};
  EXPECT_EQ(GetCoolantCode(2, true).coolOn.number, 50);
  EXPECT_EQ(GetCoolantCode(2, false).coolOn.number, 7);
  Def().millSpindles[0].coolants = {Cool(3, "M", 9)};
  EXPECT_EQ(GetCoolantCode(2, false).coolOn.number, 50);  // only the lathe spindle has it
  EXPECT_EQ(RaisedBy([] { GetCoolantCode(4, false); }), "No available coolant code");
  Def().millSpindles.clear();
  Def().latheSpindles.clear();
  EXPECT_EQ(RaisedBy([] { GetCoolantCode(1, false); }), "No available coolant code");
}

TEST_F(DefinitionLookups, ToolGroupDataMustExist) {
  EXPECT_EQ(RaisedBy([] { GetToolGroupData(); }), "Post attempted to access tool group data that did not exist");
  ToolChange tc;
  tc.toolLabel = "T";
  Def().toolChanges = {tc};
  EXPECT_EQ(GetToolGroupData().toolLabel, "T");
  auto t = CompileFormat("00");
  Def().formats["T"] = {t, nullptr};
  EXPECT_EQ(SpindleFormat(7), t);
  EXPECT_EQ(SpindleFormat(6), Format::Empty());  // no mill spindle
  EXPECT_EQ(SpindleFormat(8), Format::Empty());
}

// The effective operation's record chooses the mill spindle control by its tool's turret group,
// the lathe one by its work piece, and the tool-change record by the turret group; an instance
// without a record, or a number that is not positive, takes the first.
TEST_F(DefinitionLookups, TheEffectiveOperationsRecordChoosesSpindleAndToolGroup) {
  SpindleControl m1, m2, l1, l2;
  m1.coolants = {Cool(1, "M", 8)};
  m2.coolants = {Cool(1, "M", 18)};
  l1.coolants = {Cool(1, "M", 50)};
  l2.coolants = {Cool(1, "M", 51)};
  Def().millSpindles = {m1, m2};
  Def().latheSpindles = {l1, l2};
  ToolChange t1, t2;
  t1.toolLabel = "T";
  t2.toolLabel = "D";
  Def().toolChanges = {t1, t2};
  struct Case {
    int32_t turretGroup, workpiece;
    bool hasRecord;
    int32_t mill, lathe;
    const char* label;
  };
  const Case cases[] = {
      {2, 2, true, 18, 51, "D"}, {2, 1, true, 18, 50, "D"}, {1, 2, true, 8, 51, "T"},
      {0, -1, true, 8, 50, "T"}, {2, 2, false, 8, 50, "T"}, {3, 3, true, 8, 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turretGroup * 10 + c.workpiece);
    PostOpRecords().clear();
    if (c.hasRecord) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->postOp->turretGroup = c.turretGroup;
      rec->postOp->workpiece = c.workpiece;
      PostOpRecords()[OpInstID{4, 2}] = rec;
    }
    BuiltinState().iWhichOp.first = {4, 2};
    EXPECT_EQ(GetCoolantCode(1, false).coolOn.number, c.mill);
    EXPECT_EQ(GetCoolantCode(1, true).coolOn.number, c.lathe);
    if (*c.label)
      EXPECT_EQ(GetToolGroupData().toolLabel, c.label);
    else
      EXPECT_EQ(RaisedBy([] { GetToolGroupData(); }), "Post attempted to access tool group data that did not exist");
  }
  PostOpRecords().clear();
  BuiltinState().iWhichOp.first = {};
}

class DrillCycles : public DefinitionLookups {
 protected:
  std::shared_ptr<DrillingCycle> Add(const std::string& set, int32_t type, const std::string& name, bool mill,
                                     bool turn) {
    std::shared_ptr<DrillCycleSet> s;
    for (auto& existing : Def().drillingInfo.CycleSets)
      if (existing->name == set) s = existing;
    if (!s) {
      s = std::make_shared<DrillCycleSet>();
      s->name = set;
      Def().drillingInfo.CycleSets.push_back(s);
    }
    auto c = std::make_shared<DrillingCycle>();
    c->customName = name;
    c->SupportMilling = mill;
    c->SupportTurning = turn;
    if (type != kDrillCycleByNameOnly) s->cyclesByType[type] = c;
    s->cyclesByName[name] = c;
    return c;
  }
};

TEST_F(DrillCycles, CycleTypesOfOperations) {
  const struct {
    int32_t cycle;
    double dwell;
    int32_t type;
  } cases[] = {{1, 0, 1}, {9, 2, 9}, {14, 0, -2}, {10, 0.5, -1}, {0, 0.001, 0}, {12, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(DrillCycleTypeOf(c.cycle, c.dwell), c.type) << c.cycle;
}

TEST_F(DrillCycles, SetsFallBackToDefaultAndToTheOperationsSet) {
  auto dflt = Add("Default", 1, "drill", true, false);
  auto turning = Add("Turning", 1, "drill", false, true);
  auto special = Add("Special", 1, "drill", true, false);
  auto custom = Add("Default", kDrillCycleByNameOnly, "Macro", true, true);
  EXPECT_EQ(FindCycleByType("Nope", 1), dflt);
  EXPECT_EQ(FindCycleByName("Special", "Macro"), custom);  // not in the set: "Default"
  EXPECT_EQ(FindCycleByType("Default", 7), nullptr);

  EXPECT_EQ(FindDrillCycleFor(1, 0, false, ""), dflt);
  EXPECT_EQ(FindDrillCycleFor(1, 0, true, ""), turning);
  EXPECT_EQ(FindDrillCycleFor(14, 0, false, "Macro"), custom);
  SetDrillCycleSetName("Special");
  EXPECT_EQ(FindDrillCycleFor(1, 0, false, ""), special);
  // The selected set's cycle does not permit a lathe operation: the "Turning" set's does.
  EXPECT_EQ(FindDrillCycleFor(1, 0, true, ""), turning);
  ClearDrillCycleSetName();
  // Without a selected set a cycle that does not permit the operation gives none.
  Def().drillingInfo.CycleSets[1]->cyclesByType[1] = dflt;
  EXPECT_EQ(FindDrillCycleFor(1, 0, true, ""), nullptr);
}

}  // namespace
