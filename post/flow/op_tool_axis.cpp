/*
 * Finds the direction of an operation's tool axis and derives from it the machining plane, the
 * axis index and the radial, along-Z and angled tests. The part-side directions come from step
 * states, which stand for the current and the previous global operation; the machine-side ones
 * come from the operation's own rotation. The machining plane is worked out once and cached, so
 * ResetMachiningPlaneCache must run whenever the operation or its state has changed. Planes 1, 2
 * and 3 belong to the axes Z, Y and X, with indexes 2, 1 and 0.
 */
#include "post/flow/op_tool_axis.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/interop/link_params.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/frame_queries.h"
#include "post/output/op_frames.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "geometry/coord_systems.h"
#include "tools/classes/tool_store.h"
#include "post/run/post_mode_queries.h"

namespace PE = Korvanex::PostEngine;

namespace {

// For a unit vector this is a deviation of about 1.5e-5 degrees.
constexpr double kAxisTol = 2.6e-7;

struct PlaneCache {
  bool valid = false;
  MachiningPlane record;
};
PlaneCache& Cache() {
  static PlaneCache c;
  return c;
}

bool Same(const OpInstID& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool LegacyXZRule() { return UseOldMillXZPlane(); }
bool PartTurns() { return PostRun().lathePart; }

MachiningPlane ComputeMachiningPlane() {
  // The answer when no plane can be found: plane 1, but marked undetermined. Code that reads only
  // the plane number cannot tell it from a real plane 1.
  const MachiningPlane none{1, 1, 0};
  const int32_t s = GetStepStateForOp(GetPostCurOp());
  const AxisStateRecord& r = GetStepState(s);
  if (r.axisValues.empty()) return none;
  const int16_t op = r.op.op;
  if (!LegacyXZRule() && op > 0 && IsLUtilityOp(op)) {
    const int16_t tool = GetOpTool(op);
    // A utility operation without a usable tool has no axis to judge by, so it takes the plane in
    // force.
    if (tool <= 0 || QVTools::GetToolClass(tool) == 0) return {GetCurrentPlane(), 0, 0};
  }
  if (op <= 0 || GetOpMachineType(op) == 1) return {2, 0, 0};
  // Tool axes carried by the path can change along it, so no single plane describes the operation.
  if (OpPathHasIJK(op)) return none;
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(2, s)) return none;
  const auto z = set.GetLinear(2);
  const MachTree::NodePtr frame = z ? z->OriginNode(r) : nullptr;
  const MachTree::NodePtr part = FindPostNode(PostKinematicTree(), "PostEngine.ROTATED.PART", StateContextOf(r));
  if (!frame || !part) return none;
  // The axis values must be set before the transform is asked for, so that it describes this
  // state's machine position.
  SetAxisVals(r.axisValues);
  trMatrix m;
  MachTree::GetNodeTransform(*part, *frame, m);
  // The first coordinate system of the instance counts; an empty list falls back to number 0.
  const std::vector<int16_t> cs = GetOpInstanceCSList(r.op);
  const trMatrix* c = GetCSMatrix(cs.empty() ? int16_t(0) : cs.front());
  // The Z column of m × c.
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = m.m[i][0] * c->m[0][2] + m.m[i][1] * c->m[1][2] + m.m[i][2] * c->m[2][2];
  int32_t axis = -1;
  for (int32_t i = 0; i < 3 && axis < 0; ++i) {
    const double a = v[(i + 1) % 3], b = v[(i + 2) % 3];
    // The axis matches when the other two components nearly vanish, together under 1e-5 in length.
    // (0, 1, 0) fails for i = 0 and matches for i = 1, giving plane 2; (0, 0.6, 0.8) matches none
    // and stays undetermined.
    if (a * a + b * b < 1e-10) axis = i;
  }
  if (axis < 0) return none;
  const int32_t plane = axis == 0 ? 3 : axis == 1 ? 2 : 1;
  // The old rule reverses the sign for mill operations in plane 2: a Y component of -1 is normally
  // negative but counts as positive there.
  const bool negative = (plane == 2 && IsMillOp(op) && LegacyXZRule()) ? v[axis] > 0 : v[axis] <= 0;
  return {plane, 0, negative ? 1 : 0};
}

// The state whose tool axis stands for op, or -1.
int32_t ToolAxisState(const OpInstID& op) {
  if (!PostOpActive) return -1;
  // The current operation is tested first, so state 27 is used when it is also the previous one.
  if (Same(op, CurGlobalOp())) return 27;
  if (Same(op, PrevGlobalOp())) return 11;
  return -1;
}

}  // namespace

TPt3d GetOpToolAxis(const OpInstID& op) {
  const int32_t s = ToolAxisState(op);
  // An operation without a state gets plain +Z, which callers cannot tell from a measured axis.
  if (s < 0) return {0, 0, 1};
  return ToolAxisIn(s, LinearOutputAt(2, s)->origin);
}

TPt3d GetOpToolAxisInPart(const OpInstID& op) {
  const int32_t s = ToolAxisState(op);
  if (s < 0) return {0, 0, 1};
  return ToolAxisInPart(s);
}

// Returns the flag itself, so a caller can set it, and it stays set until changed back. While it
// is true both radial tests answer false, and IsMachToolAxisAngled then counts a perpendicular
// axis as angled.
bool& RadialToolAxisTestOff() {
  static bool off = false;
  return off;
}

bool IsToolAxisRadial(const OpInstID& op) {
  if (RadialToolAxisTestOff() || !PartTurns() || IsPostableLatheOp(op.op)) return false;
  // Radial means perpendicular to the part's Z axis, in whichever direction around it.
  return std::fabs(GetOpToolAxisInPart(op).z) <= kAxisTol;
}

bool IsToolAxisPlusZ(const OpInstID& op) {
  if (IsPostableLatheOp(op.op)) return true;
  const TPt3d t = GetOpToolAxisInPart(op);
  // The sign counts: an axis along -Z fails.
  return std::fabs(t.x) <= kAxisTol && std::fabs(t.y) <= kAxisTol && t.z > 0;
}

// Index 2 is also the fallback for a tilted axis: (0.7, 0, 0.7) is neither X nor Y and gives 2.
int32_t GetOpToolAxisIndex(const OpInstID& op) {
  if (PartTurns()) {
    if (IsPostableLatheOp(op.op)) return 2;
    if (IsToolAxisRadial(op)) return 0;
  }
  const TPt3d v = GetOpToolAxis(op);
  if (std::fabs(v.z) <= kAxisTol && std::fabs(v.y) <= kAxisTol) return 0;
  if (std::fabs(v.z) <= kAxisTol && std::fabs(v.x) <= kAxisTol) return 1;
  return 2;
}

// Turns the Z direction by the operation's rotation and asks no step state, so it is not tied to
// the current or previous operation.
TPt3d GetOpMachToolAxis(const OpInstID& op) {
  MachRot rot;
  StepSvc::GetOpMachRot(op, rot);
  LatheToolFrame frame(rot);
  TPt3d axis{0, 0, 1};
  return TransformNorm(axis, frame.ToolMatrix());
}

bool IsMachToolAxisRadial(const OpInstID& op) {
  if (RadialToolAxisTestOff() || !PartTurns() || IsPostableLatheOp(op.op)) return false;
  return std::fabs(GetOpMachToolAxis(op).z) <= kAxisTol;
}

bool IsMachToolAxisAlongZ(const OpInstID& op) {
  if (!PartTurns() || IsPostableLatheOp(op.op)) return false;
  const TPt3d t = GetOpMachToolAxis(op);
  return std::fabs(t.x) <= kAxisTol && t.z > 0;
}

bool IsMachToolAxisAngled(const OpInstID& op) {
  if (!PartTurns() || IsPostableLatheOp(op.op)) return false;
  return !IsMachToolAxisAlongZ(op) && !IsMachToolAxisRadial(op);
}

double GetOpToolTiltAngle(const OpInstID& op, int32_t axis) {
  if (axis != 1 || IsPostableLatheOp(op.op)) return 0.0;
  if (GetPostOpRecord(op).tool > 0) {
    const TPt3d t = GetOpToolAxisInPart(op);
    // Measured from Z towards X: equal positive x and z give 45 degrees, and z = 0 with positive x
    // gives 90. Without a tool in the record the angle is read from the rotation below.
    return std::atan2(t.x, t.z) * 180.0 / M_PI;
  }
  MachRot rot;
  StepSvc::GetOpMachRot(op, rot);
  return rot.angles[1].y;
}

// An undetermined result is cached like any other. The reference points into the cache, so its
// content changes with the next reset.
const MachiningPlane& CurrentMachiningPlane() {
  PlaneCache& c = Cache();
  if (!c.valid) {
    c.record = ComputeMachiningPlane();
    c.valid = true;
  }
  return c.record;
}
void ResetMachiningPlaneCache() { Cache() = PlaneCache{}; }
int32_t GetMachiningPlane() { return CurrentMachiningPlane().plane; }
bool IsMachiningPlaneKnown() { return CurrentMachiningPlane().undetermined == 0; }
bool IsMachiningPlanePositive() { return CurrentMachiningPlane().negative == 0; }

int32_t GetCurrentPlane() {
  const int32_t p = CodeState().CurrentPlane;
  // 0 means no plane has been set; the default is then 2 for a lathe part and 1 otherwise.
  if (p != 0) return p;
  return PartTurns() ? 2 : 1;
}
int32_t GetPlaneForPost() {
  if (PostOpActive) return GetMachiningPlane();
  return PartTurns() ? 2 : 1;
}
int32_t GetCurrentPlaneAxis() {
  switch (CodeState().CurrentPlane) {
    case 2: return 1;
    case 3: return 0;
    // Takes plane 1 and every value without a case of its own, 0 included.
    default: return 2;
  }
}
bool IsOpInCurrentPlane() {
  if (IsPostableLatheOp(CurGlobalOp().op)) return true;
  // The second test is needed because an undetermined plane reads as 1 and would otherwise match a
  // current plane of 1.
  return GetMachiningPlane() == CodeState().CurrentPlane && IsMachiningPlaneKnown();
}

bool OpHasCRCForPost() {
  const int16_t op = CurGlobalOp().op;
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  trOpInfo info;
  if (GetOpInfo(&info, op)->get(OpInfoCommon::kCutterComp) == 0) return false;
  // Compensation needs a definite plane, so an operation with an undetermined one answers false
  // even when its record asks for it.
  return GetOpToolSide(op) != 2 && IsMachiningPlaneKnown();
}
