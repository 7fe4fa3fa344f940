// Numbers, booleans and commands of the turning stations and turning cycles, over tables of
// station records on the operations of a part.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/store/op_access.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/code_output.h"
#include "post/builtins/turning_booleans.h"
#include "post/builtins/turning_cycle_commands.h"
#include "post/builtins/value_code_commands.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/builtins/line_end.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/post_interp_set.h"
#include "post/builtins/turning_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

constexpr const char* kStationError =
    "Post attempted to access turning part station data for static part station, possible mill part with lathe post";

CFeature Line(double z0, double z1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(TPt3d{10, 0, z0});
  f.set_end(TPt3d{10, 0, z1});
  return f;
}

class TurningNumbers : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    posttest::ResetPostToFreshState();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();
    savedRun_ = PostRun();
    ResetPostingRunState();
    ResetBuiltinState();
    ResetPostFlowState();
    ClearNumberFormats();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostOpRecords().clear();
    out_ = std::filesystem::path(dir_) / "nc";
    std::filesystem::create_directories(out_);
    PostFiles().Init(out_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    PostRun().unitFactor = 1.0;
  }
  void TearDown() override {
    ClearCallStack();
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    PostOpRecords().clear();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    PostRun() = savedRun_;
    SetOpAccessHooks(savedAccess_);
    posttest::ResetPostToFreshState();
    OpsTest::TearDown();
  }
  // A turned operation (machine 1) of a kind with a tool and a toolpath, its station record,
  // and the operation made the working and global one.
  trLatheOperation& Turned(int16_t op, int32_t kind) {
    trOpInfo info = Info(1, kind);
    info.set(OpInfoLathe::kStrokeSync, uint8_t(0));  // the seeded bytes would make it synchronised
    MakeOp(op, info, 3);
    WriteOpPath(op, {Line(0, -10)});
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->latheOp = std::make_shared<trLatheOperation>();
    PostOpRecords()[OpInstID{op, 1}] = rec;
    Working(op);
    return *rec->latheOp;
  }
  static void Working(int16_t op) {
    BuiltinState().iWhichOp = PostOpPair{{op, 1}, {0, 1}};
    BuiltinState().iGlobalOp = BuiltinState().iWhichOp;
  }
  // A station fit for threading: kind 0 (outside), major 10, minor 8.7, cut 0.3.
  trLatheOperation& Thread(int16_t op) {
    trLatheOperation& s = Turned(op, 2);
    s.rThread.threadStartX = 10;
    s.threadFinishX = 8.7;
    s.rThread.cutDepth = 0.3;
    return s;
  }
  // The value the number delivers into an expression, or its post error.
  struct Result {
    double value = 0;
    std::string error;
  };
  Result Deliver(int32_t id) {
    PostFormPtr()->code.clear();
    PostFormPtr()->code[0] = ProgSub{0, "Root", 0, {}, {ProgCommand{id, 0, kRecNumber, 0, 0}}};
    StartRootSegment();
    bPostDone = false;
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    Result r;
    try {
      ProcessFile();
      r.value = GetCurFrame()->localVariables["V"];
    } catch (const CPostException& e) {
      r.error = e.message;
    }
    ClearCallStack();
    return r;
  }
  double Value(int32_t id) {
    const Result r = Deliver(id);
    EXPECT_EQ(r.error, "") << id;
    return r.value;
  }

  OpAccessHooks savedAccess_;
  PostRunValues savedRun_;
  std::filesystem::path out_;
};

TEST(ThreadCuts, CountsFollowTheHeightAndTheCutDepth) {
  struct Case {
    bool single;
    double start, finish, depth;
    int32_t count;
    bool degenerate;
  };
  const Case cases[] = {
      {true, 10, 9, 0.3, 1, false},     // one pass whatever the depths
      {true, 10, 9, 0.0, 1, false},
      {false, 10, 9.9, 0.3, 1, false},  // the height is below one cut
      {false, 10, 9, 0.3, 4, false},    // n = 3, 3 x 0.3 > 5e-5
      {false, 9, 10, 0.25, 5, false},   // the order of the diameters does not matter
      {false, 10, 9, -0.3, 3, false},   // a cut depth negated by the station: n alone
      {false, 10, 9, 0.0, 1, true},     // no depth to divide by: the whole height at once
      {false, 10, 9, 4e-5, 1, true},
      {false, 10, 10, 0.0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.finish << " " << c.depth);
    bool degenerate = !c.degenerate;
    EXPECT_EQ(ThreadCutCount(c.single, c.start, c.finish, c.depth, &degenerate), c.count);
    EXPECT_EQ(degenerate, c.degenerate);
  }
}

TEST(TaperAngle, KindTwoMeasuresFromZAndZeroExtentsGiveNoNaN) {
  struct Case {
    int32_t kind;
    double x, z, degrees;
  };
  const Case cases[] = {
      {0, 0, 2, 90},  {1, 0, -2, 90},          {2, 0, 2, 0},        {2, 2, 0, 90},
      {0, 0, 0, 0},   {2, 0, 0, 0},            {1, 1, 1, 45},       {2, 1, std::sqrt(3.0), 30},
      {3, -1, std::sqrt(3.0), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.x << " " << c.z);
    const double a = TaperAngleDegrees(c.kind, c.x, c.z);
    EXPECT_FALSE(std::isnan(a));
    EXPECT_NEAR(a, c.degrees, 1e-12);
  }
}

TEST_F(TurningNumbers, CycleKindFollowsTheOperationAndItsStation) {
  struct Case {
    int32_t machine, kind, spindleKind, stationKind, cycle;
  };
  const Case cases[] = {
      {1, 2, 4, 0, 7},  // threading
      {1, 1, 1, 0, 3}, {1, 1, 1, 1, 3}, {1, 1, 1, 2, 4}, {1, 1, 1, 3, 4}, {1, 1, 1, 4, 0},
      {1, 1, 2, 3, 5},  // pattern shift
      {1, 1, 3, 0, 6},  // the third style
      {1, 1, 4, 0, 0},  // a roughing without a cycle
      {1, 0, 4, 0, 0},  // a contour
      {1, 3, 4, 0, 0},  // a drilling
      {0, 1, 1, 0, 0},  // a mill contour
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " style " << c.spindleKind << " side " << c.stationKind);
    trLatheOperation& s = Turned(op, c.kind);
    if (c.machine == 0) SetOpInfo(op, Info(0, c.kind));
    s.spindleKind = c.spindleKind;
    s.stationKind = c.stationKind;
    EXPECT_EQ(GetCycleKind(), c.cycle);
    ++op;
  }
}

TEST_F(TurningNumbers, StationValuesAndTheirUnits) {
  trLatheOperation& s = Turned(1, 1);
  s.speedLimit = 3000;
  s.rThread.cycleLength1 = 2.54;
  s.rThread.cycleLength2 = 5.08;
  s.rThread.cycleLength3 = -25.4;
  s.rThread.cycleLength4 = 0.254;
  s.rThread.cycleFactor = 25.4;
  s.rThread.cycleCount1 = 7;
  s.rThread.cycleCount2 = -2;
  s.rThread.threadStartX = 10;
  s.threadFinishX = 8.7;
  s.rPShift.taperX = 0;
  s.rPShift.taperZ = 4;
  PostRun().maxSpindleSpeed = 2500;
  EXPECT_DOUBLE_EQ(Value(27), 2500);  // the post's maximum is the lower
  s.speedLimit = 1800;
  EXPECT_DOUBLE_EQ(Value(27), 1800);
  PostRun().unitFactor = 1.0 / 25.4;  // a metric part posted in inches
  struct Case {
    int32_t id;
    double value;
  };
  const Case cases[] = {
      {251, 0.1}, {252, 0.2}, {253, -1}, {254, 0.01},  // lengths take the units factor
      {250, 25.4},                                      // the factor is a plain number
      {248, 7},   {249, -2},
      {468, 1.3},  // the thread height is a length without the factor
      {162, 90},   // no X extent: a right angle for a turning station
  };
  for (const Case& c : cases) EXPECT_NEAR(Value(c.id), c.value, 1e-12) << c.id;
  s.stationKind = 2;
  EXPECT_NEAR(Value(162), 0, 1e-12);
  // A control that wants the thread height as a diameter gets it doubled.
  PostFormPtr()->turningCycles.threading.ThrdHeight.units = 1;
  EXPECT_NEAR(Value(468), 2.6, 1e-12);
}

TEST_F(TurningNumbers, NumberOfCutsByCycle) {
  trLatheOperation& t = Thread(1);
  EXPECT_DOUBLE_EQ(Value(171), 5);  // height 1.3: n = 4 and 4 x 0.3 > 5e-5
  t.rThread.singleCut = 1;
  EXPECT_DOUBLE_EQ(Value(171), 1);
  t.rThread.singleCut = 0;
  t.rThread.cutDepth = 0;  // no depth: one pass of the whole height, not a wrapped infinity
  EXPECT_DOUBLE_EQ(Value(171), 1);

  trLatheOperation& p = Turned(2, 1);
  p.spindleKind = 2;  // pattern shift
  p.rPShift.patternShiftCuts = 6;
  EXPECT_DOUBLE_EQ(Value(171), 6);

  // Any other cycle says so in the output and counts nothing; the run goes on.
  Turned(3, 0);
  PostFiles().lineBuffer.clear();
  EXPECT_DOUBLE_EQ(Value(171), 0);
  EXPECT_EQ(PostFiles().lineBuffer, "**** CalcNumCuts is only valid for Pattern Shift and Threading ****");
  PostFiles().lineBuffer.clear();
}

TEST_F(TurningNumbers, TaperAndDepthValuesByCycleAndStation) {
  trLatheOperation& t = Thread(1);
  t.rThread.cutDepth = -0.3;
  t.rPShift.taperX = 4;
  PostRun().unitFactor = 2.0;
  EXPECT_NEAR(Value(41), 0.6, 1e-12);  // threading: the cut depth
  EXPECT_NEAR(Value(76), 0.6, 1e-12);
  trLatheOperation& f = Turned(2, 0);
  f.stationKind = 2;
  f.rPShift.taperX = 4;
  EXPECT_NEAR(Value(41), 8, 1e-12);  // a facing station: the X extent in output units
  // Outside a threading cycle the taper increment is 0.
  EXPECT_NEAR(Value(33), 0, 1e-12);
}

TEST_F(TurningNumbers, OperationDepthByTurningCycle) {
  PostRun().unitFactor = 2.0;
  trLatheOperation& t = Thread(1);
  t.rThread.cutDepth = -0.3;
  EXPECT_NEAR(Value(11), 0.6, 1e-12);  // a thread's cut depth
  trLatheOperation& r = Turned(2, 1);
  r.spindleKind = 1;
  r.rPShift.taperX = 0.05;
  EXPECT_NEAR(Value(11), 0.1, 1e-12);  // a rough cycle's step
  r.spindleKind = 3;                    // the third style names no depth
  EXPECT_NEAR(Value(11), 0, 1e-12);
  Turned(3, 0);
  EXPECT_NEAR(Value(11), 0, 1e-12);
}

TEST_F(TurningNumbers, ThreadFinishValuesNeedAThreadingOperation) {
  Turned(1, 0);
  struct Case {
    int32_t id;
    const char* error;
  };
  const Case cases[] = {
      {31, "Trying to access 'thread finish x' for non-threading op"},
      {43, "Trying to access 'thread finish x' for non-threading op"},
      {74, "Trying to access 'thread finish x' for non-threading op"},
      {163, "Trying to access 'thread finish x' for non-threading op"},
      {32, "Trying to access 'thread finish z' for non-threading op"},
      {73, "Trying to access 'thread finish z' for non-threading op"},
  };
  for (const Case& c : cases) EXPECT_EQ(Deliver(c.id).error, c.error) << c.id;
}

TEST_F(TurningNumbers, AMillOperationHasNoStationAndOldNamesAreRetired) {
  MakeOp(1, Info(0, 1), 3);
  WriteOpPath(1, {Line(0, -1)});
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  PostOpRecords()[OpInstID{1, 1}] = rec;
  Working(1);
  for (int32_t id : {23, 24, 27, 162, 251, 468}) EXPECT_EQ(Deliver(id).error, kStationError) << id;
  const std::string retired = "Your post uses a deprecated command, please contact the post department for an upgrade; ";
  EXPECT_EQ(Deliver(42).error, retired + "N_FirstCutRadius");
  EXPECT_EQ(Deliver(161).error, retired + "N_GECSPZ");
}

// The booleans of the station over a table of records, on a lathe part and on a mill part.
TEST_F(TurningNumbers, StationBooleansReadTheWorkingOperationsRecord) {
  struct Case {
    int32_t stationKind, spindleKind;
    uint8_t options[7];  // stationOption1 to stationOption7
  };
  const Case cases[] = {
      {0, 0, {1, 0, 0, 0, 0, 0, 0}}, {1, 1, {0, 1, 1, 1, 0, 0, 0}}, {2, 2, {0, 0, 0, 0, 1, 1, 0}},
      {3, 3, {0, 0, 1, 0, 0, 0, 1}}, {4, 4, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (bool lathePart : {true, false}) {
    CMachDef d;
    CWPDef w(1);
    w.set_spins_part(lathePart);
    d.add_component(w);
    SetCurrentMachineDef(d);
    ASSERT_EQ(MachDefQuery::LathePart(), lathePart);
    int16_t op = 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "lathe part " << lathePart << " kind " << c.stationKind);
      trLatheOperation& s = Turned(op++, 0);
      s.stationKind = c.stationKind;
      s.spindleKind = c.spindleKind;
      s.stationOption1 = c.options[0];
      s.stationOption2 = c.options[1];
      s.stationOption3 = c.options[2];
      s.rThread.stationOption4 = c.options[3];
      s.rThread.stationOption5 = c.options[4];
      s.rThread.stationOption6 = c.options[5];
      s.rThread.stationOption7 = c.options[6];
      const int32_t kinds[] = {33, 34, 35, 306};
      const int32_t styles[] = {41, 42, 43, 44};
      for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(BooleanBuiltin(kinds[k])(), lathePart && c.stationKind == k) << kinds[k];
        EXPECT_EQ(BooleanBuiltin(styles[k])(), c.spindleKind == k) << styles[k];
      }
      EXPECT_EQ(BooleanBuiltin(46)(), c.options[0] != 0);
      EXPECT_EQ(BooleanBuiltin(229)(), lathePart && c.options[2] != 0);  // a contour is no thread
      EXPECT_EQ(BooleanBuiltin(88)(), c.options[3] != 0);
      EXPECT_EQ(BooleanBuiltin(76)(), c.options[4] != 0);
      EXPECT_EQ(BooleanBuiltin(77)(), c.options[5] != 0);
      EXPECT_EQ(BooleanBuiltin(242)(), c.options[6] != 0);
    }
  }
  // A thread's cut-off option does not count.
  trLatheOperation& t = Thread(20);
  t.stationOption3 = 1;
  EXPECT_FALSE(BooleanBuiltin(229)());
  SetCurrentMachineDef(CMachDef{});
}

TEST_F(TurningNumbers, ALatheCycleOpNeedsThePostsCycleOfItsKind) {
  auto& cycles = PostFormPtr()->turningCycles;
  trLatheOperation& rough = Turned(1, 1);
  rough.spindleKind = 1;
  rough.stationKind = 0;
  EXPECT_FALSE(BooleanBuiltin(45)());  // the post has no rough-turn cycle
  cycles.contourRoughTurn.Cycle.label = " G";
  EXPECT_TRUE(BooleanBuiltin(45)());
  rough.stationKind = 2;  // facing: the rough-face cycle is asked, and the post has none
  EXPECT_FALSE(BooleanBuiltin(45)());
  rough.spindleKind = 3;  // the third style has no cycle in any post
  EXPECT_FALSE(BooleanBuiltin(45)());

  Thread(2);
  EXPECT_FALSE(BooleanBuiltin(45)());
  cycles.threading.Cycle.label = " G";
  EXPECT_TRUE(BooleanBuiltin(45)());
  // A stroke-synchronised operation is never posted as a cycle.
  SetLOpStrokeSync(2, true);
  EXPECT_FALSE(BooleanBuiltin(45)());

  Turned(3, 0);  // a contour finishes through the finish cycle
  EXPECT_FALSE(BooleanBuiltin(45)());
  cycles.finish.Cycle.label = " G";
  EXPECT_TRUE(BooleanBuiltin(45)());
  // A mill operation is not a lathe cycle operation.
  MakeOp(4, Info(0, 1), 3);
  WriteOpPath(4, {Line(0, -1)});
  Working(4);
  EXPECT_FALSE(BooleanBuiltin(45)());
}

Command Code(const char* letter, int32_t n) {
  Command c;
  c.letter = letter;
  c.number = n;
  return c;
}
CycleLabel Label(const char* text, const char* format, int16_t units = 0) {
  CycleLabel l;
  l.label = text;
  l.format = CompileFormat(format);
  l.mformat = l.format;
  l.units = units;
  return l;
}

class TurningCommands : public TurningNumbers {
 protected:
  void SetUp() override {
    TurningNumbers::SetUp();
    ResetTurningCycleState();
    ResetValueCodeState();
    CodeState() = PostCodeState{};
    // Codes are whole numbers, as a post's code formats write them.
    PostFormPtr()->formats["M"] = {CompileFormat("########0"), nullptr};
  }
  void TearDown() override {
    ResetTurningCycleState();
    ResetValueCodeState();
    TurningNumbers::TearDown();
  }
  // The text a command adds to the pending line (which is then cleared); literals follow it.
  std::string Run(int32_t id, std::vector<std::string> literals = {}) {
    PostFiles().lineBuffer.clear();
    std::vector<ProgCommand> records = {ProgCommand{id, 0, kRecCommand, 0, 0}};
    for (size_t i = 0; i < literals.size(); ++i) records.push_back(ProgCommand{int32_t(i + 1), 0, kRecLiteral, 0, 0});
    PostFormPtr()->literals = std::move(literals);
    PostFormPtr()->code.clear();
    PostFormPtr()->code[0] = ProgSub{0, "Root", 0, {}, records};
    StartRootSegment();
    bPostDone = false;
    ProcessFile();
    std::string text = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    ClearCallStack();
    return text;
  }
  std::string ErrorOf(int32_t id, std::vector<std::string> literals = {}) {
    try {
      Run(id, std::move(literals));
    } catch (const CPostException& e) {
      ClearCallStack();
      return e.message;
    }
    return {};
  }
  TurningCycles& Cycles() { return PostFormPtr()->turningCycles; }
};

TEST(CodedSpindleSpeed, TensUpTo600AndFortiesAbove) {
  struct Case {
    int32_t speed, code;
  };
  const Case cases[] = {{600, 60}, {601, 15}, {595, 60}, {594, 59}, {0, 0}, {2000, 50}, {620, 16}};
  for (const Case& c : cases) EXPECT_EQ(CodedSpindleSpeed(c.speed), c.code) << c.speed;
  struct Clamp {
    int32_t speed, max, min, result;
  };
  const Clamp clamps[] = {
      {3000, 2500, 0, 2500},  // the upper limit
      {100, 2500, 200, 200},  // raised to the lower one
      {3000, 0, 0, 3000},     // no maximum set: no limit, not a stopped spindle
      {3000, -1, 0, 3000},
      {150, 100, 200, 100},   // the lower limit only when the speed does not exceed the upper
  };
  for (const Clamp& c : clamps) EXPECT_EQ(ClampCodedSpeed(c.speed, c.max, c.min), c.result) << c.speed << " " << c.max;
}

TEST_F(TurningCommands, RoughCycleParametersAndEmptyLabels) {
  trLatheOperation& s = Turned(1, 1);
  s.spindleKind = 1;
  s.stationKind = 1;  // rough turning
  s.stationX = 0.25;
  s.stationZ = 0.1;
  s.rPShift.taperX = 1.5;
  // No labels: nothing at all, not even the values.
  for (int32_t id : {245, 251, 252, 255}) EXPECT_EQ(Run(id), "") << id;
  Cycles().contourRoughTurn.Cycle = Label(" G", "0");
  Cycles().contourRoughTurn.Cycle.code = "71";
  Cycles().contourRoughTurn.XStkLeft = Label(" U", "0.0##", 1);
  Cycles().contourRoughTurn.ZStkLeft = Label(" W", "0.0##", 1);
  Cycles().contourRoughTurn.CutDepth = Label(" D", "0.0##");
  EXPECT_EQ(Run(245), " G71");
  EXPECT_EQ(Run(251), " U0.5");  // a diameter allowance is doubled
  EXPECT_EQ(Run(252), " W0.1");  // Z never is
  EXPECT_EQ(Run(255), " D1.5");
  CommandBuiltin(622)();
  CommandBuiltin(624)();
  EXPECT_EQ(Run(251), " U-0.5");
  EXPECT_EQ(Run(252), " W-0.1");
  CommandBuiltin(623)();
  PostRun().unitFactor = 1.0 / 25.4;
  s.stationX = 2.54;
  EXPECT_EQ(Run(251), " U0.2");  // in output units
  // A facing station asks the rough-face cycle, whose labels are empty.
  s.stationKind = 2;
  for (int32_t id : {245, 251, 252, 255}) EXPECT_EQ(Run(id), "") << id;
}

TEST_F(TurningCommands, ThreadingCycleParameters) {
  trLatheOperation& t = Thread(1);
  auto& th = Cycles().threading;
  th.Cycle = Label(" G", "0");
  th.Cycle.code = "76";
  th.CutMethod = Label(" Q", "0");
  th.ThrdHeight = Label(" K", "0.0###");
  th.CutDepth = Label(" I", "0.0###");
  th.ToolAngle = Label(" A", "0.0");
  EXPECT_EQ(Run(245), " G76");
  EXPECT_EQ(Run(263), " A60.0");  // the constant, in the label's format
  EXPECT_EQ(Run(261), " K1.3");
  t.rThread.cutDepth = -0.3;
  EXPECT_EQ(Run(255), " I0.3");
  struct Case {
    uint8_t first, second;
    const char* text;
  };
  const Case cases[] = {{1, 1, " Q1"}, {1, 0, " Q2"}, {0, 1, " Q3"}, {0, 0, " Q4"}};
  for (const Case& c : cases) {
    t.rThread.stationOption4 = c.first;
    t.rThread.stationOption5 = c.second;
    EXPECT_EQ(Run(258), c.text);
  }
  th.ThrdHeight.units = 1;
  EXPECT_EQ(Run(261), " K2.6");
  // Outside threading the threading parameters say nothing.
  Turned(2, 0);
  for (int32_t id : {245, 246, 247, 248}) EXPECT_EQ(Run(id), "") << id;
}

TEST_F(TurningCommands, PatternShiftWithOnePassShiftsNothing) {
  trLatheOperation& p = Turned(1, 1);
  p.spindleKind = 2;
  p.rPShift.patternShiftCuts = 1;
  p.rPShift.taperX = 0.4;
  Cycles().patternShift.XminusU = Label(" U", "0.0##");
  Cycles().patternShift.CutDepth = Label(" R", "0");
  const std::string x = Run(256);
  EXPECT_TRUE(x == " U0.0" || x == " U-0.0") << x;
  p.rPShift.patternShiftCuts = 4;
  EXPECT_EQ(Run(256), " U-1.2");
  EXPECT_EQ(Run(280), " R4");
}

TEST_F(TurningCommands, PartStationCoolantAndSpindle) {
  trLatheOperation& s = Turned(1, 0);
  (void)s;
  SpindleControl a, b;
  a.forward = Code(" M", 3), a.reverse = Code(" M", 4);
  b.forward = Code(" M", 13), b.reverse = Code(" M", 14);
  a.coolants = {Coolant{1, Code(" M", 8), Code(" M", 9)}};
  b.coolants = {Coolant{1, Code(" M", 8), Code(" M", 9)}};
  PostFormPtr()->latheSpindles = {a, b};
  // The operation's coolant kind has no entry: the type-1 entry serves.
  EXPECT_EQ(Run(652, {"2"}), " M8");
  EXPECT_EQ(Run(653, {"2"}), " M9");
  // "N" alone is no variable name: station 0, nothing written.
  EXPECT_EQ(Run(652, {"N"}), "");
  // "N" and a name: that number variable's value is the station.
  SetGlobalVariable("STATION", 2.7);
  EXPECT_EQ(Run(650, {"NSTATION"}), " M13");
  EXPECT_EQ(ErrorOf(652, {"3"}), "IndCoolOn called for a part station that does not have form data");
  // The station spindle does not change the spindle state.
  CodeState().SpindleState = 0;
  EXPECT_EQ(Run(651, {"1"}), " M4");
  ValueCodeSettings().LatheSpindleDirSwap = true;
  EXPECT_EQ(Run(650, {"1"}), " M4");
  EXPECT_EQ(CodeState().SpindleState, 0);
}

TEST_F(TurningCommands, MillSpindleCodesFollowTheReverseSwitch) {
  SpindleControl m;
  m.forward = Code(" M", 3), m.reverse = Code(" M", 4), m.off = Code(" M", 5);
  PostFormPtr()->millSpindles = {m};
  EXPECT_EQ(Run(719), " M3");
  EXPECT_EQ(CodeState().SpindleState, 1);
  EXPECT_EQ(TurningCycleSettings().LastMillSpindleDir, 0);
  ValueCodeSettings().ReverseMillSpindle = true;
  EXPECT_EQ(Run(719), " M4");
  EXPECT_EQ(CodeState().SpindleState, 2);
  EXPECT_EQ(TurningCycleSettings().LastMillSpindleDir, 1);
  EXPECT_EQ(Run(720), " M3");
  EXPECT_EQ(Run(721), " M5");
  EXPECT_EQ(CodeState().SpindleState, 0);
  EXPECT_EQ(TurningCycleSettings().LastMillSpindleDir, 2);
  for (int32_t id : {680, 681, 682}) {
    CommandBuiltin(id)();
    EXPECT_EQ(CodeState().SpindleState, id - 680);
  }
}

TEST_F(TurningCommands, StockLeftLabelsOfTheRoughCyclesOnly) {
  trLatheOperation& s = Turned(1, 1);
  s.spindleKind = 1;
  s.stationKind = 0;
  s.stationX = 0.25;
  s.stationZ = 0.1;
  Cycles().contourRoughTurn.XStkLeft = Label(" U", "0.0##", 1);
  Cycles().contourRoughTurn.ZStkLeft = Label(" W", "0.0##", 1);
  EXPECT_EQ(Run(620), " U0.5");
  EXPECT_EQ(Run(621), " W0.1");  // Z is never a diameter
  CommandBuiltin(624)();
  EXPECT_EQ(Run(621), " W-0.1");
  CommandBuiltin(625)();
  // The third roughing style (kind 6) and threading (kind 7) have no stock labels.
  s.spindleKind = 3;
  EXPECT_EQ(Run(620), "");
  Cycles().threading.Cycle = Label(" G", "0");
  Thread(2);
  EXPECT_EQ(Run(620), "");
  EXPECT_EQ(Run(621), "");
  // A mill operation has no station to read.
  MakeOp(3, Info(0, 1), 3);
  WriteOpPath(3, {Line(0, -1)});
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  PostOpRecords()[OpInstID{3, 1}] = rec;
  Working(3);
  EXPECT_EQ(Run(620), "");  // no cycle kind: nothing is asked of the station
  EXPECT_EQ(ErrorOf(251), "");
}

TEST_F(TurningCommands, TheCycleAxisTestNeedsALathePartAndACycle) {
  Cycles().threading.Cycle = Label(" G", "0");
  Thread(1);
  EXPECT_FALSE(BooleanBuiltin(420)());  // not a lathe part
  CMachDef d;
  CWPDef w(1);
  w.set_spins_part(true);
  d.add_component(w);
  SetCurrentMachineDef(d);
  // The toolpath runs along the spindle axis: its cutting side points along no axis.
  EXPECT_TRUE(BooleanBuiltin(420)());
  Cycles().threading.Cycle.label.clear();
  EXPECT_FALSE(BooleanBuiltin(420)());
  SetCurrentMachineDef(CMachDef{});
}

TEST_F(TurningCommands, CodedSpeedsAndTheHighSpeedSpindle) {
  trLatheOperation& s = Turned(1, 0);
  trOpInfo info = Info(1, 0);
  info.set(OpInfoLathe::kStrokeSync, uint8_t(0));
  info.set(OpInfoLathe::kCSS, uint8_t(0));  // a fixed speed
  SetOpInfo(1, info);
  PostFormPtr()->formats["S"] = {CompileFormat("########0"), nullptr};
  PostFormPtr()->formats["G"] = {CompileFormat("########0"), nullptr};
  SpindleControl a;
  a.label = " S";
  a.forward = Code(" M", 3), a.reverse = Code(" M", 4);
  PostFormPtr()->latheSpindles = {a};
  PostFormPtr()->millSpindles = {a};
  WFORange range;
  range.code = Code(" G", 0);
  range.startNumber = 154;
  range.endNumber = 155;
  PostFormPtr()->formInfo.wfos.wfoRanges = {range};
  PostOpActive = true;
  struct Case {
    int32_t speed;
    const char* coded;    // command 289
    const char* spindle;  // command 288
  };
  const Case cases[] = {
      {600, " S60", " M3"},     // up to 600 the spindle starts through command 43
      {601, " S15", " G154"},   // above it the range's start number for a forward spindle
      {2000, " S50", " G154"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    s.spindleSpeed = s.spindleSpeedCopy = c.speed;
    EXPECT_EQ(Run(289), c.coded);
    EXPECT_EQ(TurningCycleSettings().LastSpindleSpeed, c.speed);
    EXPECT_EQ(Run(288), c.spindle);
  }
  // A reverse spindle above 600 takes the range's end number.
  PostOpRecords()[OpInstID{1, 1}]->postOp->spindleDir = 1;
  EXPECT_EQ(Run(288), " G155");
  // The post's maximum clamps the coded speed; none set clamps nothing.
  s.spindleSpeed = s.spindleSpeedCopy = 3000;
  PostRun().maxSpindleSpeed = 2400;
  EXPECT_EQ(Run(289), " S60");
  PostOpActive = false;
}

// Numbers the label commands read, standing in for their rows: each delivers what the test set.
double gNumberStandIn = 0;
void DeliverStandIn() { PushNumericConstant(gNumberStandIn); }

class LabelCommands : public TurningCommands {
 protected:
  void SetUp() override {
    TurningCommands::SetUp();
    for (int32_t id : {380, 381, 333}) saved_.push_back({id, NumberBuiltin(id)});
    PostFormPtr()->formats["S"] = {CompileFormat("########0"), nullptr};
    PostFormPtr()->formats["T"] = {CompileFormat("########0"), nullptr};
  }
  void TearDown() override {
    for (const auto& [id, fn] : saved_) SetNumberBuiltin(id, fn);
    PostOpActive = false;
    TurningCommands::TearDown();
  }
  std::vector<std::pair<int32_t, BuiltinNumberFn>> saved_;
};

// 732 and 733: the spindle label of the working operation (a turned one's part station, a mill
// one's spindle index, the first record outside the operation loop) and the number's value cut
// toward zero; nothing for an empty label or a number without a row.
TEST_F(LabelCommands, SpindleLabelWithTheOperationsRecordedSpeed) {
  Turned(1, 0);
  PostOpRecords()[OpInstID{1, 1}]->postOp->workpiece = 2;  // part station 2
  MakeOp(2, Info(0, 1), 3);
  auto mill = std::make_shared<trPostOpRecord>();
  mill->postOp = std::make_shared<trPostOperation>();
  mill->postOp->turretGroup = 2;
  PostOpRecords()[OpInstID{2, 1}] = mill;
  SpindleControl l1, l2, m1, m2;
  l1.label = " S", l2.label = " T", m1.label = " S", m2.label = "";
  PostFormPtr()->latheSpindles = {l1, l2};
  PostFormPtr()->millSpindles = {m1, m2};
  struct Case {
    int32_t command;
    int16_t op;
    bool inLoop;
    double value;
    const char* out;
  };
  const Case cases[] = {
      {732, 1, true, 1234.9, " T1234"},  // station 2's label
      {733, 1, true, -7.8, " T-7"},      // cut toward zero
      {732, 1, false, 950, " S950"},     // no operation: the first lathe record
      {733, 2, true, 800, ""},           // the mill spindle 2 has no label
      {732, 2, false, 800, " S800"},     // no operation: the first mill record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    Working(c.op);
    PostOpActive = c.inLoop;
    gNumberStandIn = c.value;
    SetNumberBuiltin(c.command == 732 ? 380 : 381, &DeliverStandIn);
    EXPECT_EQ(Run(c.command), c.out);
  }
  SetNumberBuiltin(380, nullptr);
  Working(1);
  PostOpActive = true;
  EXPECT_EQ(Run(732), "");
}

// 654: the tool label and number 333's turret position, nothing for -1; the label of the tool
// change record of the operation's turret group.
TEST_F(LabelCommands, ToolLabelWithTheNextToolsPosition) {
  Turned(1, 0);
  PostFormPtr()->toolChanges = {ToolChange{" T", {}}, ToolChange{" TT", {}}};
  PostFormPtr()->formats["TT"] = {CompileFormat("00"), nullptr};
  SetNumberBuiltin(333, &DeliverStandIn);
  struct Case {
    int32_t group;
    double value;
    const char* out;
  };
  for (const Case& c : {Case{0, 4, " T4"}, Case{1, 12, " T12"}, Case{2, 3, " TT03"}, Case{1, -1, ""}, Case{1, 0, " T0"}}) {
    SCOPED_TRACE(c.out);
    PostOpRecords()[OpInstID{1, 1}]->postOp->turretGroup = c.group;
    gNumberStandIn = c.value;
    EXPECT_EQ(Run(654), c.out);
  }
  PostOpRecords()[OpInstID{1, 1}]->postOp->turretGroup = 3;
  EXPECT_EQ(ErrorOf(654), "Post attempted to access tool group data that did not exist");
}

// The grooving walk over a scripted feature walk: the pass-1 loop commands and the axis tests
// stand in for the toolpath iterator's, each feature a position (state 17's end x) and whether
// it moves X (boolean 129) or Z (boolean 131); axis words are written as the slot's letter and
// the position of the state they are asked at.
struct GrooveFeature {
  bool movesX, movesZ;
  int32_t at;
};
std::vector<GrooveFeature> gGrooveWalk;
size_t gGrooveStep = 0;
void GrooveStepState() {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end(TPt3d{double(gGrooveWalk[gGrooveStep].at), 0, 0});
  GetStepState(17).feat.feature = f;
}
void GrooveWalkBegin() {
  gGrooveStep = 0;
  PostLoopKind = gGrooveWalk.empty() ? 0 : 6;
  if (!gGrooveWalk.empty()) GrooveStepState();
}
void GrooveWalkNext() {
  if (++gGrooveStep >= gGrooveWalk.size()) {
    PostLoopKind = 0;
    return;
  }
  GrooveStepState();
}
bool GrooveMovesX() { return gGrooveWalk[gGrooveStep].movesX; }
bool GrooveMovesZ() { return gGrooveWalk[gGrooveStep].movesZ; }
void GrooveAxisWord(int32_t slot, int32_t state, int32_t force) {
  Add(std::string(slot == 0 ? " X" : slot == 2 ? " Z" : " ?") +
          std::to_string(int(GetStepState(state).feat.feature.end().x)) + (force ? "" : "~"),
      false);
}
int32_t GrooveCurrentState(int32_t which) { return which == 0 ? 17 : 16; }
// X and Z are the linear axes of every state.
void GrooveEnterState(int32_t) {
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (int32_t slot : {0, 2}) set.SetSlot(slot, std::make_shared<CPostAxisOutputInfo>());
}

class GrooveWalk : public TurningCommands {
 protected:
  void SetUp() override {
    TurningCommands::SetUp();
    savedHooks_ = GetPostFlowHooks();
    PostFlowHooks hooks = savedHooks_;
    hooks.OutputInterpAxis = &GrooveAxisWord;
    hooks.GetCurStepStateID = &GrooveCurrentState;
    hooks.EnterStepState = &GrooveEnterState;
    SetPostFlowHooks(hooks);
    for (int32_t id : {112, 113}) commands_.push_back({id, CommandBuiltin(id)});
    for (int32_t id : {129, 131}) booleans_.push_back({id, BooleanBuiltin(id)});
    SetCommandBuiltin(112, &GrooveWalkBegin);
    SetCommandBuiltin(113, &GrooveWalkNext);
    SetBooleanBuiltin(129, &GrooveMovesX);
    SetBooleanBuiltin(131, &GrooveMovesZ);
    ResetLineEndState();
    PostRun().minimizeLineNumbers = false;
  }
  void TearDown() override {
    for (const auto& [id, fn] : commands_) SetCommandBuiltin(id, fn);
    for (const auto& [id, fn] : booleans_) SetBooleanBuiltin(id, fn);
    SetPostFlowHooks(savedHooks_);
    PostInterpolationSet().Reset();
    ClearStepStates();
    ResetLineEndState();
    PostLoopKind = 0;
    gGrooveWalk.clear();
    TurningCommands::TearDown();
  }
  // The lines command 272 writes.
  std::vector<std::string> Blocks() {
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    PostFiles().Init(out_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    Run(272);
    return PostFiles().Lines();
  }
  PostFlowHooks savedHooks_;
  std::vector<std::pair<int32_t, BuiltinCommandFn>> commands_;
  std::vector<std::pair<int32_t, BuiltinBooleanFn>> booleans_;
};

TEST_F(GrooveWalk, EveryOtherCountingFeatureFromTheThirdWritesABlockAndTheCloseRepeatsTheLast) {
  const GrooveFeature x{true, false, 0}, z{false, true, 0}, none{false, false, 0};
  auto at = [](GrooveFeature f, int32_t p) {
    f.at = p;
    return f;
  };
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    int32_t kind;
    uint8_t close;
    std::vector<GrooveFeature> walk;
    Lines blocks;
  };
  const Case cases[] = {
      {"seven along X: the 3rd, 5th and 7th", 0,
       0,
       {at(x, 1), at(x, 2), at(x, 3), at(x, 4), at(x, 5), at(x, 6), at(x, 7)},
       {"N: X3", "N: X5", "N: X7"}},
      {"features that do not move X do not count; the close goes back to the last block's", 1,
       1,
       {at(x, 1), at(none, 2), at(x, 3), at(z, 4), at(x, 5), at(x, 6), at(x, 7), at(x, 8)},
       {"N: X5", "N: X7", "N: X7"}},
      {"direction kind 2 counts the features that move Z", 2,
       1,
       {at(x, 1), at(z, 2), at(z, 3), at(x, 4), at(z, 5), at(z, 6)},
       {"N: Z5", "N: Z5"}},
      {"two counting features write no block; the close has no position kept", 0,
       1,
       {at(x, 1), at(x, 2)},
       {"N: X0"}},
      {"another direction kind counts nothing; its close has no axis, and a line of nothing is not written", 3,
       1,
       {at(x, 1), at(z, 2), at(x, 3)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearStepStates();
    trLatheOperation& s = Turned(1, 0);
    s.stationKind = c.kind;
    s.stationOption1 = c.close;
    gGrooveWalk = c.walk;
    LineEnd().sequencePrefix = "N:";
    EXPECT_EQ(Blocks(), c.blocks);
    EXPECT_EQ(PostLoopKind, 0);
  }
}

// A prefix of another length takes a sequence number for each block.
TEST_F(GrooveWalk, APrefixOfAnotherLengthNumbersTheBlocks) {
  Turned(1, 0);
  gGrooveWalk = {{true, false, 1}, {true, false, 2}, {true, false, 3}};
  LineEnd().sequencePrefix = "N";
  PostRun().startingSequenceNumber = 10;
  PostRun().sequenceIncrement = 5;
  const std::vector<std::string> blocks = Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].substr(0, 1), "N");
  EXPECT_NE(blocks[0], "N X3");  // a number follows the prefix
  EXPECT_EQ(blocks[0].substr(blocks[0].size() - 3), " X3");
}

// A mill operation has no turning data: the walk does not start.
TEST_F(GrooveWalk, AMillOperationEndsWithTheStationError) {
  MakeOp(3, Info(0, 1), 3);
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  PostOpRecords()[OpInstID{3, 1}] = rec;
  Working(3);
  gGrooveWalk = {{true, false, 1}};
  EXPECT_EQ(ErrorOf(272), kStationError);
  EXPECT_EQ(PostLoopKind, 0);
}

}  // namespace
