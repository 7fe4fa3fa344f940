#include "post/builtins/crc_words.h"

#include <climits>
#include <cmath>
#include <string>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_state.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/op_paths.h"
#include "post/flow/arc_words.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_state_searches.h"
#include "post/flow/post_step_states.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "tools/keys/tool_info.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Same(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }

// An operation's own compensation setting: switched on, with the tool beside the path.
bool OpCrcOn(int16_t op) {
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  trOpInfo info;
  return GetOpInfo(&info, op)->get(OpInfoCommon::kCutterComp) != 0 && GetOpToolSide(op) != 2;
}

int32_t WorkingTool() {
  const PostOpInstance& w = CurWhichOp();
  if (w.op <= 0) return 0;
  const trPostOperation* r = FindPostOpRecord(OpInstID{w.op, w.inst});
  return r ? r->tool : 0;
}

bool B_CRCOn() { return WorkingOpCrcOn(); }
bool B_CRCLeft() { return WorkingOpCrcOn() && WorkingOpCrcSide() == 1; }
bool B_CRCRight() { return WorkingOpCrcOn() && WorkingOpCrcSide() == 2; }
bool B_CRCSide0() { return WorkingOpCrcSide() == 0; }
bool B_LatheToolNotType217() {
  const int32_t t = WorkingTool();
  return t > 0 && GetToolType(t) == 1 && GetLTlTypeChecked(t) != 217;
}
bool B_LatheToolType217() {
  const int32_t t = WorkingTool();
  return t > 0 && GetToolType(t) == 1 && GetLTlTypeChecked(t) == 217;
}

int32_t WorkingCrcOffset() {
  const int16_t op = CurWhichOp().op;
  return op > 0 ? GetOpCRCOffset(op) : 0;
}
void N_OpCRCOffset() { PushIntegerResult(WorkingCrcOffset()); }
void N_ToolRadiusAlt() { PushNumericConstant(WorkingToolRadius()); }
void N_ToolDiameterAlt() { PushNumericConstant(2.0 * WorkingToolRadius()); }

// The offset of the operation's start: the normal of its first move (state 28) on the tool's
// side, as long as the tool radius.
template <int Component>
void N_CompOffset() {
  double n[2] = {0.0, 0.0};
  TPt3d d;
  if (GetStepState(28).feat.feature.deriv_at(0.0, d) && (d.x != 0.0 || d.y != 0.0)) {
    n[0] = -d.y;
    n[1] = d.x;
    if (!B_CRCLeft()) n[0] = -n[0], n[1] = -n[1];
  }
  PushNumericConstant(n[Component] * WorkingToolRadius());
}

const std::string& OffsetLabel() {
  const auto& def = PostFormPtr();
  if (!def) ThrowPostException("No post definition loaded");
  return def->crc.offsetLabel;
}
// The offset number alone, in the format the offset label names.
void C_OutputCrcOffset() {
  if (!WorkingOpCrcOn()) return;
  Add(FormatIntByName(WorkingCrcOffset(), OffsetLabel()).c_str(), false);
}
// The label and the number when the number changed; inside a feature loop only while
// compensation is written on, and then also when the repeat switch asks for it every time.
void C_OutputCrcOffsetModal() {
  if (!WorkingOpCrcOn()) return;
  PostCodeState& s = CodeState();
  const int32_t n = WorkingCrcOffset();
  const bool changed = n != s.LastCrcOffset;
  if (PostLoopKind == 6 || PostLoopKind == 7) {
    if (s.CrcSide == 0 || !(changed || s.RepeatCrcOffsetWord)) return;
  } else if (!changed) {
    return;
  }
  OutputNamedInt(OffsetLabel(), n);
  s.LastCrcOffset = n;
}
// ---- Points beside the first and the last cutting move ----
// The working operation's first cutting move, or reading backwards its last; false without one.
bool CuttingMove(bool last, CFeature& out) {
  const int16_t op = CurWhichOp().op;
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  CPath path = OpenOpToolpath(op, false);
  const int32_t n = path.count();
  for (int32_t k = 0; k < n; ++k)
    if (path.get(last ? n - 1 - k : k, out) && IsCuttingStep(out)) return true;
  return false;
}
TPt3d PointAt(const TPt3d& from, double angleDeg, double distance) {
  const double a = angleDeg * kPi / 180.0;
  return TPt3d{from.x + distance * std::cos(a), from.y + distance * std::sin(a), from.z};
}
// The point at the tool radius beside a cutting move's start or end, on the compensation side
// (left with boolean 87), written as X and Y of the probe position. The radius is taken in part
// units, as the path is.
void WriteSidePoint(bool last) {
  CFeature move;
  if (!CuttingMove(last, move)) return;
  const double angle = last ? FeatureEndAngle(move) : FeatureStartAngle(move);
  const TPt3d at = last ? move.end() : move.start();
  const TPt3d p = PointAt(at, angle + (B_CRCLeft() ? 90.0 : -90.0), WorkingToolRadiusInPart());
  SetProbeStepPoint(p.x, p.y, p.z);
  OutputInterpAxis(0, 20, 1);
  OutputInterpAxis(1, 20, 1);
}
void C_OutputFirstMoveSidePoint() { WriteSidePoint(false); }
void C_OutputLastMoveSidePoint() { WriteSidePoint(true); }
// The point 0.05 past the last cutting move's end, written as X and Y of the stepped move's end.
void C_OutputPastLastMove() {
  CFeature move;
  if (!CuttingMove(true, move)) return;
  const TPt3d p = PointAt(move.end(), FeatureEndAngle(move), 0.05);
  SetProbeStepPoint(p.x, p.y, p.z);
  // The stepping flag makes the probe position the current move's end while the words are
  // written; it is cleared afterwards, also when a word raises a post error.
  struct SteppingScope {
    SteppingScope() { InPointLoop = true; }
    ~SteppingScope() { InPointLoop = false; }
  } stepping;
  const int32_t end = GetCurStepStateID(0);
  OutputInterpAxis(0, end, 1);
  OutputInterpAxis(1, end, 1);
}

void C_RepeatCrcOffsetOn() { CodeState().RepeatCrcOffsetWord = true; }
void C_RepeatCrcOffsetOff() { CodeState().RepeatCrcOffsetWord = false; }

}  // namespace

bool WorkingOpCrcOn() {
  const PostOpInstance& w = CurWhichOp();
  if (Same(w, CurGlobalOp()) || Same(w, PrevGlobalOp())) return OpCrcOn(w.op);
  ThrowPostException("Trying to call CRC command other than current or previous op");
}

int32_t WorkingOpCrcSide() {
  const int16_t op = CurWhichOp().op;
  if (!OpCrcOn(op)) return 0;
  const bool first = GetOpToolSide(op) == 0;
  return first != PostCRCReverse ? 1 : 2;
}

double WorkingToolRadius() { return WorkingToolRadiusInPart() * PostRun().unitFactor; }

double WorkingToolRadiusInPart() {
  const int32_t t = WorkingTool();
  if (t <= 0) return 0.0;
  double r = 0.0;
  switch (GetToolType(t)) {
    case 0: r = GetMTlRad(t); break;
    case 1: r = GetLTlTypeChecked(t) == 217 ? GetLTlSize(t) / 2.0 : GetLTlTipRad(t); break;
    default: break;
  }
  return r;
}

void RegisterCrcBuiltins() {
  SetBooleanBuiltin(29, &B_CRCOn);
  SetBooleanBuiltin(87, &B_CRCLeft);
  SetBooleanBuiltin(462, &B_CRCRight);
  SetBooleanBuiltin(463, &B_CRCSide0);
  SetBooleanBuiltin(396, &B_LatheToolNotType217);
  SetBooleanBuiltin(397, &B_LatheToolType217);
  SetNumberBuiltin(5, &N_OpCRCOffset);
  SetNumberBuiltin(351, &N_ToolRadiusAlt);
  SetNumberBuiltin(3, &N_ToolDiameterAlt);
  SetNumberBuiltin(63, &N_CompOffset<0>);
  SetNumberBuiltin(64, &N_CompOffset<1>);
  SetCommandBuiltin(347, &C_OutputCrcOffset);
  SetCommandBuiltin(381, &C_OutputCrcOffsetModal);
  SetCommandBuiltin(799, &C_RepeatCrcOffsetOn);
  SetCommandBuiltin(417, &C_OutputPastLastMove);
  SetCommandBuiltin(429, &C_OutputFirstMoveSidePoint);
  SetCommandBuiltin(430, &C_OutputLastMoveSidePoint);
  SetCommandBuiltin(800, &C_RepeatCrcOffsetOff);
}
