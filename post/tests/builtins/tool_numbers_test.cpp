// The tool numbers of a post program over tools of the part's tool store: the number the machine
// knows a tool by, its turret group and positions, the next tool change and the flow's turret
// tool, the length-offset numbers, and the geometry of mill and lathe tools in output units.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "post/builtins/code_output.h"
#include "post/builtins/tool_numbers.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_order.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "post/builtins/builtin_table.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/part/tool_table.h"

namespace {

using namespace op_program_test;
using namespace QVTools;

class ToolNumbers : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    InstallToolTableServices();
    RegisterToolKinds();
    ResetToolTable();
    ClearPartTools();
    savedInches_ = PartUnitsInches();
    SetPartUnits(true);  // the tools below are measured in inches, as the part
    PostRun().unitFactor = 1.0;
  }
  void TearDown() override {
    ClearPartTools();
    ResetToolTable();
    PostRun().unitFactor = 1.0;
    SetPartUnits(savedInches_);
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    OpProgram::TearDown();
  }
  // A tool of a type in the part's list (status 2).
  template <typename T = QV_MarskTool>
  static T* Tool(int32_t n, int32_t type) {
    EXPECT_EQ(CreateMarskTool(n, ToolType(type), "", nullptr), 0) << type;
    SetToolStatus(n, 2);
    return dynamic_cast<T*>(GetTool(n));
  }
  // Operation op (a contour) posted with tool `tool` and length offset `offset`.
  static trPostOperation& PostedWith(int16_t op, int32_t tool, int32_t offset = 0) {
    Contour(op, false, 0, 0);
    trPostOperation& r = *PostOpRecords()[OpInstID{op, 1}]->postOp;
    r.tool = static_cast<int16_t>(tool);
    r.tlOffset = offset;
    r.flow = 1;
    return r;
  }
  // The line a program writes, or its post error.
  std::string Line(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    records.push_back(Cmd(kEOL));
    const auto lines = RunProgram(std::move(records), std::move(literals));
    return lines.empty() ? std::string() : lines.front();
  }

  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  bool savedInches_ = true;
};

TEST_F(ToolNumbers, TheMachinesToolNumberIsTheIdOfAnAutomaticChangeTool) {
  Tool(3, 1);
  QV_MarskTool* atc = Tool(4, 1);
  atc->SetUseID(true);
  atc->SetID(104);
  PostedWith(1, 3);
  PostedWith(2, 4);
  PostedWith(3, 0);
  PostOpActive = true;
  struct Case {
    int16_t op;
    double n107, n336;
  };
  for (const Case& c : {Case{1, 3, 3}, Case{2, 104, 4}, Case{3, -1, 0}}) {
    Posting(c.op, 0, c.op);
    EXPECT_EQ(NumberValue(107), c.n107) << c.op;
    EXPECT_EQ(NumberValue(366), c.n107) << c.op;
    EXPECT_EQ(NumberValue(2), c.n107) << c.op;
    EXPECT_EQ(NumberValue(336), c.n336) << c.op;
  }
  // Number 2 needs the operation loop; 107 does not.
  PostOpActive = false;
  Posting(2, 0, 2);
  EXPECT_EQ(Line({Num(2)}), "error: Invalid use of a tool command before the operation loop.");
  EXPECT_EQ(NumberValue(107), 104);
  // An operation without a post record.
  Posting(9, 0, 9);
  EXPECT_EQ(Line({Num(107)}), "error: Invalid Post Op");
}

TEST_F(ToolNumbers, TurretGroupPositionAndSubPosition) {
  QV_MarskTool* t = Tool(3, 1);
  SetToolTG(3, 2);
  t->SetTGPos(7);
  t->SetSubPos(1.5);
  PostedWith(1, 3);
  PostedWith(2, 0);
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(320), 2);
  EXPECT_EQ(NumberValue(319), 7);
  EXPECT_EQ(NumberValue(405), 1.5);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(320), 0);
  EXPECT_EQ(NumberValue(319), 0);
  EXPECT_EQ(NumberValue(405), 0);
  EXPECT_EQ(NumberValue(404), 0);
}

TEST_F(ToolNumbers, ToolPositionFollowsThePostsSwitchAndRefusesNoToolOnAnUpgradedPost) {
  QV_MarskTool* t = Tool(3, 1);
  t->SetTGPos(5);
  PostedWith(1, 3);
  PostedWith(2, 0);
  // The switch clear: 1 for every tool, and for no tool.
  for (int16_t op : {int16_t(1), int16_t(2)}) {
    Posting(op, 0, op);
    EXPECT_EQ(NumberValue(306), 1) << op;
  }
  def_->formInfo.useToolPostion = true;
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(306), 5);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(306), -32768);
  def_->wasPSTUPgrade = true;
  EXPECT_EQ(Line({Num(306)}), "error: Invalid tool used while getting the tool position.");
}

TEST_F(ToolNumbers, ToolGroupOfANonToolOperation) {
  Tool(3, 1);
  PostedWith(1, 3).turretGroup = 2;
  PostedWith(2, 0).turretGroup = 0;
  PostOpActive = true;
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(302), 2);
  Posting(2, 0, 2);
  EXPECT_EQ(Line({Num(302)}), "error: Toolgroup called on a non tool op.");
  def_->formInfo.oldStyleMillOpXZPlane = true;
  EXPECT_EQ(NumberValue(302), -1);
}

TEST_F(ToolNumbers, OffsetNumbersAreRememberedForTheOffsetTest) {
  Tool(3, 1);
  Tool(5, 1)->SetLenOffset(-4);
  PostedWith(1, 3, 23);
  PostedWith(2, 5, 6);
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(12), 23);
  EXPECT_EQ(CodeState().LastToolOffset, 23);
  EXPECT_EQ(NumberValue(69), 3);
  EXPECT_EQ(NumberValue(378), 23);
  EXPECT_EQ(Answer(197), "false");  // the offset just written is the record's
  // The tool's own length offset for a mill tool; a negative one counts as 0.
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(413), 0);
  GetTool(5)->SetLenOffset(8);
  EXPECT_EQ(NumberValue(413), 8);
  // Tool numbers above 20 drop by 20.
  PostedWith(3, 27);
  Posting(3, 0, 3);
  EXPECT_EQ(NumberValue(67), 7);
}

TEST_F(ToolNumbers, MillToolGeometryInOutputUnits) {
  auto* m = Tool<QV_MillTool>(3, 1);
  ASSERT_NE(m, nullptr);
  m->SetRad(5);
  m->SetLen(40);
  m->SetNumFlutes(4);
  PostedWith(1, 3);
  Posting(1, 0, 1);
  PostOpActive = true;
  for (double units : {1.0, 25.4}) {
    PostRun().unitFactor = units;
    EXPECT_DOUBLE_EQ(NumberValue(109), 10 * units) << units;
    EXPECT_DOUBLE_EQ(NumberValue(349), 5 * units) << units;
    EXPECT_DOUBLE_EQ(NumberValue(108), 40 * units) << units;
    EXPECT_DOUBLE_EQ(NumberValue(111), 40) << units;  // part units
    EXPECT_DOUBLE_EQ(NumberValue(350), 0) << units;   // no lathe width, and no error
    EXPECT_DOUBLE_EQ(NumberValue(352), 0) << units;
  }
  EXPECT_EQ(NumberValue(414), 4);
  // Without a tool: flutes 1, sizes 0.
  PostedWith(2, 0);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(414), 1);
  EXPECT_EQ(NumberValue(109), 0);
  EXPECT_EQ(NumberValue(108), 0);
}

// The tool offset (461 to 463): the tool's stored preset point, the preset itself when it is
// the full length and the gauge point otherwise, in part units and then output units. A tool
// measured in millimetres in an inch part reads its point divided by 25.4; no tool reads 0.
TEST_F(ToolNumbers, ToolOffsetIsThePresetOrGaugePointInOutputUnits) {
  struct Case {
    qv_teToolUnits units;
    bool full;
    double preset[3];
    double outputUnits;
    double x, y, z;
  };
  const Case cases[] = {
      {kToolInch, false, {1, 2, 3}, 1.0, 1, 2, 3},
      {kToolInch, true, {1, 2, 3}, 1.0, 1, 2, 3},
      {kToolInch, false, {1, -2, 0.5}, 25.4, 25.4, -50.8, 12.7},
      {kToolMM, false, {25.4, 0, 50.8}, 1.0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " full " << c.full << " output " << c.outputUnits);
    auto* m = Tool<QV_MillTool>(3, 1);
    ASSERT_NE(m, nullptr);
    m->SetUnits(c.units);
    m->SetPresetPt(c.preset);
    m->SetUsePresetAsFull(c.full);
    PostedWith(1, 3);
    Posting(1, 0, 1);
    PostOpActive = true;
    PostRun().unitFactor = c.outputUnits;
    EXPECT_NEAR(NumberValue(461), c.x, 1e-12);
    EXPECT_NEAR(NumberValue(462), c.y, 1e-12);
    EXPECT_NEAR(NumberValue(463), c.z, 1e-12);
    ClearPartTools();
    ResetToolTable();
  }
  PostRun().unitFactor = 1.0;
  PostedWith(2, 0);
  Posting(2, 0, 2);
  for (int32_t id : {461, 462, 463}) EXPECT_EQ(NumberValue(id), 0) << id;
}

TEST_F(ToolNumbers, LatheToolSizesAndWidthsByKind) {
  auto* groove = Tool<QV_GrooveLT>(5, 210);
  groove->SetTipWidth(0.125);
  groove->SetTipOffset(0.02);
  groove->SetTipRad(0.01);
  auto* cutoff = Tool<QV_CutOffLT>(6, 211);
  cutoff->SetSize(0.75);
  auto* thread = Tool<QV_ThreadNLT>(7, 212);
  thread->SetWidth(0.3);
  auto* util = Tool<QV_UtilLT>(8, 217);
  util->SetSize(0.5);
  struct Case {
    int32_t tool;
    double w350, w428, d109, r349;
  };
  const Case cases[] = {
      {5, 0.145, 0.125, 0.02, 0.01},
      {6, 0.75, 0.75, 2 * cutoff->GetTipRad(true), cutoff->GetTipRad(true)},
      {7, 0.3, 0.0, 2 * thread->GetTipRad(true), thread->GetTipRad(true)},
      // The centre form: its size is a diameter.
      {8, 0.0, 0.0, 0.5, 0.25},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    PostedWith(op, c.tool);
    Posting(op, 0, op);
    EXPECT_NEAR(NumberValue(350), c.w350, 1e-12) << c.tool;
    EXPECT_NEAR(NumberValue(352), c.w350, 1e-12) << c.tool;
    EXPECT_NEAR(NumberValue(428), c.w428, 1e-12) << c.tool;
    EXPECT_NEAR(NumberValue(427), c.w428, 1e-12) << c.tool;
    EXPECT_NEAR(NumberValue(109), c.d109, 1e-12) << c.tool;
    EXPECT_NEAR(NumberValue(349), c.r349, 1e-12) << c.tool;
    EXPECT_EQ(NumberValue(414), 1) << c.tool;
    ++op;
  }
}

// The centre-form lathe tool is the utility lathe tool; a mill tool is neither form.
TEST_F(ToolNumbers, CentreFormBooleansTellTheUtilityLatheTool) {
  Tool<QV_GrooveLT>(5, 210);
  Tool<QV_UtilLT>(8, 217);
  Tool<QV_MillTool>(3, 1);
  struct Case {
    int32_t tool;
    bool notCentre, centre;
  };
  const Case cases[] = {{5, true, false}, {8, false, true}, {3, false, false}, {0, false, false}};
  int16_t op = 1;
  for (const Case& c : cases) {
    PostedWith(op, c.tool);
    Posting(op, 0, op);
    EXPECT_EQ(BooleanBuiltin(362)(), c.notCentre) << c.tool;
    EXPECT_EQ(BooleanBuiltin(363)(), c.centre) << c.tool;
    ++op;
  }
}

TEST_F(ToolNumbers, PointLengthOfADrill) {
  auto* drill = Tool<QV_Drill>(9, 6);
  drill->SetRad(0.25);
  drill->SetTipAngle(90);
  // A 90-degree point: as long as the radius.
  EXPECT_NEAR(GetToolPointLength(9), 0.25, 1e-12);
  drill->SetTipAngle(118);
  EXPECT_NEAR(GetToolPointLength(9), 0.25 / std::tan(59 * PI / 180), 1e-12);
  // A flat end mill has a point angle of 180: no point.
  Tool<QV_MillTool>(3, 1)->SetRad(0.5);
  EXPECT_EQ(GetToolPointLength(3), 0.0);
  EXPECT_EQ(GetToolPointLength(0), 0.0);
}

// The geometry numbers written into the NC line in the post's default number format: a mill
// tool of radius 5 and length 40, then a grooving tool 0.125 wide with a tip offset of 0.02, in
// millimetre output of the inch part.
TEST_F(ToolNumbers, GeometryNumbersOfAMillAndALatheToolAsWritten) {
  auto* m = Tool<QV_MillTool>(3, 1);
  m->SetRad(5);
  m->SetLen(40);
  auto* groove = Tool<QV_GrooveLT>(5, 210);
  groove->SetTipWidth(0.125);
  groove->SetTipOffset(0.02);
  groove->SetTipRad(0.01);
  PostedWith(1, 3);
  PostedWith(2, 5);
  PostRun().unitFactor = 25.4;
  const std::vector<std::string> literals = {" D", " R", " L", " W", " V"};
  const std::vector<ProgCommand> line = {Lit(1), Num(109), Lit(2), Num(349), Lit(3), Num(108), Lit(4), Num(350), Lit(5), Num(428)};
  Posting(1, 0, 1);
  EXPECT_EQ(Line(line, literals), " D254. R127. L1016. W. V.");
  Posting(2, 0, 2);
  EXPECT_EQ(Line(line, literals), " D.508 R.254 L. W3.683 V3.175");
}

// The insert's angles: an 80-degree diamond set at insert angle 95 has a tip half angle of 40, so
// its insert edge angle is 55 and its front angle 90 - 95 - 40; a grooving tool has insert angles
// only when its holder clamps as kind 4, and then its edge angle is the insert angle itself.
TEST_F(ToolNumbers, LatheInsertAnglesOfADiamondAndAGroovingTool) {
  auto* diamond = Tool<QV_LatheTool>(5, 200);
  ASSERT_NE(diamond, nullptr);
  diamond->SetInsertAngle(95);
  ASSERT_EQ(diamond->GetInsertAngle(), 95);
  ASSERT_EQ(diamond->GetTipHalfAngle(), 40);
  auto* groove = Tool<QV_GrooveLT>(6, 210);
  groove->SetInsertAngle(10);
  Tool<QV_MillTool>(3, 1);
  struct Case {
    int32_t tool;
    double insert, front;
  };
  const Case cases[] = {{5, 55, -45}, {6, 0, 0}, {3, 0, 0}};
  int16_t op = 1;
  for (const Case& c : cases) {
    PostedWith(op, c.tool);
    Posting(op, 0, op);
    EXPECT_NEAR(NumberValue(485), c.insert, 1e-9) << c.tool;
    EXPECT_NEAR(LatheInsertFrontAngle(c.tool), c.front, 1e-9) << c.tool;
    ++op;
  }
  groove->SetHolderType(4);
  EXPECT_NEAR(LatheInsertAngle(6), groove->GetInsertAngle(), 1e-9);
  EXPECT_NEAR(LatheInsertFrontAngle(6), 90 - groove->GetInsertAngle() - 2 * groove->GetTipHalfAngle(), 1e-9);
  // Number 486 answers only for tools that are not lathe tools other than centre forms.
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(486), 0);
}

// Number 457: the direction an orientation code names, as atan2 in degrees (code 0 points +Y, 2
// -Y, 4 and 7 +X, 5 and 6 -X); in an operation it is taken in the record's work piece, outside
// one in work piece 1. Work piece 2 below exchanges X and Y (a symmetric matrix, so the result
// does not hang on how the matrix is applied).
TEST_F(ToolNumbers, LatheToolOrientationAngleByCodeAndWorkPiece) {
  auto* lathe = Tool<QV_LatheTool>(5, 200);
  ASSERT_NE(lathe, nullptr);
  Tool<QV_MillTool>(3, 1);
  const double expected[8] = {90, 90, -90, -90, 0, 180, 180, 0};
  PostedWith(1, 5);
  Posting(1, 0, 1);
  for (int32_t code = 0; code < 8; ++code) {
    lathe->SetOrientation(code);
    ASSERT_EQ(lathe->GetOrientation(), code);
    EXPECT_NEAR(NumberValue(457), expected[code], 1e-12) << code;
    EXPECT_NEAR(LatheToolVectorAngle(5, 2, 0, true), -expected[code], 1e-12) << code;
  }
  // Only the orientation vector is known.
  EXPECT_EQ(LatheToolVectorAngle(5, 1, 0), 0.0);

  const ToolPlacementHooks savedPlacement = GetToolPlacementHooks();
  ToolPlacementHooks swapXY = savedPlacement;
  swapXY.positionInWP = [](int32_t, int32_t wp, trMatrix& out) {
    if (wp != 2) return;
    out.m[0][0] = 0, out.m[0][1] = 1, out.m[1][0] = 1, out.m[1][1] = 0;
  };
  SetToolPlacementHooks(swapXY);
  lathe->SetOrientation(4);
  PostOpRecords()[OpInstID{1, 1}]->postOp->workpiece = 2;
  const bool savedActive = PostOpActive;
  PostOpActive = true;
  EXPECT_NEAR(NumberValue(457), 90, 1e-12);
  PostOpActive = false;
  EXPECT_NEAR(NumberValue(457), 0, 1e-12);
  PostOpActive = savedActive;
  SetToolPlacementHooks(savedPlacement);

  // A mill tool gives 0, a tool number below 0 gives -1.
  PostedWith(2, 3);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(457), 0);
  PostedWith(3, -1);
  Posting(3, 0, 3);
  EXPECT_EQ(NumberValue(457), -1);
}

}  // namespace
