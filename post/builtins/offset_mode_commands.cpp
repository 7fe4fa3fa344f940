#include "post/builtins/offset_mode_commands.h"

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/store/op_access.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/engine/math_operators.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/output/work_offsets.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/run/post_mode_queries.h"

namespace PE = Korvanex::PostEngine;

OutputModeCommandState& OutputModeCommands() {
  static OutputModeCommandState s;
  return s;
}
void ResetOutputModeCommandState() { OutputModeCommands() = OutputModeCommandState{}; }

bool UsesLegacyModes() { return UseLegacyModeCommands(); }

namespace {

// Whether an axis id of an interpolation set names a rotary axis. The set lists its axes one
// after another from the third id, linear and rotary mixed (a spindle C after X and Z sits in
// the fifth), so the kind is the axis's own: the run's tree when it has the node, else the
// machine definition, whose node list the axis ids index.
bool IsRotaryAxisID(const MachTree::NodeID& id) {
  if (id.type != MachTree::NodeID::Axis) return false;
  if (const MachTree::NodePtr root = PostKinematicTree().Root()) {
    if (const MachTree::NodePtr n = MachTree::FindNodeByID(id, root, MachTree::Down)) {
      const MachTree::AxisNode* a = MachTree::AsAxis(n.get());
      return a && a->axis_type() == MachTree::AxisNode::Rotary;
    }
  }
  const CNodeDef* d = the_machine_def.node(id.val.a);
  return d && d->node_type() != CNodeDef::kComponentNode &&
         static_cast<const CAxisDef*>(d)->axis_type() != CAxisDef::kLinear;
}

}  // namespace

bool OpHasNoRotaryCS(const OpInstID& op) {
  const OutputModeCommandState& s = OutputModeCommands();
  if (s.NoRotaryCS) return true;
  if (s.LegacyCSOffset2 && IsPostableLatheOp(op.op)) return true;
  if (!s.NoRotaryCSForRotaryOps) return false;
  PostOpStartState start;
  if (!GetOpStartState(op, start)) return false;
  bool turned = false;
  for (int32_t i = 2; i < 7 && !turned; ++i) turned = IsRotaryAxisID(start.interp.ids[i]);
  if (!turned || pathops::GetOpMachineType(op.op) != 0) return false;
  bool mirrored = false;
  const trMatrix* m = GetCSMatrix(GetOpCS(op.op));
  return m && (!MatrixPlanar(*m, &mirrored) || mirrored);
}

void LegacyCheck() {
  if (!UsesLegacyModes()) ThrowPostException("Post that supposedly doesn't use legacy modes used one");
}

void SelectLegacyMode(int32_t mode) {
  LegacyCheck();
  SetLegacyOutputMode(mode);
}

namespace {

OutputModeCommandState& S() { return OutputModeCommands(); }
OpInstID Which() {
  const PostOpInstance& w = CurWhichOp();
  return OpInstID{w.op, w.inst};
}
OpInstID Global() {
  const PostOpInstance& g = CurGlobalOp();
  return OpInstID{g.op, g.inst};
}
void MarkNewStart() { PostOutputMode().MarkDirty(); }

template <bool On>
void C_LegacyCSOffset() {
  LegacyCheck();
  ClearWFOShifts(Global());
  if (S().LegacyCSOffset == On) return;
  MarkNewStart();
  S().LegacyCSOffset = On;
}
template <bool On>
void C_LegacyCSOffset2() {
  LegacyCheck();
  if (S().LegacyCSOffset2 == On) return;
  S().LegacyCSOffset2 = On;
  if (!PostOpActive) return;
  MarkNewStart();
  ResetMachiningPlaneCache();
}
template <bool On>
void C_NoRotaryCS() {
  LegacyCheck();
  ClearWFOShifts(Global());
  if (S().NoRotaryCS != On) MarkNewStart();
  S().NoRotaryCS = On;
}
template <bool On>
void C_NoRotaryCSForRotaryOps() {
  LegacyCheck();
  S().NoRotaryCSForRotaryOps = On;
}
// The overrides of all three rotary axes; the output axis list is built again from them.
template <bool On>
void C_RotaryModeOverride() {
  PostOutput().rotaryOverrideActive = {On, On, On};
  PostOutputMode().Reset();
}
template <bool On>
void C_RotaryModeValue() {
  PostOutput().rotaryOverrideValue = {On, On, On};
  PostOutputMode().Reset();
}
template <int32_t Mode>
void C_LegacyOutputMode() {
  SelectLegacyMode(Mode);
}
template <int32_t Plane>
void C_SetPlaneOnly() {
  CodeState().CurrentPlane = Plane;
}
void C_DropOpPlaneCache() {
  if (PostOpActive) ResetMachiningPlaneCache();
}

void C_FeedRateModeCode() {
  EnterStepState(GetOpContextStep(GetPostCurOp()));
  int32_t t = GetOutputFeedRateType();
  if (t == 5 || t == 6) t = 4;
  const auto& def = PE::PostFormPtr();
  if (!def) return;
  const auto& codes = def->formInfo.feedrateOptions.feerateModeCommands;
  if (t >= 1 && t <= int32_t(codes.size())) AddCommand(codes[size_t(t - 1)]);
}

// The logical test that follows decides the definition's polar (or cylindrical) switch.
template <bool Polar>
void C_AssignRotaryInterpolation() {
  OpenLogicStack(RotaryInterpolationOverrideDestination{Polar});
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
}

void C_WFOCode() { Add(GetOpWFOCode(Which()), false); }

// The part station of the current operation: its post record's, 1 outside an operation.
int32_t CurrentStation() {
  if (!PostOpActive) return 1;
  const trPostOperation* rec = FindPostOpRecord(Global());
  return rec && rec->workpiece > 0 ? rec->workpiece : 1;
}

// Nothing stores the number written into LastWFO: only command 920 and the run's start do.
template <bool Station>
void C_WFOCodeIfChanged() {
  const int32_t n = Station ? GetWPWFO(CurrentStation())->index + 1 : GetOpWFOIndex(Global()) + 1;
  if (n == S().LastWFO) return;
  Add(Station ? GetWPWFOCode(Which()) : GetOpWFOCode(Which()), false);
  const auto& def = PE::PostFormPtr();
  if (!def || !def->formInfo.wfos.automaticlyApplyWFOShifts) return;
  if (Station) ClearWFOShifts(Global());
  else ApplyOpWFOShifts(Global());
}
void C_ForgetLastWFO() { S().LastWFO = -1; }
// The CS offset goes back to the operation's own: each linear axis shifted back by the origin of
// the operation's CS. Posts that keep their offsets in work fixtures say so in the definition,
// and this would undo what those fixtures hold, so they are refused.
void C_ClearCSOffset() {
  if (S().NoRotaryCS || S().LegacyCSOffset) return;
  if (!NoExtendedWFOModes())
    ThrowPostException("Call to ClearCSOffset in post with extended WFO modes, use WorkFixture or similar commands instead");
  ResetCSOffsetShifts(Global());
  S().LegacyCSOffset = false;
  S().LegacyCSOffset2 = false;
  MarkNewStart();
}
void C_SetUnitsFactor() { SetUnitFactor(); }

}  // namespace

void RegisterOffsetModeCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {607, &C_LegacyCSOffset<true>},          {608, &C_LegacyCSOffset<false>},
      {609, &C_LegacyCSOffset2<true>},         {610, &C_LegacyCSOffset2<false>},
      {683, &C_NoRotaryCS<true>},              {684, &C_NoRotaryCS<false>},
      {693, &C_NoRotaryCSForRotaryOps<true>},  {694, &C_NoRotaryCSForRotaryOps<false>},
      {695, &C_RotaryModeOverride<true>},      {696, &C_RotaryModeOverride<false>},
      {697, &C_RotaryModeValue<true>},         {698, &C_RotaryModeValue<false>},
      {737, &C_LegacyOutputMode<0>},           {750, &C_LegacyOutputMode<0>},
      {738, &C_LegacyOutputMode<2>},           {752, &C_LegacyOutputMode<2>},
      {751, &C_LegacyOutputMode<3>},           {764, &C_LegacyOutputMode<4>},
      {765, &C_LegacyOutputMode<5>},           {747, &C_SetPlaneOnly<1>},
      {748, &C_SetPlaneOnly<2>},               {749, &C_SetPlaneOnly<3>},
      {783, &C_DropOpPlaneCache},              {784, &C_DropOpPlaneCache},
      {914, &C_FeedRateModeCode},              {917, &C_WFOCode},
      {915, &C_AssignRotaryInterpolation<true>}, {916, &C_AssignRotaryInterpolation<false>},
      {918, &C_WFOCodeIfChanged<false>},       {919, &C_WFOCodeIfChanged<true>},
      {920, &C_ForgetLastWFO},                 {931, &C_SetUnitsFactor},
      {305, &C_LegacyOutputMode<0>},           {467, &C_LegacyOutputMode<0>},
      {468, &C_LegacyOutputMode<1>},           {488, &C_ClearCSOffset},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
