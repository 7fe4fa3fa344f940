// The spindle, compensation and feed-rate type commands of the 801-900 group through post
// programs: modal spindle speeds and codes from the current step, restarts, forced writes,
// compensation switched as the step asks, and the feed-rate type keywords.
#include <memory>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/run/post_op_records.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace Korvanex::PostEngine;
using namespace op_program_test;

Command Code(const char* letter, int32_t n) {
  Command c;
  c.letter = letter;
  c.number = n;
  return c;
}
SpindleControl Spindle(int32_t fwd, int32_t rev, int32_t off) {
  SpindleControl s;
  s.label = " S";
  s.forward = Code(" M", fwd);
  s.reverse = Code(" M", rev);
  s.off = Code(" M", off);
  return s;
}

class SpindleCrc : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ResetSpindleCrcState();
    def_->millSpindles = {Spindle(3, 4, 5)};
    def_->latheSpindles = {Spindle(13, 14, 15), Spindle(23, 24, 25)};
    def_->formInfo.speedInfo.CSSCode = Code(" G", 96);
    def_->formInfo.speedInfo.FixedRPMCode = Code(" G", 97);
    def_->crc.CRCLeft = Code(" G", 41);
    def_->crc.CRCRight = Code(" G", 42);
    def_->crc.CRCOff = Code(" G", 40);
    for (const char* label : {"S", "M", "G"}) def_->formats[label] = {CompileFormat("########0"), nullptr};
    PostRun().maxSpindleSpeed = 0;
    step_.axisValues.push_back({"X", 0.0});
    step_.op = OpInstID{1, 1};
  }
  void TearDown() override {
    ResetSpindleCrcState();
    OpProgram::TearDown();
  }
  // The step the commands read, then the program's lines joined by "|".
  std::string Post(std::vector<int32_t> commands) {
    SetStepState(17, step_);
    std::vector<Korvanex::PostEngine::ProgCommand> records;
    for (int32_t c : commands) records.push_back(Cmd(c));
    records.push_back(Cmd(kEOL));
    const auto lines = RunProgram(records);
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
    return out;
  }
  AxisStateRecord step_;
};

TEST_F(SpindleCrc, LatheSpeedIsWrittenOnceUntilItChangesOrIsForced) {
  step_.partSpeedFixed = 1;
  step_.partSpindleSpeed = 800;
  step_.partSpeedChanged = 1;
  EXPECT_EQ(Post({878}), " S800");
  EXPECT_EQ(Post({878}), "");           // unchanged speed: nothing
  EXPECT_EQ(Post({890, 878}), " S800");  // forced
  EXPECT_EQ(Post({878}), "");            // the forced flag was used up
  step_.partSpindleSpeed = 900;
  step_.partSpeedChanged = 0;
  EXPECT_EQ(Post({878}), "");  // a new value without the step's change flag
  step_.partSpeedChanged = 1;
  EXPECT_EQ(Post({878}), " S900");
  // Constant surface speed writes the surface speed.
  step_.partSpeedFixed = 0;
  step_.partSurfaceSpeed = 350;
  EXPECT_EQ(Post({878}), " S350");
}

TEST_F(SpindleCrc, SpeedsInRevolutionsAreCappedAtTheSpeedLimit) {
  PostRun().maxSpindleSpeed = 2000;
  step_.partSpeedFixed = 1;
  step_.partSpindleSpeed = 3500;
  step_.partSpeedChanged = 1;
  step_.toolSpindleSpeed = 2500;
  step_.toolSpindleDir = 0;
  EXPECT_EQ(Post({878, 879}), " S2000 S2000");
}

TEST_F(SpindleCrc, TheLatheSequenceRestartsAfterTheSpindleWasSwitchedOff) {
  MakeOp(1, Info(1, 0), 3);
  Posting(1, 0, 1);
  PostOpActive = true;
  step_.partSpeedFixed = 1;
  step_.partSpindleSpeed = 600;
  step_.partSpeedChanged = 1;
  step_.partSpindleDir = 0;
  // First start: mode, speed and direction.
  EXPECT_EQ(Post({880}), " G97 S600 M13");
  EXPECT_EQ(Post({880}), "");
  // Off (forced, the step's spindle stopped), then the next start is a full restart again.
  step_.partSpindleDir = 2;
  EXPECT_EQ(Post({882, 885}), " M15");
  EXPECT_EQ(Post({880}), "");  // stopped in the step: nothing
  step_.partSpindleDir = 1;
  EXPECT_EQ(Post({880}), " G97 S600 M14");
  // A switch to constant surface speed is a restart too, with the mode code first; the
  // direction code is left out, since neither the step's restart flag nor a forced flag is set.
  step_.partSpeedFixed = 0;
  step_.partSurfaceSpeed = 300;
  EXPECT_EQ(Post({880}), " G96 S300");
  PostOpActive = false;
}

TEST_F(SpindleCrc, ForcedLatheDirectionWritesWithoutARestartFlagButTheMillOneDoesNot) {
  step_.partSpindleDir = 1;
  step_.toolSpindleDir = 0;
  EXPECT_EQ(Post({884}), "");
  EXPECT_EQ(Post({882, 884}), " M14");
  EXPECT_EQ(Post({884}), "");  // the forced flag is cleared
  EXPECT_EQ(Post({883, 886}), "");
  step_.toolDirChanged = 1;
  EXPECT_EQ(Post({886}), " M3");
}

TEST_F(SpindleCrc, OffCodesNeedAChangeOrAForcedFlagWithTheSpindleStopped) {
  step_.toolSpindleDir = 0;
  EXPECT_EQ(Post({883, 887}), "");  // forced, but the step's spindle still turns
  step_.toolSpindleDir = 2;
  EXPECT_EQ(Post({883, 887}), " M5");
  EXPECT_EQ(SpindleState().lastMillDir, 2);
  EXPECT_LT(SpindleState().lastMillSpeed, 0);
  step_.partSpindleDir = 2;
  EXPECT_EQ(Post({882, 885}), " M15");
  EXPECT_LT(SpindleState().lastLatheSpeed, 0);
}

TEST_F(SpindleCrc, TheMillSequenceRestartsOnAFirstStartAndOnADirectionChange) {
  step_.toolSpindleSpeed = 1200;
  step_.toolSpindleDir = 0;
  step_.toolDirChanged = 1;
  step_.toolSpeedChanged = 1;
  EXPECT_EQ(Post({881}), " G97 S1200 M3");  // a restart writes the fixed-speed code first
  step_.toolDirChanged = 0;
  step_.toolSpeedChanged = 0;
  EXPECT_EQ(Post({881}), "");  // modal: same speed, no change
  step_.toolSpindleSpeed = 1500;
  step_.toolSpeedChanged = 1;
  EXPECT_EQ(Post({881}), " S1500");
  // Stopped in the step: nothing, and the forced flag is gone.
  step_.toolSpindleDir = 2;
  EXPECT_EQ(Post({883, 881}), "");
  EXPECT_FALSE(SpindleState().millSpindleForced);
  // Boolean 488 reads the forced flag and the step's mill change flags.
  step_.toolSpindleDir = 0;
  SetStepState(17, step_);
  EXPECT_EQ(Direct(488), "true");  // speed change flag
  step_.toolSpeedChanged = 0;
  SetStepState(17, step_);
  EXPECT_EQ(Direct(488), "false");
  SpindleState().millSpindleForced = true;
  EXPECT_EQ(Direct(488), "true");
}

// A change flag that the program iterator reports again for a spindle already written as the
// step has it (a walk over steps seen before) writes nothing more; a new speed is written alone.
TEST_F(SpindleCrc, AChangeAlreadyWrittenIsNotWrittenAgain) {
  step_.turretGroup = 1;
  step_.toolSpindleSpeed = 1200;
  step_.toolSpindleDir = 0;
  step_.toolDirChanged = 1;
  step_.toolSpeedChanged = 1;
  EXPECT_EQ(Post({881}), " G97 S1200 M3");
  EXPECT_EQ(Post({881}), "");
  EXPECT_EQ(Post({886}), "");
  step_.toolSpindleSpeed = 1500;
  EXPECT_EQ(Post({881}), " S1500");
  // The lathe spindle likewise.
  MakeOp(1, Info(1, 0), 3);
  Posting(1, 0, 1);
  PostOpActive = true;
  step_.partSpindle = 1;
  step_.partSpeedFixed = 1;
  step_.partSpindleSpeed = 600;
  step_.partSpindleDir = 0;
  step_.partDirChanged = 1;
  step_.partSpeedChanged = 1;
  EXPECT_EQ(Post({880}), " G97 S600 M13");
  EXPECT_EQ(Post({880}), "");
  PostOpActive = false;
}

// The post's own off code (42) stops a spindle that the program iterator keeps turning into
// the next operation (the same tool at the same speed, no change flag): the next spindle
// sequence starts it again, once; a start code of the post's own (41) leaves nothing to start.
TEST_F(SpindleCrc, TheNextSequenceStartsASpindleThePostsOwnOffCodeStopped) {
  step_.turretGroup = 1;
  step_.toolSpindleSpeed = 1200;
  step_.toolSpindleDir = 0;
  step_.toolDirChanged = 1;
  step_.toolSpeedChanged = 1;
  EXPECT_EQ(Post({881}), " G97 S1200 M3");
  step_.toolDirChanged = 0;
  step_.toolSpeedChanged = 0;
  EXPECT_EQ(Post({42}), " M5");
  EXPECT_EQ(SpindleState().lastMillDir, 2);
  EXPECT_EQ(Post({887}), "");  // off already
  EXPECT_EQ(Post({881}), " G97 S1200 M3");
  EXPECT_EQ(Post({881}), "");
  // After an off code the speed is written again, as after 887; the start code was written.
  EXPECT_EQ(Post({42, 41}), " M5 M3");
  EXPECT_EQ(Post({881}), " S1200");
  // A spindle of another turret group is not the one stopped: no start code.
  EXPECT_EQ(Post({42}), " M5");
  step_.turretGroup = 2;
  EXPECT_EQ(Post({881}), " S1200");
  step_.turretGroup = 1;
  // Stopped in the iterator too: the stop is the iterator's from then on, and a start needs
  // the iterator's change flag.
  step_.toolSpindleDir = 2;
  EXPECT_EQ(Post({881}), "");
  step_.toolSpindleDir = 0;
  EXPECT_EQ(Post({881}), "");
  step_.toolDirChanged = 1;
  EXPECT_EQ(Post({881}), " G97 S1200 M3");
  step_.toolDirChanged = 0;

  // A lathe part's off code stops the lathe spindle of the working operation's work piece.
  MakeOp(1, Info(1, 0), 3);
  Posting(1, 0, 1);
  PostOpActive = true;
  PostRun().lathePart = true;
  step_.partSpindle = 1;
  step_.partSpeedFixed = 1;
  step_.partSpindleSpeed = 600;
  step_.partSpindleDir = 0;
  step_.partDirChanged = 1;
  step_.partSpeedChanged = 1;
  EXPECT_EQ(Post({880}), " G97 S600 M13");
  step_.partDirChanged = 0;
  step_.partSpeedChanged = 0;
  EXPECT_EQ(Post({880}), "");
  EXPECT_EQ(Post({42}), " M15");
  EXPECT_EQ(Post({885}), "");  // off already
  EXPECT_EQ(Post({880}), " G97 S600 M13");
  EXPECT_EQ(Post({880}), "");
  PostRun().lathePart = false;
  PostOpActive = false;
}

TEST_F(SpindleCrc, FeedRateTypeKeywords) {
  const struct {
    const char* word;
    int32_t type;
  } cases[] = {{"inversetime", 1}, {"UnitsPerRev", 2}, {"PARTSPACEUPM", 3}, {"MACHINESPACEUPM", 4},
               {"anglefeed", 4},   {"OKYMAUPM", 5},    {"YASNACUPM", 6},    {"FEEDPERMINUTE", 0}, {"", 0}};
  for (const auto& c : cases) {
    RunProgram({Cmd(897), Lit(1)}, {c.word});
    EXPECT_EQ(PostRun().forcedFeedRateType, c.type) << c.word;
  }
  EXPECT_EQ(RunProgram({Cmd(897)}), (std::vector<std::string>{"error: Required literal not found"}));
}

TEST_F(SpindleCrc, CompensationIsSwitchedOnlyOnAMoveLongerThanTheTolerance) {
  static int32_t wanted = 1;
  static PostMoveInfo move;
  PostFlowHooks hooks;
  hooks.CrcSideWanted = [] { return wanted; };
  hooks.CurrentMove = [](PostMoveInfo& m) {
    m = move;
    return true;
  };
  SetPostFlowHooks(hooks);
  step_.feat.feature.type = 1;  // a line, not a point
  move.end[0] = xAccuracy / 2;
  EXPECT_EQ(Post({801}), "");
  EXPECT_EQ(CodeState().CrcSide, 0);  // so the next step tries again
  move.end[0] = 0.5;
  EXPECT_EQ(Post({801}), " G41");
  EXPECT_TRUE(CodeState().CrcWritten);
  EXPECT_EQ(Post({801}), "");  // already on that side
  wanted = 2;
  EXPECT_EQ(Post({801}), " G42");
  wanted = 0;
  EXPECT_EQ(Post({801}), " G40");
  // 802 and 804 mark the state without writing: the step then asks for what is marked.
  wanted = 1;
  EXPECT_EQ(Post({802, 801}), "");
  wanted = 0;
  EXPECT_EQ(Post({804, 801}), "");
  wanted = 1;
}


// The spindle record: the lathe one by the post record's work piece, the mill one by its turret
// group, of the previous operation while the walk stands between two operations (loop kinds 1
// and 5), else of the working one; 0, none or a number past the list takes the first.
TEST_F(SpindleCrc, TheSpindleRecordFollowsThePostRecordOfTheSwitchedOperation) {
  def_->millSpindles.push_back(Spindle(33, 34, 35));
  auto record = [](int16_t op, int32_t workpiece, int32_t group) {
    MakeOp(op, Info(0, 1), 3);
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 3;
    rec->postOp->workpiece = workpiece;
    rec->postOp->turretGroup = group;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  };
  record(1, 2, 2);
  record(2, 1, 1);
  record(3, 0, 0);
  record(4, 7, 7);
  struct Case {
    int16_t global, previous;
    int32_t loopKind;
    const char* lines;  // 886 (mill forward), then 882 and 884 (lathe forward)
  };
  const Case cases[] = {
      {1, 0, 0, " M33| M23"}, {2, 0, 0, " M3| M13"},  {3, 0, 0, " M3| M13"},  {4, 0, 0, " M3| M13"},
      {2, 1, 1, " M33| M23"}, {2, 1, 5, " M33| M23"}, {2, 1, 0, " M3| M13"},  {2, 1, 6, " M3| M13"},
      {1, 2, 1, " M3| M13"},  {2, 0, 1, " M3| M13"},  {0, 0, 0, " M3| M13"},
  };
  step_.toolSpindleDir = 0;
  step_.toolDirChanged = 1;
  step_.partSpindleDir = 0;
  for (const Case& c : cases) {
    // Each case a run of its own: the commands write a direction they wrote last only again on a
    // new change.
    ResetSpindleCrcState();
    Posting(c.global, c.previous, c.global);
    PostLoopKind = c.loopKind;
    SetStepState(17, step_);
    const auto lines = RunProgram({Cmd(886), Cmd(kEOL), Cmd(882), Cmd(884), Cmd(kEOL)});
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
    EXPECT_EQ(out, c.lines) << c.global << " after " << c.previous << " in loop kind " << c.loopKind;
  }
  PostLoopKind = 0;
}


// Without a restart the mill sequence writes what the speed command alone writes right after
// the step is read: the same word, the same state left, across speeds, the speed limit, a
// forced speed, and stops of the post's own that the step ends or keeps.
TEST_F(SpindleCrc, TheMillSequenceWithoutARestartWritesWhatTheSpeedCommandWrites) {
  const struct {
    const char* what;
    double speed, lastSpeed;
    int32_t limit;
    bool speedForced;
    std::vector<int32_t> millStopped, latheStopped;
    int32_t partDir;
  } cases[] = {
      {"same speed", 1200, 1200, 0, false, {}, {}, 2},
      {"new speed", 1500, 1200, 0, false, {}, {}, 2},
      {"capped to the last speed", 2500, 2000, 2000, false, {}, {}, 0},
      {"capped to a new speed", 2500, 1200, 2000, false, {}, {}, 0},
      {"below the limit", 1500, 1200, 2000, false, {}, {}, 0},
      {"forced at the same speed", 1200, 1200, 0, true, {}, {}, 2},
      {"another group stopped", 1200, 1200, 0, false, {2, 2}, {}, 2},
      {"this group stopped, same direction", 1200, 1200, 0, false, {1}, {}, 2},
      {"a lathe stop the step ends", 1500, 1200, 0, false, {}, {1, 3, 1}, 2},
      {"a lathe stop the step keeps", 1500, 1200, 0, false, {}, {1}, 0},
  };
  for (const auto& c : cases) {
    std::string out[2];
    SpindleCrcState after[2];
    for (int which = 0; which < 2; ++which) {
      ResetSpindleCrcState();
      PostRun().maxSpindleSpeed = c.limit;
      SpindleState().lastMillSpeed = c.lastSpeed;
      SpindleState().lastMillDir = 0;
      SpindleState().millSpeedForced = c.speedForced;
      SpindleState().millStoppedByCode = c.millStopped;
      SpindleState().latheStoppedByCode = c.latheStopped;
      step_.turretGroup = 1;
      step_.partSpindle = 1;
      step_.partSpindleDir = c.partDir;
      step_.toolSpindleSpeed = c.speed;
      step_.toolSpindleDir = 0;
      step_.toolDirChanged = 0;
      step_.toolSpeedChanged = 1;
      out[which] = Post({which == 0 ? 881 : 879});
      after[which] = SpindleState();
    }
    EXPECT_EQ(out[0], out[1]) << c.what;
    EXPECT_EQ(after[0].lastMillSpeed, after[1].lastMillSpeed) << c.what;
    EXPECT_EQ(after[0].millSpeedForced, after[1].millSpeedForced) << c.what;
    EXPECT_EQ(after[0].millStoppedByCode, after[1].millStoppedByCode) << c.what;
    EXPECT_EQ(after[0].latheStoppedByCode, after[1].latheStoppedByCode) << c.what;
    EXPECT_EQ(after[0].lastMillDir, after[1].lastMillDir) << c.what;
    EXPECT_FALSE(after[0].millSpindleForced) << c.what;
  }
  // The answers themselves, for two of the cases: the limit holds, and a forced speed is written.
  ResetSpindleCrcState();
  PostRun().maxSpindleSpeed = 2000;
  SpindleState().lastMillSpeed = 1200;
  SpindleState().lastMillDir = 0;
  step_.toolSpindleSpeed = 2500;
  EXPECT_EQ(Post({881}), " S2000");
  EXPECT_EQ(Post({881}), "");
  SpindleState().millSpeedForced = true;
  EXPECT_EQ(Post({881}), " S2000");
}

}  // namespace
