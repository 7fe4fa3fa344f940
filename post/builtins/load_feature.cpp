#include "post/builtins/load_feature.h"

#include <memory>
#include <string>

#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/destinations.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/frame_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/state_hooks.h"

namespace {

constexpr int32_t kPointState = 20;
constexpr int32_t kPrevPointState = 19;

TPt3d Rotate(const trMatrix& m, double x, double y, double z) {
  return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z, m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z,
          m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z};
}

// A value in output form (offset, units, sign and diameter applied) back to the machine's terms.
double InternalValue(const std::shared_ptr<CPostAxisOutputInfo>& axis, double v) {
  AxisVal a(v, axis);
  for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale})
    AxisValFlags::Assign(a.provenance.flags.applied, bit, true);
  return a.ToInternal().value;
}

void SetNamedValue(MachTree::NamedAxisVals& values, const std::string& name, double v) {
  for (auto& n : values)
    if (n.name == name) {
      n.value = v;
      return;
    }
  values.push_back({name, v});
}

// The slot's output at the source state takes the coordinate as the point state's axis value.
void LoadSlot(int32_t slot, double coordinate, MachTree::NamedAxisVals& values) {
  const CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.HasLinear(slot)) return;
  const auto axis = set.GetLinear(slot);
  if (!axis || !axis->axisNode) return;
  SetNamedValue(values, axis->axisNode->name(), InternalValue(axis, coordinate));
}

void LoadPosition(double x, double y, double z) {
  // The step loops that stand on the previous operation's step keep their own point.
  if (PostLoopKind == 1 || PostLoopKind == 3) return;
  const int32_t source =
      (PostLoopKind == 6 || PostLoopKind == 7) ? 17 : GetOpStepCode(BuiltinState().iWhichOp.first);
  InPointLoop = true;
  ResetStepState(kPrevPointState);
  CopyStepState(source, kPointState);
  // The tree stands at the source state, and the interpolation set is the one of that state.
  const AxisStateRecord& from = GetStepState(source);
  SetAxisVals(from.axisValues);
  const InterpSetInfo ids = MakeInterpSetIDs(PostInterpolationSet().Axes());
  if (!InterpSetIDsEqual(ids, from.interp)) ApplyStateInterpSet(from);
  const bool lathe = IsPostableLatheOp(GetPostCurOp().op);
  const trMatrix m = lathe ? RotatedOpToZOrigin(source) : OpStartToZOrigin(source);
  const TPt3d p = Rotate(m, x, y, z);
  MachTree::NamedAxisVals values = from.axisValues;
  LoadSlot(0, p.x, values);
  if (!lathe) LoadSlot(1, p.y, values);
  LoadSlot(2, lathe ? p.y : p.z, values);
  SetStepStateAxisValues(kPointState, std::move(values));
}

bool TwoCoordinateLoad() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def && def->wasPSTUPgrade && IsPostableLatheOp(GetPostCurOp().op);
}

void C_LoadFeat() { OpenLoadFeatExpression(); }

}  // namespace

MathVal LoadFeatOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const double x = operands.size() > 0 ? operands[0].value : 0.0;
  const double y = operands.size() > 1 ? operands[1].value : 0.0;
  const double z = !twoCoordinates_ && operands.size() > 2 ? operands[2].value : 0.0;
  LoadPosition(x, y, z);
  return MathVal{};
}

void OpenLoadFeatExpression() {
  OpenMathStack(NullOutputDestination{});
  GetCurMathStack(GetCurFrame())->PushItem(std::make_shared<LoadFeatOperator>(TwoCoordinateLoad()));
}

void RegisterLoadFeatBuiltins() {
  SetCommandBuiltin(401, &C_LoadFeat);
  SetNumberBuiltin(208, &C_LoadFeat);
}
