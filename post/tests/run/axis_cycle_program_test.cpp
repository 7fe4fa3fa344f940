// The axis output built-ins of stepping-style posts through a test post over a replayed part on
// the shipped 3-axis mill: the shipped post's definition with a root program of its own that
// marks, queues and writes axes in the second of two straight cuts, each group on a line of
// its own. The expected words are the cut's own coordinates.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/builtins/axis_cycle_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/sequence_booleans.h"
#include "post/definition/post_file.h"
#include "post/interp/record_loop.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"

using namespace replaytest;
using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

// A record of the root program: a command, a boolean or a literal.
struct Rec {
  const char* kind;
  int32_t id;
  double value = 0;
};
Rec C(int32_t id) { return {"command", id}; }
Rec B(int32_t id) { return {"boolean", id}; }
Rec L(int32_t id) { return {"literal", id}; }
// A numeric constant.
Rec N(double value) { return {"numconst", 0, value}; }
Rec Num(int32_t id) { return {"number", id}; }

// Literals after the shipped post's twelve.
constexpr int32_t kLitX = 13, kLitY = 14, kLitZ = 15, kLitW = 16, kLitYes = 17, kLitNo = 18, kLitFirst = 19,
                  kLitUsedThisFlow = 20;

std::string ProgramText(const std::vector<std::vector<Rec>>& groups) {
  std::string s;
  for (const auto& g : groups) {
    for (const Rec& r : g) {
      s += std::string("  ") + r.kind + " " + std::to_string(r.id);
      if (std::string(r.kind) == "numconst") {
        std::ostringstream v;
        v << r.value;
        s += " = " + v.str();
      }
      s += "\n";
    }
    s += "  command 15\n";
  }
  return s;
}

// The shipped post's definition with its own literals and `program` as its root code, run in
// the last operation of the flow only.
// Each edit replaces the first occurrence of its text.
struct Edit {
  std::string from, to;
};
std::string PostWithRoot(const std::string& program, const std::vector<Edit>& edits = {}) {
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  for (const Edit& e : edits) {
    const size_t at = text.find(e.from);
    EXPECT_NE(at, std::string::npos) << e.from;
    if (at != std::string::npos) text.replace(at, e.from.size(), e.to);
  }
  const size_t lit = text.find("literals \" H\"\n");
  EXPECT_NE(lit, std::string::npos);
  text.insert(lit + 14, "literals \"X\"\nliterals \"Y\"\nliterals \"Z\"\nliterals \"W\"\nliterals \"yes\"\nliterals \"no\"\nliterals \"first\"\n"
                         "literals \"USEDTHISFLOW\"\n");
  const size_t at = text.find("code 0\n");
  EXPECT_NE(at, std::string::npos);
  return text.substr(0, at) + "code 0\n  name \"Root\"\n  command 143\n  command 388\n  boolean 101\n" + program +
         "  command 348\n  command 144\nend\n";
}

// A test of a boolean (with the literal it takes, if any) on a line of its own: "yes" or "no".
std::vector<Rec> Ask(int32_t boolean, std::vector<Rec> operand = {}) {
  std::vector<Rec> r = {C(388), B(boolean)};
  r.insert(r.end(), operand.begin(), operand.end());
  r.insert(r.end(), {L(kLitYes), C(392), L(kLitNo), C(348)});
  return r;
}

class AxisCycleProgram : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    settings_ = posttest::StartLinkedPostingRun(dir_ + "axes.post", dir_ + "PART.NC");
    SetPartUnits(true);
    MillTool(1, 1, 1);
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    for (int16_t op : {int16_t(1), int16_t(2)}) {
      const double y = op == 1 ? 0.5 : 1.5;
      OpWithPath(op, info, 1,
                 {Move(kFeatRapid, {1, y, 1}, {1, y, 0.1}), Move(kFeatLine, {1, y, 0.1}, {1, y, -0.05}),
                  Move(kFeatLine, {1, y, -0.05}, {3, y, -0.05}), Move(kFeatRapid, {3, y, -0.05}, {3, y, 0.1})});
    }
  }
  void TearDown() override {
    FlowStateOverride() = -1;
    AxisOutputAllElements() = false;
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }
  std::vector<std::string> Post(const std::vector<std::vector<Rec>>& groups, const std::vector<Edit>& edits = {}) {
    const std::string text = PostWithRoot(ProgramText(groups), edits);
    SetPostModelForRun(ReadPostDefinition(text.data(), text.size()));
    std::vector<std::string> lines = posttest::PostHeadless(settings_);
    for (const auto& m : OSKMessageBoxLog()) ADD_FAILURE() << m.text;
    return lines;
  }
  std::shared_ptr<PostingSettings> settings_;
};

using Lines = std::vector<std::string>;
struct ProgramCase {
  const char* what;
  std::vector<std::vector<Rec>> groups;
  Lines lines;
};

// The second cut starts at (1, 1.5, 1), where the link left the machine: nothing moves at the
// operation's start marker (state 28) until axes are marked. Marked axes are written once by a
// modal output; a queued value counts as written; forced outputs write whether or not anything
// moved. The mill has no rotary and no raw axis.
TEST_F(AxisCycleProgram, MarksQueuesAndOutputsWriteTheCutsStartWords) {
  const std::string xyz = "X1. Y1.5 Z1.";
  const ProgramCase cases[] = {
      {"858 writes only moved axes", {{C(858)}, {C(858)}}, {}},
      {"870 writes every axis even when none moved", {{C(870)}, {C(870)}}, {xyz, xyz}},
      {"871 forces the linear axes, 889 the others", {{C(871)}, {C(889)}}, {xyz}},
      {"868 and 869 force the slot axes, 888 the non-linear ones", {{C(868)}, {C(869)}, {C(888)}}, {xyz, xyz}},
      {"921 marks every axis for one modal output", {{C(921)}, {C(858)}, {C(858)}}, {xyz}},
      {"856 writes the marked linear axes, 857 the others", {{C(921)}, {C(857)}, {C(856)}}, {xyz}},
      {"853 marks the slot axes", {{C(853)}, {C(858)}}, {xyz}},
      {"859 marks the linear slot axes", {{C(859)}, {C(858)}}, {xyz}},
      {"860 resets the marks and marks the rotary slots", {{C(921)}, {C(860)}, {C(858)}}, {}},
      {"854 resets the marks and marks the named axis", {{C(921)}, {C(854), L(kLitY)}, {C(858)}}, {"Y1.5"}},
      {"854 with an unknown name marks nothing", {{C(921)}, {C(854), L(kLitW)}, {C(858)}}, {}},
      {"873 forces the named axis", {{C(873), L(kLitZ)}, {C(873), L(kLitW)}, {C(873), L(kLitZ)}}, {"Z1.", "Z1."}},
      {"872 queues every axis", {{C(921)}, {C(872)}, {C(858)}}, {}},
      {"893 queues the named axis", {{C(921)}, {C(893), L(kLitX)}, {C(858)}}, {"Y1.5 Z1."}},
      {"893 with an unknown name queues nothing", {{C(921)}, {C(893), L(kLitW)}, {C(858)}}, {xyz}},
      {"855 queues the slot axes", {{C(921)}, {C(855)}, {C(858)}}, {}},
      {"922 queues the linear slot axes", {{C(921)}, {C(922)}, {C(858)}}, {}},
      {"923 as 922", {{C(921)}, {C(923)}, {C(858)}}, {}},
      {"924 queues the axes that are not raw", {{C(921)}, {C(924)}, {C(858)}}, {}},
      {"925 queues the raw axes", {{C(921)}, {C(925)}, {C(858)}}, {xyz}},
      {"861 leaves out the XY plane's depth axis", {{C(921)}, {C(861)}, {C(861)}}, {"X1. Y1.5"}},
      {"842 writes the value under the axis's label every time",
       {{C(842), L(kLitX), N(2.5)}, {C(842), L(kLitX), N(2.5)}},
       {"X2.5", "X2.5"}},
      {"marks after 870 at the same element", {{C(870)}, {C(921)}, {C(858)}}, {xyz, xyz}},
      {"a named queue after 870 at the same element", {{C(870)}, {C(921)}, {C(893), L(kLitX)}, {C(858)}},
       {xyz, "Y1.5 Z1."}},
      {"queues of every axis after 870 at the same element", {{C(870)}, {C(921)}, {C(872)}, {C(858)}}, {xyz}},
      {"843 only a value other than the last written",
       {{C(843), L(kLitX), N(2.5)}, {C(843), L(kLitX), N(2.5)}, {C(843), L(kLitX), N(1)}},
       {"X2.5", "X1."}},
  };
  for (const ProgramCase& c : cases) EXPECT_EQ(Post(c.groups), c.lines) << c.what;
}

// The start marker moves nothing unless the flow commands' state override is set; the named
// axis test asks the axis there only under the all-elements flag.
TEST_F(AxisCycleProgram, TheMoveTestsAnswerFalseOnTheStartMarkerUnlessOverridden) {
  struct Case {
    const char* what;
    int32_t override;
    bool allElements;
    std::vector<std::vector<Rec>> groups;
    Lines lines;
  };
  const Case cases[] = {
      {"a marker moves nothing", -1, false, {{C(921)}, Ask(482), Ask(483), Ask(502, {L(kLitX)})}, {"NO", "NO", "NO"}},
      {"the override asks the axes",
       0,
       false,
       {Ask(482), {C(921)}, Ask(482), Ask(483), {C(870)}, Ask(482), Ask(483)},
       {"NO", "YES", "YES", "X1. Y1.5 Z1.", "NO", "NO"}},
      {"the all-elements flag asks the named axis",
       -1,
       true,
       {{C(921)}, Ask(502, {L(kLitX)}), Ask(502, {L(kLitW)}), Ask(482), {C(873), L(kLitX)}, Ask(502, {L(kLitX)})},
       {"YES", "NO", "NO", "X1.", "NO"}},
  };
  for (const Case& c : cases) {
    FlowStateOverride() = c.override;
    AxisOutputAllElements() = c.allElements;
    EXPECT_EQ(Post(c.groups), c.lines) << c.what;
  }
}

// The interpolation set's words at the move being written: forced words always, modal ones once
// the axis is marked; the mill has no rotary slot to write; 780 forces the linear axes and the
// rotary ones, 781 writes them only when they moved.
TEST_F(AxisCycleProgram, InterpolationAxisWordsOfTheMoveBeingWritten) {
  const ProgramCase cases[] = {
      {"626 to 631: forced and modal words in state 28",
       {{C(626)}, {C(627)}, {C(628)}, {C(629)}, {C(630)}, {C(631)}, {C(921)}, {C(627)}, {C(627)}, {C(631)}},
       {"X1.", "Y1.5", "Z1.", "X1.", "Z1."}},
      {"657 to 662: no rotary slot", {{C(657)}, {C(658)}, {C(659)}, {C(660)}, {C(661)}, {C(662)}}, {}},
      {"780 and 781", {{C(780)}, {C(781)}, {C(921)}, {C(781)}}, {"X1. Y1.5 Z1.", "X1. Y1.5 Z1."}},
      {"699 and 700 on the start marker", {{C(699)}, {C(700)}}, {}},
      {"454 before any plane code: not the XY plane", {Ask(95), {C(454)}, Ask(95)}, {"NO", "NO"}},
  };
  for (const ProgramCase& c : cases) EXPECT_EQ(Post(c.groups), c.lines) << c.what;
}

// The linear slot signs (452/499 for Z, 677/678 for Y) turn the words written after them. A
// change of sign moves no axis: the modal word of an axis that stands where it was written says
// nothing, the forced one writes the turned value.
TEST_F(AxisCycleProgram, TheLinearSignSwitchesTurnTheWordsWrittenAfterThem) {
  const ProgramCase cases[] = {
      {"452 turns Z", {{C(630)}, {C(452)}, {C(630)}, {C(499)}, {C(630)}}, {"Z1.", "Z-1.", "Z1."}},
      {"677 turns Y", {{C(677)}, {C(628)}, {C(626)}, {C(678)}, {C(628)}}, {"Y-1.5", "X1.", "Y1.5"}},
      {"a modal word after a change of sign", {{C(921)}, {C(631)}, {C(452)}, {C(631)}, {C(630)}}, {"Z1.", "Z-1."}},
  };
  for (const ProgramCase& c : cases) EXPECT_EQ(Post(c.groups), c.lines) << c.what;
}

// 431 writes the spindle code of the operation's direction the other way round from 43: the
// forward-turning cut writes the reverse code, and with the mill's reversal switch (701) the
// forward one.
TEST_F(AxisCycleProgram, TheSpindleByDirectionCommandWritesTheCodeOfTheSwappedDirection) {
  const ProgramCase cases[] = {
      {"43 for comparison", {{C(43)}}, {"M3"}},
      {"431", {{C(431)}}, {"M4"}},
      {"431 under 701", {{C(701)}, {C(431)}}, {"M3"}},
  };
  for (const ProgramCase& c : cases) EXPECT_EQ(Post(c.groups), c.lines) << c.what;
}

// 397 writes the operation's surface level (a contour's clearance, 0.25 here) alone in Z's
// format, and Z counts as written there: the modal Z of the cut's start then differs.
TEST_F(AxisCycleProgram, Command397WritesTheSurfaceLevelAloneAndMakesItZsLastValue) {
  trOpInfo info = Contour(1, 0);
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  info.set(OpInfoCommon::kClearance0, 0.25);
  OpWithPath(2, info, 1,
             {Move(kFeatRapid, {1, 1.5, 1}, {1, 1.5, 0.1}), Move(kFeatLine, {1, 1.5, 0.1}, {1, 1.5, -0.05}),
              Move(kFeatLine, {1, 1.5, -0.05}, {3, 1.5, -0.05}), Move(kFeatRapid, {3, 1.5, -0.05}, {3, 1.5, 0.1})});
  const ProgramCase cases[] = {
      {"631 alone: Z stands where it was written", {{C(631)}}, {}},
      {"397 then 631", {{C(397)}, {C(631)}, {C(631)}}, {".25", "Z1."}},
      {"397 twice", {{C(397)}, {C(397)}}, {".25", ".25"}},
  };
  for (const ProgramCase& c : cases) EXPECT_EQ(Post(c.groups), c.lines) << c.what;
}

// 900 loops over the tools its keyword names: an unknown keyword walks every tool of the tool
// list, "USEDTHISFLOW" only those the flow's operations use (tool 1; tool 3 is in the list only).
TEST_F(AxisCycleProgram, TheToolLoopOfAnUnknownKeywordWalksEveryTool) {
  MillTool(3, 1, 3);
  struct Case {
    const char* what;
    int32_t keyword;
    Lines lines;
  };
  const Case cases[] = {{"unknown keyword", kLitW, {"1", "3"}}, {"USEDTHISFLOW", kLitUsedThisFlow, {"1"}}};
  for (const Case& c : cases) EXPECT_EQ(Post({{C(900), L(c.keyword)}, {Num(107)}, {C(80)}}), c.lines) << c.what;
}

// A stand-in for number 78 that the tests set.
double g_number78 = 0;
void N_TestNumber78() { PushNumericConstant(g_number78); }

// 334 writes Z's code with number 78's value in Z's format; a Z without code writes nothing.
TEST_F(AxisCycleProgram, Command334WritesZsCodeWithNumber78) {
  const BuiltinNumberFn saved = NumberBuiltin(78);
  SetNumberBuiltin(78, &N_TestNumber78);
  const Edit noZCode{"      rapid \" Z\"\n      feed \" Z\"\n      rapidInc \" Z\"\n      feedInc \" Z\"\n",
                     "      rapid \"\"\n      feed \"\"\n      rapidInc \"\"\n      feedInc \"\"\n"};
  struct Case {
    double value;
    std::vector<Edit> edits;
    Lines lines;
  };
  const Case cases[] = {{0.375, {}, {"Z.375", "Z.375"}}, {-2.0, {}, {"Z-2.", "Z-2."}}, {0.375, {noZCode}, {}}};
  for (const Case& c : cases) {
    g_number78 = c.value;
    EXPECT_EQ(Post({{C(334)}, {C(334)}}, c.edits), c.lines) << c.value;
  }
  SetNumberBuiltin(78, saved);
}

// ---- The drill cycle's fields at each hole ----

// A free command slot the tests fill: it sets the hole-start memory the first-hole condition
// reads, from the literal after it ("first" or anything else: a later test at the same hole).
constexpr int32_t kHoleFlagsCmd = 953;
void C_TestHoleFlags() {
  const bool first = GetRequiredLiteral() == "first";
  SetHoleStartFlags(HoleStartFlags{true, !first});
}

class DrillCycleProgram : public AxisCycleProgram {
 protected:
  void SetUp() override {
    AxisCycleProgram::SetUp();
    saved_ = CommandBuiltin(kHoleFlagsCmd);
    SetCommandBuiltin(kHoleFlagsCmd, &C_TestHoleFlags);
    trOpInfo info = Drill(0, 0.1, 1.0);
    info.set(OpInfoCommon::kSpindleSpeed, 800.0);
    info.set(OpInfoDrill::kEntryFeed, 5.0);
    info.set(OpInfoDrill::kDwell, 0.5);
    info.set(OpInfoDrill::kPeckDepth, 0.25);
    info.set(OpInfoDrill::kPeckRetract, 0.02);
    OpWithPath(2, info, 1, {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
  }
  void TearDown() override {
    SetCommandBuiltin(kHoleFlagsCmd, saved_);
    AxisCycleProgram::TearDown();
  }
  BuiltinCommandFn saved_ = nullptr;
};

const Edit kForceDwellAndTapPitch{"          fieldName \"DrillCycle.Field.Dwell\"\n",
                                  "          fieldName \"DrillCycle.Field.Dwell\"\n          forceEveryHole 1\n"
                                  "        end\n        parameters\n          label \" Q\"\n"
                                  "          fieldName \"DrillCycle.Field.TapPitch\"\n"};
const Edit kForceHV{"  stepperStyleDrills 0\n", "  stepperStyleDrills 0\n  forceHVOnCycle 1\n"};

// The drilling's first hole is (1, 1), where the link left the machine; its own cycle is the
// shipped post's dwell cycle (G82: depth, R level, dwell), 0.5 deep below an R level of 0.1
// with a dwell of 0.5. Depth and R level go out at every hole, the other fields only at the
// first test of a hole unless they force every hole; the tap pitch of a drill is 0. The plane
// axes of a new hole are forced under `forceHVOnCycle` at the first test only.
TEST_F(DrillCycleProgram, TheCycleFieldsAndPlaneAxesOfEachHole) {
  const std::vector<Rec> first = {C(kHoleFlagsCmd), L(kLitFirst)}, later = {C(kHoleFlagsCmd), L(kLitNo)};
  auto at = [](std::vector<Rec> hole, int32_t command) {
    hole.push_back(C(command));
    return hole;
  };
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    Lines lines;
  };
  const Case cases[] = {
      {"the shipped cycle", {}, {"Z-.5 R.1 P.5", "Z-.5 R.1", "Z-.5 R.1", "X1. Y1."}},
      {"a dwell forced at every hole, and a tap pitch",
       {kForceDwellAndTapPitch},
       {"Z-.5 R.1 P.5 Q0.", "Z-.5 R.1 P.5", "Z-.5 R.1 P.5", "X1. Y1."}},
      {"forceHVOnCycle", {kForceHV}, {"Z-.5 R.1 P.5", "Z-.5 R.1", "Z-.5 R.1", "X1. Y1.", "X1. Y1.", "X1. Y1."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Post({at(first, 862), at(later, 862), at(later, 862), at(first, 861), at(first, 861), at(later, 861),
                    {C(921)}, at(later, 861)},
                   c.edits),
              c.lines)
        << c.what;
}

}  // namespace
