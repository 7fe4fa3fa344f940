/*
 * Checks how the interpolation set takes its axes from the outputs of the current output mode. The
 * tests build the mode's table from the mill axis set, link the set from identifiers resolved
 * against machine_, and compare the slots with outputs found by name in that table. The table has
 * to be built before linking, because the slots hold the very output objects it owns. The set, the
 * mode and the code output state are reached through global accessors, so the fixture resets
 * around each test. The last tests link through the state hooks instead.
 */
#include "post/output/post_interp_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_iterators.h"
#include "post/output/state_hooks.h"
#include "post/run/program_setup.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

class InterpolationSet : public AxisModel {
 protected:
  void SetUp() override {
    // The base fixture goes first here and last in TearDown, so both calls of ResetCodeOutputState
    // run while the AxisModel state stands.
    AxisModel::SetUp();
    ResetCodeOutputState();
  }
  void TearDown() override {
    ResetCodeOutputState();
    AxisModel::TearDown();
  }
  CPostInterpolationSet& S() { return PostInterpolationSet(); }
  void BuildMode() { PostOutputMode().Build(MillAxisSet(), MillState()); }
  // Builds the mode first, so the slots take outputs of the current table. Tests that edit the
  // definition after a build call MarkDirty before they link again.
  void Link(const InterpSetInfo& ids = MillSetIDs()) {
    BuildMode();
    S().Set(MakeInterpSet(ids, machine_), MillState());
  }
  // Gives null for a name no output has, so a misspelt name compares equal to an empty slot.
  PostAxisOutputPtr Out(const std::string& name) {
    for (const auto& o : PostOutputMode().outputs)
      if (o->name == name) return o;
    return nullptr;
  }
};

TEST_F(InterpolationSet, LinksEachAxisAtItsAxisNumber) {
  InterpSetInfo ids = MillSetIDs();
  // Entries 2, 3 and 4 hold X, Y and Z, and 5 holds A. The swap stores them as Z, Y, X, yet slot 0
  // must still be X and slot 2 still Z.
  std::swap(ids.ids[2], ids.ids[4]);  // Z stored first
  Link(ids);
  EXPECT_EQ(S().GetLinear(0), Out("X"));
  EXPECT_EQ(S().GetLinear(1), Out("Y"));
  EXPECT_EQ(S().GetLinear(2), Out("Z"));
  EXPECT_EQ(S().GetRotary(0), Out("A"));
  EXPECT_FALSE(S().HasRotary(1));
  // Numbers outside 0 to 2 are answered with false here, not with an error.
  EXPECT_FALSE(S().HasRotary(3));
  EXPECT_FALSE(S().HasLinear(-1));
  for (const char* n : {"X", "Y", "Z", "A"}) EXPECT_TRUE(Out(n)->inCurrentSet) << n;
  EXPECT_EQ(S().FirstRotaryNode(), Node("A"));
  EXPECT_EQ(S().FirstPlainLinear(), Out("X"));
  // The same set in identifier form.
  EXPECT_TRUE(InterpSetIDsEqual(MakeInterpSetIDs(S().Axes()), MillSetIDs()));
}

TEST_F(InterpolationSet, EmptySlotsAndTheirErrors) {
  Link(MillSetIDs(false));
  const PostAxisOutputPtr z = S().GetLinear(2);
  S().SetSlot(2, nullptr);
  S().SetSlot(0, nullptr);
  // An empty depth slot, axis 2, has its own message. Axis 0 and the out-of-range 7 share the
  // other one.
  EXPECT_EQ(PostErrorOf([&] { S().GetLinear(2); }), "Linear Depth Axis does not exist");
  EXPECT_EQ(PostErrorOf([&] { S().GetLinear(0); }),
            "Linear H/V axis not found, post may not have a virtual axis for interpolation mode.");
  EXPECT_EQ(PostErrorOf([&] { S().GetLinear(7); }),
            "Linear H/V axis not found, post may not have a virtual axis for interpolation mode.");
  EXPECT_EQ(PostErrorOf([&] { S().GetRotary(0); }), "Rotary Axis Does not Exist");
  EXPECT_EQ(PostErrorOf([&] { S().FirstRotaryNode(); }), "Invalid Rotary Axis");
  // A lookup by name answers null where the lookups by number raise an error.
  EXPECT_EQ(S().GetByName("1STROTARY"), nullptr);
  EXPECT_NE(z, nullptr);
}

// The in-place read of a linear slot answers as the general asking: an output for a slot that
// has one, none for an empty slot or an axis out of range.
TEST_F(InterpolationSet, ALinearSlotReadInPlaceIsTheSlotsOutput) {
  const struct {
    bool emptyX;
    bool emptyZ;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    // Linking again refills the slots that the case before has emptied.
    Link();
    if (c.emptyX) S().SetSlot(0, nullptr);
    if (c.emptyZ) S().SetSlot(2, nullptr);
    // Goes two numbers past either end of the valid range 0 to 2.
    for (int32_t axis = -2; axis <= 4; ++axis) {
      SCOPED_TRACE(std::to_string(axis) + (c.emptyX ? " no X" : "") + (c.emptyZ ? " no Z" : ""));
      const CPostInterpolationSet::OutputPtr* slot = S().LinearSlot(axis);
      ASSERT_EQ(slot != nullptr, S().HasLinear(axis));
      if (slot) EXPECT_EQ(*slot, S().GetLinear(axis));
      // The answer points at the slot itself, so an empty slot must give a null pointer and not a
      // pointer to an empty output.
      if (slot) EXPECT_NE(*slot, nullptr);
    }
  }
}

TEST_F(InterpolationSet, AnAxisWithoutOutputIsAnError) {
  // Z is left out of the mode while the set still names it. This is edited before the first build,
  // so no MarkDirty is needed.
  def_->outputModes.front().axes = {AxisDef("X", 0), AxisDef("Y", 1), AxisDef("A", 0, false)};
  BuildMode();
  EXPECT_EQ(PostErrorOf([&] { S().Set(MakeInterpSet(MillSetIDs(), machine_), MillState()); }),
            "Unable to find suitable output information for linear axis Z");
  def_->outputModes.front().axes = MillAxes();
  def_->outputModes.front().axes.pop_back();
  // The table still stands for the earlier axis list. Marking it dirty makes Build read the list
  // that now lacks A.
  PostOutputMode().MarkDirty();
  BuildMode();
  EXPECT_EQ(PostErrorOf([&] { S().Set(MakeInterpSet(MillSetIDs(), machine_), MillState()); }),
            "Unable to find suitable output information for rotary axis A");
}

TEST_F(InterpolationSet, GapsTakePlainOutputsOfTheMode) {
  InterpSetInfo ids = MillSetIDs();
  ids.ids[2] = ids.ids[3];  // Y, Z, A: no X in the set
  ids.ids[3] = ids.ids[4];
  ids.ids[4] = ids.ids[5];
  // Each entry moved down by one, so the last is cleared; otherwise A would stand in both 4 and 5.
  ids.ids[5] = MachTree::kNoneID;
  Link(ids);
  EXPECT_EQ(S().GetLinear(0), Out("X"));
  // The flag tells the two ways into a slot apart: X only fills a gap, while Y was named by the
  // set's identifiers.
  EXPECT_FALSE(Out("X")->inCurrentSet);
  EXPECT_TRUE(Out("Y")->inCurrentSet);
}

TEST_F(InterpolationSet, NamesAndPlaneRoles) {
  Link();
  // With plane 0, H, V and D are X, Y and Z. Plane 2 moves depth to Y, and plane 3 moves it to X
  // with Y as H. Names must match in case, so "planeh" finds nothing.
  const struct {
    int32_t plane;
    const char* name;
    const char* output;  // null: no output
  } cases[] = {
      {0, "PLANEH", "X"}, {0, "PLANEV", "Y"}, {0, "PLANED", "Z"}, {2, "PLANEV", "Z"},
      {2, "PLANED", "Y"}, {3, "PLANEH", "Y"}, {3, "PLANED", "X"}, {0, "planeh", nullptr},
      {0, "A", "A"},      {0, "B", nullptr},  {0, "1STROTARY", "A"}, {0, "2NDROTARY", nullptr},
      {0, "Q", nullptr},
  };
  for (const auto& c : cases) {
    // The set is linked once; the roles follow this value at each lookup.
    CodeState().CurrentPlane = c.plane;
    EXPECT_EQ(S().GetByName(c.name), c.output ? Out(c.output) : nullptr) << c.plane << " " << c.name;
    EXPECT_EQ(S().HasOutputNamed(c.name), c.output != nullptr) << c.name;
  }
}

TEST_F(InterpolationSet, ByMachineAxisName) {
  Link();
  EXPECT_EQ(S().GetByAxisName("A"), Out("A"));
  EXPECT_EQ(S().GetByAxisName("PLANED"), Out("Z"));
  // Rotary slot 2 is not searched by axis name.
  auto spindle = std::make_shared<CPostAxisOutputInfo>();
  spindle->axisNode = Rotary("Spindle", 12, 2, {0, 0, 1});
  // Slots 0 to 2 are linear and the rotary ones follow, so rotary axis 2 is slot 3 + 2 = 5. The
  // output is given no name here, and "C" finds it by its place.
  S().SetSlot(5, spindle);
  EXPECT_EQ(S().GetByAxisName("Spindle"), nullptr);
  EXPECT_EQ(S().GetByName("C"), spindle);
}

TEST_F(InterpolationSet, RotaryDirectionOverride) {
  SetRotaryDirectionOverride(false, "X", true, true);  // any other text is axis 0
  // The override is set first and shows in rotaryMode once the set is linked. The second override
  // replaces the first, and the mode goes from 2 to 1.
  Link();
  EXPECT_EQ(Out("A")->rotaryMode, 2);
  SetRotaryDirectionOverride(true, "", true, false);
  Link();
  EXPECT_EQ(Out("A")->rotaryMode, 1);
}

TEST_F(InterpolationSet, OriginRotationFlag) {
  Link();
  EXPECT_FALSE(PostOriginRotates);
  // An origin that turns with the table.
  def_->outputModes.front().axes[0].origin = "PostEngine.ROTATED.PART";
  PostOutputMode().MarkDirty();
  Link();
  EXPECT_TRUE(PostOriginRotates);
}

TEST_F(InterpolationSet, ResetReleasesEverything) {
  Link();
  // A weak pointer does not keep X alive, so its expiry proves that neither the table nor the set
  // still holds the output. Only the mode is reset below, and the set must be emptied with it.
  const std::weak_ptr<CPostAxisOutputInfo> x = Out("X");
  PostOutputMode().Reset();
  EXPECT_FALSE(S().HasLinear(0));
  EXPECT_EQ(S().Axes().linear[0].node, nullptr);
  EXPECT_TRUE(x.expired());
}


// The kept answer to whether the set stands for given IDs is the one asked afresh through every
// kind of change: a new set, a reset, an axis node given a new id, the whole set assigned from a
// copy made earlier.
TEST_F(InterpolationSet, TheKeptIdentifierMatchFollowsEveryChange) {
  InterpSetInfo reordered = MillSetIDs();
  std::swap(reordered.ids[2], reordered.ids[4]);
  InterpSetInfo otherTool = MillSetIDs();
  otherTool.ids[0] = NodeID{NodeID::Tool, 6, 0};
  InterpSetInfo renamedX = MillSetIDs();
  renamedX.ids[2] = NodeID{NodeID::Axis, 7, 0};
  const InterpSetInfo probes[] = {MillSetIDs(), MillSetIDs(false), reordered, otherTool, renamedX, InterpSetInfo{}};

  std::optional<CPostInterpolationSet> saved;
  // The order matters: X is renamed while the set is linked, and the last step restores its id,
  // because Link in the next run looks X up by that identifier.
  const struct {
    const char* change;
    std::function<void()> apply;
  } steps[] = {
      {"the mill set", [&] { Link(); }},
      {"the set without its rotary", [&] { Link(MillSetIDs(false)); }},
      {"reset", [&] { S().Reset(); }},
      {"the mill set again, kept in a copy", [&] {
         Link();
         saved = S();
       }},
      {"X given a new id", [&] { Node("X")->set_id(NodeID{NodeID::Axis, 7, 0}); }},
      {"an empty set assigned", [&] { S() = CPostInterpolationSet{}; }},
      {"the copy assigned back", [&] { S() = *saved; }},
      {"X given its id back", [&] { Node("X")->set_id(NodeID{NodeID::Axis, 0, 0}); }},
  };
  // The whole run once for each probe, that probe asked last before every change: the answer
  // kept across the change is then the one for the IDs asked first after it.
  for (size_t focus = 0; focus < std::size(probes); ++focus) {
    // Without this, the first three steps would question the copy left by the run before.
    saved.reset();
    for (const auto& step : steps) {
      step.apply();
      // The bound is inclusive, so the focus probe is asked both first and last. With six probes
      // and focus 2 the order is 2, 3, 4, 5, 0, 1, 2.
      for (size_t k = 0; k <= std::size(probes); ++k) {
        const size_t i = (focus + k) % std::size(probes);
        // Worked out from the axes each time, with nothing kept, so it serves as the reference.
        const bool want = InterpSetMatchesIDs(S().Axes(), probes[i]);
        EXPECT_EQ(S().MatchesIDs(probes[i]), want) << step.change << ", probe " << i << " after " << focus;
        // The same IDs again at once, which is where a kept answer can be used.
        EXPECT_EQ(S().MatchesIDs(probes[i]), want) << step.change << ", probe " << i << " again";
      }
      // Asked of the kept copy as well: its answers go with the set it holds.
      if (saved) {
        EXPECT_EQ(saved->MatchesIDs(probes[focus]), InterpSetMatchesIDs(saved->Axes(), probes[focus]))
            << step.change << ", probe " << focus;
      }
    }
  }
  // Both answers were given.
  EXPECT_TRUE(S().MatchesIDs(MillSetIDs()));
  // These IDs differ from the linked set in entry 0 alone, the tool.
  EXPECT_FALSE(S().MatchesIDs(otherTool));
}

// Adds a current machine definition with the axis set Mill in flow 1 and Turn in flow 2, and
// starts in flow 1.
class StateHooks : public InterpolationSet {
 protected:
  void SetUp() override {
    InterpolationSet::SetUp();
    CMachDef def;
    def.add_axis_set(MillAxisSet());
    def.add_axis_set(CFlowAxisSet(FlowAxisSetID{MTKString("Turn"), 2}));
    SetCurrentMachineDef(def);
    PostRun().currentFlow = 1;
  }
  void TearDown() override {
    // An empty definition takes the place of this one, so later tests do not find its axis sets.
    SetCurrentMachineDef(CMachDef{});
    InterpolationSet::TearDown();
  }
};

TEST_F(StateHooks, AxisSetsOfTheCurrentFlow) {
  ASSERT_NE(FindFlowAxisSet("Mill"), nullptr);
  EXPECT_EQ(FindFlowAxisSet("Mill")->id().name.str(), "Mill");
  // Turn is in the definition but belongs to flow 2. A set of another flow counts as missing, and
  // that raises an error instead of giving null.
  EXPECT_EQ(PostErrorOf([] { FindFlowAxisSet("Turn"); }), "Unable to locate axis set Turn");
  PostRun().currentFlow = 2;
  EXPECT_NE(FindFlowAxisSet("Turn"), nullptr);
}

TEST_F(StateHooks, WithoutAMainIteratorTheTableStays) {
  ApplyStateAxisSet(MillState());
  EXPECT_TRUE(PostOutputMode().outputs.empty());
  // Still dirty, so a later Build has its work to do.
  EXPECT_TRUE(PostOutputMode().dirty);
}

TEST_F(StateHooks, EnteringAStateLinksItsInterpolationSet) {
  // Built by hand, since linking takes its outputs from this table.
  BuildMode();
  EnterAxisModelState(MillState(), false);
  EXPECT_EQ(S().GetLinear(2), Out("Z"));
  EXPECT_EQ(S().GetRotary(0), Out("A"));
  // A state without a tool mounts nothing and still links.
  AxisStateRecord r = MillState();
  r.station = 0;
  // The first state linked A. Identifiers without it must empty that slot, not leave the old
  // output there.
  r.interp = MillSetIDs(false);
  EnterAxisModelState(r, false);
  EXPECT_FALSE(S().HasRotary(0));
  EXPECT_TRUE(S().HasLinear(0));
}

}  // namespace
