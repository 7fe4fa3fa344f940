/*
 * Checks numbered yes/no queries of the post engine by putting process-wide state into a known
 * condition and asking each query by its id. The state comes from posting settings, comment
 * preferences, work offset tables, text-operation requests, or short command programs that are
 * loaded and run. Because these are globals shared by the whole test process, the fixture resets
 * several of them on both sides of a test, and tests that touch more restore the rest themselves.
 * The last test runs without the fixture and checks the clearing function that the fixture relies
 * on.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/setting_booleans.h"
#include "post/output/work_offsets.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "services/run_mode.h"

using namespace builtin_test;

namespace {

bool Ask(int32_t id) {
  BuiltinBooleanFn fn = BooleanBuiltin(id);
  EXPECT_NE(fn, nullptr) << id;
  // An unknown id is reported as a failure above and then answers false, so the test goes on
  // instead of calling a null pointer.
  return fn && fn();
}

class SettingBooleans : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    PostSettings.reset();
    PostingPreferences = PostCommentPrefs{};
    ResetCodeOutputState();
    ClearTextOpKeywords();
  }
  void TearDown() override {
    PostSettings.reset();
    PostingPreferences = PostCommentPrefs{};
    // SetUp does not touch the silent flag, so a test that turns it on depends on this line to
    // keep it from later tests.
    qvi_SetSilent(0);
    ClearTextOpKeywords();
    BuiltinProgram::TearDown();
  }
};

TEST_F(SettingBooleans, WithoutPostingSettingsTheMultiPartQueriesAreFalseAndLineNumbersMinimised) {
  def_->formInfo.allowInchMetricCombo = true;
  // 372 stays false although mixed units are allowed, because there are no settings to ask for
  // metric output.
  for (int32_t id : {26, 27, 28, 48, 49, 50, 47, 372}) EXPECT_FALSE(Ask(id)) << id;
  EXPECT_TRUE(Ask(71));
  EXPECT_TRUE(Ask(32));
}

TEST_F(SettingBooleans, MultiPartChoicesOfTheSettings) {
  struct Case {
    int32_t count, scope, style, traversal;
    std::vector<int32_t> trueIds;
  };
  const std::vector<int32_t> ids = {26, 48, 27, 28, 49, 50, 47, 32};
  // Each row lists the ids that must be true; the other entries of ids must be false. For {3, 2,
  // 2, 1}, scope 2 gives 48, style 2 gives 28, traversal 1 gives 49 and a count above 1 gives 47.
  const Case cases[] = {
      {1, 1, 1, 1, {26, 27, 49, 32}},
      {3, 1, 1, 2, {26, 27, 50, 47}},
      {3, 2, 1, 2, {48, 27, 50, 47, 32}},
      {3, 2, 2, 1, {48, 28, 49, 47, 32}},
      {3, 2, 1, 1, {48, 27, 49, 47}},
  };
  for (const Case& c : cases) {
    PostSettings = std::make_shared<PostingSettings>();
    PostSettings->MillMultiPartCount = c.count;
    PostSettings->MillMultiPartOptions.ToolPartScope = c.scope;
    PostSettings->MillMultiPartOptions.OutputStyle = c.style;
    PostSettings->MillMultiPartOptions.InterPartTraversalPlane = c.traversal;
    for (int32_t id : ids) {
      const bool expected = std::find(c.trueIds.begin(), c.trueIds.end(), id) != c.trueIds.end();
      EXPECT_EQ(Ask(id), expected) << id << " count " << c.count << " scope " << c.scope << " style " << c.style
                                   << " traversal " << c.traversal;
    }
  }
}

TEST_F(SettingBooleans, MetricOutputCountsOnlyWhenTheDefinitionAllowsMixedUnits) {
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->OutputInMetric = true;
  EXPECT_FALSE(Ask(372));
  EXPECT_FALSE(Ask(373));
  def_->formInfo.allowInchMetricCombo = true;
  EXPECT_TRUE(Ask(372));
}

TEST_F(SettingBooleans, EnoughFixtureOffsetsForEveryInstanceNumberOfEveryPart) {
  struct Case {
    int32_t workPieces;    // offsets the run builds: one per work piece
    int16_t lowest, highest;
    int32_t parts;
    bool lathe;
    bool enough;
  };
  // Needed offsets are (highest - lowest + 1) times the parts: 1..3 with 2 parts needs 6, so 6 is
  // enough and 5 is not. The span counts, not the highest number, so 5..7 needs 3. A lathe part
  // ignores the part count, so 3 are enough even with 4 parts.
  const Case cases[] = {
      {3, 1, 3, 1, false, true},   {2, 1, 3, 1, false, false}, {6, 1, 3, 2, false, true},
      {5, 1, 3, 2, false, false},  {3, 5, 7, 1, false, true},  {3, 1, 3, 4, true, true},
  };
  // A local class cannot have a static data member, so the count sits in a function static, which
  // the lambda below can read without a capture.
  struct Fake {
    static int32_t& Count() {
      static int32_t n = 0;
      return n;
    }
  };
  def_->formInfo.wfos.wfoRanges.resize(1);
  def_->formInfo.wfos.wfoRanges[0].startNumber = 1;
  def_->formInfo.wfos.wfoRanges[0].endNumber = 99;
  for (const Case& c : cases) {
    Fake::Count() = c.workPieces;
    WFOBuildSources src;
    src.workPieceCount = [] { return Fake::Count(); };
    src.workPieceCS = [](int32_t) { return 1; };
    src.flowCount = [] { return 0; };
    SetWFOBuildSources(src);
    BuildWFOs();
    // Set after the build, so the query sees this case's instance range whatever the build left
    // there.
    LowestWFO() = c.lowest;
    HighestWFO() = c.highest;
    PostSettings = std::make_shared<PostingSettings>();
    PostSettings->MillMultiPartCount = c.parts;
    PostRun().lathePart = c.lathe;
    EXPECT_EQ(Ask(525), c.enough) << c.workPieces << " offsets, instances " << c.lowest << ".." << c.highest
                                  << ", parts " << c.parts;
  }
  PostRun().lathePart = false;
  ResetWFORange();
  ResetWFOBuildSources();
  ClearWFOTables();
}

TEST_F(SettingBooleans, CommentOptionsFollowThePreferencesAndTheDateStaysOutOfSilentRuns) {
  EXPECT_TRUE(Ask(61));
  EXPECT_FALSE(Ask(54));
  PostingPreferences.flags[0] = 1;
  PostingPreferences.flags[4] = 1;
  PostingPreferences.flags[1] = 1;
  EXPECT_TRUE(Ask(54));
  EXPECT_TRUE(Ask(57));
  // The part comment also needs a text.
  EXPECT_FALSE(Ask(55));
  // The preference flags are unchanged here, so the silent run alone turns 57 off.
  qvi_SetSilent(1);
  EXPECT_FALSE(Ask(57));
}

TEST_F(SettingBooleans, FlagsFollowTheCommandsThatWriteThem) {
  using Korvanex::PostEngine::Command;
  struct Case {
    std::vector<ProgCommand> cmds;
    std::vector<int32_t> trueIds;
    std::vector<int32_t> falseIds;
  };
  const Case cases[] = {
      {{Cmd(22)}, {72}, {228, 419}},
      {{Cmd(22), Cmd(90)}, {228, 419}, {}},
      {{Cmd(36)}, {78, 264}, {79}},
      {{Cmd(18)}, {79}, {78, 264}},
      {{Cmd(41)}, {355, 295, 298}, {296}},
      {{Cmd(44)}, {296, 295, 298}, {355}},
      {{Cmd(42)}, {}, {296, 355, 295, 298}},
      {{Cmd(49)}, {84}, {83, 85}},
      {{Cmd(181), Cmd(183)}, {139, 140}, {}},
      {{Cmd(181), Cmd(182)}, {}, {139}},
  };
  for (const Case& c : cases) {
    // Flags written by one case's commands would otherwise still be set when the next case checks
    // its false ids.
    ResetCodeOutputState();
    Load(c.cmds);
    Run();
    for (int32_t id : c.trueIds) EXPECT_TRUE(Ask(id)) << id << " after " << c.cmds.back().command;
    for (int32_t id : c.falseIds) EXPECT_FALSE(Ask(id)) << id << " after " << c.cmds.back().command;
  }
}

TEST_F(SettingBooleans, TextOperationKeywords) {
  EXPECT_FALSE(Ask(123));
  TextOps().axis4 = true;
  TextOps().axis4Dir = 1;
  EXPECT_TRUE(Ask(123));
  EXPECT_TRUE(Ask(125));
  EXPECT_FALSE(Ask(124));
  // The optional cycle needs a value other than 0.
  TextOps().optionalCycle = true;
  // The request is set, but its value is still 0 from the clearing in SetUp.
  EXPECT_FALSE(Ask(105));
  TextOps().optionalCycleValue = 1.0;
  EXPECT_TRUE(Ask(105));
}

}  // namespace

namespace {

// A run's set-up clears the text-operation requests and their values; the two rotation
// directions stay as they were.
TEST(TextOpRequests, TheSetUpClearsFlagsAndValuesButKeepsTheDirections) {
  TextOps().axis4 = TextOps().axis5 = TextOps().palletIn = true;
  TextOps().axis4Dir = 1;
  TextOps().axis5Dir = 1;
  TextOps().axis4Value = 30;
  TextOps().setZSurfValue = 2;
  ClearTextOpKeywords();
  EXPECT_FALSE(TextOps().axis4);
  EXPECT_FALSE(TextOps().axis5);
  EXPECT_FALSE(TextOps().palletIn);
  EXPECT_DOUBLE_EQ(TextOps().axis4Value, 0);
  EXPECT_DOUBLE_EQ(TextOps().setZSurfValue, 0);
  EXPECT_EQ(TextOps().axis4Dir, 1);
  EXPECT_EQ(TextOps().axis5Dir, 1);
  // Assigning a fresh object also resets the two directions, which ClearTextOpKeywords leaves at
  // 1.
  TextOps() = TextOpKeywords{};
}

}  // namespace
