// The drilling and custom-operation queries of the post over operations of a part: peck values
// by cycle, the operation kinds treated alike, move-tool custom names, attribute names split into
// group and key, and whether two drilling operations drill the same hole pattern.
#include "post/flow/drill_queries.h"
#include "post/run/post_run_services.h"

#include <string>
#include <vector>

#include <cstring>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_persist.h"
#include "post/run/post_texts.h"
#include "services/custom_op_registries.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "post/run/post_op_records.h"
#include "pathdata/elements/feature.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace op_program_test;

class DrillQueries : public OpProgram {
 protected:
  static trOpInfo Drill(int32_t cycle) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kPeckClear, 0.05);
    info.set(OpInfoDrill::kPeckRetract, 0.02);
    return info;
  }
  static CFeature Hole(double x, double y, double z) {
    CFeature f;
    f.set_type(kFeatPoint);
    f.set_start({x, y, z});
    f.set_end({x, y, z});
    return f;
  }
  static CFeature Rapid(TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  // A drilling operation of process `process` through these elements.
  static void Drilling(int16_t op, int16_t process, const std::vector<CFeature>& path) {
    MakeOp(op, Drill(0), 3, process);
    WriteOpPath(op, path);
  }
};

TEST_F(DrillQueries, ThePeckValueIsTheRetractForTheChipBreakingCycles) {
  struct Case {
    int32_t cycle;
    double value;
  };
  int16_t op = 1;
  for (const Case& c : {Case{5, 0.02}, Case{6, 0.02}, Case{8, 0.02}, Case{4, 0.05}, Case{0, 0.05}, Case{7, 0.05}}) {
    MakeOp(op, Drill(c.cycle), 3);
    EXPECT_DOUBLE_EQ(GetOpPeckValue(op), c.value) << c.cycle;
    ++op;
  }
  EXPECT_EQ(GetOpPeckValue(99), 0.0);  // no such operation
}

TEST_F(DrillQueries, KindsThatPostsTreatAlike) {
  struct Case {
    trOpInfo info;
    bool thread, contour, pocket;
  };
  const Case cases[] = {
      {Info(0, 3), true, false, false}, {Info(0, 1), false, true, false}, {Info(0, 2), false, false, true},
      {Drill(13), false, true, false},  {Drill(12), false, false, true},  {Drill(4), false, false, false},
      {Info(1, 1), false, false, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, c.info, 3);
    EXPECT_EQ(IsMillThreadOp(op), c.thread) << op;
    EXPECT_EQ(IsContourLikeOp(op), c.contour) << op;
    EXPECT_EQ(IsPocketLikeOp(op), c.pocket) << op;
    ++op;
  }
}

TEST_F(DrillQueries, MoveToolOperationsByTheLastPartOfTheirCustomName) {
  struct Case {
    const char* name;
    bool moveTool;
  };
  const Case cases[] = {{"MARSK.MoveTool", true}, {"movetool", true},  {"MoveTool.X", false},
                        {"MoveTool.", false},     {"A.B.MOVETOOL", true}, {"", false}};
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Info(0, 1), 3);
    SetOpCustomName(op, c.name);
    EXPECT_EQ(IsMoveToolOp(op), c.moveTool) << c.name;
    ++op;
  }
}

TEST_F(DrillQueries, AttributeNamesSplitIntoGroupAndKey) {
  struct Case {
    const char* name;
    const char* group;
    const char* key;
  };
  const Case cases[] = {{"Drill:Depth", "Drill", "Depth"}, {"Depth", "", "Depth"}, {"A:B:C", "A", "B"}, {":K", "", "K"}};
  MakeOp(1, Info(0, 1), 3);
  for (const Case& c : cases) {
    std::string group = "x", key = "x";
    ResolveOpAttributeName(1, c.name, group, key);
    EXPECT_EQ(group, c.group) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
}

// An operation of custom name "CUT" with its own attribute Depth (type 2, -3) and Angle (type 8,
// 2.75), and the attribute group "Drill" (a custom data stream) with Depth (type 4, 7) and Note
// (type 9, text); the post text of its start holds the named value DEPTH 12.5.
class OpAttributes : public DrillQueries {
 protected:
  void SetUp() override {
    DrillQueries::SetUp();
    CustomDataDescriptors::ClearAll();
    const char* own[] = {"Depth", "Angle"};
    const int32_t ownTypes[] = {2, 8}, ownOffsets[] = {0, 2}, ownLengths[] = {2, 8};
    ASSERT_TRUE(CustomDataDescriptors::Set("CUT", 2, own, ownTypes, ownOffsets, ownLengths));
    const char* drill[] = {"Depth", "Note"};
    const int32_t drillTypes[] = {4, 9}, drillOffsets[] = {0, 4}, drillLengths[] = {4, 16};
    ASSERT_TRUE(CustomDataDescriptors::Set("Drill", 2, drill, drillTypes, drillOffsets, drillLengths));
    MakeOp(1, Info(0, 1), 3);
    SetOpCustomName(1, "CUT");
    uint8_t block[10] = {};
    const int16_t depth = -3;
    const double angle = 2.75;
    std::memcpy(block, &depth, 2);
    std::memcpy(block + 2, &angle, 8);
    SetOpCustomData(1, sizeof block, block);
    uint8_t stream[20] = {};
    const int32_t drillDepth = 7;
    std::memcpy(stream, &drillDepth, 4);
    std::memcpy(stream + 4, "PECK", 5);
    SetOpCustomDataEx(1, "Drill", sizeof stream, stream);
    Posting(1, 0, 1);
    ClearPostTexts();
    StorePostText(true, "@DEPTH(12.5)", OpInstID{1, 1});
  }
  void TearDown() override {
    ClearPostTexts();
    CustomDataDescriptors::ClearAll();
    DrillQueries::TearDown();
  }
};

TEST_F(OpAttributes, NumbersTextsAndTypesByName) {
  EXPECT_EQ(GetOpAttributeType(1, "", "Depth"), 2);
  EXPECT_EQ(GetOpAttributeType(1, "Drill", "Depth"), 4);
  EXPECT_EQ(GetOpAttributeType(1, "Drill", "Width"), 0);
  struct Case {
    const char* name;
    double number;
    int32_t integer;
    bool has;
  };
  const Case cases[] = {
      {"Depth", -3.0, -3, true},  {"Angle", 2.75, 2, true},        {"Drill:Depth", 7.0, 7, true},
      {"Drill:Depth:More", 7.0, 7, true}, {"PSSTART:DEPTH", 12.5, 12, true}, {"PSSTART:WIDTH", 0.0, 0, false},
      {"Width", 0.0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(GetOpAttributeNumber(c.name, 1), c.number) << c.name;
    EXPECT_EQ(GetOpAttributeInt(c.name, 1), c.integer) << c.name;
    EXPECT_EQ(HasOpAttribute(c.name, 1), c.has) << c.name;
  }
  EXPECT_EQ(GetOpAttributeText("Drill:Note", 1), "PECK");
  EXPECT_EQ(GetOpAttributeText("PSSTART:DEPTH", 1), "12.5");
  EXPECT_EQ(GetOpAttributeText("Depth", 1), "");  // a number: the post text under the name
}

// An operation whose custom drill cycle keeps its values in the stream "Drill": a name that the
// stream's descriptor holds is read from the stream before the operation's own attribute; any
// other name, and every name while one of the three calls fails, as before.
TEST_F(OpAttributes, ACustomDrillCyclesStreamIsReadFirst) {
  struct Restore {
    ~Restore() { SetCustomDrillCycleHooks({}); }
  } restore;
  static bool descriptorMade;
  CustomDrillCycleHooks hooks;
  hooks.macroName = [](int16_t op, std::string& name) {
    name = "PECKX";
    return op == 1;
  };
  hooks.streamName = [](const std::string& macro, std::string& stream) {
    stream = "Drill";
    return macro == "PECKX";
  };
  hooks.createDataDescriptor = [](const std::string& stream) { return descriptorMade && stream == "Drill"; };
  SetCustomDrillCycleHooks(hooks);
  struct Case {
    bool made;
    const char* name;
    const char* group;
    const char* key;
    double number;
  };
  const Case cases[] = {
      {true, "Depth", "Drill", "Depth", 7.0},  {true, "Angle", "", "Angle", 2.75},
      {true, "CUT:Angle", "CUT", "Angle", 0.0}, {false, "Depth", "", "Depth", -3.0},
  };
  for (const Case& c : cases) {
    descriptorMade = c.made;
    std::string group, key;
    ResolveOpAttributeName(1, c.name, group, key);
    EXPECT_EQ(group, c.group) << c.name << " " << c.made;
    EXPECT_EQ(key, c.key) << c.name << " " << c.made;
    EXPECT_DOUBLE_EQ(GetOpAttributeNumber(c.name, 1), c.number) << c.name << " " << c.made;
  }
  descriptorMade = true;
  EXPECT_EQ(GetOpAttributeText("Note", 1), "PECK");
}

TEST_F(DrillQueries, TheSameHolePatternLowerDownIsTheSamePattern) {
  const std::vector<CFeature> earlier = {Hole(0, 0, -1), Hole(1, 0, -1), Hole(1, 1, -2)};
  Drilling(1, 4, earlier);
  // Every hole 5 lower.
  Drilling(2, 4, {Hole(0, 0, -6), Hole(1, 0, -6), Hole(1, 1, -7)});
  EXPECT_TRUE(SameDrillPattern(2, 1));
  // One hole elsewhere, or not shifted with the others.
  Drilling(3, 4, {Hole(0, 0, -6), Hole(1.001, 0, -6), Hole(1, 1, -7)});
  EXPECT_FALSE(SameDrillPattern(3, 1));
  Drilling(4, 4, {Hole(0, 0, -6), Hole(1, 0, -6), Hole(1, 1, -6)});
  EXPECT_FALSE(SameDrillPattern(4, 1));
  // Another process.
  Drilling(5, 5, {Hole(0, 0, -6), Hole(1, 0, -6), Hole(1, 1, -7)});
  EXPECT_FALSE(SameDrillPattern(5, 1));
  // A rapid between the holes: never the same pattern.
  Drilling(6, 4, {Hole(0, 0, -1), Rapid({0, 0, -1}, {1, 0, -1}), Hole(1, 0, -1)});
  Drilling(7, 4, {Hole(0, 0, -1), Rapid({0, 0, -1}, {1, 0, -1}), Hole(1, 0, -1)});
  EXPECT_FALSE(SameDrillPattern(7, 6));
  // With noDrillSubsWithZ the later holes must all lie at its first hole's Z.
  Drilling(8, 4, {Hole(0, 0, -1), Hole(1, 0, -1), Hole(1, 1, -1)});
  Drilling(9, 4, {Hole(0, 0, -3), Hole(1, 0, -3), Hole(1, 1, -3)});
  def_->formInfo.noDrillSubsWithZ = true;
  EXPECT_TRUE(SameDrillPattern(9, 8));
  EXPECT_FALSE(SameDrillPattern(2, 1));
  // A single hole is no pattern.
  Drilling(10, 4, {Hole(0, 0, -1)});
  Drilling(11, 4, {Hole(0, 0, -2)});
  EXPECT_FALSE(SameDrillPattern(11, 10));
}

TEST_F(DrillQueries, AnOperationInThePartsOwnSystemIsNotTilted) {
  MakeOp(1, Info(0, 1), 3);
  EXPECT_FALSE(IsOpCSTilted(1));
  MakeOp(2, Info(1, 1), 3);
  EXPECT_FALSE(IsOpCSTilted(2));
  EXPECT_FALSE(IsOpCSTilted(0));
}

// The cutting-side normal of a turned operation from its path's first to its last point. The
// tool's cut-towards-+X flag decides the cut-direction match (the operation turns the positive
// side, so the match holds for a tool that does not cut towards +X).
bool gCutXPlus = false;
TEST_F(DrillQueries, TheCutNormalOfATurnedOperationBySideAndCutDirection) {
  const OpServiceHooks saved = GetOpServiceHooks();
  OpServiceHooks hooks = saved;
  hooks.getLTlCutXPlus = [](int32_t) { return gCutXPlus; };
  SetOpServiceHooks(hooks);
  auto Line = [](TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  auto Turned = [&](int16_t op, uint8_t side, TPt3d end, bool record = true) {
    trOpInfo info = Info(1, 0);
    info.set(OpInfoCommon::kToolSide, side);
    MakeOp(op, info, 3);
    WriteOpPath(op, {Line({0, 0, 0}, {0.5, 0.5, 0}), Line({0.5, 0.5, 0}, end)});
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 3;
    if (record) rec->latheOp = std::make_shared<trLatheOperation>();
    PostOpRecords()[OpInstID{op, 1}] = rec;
  };
  struct Case {
    bool cutXPlus;
    uint8_t side;
    TPt3d end;
    bool x, y;
  };
  // d = end - (0, 0, 0); with the match d.y turns over; n = (-d.y, d.x), turned over when the
  // match and side 1 disagree.
  const Case cases[] = {
      {true, 0, {1, 0, 0}, false, false},  // no match, side 0: n = (0, 1)
      {true, 1, {1, 0, 0}, false, true},   // no match, side 1: n = (0, -1)
      {true, 0, {1, 2, 0}, true, false},   // no match, side 0: n = (-2, 1)
      {false, 0, {1, 2, 0}, true, true},   // match, side 0: d = (1, -2), n = -(2, 1)
      {false, 1, {1, 2, 0}, false, false}, // match, side 1: n = (2, 1)
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    gCutXPlus = c.cutXPlus;
    Turned(op, c.side, c.end);
    ASSERT_EQ(IsOpToolCutDirMatch(op), !c.cutXPlus) << op;
    EXPECT_EQ(IsLatheCutNormalNegative(0, op), c.x) << op;
    EXPECT_EQ(IsLatheCutNormalNegative(1, op), c.y) << op;
    EXPECT_FALSE(IsLatheCutNormalNegative(2, op)) << op;
    ++op;
  }
  // A path that ends where it starts, an operation without turning data, a mill operation and
  // no operation at all.
  gCutXPlus = true;
  Turned(10, 1, {0, 0, 0});
  EXPECT_FALSE(IsLatheCutNormalNegative(1, 10));
  Turned(11, 1, {1, 0, 0}, false);
  EXPECT_FALSE(IsLatheCutNormalNegative(1, 11));
  Contour(12, false, 1, 0);
  WriteOpPath(12, {Line({0, 0, 0}, {1, 0, 0})});
  PostOpRecords()[OpInstID{12, 1}]->latheOp = std::make_shared<trLatheOperation>();
  EXPECT_FALSE(IsLatheCutNormalNegative(1, 12));
  EXPECT_FALSE(IsLatheCutNormalNegative(1, 99));
  SetOpServiceHooks(saved);
}

}  // namespace
