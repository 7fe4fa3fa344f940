// Booleans about the move the post is about to write (the coordinates it changes, its arc
// sense), about the machine axes of the interpolation set at the current state (named by an
// AXIS MOVE, moving, at zero, present), and about the working operation's custom data, values
// and variables, each asked by a post program.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/part_io.h"
#include "document/part_options.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/stored_path.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/feature_axis_booleans.h"
#include "post/builtins/home_booleans.h"
#include "post/output/axis_value_queries.h"
#include "post/output/plane_state.h"
#include "post/output/state_hooks.h"
#include "post/run/named_functions.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "post/tests/output/output_fixture.h"
#include "services/custom_op_registries.h"

namespace {

using namespace op_program_test;

CFeature Move(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A half circle about (2, 0.5) from (2, 0) to (2, 1): its ends agree in X, yet it moves in X.
CFeature HalfCircle(int32_t direction) {
  CFeature f = Move(kFeatCircle, {2, 0, 0}, {2, 1, 0});
  auto& c = f.u.std_feat.feat_type.acircle;
  c.radius = 0.5;
  c.centre[0] = 2;
  c.centre[1] = 0.5;
  c.centre[2] = 0;
  c.direction = direction;
  return f;
}

class FeatureBooleans : public OpProgram {
 protected:
  void TearDown() override {
    PlaneState().legacyArcReversal[0] = false;
    OpProgram::TearDown();
  }
  // The feature loop stands on the move.
  static void At(const CFeature& f) {
    PostOpActive = true;
    PostLoopKind = 6;
    AxisStateRecord rec;
    rec.feat.feature = f;
    SetStepState(17, rec);
  }
  // The answer of a boolean that reads literals.
  std::string AnswerWith(int32_t id, std::vector<std::string> literals) {
    std::vector<ProgCommand> records = {Cmd(kIf), Bool(id)};
    for (size_t i = 0; i < literals.size(); ++i) records.push_back(Lit(int32_t(i + 1)));
    records.push_back(Lit(int32_t(literals.size() + 1)));
    records.push_back(Cmd(kEndIf));
    records.push_back(Cmd(kEOL));
    literals.push_back("yes");
    const auto lines = RunProgram(records, literals);
    if (lines.empty()) return "false";
    return lines.front() == "YES" ? "true" : lines.front();
  }
};

// 327 moves only in Z, 333 only in X or Y, 332 a cutting line, arc or spline in both; 434 to
// 436 move along one coordinate alone.
TEST_F(FeatureBooleans, TheCoordinatesAMoveChanges) {
  struct Case {
    const char* what;
    CFeature f;
    const char* zOnly;   // 327
    const char* planar;  // 333
    const char* xyz;     // 332
    const char* onlyX;   // 434
    const char* onlyY;   // 435
    const char* onlyZ;   // 436
  };
  CFeature marker;
  MakeMarkerFeature("MRK.PI.Toolpath End", marker);
  const Case cases[] = {
      {"line in X", Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), "false", "true", "false", "true", "false", "false"},
      {"line in Y", Move(kFeatLine, {0, 0, 0}, {0, -2, 0}), "false", "true", "false", "false", "true", "false"},
      {"plunge", Move(kFeatLine, {0, 0, 0}, {0, 0, -1}), "true", "false", "false", "false", "false", "true"},
      {"ramp", Move(kFeatLine, {0, 0, 0}, {1, 1, -1}), "false", "false", "true", "false", "false", "false"},
      // A rapid has a move class, but is no cutting move for 332.
      {"rapid ramp", Move(kFeatRapid, {0, 0, 0}, {1, 1, -1}), "false", "false", "false", "false", "false", "false"},
      {"rapid up", Move(kFeatRapid, {0, 0, 0}, {0, 0, 1}), "true", "false", "false", "false", "false", "true"},
      {"half circle", HalfCircle(1), "false", "true", "false", "false", "false", "false"},
      // Ends closer than the geometric tolerance: no move at all.
      {"standing", Move(kFeatLine, {1, 1, 1}, {1.00001, 1, 1}), "false", "false", "false", "false", "false", "false"},
      {"marker", marker, "false", "false", "false", "false", "false", "false"},
  };
  for (const Case& c : cases) {
    At(c.f);
    EXPECT_EQ(Answer(327), c.zOnly) << c.what;
    EXPECT_EQ(Answer(333), c.planar) << c.what;
    EXPECT_EQ(Answer(332), c.xyz) << c.what;
    EXPECT_EQ(Answer(434), c.onlyX) << c.what;
    EXPECT_EQ(Answer(435), c.onlyY) << c.what;
    EXPECT_EQ(Answer(436), c.onlyZ) << c.what;
  }
}

// 365 follows the arc's sense and flips with the plane's reversal switch; 366 is its negation.
TEST_F(FeatureBooleans, ArcDirectionAgainstTheReversal) {
  std::string answer[2][2];
  for (int32_t dir = 0; dir < 2; ++dir)
    for (int32_t reversed = 0; reversed < 2; ++reversed) {
      PlaneState().legacyArcReversal[0] = reversed != 0;
      At(HalfCircle(dir));
      PostOpActive = false;  // the plane's own reversal alone
      answer[dir][reversed] = Answer(365);
      EXPECT_NE(Answer(366), answer[dir][reversed]) << dir << reversed;
    }
  EXPECT_NE(answer[0][0], answer[1][0]);
  EXPECT_NE(answer[0][0], answer[0][1]);
  EXPECT_EQ(answer[0][0], answer[1][1]);
}

TEST_F(FeatureBooleans, LiteralsThatReadAsNumbers) {
  struct Case {
    const char* text;
    const char* number;  // 157
    const char* below0;  // 273: the value 0 is above it
  };
  const Case cases[] = {{"12.5", "true", "false"}, {" -3 ", "true", "true"}, {"1e3", "true", "false"},
                        {"-0.5x", "false", "false"}, {"", "false", "false"}, {"abc", "false", "false"}};
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerWith(157, {c.text}), c.number) << c.text;
    EXPECT_EQ(AnswerWith(273, {c.text}), c.below0) << c.text;
  }
  // 281 and 282 read their literal and are false.
  EXPECT_EQ(AnswerWith(281, {"1"}), "false");
  EXPECT_EQ(AnswerWith(282, {"anything"}), "false");
}

bool gPluginAsked = false;
bool PluginAnswer(const char* name) {
  gPluginAsked = true;
  return std::strcmp(name, "PROBEOK") == 0;
}

// 371 calls the plug-in boolean registered under the upper-cased name with that name.
TEST_F(FeatureBooleans, PlugInBooleans) {
  struct Forget {
    ~Forget() { ClearNamedPostFunctions(); }
  } forget;
  ASSERT_TRUE(AddPostBooleanFunction("ProbeOK", &PluginAnswer));
  ASSERT_TRUE(AddPostBooleanFunction("PROBEBAD", &PluginAnswer));
  EXPECT_EQ(AnswerWith(371, {"probeok"}), "true");
  gPluginAsked = false;
  EXPECT_EQ(AnswerWith(371, {"ProbeBad"}), "false");
  EXPECT_TRUE(gPluginAsked);
  EXPECT_EQ(AnswerWith(371, {"Nobody"}), "false");
}

// Custom names and custom data of the working operation.
TEST_F(FeatureBooleans, CustomDataOfTheWorkingOperation) {
  struct Forget {
    ~Forget() { CustomDataDescriptors::ClearAll(); }
  } forget;
  const char* names[] = {"Depth", "Count", "Small", "Label"};
  const int32_t types[] = {1, 2, 2, 3}, offsets[] = {0, 8, 12, 14}, lengths[] = {8, 4, 2, 6};
  ASSERT_TRUE(CustomDataDescriptors::Set("Probe", 4, names, types, offsets, lengths));
  Contour(1, false, 0, 0);
  SetOpCustomName(1, "Probe");
  uint8_t block[20] = {};
  const double depth = 0.25;
  const int32_t count = 7;
  std::memcpy(block, &depth, 8);
  std::memcpy(block + 8, &count, 4);
  std::memcpy(block + 14, "Deep", 5);
  SetOpCustomData(1, 20, block);
  Contour(2, false, 0, 0);
  SetOpCustomName(2, "marsk_groove_7475");
  Posting(1, 0, 1);
  struct Case {
    int32_t id;
    std::vector<std::string> literals;
    const char* holds;
  };
  const Case cases[] = {
      {279, {"Depth"}, "true"},         {279, {"Missing"}, "false"},
      {278, {"Depth"}, "true"},         {278, {"Count"}, "true"},
      {278, {"Small"}, "false"},        {278, {"Missing"}, "false"},
      {423, {"Count", "7"}, "true"},    {423, {"Count", "8"}, "false"},
      {423, {"Depth", "0.250000"}, "true"}, {423, {"Label", "DEEP"}, "true"},
      {423, {"Missing", ""}, "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerWith(c.id, c.literals), c.holds) << c.id << " " << c.literals[0];
  // 182: the custom name of the groove operation, in any letter case.
  EXPECT_EQ(Answer(182), "false");
  Posting(2, 1, 2);
  EXPECT_EQ(Answer(182), "true");
  EXPECT_EQ(AnswerWith(279, {"Depth"}), "false");
}

// 531: the working operation's custom flags "AtHome", "StartOffPart" or "EndOffPart"; 532 also
// asks for a tool. 464: a custom operation type named for spinning-tool milling.
TEST_F(FeatureBooleans, CustomFlagsAndTypeNames) {
  struct Forget {
    ~Forget() { CustomDataDescriptors::ClearAll(); }
  } forget;
  const char* names[] = {"AtHome", "StartOffPart", "EndOffPart", "Depth"};
  const int32_t types[] = {4, 4, 4, 1}, offsets[] = {0, 1, 2, 8}, lengths[] = {1, 1, 1, 8};
  for (const char* type : {"Utility", "x_spinning_mill_y"})
    ASSERT_TRUE(CustomDataDescriptors::Set(type, 4, names, types, offsets, lengths));
  struct Case {
    const char* type;
    int32_t flag;  // the byte set: -1 none, 3 the real "Depth"
    int16_t tool;
    const char* offPart;  // 531
    const char* withTool; // 532
    const char* spinning; // 464
  };
  const Case cases[] = {
      {"Utility", 0, 3, "true", "true", "false"},           {"Utility", 1, 3, "true", "true", "false"},
      {"Utility", 2, 0, "true", "false", "false"},          {"Utility", -1, 3, "false", "false", "false"},
      {"Utility", 3, 3, "false", "false", "false"},         {"x_spinning_mill_y", -1, 3, "false", "false", "true"},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    Contour(op, false, 0, 0);
    FindPostOpRecord(OpInstID{op, 1})->tool = c.tool;
    SetOpCustomName(op, c.type);
    uint8_t block[16] = {};
    if (c.flag >= 0 && c.flag < 3) block[c.flag] = 1;
    if (c.flag == 3) block[8] = 1;  // a real field, not a flag
    SetOpCustomData(op, 16, block);
    Posting(op, 0, op);
    EXPECT_EQ(Answer(531), c.offPart) << c.type << " " << c.flag;
    EXPECT_EQ(Answer(532), c.withTool) << c.type << " " << c.flag;
    EXPECT_EQ(Answer(464), c.spinning) << c.type;
    ++op;
  }
}

// 102: nothing has been added to the line being built.
TEST_F(FeatureBooleans, PendingLineText) {
  EXPECT_EQ(RunProgram({Cmd(kIf), Bool(102), Lit(1), Cmd(kEndIf), Cmd(kEOL)}, {"yes"}),
            std::vector<std::string>{"YES"});
  EXPECT_EQ(RunProgram({Lit(2), Cmd(kIf), Bool(102), Lit(1), Cmd(kEndIf), Cmd(kEOL)}, {"yes", "G1"}),
            std::vector<std::string>{"G1"});
}

// 431 compares the work pieces of the working operation and the one before it.
TEST_F(FeatureBooleans, WorkPieceChanges) {
  Contour(1, false, 0, 0);
  Contour(2, false, 0, 0);
  Contour(3, false, 0, 0);
  FindPostOpRecord(OpInstID{1, 1})->workpiece = 1;
  FindPostOpRecord(OpInstID{2, 1})->workpiece = 1;
  FindPostOpRecord(OpInstID{3, 1})->workpiece = 2;
  Posting(1, 0, 1);
  EXPECT_EQ(Answer(431), "true");  // nothing before it
  Posting(2, 1, 2);
  EXPECT_EQ(Answer(431), "false");
  Posting(3, 2, 3);
  EXPECT_EQ(Answer(431), "true");
}

// 479 and 480: a flag or a number of the running segment, named in any letter case.
TEST_F(FeatureBooleans, VariablesOfTheRunningSegment) {
  struct Case {
    int32_t id;
    const char* name;
    const char* holds;
  };
  const Case cases[] = {{479, "on", "true"},   {479, "off", "false"}, {479, "none", "false"},
                        {480, "five", "true"}, {480, "zero", "false"}, {480, "none", "false"}};
  for (const Case& c : cases) {
    std::vector<ProgCommand> records = {Cmd(kIf), Bool(c.id), Lit(1), Lit(2), Cmd(kEndIf), Cmd(kEOL)};
    Reopen();
    def_->code.clear();
    def_->code[0] = Korvanex::PostEngine::ProgSub{0, "Root", 0, {}, records};
    def_->literals = {c.name, "yes"};
    StartRootSegment();
    GetCurFrame()->localFlags["ON"] = true;
    GetCurFrame()->localFlags["OFF"] = false;
    GetCurFrame()->localVariables["FIVE"] = 5;
    GetCurFrame()->localVariables["ZERO"] = 0;
    bPostDone = false;
    for (int32_t steps = 0; !bPostDone && steps < 50; ++steps) ProcessFile();
    const auto lines = PostFiles().Lines();
    EXPECT_EQ(!lines.empty() && lines.front() == "YES" ? "true" : "false", std::string(c.holds)) << c.id << c.name;
  }
}

TEST_F(FeatureBooleans, PartOptionAndToolAxis) {
  // The option is the open part's.
  rPart.open = 1;
  SetHaasLocalCP1Ex(true);
  EXPECT_EQ(Answer(357), "true");
  SetHaasLocalCP1Ex(false);
  EXPECT_EQ(Answer(357), "false");
  rPart.open = 0;
  // Outside the operation loop every operation's tool stands along +Z.
  Contour(1, false, 0, 0);
  Posting(1, 0, 1);
  EXPECT_EQ(Answer(539), "true");
}

// 416: a DWELL at the bottom of a hole of the hole loop, when the loop operation dwells.
TEST_F(FeatureBooleans, DwellAtTheBottomOfAHole) {
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
  drill.set(OpInfoDrill::kDwell, 0.5);
  MakeOp(1, drill, 3);
  drill.set(OpInfoDrill::kDwell, 0.0);
  MakeOp(2, drill, 3);
  struct Case {
    int16_t op;
    int32_t loop;
    int32_t type;
    int32_t field5;
    const char* holds;
  };
  const Case cases[] = {
      {1, 7, kFeatDwell, 12, "true"},
      {1, 6, kFeatDwell, 12, "false"},   // the path loop
      {2, 7, kFeatDwell, 12, "false"},   // the operation does not dwell
      {1, 7, kFeatLine, 12, "false"},
      {1, 7, kFeatDwell, 13, "false"},   // bit 1 set
      {1, 7, kFeatDwell, 4, "false"},    // bit 8 clear
  };
  for (const Case& c : cases) {
    Posting(c.op, 0, c.op);
    CFeature f = Move(c.type, {0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(f.set_nibble(5, c.field5, true));
    At(f);
    PostLoopKind = c.loop;
    EXPECT_EQ(Direct(416), c.holds) << c.op << " " << c.loop << " " << c.type << " " << c.field5;
  }
}

bool gTap = false, gRigid = false;

// 293: a tapping cycle (boolean 15) that is not a rigid tap (232); both stood in for by rows of
// the test, put back afterwards.
TEST_F(FeatureBooleans, TappingThatIsNotRigid) {
  const BuiltinBooleanFn saved15 = BooleanBuiltin(15), saved232 = BooleanBuiltin(232);
  struct Restore {
    BuiltinBooleanFn a, b;
    ~Restore() {
      SetBooleanBuiltin(15, a);
      SetBooleanBuiltin(232, b);
    }
  } restore{saved15, saved232};
  SetBooleanBuiltin(15, [] { return gTap; });
  SetBooleanBuiltin(232, [] { return gRigid; });
  const bool cases[][3] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    gTap = c[0];
    gRigid = c[1];
    EXPECT_EQ(Answer(293), c[2] ? "true" : "false") << c[0] << c[1];
  }
}

// 445: the post operation's toolpath carries tool-axis elements.
TEST_F(FeatureBooleans, ToolAxisElementsInThePostOperationsPath) {
  for (int16_t op : {1, 2}) {
    Contour(op, false, 0, 0);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    path.append(Move(op == 1 ? kFeatLineIJK : kFeatLine, {0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(path.close());
  }
  Posting(1, 0, 1);
  PostOpActive = true;
  EXPECT_EQ(Answer(445), "true");
  Posting(2, 1, 2);
  EXPECT_EQ(Answer(445), "false");
}

// 143: a line must be long enough to reach the feed at the control's acceleration and to
// outlast its block time; a failing line writes why and the feed that would pass. The figures
// come from commands 331 (acceleration), 253 and 309 (line block times without and with
// compensation).
TEST_F(FeatureBooleans, FastTangentLineCheck) {
  def_->formInfo.feedrateOptions.FLab = "F";
  def_->formats["F"].inch = Korvanex::PostEngine::CompileFormat("####0.0");
  def_->formats["F"].metric = def_->formats["F"].inch;
  Contour(1, false, 0, 0);
  Contour(2, true, 0, 4);
  struct Case {
    int16_t op;  // 2 cuts with compensation
    double length;
    double feed;
    std::vector<std::string> lines;
  };
  // Acceleration 5, block times 6 ms and, with compensation, 30 ms. At feed 100 a line must be
  // at least 100 * 100 * 5e-6 = 0.05 long to start and 6 * 100 / 60000 = 0.01 (0.05 with
  // compensation) to outlast the block.
  const Case cases[] = {
      {1, 1.0, 100, {"YES"}},
      {1, 0.04, 100,
       {"(** The next feature, # 8, is a line that is too short to start fast tangent milling.)",
        "(** The Max Feed rate for this feature, to start fast tangent milling, is F89.4)"}},
      {1, 0.06, 1000,
       {"(** The next feature, # 8, is a line that is too short to start fast tangent milling.)",
        "(** The Max Feed rate for this feature, to start fast tangent milling, is F109.5)"}},
      {1, 0.0004, 1, {"YES"}},
      {1, 0.0006, 10,
       {"(** The next feature, # 8, is a line that will cut faster than the control can process.)",
        "(** The Max Feed rate for this feature, to avoid Axis Stop, is F6.0)"}},
      // The same line with compensation on: the longer block time fails it.
      {2, 0.0004, 1,
       {"(** The next feature, # 8, is a line that will cut faster than the control can process.)",
        "(** The Max Feed rate for this feature, to avoid Axis Stop, is F0.8)"}},
  };
  for (const Case& c : cases) {
    Posting(c.op, 0, c.op);
    At(Move(kFeatLine, {0, 0, 0}, {0, c.length, 0}));
    GetStepState(17).feedRate = c.feed;
    GetStepState(17).pathIndex = 7;
    const auto lines = RunProgram({Cmd(331), Lit(1), Cmd(253), Lit(2), Cmd(309), Lit(3), Cmd(kIf), Bool(143), Lit(4),
                                   Cmd(kEndIf), Cmd(kEOL)},
                                  {"5", "6", "30", "yes"});
    // The NC output upper-cases what it writes.
    std::vector<std::string> expected = c.lines;
    for (std::string& line : expected)
      for (char& ch : line) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lines, expected) << c.op << " " << c.length << " " << c.feed;
  }
}

}  // namespace

// ---- The machine axes at the current state ----
namespace {

using namespace output_test;

class AxisBooleans : public builtin_test::BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    ClearStepStates();
    def_->outputModes.push_back(Mode("OnPart", "Mill", 1, MillAxes()));
    ResetPostAxisOutputState();
    machine_ = MakeMachine();
    PostKinematicTree().SetRoot(machine_);
    CMachDef def;
    def.add_axis_set(MillAxisSet());
    SetCurrentMachineDef(def);
    PostRun().currentFlow = 1;
    // The machine definition holds no output modes: the first entry takes the state's operation
    // context and stops at the axis model, which is then built by hand and entered for good.
    SetStepState(17, MillState());
    try {
      EnterStepStateNow(17);
    } catch (const CPostException&) {
    }
    PostOutputMode().Build(MillAxisSet(), MillState());
    PostInterpolationSet().Set(MakeInterpSet(MillSetIDs(), machine_), MillState());
    EnterStepStateNow(17);
    PostOpActive = true;
    PostLoopKind = 6;
    CurrentMachineAxisValues() = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"A", 0}};
  }
  void TearDown() override {
    PostOpActive = false;
    PostLoopKind = 0;
    ClearStepStates();
    PostKinematicTree().SetRoot(nullptr);
    ResetPostAxisOutputState();
    SetCurrentMachineDef(CMachDef{});
    ResetPostFlowState();
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
  // The feature loop's current state: the move, and the machine's axes at its end.
  static void At(const CFeature& f, double x, double y, double z, double a) {
    AxisStateRecord r = MillState();
    r.feat.feature = f;
    r.axisValues = {{"X", x}, {"Y", y}, {"Z", z}, {"A", a}};
    SetStepState(17, r);
  }
  static CFeature AxisMove(std::vector<const char*> axes) {
    AxisMoveList list;
    for (const char* a : axes) {
      AxisMoveEntry e;
      for (size_t i = 0; a[i] && i < 15; ++i) e.name[i] = char16_t(a[i]);
      list.entries.push_back(e);
    }
    CFeature f;
    EXPECT_TRUE(f.set_axis_move_list(kFeatAxisMove, list));
    return f;
  }
  std::string Ask(int32_t id, std::vector<std::string> literals = {}) {
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    std::vector<ProgCommand> records = {builtin_test::Cmd(388), builtin_test::Bool(id)};
    for (size_t i = 0; i < literals.size(); ++i) records.push_back(builtin_test::Lit(int32_t(i + 1)));
    records.push_back(builtin_test::Lit(int32_t(literals.size() + 1)));
    records.push_back(builtin_test::Cmd(348));
    records.push_back(builtin_test::Cmd(15));
    literals.push_back("yes");
    Load(records, literals);
    const std::string error = RunError();
    if (!error.empty()) return "error: " + error;
    const auto lines = Lines();
    return !lines.empty() && lines.front() == "YES" ? "true" : "false";
  }
  NodePtr machine_;
};

// 383 to 385: the AXIS MOVE names the slot's machine axis; 451 to 456: it also moves the slot's
// output away from where the machine stands (at 0).
TEST_F(AxisBooleans, AxisMovesNameAndMoveTheirAxes) {
  struct Case {
    const char* what;
    CFeature f;
    double y, a;
    const char* names[3];  // 383-385
    const char* moves[3];  // 451-453
    const char* turns;     // 454
  };
  const Case cases[] = {
      {"Y to 2", AxisMove({"Y"}), 2, 0, {"false", "true", "false"}, {"false", "true", "false"}, "false"},
      // Named, but already there: no move.
      {"Y to 0", AxisMove({"Y"}), 0, 0, {"false", "true", "false"}, {"false", "false", "false"}, "false"},
      {"A to 30", AxisMove({"A"}), 0, 30, {"false", "false", "false"}, {"false", "false", "false"}, "true"},
      // A plain move is no AXIS MOVE, however far it goes.
      {"line", Move(kFeatLine, {0, 0, 0}, {0, 2, 0}), 2, 30, {"false", "false", "false"},
       {"false", "false", "false"}, "false"},
  };
  for (const Case& c : cases) {
    At(c.f, 0, c.y, 0, c.a);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Ask(383 + i), c.names[i]) << c.what << " " << i;
      EXPECT_EQ(Ask(451 + i), c.moves[i]) << c.what << " " << i;
    }
    EXPECT_EQ(Ask(454), c.turns) << c.what;
    EXPECT_EQ(Ask(455), "false") << c.what;  // no second rotary axis
  }
}

// 129 to 131: the move changes what the slot's axis writes (the grooving walk counts features by
// them); 392 to 394: an AXIS MOVE that names the slot's axis and moves it. On this machine the
// tool tip stands at X 0 whatever X does, at the Y slide's value and 96 above the Z slide's; the
// machine stands at 0. The third axis suppressed writes nothing, so 131 is false then.
TEST_F(AxisBooleans, TheMoveChangesTheSlotsOutput) {
  struct Case {
    const char* what;
    CFeature f;
    double x, y, z;
    bool suppressZ;
    const char* changes[3];  // 129-131
    const char* named[3];    // 392-394
  };
  const Case cases[] = {
      {"a line to Y 2", Move(kFeatLine, {0, 0, 0}, {0, 2, 0}), 0, 2, 0, false, {"false", "true", "false"},
       {"false", "false", "false"}},
      {"a line down the Z slide", Move(kFeatLine, {0, 0, 96}, {0, 0, 95}), 0, 0, -1, false,
       {"false", "false", "true"}, {"false", "false", "false"}},
      {"the same with the third axis suppressed", Move(kFeatLine, {0, 0, 96}, {0, 0, 95}), 0, 0, -1, true,
       {"false", "false", "false"}, {"false", "false", "false"}},
      {"the X slide, which leaves the tip where it is", Move(kFeatLine, {0, 0, 96}, {0, 0, 96}), 5, 0, 0, false,
       {"false", "false", "false"}, {"false", "false", "false"}},
      {"an AXIS MOVE of Y to 2", AxisMove({"Y"}), 0, 2, 0, false, {"false", "true", "false"},
       {"false", "true", "false"}},
      {"an AXIS MOVE of Y that stays", AxisMove({"Y"}), 0, 0, 0, false, {"false", "false", "false"},
       {"false", "false", "false"}},
  };
  for (const Case& c : cases) {
    At(c.f, c.x, c.y, c.z, 0);
    SuppressZ() = c.suppressZ;
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Ask(129 + i), c.changes[i]) << c.what << " " << i;
      EXPECT_EQ(Ask(392 + i), c.named[i]) << c.what << " " << i;
    }
    SuppressZ() = false;
  }
}

// 408 to 410 (and 335 to 337, which name the axes 0, 2, 1): the slot's value at the state is 0.
// On this machine the tool tip stands at X 0 whatever X does, at the Y slide's value, and 96
// above the Z slide's value.
TEST_F(AxisBooleans, AxisValuesAtZero) {
  struct Case {
    double y, z;
    const char* zero[3];
  };
  const Case cases[] = {
      {0, 0, {"true", "true", "false"}},
      {2, 0, {"true", "false", "false"}},
      {0.00001, -96, {"true", "true", "true"}},
  };
  for (const Case& c : cases) {
    At(Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), 5, c.y, c.z, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Ask(408 + i), c.zero[i]) << c.y << " " << c.z << " " << i;
    EXPECT_EQ(Ask(335), c.zero[0]);
    EXPECT_EQ(Ask(336), c.zero[2]);
    EXPECT_EQ(Ask(337), c.zero[1]);
    EXPECT_EQ(Ask(98), c.zero[2] == std::string("true") ? "false" : "true");
  }
}

// 97: the loop operation's pass shift (state 6 to state 7) runs along its depth axis, Z here.
TEST_F(AxisBooleans, PassShiftAlongTheDepthAxis) {
  struct Case {
    double dy, dz;
    bool holds;
  };
  const Case cases[] = {{0, -0.5, true}, {0.25, -0.5, false}, {0.25, 0, false}, {0, 0, false}, {0, 0.00001, false}};
  for (const Case& c : cases) {
    AxisStateRecord six = MillState(), seven = MillState();
    six.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"A", 0}};
    seven.axisValues = {{"X", 0}, {"Y", c.dy}, {"Z", c.dz}, {"A", 0}};
    SetStepState(6, six);
    SetStepState(7, seven);
    BuiltinState().iGlobalOp.first = PostOpInstance{1, 1};
    PostOpActive = false;  // outside the operation loop the tool stands along Z
    const BuiltinBooleanFn fn = BooleanBuiltin(97);
    ASSERT_NE(fn, nullptr);
    try {
      EXPECT_EQ(fn(), c.holds) << c.dy << " " << c.dz;
    } catch (const CPostException& e) {
      ADD_FAILURE() << e.message;
    }
  }
}

// 351 to 353 ask the same of state 25; 368 to 370 of the start state 15, which must belong to
// an operation while a flow runs.
TEST_F(AxisBooleans, AxisValuesAtZeroInOtherStates) {
  AxisStateRecord r = MillState();
  r.axisValues = {{"X", 0}, {"Y", 0}, {"Z", -96}, {"A", 0}};
  SetStepState(25, r);
  r.axisValues = {{"X", 0}, {"Y", 3}, {"Z", 0}, {"A", 0}};
  SetStepState(15, r);
  At(Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), 0, 2, 0, 0);  // the current state is neither
  const char* in25[3] = {"true", "true", "true"};
  const char* in15[3] = {"true", "false", "false"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Ask(351 + i), in25[i]) << i;
    EXPECT_EQ(Ask(368 + i), in15[i]) << i;
  }
  GetStepState(15).op = OpInstID{0, 1};
  EXPECT_EQ(Ask(368), "error: Invalid op state in B_FirstHomeAxisIsMachineHome");
}

// 466 asks the interpolation set of the operation's state for an axis by name.
TEST_F(AxisBooleans, AxesOfTheOperationsState) {
  At(Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), 0, 0, 0, 0);
  BuiltinState().iGlobalOp.first = PostOpInstance{1, 1};
  BuiltinState().iWhichOp.first = PostOpInstance{1, 1};
  PostOpActive = false;  // outside the loop the start state stands for the operation
  AxisStateRecord start = MillState();
  start.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"A", 0}};
  SetStepState(15, start);
  EXPECT_EQ(Ask(466, {"Z"}), "true");
  EXPECT_EQ(Ask(466, {"A"}), "true");
  EXPECT_EQ(Ask(466, {"B"}), "false");
}

// 443 and 444: more than one turret group, more than one work piece.
TEST_F(AxisBooleans, ToolGroupsAndWorkPiecesOfTheMachine) {
  struct Restore {
    ~Restore() { SetMachineDefHooks(MachineDefHooks{}); }
  } restore;
  static int32_t groups = 0, pieces = 0;
  MachineDefHooks h;
  h.tgCount = [] { return groups; };
  h.wpCount = [] { return pieces; };
  SetMachineDefHooks(h);
  const int32_t cases[][2] = {{1, 1}, {2, 1}, {1, 3}, {0, 0}};
  for (const auto& c : cases) {
    groups = c[0];
    pieces = c[1];
    EXPECT_EQ(Ask(443), groups > 1 ? "true" : "false") << groups;
    EXPECT_EQ(Ask(444), pieces > 1 ? "true" : "false") << pieces;
  }
}

// 523 asks whether a named axis is in the interpolation set, and refuses unknown names.
TEST_F(AxisBooleans, NamedAxesOfTheInterpolationSet) {
  At(Move(kFeatLine, {0, 0, 0}, {1, 0, 0}), 0, 0, 0, 0);
  EXPECT_EQ(Ask(523, {"Y"}), "true");
  EXPECT_EQ(Ask(523, {"A"}), "true");
  EXPECT_EQ(Ask(523, {"W"}), "error: PartInterpAxis? was called for an axis that was not found (W).");
}

}  // namespace

namespace {

// The loop's state at walk position n: the move and the machine's axes at its end.
void AtStep(double n, const CFeature& f, double y) {
  AxisStateRecord r = MillState();
  r.feat.feature = f;
  r.axisValues = {{"X", 0}, {"Y", y}, {"Z", 0}, {"A", 0}};
  r.position.FlowNum = 1;
  r.position.StepEnd = n;
  SetStepState(17, r);
}

// 471: the current state moves an axis from where the machine stands, answered once per loop;
// tool-control, nothing and marker steps move nothing.
TEST_F(AxisBooleans, AnAxisMovesOncePerLoop) {
  ResetHomeBooleanState();
  AtStep(1, Move(kFeatLine, {0, 0, 0}, {0, 2, 0}), 2);
  EXPECT_EQ(Ask(471), "true");
  EXPECT_EQ(Ask(471), "false");  // the loop has counted its move
  ResetStepLoopCounters();       // a new step loop
  EXPECT_EQ(Ask(471), "true");
  ResetStepLoopCounters();
  AtStep(1, Move(kFeatLine, {0, 0, 0}, {0, 0, 0}), 0);  // already there
  EXPECT_EQ(Ask(471), "false");
  CFeature marker;
  MakeMarkerFeature("MRK.PI.Toolpath End", marker);
  marker.set_end({0, 2, 0});
  AtStep(1, marker, 2);
  EXPECT_EQ(Ask(471), "false");
  AtStep(1, Move(kFeatLine, {0, 0, 0}, {0, 2, 0}), 2);
  EXPECT_EQ(Ask(471), "true");  // the marker step counted nothing
}

// 338 in a loop: the first move that takes a linear axis away from state 0 is remembered as
// home; the boolean holds while the current move ends there. Outside loops it asks whether the
// park loop stands on its first group.
TEST_F(AxisBooleans, RapidToTheRememberedHome) {
  ResetHomeBooleanState();
  AxisStateRecord start = MillState();
  start.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"A", 0}};
  SetStepState(0, start);
  struct Case {
    double step, y;
    const char* home;
  };
  const Case cases[] = {
      {1, 0, "false"},  // still at the start: nothing remembered
      {2, 2, "true"},   // leaves it: remembered
      {3, 3, "false"},  // elsewhere; the first one stays remembered
      {2, 2, "true"},
  };
  for (const Case& c : cases) {
    AtStep(c.step, Move(kFeatLine, {0, 0, 0}, {0, c.y, 0}), c.y);
    EXPECT_EQ(Ask(338), c.home) << c.step;
  }
  AtStep(4, Move(kFeatLine, {0, 0, 0}, {0, 5, 0}), 5);
  EXPECT_EQ(Ask(471), "false");  // a loop that remembered its home moves no more axes
  ResetStepLoopCounters();
  EXPECT_EQ(Ask(338), "true");  // the new loop remembers again
  PostLoopKind = 0;
  EXPECT_EQ(Ask(338), "false");
  PostParkGroupIndex() = 0;
  EXPECT_EQ(Ask(338), "true");
  ResetHomeBooleanState();
  PostLoopKind = 6;
}

// 339: the current move (state 17) moves an axis from the state before it (16); then, unless the
// loop is at its last step, the next move (18) must move no axis from it and no move may follow
// in the walk (this run has no walk).
TEST_F(AxisBooleans, AStateIsReachableWhenNothingFollowsIt) {
  struct Case {
    double y16, y17, y18;
    const char* expected;
  };
  const Case cases[] = {
      {2, 2, 2, "false"},  // the current move moves nothing
      {0, 2, 2, "true"},   // it does, and the next one stays there
      {0, 2, 3, "false"},  // the next one moves on
  };
  for (const Case& c : cases) {
    AtStep(1, Move(kFeatLine, {0, c.y16, 0}, {0, c.y17, 0}), c.y17);
    AxisStateRecord before = GetStepState(17);
    before.axisValues = {{"X", 0}, {"Y", c.y16}, {"Z", 0}, {"A", 0}};
    before.position.StepEnd = 0;
    SetStepState(16, before);
    AxisStateRecord next = GetStepState(17);
    next.feat.feature = Move(kFeatLine, {0, c.y17, 0}, {0, c.y18, 0});
    next.axisValues = {{"X", 0}, {"Y", c.y18}, {"Z", 0}, {"A", 0}};
    next.position.StepEnd = 2;
    SetStepState(18, next);
    EXPECT_EQ(Ask(339), c.expected) << c.y16 << " " << c.y17 << " " << c.y18;
  }
}

}  // namespace
