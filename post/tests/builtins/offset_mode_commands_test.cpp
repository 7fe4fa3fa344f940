// The output-mode, CS-offset and work-fixture commands, run through the record loop of
// hand-built programs over work fixture offsets numbered for a small run the test describes.
#include "post/builtins/offset_mode_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/output/axis_val.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/work_offsets.h"
#include "post/run/modal_feed.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"

namespace {

using namespace builtin_test;
using Korvanex::PostEngine::Command;

// Runs command ids as small programs against post state that lives outside the fixture. That state
// is reset both before and after a test, because switches, shifts, offset tables and build
// callbacks would otherwise carry over into the next one.
class OffsetModeCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetOutputModeCommandState();
    ResetCodeOutputState();
    // None of the mode commands tested here selects 6 (they give 0 to 5), so the first one a test
    // runs is a real change of mode.
    PostRun().legacyOutputMode = 6;
    PostRun().unitFactor = 1.0;
    AxisWFOShifts().clear();
  }
  void TearDown() override {
    ResetOutputModeCommandState();
    ResetCodeOutputState();
    ResetPostOutputSettings();
    ResetWFOBuildSources();
    ClearWFOTables();
    AxisWFOShifts().clear();
    SetOutputFeedRateType(0);
    ResetBuiltinState();
    PostRun().unitFactor = 1.0;
    PostRun().legacyOutputMode = 6;
    BuiltinProgram::TearDown();
  }
  // Both settings are needed: legacy mode commands are refused when they are not enabled, and also
  // when step loops are on.
  void LegacyPost() {
    def_->formInfo.useLegacyModeCommands = true;
    def_->formInfo.useStepLoops = false;
  }
  // Builds one record per id, without arguments, and returns the error text, which is empty on
  // success. Switches and written text stay in place between calls, so a test can build up state
  // over several runs and read the line afterwards.
  std::string Commands(const std::vector<int32_t>& ids) {
    std::vector<ProgCommand> records;
    for (int32_t id : ids) records.push_back(Cmd(id));
    Load(records);
    return RunError();
  }
  // Two operations on one work piece, each in a CS of its own: operation 1 at the work piece's
  // origin fills its offset G54, operation 2 gets G55, shifted 5 along X.
  void NumberTwoOperations(bool applyShifts) {
    // The whole-number format makes the offset codes come out as "G54" and "G55", without
    // decimals.
    def_->formats["G"] = {Korvanex::PostEngine::CompileFormat("########0"), nullptr};
    Korvanex::PostEngine::WFORange r;
    r.code.letter = "G";
    r.code.useNumber = true;
    r.startNumber = 54;
    r.endNumber = 59;
    def_->formInfo.wfos.wfoRanges = {r};
    def_->formInfo.wfos.wfoUse = 1;
    def_->formInfo.wfos.automaticlyApplyWFOShifts = applyShifts;
    WFOBuildSources s;
    // The run has one work piece in CS 1 and one flow that holds instance 1 of operations 1 and 2.
    s.workPieceCount = [] { return 1; };
    s.workPieceCS = [](int32_t) { return 1; };
    s.flowCount = [] { return 1; };
    s.flowInstances = [](int32_t) { return std::vector<OpInstID>{{1, 1}, {2, 1}}; };
    s.opWorkPiece = [](const OpInstID&) { return 1; };
    // The CS number equals the operation number, so operation 1 shares CS 1 with the work piece
    // while operation 2 sits in CS 2.
    s.opCS = [](const OpInstID& op) { return int32_t(op.op); };
    s.opNeedsOwnWFO = [](const OpInstID&) { return true; };
    s.buildOpWFO = [](const OpInstID& op, bool) {
      auto w = std::make_shared<WFO>();
      w->cs = op.op;
      w->offsets = {{"X", op.op == 2 ? 5.0 : 0.0}};
      return w;
    };
    SetWFOBuildSources(s);
    // The build reads the callbacks, so they have to be installed first; the ranges and the shift
    // setting are in place by then as well.
    BuildWFOs();
  }
  // Sets the global operation and the one being asked about to the same instance, so offset
  // lookups made either way find the same operation.
  static void AtOp(int16_t op) {
    BuiltinState().iGlobalOp.first = PostOpInstance{op, 1};
    BuiltinState().iWhichOp.first = PostOpInstance{op, 1};
  }
};

TEST_F(OffsetModeCommands, LegacySwitchesRefuseAPostWithoutLegacyModes) {
  for (int32_t id : {305, 467, 468, 607, 608, 609, 610, 683, 684, 693, 694, 737, 738, 750, 751, 752, 764, 765}) {
    SCOPED_TRACE(id);
    // The clean flag and the single planted shift are renewed for each id, so a command that did
    // part of its work before refusing would show up.
    PostOutputMode().dirty = false;
    AxisWFOShifts()["X"] = 1;
    EXPECT_EQ(Commands({id}), "Post that supposedly doesn't use legacy modes used one");
    EXPECT_EQ(AxisWFOShifts().size(), 1u);  // nothing of the command was done
    EXPECT_FALSE(PostOutputMode().dirty);
  }
  def_->formInfo.useLegacyModeCommands = true;
  def_->formInfo.useStepLoops = true;  // a stepper post never uses them
  EXPECT_EQ(Commands({607}), "Post that supposedly doesn't use legacy modes used one");
}

TEST_F(OffsetModeCommands, TheCSOffsetSwitchEmptiesTheShiftsEveryTimeButMarksANewStartOnce) {
  LegacyPost();
  // The first pass turns the switch on and marks a new start. The second finds it already on, so
  // the flag stays false, yet the shift planted again is still removed.
  for (bool expectNewStart : {true, false}) {
    AxisWFOShifts()["X"] = 2;
    PostOutputMode().dirty = false;
    EXPECT_EQ(Commands({607}), "");
    EXPECT_TRUE(AxisWFOShifts().empty());
    EXPECT_EQ(PostOutputMode().dirty, expectNewStart);
  }
  EXPECT_TRUE(OutputModeCommands().LegacyCSOffset);
  EXPECT_EQ(Commands({608}), "");
  EXPECT_FALSE(OutputModeCommands().LegacyCSOffset);
}

TEST_F(OffsetModeCommands, TheSecondCSOffsetSwitchLeavesTheSetAloneOutsideAnOperation) {
  LegacyPost();
  // No operation is made current in this test, so 609 only records its switch and the flag must
  // stay as it was set here.
  PostOutputMode().dirty = false;
  EXPECT_EQ(Commands({609}), "");
  EXPECT_TRUE(OutputModeCommands().LegacyCSOffset2);
  EXPECT_FALSE(PostOutputMode().dirty);
}

TEST_F(OffsetModeCommands, ALegacyModeIsSelectedOnceAndSameModeCommandsDoNothing) {
  LegacyPost();
  PostOutputMode().dirty = false;
  EXPECT_EQ(Commands({737}), "");
  EXPECT_EQ(PostRun().legacyOutputMode, 0);
  EXPECT_TRUE(PostOutputMode().dirty);
  PostOutputMode().dirty = false;
  // Mode 0 is already selected by 737, so 750 must not ask for another new start.
  EXPECT_EQ(Commands({750}), "");
  EXPECT_FALSE(PostOutputMode().dirty);
  // Several ids lead to the same mode: 738 and 752 give 2, 305 and 467 give 0. The last rows
  // alternate between 0 and 1, so those commands are seen to change the mode and not just to find
  // it already set.
  const std::pair<int32_t, int32_t> modes[] = {{738, 2}, {752, 2}, {751, 3}, {764, 4}, {765, 5},
                                                {305, 0}, {468, 1}, {467, 0}, {468, 1}, {305, 0}};
  for (auto [id, mode] : modes) {
    EXPECT_EQ(Commands({id}), "") << id;
    EXPECT_EQ(PostRun().legacyOutputMode, mode) << id;
  }
}

// Command 488 puts the CS offset back to the operation's own. It stands aside while the CS-offset
// switch or the no-rotary-CS switch is on, and refuses a post that keeps its offsets in work
// fixtures; otherwise it empties the shift store (the fixture's operation has no recorded start,
// so no axis gets a shift), clears both CS-offset switches and marks a new start.
TEST_F(OffsetModeCommands, ClearingTheCSOffsetResetsTheShiftsUnlessASwitchOrTheWorkFixturesKeepThem) {
  constexpr const char* kExtended =
      "Call to ClearCSOffset in post with extended WFO modes, use WorkFixture or similar commands instead";
  // In the fifth row both a switch and the work fixtures would stop the command, and no error is
  // expected: the switch is looked at before the refusal.
  struct Case {
    const char* name;
    std::vector<int32_t> before;  // switches set first
    int32_t wfoUse;
    bool combine, autoApply;
    const char* error;
    bool cleared;
  } cases[] = {
      {"plain post", {}, 0, false, false, "", true},
      {"second CS-offset switch on", {609}, 0, false, false, "", true},
      {"CS-offset switch on", {607}, 0, false, false, "", false},
      {"no rotary CS", {683}, 0, false, false, "", false},
      {"no rotary CS, fixtures in use", {683}, 1, false, false, "", false},
      {"work fixtures in use", {}, 1, false, false, kExtended, false},
      {"identical fixtures combined", {}, 0, true, false, kExtended, false},
      {"shifts applied automatically", {}, 0, false, true, kExtended, false},
  };
  LegacyPost();
  AtOp(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Switches from the previous row would make 488 stand aside, so every row starts from none.
    // The fixture settings also go back to plain while the row's own switches are set, and take
    // the row's values only afterwards.
    ResetOutputModeCommandState();
    def_->formInfo.wfos.wfoUse = 0;
    def_->formInfo.wfos.combineIdenticalWfos = false;
    def_->formInfo.wfos.automaticlyApplyWFOShifts = false;
    ASSERT_EQ(Commands(c.before), "");
    def_->formInfo.wfos.wfoUse = c.wfoUse;
    def_->formInfo.wfos.combineIdenticalWfos = c.combine;
    def_->formInfo.wfos.automaticlyApplyWFOShifts = c.autoApply;
    // Taken after the row's switches are set and just before 488, so rows that clear nothing can
    // be compared with what was really there. NoRotaryCS must survive in every row, even where
    // both CS-offset switches are cleared.
    const OutputModeCommandState was = OutputModeCommands();
    AxisWFOShifts() = {{"X", 2.0}};
    PostOutputMode().dirty = false;
    EXPECT_EQ(Commands({488}), c.error);
    EXPECT_EQ(AxisWFOShifts().empty(), c.cleared);
    EXPECT_EQ(PostOutputMode().dirty, c.cleared);
    EXPECT_EQ(OutputModeCommands().LegacyCSOffset, c.cleared ? false : was.LegacyCSOffset);
    EXPECT_EQ(OutputModeCommands().LegacyCSOffset2, c.cleared ? false : was.LegacyCSOffset2);
    EXPECT_EQ(OutputModeCommands().NoRotaryCS, was.NoRotaryCS);
  }
}

TEST_F(OffsetModeCommands, RotaryOverridesAndPlaneSwitchesSetTheirState) {
  // Together the two commands make the override active with the value false on all three entries.
  // The pair below gives the exact opposite, so neither result can come from values that were
  // simply left over.
  EXPECT_EQ(Commands({695, 698}), "");
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(PostOutput().rotaryOverrideActive[i]);
    EXPECT_FALSE(PostOutput().rotaryOverrideValue[i]);
  }
  EXPECT_EQ(Commands({697, 696}), "");
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(PostOutput().rotaryOverrideActive[i]);
    EXPECT_TRUE(PostOutput().rotaryOverrideValue[i]);
  }
  // These commands only record the plane: 747 gives 1, 748 gives 2 and 749 gives 3, with no code
  // written to a line or to the buffer.
  for (auto [id, plane] : {std::pair{747, 1}, std::pair{748, 2}, std::pair{749, 3}}) {
    EXPECT_EQ(Commands({id}), "");
    EXPECT_EQ(CodeState().CurrentPlane, plane);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(PostFiles().lineBuffer, "");
  }
}

TEST_F(OffsetModeCommands, TheFeedRateModeCodeCountsTypesFiveAndSixAsFour) {
  struct Case {
    int32_t type;
    size_t codes;
    std::string written;
  };
  // Types count the codes from 1, so type 1 writes "G1" and type 0 writes nothing. Type 6 is
  // treated as 4: with four codes it writes "G4", with three there is no fourth entry and the line
  // stays empty.
  const Case cases[] = {{6, 4, "G4"}, {5, 4, "G4"}, {6, 3, ""}, {3, 3, "G3"}, {0, 3, ""}, {1, 3, "G1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    def_->formInfo.feedrateOptions.feerateModeCommands.clear();
    for (size_t i = 1; i <= c.codes; ++i) {
      // The whole code, number included, goes into the letter text, so the output shows which list
      // entry was picked without any number formatting.
      Command code;
      code.letter = "G" + std::to_string(i);
      code.useNumber = false;
      def_->formInfo.feedrateOptions.feerateModeCommands.push_back(code);
    }
    SetOutputFeedRateType(c.type);
    ASSERT_EQ(Commands({914}), "");
    EXPECT_EQ(TakeLine(), c.written);
  }
}

TEST_F(OffsetModeCommands, TheOffsetCodeIsWrittenEveryTimeSinceNothingStoresTheLastOne) {
  NumberTwoOperations(false);
  AtOp(2);
  // Running 918 twice in one program gives "G55" twice, which shows that writing a code does not
  // update LastWFO.
  EXPECT_EQ(Commands({918, 918}), "");
  EXPECT_EQ(TakeLine(), "G55G55");
  // 917 writes the offset of the operation, G55, while 919 writes that of its work piece, G54.
  EXPECT_EQ(Commands({917, 919}), "");
  EXPECT_EQ(TakeLine(), "G55G54");
  // A number equal to the last one is not written again, until 920 forgets it.
  OutputModeCommands().LastWFO = 2;
  // The comparison uses the offset's own number, 2 for the second offset, and not the 55 that
  // appears in the code.
  EXPECT_EQ(Commands({918}), "");
  EXPECT_EQ(TakeLine(), "");
  EXPECT_EQ(Commands({920, 918}), "");
  EXPECT_EQ(TakeLine(), "G55");
  EXPECT_TRUE(AxisWFOShifts().empty());  // the definition does not ask for the shifts
}

TEST_F(OffsetModeCommands, AutomaticShiftsFollowTheOffsetCodeWritten) {
  NumberTwoOperations(true);
  AtOp(2);
  // The shift goes under the axis node of the output named X at the operation's state; with no
  // output of that name nothing is stored, and the store is emptied all the same.
  AxisWFOShifts()["Y"] = 7;
  EXPECT_EQ(Commands({918}), "");
  EXPECT_EQ(TakeLine(), "G55");
  EXPECT_TRUE(AxisWFOShifts().empty());
  // The store is filled again because 918 has just emptied it; otherwise the check after 919 would
  // prove nothing.
  AxisWFOShifts()["Y"] = 7;
  EXPECT_EQ(Commands({919}), "");
  EXPECT_TRUE(AxisWFOShifts().empty());
}

TEST_F(OffsetModeCommands, AnOperationWithoutAnOffsetEndsTheCommandWithTheLookupError) {
  // With the tables empty and no build run, neither the operation nor its work piece has an offset
  // to find. The error comes before any text is written, so the line stays empty.
  ClearWFOTables();
  AtOp(3);
  EXPECT_EQ(Commands({918}), "Unable to locate WFO for requested Op");
  EXPECT_EQ(TakeLine(), "");
  EXPECT_EQ(Commands({919}), "Unable to locate WFO for requested WP");
}

TEST_F(OffsetModeCommands, ALogicalTestDecidesThePolarAndCylindricalSwitches) {
  // Boolean 71 holds without posting settings, boolean 47 does not.
  def_->CompiledOptions.prefixLogicalOperators = true;
  // Polar support starts at the opposite of the expected result, so 915 has to change it.
  // Cylindrical support starts at the expected value and must come through 915 unchanged.
  for (auto [truth, value] : {std::pair{71, true}, std::pair{47, false}}) {
    def_->formInfo.supportPolarMilling = !value;
    def_->formInfo.supportCylindricalUnwrap = value;
    Load({Cmd(915), Bool(truth), Cmd(920)});
    ASSERT_EQ(RunError(), "");
    EXPECT_EQ(def_->formInfo.supportPolarMilling, value);
    EXPECT_EQ(def_->formInfo.supportCylindricalUnwrap, value);  // left alone
    // On this first run of 916 the cylindrical switch already holds the expected value, so only
    // the absence of an error is checked. It is then inverted and the command repeated, which
    // makes the change visible.
    Load({Cmd(916), Bool(truth), Cmd(920)});
    ASSERT_EQ(RunError(), "");
    def_->formInfo.supportCylindricalUnwrap = !value;
    Load({Cmd(916), Bool(truth), Cmd(920)});
    ASSERT_EQ(RunError(), "");
    EXPECT_EQ(def_->formInfo.supportCylindricalUnwrap, value);
  }
}

TEST_F(OffsetModeCommands, TheUnitsFactorIsOneWithoutMixedUnits) {
  // Starts from a factor other than the 1.0 of SetUp, so the test passes only if 931 really sets
  // it.
  PostRun().unitFactor = 25.4;
  EXPECT_EQ(Commands({931}), "");
  EXPECT_EQ(PostRun().unitFactor, 1.0);
}

}  // namespace
