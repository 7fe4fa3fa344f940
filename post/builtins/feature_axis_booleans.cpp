#include "post/builtins/feature_axis_booleans.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "document/custom_fields.h"
#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/part_options.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/step_booleans.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/tool_keywords.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/plane_state.h"
#include "post/output/post_output.h"
#include "post/output/post_interp_set.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"

namespace {

// Coordinates that agree within the program's geometric tolerance count as equal.
constexpr double kGeomTol = 0.00005;

// Motion elements that move the tool (a DWELL stands still).
bool IsMotionType(int32_t t) { return IsMoveElemKind(t) && t != kFeatDwell; }

double Along(const TPt3d& p, int32_t i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

int32_t EndStateID() { return GetCurStepStateID(false, true); }

// ---- Geometry of the current move ----
bool B_FeatureZOnly() { return FeatureMoveClass(CurrentMoveFeature()) == kMoveClassZ; }
bool B_FeaturePlanar() { return FeatureMoveClass(CurrentMoveFeature()) == kMoveClassXY; }
bool B_FeatureXYZ() {
  const CFeature& f = CurrentMoveFeature();
  const int32_t t = f.type;
  const bool lineArcSpline3D = t == kFeatLine || t == kFeatCircle || t == kFeatSpline || t == kFeatLineABC ||
                               t == kFeatLineIJK || (t >= kFeatArc3D && t <= kFeatSpiralIJK);
  return lineArcSpline3D && FeatureMoveClass(f) == (kMoveClassXY | kMoveClassZ);
}
template <int32_t I>
bool B_SingleAxisMove() {
  const CFeature& f = CurrentMoveFeature();
  if (FeatureMoveClass(f) == 0 || !FeatureMovesAlong(f, I)) return false;
  return !FeatureMovesAlong(f, (I + 1) % 3) && !FeatureMovesAlong(f, (I + 2) % 3);
}

// The arc's sense seen in the written plane, against the reversal the output applies there.
bool B_ArcDirReversed() {
  const bool clockwise = CurrentMoveFeature().u.std_feat.feat_type.acircle.direction == 0;
  return clockwise != ArcReversed();
}
bool B_ArcDirNotReversed() { return !B_ArcDirReversed(); }

// ---- AXIS MOVE features ----
bool AtAxisMove() { return CurrentMoveFeature().type == kFeatAxisMove; }
// The AXIS MOVE of the current state names the machine axis of linear slot I (any state but
// the next step's end).
template <int32_t I>
bool B_AxisMoveOn() {
  const int32_t s = EndStateID();
  if (s == 18 || !AtAxisMove()) return false;
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckLinear(I, s) && AxisInvolved(GetStepState(s), set.GetLinear(I));
}
// The AXIS MOVE moves the slot's output away from where the machine stands.
template <int32_t I>
bool B_AxisMoveHasLinear() {
  if (!AtAxisMove()) return false;
  const int32_t s = EndStateID();
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckLinear(I, s) && OutputMoves(set.GetLinear(I), s, true);
}
template <int32_t I>
bool B_AxisMoveHasRotary() {
  if (!AtAxisMove()) return false;
  const int32_t s = EndStateID();
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckRotary(I, s) && OutputMoves(set.GetRotary(I), s, true);
}

// ---- The linear axes at the current move ----
// Linear slot I holds an axis at the current move's end and the move changes what that axis
// writes there: the test the grooving walk counts its features by. The depth slot answers false
// while the third axis is suppressed, since nothing of it would be written.
template <int32_t I>
bool B_LinearAxisTest() {
  if (I == 2 && SuppressZ()) return false;
  const int32_t s = EndStateID();
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckLinear(I, s) && OutputMoves(set.GetLinear(I), s, true);
}
// The AXIS MOVE names slot I's axis and moves it.
template <int32_t I>
bool B_AxisMoveAndValue() {
  return B_AxisMoveOn<I>() && B_LinearAxisTest<I>();
}

// ---- Axis values at states ----
// Linear slot i holds an axis at state s and its value there is 0.
bool LinearZeroAt(int32_t i, int32_t s) {
  if (!PostInterpolationSet().CheckLinear(i, s)) return false;
  return std::fabs(LinearValueAt(i, s).value) <= kGeomTol;
}
template <int32_t I>
bool B_AxisValueZero() {
  return LinearZeroAt(I, EndStateID());
}
template <int32_t I>
bool B_AxisZeroInState25() {
  return LinearZeroAt(I, 25);
}
template <int32_t I>
bool B_FirstHomeAxisIsMachineHome() {
  if (PostRun().currentFlow > 0 && GetStepState(15).op.op <= 0)
    ThrowPostException("Invalid op state in B_FirstHomeAxisIsMachineHome");
  return LinearZeroAt(I, 15);
}
// The depth slot's value in internal terms (no diameter, scale, units or offsets) is not 0.
bool B_AxisKind2NonZero() { return std::fabs(LinearValueAtIfPresent(2, EndStateID()).value) > kGeomTol; }

// An axis of that name (a machine axis or an output name such as "X" or "PLANEH") is in the
// interpolation set at the state.
bool InterpSetHasAxis(const std::string& name, int32_t s) {
  EnterStepStateNow(s);
  const CPostInterpolationSet& set = PostInterpolationSet();
  return set.GetByName(name) || set.GetByAxisName(name);
}
bool B_AxisHasValue() {
  const std::string name = GetRequiredLiteral();
  return InterpSetHasAxis(name, GetStepStateForOp(GetPostCurOp()));
}
bool B_PartInterpAxis() {
  const std::string name = GetRequiredLiteral();
  const int32_t s = EndStateID();
  if (InterpSetHasAxis(name, s)) return true;
  if (FindAxisOutputByNameAt(name, s))
    ThrowPostException("PartInterpAxis? was called for an axis that is not in the Interpolation Set (" + name + ").");
  ThrowPostException("PartInterpAxis? was called for an axis that was not found (" + name + ").");
}

// A dwell of the hole loop at the bottom of a hole: the loop operation dwells and the DWELL
// element carries the cutting-step code (attribute field 5: bits 4 and 8 set, 1 and 2 clear).
bool B_DwellInHoleLoop() {
  if (PostLoopKind != 7 || OpDrillValues(CurGlobalOp().op).dwell <= 0) return false;
  const CFeature& f = CurrentMoveFeature();
  return f.type == kFeatDwell && f.nibble(5) == 12;
}
// The loop operation's pass shift (from state 6 to state 7) runs along its depth axis alone.
bool B_PassShiftAlongDepth() {
  const PostOpInstance& op = CurGlobalOp();
  const int32_t depth = DepthAxisIndex(OpInstID{op.op, op.inst});
  for (int32_t i = 0; i < 3; ++i) {
    const double shift = LinearValueAtIfPresent(i, 7).value - LinearValueAtIfPresent(i, 6).value;
    if ((std::fabs(shift) > kGeomTol) != (i == depth)) return false;
  }
  return true;
}

// ---- Machine ----
bool B_ManyToolGroups() { return GetTGCount() > 1; }
bool B_ManyWorkpieces() { return GetWPCount() > 1; }

// ---- Operation data ----
int16_t WorkingOp() { return CurWhichOp().op; }
const trPostOperation* RecordOf(const PostOpInstance& op) {
  return op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
}

// The working operation's custom data field of that name: its bytes, or false when it has none.
bool CustomField(const std::string& name, std::string& bytes) {
  const int16_t op = WorkingOp();
  int32_t size = 0, offset = 0, flag = 0;
  if (op <= 0 || !GetOpCustomDataFieldSize(op, name.c_str(), &size, &offset, &flag) || size <= 0) return false;
  bytes.assign(size_t(size), '\0');
  return GetOpCustomDataField(op, name.c_str(), bytes.data());
}
bool B_CustomDataExists() {
  std::string bytes;
  return CustomField(GetRequiredLiteral(), bytes);
}
// A field read as a number by its size: integers of 1, 2 and 4 bytes, a real of 8 bytes.
bool CustomNumber(const std::string& bytes, double& out) {
  switch (bytes.size()) {
    case 1: out = static_cast<int8_t>(bytes[0]); return true;
    case 2: { int16_t v; std::memcpy(&v, bytes.data(), 2); out = v; return true; }
    case 4: { int32_t v; std::memcpy(&v, bytes.data(), 4); out = v; return true; }
    case 8: std::memcpy(&out, bytes.data(), 8); return true;
    default: return false;
  }
}
bool B_CustomNumberNonZero() {
  std::string bytes;
  double v = 0.0;
  return CustomField(GetRequiredLiteral(), bytes) && CustomNumber(bytes, v) && v != 0.0;
}
// The custom data's value as text: integers in decimal, reals with six decimals, anything else
// as text of at most 255 characters.
bool B_CustomDataIs() {
  const std::string name = GetRequiredLiteral();
  const std::string value = GetRequiredLiteral();
  std::string bytes;
  if (!CustomField(name, bytes)) return false;
  char text[256] = {};
  double v = 0.0;
  if (bytes.size() == 8 && CustomNumber(bytes, v)) {
    std::snprintf(text, sizeof text, "%f", v);
  } else if ((bytes.size() == 1 || bytes.size() == 2 || bytes.size() == 4) && CustomNumber(bytes, v)) {
    std::snprintf(text, sizeof text, "%d", int32_t(v));
  } else {
    const size_t n = std::min(std::strlen(bytes.c_str()), size_t(255));
    std::memcpy(text, bytes.data(), n);
  }
  return strcasecmp(text, value.c_str()) == 0;
}
bool B_GrooveCustomOp() {
  const int16_t op = WorkingOp();
  return op > 0 && strcasecmp(GetOpCustomName(op).c_str(), "Marsk_Groove_7475") == 0;
}
bool B_ReadLiteralFalse() {
  GetRequiredLiteral();
  return false;
}
// A literal that reads whole as a number.
bool ReadsAsNumber(const std::string& text, double& out) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s) return false;
  char* end = nullptr;
  out = std::strtod(s, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  return end && *end == '\0';
}
bool B_ValidNumberText() {
  double v = 0.0;
  return ReadsAsNumber(GetRequiredLiteral(), v);
}
// The operation value 0 is always 0.
bool B_OpValue0AboveLiteral() {
  double v = 0.0;
  if (!ReadsAsNumber(GetRequiredLiteral(), v)) v = 0.0;
  return 0.0 > v;
}
bool B_TapNotRigid() {
  const BuiltinBooleanFn tap = BooleanBuiltin(15), rigid = BooleanBuiltin(232);
  return tap && tap() && !(rigid && rigid());
}
bool B_StrokeSync() {
  const int16_t op = GetPostCurOp().op;
  return op > 0 && GetOpStrokeSync(op);
}
bool B_HaasLocalCP1() { return GetHaasLocalCP1(); }
bool B_PluginBoolean() {
  const std::string name = GetRequiredLiteralUpper();
  const PostBooleanFunction fn = FindPostBooleanFunction(name);
  return fn && fn(name.c_str());
}
bool B_WorkpieceNumberChanged() {
  const trPostOperation* prev = RecordOf(PrevWhichOp());
  if (!prev) return true;
  const trPostOperation* cur = RecordOf(CurWhichOp());
  return !cur || cur->workpiece != prev->workpiece;
}
bool B_OpPathHasIJK() {
  const int16_t op = GetPostCurOp().op;
  return op > 0 && OpPathHasIJK(op);
}
bool B_ToolTypeWordOfRecord() {
  const std::string word = GetRequiredLiteralUpper();
  if (!PostOpActive) return false;
  const trPostOperation* r = RecordOf(CurWhichOp());
  return r && r->tool > 0 && CheckToolString(r->tool, word);
}
// The operation of a registered custom type whose name marks it as spinning-tool milling.
bool B_SpinningMillOp() {
  const int16_t op = WorkingOp();
  return op > 0 && GetOpCustomName(op).find("spinning_mill") != std::string::npos;
}
// The working operation stands at home or starts or ends off the part (its custom flags).
bool B_AtHomeOrOffPart() {
  const int16_t op = WorkingOp();
  if (op <= 0) return false;
  for (const char* name : {"AtHome", "StartOffPart", "EndOffPart"})
    if (GetOpBoolParam(op, name)) return true;
  return false;
}
bool B_HasToolAtHomeOrOffPart() {
  const BuiltinBooleanFn hasTool = BooleanBuiltin(350);
  return hasTool && hasTool() && B_AtHomeOrOffPart();
}
// Nothing has been added to the NC line being built.
bool B_NoPendingText() { return PostFiles().lineBuffer.empty(); }

// The running frame's flag or numeric variable of that name.
bool B_FrameVarFlag() {
  const std::string name = GetRequiredLiteralUpper();
  const PostProgFunction* frame = GetCurFrame();
  if (!frame) return false;
  const auto it = frame->localFlags.find(name);
  return it != frame->localFlags.end() && it->second;
}
bool B_FrameVarNonZero() {
  const std::string name = GetRequiredLiteralUpper();
  const PostProgFunction* frame = GetCurFrame();
  if (!frame) return false;
  const auto it = frame->localVariables.find(name);
  return it != frame->localVariables.end() && it->second != 0.0;
}
// The working operation's tool stands along +Z (a lathe operation the post turns always does).
bool B_ToolAxisPlusZ() {
  const PostOpInstance& op = CurWhichOp();
  if (op.op > 0 && IsPostableLatheOp(op.op)) return true;
  const TPt3d a = GetOpToolAxis(OpInstID{op.op, op.inst});
  return std::fabs(a.x) <= 2.6e-7 && std::fabs(a.y) <= 2.6e-7 && a.z > 0;
}

}  // namespace

int32_t FeatureMoveClass(const CFeature& f) {
  if (!IsMotionType(f.type)) return 0;
  int32_t cls = 0;
  if (FeatureMovesAlong(f, 0) || FeatureMovesAlong(f, 1)) cls |= kMoveClassXY;
  if (FeatureMovesAlong(f, 2)) cls |= kMoveClassZ;
  return cls;
}

bool FeatureMovesAlong(const CFeature& f, int32_t i) {
  CBox3d box;
  if (!f.bbox_3d(box)) {
    box = CBox3d::FromPoint(f.start());
    box.AddPoint(f.end());
  }
  return Along(box.max, i) - Along(box.min, i) > kGeomTol;
}

void RegisterFeatureAxisBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {327, &B_FeatureZOnly},
      {332, &B_FeatureXYZ},
      {333, &B_FeaturePlanar},
      {434, &B_SingleAxisMove<0>},
      {435, &B_SingleAxisMove<1>},
      {436, &B_SingleAxisMove<2>},
      {365, &B_ArcDirReversed},
      {366, &B_ArcDirNotReversed},
      {129, &B_LinearAxisTest<0>},
      {130, &B_LinearAxisTest<1>},
      {131, &B_LinearAxisTest<2>},
      {392, &B_AxisMoveAndValue<0>},
      {393, &B_AxisMoveAndValue<1>},
      {394, &B_AxisMoveAndValue<2>},
      {383, &B_AxisMoveOn<0>},
      {384, &B_AxisMoveOn<1>},
      {385, &B_AxisMoveOn<2>},
      {451, &B_AxisMoveHasLinear<0>},
      {452, &B_AxisMoveHasLinear<1>},
      {453, &B_AxisMoveHasLinear<2>},
      {454, &B_AxisMoveHasRotary<0>},
      {455, &B_AxisMoveHasRotary<1>},
      {456, &B_AxisMoveHasRotary<2>},
      {408, &B_AxisValueZero<0>},
      {409, &B_AxisValueZero<1>},
      {410, &B_AxisValueZero<2>},
      // The axis test and the zero test: the ids name the axes 0, 2, 1.
      {335, &B_AxisValueZero<0>},
      {336, &B_AxisValueZero<2>},
      {337, &B_AxisValueZero<1>},
      {351, &B_AxisZeroInState25<0>},
      {352, &B_AxisZeroInState25<1>},
      {353, &B_AxisZeroInState25<2>},
      {368, &B_FirstHomeAxisIsMachineHome<0>},
      {369, &B_FirstHomeAxisIsMachineHome<1>},
      {370, &B_FirstHomeAxisIsMachineHome<2>},
      {98, &B_AxisKind2NonZero},
      {416, &B_DwellInHoleLoop},
      {97, &B_PassShiftAlongDepth},
      {466, &B_AxisHasValue},
      {523, &B_PartInterpAxis},
      {443, &B_ManyToolGroups},
      {444, &B_ManyWorkpieces},
      {278, &B_CustomNumberNonZero},
      {279, &B_CustomDataExists},
      {423, &B_CustomDataIs},
      {182, &B_GrooveCustomOp},
      {281, &B_ReadLiteralFalse},
      {282, &B_ReadLiteralFalse},
      {157, &B_ValidNumberText},
      {273, &B_OpValue0AboveLiteral},
      {293, &B_TapNotRigid},
      {305, &B_StrokeSync},
      {357, &B_HaasLocalCP1},
      {371, &B_PluginBoolean},
      {431, &B_WorkpieceNumberChanged},
      {445, &B_OpPathHasIJK},
      {447, &B_ToolTypeWordOfRecord},
      {464, &B_SpinningMillOp},
      {531, &B_AtHomeOrOffPart},
      {532, &B_HasToolAtHomeOrOffPart},
      {102, &B_NoPendingText},
      {479, &B_FrameVarFlag},
      {480, &B_FrameVarNonZero},
      {539, &B_ToolAxisPlusZ},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
}
