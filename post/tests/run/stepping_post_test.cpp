// A stepping-style test post end to end: the shipped post's definition with step loops, events
// and stepper-style drills, and a root program of its own that walks each operation element by
// element, marks and writes the axes that move, writes each hole's cycle fields and plane axes
// once per hole, and gives values destinations. The part is a contour and a drilling, replayed
// on the shipped 3-axis mill; the golden lines are the part's own coordinates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/definition/post_file.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;
using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

// The shipped post's definition as a stepping post, with its own literals and `program` as its
// root code.
std::string SteppingPost(const std::string& program) {
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("  useStepLoops 0\n", "  useStepLoops 1\n  allowCustomFeats 1\n");
  // The drilling is walked element by element: the hole's depth is the depth axis at the feed
  // into it, its R level the operation's.
  replace("  stepperStyleDrills 0\n", "  stepperStyleDrills 1\n");
  // Literals 13 to 18, after the shipped post's twelve.
  replace("literals \" H\"\n", "literals \" H\"\nliterals \"X\"\nliterals \"Z\"\nliterals \"OP\"\nliterals \"N\"\nliterals \"#0.00\"\n"
          "literals \"Home\"\n");
  const size_t at = text.find("code 0\n");
  EXPECT_NE(at, std::string::npos);
  return text.substr(0, at) + "code 0\n  name \"Root\"\n" + program + "end\n";
}

// The body of the walk: the hole start and end events asked at every element (the end of a
// hole lets the next one write its R level again); at a move, every axis marked and the ones
// that move written; at the feed of a drilling into its hole, the hole's plane axes and its
// cycle's fields instead.
#define KV_HOLE_EVENTS "  command 388\n  boolean 213\n  command 348\n  command 388\n  boolean 470\n  command 348\n"
#define KV_MOVE "  command 388\n  boolean 10\n  command 391\n  boolean 11\n  command 391\n  boolean 280\n  literal 5\n"
#define KV_STEP_BODY                                                                         \
  KV_HOLE_EVENTS                                                                             \
  KV_MOVE                                                                                    \
  "  command 388\n  boolean 174\n  command 388\n  boolean 280\n  literal 5\n"               \
  "  command 921\n  command 861\n  command 862\n  command 15\n"                           \
  "  command 392\n  command 921\n  command 858\n  command 15\n  command 348\n"             \
  "  command 392\n  command 921\n  command 858\n  command 15\n  command 348\n"             \
  "  command 348\n"

constexpr const char* kProgram =
    // Each operation: its number under the shipped label format "OP" (whole numbers), given
    // through a global variable.
    "  command 143\n"
    "  command 840\n  literal 16\n  number 1\n"
    "  command 844\n  literal 15\n  number 358\n  literal 16\n  command 15\n"
    // The operation's own elements, one step of the walk at a time.
    "  command 112\n" KV_STEP_BODY "  command 113\n"
    // After the walks: all axes with X shifted by 10 (then the shift taken back), a Z under its
    // label twice and once only when it changes, and the operation number in a format text.
    "  command 894\n  literal 13\n  numconst 0 = 10\n"
    "  command 870\n  command 15\n"
    "  command 894\n  literal 13\n  numconst 0 = 0\n"
    "  command 842\n  literal 14\n  numconst 0 = 2.5\n  command 15\n"
    "  command 843\n  literal 14\n  numconst 0 = 2.5\n  command 15\n"
    "  command 844\n  literal 17\n  number 1\n  command 15\n"
    "  command 144\n";
#undef KV_STEP_BODY
#undef KV_MOVE
#undef KV_HOLE_EVENTS

class SteppingTestPost : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    settings_ = posttest::StartLinkedPostingRun(dir_ + "stepping.post", dir_ + "PART.NC");
    SetPartUnits(true);
    MillTool(1, 1, 1);
    // The contour ends at (2, 2, -0.1); the two holes are at (1, 1) and (4, 1), 0.5 deep below
    // an R level of 0.1.
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
    OpWithPath(2, Drill(0, 0.1, 1.0), 1,
               {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }
  // rLevel2: the R level is taken at the hole's R-level marker; messages: the run's message
  // boxes are handed back rather than failing the test.
  std::vector<std::string> Post(const std::string& program, bool rLevel2 = false,
                                std::vector<std::string>* messages = nullptr) {
    std::string text = SteppingPost(program);
    if (rLevel2) {
      const std::string from = "  stepperStyleDrills 1\n";
      text.replace(text.find(from), from.size(), from + "  rLevelType 2\n");
    }
    SetPostModelForRun(ReadPostDefinition(text.data(), text.size()));
    std::vector<std::string> lines = posttest::PostHeadless(settings_);
    if (messages) messages->clear();
    for (const auto& m : OSKMessageBoxLog()) {
      if (messages) messages->push_back(m.text);
      else ADD_FAILURE() << m.text;
    }
    return lines;
  }
  std::shared_ptr<PostingSettings> settings_;
};

// Each operation's number, its walk and the lines after it. The contour's two cuts end at
// (2, 0) and (2, 2); after the walk the post stands on the contour's own end, so the shifted X
// is 2 + 10. The drilling goes to each hole's R level, feeds to its depth (where the hole's
// plane axes and its cycle's depth and R level are written) and retracts; the R level goes out
// again at the second hole because the first one ended. The value under Z's label is written
// the second time only when it differs.
TEST_F(SteppingTestPost, WalksTheContourAndTheDrillingWritingTheirGoldenLines) {
  const std::vector<std::string> lines = Post(kProgram);
  const std::vector<std::string> golden = {
      "1",          "X2. Y0. Z-.1", "X2. Y2. Z-.1",     "X12. Y2. Z-.1", "Z2.5",
      "1.00",       "2",            "X1. Y1. Z.1",      "X1. Y1. Z-.5 R.1", "X1. Y1. Z1.",
      "X4. Y1. Z1.", "X4. Y1. Z.1", "X4. Y1. Z-.5 R.1", "X4. Y1. Z1.",   "X14. Y1. Z1.",
      "Z2.5",       "2.00"};
  EXPECT_EQ(lines, golden);

  // LinuxCNC's interpreter reads the hole lines as canned drilling cycles: each hole is fed to
  // the part's depth at the part's X and Y.
  std::vector<std::string> nc = {"%", "G17 G20 G40 G49 G90 G94 G98", "F5.", "G0 X0. Y0. Z1."};
  for (const std::string& l : lines)
    if (l.find(" R") != std::string::npos) nc.push_back("G81 " + l);
  nc.insert(nc.end(), {"G80", "M30", "%"});
  ASSERT_EQ(nc.size(), 9u);
  const std::string path = dir_ + "HOLES.NC";
  {
    std::ofstream out(path);
    for (const std::string& l : nc) out << l << "\n";
  }
  const std::string tools = dir_ + "tools.tbl";
  {
    std::ofstream out(tools);
    out << "T1 P1 D0.25 Z0\n";
  }
  const Interpreted run = RunRs274(path, tools);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const InterpreterMoves moves = MovesOf(run);
  for (const TPt3d& hole : {TPt3d{1, 1, -0.5}, TPt3d{4, 1, -0.5}}) {
    int fed = 0;
    for (const std::vector<double>& f : moves.feeds)
      if (std::fabs(f[0] - hole.x) < 1e-4 && std::fabs(f[1] - hole.y) < 1e-4 && std::fabs(f[2] - hole.z) < 1e-4) ++fed;
    EXPECT_EQ(fed, 1) << hole.x << " " << hole.y << "\n" << Joined(run.lines);
  }
}

// At every element of the walk all axes are written (870), then all are marked, X is queued and
// the marked ones are written: X counts as written by its queue, so the second line of a move
// holds Y and Z alone. The contour's two cuts end at (2, 0) and (2, 2).
TEST_F(SteppingTestPost, AQueueAfterWritingEveryAxisAtOneElementCountsAsWritten) {
  const std::string program =
      "  command 143\n  command 112\n"
      "  command 870\n  command 15\n  command 921\n  command 893\n  literal 13\n  command 858\n  command 15\n"
      "  command 113\n  command 144\n";
  const std::vector<std::string> lines = Post(program);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"X2. Y0. Z-.1", "Y0. Z-.1", "X2. Y2. Z-.1", "Y2. Z-.1"}));
  // Every line without X follows the full line of its element (a marker moves nothing: its
  // marked axes are not written again); the drilling's feeds give such pairs too.
  int pairs = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("Y", 0) != 0) continue;
    EXPECT_EQ(lines[i - 1].substr(lines[i - 1].find(' ') + 1), lines[i]) << i;
    ++pairs;
  }
  EXPECT_GT(pairs, 4);
}

// With `rLevelType` 2 the R level is the depth axis at the hole's R-level marker, searched forward
// from where 862 is asked. In the stepping style boolean 213 answers at the element before a
// hole's start marker (it looks at the next element only), so the second hole's cycle is
// written there with the R level of 0.1 found ahead (the depth, of type 0, is Z where the post
// stands); the walk's first element is the first hole's own marker, where 213 does not answer.
// Asked at the feed into a hole, its own marker lies behind: the search fails at the last hole,
// and the run stops with the post error.
TEST_F(SteppingTestPost, TheRLevelOfTypeTwoIsSearchedAheadOfWhereTheCycleIsWritten) {
  const std::string atStart = "  command 388\n  boolean 213\n  literal 16\n  command 921\n  command 861\n  command 862\n"
                              "  command 15\n  command 348\n";
  const std::string atFeed = "  command 388\n  boolean 174\n  command 388\n  boolean 280\n  literal 5\n"
                             "  command 862\n  command 15\n  command 348\n  command 348\n";
  auto program = [](const std::string& step) {
    return "  command 143\n  command 112\n" + step + "  command 113\n  command 144\n";
  };
  std::vector<std::string> messages;
  const std::vector<std::string> lines = Post(program(atStart), true, &messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(lines, (std::vector<std::string>{"N X4. Y1. Z1. R.1"}));
  // The first hole's feed finds the second hole's marker ahead; the second finds none.
  EXPECT_EQ(Post(program(atFeed), true, &messages), (std::vector<std::string>{"Z-.5 R.1"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Drill R level searched for and not found"), std::string::npos) << messages[0];
  // The run stopped inside its operation and walk loops: they went with it.
  EXPECT_EQ(LoopStackDepth(), 0);
}

// Boolean 504 asks the park location of the event the current state heads for: true only for a
// slot-assigned linear axis the element moves that the location holds with kind 0 at 0. On the
// shipped mill a tool position change (event 3) and the program end (event 17) park at "Home",
// whose Z is of kind 1 (the machine value 0): the park moves raise Z to the machine's zero, yet
// 504 answers false there, as everywhere else (505 shows where the post heads for "Home").
TEST_F(SteppingTestPost, ParkMovesToALocationWithoutAZeroOfKindZeroAnswerNoToTheParkZeroTest) {
  MillTool(2, 1, 2);
  OpWithPath(2, Contour(1, 0), 2, {Move(kFeatLine, {4, 1, -0.1}, {5, 1, -0.1})});
  const std::string program =
      "  command 143\n  command 616\n"
      "  command 388\n  boolean 505\n  literal 18\n  literal 18\n  command 348\n"
      "  command 388\n  boolean 504\n  literal 16\n  command 348\n"
      "  command 870\n  command 15\n"
      "  command 617\n  command 144\n";
  const std::vector<std::string> lines = Post(program);
  int home = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("N"), std::string::npos) << l;
    if (l.rfind("HOME ", 0) == 0) {
      ++home;
      EXPECT_NE(l.find("Z5.9055"), std::string::npos) << l;  // the park raised Z to the machine's zero
    }
  }
  EXPECT_GT(home, 0);
}

// The step loop of 616 and 617 walks its operation from where the moves into it start to its
// retract end: the first operation's loop stops there, the moves from it to the second operation
// (its tool stands at another position: a park at "Home") are the second loop's link pass, and
// the second operation's cut, (4, 1) to (5, 1), is written once. Before, the first loop ran on to
// the flow's end and the second cut came out twice.
TEST_F(SteppingTestPost, EachStepLoopWalksItsOwnOperationAndTheMovesIntoIt) {
  MillTool(2, 1, 2);
  OpWithPath(2, Contour(1, 0), 2, {Move(kFeatLine, {4, 1, -0.1}, {5, 1, -0.1})});
  const std::string program =
      "  command 143\n  command 616\n"
      "  command 844\n  literal 15\n  number 1\n  command 870\n  command 15\n"
      "  command 617\n  command 144\n";
  const std::vector<std::string> golden = {
      "1 X0. Y0. Z5.9055", "1 X0. Y0. Z5.9055", "1 X0. Y0. Z5.9055", "1 X2. Y0. Z-.1",
      "1 X2. Y2. Z-.1",    "1 X2. Y2. Z-.1",    "1 X2. Y2. Z5.9055", "1 X0. Y0. Z5.9055",
      "2 X0. Y0. Z5.9055", "2 X0. Y0. Z5.9055", "2 X0. Y0. Z5.9055", "2 X0. Y0. Z5.9055",
      "2 X0. Y0. Z5.9055", "2 X0. Y0. Z5.9055", "2 X5. Y1. Z-.1",    "2 X5. Y1. Z-.1"};
  EXPECT_EQ(Post(program), golden);
}

}  // namespace
