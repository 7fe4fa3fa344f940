#include "post/output/output_mode.h"

#include <gtest/gtest.h>

#include "machine/def/mach_def.h"
#include "post/run/post_run_services.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

CFlowAxisSet AxisSet(const std::string& name, int32_t flow = 1) {
  CFlowAxisSet s(FlowAxisSetID{MTKString(name), flow});
  for (const char* a : {"X", "Y", "Z", "A"}) s.add_axis(MTKString(a));
  return s;
}

class OutputModes : public AxisModel {
 protected:
  CPostOutputMode& M() { return PostOutputMode(); }
  void Build(AxisStateRecord r = MillState()) { M().Build(AxisSet(r.axisSetName), r); }
  PostAxisOutputPtr ByName(const std::string& n) {
    for (const auto& o : M().outputs)
      if (o->name == n) return o;
    return nullptr;
  }
};

TEST_F(OutputModes, ChoosingTheModeForAnAxisSet) {
  def_->outputModes.clear();
  def_->outputModes.push_back(Mode("Other", "Mill", 1, {AxisDef("X", 0)}));
  def_->outputModes.push_back(Mode("OnPart", "Mill", 2, {AxisDef("Y", 1)}));
  def_->outputModes.push_back(Mode("OnPart", "Mill", 1, {AxisDef("Z", 2)}));
  // The requested mode (none) has no entry: "OnPart" of the flow serves.
  EXPECT_EQ(FindOutputModeForAxisSet(AxisSet("Mill"))->axes.front().name, "Z");
  // The flow's single "OnPart" entry serves an axis set it does not list.
  EXPECT_EQ(FindOutputModeForAxisSet(AxisSet("Turn"))->axes.front().name, "Z");
  // With two entries for the flow the unlisted set is an error.
  def_->outputModes.push_back(Mode("OnPart", "Mill4", 1, {AxisDef("X", 0)}));
  EXPECT_EQ(PostErrorOf([&] { FindOutputModeForAxisSet(AxisSet("Turn")); }), "Invalid Axis Set: Turn");
  EXPECT_EQ(FindOutputModeForAxisSet(AxisSet("Mill4"))->axes.front().name, "X");
  // Flow 3 has no entry at all.
  EXPECT_EQ(PostErrorOf([&] { FindOutputModeForAxisSet(AxisSet("Mill", 3)); }), "Invalid Axis Set: Mill");
}

// Built for one axis set, the mode is rebuilt for a state of any other name, however close: in
// its first letter, its last, one letter more or less, or none at all.
TEST_F(OutputModes, AStateOfAnotherAxisSetNeedsARebuildWhereverItsNameDiffers) {
  Build();
  const struct {
    const char* name;
    bool rebuild;
  } cases[] = {{"Mill", false}, {"mill", true}, {"Mila", true}, {"Mil", true}, {"Mill4", true}, {"", true}};
  for (const auto& c : cases) EXPECT_EQ(M().NeedsRebuild(MillState(c.name)), c.rebuild) << c.name;
}

TEST_F(OutputModes, BuildKeepsTheRecordsOfAnUnchangedMode) {
  def_->outputModes.front().ReverseXYArcs = true;
  def_->outputModes.front().ReverseYZArcs = true;
  ASSERT_TRUE(M().NeedsRebuild(MillState()));
  Build();
  EXPECT_FALSE(M().NeedsRebuild(MillState()));
  EXPECT_TRUE(M().NeedsRebuild(MillState("Other")));
  AxisStateRecord wrapped = MillState();
  wrapped.feat.flags[3] = 1;
  EXPECT_TRUE(M().NeedsRebuild(wrapped));
  ASSERT_EQ(M().outputs.size(), 4u);
  EXPECT_EQ(M().axisSetName, "Mill");
  const auto before = M().outputs;
  M().MarkDirty();
  EXPECT_TRUE(M().NeedsRebuild(MillState()));
  Build();
  ASSERT_EQ(M().outputs.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(M().outputs[i], before[i]) << i;
  // A changed output gets a new record; the others stay.
  def_->outputModes.front().axes[1].offset = 3;
  M().MarkDirty();
  Build();
  EXPECT_EQ(M().outputs[0], before[0]);
  EXPECT_NE(M().outputs[1], before[1]);
  const struct {
    int32_t plane;
    bool reversed;
  } arcs[] = {{1, true}, {2, false}, {3, true}, {0, false}, {4, false}};
  for (const auto& a : arcs) EXPECT_EQ(M().ArcReversal(a.plane, 35), a.reversed) << a.plane;
}

TEST_F(OutputModes, ResetEmptiesTheTable) {
  Build();
  M().Reset();
  EXPECT_TRUE(M().outputs.empty());
  EXPECT_TRUE(M().dirty);
  EXPECT_TRUE(M().axisSetName.empty());
}

TEST_F(OutputModes, MovementCommandsOfTheRequestedMode) {
  def_->formInfo.linearCommands.Rapid.letter = "G";
  def_->modeMovementCommands.push_back({"Polar", {}});
  Build();
  EXPECT_EQ(M().MovementCommands().Rapid.letter, "G");
  // An entry named like the requested mode (none requested: the empty name) replaces them.
  def_->modeMovementCommands.push_back({"", {}});
  M().MarkDirty();
  Build();
  EXPECT_EQ(M().MovementCommands().Rapid.letter, "");
}

TEST_F(OutputModes, FindingTheOutputOfAMachineAxis) {
  Build();
  // By name.
  EXPECT_EQ(M().FindAxisOutputInfo(*MachTree::AsAxis(Node("Y"))), ByName("Y"));
  // By letter: "X" finds the output bound to the machine's first linear axis, whatever that
  // axis is called.
  MachTree::AddChild(machine_, Linear("Slide", 6, 0, {1, 0, 0}));
  def_->outputModes.front().axes[0] = AxisDef("Slide", 0);
  M().MarkDirty();
  Build();
  const MachTree::AxisNode probe("X", "", NodeID{});
  ASSERT_NE(ByName("Slide"), nullptr);
  EXPECT_EQ(M().FindAxisOutputInfo(probe), ByName("Slide"));
  EXPECT_EQ(FindAxisOutputByName("X"), ByName("Slide"));
  // The format of an axis name is that of its output's feed label.
  std::string label;
  ASSERT_TRUE(AxisOutputLabelOf("Slide", label));
  EXPECT_EQ(label, "Slide");
  EXPECT_FALSE(AxisOutputLabelOf("Q", label));
  // By kind and number: the single linear output of component 1 is renamed after the node.
  auto y2 = Linear("Y2", 8, 1, {0, 1, 0});
  const PostAxisOutputPtr found = M().FindAxisOutputInfo(*y2);
  EXPECT_EQ(found, ByName("Y2"));
  ASSERT_NE(ByName("Y2"), nullptr);
  EXPECT_EQ(ByName("Y2")->axisNode, Node("Y"));
  // Two candidates: nothing.
  PE::AxisOutputInfo second = AxisDef("Z", 1);
  second.offset = 1;  // not equal to the Z output, so it keeps its own record
  def_->outputModes.front().axes.push_back(second);
  M().MarkDirty();
  Build();
  auto y3 = Linear("Y3", 9, 1, {0, 1, 0});
  EXPECT_EQ(M().FindAxisOutputInfo(*y3), nullptr);
}

TEST_F(OutputModes, TheWrapDirectionChoosesTheWrappedOutput) {
  def_->formInfo.assumeCylindricalInterp = true;
  // The table turns about X but reports axis number 1, so the component rule picks X, which is
  // a raw output here: no plain output wraps by itself, and the wrap direction decides.
  PE::AxisOutputInfo rawX = AxisDef("X", 0);
  rawX.rawAxisValue = true;
  def_->outputModes.front().axes = {rawX, AxisDef("Y", 1), AxisDef("Z", 2), AxisDef("B", 1, false)};
  machine_ = MakeMachine(1);
  PostKinematicTree().SetRoot(machine_);
  AxisStateRecord r = MillState();
  r.feat.flags[3] = 1;
  r.feat.wrapRadius = 12.5;
  Build(r);
  EXPECT_TRUE(M().wrapFlag);
  EXPECT_DOUBLE_EQ(M().wrapRadius, 12.5);
  const PostAxisOutputPtr y = ByName("Y");
  ASSERT_NE(y, nullptr);
  EXPECT_TRUE(y->wrapped);
  EXPECT_EQ(y->axisNode, Node("B"));
  EXPECT_FALSE(ByName("Z")->wrapped);
  EXPECT_EQ(ByName("B")->wrapPartner, "Y");
  EXPECT_TRUE(M().AnyWrapped());

  // A tool leaning 0.8 degrees off Z gives a direction that names no axis.
  machine_ = MakeMachine(1, TPt3d{0, 0.014, 0.9999});
  PostKinematicTree().SetRoot(machine_);
  M().MarkDirty();
  EXPECT_EQ(PostErrorOf([&] { Build(r); }), "Invalid Wrap Axis on a rotary mill op");
}

TEST_F(OutputModes, WrapNeedsAPlainOutputOnTheWrapAxis) {
  def_->formInfo.assumeCylindricalInterp = true;
  PE::AxisOutputInfo rawX = AxisDef("X", 0);
  rawX.rawAxisValue = true;
  def_->outputModes.front().axes = {rawX, AxisDef("Z", 2), AxisDef("B", 1, false)};
  machine_ = MakeMachine(1);
  PostKinematicTree().SetRoot(machine_);
  AxisStateRecord r = MillState();
  r.feat.flags[3] = 1;
  EXPECT_EQ(PostErrorOf([&] { Build(r); }), "Can't find appropriate real axis for wrapping");
}

TEST_F(OutputModes, WrapDirectionValues) {
  const struct {
    TPt3d tilt;
    TPt3d expected;
  } cases[] = {
      {{0, 0, 1}, {0, -1, 0}},
      {{0, 1, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    machine_ = MakeMachine(0, c.tilt);
    PostKinematicTree().SetRoot(machine_);
    const InterpSet set = MakeInterpSet(MillSetIDs(), machine_);
    const TPt3d w = WrapDirection(MillState(), set);
    EXPECT_NEAR(w.x, c.expected.x, 1e-12);
    EXPECT_NEAR(w.y, c.expected.y, 1e-12);
    EXPECT_NEAR(w.z, c.expected.z, 1e-12);
  }
  EXPECT_EQ(PostErrorOf([&] { WrapDirection(MillState(), InterpSet{}); }), "Invalid Rotary Axis");
}

}  // namespace
