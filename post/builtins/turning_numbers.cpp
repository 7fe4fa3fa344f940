/*
 * Computes the numbers a post can ask for about turning: station values, thread geometry, tapers,
 * cut counts and cycle positions. A builtin reads a turning station, shapes the figure as an axis
 * value or a plain number, and pushes it as its result. The public functions at the end hold the
 * thread and taper calculations, which the turning-cycle commands share, so a change there alters
 * both numbers and written codes. Some figures come from the working operation and others from the
 * global one. The threading boolean must be registered before the thread finish values can be
 * used, or they throw.
 */
#include "post/builtins/turning_numbers.h"

#include <cmath>
#include <cstdlib>

#include "document/op_post_queries.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/op_numbers.h"
#include "post/builtins/shift_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "services/log.h"

namespace {

constexpr int32_t kX = 0;
constexpr int32_t kZ = 2;
constexpr double kPi = 3.14159265358979323846;

OpInstID Id(const PostOpInstance& p) { return OpInstID{p.op, p.inst}; }
double UnitFactor() { return PostRun().unitFactor; }
int32_t StepCode() { return GetOpStepCode(CurGlobalOp()); }
int32_t CycleKind() { return GetCycleKind(); }

// The threading labels' units: 1 asks for the value as a diameter.
int16_t ThreadingUnits(const Korvanex::PostEngine::CycleLabel Korvanex::PostEngine::ThreadingCycle::*label) {
  // The member pointer picks the label, so one function serves them all. Without a post definition
  // the units are 0 and values stay radii.
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def ? (def->turningCycles.threading.*label).units : 0;
}

bool ThreadingOp() {
  const BuiltinBooleanFn b = BooleanBuiltin(38);
  // With no function registered under 38, no operation counts as threading.
  return b && b();
}

// x written as a diameter whatever the axis's diameter setting.
AxisVal DiameterValue(double x) {
  AxisVal v = MakeAxisValFromValue(kX, x, StepCode());
  // The axis's own diameter handling is turned off so that the doubling below is the only one.
  v.SetDiameter(0).SetSkip(kAxisDiameter);
  v.value *= 2.0;
  return v;
}

AxisVal RadiusOf(AxisVal v) {
  // The same settings as in DiameterValue but without the factor, so that X stays a radius even on
  // an axis set to diameters.
  v.SetDiameter(0).SetSkip(kAxisDiameter);
  return v;
}

// The operation's start X as a radius (number 29's value).
AxisVal OpStartRadiusX() { return RadiusOf(MakeAxisVal(kX, 28)); }

// The thread's Z length (number 73): finish Z minus the operation's start Z.
AxisVal ThreadZLength() { return ThreadFinishZ() - MakeAxisVal(kZ, 28); }

// tan(taper angle) x |Z length|, negated for an outside-diameter operation; 0 off threading.
double ThreadTaperIncrement() {
  // Leaves before the length is computed, since ThreadZLength calls ThreadFinishZ, which throws
  // off threading.
  if (CycleKind() != 7) return 0.0;
  AxisVal len = ThreadZLength();
  len.ToInternal();
  // With a taper angle of 3 degrees and a length of -20 this is 0.0524 x 20 = 1.048, and -1.048
  // for an outside-diameter operation. The sign of the length has no effect.
  const double inc = std::tan(GlobalOpTurnStation().taperAngle * kPi / 180.0) * std::fabs(len.value);
  return GetOpIDOD(CurGlobalOp().op) == 0 ? -inc : inc;
}

// ---- Station values ----
void N_StationX() {
  AxisVal v = MakeAxisValFromValue(kX, WhichOpTurnStation().stationX, 15);
  // The skips keep offset, scale and diameter handling away from the station's X; Z below needs no
  // diameter skip.
  v.SetSkip(kAxisOffset).SetSkip(kAxisScale).SetSkip(kAxisDiameter);
  PushAxisValResult(v);
}
void N_StationZ() {
  AxisVal v = MakeAxisValFromValue(kZ, WhichOpTurnStation().stationZ, 15);
  v.SetSkip(kAxisOffset).SetSkip(kAxisScale);
  PushAxisValResult(v);
}
void N_StationSpeedLimit() {
  const int32_t limit = WhichOpTurnStation().speedLimit;
  const int32_t max = PostRun().maxSpindleSpeed;
  PushNumericConstant(static_cast<double>(limit < max ? limit : max));
}

// ---- Threading ----
void N_ThreadFinishXRadius() {
  AxisVal v = ThreadFinishXRadius();
  PushAxisValResult(v);
}
void N_ThreadFinishXDiameter() {
  // Twice the radius form, which has the axis's diameter handling turned off, so the value is not
  // doubled a second time.
  AxisVal v = ThreadFinishXRadius() * 2.0;
  PushAxisValResult(v);
}
void N_ThreadFinishZ() {
  AxisVal v = ThreadFinishZ();
  PushAxisValResult(v);
}
void N_ThreadZLength() {
  AxisVal v = ThreadZLength();
  PushAxisValResult(v);
}
// Measured from the operation's start X to the thread's finish, so the sign tells the direction of
// travel. Both operands are radii; the diameter form doubles the difference.
AxisVal ThreadXIncrementRadius() { return ThreadFinishXRadius() - OpStartRadiusX(); }
void N_ThreadXIncrementRadius() {
  AxisVal v = ThreadXIncrementRadius();
  PushAxisValResult(v);
}
void N_ThreadXIncrementDiameter() {
  AxisVal v = ThreadXIncrementRadius() * 2.0;
  PushAxisValResult(v);
}
void N_ThreadTaperXIncrement() {
  // This number follows the units of the XTapAtZ label: if they are 1 the increment is already a
  // diameter.
  AxisVal v = ThreadTaperXIncrementValue();
  PushAxisValResult(v);
}
// The operation's start X in internal form less the thread's start X, an increment; negated
// for a station of kind 0 on a lathe part.
AxisVal ThreadStartXIncrement() {
  const trLatheOperation& s = WhichOpTurnStation();
  AxisVal v = MakeAxisVal(kX, 28);
  // threadStartX is a plain station value, so the start X has to be brought to internal form
  // before the subtraction.
  v.ToInternal();
  v.value -= s.rThread.threadStartX;
  v.provenance.incremental = true;
  if (MachDefQuery::LathePart() && s.stationKind == 0) v.value = -v.value;
  return v;
}
void N_ThreadStartXIncrement() {
  AxisVal v = ThreadStartXIncrement();
  PushAxisValResult(v);
}
void N_ThreadStartXIncrementDiameter() {
  AxisVal v = DiameterValue(ThreadStartXIncrement().value);
  PushAxisValResult(v);
}
void N_ThreadHeightIncrement() {
  const trLatheOperation& s = GlobalOpTurnStation();
  // Keeps its sign, unlike N_ThreadHeight, and reads the global operation. A start X of 20 and a
  // finish X of 18.5 give 1.5, turned to -1.5 for a station of kind 0.
  AxisVal v = MakeAxisValFromValue(kX, s.rThread.threadStartX - s.threadFinishX, StepCode());
  if (s.stationKind == 0) v.value = -v.value;
  v.SetSkip(kAxisScale).SetSkip(kAxisDiameter);
  PushAxisValResult(v);
}
void N_ThreadHeight() {
  const trLatheOperation& s = WhichOpTurnStation();
  double h = std::fabs(s.rThread.threadStartX - s.threadFinishX);
  // Uses the same label units as the command that writes the thread height, so number and code
  // agree on radius or diameter.
  if (ThreadingUnits(&Korvanex::PostEngine::ThreadingCycle::ThrdHeight) == 1) h *= 2.0;
  PushNumericConstant(h);
}

// ---- Tapers ----
void N_TaperXValue() {
  const trLatheOperation& s = WhichOpTurnStation();
  // Three sources: under cycle kind 7 the thread's cut depth without its sign; for a station of
  // kind 2 the stored taper times the units factor; otherwise the taper sent through the X axis's
  // output conversion with diameter handling off.
  if (CycleKind() == 7) {
    PushNumericConstant(std::fabs(s.rThread.cutDepth) * UnitFactor());
    return;
  }
  if (s.stationKind == 2) {
    PushNumericConstant(s.rPShift.taperX * UnitFactor());
    return;
  }
  AxisVal v = MakeAxisValFromValue(kX, s.rPShift.taperX, StepCode());
  v.SetSkip(kAxisDiameter);
  v.ToOutputTerms();
  PushNumericConstant(v.value);
}
void N_TaperXValueUnscaled() {
  if (CycleKind() == 7) {
    PushNumericConstant(std::fabs(WhichOpTurnStation().rThread.cutDepth) * UnitFactor());
    return;
  }
  AxisVal v = MakeAxisValFromValue(kX, GlobalOpTurnStation().rPShift.taperX, StepCode());
  // Scale is taken out as well as diameter, which is the difference from N_TaperXValue; there is
  // also no separate case for stations of kind 2.
  v.SetScale(0).SetSkip(kAxisScale).SetDiameter(0).SetSkip(kAxisDiameter);
  v.ToOutputTerms();
  PushNumericConstant(v.value);
}
void N_TaperZValue() {
  AxisVal v = TaperZAxisValue();
  PushAxisValResult(v);
}
void N_TaperAngle() {
  const trLatheOperation& s = WhichOpTurnStation();
  PushNumericConstant(TaperAngleDegrees(s.stationKind, s.rPShift.taperX, s.rPShift.taperZ));
}

// ---- Cycles ----
// The Z of the tool centre at a state, in the operation's terms.
double StateToolCenterZ(int32_t state) { return GetStepState(state).feat.feature.end().z; }
void N_CycleZDistance() {
  if (IsPostableLatheOp(CurWhichOp().op)) {
    const trLatheOperation& s = WhichOpTurnStation();
    // With turning data the distance has no sign; the tool-centre travel used for other operations
    // keeps it.
    PushNumericConstant(std::fabs(s.cycleZ1 - s.finishZ) * UnitFactor());
    return;
  }
  // Without turning data: the tool centre's travel along Z since the operation's start.
  PushNumericConstant((StateToolCenterZ(GetCurStepStateID(false, true)) - StateToolCenterZ(2)) * UnitFactor());
}
void N_CalcNumCuts() {
  const int32_t kind = CycleKind();
  if (kind == 5) {
    PushNumericConstant(static_cast<double>(static_cast<int16_t>(WhichOpTurnStation().rPShift.patternShiftCuts)));
    return;
  }
  if (kind != 7) {
    // The message goes into the posted output, and a 0 is still pushed so that the expression
    // asking for the number gets a value.
    Add("**** CalcNumCuts is only valid for Pattern Shift and Threading ****", false);
    PushNumericConstant(0.0);
    return;
  }
  const trLatheOperation& s = WhichOpTurnStation();
  bool degenerate = false;
  const int32_t n = ThreadCutCount(s.rThread.singleCut != 0, s.rThread.threadStartX, s.threadFinishX,
                                   s.rThread.cutDepth, &degenerate);
  // The degenerate flag only feeds this log entry; the count is already 1 by then.
  if (degenerate) KvLogDebug("number of cuts: cut depth %g cannot divide the thread height, one cut", s.rThread.cutDepth);
  PushNumericConstant(static_cast<double>(static_cast<int16_t>(n)));
}
template <int N>
void N_CycleLength() {
  const trLatheThread& t = WhichOpTurnStation().rThread;
  const double v[4] = {t.cycleLength1, t.cycleLength2, t.cycleLength3, t.cycleLength4};
  // N runs from 1 to 4 and the array from 0, hence the -1. A registration with another N would
  // read outside the array.
  PushNumericConstant(v[N - 1] * UnitFactor());
}
void N_CycleFactor() { PushNumericConstant(WhichOpTurnStation().rThread.cycleFactor); }
void N_CycleCount1() { PushNumericConstant(WhichOpTurnStation().rThread.cycleCount1); }
void N_CycleCount2() { PushNumericConstant(WhichOpTurnStation().rThread.cycleCount2); }
void N_CycleX1Radius() {
  // The cycle positions go through ToolTipValue under code 28; X is then held as a radius.
  AxisVal v = RadiusOf(ToolTipValue(GlobalOpTurnStation().rThread.cycleX1, kX, 28));
  PushAxisValResult(v);
}
void N_CycleZ1() {
  AxisVal v = ToolTipValue(GlobalOpTurnStation().cycleZ1, kZ, 28);
  PushAxisValResult(v);
}
void N_CycleZ2() {
  AxisVal v = ToolTipValue(GlobalOpTurnStation().rThread.cycleZ2, kZ, 28);
  PushAxisValResult(v);
}
void N_CycleZ3() {
  AxisVal v = ToolTipValue(GlobalOpTurnStation().rThread.cycleZ3, kZ, 28);
  PushAxisValResult(v);
}
template <int N>
void N_CycleDiameter() {
  const trLatheThread& t = GlobalOpTurnStation().rThread;
  const double d[3] = {t.cycleDiameter1, t.cycleDiameter2, t.cycleDiameter3};
  // N has to be 1, 2 or 3. The field is doubled on its way out, with the axis's own diameter
  // setting switched off.
  AxisVal v = DiameterValue(d[N - 1]);
  PushAxisValResult(v);
}
void N_CycleDiameterDifference() {
  const trLatheThread& t = GlobalOpTurnStation().rThread;
  // With diameters 1, 2 and 3 of 50, 40 and 45 the inner difference is 5, the result 35, and the
  // pushed value 70.
  AxisVal v = DiameterValue(t.cycleDiameter2 - (t.cycleDiameter1 - t.cycleDiameter3));
  PushAxisValResult(v);
}
void N_GrooveValueX() {
  // Index 0 of the groove values is taken as X and index 1 as Z.
  AxisVal v = ToolTipValue(GetGrooveValue(0), kX, 28);
  PushAxisValResult(v);
}
void N_GrooveValueZ() {
  AxisVal v = ToolTipValue(GetGrooveValue(1), kZ, 28);
  PushAxisValResult(v);
}

// Names older lathe controls used; a post that still calls them is told to be upgraded.
void N_FirstCutRadius() { DeprecatedBuiltin("N_FirstCutRadius"); }
void N_FinishXRwithTaperInc() { DeprecatedBuiltin("N_FinishXRwithTaperInc"); }
void N_FinishZwithTaperInc() { DeprecatedBuiltin("N_FinishZwithTaperInc"); }
void N_GE550Taper() { DeprecatedBuiltin("N_GE550Taper"); }
void N_GECSPX() { DeprecatedBuiltin("N_GECSPX"); }
void N_GECSPZ() { DeprecatedBuiltin("N_GECSPZ"); }

}  // namespace

// Returns a reference to the station of the working operation, while GlobalOpTurnStation follows
// the global one. The two cursors can stand on different operations, so swapping one function for
// the other can change a number's source.
trLatheOperation& WhichOpTurnStation() { return GetPostOpTurnStation(Id(CurWhichOp())); }
trLatheOperation& GlobalOpTurnStation() { return GetPostOpTurnStation(Id(CurGlobalOp())); }

int32_t ThreadCutCount(bool singleCut, double threadStartX, double threadFinishX, double cutDepth, bool* degenerate) {
  if (degenerate) *degenerate = false;
  if (singleCut) return 1;
  const double h = std::fabs(threadStartX - threadFinishX);
  // A height smaller than one depth needs a single cut. As this comes before the small-depth test,
  // degenerate is not set in that case.
  if (h < std::fabs(cutDepth)) return 1;
  // Keeps a depth of practically zero out of the division below, and reports it through degenerate
  // if the caller passed a pointer.
  if (std::fabs(cutDepth) <= 5e-5) {
    if (degenerate) *degenerate = true;
    return 1;
  }
  const double q = std::fabs(h / cutDepth);
  // The bound keeps the quotient within the range of a 64-bit integer, because converting a larger
  // one is undefined; such a quotient, or one that is not a number, counts as 0.
  const int64_t n = q < 9.2e18 ? static_cast<int64_t>(q) : 0;
  return static_cast<int32_t>(static_cast<double>(n) * cutDepth > 5e-5 ? n + 1 : n);
}

double TaperAngleDegrees(int32_t stationKind, double taperX, double taperZ) {
  const double x = std::fabs(taperX), z = std::fabs(taperZ);
  // The arguments change places so that the angle is taken from Z for kind 2 and from X otherwise.
  // Tapers of 1 in X and 10 in Z give 5.71 degrees for kind 2 and 84.29 for the rest. Signs are
  // dropped, so the result lies between 0 and 90.
  const double a = stationKind == 2 ? std::atan2(x, z) : std::atan2(z, x);
  return a * 180.0 / kPi;
}

AxisVal ThreadFinishXRadius() {
  if (!ThreadingOp()) ThrowPostException("Trying to access 'thread finish x' for non-threading op");
  // The increment is negative for outside threads, so subtracting it raises X: 18 - (-1.048) =
  // 19.048. Off cycle kind 7 the increment is 0 and X stays as stored.
  const double x = GlobalOpTurnStation().threadFinishX - ThreadTaperIncrement();
  return RadiusOf(ToolTipValue(x, kX, 28));
}

AxisVal ThreadFinishZ() {
  if (!ThreadingOp()) ThrowPostException("Trying to access 'thread finish z' for non-threading op");
  // The tip-to-centre distance is added before the tip conversion. The taper plays no part here,
  // which lets ThreadTaperIncrement use this Z without calling itself.
  const double z = GlobalOpTurnStation().finishZ + TipToCenterDistance(kZ);
  return ToolTipValue(z, kZ, 28);
}

AxisVal ThreadTaperXIncrementValue() {
  AxisVal v = RadiusOf(MakeAxisValFromValue(kX, ThreadTaperIncrement(), 28));
  // The axis's diameter handling is already off, so the label's units alone decide whether the
  // increment is doubled.
  if (ThreadingUnits(&Korvanex::PostEngine::ThreadingCycle::XTapAtZ) == 1) v.value *= 2.0;
  return v;
}

AxisVal TaperZAxisValue() {
  AxisVal v = MakeAxisValFromValue(kZ, GlobalOpTurnStation().rPShift.taperZ, StepCode());
  // Scale is taken out here, so C_PatternShiftZ multiplies an unscaled taper by its pass count.
  v.SetScale(0).SetSkip(kAxisScale);
  return v;
}

void RegisterTurningNumberBuiltins() {
  struct Row {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // The templates are bound to their N here: cycle lengths 1 to 4 and cycle diameters 1 to 3.
  // These bounds match the arrays inside them.
  static const Row kRows[] = {
      {23, &N_StationX},
      {24, &N_StationZ},
      {27, &N_StationSpeedLimit},
      {31, &N_ThreadFinishXRadius},
      {43, &N_ThreadFinishXDiameter},
      {32, &N_ThreadFinishZ},
      {73, &N_ThreadZLength},
      {74, &N_ThreadXIncrementRadius},
      {163, &N_ThreadXIncrementDiameter},
      {33, &N_ThreadTaperXIncrement},
      {44, &N_ThreadStartXIncrement},
      {68, &N_ThreadStartXIncrementDiameter},
      {79, &N_ThreadHeightIncrement},
      {468, &N_ThreadHeight},
      {41, &N_TaperXValue},
      {76, &N_TaperXValueUnscaled},
      {77, &N_TaperZValue},
      {162, &N_TaperAngle},
      {78, &N_CycleZDistance},
      {171, &N_CalcNumCuts},
      {251, &N_CycleLength<1>},
      {252, &N_CycleLength<2>},
      {253, &N_CycleLength<3>},
      {254, &N_CycleLength<4>},
      {250, &N_CycleFactor},
      {248, &N_CycleCount1},
      {249, &N_CycleCount2},
      {259, &N_CycleX1Radius},
      {260, &N_CycleZ1},
      {308, &N_CycleZ2},
      {309, &N_CycleZ3},
      {310, &N_CycleDiameter<1>},
      {311, &N_CycleDiameter<2>},
      {312, &N_CycleDiameter<3>},
      {313, &N_CycleDiameterDifference},
      {451, &N_GrooveValueX},
      {452, &N_GrooveValueZ},
      {42, &N_FirstCutRadius},
      {75, &N_FinishXRwithTaperInc},
      {80, &N_FinishZwithTaperInc},
      {82, &N_GE550Taper},
      {160, &N_GECSPX},
      {161, &N_GECSPZ},
  };
  for (const Row& r : kRows) SetNumberBuiltin(r.id, r.fn);
}
