// Booleans about the post operation, over operations of a part.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/store/op_access.h"
#include "document/tests/ops_fixture.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "pathdata/steppers/mach_tree.h"
#include "document/op_info.h"
#include "post/builtins/logical_tests.h"
#include "post/definition/post_tables.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_repeat_loops.h"
#include "post/output/op_frames.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "tools/keys/tool_info.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/run/post_op_records.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace {

using namespace Korvanex::PostEngine;

bool Ask(int32_t id) {
  BuiltinBooleanFn fn = BooleanBuiltin(id);
  EXPECT_NE(fn, nullptr) << id;
  return fn && fn();
}

class OpBooleans : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();  // the path layer finds the operations' toolpaths through them
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostOpRecords().clear();
    ResetCodeOutputState();
    ResetPostFlowState();
  }
  void TearDown() override {
    PostOpRecords().clear();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    SetOpAccessHooks(savedAccess_);
    if (toolStore_) {
      QVTools::ClearPartTools();
      SetStepperServices(savedSteps_);
    }
    OpsTest::TearDown();
  }
  // Tool classes answered from the part's tool store, which starts empty; put back at the end.
  void UseToolStore() {
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t tool) { return int32_t(QVTools::GetToolClass(tool)); };
    SetStepperServices(steps);
    QVTools::RegisterToolKinds();
    QVTools::ClearPartTools();
    toolStore_ = true;
  }
  OpAccessHooks savedAccess_;
  StepperServices savedSteps_;
  bool toolStore_ = false;
  static trOpInfo Drill(int32_t cycle, double dwell) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kDwell, dwell);
    return info;
  }
  static trPostOperation& Record(int16_t op) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec->postOp;
  }
  static void Working(int16_t op, int16_t previous = 0) {
    PostOpPair pair;
    pair.first = {op, 1};
    pair.second = {previous, 1};
    BuiltinState().iWhichOp = pair;
    BuiltinState().iGlobalOp = pair;
  }
};

TEST_F(OpBooleans, DrillCycleKeywordsNameTheirCycleTypes) {
  struct Case {
    int32_t cycle;
    double dwell;
    const char* word;
    bool matches;
  };
  const Case cases[] = {
      {0, 0.5, "FIRO", true},     {0, 0.5, "FIDRO", true},      {0, 0.0, "FIRO", false},
      {0, 0.001, "FIDRO", false}, {1, 0.0, "FIFO", true},       {2, 0.0, "TAP", true},
      {3, 0.0, "TAP", true},      {2, 0.0, "RIGIDTAP", false},  {3, 0.0, "RIGIDTAP", true},
      {4, 0.0, "PECK", true},     {5, 0.0, "PECKCHIP", true},   {4, 0.0, "PECKCHIPBREAKER", false},
      {6, 0.0, "FISTOPOFFWALLRO", true}, {7, 0.0, "FISTOPRO", true}, {8, 0.0, "BACKBORE", true},
      {11, 0.0, "RIRO", true},    {1, 0.0, "firo", false},      {1, 0.0, "DRILL", false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Drill(c.cycle, c.dwell), 3);
    EXPECT_EQ(DrillCycleKeywordMatches(op, c.word), c.matches) << c.cycle << " " << c.dwell << " " << c.word;
    ++op;
  }
  // A contour has no drilling cycle.
  MakeOp(op, Info(0, 1), 3);
  EXPECT_FALSE(OpInstHasKind(op, 0));
  EXPECT_FALSE(OpInstHasKind(99, 0));
}

TEST_F(OpBooleans, DrillCycleBooleansAskTheWorkingOperation) {
  MakeOp(1, Drill(5, 0.0), 3);
  Working(1);
  EXPECT_TRUE(Ask(75));
  EXPECT_TRUE(Ask(24));
  EXPECT_FALSE(Ask(74));
  EXPECT_FALSE(Ask(15));
  Working(0);
  EXPECT_FALSE(Ask(75));
}

TEST_F(OpBooleans, CoolantOutsideTheOperationLoopIsTheDefaultCode) {
  MakeOp(1, Drill(1, 0.0), 3);
  Working(1);
  CodeState().DefaultCoolantCode = 3;
  EXPECT_TRUE(Ask(119));
  EXPECT_FALSE(Ask(116));
  // Boolean 375 always asks the operation, whose information record names no coolant.
  trOpInfo info = Drill(1, 0.0);
  info.set(OpInfoCommon::kCoolant, int32_t(0));
  MakeOp(2, info, 3);
  Working(2);
  EXPECT_FALSE(Ask(375));
  PostOpActive = true;
  EXPECT_TRUE(Ask(116));
  EXPECT_FALSE(Ask(119));
}

TEST_F(OpBooleans, SpindleAndToolOfThePostRecord) {
  MakeOp(1, Info(1, 0), 3);
  trPostOperation& r = Record(1);
  r.tool = 3;
  r.rpm = 800;
  r.spindleDir = 1;
  Working(1);
  EXPECT_TRUE(Ask(350));
  EXPECT_TRUE(Ask(402));
  EXPECT_FALSE(Ask(401));
  EXPECT_FALSE(Ask(400));
  EXPECT_FALSE(Ask(93));
  r.rpm = 0;
  EXPECT_TRUE(Ask(400));
  EXPECT_FALSE(Ask(402));
  // A mill operation's spindle counts as off here.
  MakeOp(2, Info(0, 1), 3);
  Record(2).rpm = 500;
  Working(2);
  EXPECT_TRUE(Ask(400));
  EXPECT_FALSE(Ask(401));
}

TEST_F(OpBooleans, GearRangeIsTheFirstEntryFasterThanTheSpeed) {
  Table gears;
  gears.index = 5000;
  for (int32_t s : {500, 1500, 3000}) gears.table.push_back({s, ""});
  PostFormPtr()->tables[5000] = gears;
  struct Case {
    int32_t speed, index;
  };
  for (const Case& c : {Case{100, 0}, Case{500, 1}, Case{2999, 2}, Case{3000, 3}, Case{9000, 3}})
    EXPECT_EQ(GearRangeIndex(c.speed), c.index) << c.speed;
  MakeOp(1, Info(0, 1), 3);
  Record(1).rpm = 2000;
  Working(1);
  CodeState().GearRangeIndex = 2;
  EXPECT_FALSE(Ask(14));
  CodeState().GearRangeIndex = 1;
  EXPECT_TRUE(Ask(14));
  PostFormPtr()->tables.clear();
  EXPECT_EQ(GearRangeIndex(100), 0);
}

}  // namespace

namespace {

TEST_F(OpBooleans, OperationTypeWordsNameTheMachineTheKindAndTheBoreCycle) {
  struct Case {
    trOpInfo info;
    const char* word;
    bool matches;
  };
  const Case cases[] = {
      {Info(0, 1), "MILL", true},          {Info(0, 1), "contour", true},      {Info(0, 1), "MCONTOUR", true},
      {Info(0, 1), "LATHE", false},        {Info(0, 1), "POCKET", false},      {Info(0, 2), "FACEMILL", true},
      {Info(0, 2), "MPOCKET", true},       {Info(0, 3), "MTHREADMILL", true},  {Info(0, 4), "MSURFACE", true},
      {Info(0, 0), "MDRILL", true},        {Info(0, 0), "LDRILL", false},      {Info(1, 0), "LATHE", true},
      {Info(1, 0), "LCONTOUR", true},      {Info(1, 1), "ROUGH", true},        {Info(1, 2), "LTHREAD", true},
      {Info(1, 3), "DRILL", true},         {Info(1, 3), "MILL", false},        {Info(1, 1), "MOVESTOOL", false},
      {Drill(12, 0), "ROUGHMILLBORE", true}, {Drill(13, 0), "FINISHMILLBORE", true},
      {Drill(15, 0), "HELIXBORE", true},   {Drill(12, 0), "HELIXBORE", false}, {Drill(1, 0), "ROUGHMILLBORE", false},
  };
  for (const Case& c : cases) {
    MakeOp(1, c.info, 3);
    EXPECT_EQ(OpTypeWordMatches(1, c.word), c.matches) << c.word << " " << c.info.get(OpInfoCommon::kMachineType)
                                                       << "/" << c.info.get(OpInfoCommon::kKind);
  }
  // The operation's own type name matches too; no operation matches nothing.
  MakeOp(1, Info(0, 1), 3);
  EXPECT_TRUE(OpTypeWordMatches(1, GetOperationTypeName(1)));
  EXPECT_FALSE(OpTypeWordMatches(9, "MILL"));
}

TEST_F(OpBooleans, MillOperationsOtherThanFiveAxisDrillingAndToolsWithoutATool) {
  MakeOp(1, Info(0, 1), 3);
  MakeOp(2, Info(1, 0), 3);
  Working(1);
  EXPECT_TRUE(Ask(290));
  Working(2);
  EXPECT_FALSE(Ask(290));  // a lathe operation
  Working(0);
  EXPECT_FALSE(Ask(290));  // no operation
  // The record names no tool: no mill tool, no tool measured in inches, no tool type 0.
  Working(1);
  Record(1).tool = 0;
  EXPECT_FALSE(Ask(395));
  EXPECT_FALSE(Ask(545));
  EXPECT_FALSE(Ask(361));
}

}  // namespace

namespace {

// A mill tool 3 measured in inches or millimetres, the tool classes answered from the tool store.
TEST_F(OpBooleans, TheRecordsToolDecidesTypeAndUnits) {
  UseToolStore();
  ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(1), "", nullptr), 0);
  MakeOp(1, Info(0, 1), 3);
  Record(1).tool = 3;
  Working(1);
  struct Case {
    QVTools::qv_teToolUnits units;
    bool inch;
  };
  for (const Case& c : {Case{QVTools::kToolInch, true}, Case{QVTools::kToolMM, false}}) {
    QVTools::GetTool(3)->SetUnits(c.units);
    EXPECT_EQ(Ask(545), c.inch);
    EXPECT_TRUE(Ask(395));
    EXPECT_TRUE(Ask(361));
  }
}

}  // namespace

namespace {

CFeature Line(double x0, double x1, int32_t type = kFeatLine) {
  CFeature f;
  f.set_type(type);
  f.set_start(TPt3d{x0, 0, 0});
  f.set_end(TPt3d{x1, 0, 0});
  return f;
}

// A mill operation is walked by features when its path holds more than one feature, none with a
// tool axis, and the post writes pattern repeats as repeats.
TEST_F(OpBooleans, PatternRepeatOperationsAreMillPathsOfSeveralFeatures) {
  struct Case {
    trOpInfo info;
    std::vector<CFeature> path;
    bool longhand;
    bool holds;
  };
  const Case cases[] = {
      {Info(0, 1), {Line(0, 1), Line(1, 2)}, false, true},
      {Info(0, 1), {Line(0, 1)}, false, false},
      {Info(0, 1), {Line(0, 1), Line(1, 2, kFeatLineIJK)}, false, false},
      {Info(0, 1), {Line(0, 1), Line(1, 2)}, true, false},
      {Info(1, 0), {Line(0, 1), Line(1, 2)}, false, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, c.info, 3);
    WriteOpPath(op, c.path);
    Working(op);
    PostRun().longhandPattern = c.longhand;
    PostRun().longhandRotary = false;
    EXPECT_EQ(Ask(128), c.holds) << op;
    // Without custom data, a mill operation repeats along its path when it is walked by features.
    EXPECT_FALSE(Ask(39)) << op;
    EXPECT_EQ(Ask(262), c.holds) << op;
    ++op;
  }
  PostRun().longhandPattern = false;
  Working(0);
  EXPECT_FALSE(Ask(128));
}

// Under the rotary switch alone a drilling cycle keeps its repeats, so its holes are still walked
// as a pattern; a contour, or a drill drilled stepper-style, is written long-hand instead.
TEST_F(OpBooleans, PatternRepeatOperationsFollowTheLongHandRuleUnderTheRotarySwitch) {
  struct Case {
    trOpInfo info;
    bool rotary, pattern, stepperDrills;
    bool holds;
  };
  const Case cases[] = {
      {Info(0, 1), true, false, false, false},
      {Drill(0, 0.0), true, false, false, true},
      {Drill(0, 0.0), true, false, true, false},
      {Drill(0, 0.0), false, true, false, false},
      {Drill(0, 0.0), false, false, false, true},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, c.info, 3);
    WriteOpPath(op, {Line(0, 1), Line(1, 2)});
    Working(op);
    PostFormPtr()->drillingInfo.stepperStyleDrills = c.stepperDrills;
    PostRun().longhandRotary = c.rotary;
    PostRun().longhandPattern = c.pattern;
    EXPECT_EQ(Ask(128), c.holds) << op;
    ++op;
  }
  PostRun().longhandRotary = false;
  PostRun().longhandPattern = false;
}

std::string CommandError(int32_t id) {
  try {
    if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
  } catch (const CPostException& e) {
    return e.message;
  }
  return {};
}

// The second feature pass is for operations walked by features only, and not from inside a pass-1
// feature loop or a repeat loop.
TEST_F(OpBooleans, ResetPass2SwitchesAFeatureWalkedOperationToTheSecondPass) {
  MakeOp(1, Info(0, 1), 3);
  WriteOpPath(1, {Line(0, 1), Line(1, 2)});
  MakeOp(2, Info(0, 1), 3);
  WriteOpPath(2, {Line(0, 1)});
  Working(2);
  EXPECT_EQ(CommandError(194),
            "Your post uses a deprecated command, please contact the post department for an upgrade; ResetPass2");
  Working(1);
  PostRun().longhandPattern = PostRun().longhandRotary = false;
  struct Case {
    int32_t loopKind;
    bool inRepeat;
    const char* error;
  };
  const Case cases[] = {
      {6, false, "Can't call ResetPass2 from within a Pass1 EachFeat/NextFeat loop"},
      {7, true, "Can't call ResetPass2 from within a Pass1 EachFeat/NextFeat loop"},
      {0, true, "Can't call ResetPass2 from an EachRep/NextRep loop"},
      {0, false, ""},
  };
  for (const Case& c : cases) {
    CodeState().PassMode = 0;
    PostLoopKind = c.loopKind;
    GetPostLoopState().inRepeatLoop = c.inRepeat ? 1 : 0;
    EXPECT_EQ(CommandError(194), c.error) << c.loopKind << " " << c.inRepeat;
    EXPECT_EQ(CodeState().PassMode, c.error[0] ? 0 : 1) << c.loopKind << " " << c.inRepeat;
  }
  PostLoopKind = 0;
  ClearPostLoopState();
}

// The turning-part mill queries need the operation loop, a tool and a turning part.
TEST_F(OpBooleans, TurningPartMillQueriesAreFalseOutsideTheirGate) {
  MakeOp(1, Info(0, 1), 3);
  Record(1).tool = 3;
  Working(1);
  PostOpActive = true;
  PostRun().lathePart = false;
  EXPECT_FALSE(Ask(270));
  EXPECT_FALSE(Ask(271));
  PostRun().lathePart = true;
  PostOpActive = false;
  EXPECT_FALSE(Ask(270));
  EXPECT_FALSE(Ask(271));
  PostRun().lathePart = false;
}

}  // namespace

namespace {

using namespace Korvanex::PostEngine;

bool AskWord(int32_t id, const std::string& word) {
  // The literal the boolean reads: a program whose only literal is the word.
  auto def = PostFormPtr();
  def->literals = {word};
  def->code.clear();
  def->code[0] = ProgSub{0, "Root", 0, {}, {ProgCommand{id, 0, kRecBoolean, 0, 0.0}, ProgCommand{1, 0, kRecLiteral, 0, 0.0}}};
  StartRootSegment();
  AdvanceToNextRecord();
  const bool answer = Ask(id);
  ClearCallStack();
  return answer;
}

// The orientation class of the post record's tool: a lathe tool's quadrant class (a tool outside
// its turret group's positions stands in quadrant 6, west); the compass and quadrant words of
// boolean 440 name it, and no tool has none.
TEST_F(OpBooleans, ToolOrientationClassesAndQuadrantWords) {
  UseToolStore();
  ASSERT_EQ(QVTools::CreateMarskTool(4, QVTools::ToolType(200), "", nullptr), 0);
  MakeOp(1, Info(0, 1), 3);
  Working(1);
  struct Case {
    int32_t tool;
    bool lathePart;
    std::vector<int32_t> trueOf;  // of 317 (class 1), 318 (3), 319 (2), 320 (0), 187
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {4, true, {320, 187}, {"HQ3", "WEST"}},
      {4, false, {320}, {"HQ3", "WEST"}},
      {0, true, {}, {}},
  };
  for (const Case& c : cases) {
    Record(1).tool = int16_t(c.tool);
    PostRun().lathePart = c.lathePart;
    for (int32_t id : {317, 318, 319, 320, 187}) {
      const bool expected = std::find(c.trueOf.begin(), c.trueOf.end(), id) != c.trueOf.end();
      EXPECT_EQ(Ask(id), expected) << "tool " << c.tool << " boolean " << id;
    }
    for (const char* w : {"NORTH", "SOUTH", "EAST", "WEST", "VQ1", "VQ4", "HQ1", "HQ3", "DOWN"}) {
      const bool expected = std::find(c.words.begin(), c.words.end(), w) != c.words.end();
      EXPECT_EQ(AskWord(440, w), expected) << "tool " << c.tool << " " << w;
    }
  }
  PostRun().lathePart = false;
}

}  // namespace

namespace {

// Constant surface speed is the lathe operation's own setting; boolean 476 asks for a turned
// utility operation inside the operation loop, so turned contours and utility operations that
// move no tool are not; tool side 0 goes with a plane that is not mirrored (outside the
// loop the plane is XY seen from +Z).
TEST_F(OpBooleans, SurfaceSpeedUtilityOperationsAndTheToolSidesPlane) {
  struct Case {
    trOpInfo info;
    bool css;
    bool utilityInLoop;
  };
  trOpInfo cssContour = Info(1, 0);
  cssContour.set(OpInfoLathe::kCSS, uint8_t(1));
  trOpInfo plainContour = Info(1, 0);
  plainContour.set(OpInfoLathe::kCSS, uint8_t(0));
  const Case cases[] = {
      {cssContour, true, false},
      {plainContour, false, false},
      // A turning utility operation that moves no tool is not turned by the post.
      {Info(1, 4), false, false},
      {Info(0, 1), false, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, c.info, 3);
    WriteOpPath(op, {Line(0, 1)});
    Working(op);
    EXPECT_EQ(Ask(17), c.css) << op;
    PostOpActive = true;
    EXPECT_EQ(Ask(476), c.utilityInLoop) << op;
    PostOpActive = false;
    EXPECT_FALSE(Ask(476)) << op;
    ++op;
  }
  ResetMachiningPlaneCache();
  for (uint8_t side : {0, 1, 2}) {
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCommon::kToolSide, side);
    MakeOp(op, info, 3);
    Working(op);
    EXPECT_EQ(Ask(240), side == 0) << int(side);
    ++op;
  }
}

// The machine rotation of the working operation turns its tool from +Z by the tilt about Y.
double gToolTilt = 0;
void TiltedRot(const OpInstID&, MachRot& r) {
  r.tool = 0;
  r.workpiece = 1;
  r.angles[0] = {0, gToolTilt, 0};
  r.angles[1] = {0, 0, 0};
  r.DropMatrices();
}
// Frame matrix 1 of a state is the turn about Y by its middle angle.
void TiltFrame(MachRot& r, int index, trMatrix& out) {
  GetIdentityMatrix(out);
  if (index != 1) return;
  const double d = M_PI / 180.0;
  RotationMatrix(out, {0, 1, 0}, std::sin(r.angles[0].y * d), std::cos(r.angles[0].y * d));
}

// Face, radial and other milling on a turning part: the three split the mill operations by the
// tool direction of the operation's machine rotation, inside the operation loop only.
TEST_F(OpBooleans, TurningPartMillOperationsByTheirMachineToolDirection) {
  const StepperServices saved = GetStepperServices();
  StepperServices s = saved;
  s.GetOpMachRot = &TiltedRot;
  s.MachRotUpdateMatrix = &TiltFrame;
  SetStepperServices(s);
  MakeOp(1, Info(0, 1), 3);
  WriteOpPath(1, {Line(0, 1)});
  Record(1).tool = 3;
  Working(1);
  PostOpActive = true;
  PostRun().lathePart = true;
  const struct {
    double tilt;
    bool lathePart, loop, radialOff;
    bool face, radial, other;
  } cases[] = {
      {0, true, true, false, true, false, false},
      {90, true, true, false, false, true, false},
      {-90, true, true, false, false, true, false},
      {36.87, true, true, false, false, false, true},
      {180, true, true, false, false, false, true},    // along -Z
      {1e-8, true, true, false, true, false, false},   // within the tolerance of +Z
      {90, true, true, true, false, false, true},      // the switch of 745 takes radial out
      {0, false, true, false, false, false, false},    // the part does not turn
      {36.87, false, true, false, false, false, false},
      {0, true, false, false, false, false, false},    // outside the operation loop
      {36.87, true, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    gToolTilt = c.tilt;
    PostRun().lathePart = c.lathePart;
    PostOpActive = c.loop;
    PostFlags().flag745 = c.radialOff;
    SCOPED_TRACE(testing::Message() << c.tilt << " part " << c.lathePart << " loop " << c.loop << " off " << c.radialOff);
    EXPECT_EQ(Ask(270), c.face);
    EXPECT_EQ(Ask(271), c.radial);
    EXPECT_EQ(Ask(272), c.other);
  }
  // A turned operation is none of the three, whatever its direction.
  MakeOp(2, Info(1, 1), 3);
  WriteOpPath(2, {Line(0, 1)});
  Record(2).tool = 3;
  Working(2);
  PostOpActive = true;
  PostRun().lathePart = true;
  PostFlags().flag745 = false;
  for (double tilt : {0.0, 90.0, 36.87}) {
    gToolTilt = tilt;
    EXPECT_FALSE(Ask(270) || Ask(271) || Ask(272)) << tilt;
    EXPECT_FALSE(IsLatheFaceMillOp(OpInstID{2, 1}) || IsLatheRadialMillOp(OpInstID{2, 1})) << tilt;
  }
  // Without a tool in the post record the loop's gate fails, though the part tests still hold.
  Working(1);
  Record(1).tool = 0;
  gToolTilt = 0;
  EXPECT_TRUE(IsLatheFaceMillOp(OpInstID{1, 1}));
  EXPECT_FALSE(Ask(270));
  PostOpActive = false;
  PostRun().lathePart = false;
  SetStepperServices(saved);
}

// A mill operation the post repeats itself: not walked hole by hole, not a five-axis drill.
TEST_F(OpBooleans, MillOperationsNotDrilledHoleByHole) {
  MakeOp(1, Info(0, 1), 3);   // contour
  MakeOp(2, Drill(0, 0.0), 3);
  MakeOp(3, Info(1, 0), 3);   // turned contour
  MakeOp(4, Info(0, 2), 3);   // pocket
  const struct { int16_t op; bool holds; } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {0, false}};
  for (const auto& c : cases) {
    Working(c.op);
    EXPECT_EQ(Ask(21), c.holds) << c.op;
  }
}

// A turned rough operation with its rough records flagged.
TEST_F(OpBooleans, LatheRoughFlagNeedsATurnedRoughOperation) {
  auto rough = [](int32_t kind, uint8_t flag) {
    trOpInfo info = Info(1, kind);
    info.set(OpInfoLathe::kRoughFlag, flag);
    return info;
  };
  const struct {
    trOpInfo info;
    int16_t tool;
    int32_t status;
    bool holds;
  } cases[] = {
      {rough(1, 1), 3, 2, true},
      {rough(1, 0), 3, 2, false},
      {rough(0, 1), 3, 2, false},  // a contour, not a rough operation
      {rough(1, 1), 0, 2, false},  // no tool: not turned
      {rough(1, 1), 3, 0, false},  // switched off: not turned
  };
  int16_t op = 1;
  for (const auto& c : cases) {
    MakeOp(op, c.info, c.tool, -1, 0, c.status);
    WriteOpPath(op, {Line(0, 1)});
    Working(op);
    EXPECT_EQ(Ask(499), c.holds) << op;
    ++op;
  }
  trOpInfo mill = Info(0, 1);
  mill.set(OpInfoLathe::kRoughFlag, uint8_t(1));
  MakeOp(op, mill, 3);
  WriteOpPath(op, {Line(0, 1)});
  Working(op);
  EXPECT_FALSE(Ask(499));
}

}  // namespace
