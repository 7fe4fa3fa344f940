/*
 * Brings the output mode and the interpolation set in line with the stepper state being entered.
 * EnterAxisModelState compares what is in force with the state's record and calls an apply
 * function only where they differ. The axis set must go first: applying it resets the
 * interpolation set, and the second comparison has to see the set as it is after that reset.
 */
#include "post/output/state_hooks.h"

#include "machine/def/mach_queries.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/engine/post_engine_names.h"
#include "post/flow/post_iterators.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

const CFlowAxisSet* FindFlowAxisSet(const std::string& name) {
  const FlowAxisSetID id{MTKString(name), PostRun().currentFlow};
  const int i = the_machine_def.find_axis_set(id);
  const CFlowAxisSet* set = i < 0 ? nullptr : the_machine_def.axis_set(i);
  if (!set) ThrowPostException("Unable to locate axis set " + name);
  return set;
}

void ApplyStateAxisSet(const AxisStateRecord& r) {
  // Returns before the name lookup, so without a main iterator even an unknown axis set name
  // raises nothing.
  if (!PostMainItr()) return;
  const CFlowAxisSet* set = FindFlowAxisSet(r.axisSetName);
  PostOutputMode().Build(*set, r);
  PostInterpolationSet().Reset();
}

void ApplyStateInterpSet(const AxisStateRecord& r) {
  const CPostKinematicTree& tree = PostKinematicTree();
  if (r.station > 0) {
    // Without a turret group frame there is nothing to mount the tool on: the mount is skipped.
    const std::string group(Korvanex::PostEngine::kFrameRotatedToolGroup);
    if (MachTree::NodePtr g = FindPostNode(tree, group, StateContextOf(r))) LoadToolOnTG(g, StationTool(r.station), false);
  }
  InterpSet set;
  // With no tree root the set stays as constructed and is still handed over below.
  if (tree.Root()) ResolveInterpSetIDs(r.interp, tree.Root(), set);
  PostInterpolationSet().Set(set, r);
}

void EnterAxisModelState(const AxisStateRecord& r, bool newContext) {
  CPostOutputMode& mode = PostOutputMode();
  if (newContext) mode.Reset();
  if (mode.NeedsRebuild(r)) ApplyStateAxisSet(r);
  if (!InterpSetIDsEqual(MakeInterpSetIDs(PostInterpolationSet().Axes()), r.interp)) ApplyStateInterpSet(r);
}
