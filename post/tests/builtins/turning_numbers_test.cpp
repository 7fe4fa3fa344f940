// Numbers of the turning stations and turning cycles, over tables of station records on the
// operations of a part.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/store/op_access.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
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
    OpsTest::TearDown();
  }
  // A turned operation (machine 1) of a kind with a tool and a toolpath, its station record,
  // and the operation made the working and global one.
  trLatheOperation& Turned(int16_t op, int32_t kind) {
    MakeOp(op, Info(1, kind), 3);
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

}  // namespace
