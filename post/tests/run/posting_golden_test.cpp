// NC lines of a posted toolpath checked byte for byte: the shipped post's formats and word
// rules (axis words only when they change, arc centres without zero words, a modal feed) over a
// replayed inch part, run through InitPost, PostProcess and PostCleanup.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

CFeature Arc(TPt3d s, TPt3d e, TPt3d c, bool ccw) { return posttest::ArcFeature(s, e, c, ccw); }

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
                Move(kFeatLine, {0, 0, -0.05}, {2, 0, -0.05}), Arc({2, 0, -0.05}, {2, 1, -0.05}, {2, 0.5, -0.05}, true),
                Move(kFeatLine, {2, 1, -0.05}, {0, 1, -0.05}), Move(kFeatLine, {0, 1, -0.05}, {0, 0, -0.05}),
                Move(kFeatRapid, {0, 0, -0.05}, {0, 0, 0.1})});
  }
  // Runs the post; the lines written from the first feed move on, empty lines left out, and the
  // run's error, if any.
  std::vector<std::string> Post(int32_t millingFeedType, std::string* error = nullptr, bool quadrants = false) {
    const std::string text = GoldenPostText(millingFeedType, quadrants);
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
int32_t OnRecord(int32_t, void*) {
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
              Move(kFeatLine, {from.x, from.y, 0.1}, from), Arc(from, to, {0, 0, -0.05}, true),
              Move(kFeatRapid, to, {to.x, to.y, 0.1})});
  const std::vector<std::string> lines = Post(2, nullptr, true);
  // 10 degrees: (.9848, .1736); 200 degrees: (-.9397, -.342).
  EXPECT_EQ(lines, (std::vector<std::string>{"G1 Z-.05 F10.\n", "G3 X0. Y1. I-.9848 J-.1736\n", "X-1. Y0. J-1.\n",
                                             "X-.9397 Y-.342 I1.\n", "G0 Z.1\n", "%\n"}));

  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) GTEST_SKIP() << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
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

// A closed contour of two depth cuts (0.05 deep each) with depth repeats written out long-hand
// by the posting settings: both cuts are posted, the second one 0.05 below the first, so
// LinuxCNC's interpreter feeds along the contour at both depths.
TEST_F(PostingGolden, ALongHandDepthRepeatPostsEveryCut) {
  trOpInfo info = Contour(2, 0.05);
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  info.set(OpInfoCut::kEntryFeed, 10.0);
  info.set(OpInfoCut::kFeed, 10.0);
  OpWithPath(1, info, 1,
             {Move(kFeatLine, {0, 0, 0.1}, {0, 0, -0.05}), Move(kFeatLine, {0, 0, -0.05}, {2, 0, -0.05}),
              Move(kFeatLine, {2, 0, -0.05}, {2, 1, -0.05}), Move(kFeatLine, {2, 1, -0.05}, {0, 0, -0.05})});
  settings_->LonghandMode = 1;  // depth repeats written out
  Post(2);
  std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "PART.NC").string(), (dir_ / "tools.tbl").string());
  if (run.status == 77) GTEST_SKIP() << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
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
}

}  // namespace
