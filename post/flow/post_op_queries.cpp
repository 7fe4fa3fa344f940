/*
 * Answers the built-ins' questions about an operation from its post record, its lathe record, the
 * current stepper state and the post's settings. Inside the feature loops the speed, length offset
 * and sub-position queries switch to running values, so the same call can give another result
 * there. The Z source, the sub-positions and the spindle reversal are statics handed out by
 * reference: callers change them in place and later queries follow. ResetPostOpQueries restores
 * the Z source and the sub-positions for a new run.
 */
#include "post/flow/post_op_queries.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/path_tables.h"
#include "post/definition/post_tables.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/sequence_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_tool_list.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"

namespace {

OpInstID Id(const PostOpInstance& op) { return OpInstID{op.op, op.inst}; }
bool InFeatureLoop() { return PostLoopKind == 6 || PostLoopKind == 7; }

}  // namespace

int32_t GetPostOpTG() {
  if (!PostOpActive) return 1;
  const int32_t tg = GetPostOpRecord(Id(CurWhichOp())).turretGroup;  // a packed record: copied
  return std::max<int32_t>(1, tg);
}

int32_t GetPostOpWP(const OpInstID& op) {
  if (!PostOpActive) return 1;
  // Copied into a local first, since std::max takes its arguments by reference and the record is
  // packed.
  const int32_t wp = GetPostOpRecord(op).workpiece;
  return std::max<int32_t>(1, wp);
}

int32_t GetOpTGOrFlow(const OpInstID& op) {
  const int32_t tg = GetOpToolTG(op.op);
  return tg > 0 ? tg : PostCurrentFlow();
}

int32_t GetCurOpTool() {
  if (!PostOpActive) ThrowPostException("Invalid use of a tool command before the operation loop.");
  return GetPostOpTool(Id(CurWhichOp()));
}

std::string GetLiteralUpper() { return GetRequiredLiteralUpper(); }

SpindleReversal& SpindleDirectionReversal() {
  static SpindleReversal r;
  return r;
}

int32_t OpSpindleDirCode(const OpInstID& op) {
  const int32_t dir = GetPostOpRecord(op).spindleDir;
  const bool lathe = IsPostableLatheOp(op.op);
  const bool swap = lathe ? SpindleDirectionReversal().lathe : SpindleDirectionReversal().mill;
  // Only 0 and 1 swap; 2, a stopped spindle, passes through, and GetOpSpindleSpeed relies on that.
  if (swap && (dir == 0 || dir == 1)) return 1 - dir;
  return dir;
}

// A maximum of 0 or less means no upper limit, and the maximum is tested before the minimum. With
// limits 50 and 6000, 8000 gives 6000 and 0 gives 50, so a stopped spindle has to be sorted out
// before the call.
double ClampRPM(double x) {
  const double max = PostRun().maxSpindleSpeed;
  const double min = CodeState().MinSpindleSpeed;
  if (max > 0 && x > max) return max;
  if (x < min) return min;
  return x;
}

double GetOpRPMNow(const OpInstID& op) {
  const trPostOperation& r = GetPostOpRecord(op);
  return InFeatureLoop() ? r.rpm : r.rpm2;
}

double GetOpTurnRPM(const OpInstID& op) {
  const trLatheOperation& l = GetPostLatheOp(op);
  return InFeatureLoop() ? l.spindleSpeed : l.spindleSpeedCopy;
}

double GetOpTurnSurfaceSpeed(const OpInstID& op) {
  const trLatheOperation& l = GetPostLatheOp(op);
  return InFeatureLoop() ? l.spindleSpeedB : l.spindleSpeedBCopy;
}

bool OpUsesCylInterpForPost(const OpInstID& op) {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def && def->formInfo.supportCylindricalUnwrap && OpUsesCylInterp(op.op);
}

bool OpUsesPolarInterpForPost(const OpInstID& op) {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def && def->formInfo.supportPolarMilling && OpUsesPolarInterp(op.op);
}

// Depth repeats inside a long-hand pattern or rotary repeat are written out too, so the one
// long-hand rule answers here, not the depth switch alone.
bool HasDepthRepeatsToPost(const OpInstID& op) { return !DepthRepeatsLongHand() && GetOpNumCuts(op.op) > 1; }

// One rotary repeat is enough here, whereas depth and origin repeats need a count above 1.
bool HasRotaryRepeatsToPost(const OpInstID& op) {
  const int16_t count = GetPostOpRecord(op).rotaryRepeats;
  // A drilling cycle keeps its rotary repeats under the rotary switch (unless drilled
  // stepper-style): the long-hand rule decides, not the bare switch.
  return count >= 1 && !RotaryRepeatsLongHand();
}

bool HasOriginRepeatsToPost(const OpInstID& op) {
  const int16_t n = op.op;
  if (n <= 0 || OpPathHasIJK(CurWhichOp().op) || !IsMillOp(n)) return false;
  return StoredPathExists(14, GetOpDataIndex(n)) && ReplaySvc::GetOpOriginCount(n) > 1;
}

int32_t GetCurTLOffset() {
  // PostProgItr::Capture fills flowWord from the flow's TLOffset at that step.
  if (InFeatureLoop()) return GetStepState(GetCurStepStateID(false, true)).flowWord;
  const int32_t offset = GetPostOpRecord(Id(CurWhichOp())).tlOffset;
  return offset;
}

bool OnlyToolAxisMoves() {
  const int32_t i = GetOpToolAxisIndex(Id(CurGlobalOp()));
  const int32_t s = GetCurStepStateID(false, true);
  auto value = [&](int32_t k) {
    AxisVal v = LinearValueAtIfPresent(k, s);
    // The tolerance applies to the output value, so the conversion has to come before the
    // comparison.
    v.ToOutputTerms();
    return std::fabs(v.value) <= 0.00005 ? 0.0 : v.value;
  };
  // The modulo picks the two other axes: for tool axis 2 they are 0 and 1.
  return value(i) != 0.0 && value((i + 1) % 3) == 0.0 && value((i + 2) % 3) == 0.0;
}

int32_t GetOpSpindleSpeed(const OpInstID& op) {
  // Has to precede the clamp, which would lift a stopped spindle to the minimum speed.
  if (OpSpindleDirCode(op) == 2) return 0;
  if (IsPostableLatheOp(op.op)) {
    if (OpUsesCSS(op.op)) {
      // Metres a minute to feet (0.3048 a foot) or back, from the value as the record holds it,
      // then to the nearest whole number: 152.4 metres is 500 feet, never 498 or 499.
      const double k = PostRun().unitFactor;
      double surface = GetOpTurnSurfaceSpeed(op);
      if (k != 1.0) surface = k < 1.0 ? surface / 0.3048 : surface * 0.3048;
      // A NaN would pass through the rounding and the clamp, and casting it to an integer is
      // undefined. For finite values the clamp keeps the cast within range.
      if (!std::isfinite(surface)) return 0;
      return static_cast<int32_t>(std::clamp(std::round(surface), -2147483648.0, 2147483647.0));
    }
    // The fraction is dropped, not rounded, before the clamp: 1500.9 becomes 1500. The outer cast
    // drops any fraction a limit brings in.
    return static_cast<int32_t>(ClampRPM(static_cast<int32_t>(GetOpTurnRPM(op))));
  }
  return static_cast<int32_t>(ClampRPM(static_cast<int32_t>(GetOpRPMNow(op))));
}

// The side matters only for style 1: kind 1 with side 2 gives 4 under style 1 but 5 under style 2.
// Kind 2 gives 7 whatever the other two are.
int32_t TurnCycleCode(int32_t latheKind, int32_t side, int32_t style) {
  if (latheKind == 2) return 7;
  if (latheKind != 1) return 0;
  switch (style) {
    case 1: return side == 0 || side == 1 ? 3 : side == 2 || side == 3 ? 4 : 0;
    case 2: return 5;
    case 3: return 6;
    default: return 0;
  }
}

int32_t GetOpTurnCycleCode(const OpInstID& op) {
  if (!IsPostableLatheOp(op.op) || IsLUtilityOp(op.op) || IsDrillForPost(op.op)) return 0;
  trOpInfo info;
  if (!ActiveOpInfo(op.op, info)) return 0;
  const trLatheOperation& l = GetPostLatheOp(op);
  // The record's stationKind is passed as the side and its spindleKind as the cycle style.
  return TurnCycleCode(info.kind(), l.stationKind, l.spindleKind);
}

int32_t GetTurnCycleCode() { return GetOpTurnCycleCode(Id(CurWhichOp())); }

PostOpZSource& PostOpZValueSource() {
  static PostOpZSource source;
  return source;
}

double& PostSubPosition() {
  static double value = 0.0;
  return value;
}

double& PostWrittenSubPosition() {
  static double value = 0.0;
  return value;
}

// The statics outlive a run, so without this call the next run would start with the last one's Z
// source and sub-positions.
void ResetPostOpQueries() {
  PostOpZValueSource() = PostOpZSource{};
  PostSubPosition() = 0.0;
  PostWrittenSubPosition() = 0.0;
}

// The shift applies only to the part-zero value: with recorded cleared and shiftOn set, Z 10 and
// shift 2.5 give 12.5. A recorded Z is returned unshifted.
double GetPostOpZValue(const OpInstID& op) {
  const PostOpZSource& z = PostOpZValueSource();
  if (z.recorded) return GetPostOpRecord(op).infoZ;
  return GetOpPartZeroZ(op.op) + (z.shiftOn ? z.shift : 0.0);
}

bool IsOpPairRecorded(const OpInstID& op, const OpInstID& other) {
  return other.op <= 0 || PostOpDone || HasPostEventPair(op, other);
}

double GetCurToolSubPos() {
  const int32_t tool = GetPostOpTool(Id(CurWhichOp()));
  if (tool <= 0 || !ToolUsesSubPos(tool)) return 0.0;
  return InFeatureLoop() ? PostSubPosition() : GetToolSubPos(tool);
}

std::array<double, 3> GetCurToolTCShift() {
  const int32_t tool = GetCurOpTool();
  const QVTools::QV_MarskTool* t = tool > 0 ? QVTools::GetTool(tool) : nullptr;
  if (!t) return {0, 0, 0};
  double shift[3] = {0, 0, 0};
  t->GetTCShift(shift, true);
  TPt3d v{shift[0], shift[1], shift[2]};
  // The work piece's matrix is applied before the turret group's; swapping the two would in
  // general change the result.
  TransformNorm(v, *GetWPToWorldMatrix(1));
  TransformNorm(v, *GetTGToWorldMatrix(GetOpToolTG(CurWhichOp().op)));
  return {v.x, v.y, v.z};
}

double GetCurToolTCShiftAt(int32_t i) {
  // The shift is computed before the index is checked, so outside the operation loop even an index
  // out of range raises the post error. Inside it, such an index gives 0.
  const std::array<double, 3> v = GetCurToolTCShift();
  return i >= 0 && i <= 2 ? v[size_t(i)] : 0.0;
}
