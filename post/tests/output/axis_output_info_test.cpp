#include "post/output/axis_output_info.h"

#include <gtest/gtest.h>

#include "machine/def/mach_def.h"
#include "post/engine/format_output.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

class AxisOutputRecords : public AxisModel {
 protected:
  bool Fill(const PE::AxisOutputInfo& def, CPostAxisOutputInfo& out, bool wrap = false) {
    return FillPostAxisOutputInfo(def, MillAxisSet(), state_, state_.interp, out, wrap);
  }
  AxisStateRecord state_ = MillState();
};

TEST_F(AxisOutputRecords, EntriesThatDoNotApplyAreSkipped) {
  PE::AxisOutputInfo disabled = AxisDef("X", 0);
  disabled.axisEnabled = false;
  PE::AxisOutputInfo rawOutsideSet = AxisDef("Y", 1);
  rawOutsideSet.rawAxisValue = true;
  rawOutsideSet.name = "W";  // a node of the tree, not of the flow's axis set
  MachTree::AddChild(machine_, Linear("W", 7, 0, {1, 0, 0}));
  PE::AxisOutputInfo virtualNotPolar = AxisDef(kVirtualLinearAxis, 0);
  const struct {
    const char* what;
    PE::AxisOutputInfo def;
  } cases[] = {
      {"disabled entry of an existing axis", disabled},
      {"plain axis without a node", AxisDef("U", 0)},
      {"raw axis outside the axis set", rawOutsideSet},
      {"virtual linear axis outside polar output", virtualNotPolar},
  };
  for (const auto& c : cases) {
    CPostAxisOutputInfo out;
    EXPECT_FALSE(Fill(c.def, out)) << c.what;
  }
}

TEST_F(AxisOutputRecords, LinearAndRotaryRecords) {
  CPostAxisOutputInfo x;
  PE::AxisOutputInfo xd = AxisDef("X", 0);
  xd.offset = 2.5;
  xd.scale = -1;
  ASSERT_TRUE(Fill(xd, x));
  EXPECT_EQ(x.axisNode, Node("X"));
  EXPECT_FALSE(x.rawValue);
  EXPECT_FALSE(x.wrapped);
  EXPECT_DOUBLE_EQ(x.offset, 2.5);
  EXPECT_DOUBLE_EQ(x.scale, -1);
  EXPECT_EQ(x.origin, "PostEngine.ROOT");
  EXPECT_EQ(x.OriginNode(state_), machine_);
  EXPECT_EQ(x.ReferenceNode(state_), Node("MARSK TOUCHOFF 5"));
  EXPECT_EQ(AxisKindOf(x), std::make_pair(1, 0));

  CPostAxisOutputInfo a;
  ASSERT_TRUE(Fill(AxisDef("A", 0, false), a));
  EXPECT_TRUE(a.rawValue);
  EXPECT_TRUE(a.origin.empty());
  EXPECT_EQ(a.OriginNode(state_), nullptr);
  EXPECT_EQ(AxisKindOf(a), std::make_pair(2, 0));

  // A raw axis of the set that the tree lacks is a post error.
  PE::AxisOutputInfo raw = AxisDef("A", 0, false);
  raw.rawAxisValue = true;
  machine_ = MakeMachine(1);  // the table is called B now
  PostKinematicTree().SetRoot(machine_);
  CPostAxisOutputInfo missing;
  EXPECT_EQ(PostErrorOf([&] { Fill(raw, missing); }), "Invalid Rotary Axis");
}

TEST_F(AxisOutputRecords, RotaryModeComesFromTheDefinition) {
  def_->rotaryAxisModes.push_back({"B", 1});
  def_->rotaryAxisModes.push_back({"A", 2});
  CPostAxisOutputInfo a;
  ASSERT_TRUE(Fill(AxisDef("A", 0, false), a));
  EXPECT_EQ(a.rotaryMode, 2);
  CPostAxisOutputInfo x;
  ASSERT_TRUE(Fill(AxisDef("X", 0), x));
  EXPECT_EQ(x.rotaryMode, 0);
}

TEST_F(AxisOutputRecords, LabelOverrideReplacesAllFourLabels) {
  const PE::FormatPtr vFormat = PE::CompileFormat("##0.00");
  def_->formats["V"] = PE::LabelFormat{vFormat, vFormat};
  SetAxisLabelOverride(1, "V");
  PE::AxisOutputInfo yd = AxisDef("Y", 1);
  yd.label.feed = "Y";
  yd.label.rapid = "YR";
  yd.label.feedInc = "YI";
  yd.label.rapidInc = "YRI";
  CPostAxisOutputInfo y;
  ASSERT_TRUE(Fill(yd, y));
  EXPECT_EQ(y.labels.feed, "V");
  EXPECT_EQ(y.labels.feedInc, "V");
  EXPECT_EQ(y.labels.rapid, "V");
  EXPECT_EQ(y.labels.rapidInc, "V");
  EXPECT_EQ(y.labels.feedFormat, vFormat);
  EXPECT_EQ(y.labels.rapidIncFormat, vFormat);
  // The X output keeps its own labels.
  CPostAxisOutputInfo x;
  ASSERT_TRUE(Fill(AxisDef("X", 0), x));
  EXPECT_EQ(x.labels.rapid, "X");
}

TEST_F(AxisOutputRecords, WrapTakesTheCircumferentialComponent) {
  def_->formInfo.assumeCylindricalInterp = true;
  const struct {
    int32_t rotaryIndex;
    int32_t component;
    bool wrapped;
  } cases[] = {
      {0, 0, false}, {0, 1, true},   // around A the circumference is Y
      {1, 0, true},  {1, 1, false},  // around B it is X
  };
  for (const auto& c : cases) {
    machine_ = MakeMachine(c.rotaryIndex);
    PostKinematicTree().SetRoot(machine_);
    CPostAxisOutputInfo out;
    ASSERT_TRUE(Fill(AxisDef(c.component == 0 ? "X" : "Y", c.component), out, true));
    EXPECT_EQ(out.wrapped, c.wrapped) << c.rotaryIndex << " " << c.component;
    if (c.wrapped) {
      EXPECT_EQ(out.axisNode, Node(c.rotaryIndex == 1 ? "B" : "A"));
      EXPECT_EQ(out.wrapPartner, out.axisNode->name());
    }
  }
  // Without the wrap flag nothing wraps.
  CPostAxisOutputInfo y;
  ASSERT_TRUE(Fill(AxisDef("Y", 1), y, false));
  EXPECT_FALSE(y.wrapped);
  // A wrap needs a rotary axis in the state's set.
  state_.interp = MillSetIDs(false);
  CPostAxisOutputInfo none;
  EXPECT_EQ(PostErrorOf([&] { Fill(AxisDef("Y", 1), none, true); }), "Invalid Rotary Axis");
}

TEST_F(AxisOutputRecords, VirtualLinearAxisServesPolarOutput) {
  CPostAxisOutputInfo out;
  ASSERT_TRUE(Fill(AxisDef(kVirtualLinearAxis, 0, true, "PostEngine.OPSTART.OP.POLAR"), out));
  EXPECT_EQ(out.axisNode, Node("A"));
  EXPECT_EQ(out.name, kVirtualLinearAxis);
  SetLegacyPolar(true);
  CPostAxisOutputInfo legacy;
  EXPECT_TRUE(Fill(AxisDef(kVirtualLinearAxis, 1), legacy));
}

TEST_F(AxisOutputRecords, DynamicCuttingFrame) {
  SetOriginMode(2);
  CPostAxisOutputInfo cutting;
  ASSERT_TRUE(Fill(AxisDef("X", 0, true, "PostEngine.STRAIGHT.CUTTINGCS"), cutting));
  EXPECT_TRUE(cutting.dynamicCuttingFrame);
  CPostAxisOutputInfo root;
  ASSERT_TRUE(Fill(AxisDef("X", 0), root));
  EXPECT_FALSE(root.dynamicCuttingFrame);
}

TEST_F(AxisOutputRecords, EqualityIgnoresFormats) {
  CPostAxisOutputInfo a, b;
  ASSERT_TRUE(Fill(AxisDef("X", 0), a));
  ASSERT_TRUE(Fill(AxisDef("X", 0), b));
  b.labels.feedFormat = nullptr;
  EXPECT_TRUE(SamePostAxisOutput(a, b));
  const std::function<void(CPostAxisOutputInfo&)> changes[] = {
      [](CPostAxisOutputInfo& r) { r.name = "X2"; },
      [](CPostAxisOutputInfo& r) { r.offset += 1e-9; },
      [](CPostAxisOutputInfo& r) { r.origin = "PostEngine.STRAIGHT.PART"; },
      [](CPostAxisOutputInfo& r) { r.wrapped = true; },
      [](CPostAxisOutputInfo& r) { r.labels.rapidInc = "U"; },
      [this](CPostAxisOutputInfo& r) { r.axisNode = Node("Y"); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    CPostAxisOutputInfo c = a;
    changes[i](c);
    EXPECT_FALSE(SamePostAxisOutput(a, c)) << i;
  }
  // Frames do not count for a raw record.
  CPostAxisOutputInfo r1, r2;
  ASSERT_TRUE(Fill(AxisDef("A", 0, false), r1));
  r2 = r1;
  r2.origin = "elsewhere";
  EXPECT_TRUE(SamePostAxisOutput(r1, r2));
}

TEST_F(AxisOutputRecords, FramesFollowATreePutInPlaceOfTheOneThatHeldThem) {
  CPostAxisOutputInfo x;
  ASSERT_TRUE(Fill(AxisDef("X", 0), x));
  EXPECT_FALSE(x.FramesKnown());
  EXPECT_EQ(x.OriginFrame(state_), machine_.get());
  EXPECT_FALSE(x.FramesKnown());  // the reference is not resolved yet
  EXPECT_EQ(x.ReferenceFrame(state_), Node("MARSK TOUCHOFF 5").get());
  EXPECT_TRUE(x.FramesKnown());
  // Asked again, the same nodes.
  EXPECT_EQ(x.OriginFrame(state_), x.OriginNode(state_).get());
  EXPECT_EQ(x.ReferenceFrame(state_), x.ReferenceNode(state_).get());
  // A machine whose tool leans takes the old one's place: made while the old one stands (no
  // node of it can take an old node's address), then the old one goes, its frames with it (the
  // record's axis holds only the X slide's branch).
  const NodePtr second = MakeMachine(0, TPt3d{0.6, 0, 0.8});
  PostKinematicTree().SetRoot(second);
  machine_ = second;
  EXPECT_FALSE(x.FramesKnown());
  const MachTree::Node* origin = x.OriginFrame(state_);
  const MachTree::Node* tip = x.ReferenceFrame(state_);
  EXPECT_EQ(origin, second.get());
  EXPECT_EQ(tip, Node("MARSK TOUCHOFF 5").get());
  // As a record filled on the new machine finds them, and measured there: the tip 4 below the
  // leaning tool's holder, the holder 100 above the Z slide at zero.
  CPostAxisOutputInfo fresh;
  ASSERT_TRUE(Fill(AxisDef("X", 0), fresh));
  EXPECT_EQ(origin, fresh.OriginNode(state_).get());
  EXPECT_EQ(tip, fresh.ReferenceNode(state_).get());
  ASSERT_TRUE(origin && tip);
  trMatrix m;
  MachTree::GetNodeTransform(*tip, *origin, m);
  EXPECT_NEAR(m.m[0][3], -4 * 0.6, 1e-12);
  EXPECT_NEAR(m.m[2][3], 100 - 4 * 0.8, 1e-12);
  // A raw record has no frames, whatever it resolved before.
  EXPECT_TRUE(x.FramesKnown());
  x.rawValue = true;
  EXPECT_FALSE(x.FramesKnown());
  EXPECT_EQ(x.OriginFrame(state_), nullptr);
  EXPECT_EQ(x.ReferenceFrame(state_), nullptr);
}

TEST_F(AxisOutputRecords, LegacyFramesStayOffWhileLegacyModesDoNotApply) {
  std::string frame = "unchanged";
  EXPECT_FALSE(DefaultAxisOrigin(state_, frame));
  EXPECT_FALSE(DefaultAxisReference(state_, frame));
  EXPECT_EQ(frame, "unchanged");
  EXPECT_FALSE(UsesRotatedFrame(OpInstID{1, 1}));
  PostOutput().rotatedOutput = true;
  EXPECT_TRUE(UsesRotatedFrame(OpInstID{1, 1}));
}

}  // namespace
