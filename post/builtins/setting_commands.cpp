#include "post/builtins/setting_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/op_value_queries.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/line_end.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/number_results.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/value_code_commands.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/repeat_state.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/plane_state.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/run_settings.h"
#include "services/run_mode.h"

using namespace Korvanex::PostEngine;

namespace {

// ---- Records ----
// The next program record is passed over, whatever it is.
void C_SkipRecord() { AdvanceToNextRecord(); }

// ---- Switches ----
template <bool On>
void C_SuppressThirdAxis() { SuppressZ() = On; }
// The speed mode: the flag boolean 515 reads, and the first (constant surface speed) or second
// (fixed speed) code of the definition's speed settings.
template <bool First>
void C_SpeedMode() {
  PostFlags().flag329 = First;
  const auto& def = PostFormPtr();
  if (!def) return;
  AddCommand(First ? def->formInfo.speedInfo.CSSCode : def->formInfo.speedInfo.FixedRPMCode);
}
void C_SetClampMinimum() { CodeState().MinSpindleSpeed = StringToInt(GetRequiredLiteral()); }
template <bool On>
void C_Switch() { SetPostSwitch(PostVariableName(GetRequiredLiteral()), On); }
// Arc reversal of plane 1 (XY), 2 (XZ) or 3 (YZ).
template <int32_t Plane, bool On>
void C_ArcReverse() { PlaneState().legacyArcReversal[size_t(Plane - 1)] = On; }
void C_SetBoolean94Flag() { PostFlags().command453Ran = true; }
void C_SetBoolean96Value() { PostFlags().numberLimit455 = StringToInt(GetRequiredLiteral()); }
template <int32_t Choice>
void C_ArcPlaneChoice() { PostFlags().mode489 = Choice; }
void C_Inert() {}

// ---- Raw characters and the line prefix ----
// The byte n of the literal; 0 is written as 11, and while a script runs a line feed or a
// carriage return as the pair CR LF. A literal outside 0 to 255 has no byte: nothing is written.
void C_OutputRawChar() {
  const std::string text = GetRequiredLiteral();
  const int32_t n = StringToInt(text);
  if (n < 0 || n > 255) ThrowPostException("Raw character out of range: " + text);
  if ((n == 10 || n == 13) && IsScript()) {
    Add("\r\n", true);
    return;
  }
  Add(std::string(1, static_cast<char>(n == 0 ? 11 : n)), true);
}
void C_SetLinePrefix() { LineEnd().linePrefix = GetRequiredLiteral().substr(0, 20); }

// ---- Format registration ----
// The built-in (a formatted function selects the function map), then the format: a literal's
// text, any other record's own number as decimal text. The text is checked when it is
// registered, so that a bad format fails here and not where the number is first written.
void C_SetBuiltinFormat() {
  const ProgCommand* first = AdvanceToNextRecord();
  if (!first) ThrowPostException("Required literal not found");
  const ProgCommand builtin = *first;
  const ProgCommand* second = AdvanceToNextRecord();
  if (!second) ThrowPostException("Required literal not found");
  std::string text;
  if (second->type == kRecLiteral) {
    const auto& def = PostFormPtr();
    if (!def || second->command < 1 || static_cast<size_t>(second->command) > def->literals.size())
      ThrowPostException("Required literal not found");
    text = def->literals[static_cast<size_t>(second->command) - 1];
  } else {
    text = std::to_string(second->command);
  }
  AssignedNumberFormat format{std::move(text), std::string()};
  CheckAssignedNumberFormat(format);
  const int32_t id = static_cast<int16_t>(builtin.command);
  auto& map = builtin.type == kRecFormatedFunction ? FunctionNumberFormats() : BuiltinNumberFormats();
  map[id] = std::move(format);
}

// ---- A number built-in's value in a named format ----
// The value a number built-in delivers, taken off an expression of its own.
double NumberBuiltinValue(int32_t id) {
  double value = 0;
  const BuiltinNumberFn fn = NumberBuiltin(id);
  if (!fn) return value;
  OpenMathStack([&value](PostMathStack& s) { value = s.PopResult().value; });
  PushPassthroughItem();
  fn();
  ReduceMathStacks();
  return value;
}
// Number 171 as a 16-bit integer (its whole part, wrapped as a 16-bit value is) in the format
// named H.
void C_OutputHNumber171() {
  const double v = NumberBuiltinValue(171);
  const int64_t whole = std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<int64_t>(std::trunc(v)) : 0;
  Add(FormatIntByName(static_cast<int16_t>(whole), "H").c_str(), false);
}

// The code of interpolation axis 2 at the global operation's own state with number 78's value
// (the Z distance of the cycle) in that axis's format; nothing without a code.
void C_OutputZCodeNumber78() {
  const PostOpInstance& g = CurGlobalOp();
  const int32_t state = GetOpContextStep(OpInstID{g.op, g.inst});
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(2, state)) return;
  const auto axis = set.GetLinear(2);
  const std::string& label = AxisOutputLabel(*axis);
  if (label.empty()) return;
  const double v = NumberBuiltinValue(78);
  Add(label, false);
  Add(FormatValue(AxisOutputFormat(*axis), v).str(), false);
}
// Number 415's position brought to output terms and rounded to its axis's format: it becomes
// the axis's last written value, and its value alone is written.
void C_OutputNumber415Value() {
  AxisVal v = FeatureSurfaceLevelValue();
  if (!v.info) return;
  const Format& format = AxisOutputFormat(*v.info);
  v.ToOutput(format);
  const std::string text = FormatAxisValue(format, v).str();
  RememberAxisOutput(v);
  Add(text, false);
}
// The working operation's spindle direction (its kind's reversal switch applied): 0 writes the
// reverse spindle code, 1 the forward one, as the commands 44 and 41 do; other values nothing.
void C_OutputSpindleOnByDirection() {
  const PostOpInstance& w = CurWhichOp();
  if (w.op <= 0 || !FindPostOpRecord(OpInstID{w.op, w.inst})) return;
  const int32_t dir = GetPostOpSpindleDir(w.op, w.inst);
  if (dir != 0 && dir != 1) return;
  if (const BuiltinCommandFn fn = CommandBuiltin(dir == 0 ? 44 : 41)) fn();
}

// ---- The planar-toolpath flag (boolean 95) ----
// Only a post whose arc plane is XY (boolean 83) has a planar toolpath; the flag is then
// recomputed as command 552 does.
void C_UpdatePlanarFlag() {
  const BuiltinBooleanFn xyPlane = BooleanBuiltin(83);
  if (xyPlane && xyPlane()) {
    RecomputePathIsPlanar();
    return;
  }
  CodeState().PathIsPlanar = false;
  PostFlags().pathIsPlanar = false;
}

// ---- Boolean 96 ----
// The working operation's number of cuts (number 19) as a 16-bit value, below command 455's limit.
bool B_NumberBelowLimit() {
  const int16_t op = CurWhichOp().op;
  const auto cuts = static_cast<int16_t>(op > 0 ? GetOpNumCuts(op) : 1);
  return cuts < PostFlags().numberLimit455;
}

// ---- The 201-300 group: working operation, split length, legacy modes ----
void C_WorkOnFlowOp() {
  const OpInstID first = GetFlowFirstToolOp(-1);
  CurWhichOp() = PostOpInstance{first.op, first.inst};
  PrevWhichOp() = PostOpInstance{0, 1};
}
void C_SetMoveSplitLength() { MoveSplit().length = StringToDouble(GetRequiredLiteral()); }
void C_LegacyMode0() { SelectLegacyMode(0); }

// ---- Move pieces ----
const CFeature& CurrentMove() { return GetStepState(GetCurStepStateID(0)).feat.feature; }
// The piece's start is the move's start state (16, or 28 when 16 holds nothing); its point is
// the move at the fraction index / count of its parameter.
void SetPieceStepPoint() {
  MoveSplitState& m = MoveSplit();
  m.stepping = true;
  CopyStepState(IsStepStateFilled(16) ? 16 : 28, 19);
  const TPt3d p = CurrentMove().point_at(static_cast<double>(m.index) / static_cast<double>(m.count));
  SetProbeStepPoint(p.x, p.y, p.z);
}
void C_EachMovePiece() {
  MoveSplitState& m = MoveSplit();
  m.count = 1;
  m.index = 1;
  m.loopOpen = false;
  const CFeature& f = CurrentMove();
  const TPt3d s = f.start(), e = f.end();
  const double d = std::max({std::fabs(e.x - s.x), std::fabs(e.y - s.y), std::fabs(e.z - s.z)});
  // Without a split length (0) a move is one piece, as is a move no longer than the length.
  if (m.length > 0 && d > m.length) {
    const double n = std::ceil(d / m.length);
    m.count = static_cast<int16_t>(std::min(n, 32767.0));
    if (m.count > 1) {
      m.index = 0;
      m.loopOpen = true;
      PushLoopStart();
    } else {
      m.count = 1;
    }
  }
  SetPieceStepPoint();
}
// A move of one piece opened no loop: its closing command leaves the loop stack alone.
void C_NextMovePiece() {
  MoveSplitState& m = MoveSplit();
  ++m.index;
  if (m.index >= m.count || PostLoopEnded) {
    m.stepping = false;
    if (m.loopOpen) PopLoopStart();
    m.loopOpen = false;
    return;
  }
  SetPieceStepPoint();
  JumpToLoopStart();
}

// ---- Passes ----
bool MillWalkedByFeatures() { return BooleanIs(128); }
bool LatheOpWithPasses() { return IsPostableLatheOp(CurGlobalOp().op) && !BooleanIs(184); }
// The states of a pass start afresh, unless a legacy loop walks them.
void ResetPassStates() {
  if (PostLoopKind != 0) return;
  for (int32_t s : {2, 3, 28, 4, 5, 6, 7, 8, 1, 29, 30}) ResetStepState(s);
  ReleaseToolpathIterator();
}
void C_SetPass2() {
  if (MillWalkedByFeatures()) {
    if (CodeState().PassMode == 1) return;
    if (PostLoopKind == 6 || PostLoopKind == 7 || GetRepeatState().inPass2FeatLoop)
      ThrowPostException("Can't call SetPass2 from an EachFeat/NextFeat loop");
    if (GetRepeatState().inRepeatLoop) ThrowPostException("Can't call SetPass2 from an EachRep/NextRep loop");
    CodeState().PassMode = 1;
    return;
  }
  if (LatheOpWithPasses() && !BooleanIs(39) && !LathePass2()) {
    LathePass2() = true;
    ResetPassStates();
  }
}
void C_SetPass1() {
  if (MillWalkedByFeatures()) {
    CodeState().PassMode = 0;
    if (!GetRepeatState().inPass2FeatLoop) GetRepeatState().rotationIndex = 0;
    return;
  }
  if (LatheOpWithPasses() && LathePass2()) {
    LathePass2() = false;
    ResetPassStates();
    CodeState().MotionMode = 6;
  }
}

}  // namespace

bool& LathePass2() {
  static bool on = false;
  return on;
}

MoveSplitState& MoveSplit() {
  static MoveSplitState s;
  return s;
}
void ResetMoveSplitState() {
  LathePass2() = false;
  const double length = MoveSplit().length;
  MoveSplit() = MoveSplitState{};
  MoveSplit().length = length;
}

void RegisterSettingCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {218, &C_WorkOnFlowOp},
      {254, &C_SkipRecord},
      {260, &C_SetMoveSplitLength},
      {264, &C_EachMovePiece},
      {265, &C_SetPass1},
      {266, &C_SetPass2},
      {267, &C_NextMovePiece},
      {268, &C_LegacyMode0},
      {300, &C_LegacyMode0},
      {308, &C_SkipRecord},
      {316, &C_SkipRecord},
      {319, &C_SuppressThirdAxis<true>},
      {320, &C_SuppressThirdAxis<false>},
      {323, &C_SkipRecord},
      {329, &C_SpeedMode<true>},
      {330, &C_SpeedMode<false>},
      {338, &C_SkipRecord},
      {342, &C_SetClampMinimum},
      {353, &C_Switch<true>},
      {354, &C_Switch<false>},
      {406, &C_SetBuiltinFormat},
      {334, &C_OutputZCodeNumber78},
      {397, &C_OutputNumber415Value},
      {410, &C_OutputHNumber171},
      {431, &C_OutputSpindleOnByDirection},
      {434, &C_ArcReverse<1, true>},
      {435, &C_ArcReverse<2, true>},
      {436, &C_ArcReverse<3, true>},
      {437, &C_ArcReverse<1, false>},
      {438, &C_ArcReverse<2, false>},
      {439, &C_ArcReverse<3, false>},
      {453, &C_SetBoolean94Flag},
      {454, &C_UpdatePlanarFlag},
      {455, &C_SetBoolean96Value},
      {458, &C_OutputRawChar},
      {479, &C_Inert},
      {480, &C_Inert},
      {484, &C_SetLinePrefix},
      {489, &C_ArcPlaneChoice<1>},
      {490, &C_ArcPlaneChoice<2>},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
  SetBooleanBuiltin(96, &B_NumberBelowLimit);
}
