#include "post/builtins/orientation_numbers.h"

#include <cmath>
#include <string>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/tree/rot_solutions.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/op_frames.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/work_offsets.h"
#include "post/run/program_setup.h"
#include "pathdata/steppers/stepper_events.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr double kTiny = 1e-15;

TPt3d Scaled(const TPt3d& a, double s) { return a * s; }
// The angle from u to v about w (the machine's solver takes the axis first).
double AngleAbout(const TPt3d& u, const TPt3d& v, const TPt3d& w) { return SignedAngleAbout(w, u, v); }
double Comp(const TPt3d& a, int32_t k) { return k == 0 ? a.x : k == 1 ? a.y : a.z; }
TPt3d Unit(int32_t k) { return {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0}; }
TPt3d Column(const trMatrix& m, int32_t k) { return {m.m[0][k], m.m[1][k], m.m[2][k]}; }

// The rotation of the operation's frame in the part frame at the current move's end.
trMatrix GetOpCoordinateMatrix() {
  const auto& def = PostFormPtr();
  const bool fromStart = def && def->formInfo.eulerWorkplaneFromOpStart;
  const AxisStateRecord& r = GetStepState(GetCurStepStateID(false, true));
  trMatrix m = FrameTransform(r, "PostEngine.ROTATED.OP", fromStart ? "PostEngine.STRAIGHT.PART" : "PostEngine.ROTATED.PART",
                              r.axisValues);
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0;
  return m;
}

template <int32_t K>
void N_EulerAngle() {
  const auto& def = PostFormPtr();
  const int32_t i1 = def ? def->workplaneInfo.eulerAxisIndex1 : 0;
  const int32_t i2 = def ? def->workplaneInfo.eulerAxisIndex2 : 0;
  const int32_t i3 = def ? def->workplaneInfo.eulerAxisIndex3 : 0;
  const TPt3d a = EulerAngles(GetOpCoordinateMatrix(), i1, i2, i3);
  PushNumericConstant(Comp(a, K));
}

// The work piece's rotary axis of an operation at a state, in output terms; false without one.
bool WPRotaryOutputValue(const OpInstID& op, int32_t state, AxisVal& out) {
  const int32_t slot = OpSpindleAxis(op);
  if (slot < 0 || !PostInterpolationSet().CheckRotary(slot, state)) return false;
  out = RotaryValueAt(slot, state);
  out.ToOutputTerms();
  return true;
}
void DeliverConverted(AxisVal v) {
  bNumberConversionsDone = true;
  PushAxisValResult(v);
}
void N_WPRotaryAngle() {
  const OpInstID op = GetPostCurOp();
  AxisVal v;
  if (WPRotaryOutputValue(op, GetOpContextStep(op), v)) v.value = AngleIn360(v.value);
  DeliverConverted(v);
}
void N_WPRotaryAngleInRange() {
  const PostOpInstance& g = CurGlobalOp();
  AxisVal v;
  if (WPRotaryOutputValue(OpInstID{g.op, g.inst}, GetOpStepCode(g), v)) v.value = AngleInRange(v.value, PostRun().angleLimit);
  DeliverConverted(v);
}

// Which column an axis literal selects ("X" or "H", "Y" or "V", anything else D) and which
// component ("H", "V", "D"; anything else none).
int32_t ColumnOf(const std::string& axis) {
  if (axis == "X" || axis == "H") return 0;
  if (axis == "Y" || axis == "V") return 1;
  return 2;
}
int32_t ComponentOf(const std::string& c) { return c == "H" ? 0 : c == "V" ? 1 : c == "D" ? 2 : -1; }
void N_OpAxisComponent() {
  const std::string axis = GetRequiredLiteralUpper();
  const std::string component = GetRequiredLiteralUpper();
  if (!PostOpActive) {
    PushNumericConstant(0.0);
    return;
  }
  AxisStateContext c;
  c.op = OpInstID{CurGlobalOp().op, CurGlobalOp().inst};
  trMatrix m;
  PostOpCSMatrix(m, c);
  const int32_t k = ComponentOf(component);
  PushNumericConstant(k < 0 ? 0.0 : Comp(Column(m, ColumnOf(axis)), k));
}

OpInstID WhichOp() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }
template <int32_t K>
void N_OpCSOrigin() {
  const trMatrix* m = GetCSMatrix(GetOpCS(CurWhichOp().op));
  PushNumericConstant((m ? m->m[K][3] : 0.0) * PostRun().unitFactor);
}
template <int32_t K>
void N_WorkFixtureShift() {
  PushNumericConstant(GetCSOffsetComponent(WhichOp(), K) * PostRun().unitFactor);
}
template <int32_t K>
void N_OpStartOrigin() {
  const AxisStateRecord& r = GetStepState(GetOpContextStep(WhichOp()));
  const TPt3d p = FrameOffset(r, "PostEngine.OPSTART.OP", "PostEngine.STRAIGHT.PART", r.axisValues);
  PushNumericConstant(Comp(p, K) * PostRun().unitFactor);
}
void N_RotateUserMatrix() { DeprecatedBuiltin("RotateUserMatrix#"); }

}  // namespace

TPt3d EulerAngles(const trMatrix& m, int32_t i1, int32_t i2, int32_t i3) {
  const TPt3d e1 = Unit(i1), e2 = Unit(i2);
  const TPt3d m2 = Column(m, i2), m3 = Column(m, i3);
  TPt3d n = Cross(m3, e1);
  const double len = Length(n);
  if (len <= kTiny) {
    n = e2;
  } else {
    n = Scaled(n, 1.0 / len);
    if (Comp(n, i2) < -2.6e-7) n = Scaled(n, -1.0);
  }
  const double a1 = AngleAbout(e2, n, e1);
  const TPt3d x = i1 == i3 ? e1 : i1 == (i3 + 1) % 3 ? Cross(e1, n) : Cross(n, e1);
  const double a2 = AngleAbout(x, m3, n);
  const double a3 = AngleAbout(n, m2, m3);
  return {a1, a2, a3};
}

double AngleIn360(double degrees) {
  while (degrees >= 360.0) degrees -= 360.0;
  while (degrees < 0.0) degrees += 360.0;
  return degrees;
}

double AngleInRange(double degrees, double limit) {
  while (degrees > limit) degrees -= 360.0;
  while (degrees < -limit) degrees += 360.0;
  return degrees;
}

void RegisterOrientationNumberBuiltins() {
  struct Row {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const Row kRows[] = {
      {458, &N_EulerAngle<0>},       {459, &N_EulerAngle<1>},       {460, &N_EulerAngle<2>},
      {267, &N_WPRotaryAngle},       {341, &N_WPRotaryAngleInRange}, {484, &N_OpAxisComponent},
      {272, &N_OpCSOrigin<0>},       {273, &N_OpCSOrigin<1>},       {274, &N_OpCSOrigin<2>},
      {238, &N_WorkFixtureShift<0>}, {239, &N_WorkFixtureShift<1>}, {240, &N_WorkFixtureShift<2>},
      {321, &N_OpStartOrigin<0>},    {322, &N_OpStartOrigin<1>},    {323, &N_OpStartOrigin<2>},
      {401, &N_RotateUserMatrix},    {402, &N_RotateUserMatrix},    {403, &N_RotateUserMatrix},
  };
  for (const Row& r : kRows) SetNumberBuiltin(r.id, r.fn);
}
