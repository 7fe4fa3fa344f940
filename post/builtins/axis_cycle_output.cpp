/*
 * Supplies the numbered conditions and commands with which a post tests, writes, marks and queues
 * machine axes and writes the fields of a drilling cycle. The axis code picks a step state, has it
 * entered, and only then reads the output list or the interpolation slots, since both are taken as
 * they stand for the entered state. Output commands write at once through OutputAxis, mark
 * commands replace the tracked set, and queue commands record values as pending. Two override
 * values are shared with callers by reference and keep their setting until changed. The numbers
 * lead here only after RegisterAxisCycleOutputBuiltins has run.
 */
#include "post/builtins/axis_cycle_output.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/hole_positions.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/sequence_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_engine_names.h"
#include "post/flow/drill_queries.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

using namespace Korvanex::PostEngine;

namespace {

using OutputPtr = std::shared_ptr<CPostAxisOutputInfo>;
using Outputs = std::vector<OutputPtr>;

// A flowState of -1 means no override; any other value, 0 included, counts as one. Both values
// outlive a single command, so whoever sets one has to put it back.
struct OverrideState {
  int32_t flowState = -1;
  bool allElements = false;
};
OverrideState& Overrides() {
  static OverrideState s;
  return s;
}

// ---- States ----
int32_t State() { return GetCurStepStateID(false, true); }
int32_t ContextState() { return PostOpActive ? GetOpContextStep(GetPostCurOp()) : 15; }
// Without an active operation there is no current step to ask for, so state 15 stands in.
// ContextState has the same fallback but takes the operation's context step instead of the current
// one.
int32_t StateOr15() { return PostOpActive ? State() : 15; }

// The output axis list of a state (the state entered first), copied: writing can rebuild it.
Outputs OutputsAt(int32_t state) {
  // Entering must come before the read: PostOutputMode() gives the list for whichever state was
  // entered last.
  EnterStepStateNow(state);
  return PostOutputMode().outputs;
}

// Matching by name as well as by pointer keeps an axis recognisable after its list was rebuilt
// with new objects. Null equals nothing, not even null, so a null "skipped" axis excludes no
// output.
bool SameOutput(const OutputPtr& a, const OutputPtr& b) { return a && b && (a == b || a->name == b->name); }
bool SlotAssigned(const OutputPtr& o) {
  for (int32_t i = 0; i < CPostInterpolationSet::kSlots; ++i)
    if (SameOutput(PostInterpolationSet().GetSlot(i), o)) return true;
  return false;
}
// An axis that is not linear counts as raw even with rawValue off, so only a linear axis without
// rawValue is not raw. The pointer is used unchecked; callers test it first.
bool IsRaw(const OutputPtr& o) { return o->rawValue || !o->linear; }

// Tool changes, empty elements and named markers move no axis.
bool ElementMovesNothing(int32_t state) {
  const int32_t type = StepStateFeatureType(state);
  return type == kFeatCTool || type == kFeatNothing || type == kFeatMarker;
}

// Under polar output the work piece's rotary axis is computed by the polar solve, not written
// as an axis of its own.
OutputPtr PolarExcludedAxis() {
  // Reads the mode and slots of the entered state, so call it only after entering the state to be
  // written. Null means there is nothing to leave out.
  if (!PostOutputMode().AnyPolar()) return nullptr;
  const int32_t wp = OpSpindleAxis(GetPostCurOp());
  // The spindle axis is used as a rotary slot index, so anything outside 0 to 2 has to be turned
  // away before the lookup.
  if (wp < 0 || wp > 2 || !PostInterpolationSet().HasRotary(wp)) return nullptr;
  return PostInterpolationSet().GetRotary(wp);
}

// ---- Move and zero tests ----
bool B_AnyOutputAxisMoves() {
  const int32_t s = State();
  // A flow state override lifts the element type check: with one set, even a tool change goes on
  // to the axis tests.
  if (!FlowTypeOverride() && ElementMovesNothing(s)) return false;
  for (const OutputPtr& o : OutputsAt(s))
    if (OutputMoves(o, s, true)) return true;
  return false;
}
bool B_AnySlotAxisMoves() {
  const int32_t s = State();
  if (!FlowTypeOverride() && ElementMovesNothing(s)) return false;
  // Narrower than the test above: an axis in the output list that fills no interpolation slot
  // cannot make this true.
  for (const OutputPtr& o : OutputsAt(s))
    if (SlotAssigned(o) && OutputMoves(o, s, true)) return true;
  return false;
}
bool B_NamedAxisMoves() {
  const std::string name = GetRequiredLiteral();
  const int32_t s = State();
  const OutputPtr o = FindAxisOutputByNameAt(name, s);
  if (!o) return false;
  // This test is lifted by AxisOutputAllElements(), not by the flow state override that the two
  // list tests use.
  if (!AxisOutputAllElements() && ElementMovesNothing(s)) return false;
  return OutputMoves(o, s, true);
}
// The automatic park location of the inter-operation event the current state heads for puts a
// slot-assigned linear axis that the element can move at 0. The event is the state's own (its
// park moves carry it), not that of an event marker, which moves no axis.
bool B_ParkTargetsZeroLinearAxis() {
  const int32_t s = State();
  const AxisStateRecord& rec = GetStepState(s);
  const int32_t event = rec.targetEvent;
  if (event < 0 || event == NoAutoParkEvent) return false;
  // The same axis set key serves both lookups, first for the event's park entry and then for the
  // location that entry names.
  const FlowAxisSetID fas{rec.axisSetIdName, rec.axisSetFlow};
  const CAutoParkInfo* info = the_machine_def.auto_park_loc(CAutoParkID{event, fas});
  if (!info) return false;
  CParkLoc loc;
  if (the_machine_def.find_park_loc(ParkLocID{info->park_loc, fas}, &loc) < 0) return false;
  const Outputs outputs = OutputsAt(s);
  for (int i = 0; i < loc.n_axes(); ++i) {
    const std::string name = loc.axis_name(i).str();
    for (const OutputPtr& o : outputs) {
      if (!o || o->name != name) continue;
      if (!SlotAssigned(o) || !o->linear || !AxisInvolved(GetStepState(s), o)) continue;
      const CAxisParkInfo park = loc.axis_info(i);
      // Only park type 0 is compared, with a tolerance for rounding: a value of 5e-13 passes as
      // zero, 0.001 does not.
      if (park.type == 0 && std::fabs(park.value) <= 1e-12) return true;
    }
  }
  return false;
}

// ---- Output ----
enum Kind { kAll, kLinear, kNotLinear };
// For kNotLinear the inner comparison is false, so the result is true exactly when o->linear is
// false; for kLinear it is the reverse.
bool OfKind(const OutputPtr& o, Kind k) { return k == kAll || (k == kLinear) == o->linear; }

// Force is handed to OutputAxis unchanged, so each kind can be registered both with 0 and with 1.
template <Kind K, int Force>
void C_OutputByKind() {
  const int32_t s = State();
  const Outputs outputs = OutputsAt(s);
  // Must follow OutputsAt, which enters the state whose polar mode is asked about here.
  const OutputPtr skipped = PolarExcludedAxis();
  for (const OutputPtr& o : outputs)
    if (o && OfKind(o, K) && !SameOutput(o, skipped)) OutputAxis(o, s, Force);
}
// Unlike C_OutputByKind, this does not leave out the polar work piece axis, and it passes 1 to
// OutputAxis in every case.
template <Kind K>
void C_OutputSlotAxes() {
  const int32_t s = State();
  for (const OutputPtr& o : OutputsAt(s))
    if (o && OfKind(o, K) && SlotAssigned(o)) OutputAxis(o, s, 1);
}
void C_OutputNamedAxis() {
  const std::string name = GetRequiredLiteral();
  const int32_t s = State();
  if (const OutputPtr o = FindAxisOutputByNameAt(name, s)) OutputAxis(o, s, 1);
}

// ---- Marks ----
void MarkForOutput(const OutputPtr& o) {
  if (o) TrackOutput(o->name);
}
// Marks replace the earlier ones rather than adding to them. They are kept by axis name, not by
// object.
template <bool Linear, bool Rotary>
void C_MarkSlotAxes() {
  const int32_t s = ContextState();
  EnterStepStateNow(s);
  ClearTrackedOutputs();
  const CPostInterpolationSet& set = PostInterpolationSet();
  const OpInstID op = GetPostCurOp();
  // A turned work piece's own rotary axis follows the spindle, not the mark.
  const bool lathe = PostOpActive && IsPostableLatheOp(op.op);
  // -1 matches no slot, so outside lathe work every rotary slot can be marked. With a lathe
  // spindle axis of 2, rotary slots 0 and 1 are marked and 2 is passed over, while linear slot 2
  // is still marked.
  const int32_t wp = lathe ? OpSpindleAxis(op) : -1;
  for (int32_t i = 0; i < 3; ++i) {
    if (Linear && set.HasLinear(i)) MarkForOutput(set.GetLinear(i));
    if (Rotary && set.HasRotary(i) && i != wp) MarkForOutput(set.GetRotary(i));
  }
}
void C_MarkNamedAxis() {
  const std::string name = GetRequiredLiteral();
  const int32_t s = StateOr15();
  EnterStepStateNow(s);
  // The old marks are already gone here, so a name that is not found leaves nothing marked.
  ClearTrackedOutputs();
  MarkForOutput(FindAxisOutputByNameAt(name, s));
}
void C_MarkEveryAxis() {
  const Outputs outputs = OutputsAt(ContextState());
  ClearTrackedOutputs();
  for (const OutputPtr& o : outputs) MarkForOutput(o);
}

// ---- Queues ----
void QueueAt(const OutputPtr& o, int32_t s) {
  if (!o) ThrowPostException("Bad axis info");
  const AxisVal v = OutputValueAt(o, s);
  if (!v.info || !v.info->axisNode) ThrowPostException("Bad axis info");
  RecordPendingOutput(v, false);
}
// Adds to the queue without clearing anything, and keeps a lathe work piece's rotary axis, which
// C_MarkSlotAxes drops.
template <bool Linear, bool Rotary>
void C_QueueSlotAxes() {
  const int32_t s = StateOr15();
  EnterStepStateNow(s);
  const CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    if (Linear && set.HasLinear(i)) QueueAt(set.GetLinear(i), s);
    if (Rotary && set.HasRotary(i)) QueueAt(set.GetRotary(i), s);
  }
}
// 0 every axis, 1 the axes that are not raw, 2 the raw ones.
template <int Which>
void C_QueueListAxes() {
  const int32_t s = StateOr15();
  for (const OutputPtr& o : OutputsAt(s))
    if (o && (Which == 0 || (Which == 2) == IsRaw(o))) QueueAt(o, s);
}
void C_QueueNamedAxis() {
  const std::string name = GetRequiredLiteral();
  const int32_t s = StateOr15();
  if (const OutputPtr o = FindAxisOutputByNameAt(name, s)) QueueAt(o, s);
}

// ---- Drill cycles ----
bool FirstTestAtHole() {
  const HoleStartFlags f = GetHoleStartFlags();
  return f.seen && !f.seenBefore;
}

// The operation's tool when it is a tap or a thread mill (types 10 and 17).
const QVTools::QV_MarskTool* ThreadingTool(const PostOpInstance& op) {
  const trPostOperation* r = FindPostOpRecord(OpInstID{op.op, op.inst});
  if (!r || r->tool <= 0) return nullptr;
  const QVTools::QV_MarskTool* tool = QVTools::GetTool(r->tool);
  if (!tool) return nullptr;
  const int32_t type = tool->GetType();
  return type == 10 || type == 17 ? tool : nullptr;
}
double ToolPitch(const PostOpInstance& op) {
  // The cast of a null tool gives null, so no tool, another tool type or a tool that is no mill
  // tool all end as pitch 0.
  const auto* mill = dynamic_cast<const QVTools::QV_MillTool*>(ThreadingTool(op));
  return mill ? mill->GetPitch() : 0.0;
}
// The lead per turn the tap cycle feeds with: an inch part reads the pitch as threads per unit.
double TapLead(const PostOpInstance& op) {
  double pitch = ToolPitch(op);
  // An inch pitch of 20 gives a lead of 1 / 20 = 0.05; a metric pitch of 1.25 stays 1.25. Zero
  // stays zero instead of being divided by.
  if (QVTools::GetPartUnits() == QVTools::kToolInch) pitch = pitch != 0.0 ? 1.0 / pitch : 0.0;
  return pitch;
}
// The label does double duty: it is written as text and also names the format for the value. A
// parameter without a label writes nothing.
void WriteParameter(const std::string& label, double value) {
  if (label.empty()) return;
  Add(label, false);
  Add(FormatValue(*FormatByName(label), value).str(), false);
}

}  // namespace

// Returns the stored value itself, so callers set the override by assignment and end it by
// assigning -1.
int32_t& FlowStateOverride() { return Overrides().flowState; }
bool FlowTypeOverride() { return Overrides().flowState != -1; }
bool& AxisOutputAllElements() { return Overrides().allElements; }

void OutputEventAxes() {
  const PostProcessor* def = PostFormPtr().get();
  // hv is 1 only at the first test of a hole and only if the definition asks for it. It applies to
  // the linear axes below; the rotary ones are always passed 0.
  const int32_t hv = def && def->drillingInfo.forceHVOnCycle && FirstTestAtHole() ? 1 : 0;
  const int32_t s = State();
  EnterStepStateNow(s);
  CPostInterpolationSet& set = PostInterpolationSet();
  // The linear axis in the depth slot is not written here; the other two are, if CheckLinear
  // accepts them.
  const int32_t depth = HoleDepthSlot();
  for (int32_t i = 0; i < 3; ++i)
    if (i != depth && set.CheckLinear(i, s)) OutputAxis(set.GetLinear(i), s, hv);
  const OutputPtr skipped = PolarExcludedAxis();
  for (int32_t i = 0; i < 3; ++i) {
    if (!set.CheckRotary(i, s)) continue;
    const OutputPtr o = set.GetRotary(i);
    if (!SameOutput(o, skipped)) OutputAxis(o, s, 0);
  }
}

// Fields come out in the order the cycle lists its parameters. An operation without a drilling
// cycle of its own writes nothing.
void WriteDrillCycleFields() {
  const auto cycle = FindOwnDrillingCycle(CurGlobalOp());
  if (!cycle) return;
  const bool first = FirstTestAtHole();
  const double units = PostRun().unitFactor;
  for (const CycleParameter& p : cycle->parameters) {
    const DrillField field = DrillFieldOf(p.fieldName);
    // Depth and R level are handled before the first-hole test, so they go out at every hole.
    // Moving them below it would drop them from later holes.
    if (field == DrillField::Depth) {
      DispatchPostCommands1(60);
      continue;
    }
    if (field == DrillField::RLevel) {
      DispatchPostCommands1(61);
      continue;
    }
    // At the second hole, for instance, a dwell is written only if its parameter has
    // forceEveryHole set.
    if (!first && !p.forceEveryHole) continue;
    switch (field) {
      case DrillField::Dwell: DispatchPostCommands1(62); break;
      case DrillField::Retract: DispatchPostCommands1(64); break;
      case DrillField::Peck: DispatchPostCommands1(63); break;
      // With an inch tap of pitch 20 and a unit factor of 1, this field writes 0.05, while
      // TapPitch writes 20.
      case DrillField::TapUPR: WriteParameter(p.label, TapLead(CurGlobalOp()) * units); break;
      case DrillField::TapPitch: WriteParameter(p.label, ToolPitch(CurGlobalOp()) * units); break;
      // Other fields are looked up as operation attributes by field name and written without the
      // unit factor.
      default: WriteParameter(p.label, GetOpAttributeNumber(p.fieldName, CurGlobalOp().op)); break;
    }
  }
}

void RegisterAxisCycleOutputBuiltins() {
  struct BooleanRow {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const BooleanRow kBooleans[] = {
      {482, &B_AnyOutputAxisMoves},
      {483, &B_AnySlotAxisMoves},
      {502, &B_NamedAxisMoves},
      {504, &B_ParkTargetsZeroLinearAxis},
  };
  for (const BooleanRow& r : kBooleans) SetBooleanBuiltin(r.id, r.fn);
  struct CommandRow {
    int32_t id;
    BuiltinCommandFn fn;
  };
  // Rows 856 to 858 pass 0 to OutputAxis; 870, 871 and 889 run the same code with 1.
  static const CommandRow kCommands[] = {
      {853, &C_MarkSlotAxes<true, true>},
      {854, &C_MarkNamedAxis},
      {855, &C_QueueSlotAxes<true, true>},
      {856, &C_OutputByKind<kLinear, 0>},
      {857, &C_OutputByKind<kNotLinear, 0>},
      {858, &C_OutputByKind<kAll, 0>},
      {859, &C_MarkSlotAxes<true, false>},
      {860, &C_MarkSlotAxes<false, true>},
      {861, &OutputEventAxes},
      {862, &WriteDrillCycleFields},
      {868, &C_OutputSlotAxes<kAll>},
      {869, &C_OutputSlotAxes<kLinear>},
      {870, &C_OutputByKind<kAll, 1>},
      {871, &C_OutputByKind<kLinear, 1>},
      {872, &C_QueueListAxes<0>},
      {873, &C_OutputNamedAxis},
      {888, &C_OutputSlotAxes<kNotLinear>},
      {889, &C_OutputByKind<kNotLinear, 1>},
      {893, &C_QueueNamedAxis},
      {921, &C_MarkEveryAxis},
      {922, &C_QueueSlotAxes<true, false>},
      {923, &C_QueueSlotAxes<true, false>},
      {924, &C_QueueListAxes<1>},
      {925, &C_QueueListAxes<2>},
  };
  for (const CommandRow& r : kCommands) SetCommandBuiltin(r.id, r.fn);
}
