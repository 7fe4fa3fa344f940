// Whether an output's value differs between a state's pose and another pose. The three words of
// a block ask it one after another, and the measurements behind it may be kept between the
// questions: these tests change the machine between two questions with the same poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_op_records.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

constexpr const char* kPart = "PostEngine.ROTATED.PART";

// The three linear words measure the tool tip in the part, which the X slide carries on the A
// table. A pose in walk order names X, A, Z, Y.
MachTree::NamedAxisVals Pose(double x, double a, double z, double y) {
  return {{"X", x}, {"A", a}, {"Z", z}, {"Y", y}};
}

class OutputChangedTest : public HandBuiltState28Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(Axes(), Pose(1, 0, 0, 0))); }
  // The X, Y and Z outputs of the interpolation set (null where one is missing).
  struct Linear {
    CPostInterpolationSet::OutputPtr x, y, z;
  };
  static Linear LinearOutputs() {
    const CPostInterpolationSet& set = PostInterpolationSet();
    return {set.GetByName("X"), set.GetByName("Y"), set.GetByName("Z")};
  }
  virtual std::vector<PE::AxisOutputInfo> Axes() const {
    return {AxisDef("X", 0, true, kPart), AxisDef("Y", 1, true, kPart), AxisDef("Z", 2, true, kPart),
            AxisDef("A", 0, false)};
  }
  // Which of X, Y and Z change from the previous pose to the state's, asked in turn with the
  // state's tool mounted once for all three, as a block's words are.
  std::string Changed(const MachTree::NamedAxisVals& previous) {
    StateToolScope scope(28);
    std::string s;
    for (const char* n : {"X", "Y", "Z"}) {
      const auto o = PostInterpolationSet().GetByName(n);
      if (!o) return "no output " + std::string(n);
      if (OutputChanged(o, GetStepState(28), previous, false)) s += n;
    }
    return s;
  }
  MachTree::AxisNode& Axis(const std::string& name) {
    return *MachTree::AsAxis(MachTree::FindNodeByName(name, machine_));
  }

};

TEST_F(OutputChangedTest, AMoveOfTheXSlideChangesXAlone) {
  EXPECT_EQ(Changed(Pose(0, 0, 0, 0)), "X");
  EXPECT_EQ(Changed(Pose(1, 0, 0, 0)), "");
  EXPECT_EQ(Changed(Pose(0, 0, 0, 0)), "X");
  // The measurement leaves the machine at the previous pose.
  EXPECT_EQ(Axis("X").state(), 0);
}

TEST_F(OutputChangedTest, TheSamePosesOnAChangedMachineAreMeasuredAgain) {
  ASSERT_EQ(Changed(Pose(0, 0, 0, 0)), "X");
  // The X slide turned to run along Y: the same two poses now differ in Y.
  trMatrix turn;
  GetIdentityMatrix(turn);
  turn.m[0][0] = 0, turn.m[0][1] = -1, turn.m[1][0] = 1, turn.m[1][1] = 0;
  Axis("X").transform(turn);
  EXPECT_EQ(Changed(Pose(0, 0, 0, 0)), "Y");
  // The part's datum tilted a quarter turn about X: the move now shows in Z.
  auto part = std::dynamic_pointer_cast<MachTree::DatumNode>(MachTree::FindNodeByName("MARSK PART 1", machine_));
  ASSERT_TRUE(part);
  trMatrix tilt = part->datum();
  tilt.m[1][1] = 0, tilt.m[1][2] = -1, tilt.m[2][1] = 1, tilt.m[2][2] = 0;
  part->set_datum(tilt);
  EXPECT_EQ(Changed(Pose(0, 0, 0, 0)), "Z");
}

TEST_F(OutputChangedTest, PosesThatLeaveAnAxisOutAreMeasuredWithTheTreesValueOfIt) {
  // Neither pose names A: the table keeps the angle the tree stands at. It turns about X, so a
  // Z move of the tool shows in the part's Z at 0 and in its Y at a quarter turn.
  const MachTree::NamedAxisVals previous{{"X", 0}, {"Z", 0}, {"Y", 0}};
  state_.axisValues = {{"X", 0}, {"Z", 1}, {"Y", 0}};
  SetStepState(28, state_);
  Axis("A").set_state(0);
  EXPECT_EQ(Changed(previous), "Z");
  Axis("A").set_state(90);
  EXPECT_EQ(Changed(previous), "Y");
  Axis("A").set_state(0);
  EXPECT_EQ(Changed(previous), "Z");
}

// Each case against the tree itself: the tip in the part at the state's pose and at the previous
// one, read after posing the tree, differ in the coordinates that change. Poses equal in every
// value and name (held in another list) change nothing; equal values under other names, or one
// value apart, are measured.
TEST_F(OutputChangedTest, EachWordChangesAsTheTipMovesBetweenThePoses) {
  struct Case {
    MachTree::NamedAxisVals state, previous;
    double a;  // where the A table stands before, for poses that leave it out
  };
  const Case cases[] = {
      {Pose(1, 0, 2, 0), Pose(1, 0, 2, 0), 0},
      {Pose(1, 30, 2, 0.5), Pose(1, 30, 2, 0.5), 0},
      {Pose(1, 0, 2, 0), Pose(1, 90, 2, 0), 0},
      {Pose(1, 0, 2, 0), Pose(1, 0, 2, 0.25), 0},
      {Pose(1, 0, 2, 0), Pose(1.5, 0, 2, 0), 0},
      // The same values in the same places under other names: A at 2 and Z at 0.
      {Pose(1, 0, 2, 0), {{"X", 1}, {"Z", 0}, {"A", 2}, {"Y", 0}}, 0},
      // Lists without A measure at the table's angle, the same for both.
      {{{"X", 0}, {"Z", 1}, {"Y", 0}}, {{"X", 0}, {"Z", 1}, {"Y", 0}}, 90},
      {{{"X", 0}, {"Z", 1}, {"Y", 0}}, {{"X", 0}, {"Z", 2}, {"Y", 0}}, 90},
  };
  for (const Case& c : cases) {
    state_.axisValues = c.state;
    SetStepState(28, state_);
    auto tipAt = [&](const MachTree::NamedAxisVals& pose) {
      Axis("A").set_state(c.a);
      SetAxisVals(pose);
      return TipInPart();
    };
    const TPt3d s = tipAt(c.state), p = tipAt(c.previous);
    std::string expected;
    if (std::fabs(s.x - p.x) > 1e-3) expected += "X";
    if (std::fabs(s.y - p.y) > 1e-3) expected += "Y";
    if (std::fabs(s.z - p.z) > 1e-3) expected += "Z";
    Axis("A").set_state(c.a);
    const MachTree::NamedAxisVals previous = c.previous;  // a list of its own, as the written machine's is
    EXPECT_EQ(Changed(previous), expected) << &c - cases;
    // The tree is left at the previous pose.
    for (const MachTree::NamedAxisVal& v : c.previous) EXPECT_EQ(Axis(v.name).state(), v.value) << &c - cases;
  }
}

// A word changes when its written value would: the values at both poses rounded to the word's
// format (four decimals) differ. Tips an ulp or a fraction of the last decimal apart write the
// same word; a fraction apart across a rounding step writes another. Each case is asked twice,
// the second time with what the first measured kept.
TEST_F(OutputChangedTest, AWordChangesWhenItsRoundedValueDoes) {
  for (const char* n : {"X", "Y", "Z"}) {
    const auto o = PostInterpolationSet().GetByName(n);
    ASSERT_TRUE(o);
    ASSERT_EQ(AxisOutputFormat(*o).digitsAfter, 4) << n;
  }
  const double up = std::nextafter(1.0, 2.0);
  struct Case {
    MachTree::NamedAxisVals state, previous;
  };
  const Case cases[] = {
      {Pose(1, 0, 2, 0), Pose(1, 0, 2, 0)},
      {Pose(1, 0, 2, 0), Pose(up, 0, 2, 0)},
      {Pose(1, 0, 2, 0.5), Pose(1, 0, up * 2, 0.5)},
      {Pose(1.00001, 0, 2, 0), Pose(1.00004, 0, 2, 0)},
      {Pose(1.00004, 0, 2, 0), Pose(1.00006, 0, 2, 0)},
      {Pose(1, 0, 2, 0), Pose(1, 0, 2, 0.00002)},
      {Pose(1, 0, 2, 0), Pose(1, 0, 2, 0.00007)},
      {Pose(1.00001, 0, 2.00004, 0), Pose(1.00003, 0, 2.00006, 0)},
      {Pose(1, 30, 2, 0), Pose(1, 30 + 1e-9, 2, 0)},
  };
  auto rounded = [](double v) { return std::llround(v * 1e4); };
  for (const Case& c : cases) {
    state_.axisValues = c.state;
    SetStepState(28, state_);
    SetAxisVals(c.state);
    const TPt3d s = TipInPart();
    SetAxisVals(c.previous);
    const TPt3d p = TipInPart();
    std::string expected;
    if (rounded(s.x) != rounded(p.x)) expected += "X";
    if (rounded(s.y) != rounded(p.y)) expected += "Y";
    if (rounded(s.z) != rounded(p.z)) expected += "Z";
    const MachTree::NamedAxisVals previous = c.previous;
    for (int round = 0; round < 2; ++round) EXPECT_EQ(Changed(previous), expected) << &c - cases << " " << round;
  }
}

// The state's pose asked again once the tree has moved, against a previous pose that leaves an
// axis out (which keeps the state's value of it) or names every axis, or the same pose: the
// answer is that of the tree posed at the state and then at the previous list, and the tree is
// left there.
TEST_F(OutputChangedTest, AStatePoseAskedAgainAfterTheTreeMovedIsMeasuredFromItsOwnPose) {
  const MachTree::NamedAxisVals noA{{"X", 0}, {"Z", 1}, {"Y", 0}};
  struct Case {
    MachTree::NamedAxisVals previous;
    std::function<void()> move;  // between the two askings
  };
  const Case cases[] = {
      {noA, [&] { Axis("A").set_state(0); }},
      {noA, [&] { Axis("A").set_state(45); }},
      {noA, [&] { Axis("Z").set_state(5); }},
      {Pose(0, 0, 1, 0), [&] { Axis("A").set_state(45); }},
      {Pose(0, 90, 1, 0), [&] { Axis("A").set_state(0); }},
      {Pose(0, 90, 1, 0.5), [&] { Axis("X").set_state(3); }},
  };
  for (const Case& c : cases) {
    state_.axisValues = Pose(0, 90, 1, 0);
    SetStepState(28, state_);
    auto tipAt = [&](const MachTree::NamedAxisVals& over) {
      SetAxisVals(state_.axisValues);
      SetAxisVals(over);
      return TipInPart();
    };
    const TPt3d s = tipAt(state_.axisValues), p = tipAt(c.previous);
    std::string expected;
    if (std::fabs(s.x - p.x) > 1e-3) expected += "X";
    if (std::fabs(s.y - p.y) > 1e-3) expected += "Y";
    if (std::fabs(s.z - p.z) > 1e-3) expected += "Z";
    const MachTree::NamedAxisVals previous = c.previous;
    EXPECT_EQ(Changed(previous), expected) << &c - cases;
    c.move();
    EXPECT_EQ(Changed(previous), expected) << &c - cases << " after the move";
    MachTree::NamedAxisVals left = state_.axisValues;
    for (MachTree::NamedAxisVal& v : left)
      for (const MachTree::NamedAxisVal& w : c.previous)
        if (w.name == v.name) v.value = w.value;
    for (const MachTree::NamedAxisVal& v : left) EXPECT_EQ(Axis(v.name).state(), v.value) << &c - cases << " " << v.name;
  }
}

// A pose kept nowhere is measured where it stands, whatever the tree stood at before: each case
// stands the tree at a pose of its own, then asks a state pose no other question has asked
// against a previous pose (kept or not), and plainly at a pose of its own. The answers are the
// tree's own at the poses, and the tree is left at the last pose asked.
TEST_F(OutputChangedTest, APoseKeptNowhereIsMeasuredAtItselfWhereverTheTreeStood) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const struct {
    const char* what;
    MachTree::NamedAxisVals before, state, previous, asked;
  } cases[] = {
      {"a Y move", Pose(7.25, 20, 1.5, 2), Pose(3.125, 10, 4.5, 5.5), Pose(3.125, 10, 4.5, 6.5),
       Pose(2.625, 15, 3.5, 1.25)},
      {"no move", Pose(8.5, 35, 2.5, 3), Pose(4.375, 25, 5.5, 6.75), Pose(4.375, 25, 5.5, 6.75),
       Pose(1.875, 65, 2.25, 4.5)},
      {"a table turn", Pose(-6.5, 0, 0, 0), Pose(5.625, 40, 6.5, 7.25), Pose(5.625, 80, 6.5, 7.25),
       Pose(-3.375, 5, 9.5, 8.25)},
      {"the tree at the previous pose", Pose(6.875, 55, 7.5, 8.5), Pose(6.875, 50, 7.5, 8.5),
       Pose(6.875, 55, 7.5, 8.5), Pose(6.875, 50, 7.5, 8.25)},
      {"the tree at the state's pose", Pose(9.125, 70, 8.5, 9.5), Pose(9.125, 70, 8.5, 9.5),
       Pose(9.625, 70, 8.5, 9.5), Pose(9.125, 70, 8.5, 9.5)},
  };
  auto tipAt = [&](const MachTree::NamedAxisVals& pose) {
    SetAxisVals(pose);
    return TipInPart();
  };
  auto bitsOf = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_.axisValues = c.state;
    SetStepState(28, state_);
    const TPt3d s = tipAt(c.state), p = tipAt(c.previous), a = tipAt(c.asked);
    std::string expected;
    if (std::fabs(s.x - p.x) > 1e-3) expected += "X";
    if (std::fabs(s.y - p.y) > 1e-3) expected += "Y";
    if (std::fabs(s.z - p.z) > 1e-3) expected += "Z";
    SetAxisVals(c.before);
    const MachTree::NamedAxisVals previous = c.previous;  // a list of its own, as the written machine's is
    EXPECT_EQ(Changed(previous), expected);
    for (const MachTree::NamedAxisVal& v : c.previous) EXPECT_EQ(Axis(v.name).state(), v.value) << v.name;
    SetAxisVals(c.before);
    const AxisStateRecord& rec = GetStepState(28);
    const TPt3d v{OutputValueAtAxes(x, rec, c.asked).value, OutputValueAtAxes(y, rec, c.asked).value,
                  OutputValueAtAxes(z, rec, c.asked).value};
    EXPECT_EQ(bitsOf(v.x), bitsOf(a.x)) << v.x << " " << a.x;
    EXPECT_EQ(bitsOf(v.y), bitsOf(a.y)) << v.y << " " << a.y;
    EXPECT_EQ(bitsOf(v.z), bitsOf(a.z)) << v.z << " " << a.z;
    for (const MachTree::NamedAxisVal& e : c.asked) EXPECT_EQ(Axis(e.name).state(), e.value) << e.name;
  }
}

// A pose asked straight after another was measured and kept is answered as the tree stands at
// it: the kept position serves only a pose equal to it in every value and name. Each case keeps
// the first pose and asks the second, which is equal but for the sign of a zero, a bit or two
// apart in one value, holds two values swapped, or holds the same values in the same places
// under other names (then naming A and Z as the tree does not).
TEST_F(OutputChangedTest, APoseAskedAfterAKeptOneIsMeasuredAsTheTreeStandsThere) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const double up = std::nextafter(1.0, 2.0);
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* what;
    MachTree::NamedAxisVals kept, asked;
  } cases[] = {
      {"the same pose", Pose(1, 30, 2, 0.5), Pose(1, 30, 2, 0.5)},
      {"A at minus zero", Pose(1, 0, 2, 0), Pose(1, -0.0, 2, 0)},
      {"kept at minus zeros", Pose(1, -0.0, 2, -0.0), Pose(1, 0, 2, 0)},
      {"X an ulp up", Pose(1, 30, 2, 0), Pose(up, 30, 2, 0)},
      {"Y the least step off zero", Pose(1, 0, 2, 0), Pose(1, 0, 2, tiny)},
      {"Z and Y swapped", Pose(1, 30, 2, 0.5), Pose(1, 30, 0.5, 2)},
      {"A and Z under each other's names", Pose(1, 0, 2, 0), {{"X", 1}, {"Z", 0}, {"A", 2}, {"Y", 0}}},
  };
  const AxisStateRecord& rec = GetStepState(28);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetAxisVals(c.asked);
    const TPt3d tip = TipInPart();
    MachTree::NamedAxisVals left;
    GetPostAxisVals(left);
    for (const auto& o : {x, y, z}) (void)OutputValueAtAxes(o, rec, c.kept);
    const TPt3d v{OutputValueAtAxes(x, rec, c.asked).value, OutputValueAtAxes(y, rec, c.asked).value,
                  OutputValueAtAxes(z, rec, c.asked).value};
    EXPECT_EQ(std::bit_cast<uint64_t>(v.x), std::bit_cast<uint64_t>(tip.x)) << v.x << " " << tip.x;
    EXPECT_EQ(std::bit_cast<uint64_t>(v.y), std::bit_cast<uint64_t>(tip.y)) << v.y << " " << tip.y;
    EXPECT_EQ(std::bit_cast<uint64_t>(v.z), std::bit_cast<uint64_t>(tip.z)) << v.z << " " << tip.z;
    // The tree is left at the pose asked.
    for (const MachTree::NamedAxisVal& e : left) EXPECT_EQ(Axis(e.name).state(), e.value) << e.name;
  }
}

// A value asked with the tool measures the tool group's straight frame in place of the output's
// reference, whether the output's frames are still to be resolved or already known from a plain
// measurement; a plain value measures the tip. Each pose is asked with the tool, then plainly,
// then with the tool again, and every answer is the tree's own at the pose.
TEST_F(OutputChangedTest, AValueWithTheToolMeasuresTheToolGroupWhetherTheFramesAreKnownOrNot) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const AxisStateRecord& rec = GetStepState(28);
  const NodePtr part = MachTree::FindNodeByName("MARSK PART 1", machine_);
  ASSERT_TRUE(part);
  const MachTree::NamedAxisVals poses[] = {Pose(1, 0, 2, 0), Pose(-3, 30, 0.5, 2), Pose(4, 90, -1, -2)};
  for (const MachTree::NamedAxisVals& pose : poses) {
    SCOPED_TRACE(&pose - poses);
    SetAxisVals(pose);
    const TPt3d tip = TipInPart();
    // The straight frame is made on first request: asked after the tree is posed, as the values are.
    const NodePtr group = FindPostNode(PostKinematicTree(), "PostEngine.STRAIGHT.TOOL.GROUP", StateContextOf(rec));
    ASSERT_TRUE(group);
    trMatrix m;
    MachTree::GetNodeTransform(*group, *part, m);
    const TPt3d at{m.m[0][3], m.m[1][3], m.m[2][3]};
    ASSERT_GT(std::fabs(at.x - tip.x) + std::fabs(at.y - tip.y) + std::fabs(at.z - tip.z), 1e-6);
    for (int round = 0; round < 2; ++round) {
      SetAxisVals(pose);
      const TPt3d withTool{OutputValueAtState(x, rec, true).value, OutputValueAtState(y, rec, true).value,
                           OutputValueAtState(z, rec, true).value};
      EXPECT_EQ(withTool.x, at.x) << round;
      EXPECT_EQ(withTool.y, at.y) << round;
      EXPECT_EQ(withTool.z, at.z) << round;
      if (round > 0) break;
      SetAxisVals(pose);
      const TPt3d plain{OutputValueAtState(x, rec).value, OutputValueAtState(y, rec).value,
                        OutputValueAtState(z, rec).value};
      EXPECT_EQ(plain.x, tip.x);
      EXPECT_EQ(plain.y, tip.y);
      EXPECT_EQ(plain.z, tip.z);
    }
  }
}

// A kept pose takes over the slot of the oldest one with its own names: once an axis is renamed,
// a pose under the old names names no axis of that name, and the axis keeps where it stands,
// however like a kept pose its values are. The table axis is renamed in turn to a name of another
// letter, to one that differs from the next only in its second letter, and to a longer one.
TEST_F(OutputChangedTest, AKeptPoseTakesTheNamesOfThePoseItKeeps) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const AxisStateRecord& rec = GetStepState(28);
  const struct {
    const char* to;     // the table axis's new name
    const char* stale;  // a name it no longer has
  } renames[] = {{"B", "A"}, {"A1", "A2"}, {"A10", "A1"}};
  std::string name = "A";
  for (const auto& r : renames) {
    SCOPED_TRACE(r.to);
    // Every slot taken by a pose under the names the tree has now.
    for (int k = 0; k < 6; ++k) (void)OutputValueAtAxes(z, rec, {{"X", double(k)}, {name, 0}, {"Z", 1}, {"Y", 0}});
    Axis(name).set_name(r.to);
    name = r.to;
    for (int k = 0; k < 6; ++k)
      (void)OutputValueAtAxes(z, rec, {{"X", 5.0 + k}, {name, 90}, {"Z", 1}, {"Y", 0}});
    Axis(name).set_state(0);
    for (int k = 0; k < 6; ++k) {
      const MachTree::NamedAxisVals stale{{"X", 5.0 + k}, {r.stale, 90}, {"Z", 1}, {"Y", 0}};
      const TPt3d v{OutputValueAtAxes(x, rec, stale).value, OutputValueAtAxes(y, rec, stale).value,
                    OutputValueAtAxes(z, rec, stale).value};
      ASSERT_EQ(Axis(name).state(), 0) << k;
      SetAxisVals(stale);
      const TPt3d tip = TipInPart();
      EXPECT_DOUBLE_EQ(v.x, tip.x) << k;
      EXPECT_DOUBLE_EQ(v.y, tip.y) << k;
      EXPECT_DOUBLE_EQ(v.z, tip.z) << k;
    }
  }
}

// The same across trees: a pose kept for another tree at the same shape (the post's tree replaced
// by a copy whose table axis has another name) takes the names of the pose it keeps, so that a
// pose under the first tree's names names no axis of the copy, and the copy's table keeps where
// it stands when it is asked. Every slot is kept for the first tree before the copy is asked.
TEST_F(OutputChangedTest, APoseKeptForAnotherTreeTakesItsOwnNames) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const AxisStateRecord& rec = GetStepState(28);
  const NodePtr first = machine_;
  for (const char* name : {"B", "A1", "AA"}) {
    SCOPED_TRACE(name);
    const NodePtr copy = MachTree::CopyTree(first);
    MachTree::AsAxis(MachTree::FindNodeByName("A", copy))->set_name(name);
    PostKinematicTree().SetRoot(first);
    for (int k = 0; k < 6; ++k) (void)OutputValueAtAxes(z, rec, {{"X", 20.0 + k}, {"A", 0}, {"Z", 1}, {"Y", 0}});
    PostKinematicTree().SetRoot(copy);
    (void)OutputValueAtAxes(z, rec, {{"X", 30}, {name, 45}, {"Z", 1}, {"Y", 0}});
    MachTree::AxisNode& table = *MachTree::AsAxis(MachTree::FindNodeByName(name, copy));
    table.set_state(10);
    (void)OutputValueAtAxes(z, rec, {{"X", 30}, {"A", 45}, {"Z", 1}, {"Y", 0}});
    EXPECT_EQ(table.state(), 10);
    EXPECT_EQ(MachTree::AsAxis(MachTree::FindNodeByName("X", copy))->state(), 30);
  }
  PostKinematicTree().SetRoot(first);
}

// A pose asked again once an axis it names has been renamed names no axis of the old name: the
// renamed axis keeps where it stands, and the value is the tree's own there, not what was found
// when the pose was kept. Each case keeps a pose, renames the table (to another letter, a longer
// name or back to a renamed one's old name), stands it elsewhere and asks the pose again, for
// each word, plainly and as the motion test asks it.
TEST_F(OutputChangedTest, APoseKeptBeforeAnAxisWasRenamedIsMeasuredUnderTheNewNames) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const struct {
    const char* to;  // the table axis's new name
    double standsAt;
  } renames[] = {{"B", 0}, {"A1", 45}, {"A", 0}};
  std::string name = "A";
  for (const auto& r : renames) {
    SCOPED_TRACE(r.to);
    const MachTree::NamedAxisVals kept{{"X", 1}, {name, 90}, {"Z", 1}, {"Y", 0}};
    const AxisStateRecord& rec = GetStepState(28);
    for (const auto& o : {x, y, z}) (void)OutputValueAtAxes(o, rec, kept);
    Axis(name).set_name(r.to);
    const std::string stale = name;
    name = r.to;
    Axis(name).set_state(r.standsAt);
    const MachTree::NamedAxisVals asked{{"X", 1}, {stale, 90}, {"Z", 1}, {"Y", 0}};
    // The tree's own answer: the pose set by name, the table where it stands.
    SetAxisVals(asked);
    const TPt3d tip = TipInPart();
    Axis("X").set_state(7);
    const TPt3d v{OutputValueAtAxes(x, rec, asked).value, OutputValueAtAxes(y, rec, asked).value,
                  OutputValueAtAxes(z, rec, asked).value};
    EXPECT_EQ(Axis(name).state(), r.standsAt);
    EXPECT_EQ(Axis("X").state(), 1);
    EXPECT_EQ(std::bit_cast<uint64_t>(v.x), std::bit_cast<uint64_t>(tip.x)) << v.x << " " << tip.x;
    EXPECT_EQ(std::bit_cast<uint64_t>(v.y), std::bit_cast<uint64_t>(tip.y)) << v.y << " " << tip.y;
    EXPECT_EQ(std::bit_cast<uint64_t>(v.z), std::bit_cast<uint64_t>(tip.z)) << v.z << " " << tip.z;
    // Asked as a block's motion test asks it, the state standing at the pose asked and the
    // previous pose naming the table as it is called now, where it stands: nothing moves, and the
    // table is left there.
    state_.axisValues = asked;
    SetStepState(28, state_);
    EXPECT_EQ(Changed({{"X", 1}, {name, r.standsAt}, {"Z", 1}, {"Y", 0}}), "");
    EXPECT_EQ(Axis(name).state(), r.standsAt);
  }
}

// A flush solves the axes so that the written word is reached and keeps what its solve measured
// there for the words that follow; a machine changed after the flush is measured again.
TEST_F(OutputChangedTest, TheValuesAFlushLeavesFollowTheMachine) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  RecordPendingOutput(AxisVal(5.0, x), false);
  const TPt3d before = [&] {
    FlushPendingOutputs();
    SetAxisVals(CurrentMachineAxisValues());
    return TipInPart();
  }();
  EXPECT_NEAR(before.x, 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(x).value, before.x);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(y).value, before.y);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(z).value, before.z);
  // The part's datum shifted along Y and Z at the same pose: every value moves with it.
  auto part = std::dynamic_pointer_cast<MachTree::DatumNode>(MachTree::FindNodeByName("MARSK PART 1", machine_));
  ASSERT_TRUE(part);
  trMatrix shifted = part->datum();
  shifted.m[1][3] += 7.0;
  shifted.m[2][3] -= 3.0;
  part->set_datum(shifted);
  SetAxisVals(CurrentMachineAxisValues());
  const TPt3d after = TipInPart();
  EXPECT_NEAR(after.y, before.y - 7.0, 1e-9);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(x).value, after.x);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(y).value, after.y);
  EXPECT_DOUBLE_EQ(CurrentAxisValue(z).value, after.z);
}

// A flush sets the written machine's values on the tree before it solves: by name, so that an
// axis renamed since the last flush, which they no longer name, stays where it stands, and a
// value or a name written into them since goes in as written. Each case flushes X, changes the
// machine or the values, and flushes X again.
TEST_F(OutputChangedTest, AFlushAfterARenameOrAWrittenValueSetsTheTreeByName) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const struct {
    const char* to;         // the table's new name, none to keep it
    double written;         // the table's value written into the machine's values (kept name only)
    const char* entryName;  // the name the values then give the table's entry, none to keep it
    double standsAt;
  } cases[] = {{"B", 0, nullptr, 30}, {"A1", 0, nullptr, -45}, {nullptr, 20, nullptr, 20},
               {nullptr, 0, nullptr, 0}, {nullptr, 50, "Q", 0}};
  std::string name = "A";
  double to = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to ? c.to : "kept");
    RecordPendingOutput(AxisVal(to, x), false);
    FlushPendingOutputs();
    if (c.to) {
      Axis(name).set_name(c.to);
      name = c.to;
      Axis(name).set_state(c.standsAt);
    } else {
      for (MachTree::NamedAxisVal& v : CurrentMachineAxisValues())
        if (v.name == name) {
          v.value = c.written;
          if (c.entryName) v.name = c.entryName;
        }
    }
    to += 1;
    RecordPendingOutput(AxisVal(to, x), false);
    FlushPendingOutputs();
    EXPECT_EQ(Axis(name).state(), c.standsAt);
    const MachTree::NamedAxisVals& current = CurrentMachineAxisValues();
    const auto table = std::find_if(current.begin(), current.end(), [&](const auto& v) { return v.name == name; });
    ASSERT_NE(table, current.end());
    EXPECT_EQ(table->value, c.standsAt);
    // The written X reached with the table where it stands.
    SetAxisVals(current);
    EXPECT_NEAR(TipInPart().x, to, 1e-9);
  }
}

// Flushes of every mix of written words, one after another as blocks write them, with the
// state's tool mounted round them (as a block's words are) or not: the tip reaches each written
// coordinate, keeps the others, and the values asked after each flush are those of the tree.
TEST_F(OutputChangedTest, FlushesReachTheWrittenWordsAndKeepTheRest) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  struct Write {
    double x, y, z;  // NaN: not written
  };
  const double n = std::nan("");
  const Write writes[] = {{5, n, n}, {n, 2, n}, {n, n, -1}, {6, n, 3}, {n, 4, 4}, {7, 8, 9}, {7, n, n}, {-2, n, n}};
  for (bool scoped : {true, false}) {
    // The written machine with its table at an angle of its own for each round.
    if (CurrentMachineAxisValues().empty()) GetPostAxisVals(CurrentMachineAxisValues());
    for (MachTree::NamedAxisVal& v : CurrentMachineAxisValues())
      if (v.name == "A") v.value = scoped ? 0 : 30;
    SetAxisVals(CurrentMachineAxisValues());
    ASSERT_EQ(Axis("A").state(), scoped ? 0 : 30);
    TPt3d at = TipInPart();
    for (const Write& w : writes) {
      std::optional<StateToolScope> scope;
      if (scoped) scope.emplace(28);
      if (!std::isnan(w.x)) RecordPendingOutput(AxisVal(w.x, x), false);
      if (!std::isnan(w.y)) RecordPendingOutput(AxisVal(w.y, y), false);
      if (!std::isnan(w.z)) RecordPendingOutput(AxisVal(w.z, z), false);
      FlushPendingOutputs();
      const TPt3d v{CurrentAxisValue(x).value, CurrentAxisValue(y).value, CurrentAxisValue(z).value};
      scope.reset();
      SetAxisVals(CurrentMachineAxisValues());
      const TPt3d tip = TipInPart();
      const std::string where = (scoped ? "scoped " : "") + std::to_string(&w - writes);
      EXPECT_NEAR(tip.x, std::isnan(w.x) ? at.x : w.x, 1e-9) << where;
      EXPECT_NEAR(tip.y, std::isnan(w.y) ? at.y : w.y, 1e-9) << where;
      EXPECT_NEAR(tip.z, std::isnan(w.z) ? at.z : w.z, 1e-9) << where;
      EXPECT_DOUBLE_EQ(v.x, tip.x) << where;
      EXPECT_DOUBLE_EQ(v.y, tip.y) << where;
      EXPECT_DOUBLE_EQ(v.z, tip.z) << where;
      at = tip;
    }
  }
}

// The values asked at the written machine's pose follow every change of it: written through its
// list, replaced by another list, set by a flush, or a machine changed at the same pose. Each is
// asked once before the change (so that what was measured is kept) and checked after it against
// the tree posed at the list.
TEST_F(OutputChangedTest, ValuesAtTheWrittenPoseFollowEachChangeOfIt) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  auto part = std::dynamic_pointer_cast<MachTree::DatumNode>(MachTree::FindNodeByName("MARSK PART 1", machine_));
  ASSERT_TRUE(part);
  auto setValue = [](MachTree::NamedAxisVals& pose, const std::string& name, double v) {
    for (MachTree::NamedAxisVal& e : pose)
      if (e.name == name) e.value = v;
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"nothing", [] {}},
      {"a value written through the list", [&] { setValue(CurrentMachineAxisValues(), "X", 2.5); }},
      {"the table turned through the list", [&] { setValue(CurrentMachineAxisValues(), "A", 90); }},
      {"another list with the values in the same places under other names",
       [&] {
         MachTree::NamedAxisVals& c = CurrentMachineAxisValues();
         MachTree::NamedAxisVals other = c;
         std::swap(other[1].name, other[2].name);  // A and Z trade values
         std::swap(other[1], other[2]);            // back in walk order
         c = other;
       }},
      {"a flush of a written Y",
       [&] {
         RecordPendingOutput(AxisVal(3.25, y), false);
         FlushPendingOutputs();
       }},
      {"a flush of written X and Z",
       [&] {
         RecordPendingOutput(AxisVal(-1.5, x), false);
         RecordPendingOutput(AxisVal(0.75, z), false);
         FlushPendingOutputs();
       }},
      {"the part's datum shifted", [&] {
         trMatrix m = part->datum();
         m.m[0][3] += 4.0;
         part->set_datum(m);
       }},
  };
  RecordPendingOutput(AxisVal(1.0, x), false);
  FlushPendingOutputs();
  for (const auto& c : changes) {
    for (int scoped = 0; scoped < 2; ++scoped) {
      std::optional<StateToolScope> scope;
      if (scoped) scope.emplace(28);
      // Asked before: kept for the pose as it stands.
      for (const auto& o : {x, y, z}) (void)CurrentAxisValue(o);
      c.change();
      const TPt3d v{CurrentAxisValue(x).value, CurrentAxisValue(y).value, CurrentAxisValue(z).value};
      scope.reset();
      SetAxisVals(CurrentMachineAxisValues());
      const TPt3d tip = TipInPart();
      EXPECT_DOUBLE_EQ(v.x, tip.x) << c.what << " " << scoped;
      EXPECT_DOUBLE_EQ(v.y, tip.y) << c.what << " " << scoped;
      EXPECT_DOUBLE_EQ(v.z, tip.z) << c.what << " " << scoped;
    }
  }
}

// A block's words ask from the written machine's pose, which the state mostly stands at once the
// words before are flushed. Each case sets the state's pose from the written machine's after a
// change of it, equal to it or apart from it in a value or in the names, and asks X, Y and Z in
// turn, twice: the answer is that of the tree posed at the state and then at the written pose,
// and the tree is left at the written pose.
TEST_F(OutputChangedTest, AStateAtOrNearTheWrittenPoseMovesAsTheTreeSays) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  auto setValue = [](MachTree::NamedAxisVals& pose, const std::string& name, double v) {
    for (MachTree::NamedAxisVal& e : pose)
      if (e.name == name) e.value = v;
  };
  auto shift = [&](MachTree::NamedAxisVals& pose, const std::string& name, double by) {
    for (MachTree::NamedAxisVal& e : pose)
      if (e.name == name) e.value += by;
  };
  const struct {
    const char* what;
    std::function<void()> change;                           // of the written machine, before
    std::function<void(MachTree::NamedAxisVals&)> statePose;  // from the written pose
  } cases[] = {
      {"a flush, the state there", [&] { RecordPendingOutput(AxisVal(2.0, x), false), FlushPendingOutputs(); },
       [](MachTree::NamedAxisVals&) {}},
      {"a flush, the state half a unit along X",
       [&] { RecordPendingOutput(AxisVal(3.0, y), false), FlushPendingOutputs(); },
       [&](MachTree::NamedAxisVals& p) { shift(p, "X", 0.5); }},
      {"a flush, the state with A and Z trading names",
       [&] { RecordPendingOutput(AxisVal(1.0, z), false), FlushPendingOutputs(); },
       [](MachTree::NamedAxisVals& p) {
         auto a = std::find_if(p.begin(), p.end(), [](const MachTree::NamedAxisVal& v) { return v.name == "A"; });
         auto z = std::find_if(p.begin(), p.end(), [](const MachTree::NamedAxisVal& v) { return v.name == "Z"; });
         ASSERT_TRUE(a != p.end() && z != p.end());
         std::swap(a->name, z->name);
       }},
      {"the table turned through the list, the state there",
       [&] { setValue(CurrentMachineAxisValues(), "A", 90); }, [](MachTree::NamedAxisVals&) {}},
      {"the table turned back, the state a quarter unit along Y",
       [&] { setValue(CurrentMachineAxisValues(), "A", 0); },
       [&](MachTree::NamedAxisVals& p) { shift(p, "Y", 0.25); }},
      {"every kept pose taken by others, the state there",
       [&] {
         for (int k = 0; k < 6; ++k) (void)OutputValueAtAxes(z, GetStepState(28), Pose(k, 0, 1, 0));
       },
       [](MachTree::NamedAxisVals&) {}},
      {"the same, the state a unit down Z",
       [&] {
         for (int k = 0; k < 6; ++k) (void)OutputValueAtAxes(z, GetStepState(28), Pose(k, 45, 1, 0));
       },
       [&](MachTree::NamedAxisVals& p) { shift(p, "Z", -1.0); }},
  };
  RecordPendingOutput(AxisVal(1.0, x), false);
  FlushPendingOutputs();
  for (const auto& c : cases) {
    // Asked once before: what the written pose measures is kept.
    for (const auto& o : {x, y, z}) (void)CurrentAxisValue(o);
    c.change();
    FlushPendingOutputs();
    const MachTree::NamedAxisVals written = CurrentMachineAxisValues();
    state_.axisValues = written;
    c.statePose(state_.axisValues);
    SetStepState(28, state_);
    EnterStepStateNow(28);  // as a word's slot check enters its state
    SetAxisVals(state_.axisValues);
    const TPt3d s = TipInPart();
    SetAxisVals(written);
    const TPt3d p = TipInPart();
    std::string expected;
    if (std::fabs(s.x - p.x) > 1e-3) expected += "X";
    if (std::fabs(s.y - p.y) > 1e-3) expected += "Y";
    if (std::fabs(s.z - p.z) > 1e-3) expected += "Z";
    for (int round = 0; round < 2; ++round) {
      Axis("X").set_state(-7);  // away from both poses
      std::string moved;
      {
        StateToolScope scope(28);
        for (const auto& o : {x, y, z})
          if (OutputMoves(o, 28, false)) moved += o->name;
      }
      EXPECT_EQ(moved, expected) << c.what << " " << round;
      for (const MachTree::NamedAxisVal& v : written)
        EXPECT_EQ(Axis(v.name).state(), v.value) << c.what << " " << round << " " << v.name;
    }
  }
}

// A block's words are written where its state stands, so the flush's solve mostly leads the
// machine onto the state's pose, whose position the motion test has just measured there. Each
// case turns the written machine's table, stands the state where the written machine stands but
// for X, measures it and writes the state's X there, a hair beside it, or far out (where the
// solve takes a second step), with the state's tool mounted round it or not. After the flush the
// written machine's list is the pose the tree stands at, and the values asked at it are the
// tree's.
TEST_F(OutputChangedTest, AFlushOntoAMeasuredPoseLeavesTheTreesPoseAndItsValues) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  const struct {
    const char* what;
    double x, a;    // the state's X and the table's angle
    double beside;  // written this far from the state's tip
  } cases[] = {
      {"onto the state", 2.5, 0, 0.0},
      {"a hair beside it", 3.75, 0, 1e-9},
      {"onto it after all", 3.75, 0, 0.0},
      {"onto a state with the table turned", 1.25, 30, 0.0},
      {"far out", 1e7 + 0.1, 30, 0.0},
      {"far out and a hair beside it", -3e7 - 0.3, 30, 1e-7},
      {"back onto a state near the start", 1, 0, 0.0},
  };
  RecordPendingOutput(AxisVal(1.0, x), false);
  FlushPendingOutputs();
  auto setValue = [](MachTree::NamedAxisVals& pose, const std::string& name, double v) {
    for (MachTree::NamedAxisVal& e : pose)
      if (e.name == name) e.value = v;
  };
  for (const auto& c : cases) {
    for (bool scoped : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (scoped ? " scoped" : ""));
      setValue(CurrentMachineAxisValues(), "A", c.a);
      state_.axisValues = CurrentMachineAxisValues();
      setValue(state_.axisValues, "X", c.x);
      SetStepState(28, state_);
      EnterStepStateNow(28);
      SetAxisVals(state_.axisValues);
      const TPt3d at = TipInPart();
      std::optional<StateToolScope> scope;
      if (scoped) scope.emplace(28);
      // The motion test measures the state's pose (and keeps what it found); the word follows.
      (void)OutputMoves(x, 28, false);
      RecordPendingOutput(AxisVal(at.x + c.beside, x), false);
      FlushPendingOutputs();
      const TPt3d asked{CurrentAxisValue(x).value, CurrentAxisValue(y).value, CurrentAxisValue(z).value};
      const MachTree::NamedAxisVals written = CurrentMachineAxisValues();
      MachTree::NamedAxisVals tree;
      GetPostAxisVals(tree);
      scope.reset();
      ASSERT_EQ(written.size(), tree.size());
      for (size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(written[i].name, tree[i].name);
        EXPECT_EQ(written[i].value, tree[i].value) << tree[i].name;
      }
      SetAxisVals(written);
      const TPt3d tip = TipInPart();
      EXPECT_NEAR(tip.x, at.x + c.beside, 1e-9 * std::max(1.0, std::fabs(at.x)));
      EXPECT_NEAR(tip.y, at.y, 1e-9);
      EXPECT_NEAR(tip.z, at.z, 1e-9);
      EXPECT_EQ(asked.x, tip.x);
      EXPECT_EQ(asked.y, tip.y);
      EXPECT_EQ(asked.z, tip.z);
      // Asked again with the tree moved away: the values kept at the written pose are the tree's.
      Axis("X").set_state(-7);
      EXPECT_EQ(CurrentAxisValue(x).value, tip.x);
      EXPECT_EQ(CurrentAxisValue(z).value, tip.z);
    }
  }
}

// A word written where its motion test found it moving takes the value the test measured and
// converted at the state instead of measuring again. Each case makes a change to the written
// machine and sets the state from the written pose, then for X, Y and Z moves the tree away, asks
// the test and takes the value, and does the same again through a fresh OutputValueAt. Converted
// for output, both must agree to the bit, provenance and all, and leave the tree alike; and the
// fresh value must be the tree's own tip at the state's pose (an axis the state leaves out
// standing where the written machine has it).
TEST_F(OutputChangedTest, AWordTakesTheValueItsMotionTestMeasuredAsAFreshOneWouldBe) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  auto setValue = [](MachTree::NamedAxisVals& pose, const std::string& name, double v) {
    for (MachTree::NamedAxisVal& e : pose)
      if (e.name == name) e.value = v;
  };
  auto shift = [&](MachTree::NamedAxisVals& p, const std::string& name, double by) {
    for (MachTree::NamedAxisVal& e : p)
      if (e.name == name) e.value += by;
  };
  auto none = [] {};
  const struct {
    const char* what;
    std::function<void(MachTree::NamedAxisVals&)> statePose;  // from the written pose
    std::function<void()> before;                             // each question, both ways
  } cases[] = {
      {"the state at the written pose", [](MachTree::NamedAxisVals&) {}, none},
      {"half a unit along X", [&](MachTree::NamedAxisVals& p) { shift(p, "X", 0.5); }, none},
      {"the table turned", [&](MachTree::NamedAxisVals& p) { setValue(p, "A", 30); }, none},
      {"a unit down Z with the table turned back", [&](MachTree::NamedAxisVals& p) { shift(p, "Z", -1); }, none},
      {"every kept pose taken by others",
       [&](MachTree::NamedAxisVals& p) { shift(p, "Y", 0.25); },
       [&] {
         for (int k = 0; k < 6; ++k) (void)OutputValueAtAxes(z, GetStepState(28), Pose(k, 15, 1, 2));
       }},
      {"Y left out of the state's pose",
       [](MachTree::NamedAxisVals& p) {
         p.erase(std::remove_if(p.begin(), p.end(), [](const MachTree::NamedAxisVal& v) { return v.name == "Y"; }),
                 p.end());
       },
       none},
      {"the same with the table turned",
       [&](MachTree::NamedAxisVals& p) {
         p.erase(std::remove_if(p.begin(), p.end(), [](const MachTree::NamedAxisVal& v) { return v.name == "Y"; }),
                 p.end());
         setValue(p, "A", 60);
       },
       none},
      {"every word forced", [&](MachTree::NamedAxisVals& p) { shift(p, "X", 2); },
       [] {
         ForcedAxes().Clear();
         for (const char* n : {"X", "Y", "Z"}) ForcedAxes().Add(n);
         ForcedAxes().on = true;
       }},
      {"every word tracked", [&](MachTree::NamedAxisVals& p) { shift(p, "X", -2); },
       [] {
         ForcedAxes().on = false;
         for (const char* n : {"X", "Y", "Z"}) TrackOutput(n);
       }},
      {"another state entered", [&](MachTree::NamedAxisVals& p) { shift(p, "Z", 3); },
       [] {
         ClearTrackedOutputs();
         ForgetEnteredStepState();
       }},
      {"X and Z written mirrored", [&](MachTree::NamedAxisVals& p) { shift(p, "X", 1.5), shift(p, "Z", -0.5); },
       [] {
         SetAxisNegateFlag(0, true);
         SetAxisNegateFlag(2, true);
       }},
  };
  RecordPendingOutput(AxisVal(1.0, x), false);
  RecordPendingOutput(AxisVal(2.0, y), false);
  FlushPendingOutputs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MachTree::NamedAxisVals written = CurrentMachineAxisValues();
    state_.axisValues = written;
    c.statePose(state_.axisValues);
    SetStepState(28, state_);
    EnterStepStateNow(28);
    // The tree's tip at the state's pose, the written machine's values under it.
    SetAxisVals(written);
    SetAxisVals(state_.axisValues);
    const TPt3d at = TipInPart();
    StateToolScope scope(28);
    for (const auto& o : {x, y, z}) {
      SCOPED_TRACE(o->name);
      auto away = [&] {
        Axis("X").set_state(-7);
        Axis("Y").set_state(5);
        Axis("A").set_state(-20);
      };
      c.before();
      away();
      MotionTestValue measured;
      const bool moves = OutputMoves(o, 28, false, &measured);
      const AxisVal taken = OutputValueAfterMotionTest(o, 28, measured);
      MachTree::NamedAxisVals treeTaken;
      GetPostAxisVals(treeTaken);
      c.before();
      away();
      EXPECT_EQ(OutputMoves(o, 28, false), moves);
      const AxisVal fresh = OutputValueAt(o, 28);
      MachTree::NamedAxisVals treeFresh;
      GetPostAxisVals(treeFresh);
      EXPECT_EQ(fresh.value, o->component == 0 ? at.x : o->component == 1 ? at.y : at.z);
      AxisVal written = taken, expected = fresh;
      written.ToOutput(AxisOutputFormat(*o));
      expected.ToOutput(AxisOutputFormat(*o));
      EXPECT_EQ(std::bit_cast<uint64_t>(written.value), std::bit_cast<uint64_t>(expected.value));
      EXPECT_EQ(written.info, expected.info);
      EXPECT_EQ(written.provenance.stateID, expected.provenance.stateID);
      EXPECT_EQ(written.provenance.flags.applied, expected.provenance.flags.applied);
      EXPECT_EQ(written.provenance.flags.skip, expected.provenance.flags.skip);
      EXPECT_EQ(written.provenance.incremental, expected.provenance.incremental);
      ASSERT_EQ(treeTaken.size(), treeFresh.size());
      for (size_t i = 0; i < treeTaken.size(); ++i) {
        EXPECT_EQ(treeTaken[i].name, treeFresh[i].name);
        EXPECT_EQ(treeTaken[i].value, treeFresh[i].value) << treeTaken[i].name;
      }
    }
  }
  SetAxisNegateFlag(0, false);
  SetAxisNegateFlag(2, false);
}

}  // namespace

// Words measured between frames of their own: X in the part, Y the tool group's in the part, Z
// the tip's height over the machine's root. X and Y differ in one frame, X and Z in the other, so
// a flush solves each word alone and measures each free word between its own frames.
class MixedFramesTest : public OutputChangedTest {
 protected:
  std::vector<PE::AxisOutputInfo> Axes() const override {
    return {AxisDef("X", 0, true, kPart), AxisDef("Y", 1, true, kPart, "PostEngine.STRAIGHT.TOOL.GROUP"),
            AxisDef("Z", 2, true), AxisDef("A", 0, false)};
  }
  // What each word measures, read from the tree itself at the pose it stands at.
  TPt3d Words() {
    const NodePtr tip = MachTree::FindNodeByName("MARSK TOUCHOFF 5", machine_);
    const NodePtr part = MachTree::FindNodeByName("MARSK PART 1", machine_);
    const NodePtr group = MachTree::FindNodeByName("TG1", machine_);
    trMatrix inRoot, inPart, groupInPart;
    MachTree::GetNodeTransform(*tip, *machine_, inRoot);
    MachTree::GetNodeTransform(*tip, *part, inPart);
    MachTree::GetNodeTransform(*group, *part, groupInPart);
    return {inPart.m[0][3], groupInPart.m[1][3], inRoot.m[2][3]};
  }
};

TEST_F(MixedFramesTest, EachWordReachesAndKeepsItsValueBetweenItsOwnFrames) {
  const auto [x, y, z] = LinearOutputs();
  ASSERT_TRUE(x && y && z);
  struct Write {
    double x, y, z;  // NaN: not written
  };
  const double n = std::nan("");
  const Write writes[] = {{5, n, n}, {n, 2, n}, {n, n, -1}, {6, n, 3}, {n, 4, 4}, {7, 8, 9}, {-2, n, n}, {n, -3, -5}};
  for (bool scoped : {true, false}) {
    // The table square: turned, the part's Y and Z mix, and a word solved after another between
    // other frames moves the other's value on.
    if (CurrentMachineAxisValues().empty()) GetPostAxisVals(CurrentMachineAxisValues());
    for (MachTree::NamedAxisVal& v : CurrentMachineAxisValues())
      if (v.name == "A") v.value = 0;
    SetAxisVals(CurrentMachineAxisValues());
    TPt3d at = Words();
    for (const Write& w : writes) {
      std::optional<StateToolScope> scope;
      if (scoped) scope.emplace(28);
      if (!std::isnan(w.x)) RecordPendingOutput(AxisVal(w.x, x), false);
      if (!std::isnan(w.y)) RecordPendingOutput(AxisVal(w.y, y), false);
      if (!std::isnan(w.z)) RecordPendingOutput(AxisVal(w.z, z), false);
      FlushPendingOutputs();
      const TPt3d v{CurrentAxisValue(x).value, CurrentAxisValue(y).value, CurrentAxisValue(z).value};
      scope.reset();
      SetAxisVals(CurrentMachineAxisValues());
      const TPt3d got = Words();
      const std::string where = (scoped ? "scoped " : "") + std::to_string(&w - writes);
      EXPECT_NEAR(got.x, std::isnan(w.x) ? at.x : w.x, 1e-9) << where;
      EXPECT_NEAR(got.y, std::isnan(w.y) ? at.y : w.y, 1e-9) << where;
      EXPECT_NEAR(got.z, std::isnan(w.z) ? at.z : w.z, 1e-9) << where;
      EXPECT_NEAR(v.x, got.x, 1e-9) << where;
      EXPECT_NEAR(v.y, got.y, 1e-9) << where;
      EXPECT_NEAR(v.z, got.z, 1e-9) << where;
      at = got;
    }
  }
}
