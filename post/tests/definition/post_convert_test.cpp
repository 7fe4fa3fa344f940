#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "post/definition/post_convert.h"
#include "post/run/post_exception.h"

namespace {

namespace PE = Korvanex::PostEngine;
namespace PM = Korvanex::Posting;

TEST(PostConvert, FeedRateTypesAreRenumberedAndAnUnknownOneIsAPostError) {
  for (int32_t model = 0; model <= 5; ++model) EXPECT_EQ(PE::MapFeedRateType(model), model + 1);
  for (int32_t bad : {6, -1, 100}) {
    try {
      PE::MapFeedRateType(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, "Feed rate type is unknown");
    }
  }
  // Every place a feed-rate type sits goes through the mapping.
  PM::PostProcessor model;
  model.outputModes.push_back({});
  model.outputModes[0].feedRateType = 2;
  model.defaultFeedRateTypes = {true, 0, 5};
  PM::DrillCycleSet set;
  set.CycleDefs.push_back({0, {}});
  set.CycleDefs[0].cycleInfo.feedRateType = 4;
  model.drillingInfo.CycleSets.push_back(set);
  PE::PostProcessor def;
  PE::ConvertPostProcessor(model, def);
  EXPECT_EQ(def.outputModes[0].feedRateType, 3);
  EXPECT_EQ(def.defaultFeedRateTypes.turning, 1);
  EXPECT_EQ(def.defaultFeedRateTypes.milling, 6);
  EXPECT_EQ(def.drillingInfo.CycleSets[0]->CycleDefs[0]->cycleInfo->feedRateType, 5);

  model.drillingInfo.CycleSets[0].CycleDefs[0].cycleInfo.feedRateType = 6;
  PE::PostProcessor partial;
  EXPECT_THROW(PE::ConvertPostProcessor(model, partial), CPostException);
  // The copy stops where it failed: what came before is there, what comes after is not.
  EXPECT_EQ(partial.outputModes.size(), 1u);
  EXPECT_TRUE(partial.drillingInfo.CycleSets.empty());
}

TEST(PostConvert, FormatsAreMadeAnewAndAnAbsentFormatStaysEmpty) {
  EXPECT_EQ(PE::ConvertFormat(nullptr), nullptr);
  auto m = std::make_shared<PM::Format>();
  m->formatType = 0;
  m->formatSign = 2;
  m->absolute = true;
  m->negate = true;
  m->zero = "0.";
  m->useZeroStr = true;
  m->digitsBefore = 3;
  m->digitsAfter = 2;
  m->leadingSup = 1;
  m->trailingSup = 4;
  m->leadingBlanks = 5;
  m->trailingBlanks = 6;
  m->showDecPt = false;
  m->condDecPt = true;
  m->roundVal = 5;
  m->multiplier = 10;
  m->text = "##0.00";
  PE::FormatPtr f = PE::ConvertFormat(m);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f, PE::Format::Empty());
  EXPECT_EQ(f->formatType, 0);
  EXPECT_EQ(f->formatSign, 2);
  EXPECT_TRUE(f->absolute);
  EXPECT_TRUE(f->negate);
  EXPECT_EQ(f->zero, "0.");
  EXPECT_TRUE(f->useZeroStr);
  EXPECT_EQ(f->digitsBefore, 3);
  EXPECT_EQ(f->digitsAfter, 2);
  EXPECT_EQ(f->leadingSup, 1);
  EXPECT_EQ(f->trailingSup, 4);
  EXPECT_EQ(f->leadingBlanks, 5);
  EXPECT_EQ(f->trailingBlanks, 6);
  EXPECT_FALSE(f->showDecPt);
  EXPECT_TRUE(f->condDecPt);
  EXPECT_EQ(f->roundVal, 5);
  EXPECT_EQ(f->multiplier, 10);
  EXPECT_EQ(f->text, "##0.00");

  // A label without a metric format keeps an empty metric pointer, in the label table too.
  std::map<std::string, PM::LabelFormat> labels{{"X", {m, nullptr}}};
  auto converted = PE::ConvertFormats(labels);
  ASSERT_EQ(converted.count("X"), 1u);
  EXPECT_NE(converted["X"].inch, nullptr);
  EXPECT_EQ(converted["X"].metric, nullptr);
}

TEST(PostConvert, AxesMadeWithoutTheModelTakeTheirDefaults) {
  PE::AxisOutputInfo axis;
  EXPECT_TRUE(axis.linear);
  EXPECT_EQ(axis.scale, 1.0);
  EXPECT_TRUE(axis.axisEnabled);
  EXPECT_EQ(axis.offset, 0.0);
  EXPECT_EQ(axis.component, 0);
  EXPECT_FALSE(axis.rawAxisValue);
  EXPECT_FALSE(axis.unwrapedAxis);
  EXPECT_EQ(axis.label.inchFormat, PE::Format::Empty());
  EXPECT_EQ(axis.label.metricFormat, PE::Format::Empty());

  // From the model, absent label formats stay absent and the rest is copied.
  PM::AxisOutputInfo m;
  m.name = "X";
  m.linear = false;
  m.scale = 2.0;
  m.offset = -1.5;
  m.origin = "PostEngine.ROTATED.OP";
  m.reference = "PostEngine.ROTATED.TOOL.TIP";
  m.label.feed = "X";
  m.label.rapidInc = "U";
  PE::AxisOutputInfo a = PE::ConvertAxisOutputInfo(m);
  EXPECT_EQ(a.name, "X");
  EXPECT_FALSE(a.linear);
  EXPECT_EQ(a.scale, 2.0);
  EXPECT_EQ(a.offset, -1.5);
  EXPECT_EQ(a.origin, "PostEngine.ROTATED.OP");
  EXPECT_EQ(a.reference, "PostEngine.ROTATED.TOOL.TIP");
  EXPECT_EQ(a.label.feed, "X");
  EXPECT_EQ(a.label.rapidInc, "U");
  EXPECT_EQ(a.label.inchFormat, nullptr);
}

PM::PostProcessor ModelWithRecord(int32_t type, int32_t command, int32_t segment) {
  PM::PostProcessor m;
  m.code[0] = PM::ProgSub{0, "", 0, {}, {{1, 0, 0, 0, 0.0}}};
  m.code[segment].id = segment;
  m.code[segment].commands.push_back({command, 7, type, -3, 1.5});
  return m;
}

TEST(PostConvert, ABooleanRecord424AnywhereMarksTheDefinitionAndAnotherLoadClearsIt) {
  const struct {
    int32_t type, command, segment;
    bool marked;
  } cases[] = {
      {PE::kRecBoolean, 424, 0, true},
      {PE::kRecBoolean, 424, 9, true},   // in a called segment
      {PE::kRecCommand, 424, 0, false},  // a command of the same number
      {PE::kRecBoolean, 423, 0, false},
  };
  for (const auto& c : cases) {
    PE::PostProcessor def;
    PE::ConvertPostProcessor(ModelWithRecord(c.type, c.command, c.segment), def);
    EXPECT_EQ(def.isBUOpPost, c.marked) << c.type << "/" << c.command << " in " << c.segment;
  }
  // The same definition loaded again from a model without one loses the mark, and its old
  // segments.
  PE::PostProcessor def;
  PE::ConvertPostProcessor(ModelWithRecord(PE::kRecBoolean, 424, 9), def);
  ASSERT_TRUE(def.isBUOpPost);
  PE::ConvertPostProcessor(ModelWithRecord(PE::kRecCommand, 5, 0), def);
  EXPECT_FALSE(def.isBUOpPost);
  EXPECT_EQ(def.code.count(9), 0u);
}

TEST(PostConvert, RecordsAreCopiedFieldForFieldWithTheJumpWidenedWithItsSign) {
  bool bu = false;
  PE::ProgCommand r = PE::CopyProgCommand({12, 345, PE::kRecJump, -3, 2.5}, bu);
  EXPECT_EQ(r, (PE::ProgCommand{12, 345, PE::kRecJump, -3, 2.5}));
  EXPECT_EQ(r.jumpLocation, int64_t{-3});
  EXPECT_FALSE(bu);

  PM::ProgSub m{4, "Helper", 2, {{"a", 2}, {"b", 0}}, {{1, 0, 0, 0, 0}, {2, 1, 4, 0, 0}}};
  PE::ProgSub s = PE::CopyProgSub(m, bu);
  EXPECT_EQ(s.id, 4);
  EXPECT_EQ(s.name, "Helper");
  EXPECT_EQ(s.returnType, 2);
  ASSERT_EQ(s.arguments.size(), 2u);
  EXPECT_EQ(s.arguments[0], (PE::ProgSubArgument{"a", 2}));
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[1].type, PE::kRecLiteral);
}

TEST(PostConvert, DrillCyclesAreIndexedByTypeAndByName) {
  PM::DrillCycleSet m;
  m.name = "Default";
  auto cycle = [](int32_t type, const char* name, int32_t number) {
    PM::DrillCycleDef d;
    d.cycleType = type;
    d.cycleInfo.customName = name;
    d.cycleInfo.command.letter = "G";
    d.cycleInfo.command.number = number;
    d.cycleInfo.parameters.push_back({"R", "DrillCycle.Field.RLevel", true});
    return d;
  };
  m.CycleDefs = {cycle(0, "Drill", 81), cycle(-2, "Macro", 65), cycle(4, "Peck", 83),
                 cycle(5, "Peck", 73), cycle(0, "Spot", 82)};
  auto set = PE::CopyDrillCycleSet(m);
  EXPECT_EQ(set->name, "Default");
  ASSERT_EQ(set->CycleDefs.size(), 5u);

  // A cycle known by name only is not in the by-type map.
  EXPECT_EQ(set->cyclesByType.count(-2), 0u);
  ASSERT_EQ(set->cyclesByName.count("Macro"), 1u);
  EXPECT_EQ(set->cyclesByName["Macro"]->command.number, 65);
  // The later of two cycles with one name (or one type) wins its map; the list keeps both.
  EXPECT_EQ(set->cyclesByName["Peck"]->command.number, 73);
  EXPECT_EQ(set->cyclesByType[0]->command.number, 82);
  EXPECT_EQ(set->CycleDefs[2]->cycleInfo->command.number, 83);
  // The maps hold the very objects of the list.
  EXPECT_EQ(set->cyclesByType[4], set->CycleDefs[2]->cycleInfo);
  EXPECT_EQ(set->cyclesByName["Drill"], set->CycleDefs[0]->cycleInfo);
  EXPECT_EQ(set->CycleDefs[0]->cycleInfo->parameters[0].fieldName, "DrillCycle.Field.RLevel");
  EXPECT_TRUE(set->CycleDefs[0]->cycleInfo->parameters[0].forceEveryHole);
}

TEST(PostConvert, TheContactIsTheLastModelEntryOrEmpty) {
  PM::FormInfo m;
  EXPECT_EQ(PE::ConvertFormInfo(m).contact, PE::ContactInfo{});
  m.ContactInfos = {{"A", "Old Co", "a@old", "1"}, {"B", "New Co", "b@new", "2"}};
  m.uOps = true;
  m.aiLineTerm = {10};
  m.sub.subsFirst = true;
  PE::FormInfo f = PE::ConvertFormInfo(m);
  EXPECT_EQ(f.contact, (PE::ContactInfo{"B", "New Co", "b@new", "2"}));
  EXPECT_TRUE(f.uOps);
  EXPECT_EQ(f.aiLineTerm, std::vector<int16_t>{10});
  EXPECT_TRUE(f.sub.subsFirst);
  EXPECT_EQ(f.defaultFormat.inch, nullptr);
}

TEST(PostConvert, LatheCycleLabelsKeepTheirWordsAndFormats) {
  PM::TurningCycles m;
  m.threading.ThrdLead = {"F", "", std::make_shared<PM::Format>(), nullptr, 1};
  m.finish.Cycle = {"G", "70", nullptr, nullptr, 0};
  PE::TurningCycles t = PE::ConvertTurningCycles(m);
  EXPECT_EQ(t.threading.ThrdLead.label, "F");
  EXPECT_NE(t.threading.ThrdLead.format, nullptr);
  EXPECT_EQ(t.threading.ThrdLead.mformat, nullptr);
  EXPECT_EQ(t.threading.ThrdLead.units, 1);
  EXPECT_EQ(t.finish.Cycle.code, "70");
  EXPECT_TRUE(t.contourRoughTurn.Cycle.label.empty());
}

}  // namespace
