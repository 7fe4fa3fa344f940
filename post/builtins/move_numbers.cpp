#include "post/builtins/move_numbers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "geometry/plane_geom.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/setting_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/arc_words.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/repeat_data.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_val.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_op_records.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "document/op_queries.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kRunAlertList = 500;    // 'STR#' of the run's alerts
constexpr int16_t kCornerLimitAlert = 23;
constexpr int16_t kCornerLimitText = 24;

const FormInfo& Form() {
  const auto& def = PostFormPtr();
  if (!def) ThrowPostException("No post definition loaded");
  return def->formInfo;
}
double Units() { return PostRun().unitFactor; }
PostMoveInfo Move() {
  PostMoveInfo m;
  CurrentMove(m);
  return m;
}
bool WorkingIsPostableLathe() { return IsPostableLatheOp(CurWhichOp().op); }

// ---- Arc axes ----
// The first arc axis is Y in the YZ plane, else X; the second Y in the XY plane, else Z. A
// postable lathe operation turns in Z (first) and X (second).
int32_t ArcAxis(int32_t index) {
  if (WorkingIsPostableLathe()) return index == 0 ? 2 : 0;
  const int32_t plane = CodeState().CurrentPlane;
  if (index == 0) return plane == 3 ? 1 : 0;
  return plane == 1 || plane == 0 ? 1 : 2;
}
const char* AxisLetter(int32_t slot) { return slot == 0 ? "X" : slot == 1 ? "Y" : "Z"; }
// The arc-centre word's code for an arc axis.
const std::string& ArcCentreLabel(int32_t slot) {
  const auto& sets = PostRun().arcCentreLabels;
  return sets[PostRun().lathePart ? 2 : 0][static_cast<size_t>(slot)];
}
bool CentresAbsolute() { return Form().arcFormat.absArcCenter && CodeState().AbsoluteMode; }

// ---- Numbers of the move ----
void N_ArcSweep() { PushNumericConstant(Move().sweepDeg); }
void N_ArcRadius() {
  const double r = ArcRadiusValue();
  if (AxisTracking() && !IsNumberExprOpen()) CodeState().LastArcRadius = RoundByFormatName(r, Form().arcFormat.rFormatLab);
  PushNumericConstant(r);
}
double Rise(const PostMoveInfo& m) { return (m.end[2] - m.start[2]) * Units(); }
// A move without a sweep rises by no angle: 0 rather than a division by zero.
void N_HelixZPerRadian() {
  const PostMoveInfo m = Move();
  PushNumericConstant(m.sweepDeg == 0.0 ? 0.0 : Rise(m) / (m.sweepDeg * kPi / 180.0));
}
void N_HelixPitch() {
  const PostMoveInfo m = Move();
  PushNumericConstant(m.sweepDeg == 0.0 ? 0.0 : Rise(m) / (m.sweepDeg / 360.0));
}
double MoveLength(const PostMoveInfo& m, bool withZ) {
  const double dx = m.end[0] - m.start[0], dy = m.end[1] - m.start[1], dz = withZ ? m.end[2] - m.start[2] : 0.0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
void N_MoveLength() {
  PushNumericConstant(MoveLength(Move(), !WorkingIsPostableLathe()) * Units());
}
void N_MoveStartAngle() { PushNumericConstant(Move().startAngleDeg); }
void N_MoveEndAngle() {
  const PostMoveInfo m = Move();
  PushNumericConstant(MoveLength(m, true) <= 5e-5 ? 0.0 : m.endAngleDeg);
}
void N_ArcCenterFirst() { PushNumericConstant(ArcCenterValue(0)); }
// The arc centre along one linear slot, 0 when the slot is not linear at the centre state.
// Incremental centres are measured from the move's start as written (in output form, rounded);
// work offsets shift only an absolute centre, since they cancel out of a difference.
template <int Slot>
void N_ArcCenterIJK() {
  PushNumericConstant(ArcCenterComponent(Slot));
}

}  // namespace

double ArcCenterComponent(int32_t Slot) {
  if (!PostInterpolationSet().CheckLinear(Slot, 21)) return 0.0;
  const bool absolute = CentresAbsolute();
  AxisVal c = MakeAxisVal(Slot, 21);
  if (absolute) {
    c.SetOffset(1);
  } else {
    AxisVal start = MakeAxisVal(Slot, GetCurStepStateID(1));
    if (start.info) {
      start.ToOutput();
      c -= start;
    }
  }
  if (absolute == (Slot != 0)) c.SetScale(1);
  double v = c.value;
  if (Slot == 0) {
    const bool radiusMode = PostRun().modeCommandsFlag;
    if (absolute && !radiusMode) v *= 2.0;
    else if (WorkingIsPostableLathe() && CodeState().StepCountFlag) v *= 2.0;
  }
  // Written without sign while the arc-centre switch is on, else with the centre's own sign.
  if (CodeState().ArcCenterSwitch) v = std::fabs(v);
  else v *= ArcCenterSign(Slot);
  return v * Units();
}

namespace {

void N_ArcCenterSecond() { PushNumericConstant(ArcCenterValue(1)); }
void C_ArcCenterSwitchOn() { CodeState().ArcCenterSwitch = true; }
void C_SetStepCountFlag() { CodeState().StepCountFlag = true; }
// The radius switch of axis 0: off, X values of a turning part are written as diameters.
void C_RadiusModeOn() { PostRun().modeCommandsFlag = true; }
void C_RadiusModeOff() { PostRun().modeCommandsFlag = false; }
void N_JStartQ() { DeprecatedBuiltin("N_JStartQ"); }
void N_NumQuads() { DeprecatedBuiltin("N_NumQuads"); }

// ---- Cutter-side vectors ----
struct Vec2 {
  double x = 0, y = 0;
};
// A direction turned a quarter turn to the left, to the right when the working operation's tool
// runs on side 1; zero without a direction.
Vec2 MoveNormal(const double dir[3]) {
  if (dir[0] == 0.0 && dir[1] == 0.0) return {};
  if (CurWhichOp().op > 0 && GetOpToolSide(CurWhichOp().op) == 1) return {dir[1], -dir[0]};
  return {-dir[1], dir[0]};
}
double VecAngleDeg(const Vec2& v) {
  double a = std::atan2(v.y, v.x) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  return a;
}
Vec2 CornerVector() {
  PostMoveInfo here, next;
  CurrentMove(here);
  const Vec2 p = MoveNormal(here.endDir);
  Vec2 q;
  if (NextMove(next)) q = MoveNormal(next.startDir);
  if (std::fabs(p.x - q.x) <= 5e-5 && std::fabs(p.y - q.y) <= 5e-5) return p;
  if (q.x == 0.0 && q.y == 0.0) return p;
  double e = std::fabs(VecAngleDeg(p) - VecAngleDeg(q));
  if (e >= 360.0) e -= 360.0;
  const Vec2 sum{p.x + q.x, p.y + q.y};
  const double t = std::hypot(sum.x, sum.y);
  const double u = t > 5e-5 ? std::fabs(1.0 / std::cos(e / 2.0 * kPi / 180.0)) / t : 1.0;
  return {sum.x * u, sum.y * u};
}
// A component beyond the coordinate limit is reported, marked in the output and given as 0.
template <int Component>
void N_CornerVector() {
  const Vec2 v = CornerVector();
  const double value = (Component == 0 ? v.x : v.y) * Units();
  if (std::fabs(value) > PostRun().valueLimit) {
    OK_Alert(kRunAlertList, kCornerLimitAlert);
    char text[256];
    getlocalresstr(text, kRunAlertList, kCornerLimitText);
    Add(text, false);
    PushNumericConstant(0.0);
    return;
  }
  PushNumericConstant(value);
}
template <int Component>
void N_MoveNormal() {
  PostMoveInfo m;
  CurrentMove(m);
  const Vec2 n = MoveNormal(Component < 2 ? m.startDir : m.endDir);
  PushNumericConstant((Component % 2 == 0 ? n.x : n.y) * Units());
}

// ---- Arc words ----
void WriteCentreWord(int32_t index, bool modal) {
  WriteArcCentreWord(ArcCenterValue(index), index, ArcCentreLabel(ArcAxis(index)), modal);
}
void WriteCentrePair(bool modal) {
  const bool reversed = PostRun().lathePart;
  WriteCentreWord(reversed ? 1 : 0, modal);
  WriteCentreWord(reversed ? 0 : 1, modal);
}
void C_OutputArcCenterPair() { WriteCentrePair(false); }
void C_OutputArcCenterPairModal() { WriteCentrePair(true); }
void C_OutputArcCenterFirst() { WriteCentreWord(0, false); }
void C_OutputArcCenterFirstModal() { WriteCentreWord(0, true); }
void C_OutputArcCenterSecond() { WriteCentreWord(1, false); }
void C_OutputArcCenterSecondModal() { WriteCentreWord(1, true); }
void WriteRadius(bool modal) { WriteRadiusWord(ArcRadiusValue(), Form().arcFormat.rFormatLab, modal); }
void C_OutputArcRadius() { WriteRadius(false); }
void C_OutputArcRadiusModal() { WriteRadius(true); }

// ---- Posting values and keywords ----
// The size on disk of the current output file; 0 silent, scripted or unreadable.
double OutputBytes() {
  if (qvi_GetSilent() != 0 || IsScript()) return 0.0;
  const PostOutputFilePtr file = PostFiles().GetCurrent();
  if (!file) return 0.0;
  file->Flush();
  struct stat st {};
  if (::stat(file->Path().c_str(), &st) != 0) return 0.0;
  return static_cast<double>(st.st_size);
}
// The time a move of the current move's straight length takes at the machine's acceleration
// (0.148 in metric parts, 3.7592 in inch parts, per microsecond squared), from rest.
void N_MoveTimeA() {
  const PostMoveInfo m = Move();
  const double dx = m.end[0] - m.start[0], dy = m.end[1] - m.start[1], dz = m.end[2] - m.start[2];
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double a = PartUnitsInches() ? 3.7592 : 0.148;
  PushNumericConstant(std::sqrt(length / (a * 1e-6)) * Units());
}
void N_MinCSNumber() { PushNumericConstant(LowestCSNumber()); }
void N_MaxCSNumber() { PushIntegerResult(HighestCSNumber()); }
void N_OutputBytes() { PushIntegerResult(static_cast<int32_t>(std::min(OutputBytes(), 2147483647.0))); }
void N_OutputTapeFeet() { PushNumericConstant(OutputBytes() / 120.0); }
void N_OutputTapeMetres() { PushNumericConstant(OutputBytes() / 393.7); }
void N_TextOp4thAxisValue() { PushNumericConstant(TextOps().axis4 ? TextOps().axis4Value : 0.0); }
void N_TextOp5thAxisValue() { PushNumericConstant(TextOps().axis5 ? TextOps().axis5Value : 0.0); }
void N_TextOpToolChangeZ() {
  PushNumericConstant(TextOps().toolChangeZ ? TextOps().toolChangeZValue * Units() : 0.0);
}
void N_TextOpSpringPass() {
  const double pass = TextOps().springPass ? TextOps().springPassValue : 0.0;
  PushNumericConstant(std::min(pass, CodeState().ToleranceValue187) * Units());
}
int32_t CutToInt16(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(static_cast<int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0))));
}
void N_TextOpPalletIn() { PushIntegerResult(CutToInt16(TextOps().palletInValue)); }
void N_TextOpNewWFO() { PushIntegerResult(CutToInt16(TextOps().newWfoValue)); }
void N_StepValue() { PushNumericConstant(CodeState().StepValue * Units()); }
void N_ToleranceValue() { PushNumericConstant(CodeState().ToleranceValue187); }
void N_Zero() { PushNumericConstant(0.0); }
void N_Command556Value() { PushNumericConstant(CodeState().Number292Value); }
void N_CallbackValue() {
  const std::string text = GetRequiredLiteral();
  PostNumberCallBack cb = FindPostNumberCallBack(text);
  PushNumericConstant(cb ? cb(text.c_str()) : 0.0);
}
void N_FeatFieldData() {
  GetRequiredLiteral();
  ThrowPostException("FeatFieldData not implemented");
}
double OpFieldValue() { return GetOpFieldValue(GetRequiredLiteral(), CurWhichOp()); }
void N_OpFieldValue() { PushNumericConstant(OpFieldValue()); }
void N_OpFieldLength() { PushNumericConstant(OpFieldValue() * Units()); }
// The axis-value forms deliver the field's value as a plain number.
void N_OpFieldAxis() { PushNumericConstant(OpFieldValue()); }
// A value the post stored in the innermost open repeat.
void N_RepeatValue() { PushNumericConstant(GetRepeatValue(GetRequiredLiteralUpper())); }
template <int Index>
void N_OpToolTiltZero() { PushNumericConstant(0.0); }

}  // namespace

double ArcRadiusValue() {
  const PostMoveInfo m = Move();
  double r = m.radius * Units();
  if (Form().arcFormat.negFor180 && m.sweepDeg > 180.0) r = -r;
  return r;
}

double ArcCenterValue(int32_t index) {
  const int32_t slot = ArcAxis(index);
  // A turning operation's second centre is written as a diameter while the step-count flag is
  // set: both the centre and the start it is measured from are doubled.
  // Both are in the output units, as the axis words are written: a part posted in the other
  // units scales its centres as it scales its moves.
  const double twice = index == 1 && WorkingIsPostableLathe() && CodeState().StepCountFlag ? 2.0 : 1.0;
  const double c = AxisValueAt(slot, 21) * twice * Units();
  if (CentresAbsolute()) return c * ArcCenterSign(index);
  const double start = RoundByFormatName(AxisValueAt(slot, GetCurStepStateID(1)) * twice * Units(), AxisLetter(slot));
  return (c - start) * ArcCenterSign(index);
}

void RegisterMoveNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const NumberRow kNumbers[] = {
      {84, &N_ArcSweep},          {88, &N_ArcRadius},          {126, &N_HelixZPerRadian},
      {158, &N_HelixPitch},       {172, &N_MoveLength},        {156, &N_MoveStartAngle},
      {157, &N_MoveEndAngle},     {86, &N_ArcCenterFirst},     {87, &N_ArcCenterSecond},
      {95, &N_JStartQ},           {96, &N_NumQuads},           {36, &N_OutputBytes},
      {154, &N_MinCSNumber},      {153, &N_MoveTimeA},      {243, &N_MaxCSNumber},
      {37, &N_OutputTapeFeet},    {38, &N_OutputTapeMetres},   {124, &N_TextOp4thAxisValue},
      {125, &N_TextOp5thAxisValue}, {110, &N_TextOpToolChangeZ}, {119, &N_TextOpSpringPass},
      {136, &N_TextOpPalletIn},   {123, &N_TextOpNewWFO},      {221, &N_StepValue},
      {278, &N_ToleranceValue},   {228, &N_Zero},              {360, &N_CallbackValue},
      {300, &N_FeatFieldData},    {347, &N_FeatFieldData},     {348, &N_FeatFieldData},
      {324, &N_OpToolTiltZero<0>}, {326, &N_OpToolTiltZero<2>}, {299, &N_OpFieldValue},
      {353, &N_OpFieldValue},     {354, &N_OpFieldLength},     {382, &N_OpFieldLength},
      {383, &N_OpFieldLength},    {342, &N_OpFieldAxis},       {343, &N_OpFieldAxis},
      {474, &N_RepeatValue},      {151, &N_CornerVector<0>},   {152, &N_CornerVector<1>},
      {147, &N_MoveNormal<0>},    {148, &N_MoveNormal<1>},     {149, &N_MoveNormal<2>},
      {150, &N_MoveNormal<3>},    {292, &N_Command556Value},
      {264, &N_ArcCenterIJK<0>},  {265, &N_ArcCenterIJK<1>},   {266, &N_ArcCenterIJK<2>},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);

  struct CommandRow {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const CommandRow kCommands[] = {
      {373, &C_OutputArcCenterPair},       {418, &C_OutputArcCenterPairModal}, {420, &C_OutputArcCenterFirst},
      {421, &C_OutputArcCenterFirstModal}, {422, &C_OutputArcCenterSecond},    {423, &C_OutputArcCenterSecondModal},
      {374, &C_OutputArcRadius},           {419, &C_OutputArcRadiusModal},
      {302, &C_ArcCenterSwitchOn},         {131, &C_SetStepCountFlag},         {312, &C_RadiusModeOn},
      {282, &C_RadiusModeOff},
  };
  for (const CommandRow& r : kCommands) SetCommandBuiltin(r.id, r.fn);
}
