#include "post/builtins/spindle_crc_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "document/op_setters.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kStepState = 17;
constexpr double kSpeedTolerance = 5e-5;

bool SameSpeed(double a, double b) { return std::fabs(a - b) <= kSpeedTolerance; }
// The stop lists are mostly empty: that answer is told before the search is set up.
bool Holds(const std::vector<int32_t>& list, int32_t n) {
  return !list.empty() && std::find(list.begin(), list.end(), n) != list.end();
}
void Drop(std::vector<int32_t>& list, int32_t n) { list.erase(std::remove(list.begin(), list.end(), n), list.end()); }

const PostProcessor& Def() {
  const auto& def = PostFormPtr();
  if (!def) ThrowPostException("No post definition loaded");
  return *def;
}
SpindleCrcState& S() { return SpindleState(); }

double CapSpeed(double speed) {
  const int32_t max = PostRun().maxSpindleSpeed;
  return max > 0 ? std::min(speed, static_cast<double>(max)) : speed;
}

// The spindle fields of the step record: taken for every feature, so the record's lists and
// texts are not copied.
struct SpindleStep {
  int32_t turretGroup = 0;
  int32_t partSpindle = 0;
  int32_t toolSpindleDir = 2;
  int32_t partSpindleDir = 2;
  double toolSpindleSpeed = -1;
  double partSpindleSpeed = -1;
  double partSurfaceSpeed = -1;
  uint8_t toolDirChanged = 0;
  uint8_t toolSpeedChanged = 0;
  uint8_t partDirChanged = 0;
  uint8_t partSpeedChanged = 0;
  uint8_t partSpeedFixed = 1;
};

// State 17 as the spindle commands read it. A change flag counts only while the step's spindle
// differs from what the commands last wrote (direction, or the speed they write): a walk over
// steps seen before, or the stand pass before a walk's first move, carries the flags of a
// change already written. A spindle that an off code of the post's own stopped reads as changed
// while the iterator shows it turning; one the iterator shows stopped too is no longer the code's.
// With Lathe false only the mill fields are worked out (the lathe fields keep their defaults),
// for a mill command that reads no lathe field; a lathe stop the step ended is dropped all the
// same, so the state left is the full read's.
template <bool Lathe>
SpindleStep StepOf() {
  const AxisStateRecord& rec = GetStepState(kStepState);
  SpindleCrcState& s = S();
  SpindleStep st;
  st.turretGroup = rec.turretGroup;
  st.partSpindle = rec.partSpindle;
  st.toolSpindleDir = rec.toolSpindleDir;
  st.toolSpindleSpeed = rec.toolSpindleSpeed;
  st.toolDirChanged = rec.toolDirChanged;
  st.toolSpeedChanged = rec.toolSpeedChanged;
  bool millStopped = Holds(s.millStoppedByCode, st.turretGroup);
  if (millStopped && st.toolSpindleDir == 2) {
    Drop(s.millStoppedByCode, st.turretGroup);
    millStopped = false;
  }
  bool latheStopped = Holds(s.latheStoppedByCode, st.partSpindle);
  if (latheStopped && rec.partSpindleDir == 2) {
    Drop(s.latheStoppedByCode, st.partSpindle);
    latheStopped = false;
  }
  st.toolDirChanged = (st.toolDirChanged || millStopped) && st.toolSpindleDir != s.lastMillDir;
  st.toolSpeedChanged =
      (st.toolSpeedChanged || millStopped) && !SameSpeed(CapSpeed(st.toolSpindleSpeed), s.lastMillSpeed);
  if constexpr (Lathe) {
    st.partSpindleDir = rec.partSpindleDir;
    st.partSpindleSpeed = rec.partSpindleSpeed;
    st.partSurfaceSpeed = rec.partSurfaceSpeed;
    st.partDirChanged = rec.partDirChanged;
    st.partSpeedChanged = rec.partSpeedChanged;
    st.partSpeedFixed = rec.partSpeedFixed;
    const double latheValue = st.partSpeedFixed ? CapSpeed(st.partSpindleSpeed) : st.partSurfaceSpeed;
    st.partDirChanged = (st.partDirChanged || latheStopped) && st.partSpindleDir != s.lastLatheDir;
    st.partSpeedChanged = (st.partSpeedChanged || latheStopped) && !SameSpeed(latheValue, s.lastLatheSpeed);
  }
  return st;
}
SpindleStep Step() { return StepOf<true>(); }

// The spindle record of the operation whose spindle is switched: the previous operation while
// the walk stands between two operations, else the working one. Its post record numbers the
// lathe spindle by the work piece and the mill spindle by the turret group; a number of 0 or
// less, or past the definition's list, takes the first record.
const SpindleControl* SpindleRecord(bool lathe) {
  const std::vector<SpindleControl>& list = lathe ? Def().latheSpindles : Def().millSpindles;
  if (list.empty()) return nullptr;
  const OpInstID op = GetPostAddressedOp();
  int32_t n = lathe ? PostOpLatheSpindle(op.op, op.inst) : PostOpToolGroup(op.op, op.inst);
  if (n <= 0 || static_cast<size_t>(n) > list.size()) n = 1;
  return &list[static_cast<size_t>(n - 1)];
}
void WriteCode(bool lathe, const Command SpindleControl::*code) {
  if (const SpindleControl* s = SpindleRecord(lathe)) AddCommand(s->*code);
}
// Out of line: the speed commands mostly find the speed written already, and that way then does
// not pay for the registers the writing needs.
__attribute__((noinline)) void WriteSpeed(bool lathe, double value) {
  const SpindleControl* s = SpindleRecord(lathe);
  if (s) OutputNamedRounded(s->label, value);
}

bool LatheSpindleInUse() {
  const int16_t op = CurWhichOp().op;
  return op > 0 && GetOpUseSpindleRPM(op);
}

// ---- Lathe spindle ----
void C_OutputLatheSpindleMode() {
  const bool fixed = Step().partSpeedFixed != 0;
  AddCommand(fixed ? Def().formInfo.speedInfo.FixedRPMCode : Def().formInfo.speedInfo.CSSCode);
  // A mode change makes the next speed be written whatever it is.
  if (fixed == S().cssOn) S().lastLatheSpeed = -1.0;
  S().cssOn = !fixed;
}
void C_OutputFixedRPMCode() { AddCommand(Def().formInfo.speedInfo.FixedRPMCode); }

void LatheSpeedOutput() {
  const SpindleStep st = Step();
  const bool forced = S().latheSpeedForced;
  S().latheSpeedForced = false;
  const double value = st.partSpeedFixed ? CapSpeed(st.partSpindleSpeed) : st.partSurfaceSpeed;
  if (!forced && (SameSpeed(value, S().lastLatheSpeed) || !st.partSpeedChanged)) return;
  WriteSpeed(true, value);
  S().lastLatheSpeed = value;
}
void C_OutputLatheSpindleSpeed() { LatheSpeedOutput(); }

// The spindle axis of the working operation's work piece, when the interpolation set has it at
// state 17, stands at zero once the spindle turns: the zero is queued as that axis's position,
// so its next word measures from there.
void QueueSpindleAxisZero() {
  const OpInstID cur = GetPostCurOp();
  if (!FindPostOpRecord(cur)) return;
  const int32_t slot = OpSpindleAxis(cur);
  CPostInterpolationSet& set = PostInterpolationSet();
  if (slot < 0 || slot > 2 || !set.CheckRotary(slot, kStepState)) return;
  AxisValInfo at;
  at.stateID = kStepState;
  AxisVal zero(0.0, at, set.GetRotary(slot));
  zero.ToOutputTerms();
  zero.value = 0.0;
  RecordPendingOutput(zero, false);
}

void C_OutputLatheSpindleOn() {
  const SpindleStep st = Step();
  if ((LatheSpindleInUse() && st.partDirChanged) || S().latheSpindleForced) {
    WriteCode(true, st.partSpindleDir == 0 ? &SpindleControl::forward : &SpindleControl::reverse);
    S().lastLatheDir = st.partSpindleDir;
    Drop(S().latheStoppedByCode, st.partSpindle);
  }
  QueueSpindleAxisZero();
  S().latheSpindleForced = false;
}
void C_OutputLatheSpindleOff() {
  const SpindleStep st = Step();
  // A spindle that the post's own off code stopped is off already.
  const bool offAlready = Holds(S().latheStoppedByCode, st.partSpindle);
  if (!offAlready &&
      ((LatheSpindleInUse() && st.partDirChanged) || (S().latheSpindleForced && st.partSpindleDir == 2))) {
    WriteCode(true, &SpindleControl::off);
    S().lastLatheDir = 2;
    S().lastLatheSpeed = -1.0;
  }
  S().latheSpindleForced = false;
}
void C_OutputLatheSpindle() {
  const SpindleStep st = Step();
  const bool inUse = LatheSpindleInUse();
  if (st.partSpindleDir == 2 || !inUse) return;
  const bool modeChange = (st.partSpeedFixed == 0) != S().cssOn;
  bool restart = false;
  if (S().lastLatheSpeed < 0 && (S().latheSpindleForced || st.partSpeedChanged || st.partDirChanged || modeChange)) {
    S().latheSpindleForced = true;
    restart = true;
  }
  restart = restart || S().latheSpindleForced || modeChange || st.partDirChanged;
  if (!restart) {
    LatheSpeedOutput();
    return;
  }
  C_OutputLatheSpindleMode();
  LatheSpeedOutput();
  C_OutputLatheSpindleOn();
}

// ---- Mill spindle ----
// The mill speed word for the step's capped speed.
void WriteMillSpeed(double value, bool unconditional) {
  const bool forced = S().millSpeedForced;
  S().millSpeedForced = false;
  if (!forced && !unconditional && SameSpeed(value, S().lastMillSpeed)) return;
  WriteSpeed(false, value);
  S().lastMillSpeed = value;
}
void MillSpeedOutput(bool unconditional) { WriteMillSpeed(CapSpeed(Step().toolSpindleSpeed), unconditional); }
void C_OutputMillSpindleSpeed() { MillSpeedOutput(false); }

void C_OutputMillSpindleOn() {
  const SpindleStep st = Step();
  if (st.toolDirChanged) {
    WriteCode(false, st.toolSpindleDir == 0 ? &SpindleControl::forward : &SpindleControl::reverse);
    S().lastMillDir = st.toolSpindleDir;
    Drop(S().millStoppedByCode, st.turretGroup);
  }
  S().millSpindleForced = false;
}
void C_OutputMillSpindleOff() {
  const SpindleStep st = Step();
  const bool offAlready = Holds(S().millStoppedByCode, st.turretGroup);
  if (!offAlready && (st.toolDirChanged || (S().millSpindleForced && st.toolSpindleDir == 2))) {
    WriteCode(false, &SpindleControl::off);
    S().lastMillDir = 2;
    S().lastMillSpeed = -1.0;
  }
  S().millSpindleForced = false;
}
// A start at a restart, out of line for the same reason as the speed word.
__attribute__((noinline)) void RestartMillSpindle() {
  C_OutputFixedRPMCode();
  MillSpeedOutput(true);
  // The mill spindle's direction code follows the change flag alone (command 886); the
  // restart forced by a first start writes it only when the step changed the direction.
  C_OutputMillSpindleOn();
}
void C_OutputMillSpindle() {
  const SpindleStep st = StepOf<false>();
  if (st.toolSpindleDir == 2) {
    S().millSpindleForced = false;
    return;
  }
  bool restart = false;
  if (S().lastMillSpeed < 0 && (S().millSpindleForced || st.toolDirChanged || st.toolSpeedChanged)) {
    S().millSpindleForced = true;
    restart = true;
  }
  restart = restart || S().millSpindleForced || st.toolDirChanged;
  if (restart) {
    RestartMillSpindle();
  } else {
    // Nothing ran since the step was read: the same record gives the same speed, and the stops
    // it ended were dropped then, so reading it again would change nothing.
    WriteMillSpeed(CapSpeed(st.toolSpindleSpeed), false);
  }
  S().millSpindleForced = false;
}

void C_ForceLatheSpindle() { S().latheSpindleForced = true; }
void C_ForceMillSpindle() { S().millSpindleForced = true; }
void C_ForceLatheSpindleSpeed() { S().latheSpeedForced = true; }
void C_ForceMillSpindleSpeed() { S().millSpeedForced = true; }

// ---- Cutter compensation ----
double CurrentFeatureLength() {
  PostMoveInfo move;
  if (!CurrentMove(move)) return 0.0;
  if (move.isArc) return std::fabs(move.radius * move.sweepDeg * M_PI / 180.0);
  const double dx = move.end[0] - move.start[0], dy = move.end[1] - move.start[1], dz = move.end[2] - move.start[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
void C_UpdateCutterComp() {
  const int32_t wanted = CrcSideWanted();
  PostCodeState& code = CodeState();
  if (wanted == code.CrcSide) return;
  if (wanted == 0) {
    AddCommand(Def().crc.CRCOff);
    code.CrcSide = 0;
    return;
  }
  if (StepStateFeatureType(GetCurStepStateID(0)) == kFeatPoint) return;
  // The path iterator mode (the second feature pass) keeps compensation as it stands.
  if (code.PassMode != 0) return;
  // A move too short to lead in on keeps compensation off, so the next step tries again.
  if (!(CurrentFeatureLength() > xAccuracy)) return;
  AddCommand(wanted == 1 ? Def().crc.CRCLeft : Def().crc.CRCRight);
  code.CrcSide = wanted;
  code.CrcWritten = true;
}
void C_MarkCutterCompOn() { CodeState().CrcSide = 1; }
void C_MarkCutterCompOff() { CodeState().CrcSide = 0; }

// Boolean 488: the mill spindle is forced, or the step changes its direction or its speed.
bool B_ExtendedFlagOrStep17() {
  const AxisStateRecord& st = GetStepState(kStepState);
  return S().millSpindleForced || st.toolDirChanged || st.toolSpeedChanged;
}

// ---- Feed-rate type ----
void C_SetFeedRateType() { PostRun().forcedFeedRateType = FeedRateTypeOfKeyword(GetRequiredLiteral()); }

// Constant-initialised: the spindle commands of every feature read it several times, each
// without a first-use test.
constinit SpindleCrcState spindleState;

}  // namespace

SpindleCrcState& SpindleState() { return spindleState; }
void ResetSpindleCrcState() {
  SpindleState() = SpindleCrcState{};
  PostRun().forcedFeedRateType = 0;
}

void ForgetLatheSpindleWords() {
  const SpindleCrcState none;
  SpindleCrcState& s = SpindleState();
  s.lastLatheSpeed = none.lastLatheSpeed;
  s.lastLatheDir = none.lastLatheDir;
  s.cssOn = none.cssOn;
}

void NoteSpindleCodeWritten(bool lathe, int32_t number, bool off) {
  std::vector<int32_t>& list = lathe ? S().latheStoppedByCode : S().millStoppedByCode;
  Drop(list, number);
  if (!off) return;
  list.push_back(number);
  // Stopped as the off command of the group (885, 887) leaves it.
  (lathe ? S().lastLatheDir : S().lastMillDir) = 2;
  (lathe ? S().lastLatheSpeed : S().lastMillSpeed) = -1.0;
}

int32_t FeedRateTypeOfKeyword(std::string keyword) {
  for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Row {
    const char* word;
    int32_t type;
  };
  static const Row kTypes[] = {{"INVERSETIME", 1},     {"UNITSPERREV", 2}, {"PARTSPACEUPM", 3}, {"MACHINESPACEUPM", 4},
                               {"ANGLEFEED", 4},       {"OKYMAUPM", 5},    {"YASNACUPM", 6}};
  for (const Row& r : kTypes)
    if (keyword == r.word) return r.type;
  return 0;
}

void RegisterSpindleCrcBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {801, &C_UpdateCutterComp},       {802, &C_MarkCutterCompOn},        {803, &C_MarkCutterCompOn},
      {804, &C_MarkCutterCompOff},      {876, &C_OutputLatheSpindleMode},  {877, &C_OutputFixedRPMCode},
      {878, &C_OutputLatheSpindleSpeed}, {879, &C_OutputMillSpindleSpeed}, {880, &C_OutputLatheSpindle},
      {881, &C_OutputMillSpindle},      {882, &C_ForceLatheSpindle},       {883, &C_ForceMillSpindle},
      {884, &C_OutputLatheSpindleOn},   {885, &C_OutputLatheSpindleOff},   {886, &C_OutputMillSpindleOn},
      {887, &C_OutputMillSpindleOff},   {890, &C_ForceLatheSpindleSpeed},  {891, &C_ForceMillSpindleSpeed},
      {897, &C_SetFeedRateType},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
  SetBooleanBuiltin(488, &B_ExtendedFlagOrStep17);
}
