// NC lines of a posted toolpath checked byte for byte: the shipped post's formats and word
// rules (axis words only when they change, arc centres without zero words, a modal feed) over a
// replayed inch part, run through InitPost, PostProcess and PostCleanup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "post/tests/run/nc_check_support.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/stored_path.h"
#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_file.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/post_output.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/ticks.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;
using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kMotionCodeCmd = 950;  // free command numbers the test fills
constexpr int32_t kCentreWordsCmd = 951;

// The motion code of the current move: G0 for a rapid, G2/G3 for an arc, else G1; each only
// when it is not in force (what the shipped post's motion booleans choose).
void TestMotionCode() {
  PostMoveInfo m;
  const int32_t type = CurrentMoveFeatureType(nullptr);
  if (!CurrentMove(m)) return;
  if (type == kFeatRapid) {
    CommandBuiltin(128)();
    return;
  }
  if (m.isArc) {
    // The direction of the arc from its start tangent and the chord.
    const double cross = m.startDir[0] * (m.end[1] - m.start[1]) - m.startDir[1] * (m.end[0] - m.start[0]);
    CommandBuiltin(cross > 0 ? 386 : 385)();
    return;
  }
  CommandBuiltin(314)();
}
void TestCentreWords() {
  PostMoveInfo m;
  if (CurrentMove(m) && m.isArc) CommandBuiltin(418)();
}

// Replaces every occurrence of a text.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The shipped post (whose words carry a leading blank, trimmed at the start of a line) with a
// program that writes every move of the feature loop and the given milling feed type.
// With quadrants, each move of the feature loop is written once per quadrant piece.
std::string GoldenPostText(int32_t millingFeedType, bool quadrants = false) {
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  text = text.substr(0, text.find("literals \"%\""));
  Replace(text, "defaultFeedRateTypes\n  milling 2", "defaultFeedRateTypes\n  milling " + std::to_string(millingFeedType));
  text +=
      "literals \"%\"\n"
      "code 0\n  name \"Root\"\n  literal 1\n  command 15\n" +
      std::string(quadrants ? "  command 432\n" : "") + "  command 143\n  command 112\n" +
      (quadrants ? "  command 395\n" : "") +
      "  command 950\n  command 370\n  command 951\n  command 332\n  command 15\n" +
      (quadrants ? "  command 396\n" : "") + "  command 113\n  command 144\n  literal 1\n  command 15\nend\n";
  return text;
}

// The shipped post's definitions, up to its literals and program.
std::string ShippedPostDefinitions() {
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  return text.substr(0, text.find("literals \"%\""));
}
// The shipped post's words with a program that walks each drilling hole by hole inside the
// feature loop and writes every motion of each hole's expanded cycle; with `drillingOnly` the
// hole loop stands in a block for drilling operations (boolean 174) from their second hole on
// (boolean 5: at the first, the cycle's approach is searched by the element marks that only a
// pieced link carries); with `fromFirstHole` the block takes every hole, the first included.
std::string HoleLoopPostText(bool drillingOnly = true, bool fromFirstHole = false) {
  const std::string text = ShippedPostDefinitions();
  const std::string open = !drillingOnly  ? ""
                           : fromFirstHole ? "  command 388\n  boolean 174\n"
                                           : "  command 388\n  boolean 174\n  command 388\n  boolean 5\n  command 392\n",
                    close = !drillingOnly ? "" : fromFirstHole ? "  command 348\n" : "  command 348\n  command 348\n";
  return text +
         "literals \"%\"\n"
         "code 0\n  name \"Root\"\n  literal 1\n  command 15\n  command 143\n  command 112\n" + open +
         "  command 703\n  command 950\n  command 370\n  command 332\n  command 15\n  command 704\n" + close +
         "  command 113\n  command 144\n  literal 1\n  command 15\nend\n";
}

class PostingGolden : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    posttest::StartPostingTest();
    SetInterOpCalcFactory(nullptr);
    savedMotion_ = CommandBuiltin(kMotionCodeCmd);
    savedCentres_ = CommandBuiltin(kCentreWordsCmd);
    SetCommandBuiltin(kMotionCodeCmd, &TestMotionCode);
    SetCommandBuiltin(kCentreWordsCmd, &TestCentreWords);
    dir_ = std::filesystem::temp_directory_path() / ("kv_golden_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath((dir_ / "golden.post").string());
    settings_->OutputFiles[1] = PostFileInfo::FromPath((dir_ / "PART.NC").string());
  }
  void TearDown() override {
    posttest::EndPostingTest();
    SetCommandBuiltin(kMotionCodeCmd, savedMotion_);
    SetCommandBuiltin(kCentreWordsCmd, savedCentres_);
    std::filesystem::remove_all(dir_);
    ReplayTest::TearDown();
  }

  // The inch part: one contour operation, tool 1 at rpm and 10 in/min.
  void MakePart(double rpm) {
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, rpm);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    OpWithPath(1, info, 1,
               {Move(kFeatRapid, {0, 0, 0.1}, {0, 0, 0.1}), Move(kFeatLine, {0, 0, 0.1}, {0, 0, -0.05}),
                Move(kFeatLine, {0, 0, -0.05}, {2, 0, -0.05}), ArcAbout({2, 0, -0.05}, {2, 1, -0.05}, {2, 0.5, -0.05}, 1),
                Move(kFeatLine, {2, 1, -0.05}, {0, 1, -0.05}), Move(kFeatLine, {0, 1, -0.05}, {0, 0, -0.05}),
                Move(kFeatRapid, {0, 0, -0.05}, {0, 0, 0.1})});
  }
  // The drilling of the hole-loop tests: two holes 0.5 deep at (1, 1) and (4, 1), R level 0.1,
  // fed at 5 in/min on tool 1 at 800. Its link carries the operation markers that frame the
  // drilling's start state, as the machine's own links do, and with `piecedLink` the pieces and
  // the marked approach of a machine's link too.
  // With `cycle` 5 the drilling is a chip-breaker peck cycle, 0.25 a peck, backing off 0.02.
  void MakeDrilling(bool piecedLink = false, int32_t cycle = 0) {
    if (piecedLink) {
      SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
        return std::make_unique<posttest::LevelLink>(2, nullptr, true, true);
      });
    } else {
      SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
        return std::make_unique<posttest::LevelLink>(2, nullptr, true);
      });
    }
    MakePart(1200);
    trOpInfo info = Drill(cycle, 0.1, 1.0);
    info.set(OpInfoCommon::kSpindleSpeed, 800.0);
    info.set(OpInfoDrill::kEntryFeed, 5.0);
    if (cycle == 5) {
      info.set(OpInfoDrill::kPeckDepth, 0.25);
      info.set(OpInfoDrill::kPeckRetract, 0.02);
    }
    OpWithPath(2, info, 1,
               {Point({1, 1, -0.5}), Point({4, 1, -0.5}),
                Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
  }
  // Runs the post; the lines written from the first feed move on, empty lines left out, and the
  // run's error, if any.
  std::vector<std::string> Post(int32_t millingFeedType, std::string* error = nullptr, bool quadrants = false) {
    return PostText(GoldenPostText(millingFeedType, quadrants), error);
  }
  std::vector<std::string> PostText(const std::string& text, std::string* error = nullptr) {
    SetPostModelForRun(ReadPostDefinition(text.data(), text.size()));
    EXPECT_TRUE(InitPost(settings_, false));
    PostProcess(false);
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
      if (error && !r.text.empty()) *error = r.text;
    PostCleanup();
    std::vector<std::string> out;
    bool started = false;
    for (const std::string& l : PostFiles().Lines()) {
      if (l.rfind("G1", 0) == 0) started = true;
      if (started && l != "\n") out.push_back(l);
    }
    return out;
  }

  std::filesystem::path dir_;
  std::shared_ptr<PostingSettings> settings_;
  BuiltinCommandFn savedMotion_ = nullptr, savedCentres_ = nullptr;
};

TEST_F(PostingGolden, TheFeedMovesOfTheContourPostExactly) {
  MakePart(1200);
  const std::vector<std::string> lines = Post(2);  // feed type 2 of the definition: per minute
  EXPECT_EQ(lines, (std::vector<std::string>{"G1 Z-.05 F10.\n", "X2.\n", "G3 Y1. J.5\n", "G1 X0.\n", "Y0.\n",
                                             "G0 Z.1\n", "%\n"}));
}

// At the end of each feature (command 113): the axis values of the feature state, the machine
// position the written words left, and a tool-tip value solved through the frames.
struct FeatureValues {
  TPt3d end, value, current;
  double tipX = 0;
  TPt3d placedCentre, placedValue;  // scratch state 20 placed at (1.5, 0.25, -0.3)
};
std::vector<FeatureValues>& Seen() {
  static std::vector<FeatureValues> seen;
  return seen;
}
int32_t OnRecord(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  if (r.type != kRecCommand || r.command != 113) return 0;
  const AxisStateRecord& s = GetStepState(17);
  if (!IsPathMotionType(s.feat.feature.type)) return 0;
  FeatureValues v;
  v.end = s.feat.feature.end();
  v.value = {LinearValueAt(0, 17).value, LinearValueAt(1, 17).value, LinearValueAt(2, 17).value};
  v.current = {LinearCurrentValue(0, 17).value, LinearCurrentValue(1, 17).value, LinearCurrentValue(2, 17).value};
  v.tipX = ToolTipValue(1.25, 0, 17).value;
  const TPt3d target{1.5, 0.25, -0.3};
  CopyStepState(17, 20);
  PlaceStepStateDirect(target, 20);
  v.placedCentre = ToolCenterInPart(20);
  CopyStepState(17, 20);
  PlaceStepStateAtPoint(target, 20);
  v.placedValue = {LinearValueAt(0, 20).value, LinearValueAt(1, 20).value, LinearValueAt(2, 20).value};
  Seen().push_back(v);
  return 0;
}

TEST_F(PostingGolden, TheWrittenWordsMoveTheTrackedMachineToEachFeaturesEndAndStatesArePlacedAtPoints) {
  MakePart(1200);
  Seen().clear();
  AddPostCallBack(kPostEvBeforeRecord, &OnRecord);
  Post(2);
  ASSERT_GE(Seen().size(), 6u);
  for (const FeatureValues& v : Seen()) {
    for (double d : {v.value.x - v.end.x, v.value.y - v.end.y, v.value.z - v.end.z,
                     v.current.x - v.end.x, v.current.y - v.end.y, v.current.z - v.end.z})
      EXPECT_NEAR(d, 0.0, 1e-9) << v.end.x << " " << v.end.y << " " << v.end.z;
    EXPECT_NEAR(v.tipX, 1.25, 1e-9);
    for (double d : {v.placedCentre.x - 1.5, v.placedCentre.y - 0.25, v.placedCentre.z + 0.3, v.placedValue.x - 1.5,
                     v.placedValue.y - 0.25, v.placedValue.z + 0.3})
      EXPECT_NEAR(d, 0.0, 1e-9);
  }
}

TEST_F(PostingGolden, AFeedPerRevolutionAtSpindleSpeedZeroEndsTheRunWithItsError) {
  MakePart(0);
  std::string error;
  const std::vector<std::string> lines = Post(1, &error);  // per revolution
  EXPECT_NE(error.find("Feed rate per revolution with spindle speed 0 in operation 1"), std::string::npos) << error;
  for (const std::string& l : lines) EXPECT_EQ(l.find("inf"), std::string::npos) << l;
}

// An arc of radius 1 about the origin from 10 to 200 degrees, written by quadrants: three
// pieces ending at 90 and 180 degrees and at the arc's end, each with its centre from its own
// start. LinuxCNC's interpreter reads the three arcs with those ends about the origin.
TEST_F(PostingGolden, AnArcIsWrittenInOnePiecePerQuadrantItPassesThrough) {
  const double kDeg = 3.14159265358979323846 / 180.0;
  const TPt3d from{std::cos(10 * kDeg), std::sin(10 * kDeg), -0.05}, to{std::cos(200 * kDeg), std::sin(200 * kDeg), -0.05};
  trOpInfo info = Contour(1, 0);
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  info.set(OpInfoCut::kEntryFeed, 10.0);
  info.set(OpInfoCut::kFeed, 10.0);
  OpWithPath(1, info, 1,
             {Move(kFeatRapid, {from.x, from.y, 0.1}, {from.x, from.y, 0.1}),
              Move(kFeatLine, {from.x, from.y, 0.1}, from), ArcAbout(from, to, {0, 0, -0.05}, 1),
              Move(kFeatRapid, to, {to.x, to.y, 0.1})});
  const std::vector<std::string> lines = Post(2, nullptr, true);
  // 10 degrees: (.9848, .1736); 200 degrees: (-.9397, -.342).
  EXPECT_EQ(lines, (std::vector<std::string>{"G1 Z-.05 F10.\n", "G3 X0. Y1. I-.9848 J-.1736\n", "X-1. Y0. J-1.\n",
                                             "X-.9397 Y-.342 I1.\n", "G0 Z.1\n", "%\n"}));

  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines);
  std::vector<std::vector<double>> arcs;
  for (const std::string& l : run.lines)
    if (l.find("ARC_FEED(") != std::string::npos) arcs.push_back(nccheck::CallArguments(l, "ARC_FEED"));
  ASSERT_EQ(arcs.size(), 3u) << nccheck::Joined(run.lines);
  const double ends[] = {90, 180, 200};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_GE(arcs[k].size(), 4u);
    // ARC_FEED(first end, second end, first axis of the centre, second axis of the centre, ...)
    EXPECT_NEAR(arcs[k][0], std::cos(ends[k] * kDeg), 1e-4);
    EXPECT_NEAR(arcs[k][1], std::sin(ends[k] * kDeg), 1e-4);
    EXPECT_NEAR(arcs[k][2], 0, 1e-4);
    EXPECT_NEAR(arcs[k][3], 0, 1e-4);
  }
}

// The machine state at the ends of the depth cuts of the long-hand test below, from the
// contour's own geometry: cut k begins at the plunge's start (0, 0, 0.1) and ends back at the
// origin, each 0.05 below the one before.
bool DepthCutEnds(const PieceStateRequest& req, CPath*, MachAxisStatePtr& state, TPt3d& point, MachRot&) {
  const double k = req.counters.ZPassIndex;
  point = req.at_start ? TPt3d{0, 0, 0.1 - 0.05 * k} : TPt3d{0, 0, -0.05 * (k + 1)};
  state = std::make_shared<MachAxisState>();
  return true;
}

// A closed contour of two depth cuts (0.05 deep each, from the 0.1 feed plane, with a 0.5
// start height) with depth repeats written out long-hand by the posting settings: both cuts are
// posted, the second one 0.05 below the first, with the link between them written in full. The
// second cut's start sets the output up afresh; what the retract wrote just before still moves
// the tracked machine, so the link's level move at the start height (which goes nowhere) writes
// no block, and the axis words stay modal against where the machine is. LinuxCNC's interpreter
// feeds along the contour at both depths, and between the cuts it rises at rapid to the start
// height and comes down to the second cut's feed plane, with no feed upwards and no block that
// leaves the machine where it was.
TEST_F(PostingGolden, ALongHandDepthRepeatPostsEveryCut) {
  InterOpServices services = GetInterOpServices();
  services.GetPieceMachineState = &DepthCutEnds;
  SetInterOpServices(services);
  trOpInfo info = Contour(2, 0.05);
  info.set(OpInfoCommon::kClearance0, 0.1);
  info.set(OpInfoCommon::kZValue, 0.5);
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  info.set(OpInfoCut::kEntryFeed, 10.0);
  info.set(OpInfoCut::kFeed, 10.0);
  OpWithPath(1, info, 1,
             {Move(kFeatLine, {0, 0, 0.1}, {0, 0, -0.05}), Move(kFeatLine, {0, 0, -0.05}, {2, 0, -0.05}),
              Move(kFeatLine, {2, 0, -0.05}, {2, 1, -0.05}), Move(kFeatLine, {2, 1, -0.05}, {0, 0, -0.05})});
  settings_->LonghandMode = 1;  // depth repeats written out
  EXPECT_EQ(Post(2), (std::vector<std::string>{"G1 X0. Y0. Z-.05 F10.\n", "X2.\n", "Y1.\n", "X0. Y0.\n", "G0 Z.5\n",
                                               "Z.05\n", "G1 Z-.1\n", "X2.\n", "Y1.\n", "X0. Y0.\n", "%\n"}));

  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines);
  const nccheck::InterpreterMoves moves = nccheck::MovesOf(run);
  // The contour's corners at each depth, in the order they are cut.
  const double corners[][2] = {{2, 0}, {2, 1}, {0, 0}};
  for (double depth : {-0.05, -0.1}) {
    SCOPED_TRACE(depth);
    size_t found = 0;
    for (const std::vector<double>& f : moves.feeds)
      if (found < 3 && std::fabs(f[0] - corners[found][0]) < 1e-4 && std::fabs(f[1] - corners[found][1]) < 1e-4 &&
          std::fabs(f[2] - depth) < 1e-4)
        ++found;
    EXPECT_EQ(found, 3u) << nccheck::Joined(run.lines);
  }
  // Every feed goes down or stays level; the rapids between the cuts reach the start height.
  for (size_t i = 1; i < moves.feeds.size(); ++i) EXPECT_LE(moves.feeds[i][2], moves.feeds[i - 1][2] + 1e-9);
  double highest = -1;
  for (const std::string& l : run.lines)
    if (l.find("STRAIGHT_TRAVERSE(") != std::string::npos)
      highest = std::max(highest, nccheck::CallArguments(l, "STRAIGHT_TRAVERSE").at(2));
  EXPECT_NEAR(highest, 0.5, 1e-9) << nccheck::Joined(run.lines);
  // Each straight move the interpreter makes goes somewhere.
  std::vector<double> at;
  for (const std::string& l : run.lines)
    for (const char* call : {"STRAIGHT_TRAVERSE", "STRAIGHT_FEED"})
      if (l.find(std::string(call) + "(") != std::string::npos) {
        const std::vector<double> to = nccheck::CallArguments(l, call);
        ASSERT_GE(to.size(), 3u) << l;
        if (!at.empty())
          EXPECT_GT(std::fabs(to[0] - at[0]) + std::fabs(to[1] - at[1]) + std::fabs(to[2] - at[2]), 1e-9)
              << l << "\n" << nccheck::Joined(run.lines);
        at.assign(to.begin(), to.begin() + 3);
      }
}

// What the hole loop's end command finds at each pass: the loop kind, the type of the pass's
// motion (stepper state 24), boolean 5 and the loop depth.
struct HolePass {
  int32_t kind = 0, type = 0;
  bool first = false;
};
std::vector<HolePass>& HolePasses() {
  static std::vector<HolePass> passes;
  return passes;
}
std::vector<int32_t>& KindsAtFeatureEnd() {
  static std::vector<int32_t> kinds;
  return kinds;
}
int32_t OnHoleRecord(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  if (r.type != kRecCommand) return 0;
  if (r.command == 704)
    HolePasses().push_back({PostLoopKind, int32_t(GetStepState(24).feat.feature.type), BooleanBuiltin(5)()});
  if (r.command == 113) KindsAtFeatureEnd().push_back(PostLoopKind);
  return 0;
}

// The second hole of the drilling, walked inside the feature loop, runs the loop body once per
// motion of its expanded cycle: down to the R level, the feed to the hole's depth, the rapid
// out. Its first pass is the loop's first step (boolean 5), and the loop ends back in the
// feature loop. LinuxCNC's interpreter feeds straight down into the hole from its R level.
// With a link whose approach down to the drilling is marked as the machine marks it, the hole
// loop starts at the drilling's first hole too: each hole gives three passes (down to the R
// level, the feed, out to the retract height), the first of each hole being the loop's first
// step. LinuxCNC's interpreter feeds into both holes, each straight down from its R level.
TEST_F(PostingGolden, TheHoleLoopWalksADrillingFromItsFirstHole) {
  MakeDrilling(true);
  HolePasses().clear();
  KindsAtFeatureEnd().clear();
  AddPostCallBack(kPostEvBeforeRecord, &OnHoleRecord);
  std::string error;
  EXPECT_EQ(PostText(HoleLoopPostText(true, true), &error),
            (std::vector<std::string>{"G1 Z-.5 F5.\n", "G0 Z1.\n", "X4. Z.1\n", "G1 Z-.5\n", "G0 Z1.\n", "%\n"}));
  EXPECT_EQ(error, "");
  ASSERT_EQ(HolePasses().size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(HolePasses()[k].kind, 7);
    EXPECT_EQ(HolePasses()[k].type, (k % 3 == 1 ? kFeatLine : kFeatRapid));
    EXPECT_EQ(HolePasses()[k].first, k % 3 == 0);
  }
  for (int32_t kind : KindsAtFeatureEnd()) EXPECT_EQ(kind, 6);
  EXPECT_FALSE(CodeState().HoleLoopOpen);

  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines);
  // Each feed below the contour's depth, with the point the interpreter stood at before it.
  std::vector<std::vector<double>> feeds, starts;
  std::vector<double> at;
  for (const std::string& l : run.lines) {
    for (const std::string call : {"STRAIGHT_TRAVERSE", "STRAIGHT_FEED"}) {
      if (l.find(call + "(") == std::string::npos) continue;
      const std::vector<double> a = nccheck::CallArguments(l, call);
      if (a.size() < 3) continue;
      if (call == "STRAIGHT_FEED" && a[2] < -0.2) {
        feeds.push_back(a);
        starts.push_back(at);
      }
      at = a;
    }
  }
  ASSERT_EQ(feeds.size(), 2u) << nccheck::Joined(run.lines);
  const double holes[][2] = {{1, 1}, {4, 1}};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_GE(starts[k].size(), 3u);
    for (size_t axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(feeds[k][axis], holes[k][axis], 1e-4);
      EXPECT_NEAR(starts[k][axis], holes[k][axis], 1e-4);
    }
    EXPECT_NEAR(feeds[k][2], -0.5, 1e-4);
    EXPECT_NEAR(starts[k][2], 0.1, 1e-4);
  }
}

// Inside the hole loop a post that does not drill through the stepper reads the hole depth
// (command 60, number 57) at the end of the pass's own motion, and the R level (command 61,
// number 406) at the hole's reference level. So only the feed to the bottom of a hole writes the
// hole's depth; the passes down to the R level, out to the retract height and, in a peck cycle,
// the pecks and their backing off write those heights. The heights are the drilling's own:
// R level 0.1, bottom -0.5, retract height 1; pecks of 0.25 from the R level (-0.15, -0.4), each
// backed off by 0.02, then the feed to the bottom.
struct HoleLoopDepthCase {
  const char* name;
  int32_t cycle;
  std::vector<std::string> perHole;
};
void PrintTo(const HoleLoopDepthCase& c, std::ostream* os) { *os << c.name; }
class HoleLoopDepths : public PostingGolden, public ::testing::WithParamInterface<HoleLoopDepthCase> {};
TEST_P(HoleLoopDepths, TheDepthIsTheEndOfEachMotionAndTheRLevelTheHoles) {
  MakeDrilling(true, GetParam().cycle);
  const std::string text = ShippedPostDefinitions() +
                           "literals \"%\"\n"
                           "code 0\n  name \"Root\"\n  command 143\n  command 112\n  command 388\n  boolean 174\n"
                           "  command 703\n  command 60\n  command 61\n  command 15\n  command 704\n"
                           "  command 348\n  command 113\n  command 144\nend\n";
  SetPostModelForRun(ReadPostDefinition(text.data(), text.size()));
  ASSERT_TRUE(InitPost(settings_, false));
  PostProcess(false);
  std::string error;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
    if (!r.text.empty()) error = r.text;
  PostCleanup();
  EXPECT_EQ(error, "");
  std::vector<std::string> lines, expected;
  for (const std::string& l : PostFiles().Lines())
    if (l != "\n") lines.push_back(l);
  for (int hole = 0; hole < 2; ++hole)
    for (const std::string& l : GetParam().perHole) expected.push_back(l + " R.1\n");
  EXPECT_EQ(lines, expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, HoleLoopDepths,
    ::testing::Values(HoleLoopDepthCase{"Drill", 0, {"Z.1", "Z-.5", "Z1."}},
                      HoleLoopDepthCase{"ChipBreaker", 5, {"Z.1", "Z-.15", "Z-.13", "Z-.4", "Z-.38", "Z-.5", "Z1."}}),
    [](const ::testing::TestParamInfo<HoleLoopDepthCase>& i) { return std::string(i.param.name); });

TEST_F(PostingGolden, TheHoleLoopWritesEveryMotionOfTheHolesCycle) {
  MakeDrilling();
  HolePasses().clear();
  KindsAtFeatureEnd().clear();
  AddPostCallBack(kPostEvBeforeRecord, &OnHoleRecord);
  std::string error;
  PostText(HoleLoopPostText(), &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(HolePasses().size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(HolePasses()[k].kind, 7);
    EXPECT_EQ(HolePasses()[k].type, (k == 1 ? kFeatLine : kFeatRapid));
    EXPECT_EQ(HolePasses()[k].first, k == 0);
  }
  // Back in the feature loop after the hole, at every feature's end.
  ASSERT_FALSE(KindsAtFeatureEnd().empty());
  for (int32_t kind : KindsAtFeatureEnd()) EXPECT_EQ(kind, 6);
  EXPECT_FALSE(CodeState().HoleLoopOpen);

  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines);
  // The feeds below the contour's depth: one, from where the interpreter stood (the previous
  // traverse's end, the R level over the hole) to the hole's bottom.
  std::vector<std::vector<double>> feeds, starts;
  std::vector<double> at;
  for (const std::string& l : run.lines) {
    for (const std::string call : {"STRAIGHT_TRAVERSE", "STRAIGHT_FEED"}) {
      if (l.find(call + "(") == std::string::npos) continue;
      const std::vector<double> a = nccheck::CallArguments(l, call);
      if (a.size() < 3) continue;
      if (call == "STRAIGHT_FEED" && a[2] < -0.2) {
        feeds.push_back(a);
        starts.push_back(at);
      }
      at = a;
    }
  }
  ASSERT_EQ(feeds.size(), 1u) << nccheck::Joined(run.lines);
  EXPECT_NEAR(feeds[0][0], 4, 1e-4);
  EXPECT_NEAR(feeds[0][1], 1, 1e-4);
  EXPECT_NEAR(feeds[0][2], -0.5, 1e-4);
  ASSERT_GE(starts[0].size(), 3u);
  EXPECT_NEAR(starts[0][0], 4, 1e-4);
  EXPECT_NEAR(starts[0][1], 1, 1e-4);
  EXPECT_NEAR(starts[0][2], 0.1, 1e-4);
}

// An exit request in the body ends the hole loop at its end command after its first pass, back
// in the feature loop.
TEST_F(PostingGolden, AnExitRequestEndsTheHoleLoopAfterThePassItIsMadeIn) {
  MakeDrilling();
  HolePasses().clear();
  KindsAtFeatureEnd().clear();
  AddPostCallBack(kPostEvBeforeRecord, &OnHoleRecord);
  std::string text = HoleLoopPostText();
  Replace(text, "  command 704\n", "  command 565\n  command 704\n");
  std::string error;
  PostText(text, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(HolePasses().size(), 1u);
  EXPECT_EQ(HolePasses()[0].type, kFeatRapid);
  ASSERT_FALSE(KindsAtFeatureEnd().empty());
  for (int32_t kind : KindsAtFeatureEnd()) EXPECT_EQ(kind, 6);
}

// The hole loop stands only in the feature loop of a standard mill drilling operation: in a
// contour's feature loop, and on a drilling before its feature loop, it refuses to start.
constexpr const char* kMisplacedHoleLoop = "Can't call EachMillDrillFeat: not in the path loop of a mill drill op";
TEST_F(PostingGolden, TheHoleLoopRefusesToStartInAContoursFeatureLoop) {
  MakePart(1200);
  std::string error;
  PostText(HoleLoopPostText(false), &error);
  EXPECT_NE(error.find(kMisplacedHoleLoop), std::string::npos) << error;
}
TEST_F(PostingGolden, TheHoleLoopRefusesToStartOnADrillingOutsideItsFeatureLoop) {
  MakeDrilling();
  std::string text = HoleLoopPostText();
  // On the drilling, before its feature loop opens.
  Replace(text, "  command 143\n  command 112\n", "  command 143\n  command 388\n  boolean 174\n  command 703\n  command 348\n  command 112\n");
  std::string error;
  PostText(text, &error);
  EXPECT_NE(error.find(kMisplacedHoleLoop), std::string::npos) << error;
}

}  // namespace
