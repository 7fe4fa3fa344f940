#include "post/builtins/drill_cycles.h"
#include "post/builtins/feed_numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/op_kinds.h"
#include "machine/progitr/drill_expand.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/hole_positions.h"
#include "post/builtins/number_results.h"
#include "post/builtins/turning_numbers.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/math_operators.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_run_objects.h"
#include "post/run/definition_lookups.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "services/run_mode.h"
#include "post/run/post_mode_queries.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr const char* kFieldDepth = "DrillCycle.Field.Depth";
constexpr const char* kFieldRLevel = "DrillCycle.Field.RLevel";
constexpr const char* kFieldDwell = "DrillCycle.Field.Dwell";
constexpr const char* kFieldPeck = "DrillCycle.Field.Peck";
constexpr const char* kFieldRetract = "DrillCycle.Field.Retract";
constexpr const char* kNoCycle = "Post processor does not support this drilling cycle";
constexpr int32_t kDwellNumber = 9;
constexpr int32_t kLatheZ = 2;

const PostProcessor* Def() { return PostFormPtr().get(); }

bool IsMillOp(int16_t op) {
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.get(OpInfoCommon::kMachineType) == 0;
}
// A mill drilling, lathe drilling or five-axis drilling operation.
bool IsDrillingOp(int16_t op) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return false;
  const int32_t machine = info.get(OpInfoCommon::kMachineType);
  const int32_t kind = info.get(OpInfoCommon::kKind);
  return (machine == 0 && kind == 0) || (machine == 1 && kind == 3) || qv_IsOp5AxisDrill(op);
}

int32_t EndState() { return GetCurStepStateID(0); }
int32_t DepthAxis() { return OpPostKind(CurGlobalOp()); }
double UnitFactor() { return PostRun().unitFactor; }
bool ZeroWithin(double v) { return std::fabs(v) <= 1e-12; }

// The cycle check: false (after reporting it) when the post has no such cycle.
bool CheckCycle(const std::shared_ptr<DrillingCycle>& cycle) {
  if (cycle) return true;
  ReportPostProblem(kNoCycle);
  return false;
}
std::shared_ptr<DrillingCycle> OwnCycleChecked() {
  auto cycle = FindOwnDrillingCycle(CurGlobalOp());
  return CheckCycle(cycle) ? cycle : nullptr;
}
// The own cycle's label of a field, else that of the type-0 cycle.
std::string LabelOrDefault(const DrillingCycle* own, const char* field) {
  std::string label = ParameterLabel(own, field);
  if (label.empty()) label = ParameterLabel(FindDrillingCycle(0, CurGlobalOp()).get(), field);
  return label;
}
void WriteLabelValue(const std::string& label, double outputValue) {
  Add(label, false);
  Add(FormatValue(*FormatByName(label), outputValue).str(), false);
}

// ---- Cycle codes ----
template <int Type>
void C_DrillCycleCodeOfType() {
  auto cycle = FindDrillingCycle(Type, CurGlobalOp());
  if (!CheckCycle(cycle)) return;
  AddCommand(cycle->command);
}
void C_DrillCycleCode() {
  auto cycle = OwnCycleChecked();
  if (!cycle) return;
  AddCommand(cycle->command);
  DrillState().DrillCycleActive = true;
}
void C_DrillCycleCancel() {
  if (const PostProcessor* def = Def()) AddCommand(def->drillingInfo.cancel);
  DrillState().DrillCycleActive = false;
  DrillState().LastRLevel = -9999999999.0;
  // The cancel ends every modal motion: the next move writes its motion code again.
  CodeState().MotionMode = 0;
}
void C_DrillFromClearancePlane() {
  const PostProcessor* def = Def();
  if (!def) return;
  const int16_t op = CurWhichOp().op;
  trOpInfo info;
  const bool fromCP1 = IsOpStdMillDrill(op) && OpHasToolpath(op) && ActiveOpInfo(op, info) &&
                       info.get(OpInfoDrill::kRetractPlane) != 0;
  if (fromCP1) {
    DrillState().DrillFromClearancePlane1 = true;
    AddCommand(def->drillingInfo.fromCP1);
  } else {
    AddCommand(def->drillingInfo.fromCP2);
  }
}

// ---- Depths and levels ----
// The hole depth on the depth axis at the current move's end (number 57's value).
// Stepped drilling in a post with events or stepping reads the hole's positions at its markers,
// by the definition's position types.
bool HoleMarkersGivePositions() { return UsesStepperDrilling() && EventsOrSteppingInForce(); }
int32_t DepthPositionType() { return Def() ? Def()->drillingInfo.depthType : 0; }
int32_t RLevelPositionType() { return Def() ? Def()->drillingInfo.rLevelType : 0; }
// A turned drilling reaches its station's finish Z, measured in the cutting frame.
bool TurnedOp() { return IsPostableLatheOp(CurGlobalOp().op); }
AxisVal HoleDepthAxisVal() {
  if (TurnedOp()) return ToolTipValue(GlobalOpTurnStation().finishZ, kLatheZ, UsesStepperDrilling() ? 17 : 28);
  const AxisVal v = MakeAxisVal(DepthAxis(), EndState());
  return HoleMarkersGivePositions() ? HolePositionOfType(DepthPositionType(), v) : v;
}
double HoleDepthValue() {
  double v = HoleDepthAxisVal().value;
  if (TurnedOp()) return v;
  const PostProcessor* def = Def();
  if (!UsesStepperDrilling() && def && def->drillingInfo.depthType == 1) {
    double planes[2];
    GetOpDrillPlanes(CurGlobalOp().op, planes);
    v -= LevelAxisValue(planes[0]);
  }
  return v;
}
// The R level (number 406's value): the operation's reference level on the depth axis; in
// incremental output measured from its surface level.
double HoleRLevelValue() {
  if (IsPostableLatheOp(CurGlobalOp().op)) return MakeAxisVal(DepthAxis(), 29).value;
  double planes[2];
  GetOpDrillPlanes(CurGlobalOp().op, planes);
  double v = LevelAxisValue(planes[0]);
  if (HoleMarkersGivePositions())
    return HolePositionOfType(RLevelPositionType(), MakeAxisValFromValue(DepthAxis(), v, EndState())).value;
  if (!UsesStepperDrilling() && !CodeState().AbsoluteMode) v -= LevelAxisValue(GetOpPartZeroZ(CurGlobalOp().op));
  return v;
}

void C_DrillDepth() {
  auto cycle = OwnCycleChecked();
  if (!cycle) return;
  std::string label = LabelOrDefault(cycle.get(), kFieldDepth);
  const int32_t axis = DepthAxis();
  const bool stepper = UsesStepperDrilling();
  const bool mill = IsMillOp(CurGlobalOp().op);
  if (stepper) {
    if (PostInterpolationSet().CheckLinear(axis, EndState()))
      if (auto out = PostInterpolationSet().GetLinear(axis)) label = out->labels.feed;
  }
  if (label.empty()) return;
  const AxisVal depthVal = HoleDepthAxisVal();
  const double depth = depthVal.value;
  if (mill && stepper && ZeroWithin(depth - CurrentAxisValueLike(depthVal).value)) return;
  SetLastWrittenAxisValue(axis, depth);
  double written = depth;
  const PostProcessor* def = Def();
  if (mill && def && def->drillingInfo.depthType == 1 && def->formInfo.oldStyleMillOpXZPlane)
    written -= HoleRLevelValue();
  WriteLabelValue(label, written * UnitFactor());
}

void C_DrillRLevel() {
  auto cycle = OwnCycleChecked();
  if (!cycle) return;
  const std::string label = LabelOrDefault(cycle.get(), kFieldRLevel);
  if (label.empty()) return;
  const double r = HoleRLevelValue();
  if (IsMillOp(CurGlobalOp().op) && UsesStepperDrilling()) {
    const double shown = RoundToFormat(r * UnitFactor(), *FormatByName(label));
    if (std::fabs(shown - DrillState().LastRLevel) <= 1e-12) return;
    DrillState().LastRLevel = shown;
  }
  WriteLabelValue(label, r * UnitFactor());
}

// ---- Dwell, peck and retract ----
void C_DrillDwell() {
  auto cycle = OwnCycleChecked();
  if (!cycle) return;
  const std::string label = ParameterLabel(cycle.get(), kFieldDwell);
  if (label.empty()) return;
  const double dwell = OpDrillValues(CurWhichOp().op).dwell;
  if (IsPostableLatheOp(CurGlobalOp().op) || UsesStepperDrilling()) {
    const double x = RoundToFormat(dwell, *FormatByName(label));
    if (ZeroWithin(x)) return;
    WriteLabelValue(label, x);
    return;
  }
  if (ZeroWithin(RoundToFormat(dwell, *GetBuiltinNumberFormat(kDwellNumber)))) return;
  Add(label, false);
  DispatchPostNumber(kDwellNumber);
}
// Peck and retract: nothing when the value rounds to zero in the label's format.
void WriteStepParameter(const char* field, double value) {
  auto cycle = OwnCycleChecked();
  if (!cycle) return;
  const std::string label = ParameterLabel(cycle.get(), field);
  if (label.empty()) return;
  const double out = value * UnitFactor();
  if (ZeroWithin(RoundToFormat(out, *FormatByName(label)))) return;
  WriteLabelValue(label, out);
}
void C_DrillPeck() { WriteStepParameter(kFieldPeck, OpDrillValues(CurWhichOp().op).peck); }
void C_DrillRetract() { WriteStepParameter(kFieldRetract, OpDrillValues(CurWhichOp().op).retract); }

// ---- Numbers ----
void DeliverDepthAxisValue(double v) {
  if (PostInterpolationSet().CheckLinear(DepthAxis(), EndState())) bNumberIsAxisPosition = true;
  PushNumericConstant(v);
}
void N_HoleDepth() { DeliverDepthAxisValue(HoleDepthValue()); }
void N_HoleDepthThird() { DeliverDepthAxisValue(HoleDepthValue() / 3.0); }
void N_HoleDepthTwoThirds() { DeliverDepthAxisValue(HoleDepthValue() / 3.0 * 2.0); }
void N_HoleRLevel() { DeliverDepthAxisValue(HoleRLevelValue()); }

// The loop operation's peck depth in output units (its drilling data's).
double PeckDepthOutput() { return OpDrillValues(CurGlobalOp().op).peck * UnitFactor(); }
// The depth from the operation's start level to the hole, in output units.
double HoleDepthFromStart() {
  const int16_t op = CurGlobalOp().op;
  if (TurnedOp() && !IsDrillingOp(op)) {
    // A turned operation other than a drilling pecks along the thread's Z length.
    AxisVal d = ThreadFinishZ() - MakeAxisVal(kLatheZ, 28);
    d.ToOutputTerms();
    return d.value;
  }
  double planes[2];
  GetOpDrillPlanes(CurGlobalOp().op, planes);
  return (HoleDepthValue() - LevelAxisValue(planes[0])) * UnitFactor();
}
void N_PeckCount() { PushIntegerResult(PeckCount(HoleDepthFromStart(), PeckDepthOutput())); }

// The Z of the tool centre at a state, in the operation's terms.
double StateToolZ(int32_t state) { return GetStepState(state).feat.feature.end().z; }
void N_FirstPeckLevel() {
  PushNumericConstant(StateToolZ(28) * UnitFactor() - PeckDepthOutput());
}
void N_SurfaceDistance() {
  const double surface = GetOpPartZeroZ(CurGlobalOp().op);
  PushNumericConstant((surface - StateToolZ(GetCurFeatureStepState())) * UnitFactor());
}
void N_ClearanceDistance() {
  const PostOpInstance& op = CurGlobalOp();
  const trPostOperation* r = op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
  const double clearance = r ? r->drillStartZ : 0.0;
  PushNumericConstant((clearance - StateToolZ(GetCurFeatureStepState())) * UnitFactor());
}
void N_DrillCPToSurfDistance() { DeprecatedBuiltin("N_DrillCPToSurfDistance"); }

// The dwell in seconds: of a dwell move, or of the loop operation.
void N_DwellSeconds() {
  const AxisStateRecord& s = GetStepState(EndState());
  const CFeature& f = s.feat.feature;
  if (f.type != kFeatDwell) {
    PushNumericConstant(OpDwellForPost(CurGlobalOp().op));
    return;
  }
  const auto& dwell = f.u.std_feat.feat_type.adwell;
  if (dwell.mode == 0) {
    PushNumericConstant(dwell.amount);
    return;
  }
  const double rpm = DwellRpmAtState(EndState());
  if (!(rpm > 0)) ThrowPostException("Can't calculate dwell time: spindle is off");
  PushNumericConstant(dwell.amount / rpm * 60.0);
}

}  // namespace

DrillValues OpDrillValues(int16_t op) {
  DrillValues v;
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return v;
  const int32_t machine = info.get(OpInfoCommon::kMachineType);
  if (machine == 0 && info.get(OpInfoCommon::kKind) == 0) {
    v.drilling = true;
    v.cycle = info.get(OpInfoDrill::kCycle);
    v.dwell = info.get(OpInfoDrill::kDwell);
    v.peck = info.get(OpInfoDrill::kPeckDepth);
    v.retract = info.get(OpInfoDrill::kPeckRetract);
  } else if (machine == 1 && info.get(OpInfoCommon::kKind) == 3) {
    v.drilling = true;
    v.cycle = info.get(OpInfoLathe::kDrillCycle);
    v.dwell = info.get(OpInfoLathe::kDwell);
  }
  return v;
}

PostDrillState& DrillState() {
  static PostDrillState s;
  return s;
}
void ResetDrillCycleState() { DrillState() = PostDrillState{}; }

std::shared_ptr<DrillingCycle> FindDrillingCycle(int32_t type, const PostOpInstance& op) {
  if (!IsDrillingOp(op.op)) return nullptr;
  return FindDrillCycleOfType(type, IsPostableLatheOp(op.op));
}

std::shared_ptr<DrillingCycle> FindOwnDrillingCycle(const PostOpInstance& op) {
  return op.op > 0 ? GetOpDrillCycle(op.op) : nullptr;
}

std::string ParameterLabel(const DrillingCycle* cycle, const std::string& fieldName) {
  if (!cycle) return {};
  for (const CycleParameter& p : cycle->parameters)
    if (p.fieldName == fieldName) return p.label;
  return {};
}

void ReportPostProblem(const std::string& message) {
  if (!IsScript()) ThrowPostException(message);
  std::string& pending = PostFiles().lineBuffer;
  const std::string aside = pending;
  EmitLine("*** " + message + " ***\n");
  pending = aside;
}

bool UsesStepperDrilling() { return SteppingDrillsInForce(); }

int16_t PeckCount(double depth, double peckDepth) {
  const double q = std::floor(std::fabs(depth / peckDepth));
  // A zero peck depth gives an infinite quotient, which converts to the integer minimum (low
  // 16 bits 0); so does anything beyond 32 bits.
  const int32_t whole = std::isfinite(q) && q < 2147483648.0 ? static_cast<int32_t>(q)
                                                              : std::numeric_limits<int32_t>::min();
  return static_cast<int16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
}

double LevelAxisValue(double level) {
  // Measured along the depth axis from the machine at the current move's end, whose tool tip
  // stands at its feature's end in the operation's terms.
  const int32_t state = EndState();
  const double here = MakeAxisVal(DepthAxis(), state).value;
  return here + (level - GetStepState(state).feat.feature.end().z);
}

void RegisterDrillCycleBuiltins() {
  struct CommandRow {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const CommandRow kCommands[] = {
      {3, &C_DrillCycleCodeOfType<12>}, {14, &C_DrillCycleCancel},          {19, &C_DrillCycleCodeOfType<-1>},
      {20, &C_DrillCycleCodeOfType<0>}, {28, &C_DrillCycleCodeOfType<4>},   {29, &C_DrillCycleCodeOfType<5>},
      {45, &C_DrillCycleCodeOfType<2>}, {58, &C_DrillFromClearancePlane},   {59, &C_DrillCycleCode},
      {60, &C_DrillDepth},              {61, &C_DrillRLevel},               {62, &C_DrillDwell},
      {63, &C_DrillPeck},               {64, &C_DrillRetract},
  };
  for (const CommandRow& r : kCommands) SetCommandBuiltin(r.id, r.fn);
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const NumberRow kNumbers[] = {
      {57, &N_HoleDepth},           {121, &N_HoleDepthThird},     {122, &N_HoleDepthTwoThirds},
      {406, &N_HoleRLevel},         {127, &N_PeckCount},          {138, &N_FirstPeckLevel},
      {436, &N_SurfaceDistance},    {437, &N_ClearanceDistance},  {438, &N_DrillCPToSurfDistance},
      {kDwellNumber, &N_DwellSeconds},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);
}
