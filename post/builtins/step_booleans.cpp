#include "post/builtins/step_booleans.h"

#include <cmath>
#include <strings.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/sequence_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/math_operators.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_hole_cycle.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/output/plane_state.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/run_settings.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "post/run/event_jumps.h"
#include "post/run/post_mode_queries.h"

using namespace Korvanex::PostEngine;

namespace {

const PostProcessor* Def() { return PostFormPtr().get(); }
const FormInfo* Form() { return Def() ? &Def()->formInfo : nullptr; }

const trPostOperation* Record(const PostOpInstance& op) {
  return op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
}
int32_t RecordTool(const PostOpInstance& op) {
  const trPostOperation* r = Record(op);
  return r ? r->tool : 0;
}
bool PassModeSet() { return CodeState().PassMode != 0; }
int32_t EndType() { return CurrentMoveFeature().type; }
bool IsMarkerNamed(const CFeature& f, const char* name) { return f.type == kFeatMarker && f.is_marker(name); }

// ---- Constants ----
bool B_False() { return false; }
bool B_True() { return true; }

// ---- Loop context ----
bool B_HoleOrPathDone() { return PostLoopKind == 7 ? HoleCycleDone() : AtLastLoopStep(); }
bool B_FirstLoopStep() {
  if (PassModeSet()) return GetPostLoopState().originIndex == 0;
  if (PostLoopKind == 7) return CodeState().HoleLoopOpen;
  return AtFirstLoopStep();
}
bool B_InHoleLoopFeatFlag();
bool B_HasNextOp() { return GetNextOpNum(OpInstID{0, 1}, true).op > 0; }
bool B_FlowHasOp() { return GetFlowFirstToolOp(-1).op > 0; }

// ---- Operation sequence ----
bool B_ToolNumberChanged() {
  if (!PostOpActive || PrevWhichOp().op <= 0) return true;
  return RecordTool(CurWhichOp()) != RecordTool(PrevWhichOp());
}
bool B_ToolChange() {
  if (!PostOpActive || PrevWhichOp().op <= 0) return true;
  const FormInfo* form = Form();
  if (form && form->useToolPostion) {
    if (!PostOpDone) {
      const trPostOperation* r = Record(CurWhichOp());
      return r && r->toolChange != 0;
    }
    const OpInstID first = GetFlowFirstToolOp(-1);
    if (first.op <= 0) return false;
    return RecordTool(CurWhichOp()) > 0;
  }
  return RecordTool(CurWhichOp()) != RecordTool(PrevWhichOp());
}
bool B_NoToolChange() { return !B_ToolChange(); }
bool B_LastOpOfFlow() {
  if (PostOpDone) return true;
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->lastOfFlow != 0;
}
// Rotary milling: the operation cuts along the tool axis or its record carries the rotary flag.
bool B_RotaryMill() {
  if (!PostOpActive) ThrowPostException("RotaryMill? called outside op loop, unknown op context");
  BuiltinBooleanFn toolAxisPath = BooleanBuiltin(445);
  if (toolAxisPath && toolAxisPath()) return true;
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->rotaryMill != 0;
}
bool B_NotFiveAxisNotRotary() {
  BuiltinBooleanFn fiveAxis = BooleanBuiltin(290);
  return fiveAxis && fiveAxis() && !B_RotaryMill();
}
bool B_DrillOptionFlag() {
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->cycleFlag != 0;
}
bool B_NoNextDiffToolOp() {
  const PostOpInstance& op = CurWhichOp();
  OpInstID next;
  return op.op <= 0 || !GetNextPostOpDiffTool(OpInstID{op.op, op.inst}, next);
}
bool B_LastToolOpOfFlow() {
  if (!PostOpActive) return false;
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->lastToolOfFlow != 0;
}
bool B_PartIsMetric() { return !PartUnitsInches(); }
bool B_OpHasDwell() { return OpDrillValues(CurWhichOp().op).dwell > 0.001; }
bool B_StartsAfterOffPartEnd() { return PrevWhichOp().op <= 0 || OpEndsOffPart(CurWhichOp().op); }
bool B_NextStartsOffPart() {
  if (B_LastOpOfFlow()) return true;
  const OpInstID next = GetNextOpNum(OpInstID{CurWhichOp().op, CurWhichOp().inst}, true);
  return next.op <= 0 || OpStartsOffPart(next.op);
}

// ---- Repeats of the working operation ----
bool B_LastCut() { return GetPostLoopState().depthIndex == GetOpNumCuts(CurWhichOp().op) - 1; }
bool B_DepthIndexZero() { return GetPostLoopState().depthIndex == 0; }
bool B_FirstPass2Feature() {
  const PostLoopState& loop = GetPostLoopState();
  return loop.inPass2FeatLoop != 0 && loop.originIndex == 0;
}
bool B_RotaryIndexAtCount() {
  const trPostOperation* r = Record(CurWhichOp());
  return GetPostLoopState().rotationIndex >= (r ? r->rotaryRepeats : 0);
}

// ---- Events at the current step ----
bool AtMarker(std::initializer_list<const char*> names) {
  const CFeature& f = CurrentMoveFeature();
  if (f.type != kFeatMarker) return false;
  for (const char* n : names)
    if (f.is_marker(n)) return true;
  return false;
}
bool B_AtToolpathEndEvent() {
  const bool atEnd = AtMarker({"MRK.PI.Toolpath End", "MRK.PI.Repeat End", "MRK.PI.EndMillDrillHole"});
  // The hole is over: the next start counts as a first one and its R level is written again.
  if (atEnd) ClearHoleState();
  return atEnd;
}
bool B_AtCannedPathEnd() { return AtMarker({"MRK.PI.EndCannedPath", "MRK.PI.Toolpath End"}); }
bool B_AtCannedPathEndEvent() { return AtMarker({"CannedPathEnd", "MRK.PI.EndMillDrillHole"}); }

// ---- Current step and feature ----
bool B_ArcWithinLimits() {
  const PostProcessor* def = Def();
  if (!def) return true;
  const auto& arc = def->formInfo.arcFormat;
  if (!arc.useRFormat) return true;
  const CFeature& f = CurrentMoveFeature();
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  if (arc.useMaxAngle) {
    if (arc.maxAngle < 0) return false;
    const TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
    const double sweep = SweepAngle3Pt(f.start(), centre, f.end(), c.direction) * 180.0 / M_PI;
    return sweep > arc.maxAngle;
  }
  const double r = std::fabs(PostRun().unitFactor * c.radius);
  return r <= (PostOutputIsMetric() ? arc.maxRadiusMM : arc.maxRadiusInch);
}
bool B_ArcOutsideLimits() { return !B_ArcWithinLimits(); }
bool B_ThreadFeature() {
  if (PassModeSet()) return false;
  const int32_t t = EndType();
  return t == kFeatThread || (t == kFeatArcThread && !OpPlaneIsCurrent());
}
bool B_Arc3DFeature() {
  const int32_t t = EndType();
  return t >= kFeatArc3D && t <= 38;
}
bool B_PointFeature() { return EndType() == kFeatPoint; }
bool B_RapidLikeStep() { return !PassModeSet() && IsRapidFeature(GetCurStepStateID(false, true)); }
// The feature's own type first: the plane test reads the operation, and most features are no circle.
bool B_CircleInCurrentPlane() { return !PassModeSet() && EndType() == kFeatCircle && OpPlaneIsCurrent(); }
// A clockwise arc in the written plane: the arc's sense flips when the plane is seen mirrored.
bool B_ArcCW() {
  const bool clockwise = CurrentMoveFeature().u.std_feat.feat_type.acircle.direction == 0;
  return clockwise != ArcPlaneMirrored();
}
bool B_ArcCCW() { return !B_ArcCW(); }
// A circle in the current plane whose ends agree in X and Y.
bool B_LatheCircleFlat() {
  if (!B_CircleInCurrentPlane()) return false;
  const CFeature& f = CurrentMoveFeature();
  return std::fabs(f.start().x - f.end().x) <= 1e-4 && std::fabs(f.start().y - f.end().y) <= 1e-4;
}
bool B_FeatureFlatInY() {
  const CFeature& f = CurrentMoveFeature();
  return std::fabs(f.start().y - f.end().y) < 1e-4;
}
bool B_FeatureFlatInX() {
  const CFeature& f = CurrentMoveFeature();
  return std::fabs(f.start().x - f.end().x) < 1e-4;
}
bool B_SplineFeature() { return EndType() == kFeatSpline; }
bool B_DwellFeature() { return EndType() == kFeatDwell; }
bool B_ArcThreadFeature() { return EndType() == kFeatArcThread && !B_ThreadFeature(); }
// Utility-tool markers reach the post only with extended markers.
bool UToolMarker(const char* name) {
  const FormInfo* form = Form();
  return form && form->supportExtendedMarkers && IsMarkerNamed(CurrentMoveFeature(), name);
}
bool B_UToolText() { return UToolMarker("MRK.UTool.Text"); }
bool B_UToolProgStop() { return UToolMarker("MRK.UTool.ProgStop"); }
bool B_UToolSubPos() { return UToolMarker("MRK.UTool.SubPos"); }
// The step is a move between operations (position kind 2), not the operation's own path.
bool B_StepKind2() { return GetStepState(GetCurStepStateID(false, true)).position.FeatState == 2; }
bool B_AxisStateUnchanged() { return SameStepState(GetCurStepStateID(false, true), 0); }
bool B_State16FlagOnly() { return GetStepState(17).flagA == 0 && GetStepState(16).flagA != 0; }
bool B_State17FlagOnly() { return GetStepState(17).flagA != 0 && GetStepState(16).flagA == 0; }
bool B_FeatureEndsAtNext() {
  if (B_HoleOrPathDone() || !IsStepStateFilled(18)) return false;
  const TPt3d a = GetStepState(17).feat.feature.end();
  const TPt3d b = GetStepState(18).feat.feature.start();
  return std::fabs(a.x - b.x) <= 1e-4 && std::fabs(a.y - b.y) <= 1e-4 && std::fabs(a.z - b.z) <= 1e-4;
}

// The type name of the current feature (a marker's own name) is the literal word.
bool B_FeatureTypeIs() {
  const std::string& word = RequiredLiteralText();
  // The name is compared where it stands. Its n characters are none of them a NUL, and no letter
  // case maps a character to one, so the whole name equals the word's C text in any case exactly
  // when their first n characters do and the word ends there.
  size_t n = 0;
  const char* name = FeatureTypeNameText(CurrentMoveFeature(), n);
  const char* text = word.c_str();
  // Most words are spelt as the name they test: bytes equal are equal in any case, so those are
  // told without the library's case mapping. The byte walk stops at the word's end (its NUL
  // differs from every byte of the name) or at the first other difference, and only then is
  // the case ignored.
  size_t same = 0;
  while (same < n && name[same] == text[same]) ++same;
  if (same == n) return text[n] == '\0';
  return strncasecmp(name, text, n) == 0 && text[n] == '\0';
}

bool B_InHoleLoopFeatFlag() {
  if (PostLoopKind != 7) return false;
  BuiltinBooleanFn planar = BooleanBuiltin(333);
  return planar && planar();
}

}  // namespace

const CFeature& CurrentMoveFeature() { return GetStepState(GetCurStepStateID(false, true)).feat.feature; }

bool OpPlaneIsCurrent() {
  if (IsPostableLatheOp(CurGlobalOp().op)) return true;
  return OpPlane(CurGlobalOp()) == CodeState().CurrentPlane;
}

bool PostAllowsCustomFeats() { return EventsOrSteppingInForce(); }

bool IsToolChangeOp() {
  if (!PostOpActive || CurWhichOp().op <= 0) return true;
  return B_ToolChange();
}

bool IsFirstOpInFlow() {
  if (HasMoreOps() && PrevWhichOp().op <= 0) return true;
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->firstOfFlow != 0;
}

bool IsWorkpieceChangeOp() {
  const PostOpInstance& op = CurWhichOp();
  const OpInstID first = GetFlowFirstToolOp(-1);
  if (first.op == op.op && first.inst == op.inst) return false;
  const int32_t current = PostCurrentWorkpiece();
  if (current == -1) return false;
  const trPostOperation* r = Record(op);
  return r && r->workpiece != current;
}

void RegisterStepBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {349, &B_StepKind2},
      {1, &B_False},
      {2, &B_False},
      {40, &B_False},
      {51, &B_False},
      {321, &B_False},
      {322, &B_True},
      {252, &B_True},
      {6, &B_HoleOrPathDone},
      {5, &B_FirstLoopStep},
      {457, &B_InHoleLoopFeatFlag},
      {185, &B_HasNextOp},
      {367, &B_FlowHasOp},
      {425, &B_ToolNumberChanged},
      {19, &B_ToolChange},
      {20, &B_NoToolChange},
      {101, &B_LastOpOfFlow},
      {426, &B_LastToolOpOfFlow},
      {186, &B_RotaryMill},
      {537, &B_NotFiveAxisNotRotary},
      {230, &B_DrillOptionFlag},
      {99, &B_NoNextDiffToolOp},
      {106, &B_PartIsMetric},
      {82, &B_OpHasDwell},
      {510, &B_StartsAfterOffPartEnd},
      {511, &B_NextStartsOffPart},
      {3, &B_ArcWithinLimits},
      {4, &B_ArcOutsideLimits},
      {7, &B_ThreadFeature},
      {8, &B_Arc3DFeature},
      {9, &B_PointFeature},
      {10, &B_RapidLikeStep},
      {11, &B_CircleInCurrentPlane},
      {12, &B_ArcCW},
      {13, &B_ArcCCW},
      {114, &B_FeatureFlatInY},
      {115, &B_FeatureFlatInX},
      {249, &B_SplineFeature},
      {294, &B_DwellFeature},
      {475, &B_ArcThreadFeature},
      {458, &B_UToolText},
      {460, &B_UToolProgStop},
      {459, &B_UToolSubPos},
      {147, &B_AxisStateUnchanged},
      {512, &B_State16FlagOnly},
      {513, &B_State17FlagOnly},
      {138, &B_FeatureEndsAtNext},
      {280, &B_FeatureTypeIs},
      {90, &B_LatheCircleFlat},
      {268, &B_LastCut},
      {109, &B_DepthIndexZero},
      {524, &B_FirstPass2Feature},
      {246, &B_RotaryIndexAtCount},
      {470, &B_AtToolpathEndEvent},
      {496, &B_AtCannedPathEnd},
      {518, &B_AtCannedPathEndEvent},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
}
