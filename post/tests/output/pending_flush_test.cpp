// A flush of the written words: an entry of a raw output sets its axis node to the value as it
// stands, and the linear slots without a word keep the position they had, whichever entries
// come with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_op_records.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

constexpr const char* kPart = "PostEngine.ROTATED.PART";

class PendingFlushTest : public HandBuiltState28Test {
 protected:
  void SetUp() override {
    // In walk order: X, A, Z, Y.
    ASSERT_NO_FATAL_FAILURE(Enter({AxisDef("X", 0, true, kPart), AxisDef("Y", 1, true, kPart),
                                   AxisDef("Z", 2, true, kPart), AxisDef("A", 0, false)},
                                  {{"X", 1.5}, {"A", 10}, {"Z", -2}, {"Y", 0.5}}));
  }
  // A raw output of the named machine axis: a copy of that axis's output record.
  static PostAxisOutput RawOutputOf(const std::string& axis) {
    for (const PostAxisOutput& o : PostOutputMode().outputs)
      if (o->axisNode && o->axisNode->name() == axis) {
        auto raw = std::make_shared<CPostAxisOutputInfo>(*o);
        raw->rawValue = true;
        return raw;
      }
    return nullptr;
  }
  double Current(const std::string& axis) {
    for (const MachTree::NamedAxisVal& v : CurrentMachineAxisValues())
      if (v.name == axis) return v.value;
    ADD_FAILURE() << "no current value of " << axis;
    return 0;
  }

};

// The turning table takes the raw angle to the bit; X, Y and Z keep the tip where it was in the
// part, or reach the word written with the angle.
TEST_F(PendingFlushTest, ARawAngleTurnsItsAxisAndTheLinearSlotsFollowThePart) {
  struct Case {
    const char* name;
    double angle;
    bool withY;  // a Y word written with the angle
    double y;
  };
  const Case cases[] = {
      {"the angle alone", 35.0, false, 0},
      {"the angle with a Y word", -20.25, true, 4.5},
      {"the angle it stands at", 10.0, true, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAxisWordState();
    SetAxisVals(state_.axisValues);
    const TPt3d before = TipInPart();
    const PostAxisOutput raw = RawOutputOf("A");
    ASSERT_TRUE(raw);
    const PostAxisOutput y = PostInterpolationSet().GetByName("Y");
    ASSERT_TRUE(y);
    CurrentMachineAxisValues() = state_.axisValues;
    RecordPendingOutput(AxisVal(c.angle, raw), false);
    if (c.withY) RecordPendingOutput(AxisVal(c.y, y), false);
    FlushPendingOutputs();
    EXPECT_EQ(Current("A"), c.angle);
    SetAxisVals(CurrentMachineAxisValues());
    EXPECT_EQ(MachTree::AsAxis(MachTree::FindNodeByName("A", machine_))->state(), c.angle);
    const TPt3d after = TipInPart();
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, c.withY ? c.y : before.y, 1e-9);
    EXPECT_NEAR(after.z, before.z, 1e-9);
  }
}

// A value for an output that is still pending applies the pending one first and waits in its
// place; a value for another output waits beside it.
TEST_F(PendingFlushTest, ASecondValueOfAPendingOutputAppliesTheFirst) {
  struct Case {
    const char* name;
    const char* first;
    double firstValue;
    TPt3d afterSecond;  // the tip once the second value is queued; NAN where it stands as before
  };
  const Case cases[] = {
      {"Y then Y", "Y", 4.5, {NAN, 4.5, NAN}},
      {"X then Y", "X", 2.0, {NAN, NAN, NAN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAxisWordState();
    SetAxisVals(state_.axisValues);
    CurrentMachineAxisValues() = state_.axisValues;
    const TPt3d before = TipInPart();
    const PostAxisOutput first = PostInterpolationSet().GetByName(c.first);
    const PostAxisOutput y = PostInterpolationSet().GetByName("Y");
    ASSERT_TRUE(first && y);
    RecordPendingOutput(AxisVal(c.firstValue, first), false);
    RecordPendingOutput(AxisVal(-3.0, y), false);
    SetAxisVals(CurrentMachineAxisValues());
    const TPt3d mid = TipInPart();
    EXPECT_NEAR(mid.x, std::isnan(c.afterSecond.x) ? before.x : c.afterSecond.x, 1e-9);
    EXPECT_NEAR(mid.y, std::isnan(c.afterSecond.y) ? before.y : c.afterSecond.y, 1e-9);
    EXPECT_NEAR(mid.z, std::isnan(c.afterSecond.z) ? before.z : c.afterSecond.z, 1e-9);
    FlushPendingOutputs();
    SetAxisVals(CurrentMachineAxisValues());
    const TPt3d after = TipInPart();
    EXPECT_NEAR(after.x, c.first[0] == 'X' ? c.firstValue : before.x, 1e-9);
    EXPECT_NEAR(after.y, -3.0, 1e-9);
    EXPECT_NEAR(after.z, before.z, 1e-9);
  }
}

// A pending value may hold the only hold on its output (an output mode rebuilt since the word
// was queued has let go of the outputs it made): the flush keeps the pose its solve left by that
// output after taking the entry off the list, so it must still be there to read. The flush
// leaves the written machine as it does while something else holds the output too.
TEST_F(PendingFlushTest, APendingValueHoldingTheOnlyHoldOnItsOutputFlushesAsAHeldOne) {
  const double values[] = {4.5, -2.0};
  for (const char* name : {"X", "Y"}) {
    for (const double v : values) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(v));
      const PostAxisOutput set = PostInterpolationSet().GetByName(name);
      ASSERT_TRUE(set);
      MachTree::NamedAxisVals written[2];
      for (const bool alsoHeld : {true, false}) {
        ResetAxisWordState();
        SetAxisVals(state_.axisValues);
        CurrentMachineAxisValues() = state_.axisValues;
        auto copy = std::make_shared<CPostAxisOutputInfo>(*set);
        const PostAxisOutput held = alsoHeld ? copy : nullptr;
        RecordPendingOutput(AxisVal(v, std::move(copy)), false);
        FlushPendingOutputs();
        written[alsoHeld ? 0 : 1] = CurrentMachineAxisValues();
      }
      ASSERT_EQ(written[0].size(), written[1].size());
      for (size_t i = 0; i < written[0].size(); ++i) {
        EXPECT_EQ(written[0][i].name, written[1][i].name);
        EXPECT_EQ(written[0][i].value, written[1][i].value) << written[0][i].name;
      }
    }
  }
}

// The written machine's values start again from the program's start state at the first use
// after every reset, the start state as it stands then.
TEST_F(PendingFlushTest, TheWrittenValuesRestartFromTheStartStateAfterEveryReset) {
  const MachTree::NamedAxisVals starts[] = {{{"X", 3}, {"A", 20}, {"Z", 1}, {"Y", -4}},
                                            {{"X", -1.25}, {"A", 0}, {"Z", 7}, {"Y", 2}},
                                            {{"X", 3}, {"A", 20}, {"Z", 1}, {"Y", -4}}};
  for (const MachTree::NamedAxisVals& start : starts) {
    SCOPED_TRACE(start[0].value);
    CurrentMachineAxisValues() = {{"X", 9}};  // left by the run before
    AxisStateRecord rec = state_;
    rec.axisValues = start;
    SetStepState(15, rec);
    ResetAxisWordState();
    const MachTree::NamedAxisVals got = CurrentMachineAxisValues();
    ASSERT_EQ(got.size(), start.size());
    for (size_t i = 0; i < start.size(); ++i) {
      EXPECT_EQ(got[i].name, start[i].name);
      EXPECT_EQ(got[i].value, start[i].value) << start[i].name;
    }
    // Taken once: what the run writes next stands.
    CurrentMachineAxisValues()[0].value = 11;
    EXPECT_EQ(CurrentMachineAxisValues()[0].value, 11);
  }
}

}  // namespace

namespace {

// The table turned to zero: the linear axes then move the tip along the part's own axes, one to
// one, and writing the position the state stands at is met without a solve where that is where
// the solve leads.
class FlushAtStatePoseTest : public HandBuiltState28Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Enter({AxisDef("X", 0, true, kPart), AxisDef("Y", 1, true, kPart),
                                   AxisDef("Z", 2, true, kPart), AxisDef("A", 0, false)},
                                  {{"X", 1.5}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}));
  }
  double Current(const std::string& axis) {
    for (const MachTree::NamedAxisVal& v : CurrentMachineAxisValues())
      if (v.name == axis) return v.value;
    ADD_FAILURE() << "no current value of " << axis;
    return 0;
  }
};

// Each word carries the very value the state's pose measures. The written machine reaches the
// state's pose wherever the axes that differ are ones the words move; an axis that only a slot
// without a word, or no linear slot at all, would move keeps where it stood, and the tip still
// reaches every word.
TEST_F(FlushAtStatePoseTest, WritingTheStatesOwnPositionMovesOnlyTheAxesTheWordsMove) {
  struct Case {
    const char* name;
    MachTree::NamedAxisVals present;  // the written machine before the words
    const char* words;                // the outputs written, each with the state's own value
    MachTree::NamedAxisVals expected; // the written machine after the flush
  };
  const Case cases[] = {
      {"all three apart, all three written", {{"X", 4}, {"A", 0}, {"Z", 3}, {"Y", -1}}, "XYZ",
       {{"X", 1.5}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}},
      {"X and Y apart, X written", {{"X", 4}, {"A", 0}, {"Z", -2}, {"Y", -1}}, "X",
       {{"X", 1.5}, {"A", 0}, {"Z", -2}, {"Y", -1}}},
      {"X apart, Y and Z written", {{"X", 4}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}, "YZ",
       {{"X", 4}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}},
      {"nothing apart", {{"X", 1.5}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}, "XZ",
       {{"X", 1.5}, {"A", 0}, {"Z", -2}, {"Y", 0.5}}},
      {"X and the table apart, X written", {{"X", 4}, {"A", 25}, {"Z", -2}, {"Y", 0.5}}, "X",
       {{"A", 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAxisWordState();
    // The motion tests measure the state's pose before its words are written.
    std::vector<AxisVal> own;
    for (const char* w = c.words; *w; ++w) {
      const PostAxisOutput o = PostInterpolationSet().GetByName(std::string(1, *w));
      ASSERT_TRUE(o);
      own.push_back(OutputValueAtStateAxes(o, GetStepState(28)));
    }
    CurrentMachineAxisValues() = c.present;
    for (const AxisVal& v : own) RecordPendingOutput(v, false);
    FlushPendingOutputs();
    for (const MachTree::NamedAxisVal& e : c.expected) EXPECT_NEAR(Current(e.name), e.value, 1e-12) << e.name;
    SetAxisVals(CurrentMachineAxisValues());
    const TPt3d tip = TipInPart();
    for (const AxisVal& v : own) {
      const int32_t k = v.info->component;
      EXPECT_NEAR(k == 0 ? tip.x : k == 1 ? tip.y : tip.z, v.value, 1e-9) << "component " << k;
    }
  }
}

// The table turned away from where the state stands: its angle keeps its present value (no word
// turns it) and the linear axes take the tip to the words in the part as it stands turned.
TEST_F(FlushAtStatePoseTest, WritingTheStatesOwnPositionWithTheTableTurnedKeepsTheTableWhereItStands) {
  ResetAxisWordState();
  std::vector<AxisVal> own;
  for (const char* name : {"X", "Y", "Z"}) {
    const PostAxisOutput o = PostInterpolationSet().GetByName(name);
    ASSERT_TRUE(o);
    own.push_back(OutputValueAtStateAxes(o, GetStepState(28)));
  }
  CurrentMachineAxisValues() = {{"X", 4}, {"A", 25}, {"Z", 3}, {"Y", -1}};
  for (const AxisVal& v : own) RecordPendingOutput(v, false);
  FlushPendingOutputs();
  EXPECT_EQ(Current("A"), 25.0);
  SetAxisVals(CurrentMachineAxisValues());
  const TPt3d tip = TipInPart();
  EXPECT_NEAR(tip.x, own[0].value, 1e-9);
  EXPECT_NEAR(tip.y, own[1].value, 1e-9);
  EXPECT_NEAR(tip.z, own[2].value, 1e-9);
}

}  // namespace
