/*
 * Implements the built-in commands that write the codes of a program: motion, compensation,
 * coolant, spindle, planes, program numbers, tools, offsets and feeds. The commands take no
 * arguments; they read the post definition, the working operation and the run settings, and write
 * through AddCommand, Add and the word writers. What was written last is kept in the shared
 * CodeState(), which later commands consult to leave out a repeated code or restore a mode, so a
 * command that changes a mode must update it too. RegisterCodeOutputBuiltins puts the commands in
 * the table under their numbers, and a post definition must be loaded before those that read it
 * run.
 */
#include "post/builtins/code_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/op_value_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/math_operators.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_flow_services.h"
#include "post/output/plane_state.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/definition_lookups.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/pre_load.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "tools/keys/tool_info.h"

using namespace Korvanex::PostEngine;

namespace {

// Throws instead of returning null, so the commands can use the reference without a test of their
// own.
const PostProcessor& Def() {
  const auto& def = PostFormPtr();
  if (!def) ThrowPostException("No post definition loaded");
  return *def;
}
const FormInfo& Form() { return Def().formInfo; }

// An operation number of 0 or less stands for no operation and gives null; OpTool and OpRpm turn
// that into 0.
trPostOperation* OpRecord(const PostOpInstance& op) {
  if (op.op <= 0) return nullptr;
  return FindPostOpRecord(OpInstID{op.op, op.inst});
}
int32_t OpTool(const PostOpInstance& op) {
  const trPostOperation* r = OpRecord(op);
  return r ? r->tool : 0;
}
int32_t OpRpm(const PostOpInstance& op) {
  const trPostOperation* r = OpRecord(op);
  return r ? r->rpm : 0;
}
// Limited to the maximum spindle speed when one is set.
int32_t LimitToMaxSpeed(int32_t speed) {
  const int32_t max = PostRun().maxSpindleSpeed;
  return max > 0 ? std::min(speed, max) : speed;
}

void EndFixedLine(const char* text) {
  Add(text, false);
  C_EOL(true);
}

// ---- Absolute and incremental ----
void C_Absolute() {
  // Both mode commands clear AbsIncRequest before they write, so the flag does not outlast an
  // explicit change of mode.
  CodeState().AbsIncRequest = false;
  AddCommand(Form().absFormat);
  CodeState().AbsoluteMode = true;
}
void C_Incremental() {
  CodeState().AbsIncRequest = false;
  AddCommand(Form().incFormat);
  CodeState().AbsoluteMode = false;
}
// InvertAbsInc makes incremental the default. Command 109 (C_SetAbsIncDefaultMode) follows the
// same rule but, like commands 82 and 90, changes only the recorded mode and writes no code.
void C_AbsIncDefault() { CodeState().InvertAbsInc ? C_Incremental() : C_Absolute(); }
void C_SetAbsoluteMode() { CodeState().AbsoluteMode = true; }
void C_SetIncrementalMode() { CodeState().AbsoluteMode = false; }
void C_SetAbsIncDefaultMode() { CodeState().AbsoluteMode = !CodeState().InvertAbsInc; }

// ---- Motion codes ----
void C_MoveCodeByOp() { OpListStatus(CurWhichOp()) != 0 ? C_FeedCode() : C_RapidCode(); }
void C_RapidCodeIfNeeded() {
  // MotionMode holds 0 for feed, 1 for rapid, 2 for a clockwise and 3 for a counterclockwise arc.
  // The code is left out only if rapid is already on record and its command is modal; a non-modal
  // one has to be written each time.
  if (CodeState().MotionMode == 1 && ActiveModeCommands().Rapid.modality) return;
  C_RapidCode();
}
// Changes the record without writing a code, so a later C_RapidCodeIfNeeded may leave a modal
// rapid code out. Without axis tracking the record stays as it was.
void C_SetRapidMode() {
  if (AxisTracking()) CodeState().MotionMode = 1;
}
void C_RestoreMotionMode() {
  if (AxisTracking()) CodeState().MotionMode = CodeState().SavedMotionMode;
}
void C_OutputLinearCode() {
  if (CodeState().MotionMode == 0 && ActiveModeCommands().Feed.modality) return;
  C_FeedCode();
}
// The arc commands go by the recorded mode alone; unlike the rapid and linear forms they do not
// look at modality.
void C_OutputArcCodeB() {
  if (CodeState().MotionMode != 2) C_ArcCodeCW();
}
void C_OutputArcCodeA() {
  if (CodeState().MotionMode != 3) C_ArcCodeCCW();
}

// ---- Cutter compensation ----
void C_CrcOff() {
  AddCommand(Def().crc.CRCOff);
  CodeState().CrcSide = 0;
}
// A wanted side of 0 writes nothing and leaves CrcSide alone, so this command does not cancel
// compensation; C_CrcByNeed is the one that chooses between on and off. Side 1 takes the left
// code, any other side the right one. C_CrcOff resets CrcSide but leaves CrcWritten set.
void C_CrcOn() {
  const int32_t side = CrcSideWanted();
  if (side == 0) return;
  AddCommand(side == 1 ? Def().crc.CRCLeft : Def().crc.CRCRight);
  CodeState().CrcSide = side;
  CodeState().CrcWritten = true;
}
// Commands that a later group owns run through the table, so they take effect once their row
// is there.
void RunCommandRow(int32_t id) {
  if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
}
void C_CrcUpdate() {
  const bool secondPass = CodeState().PassMode == 1;
  // Command 801 is skipped only if compensation is off, none is wanted and this is not pass mode
  // 1. With CrcSide 2 and a wanted side of 0, for instance, it still runs.
  if (CodeState().CrcSide == 0 && !secondPass && CrcSideWanted() == 0) return;
  RunCommandRow(801);
}
void C_CrcByNeed() { CrcSideWanted() != 0 ? C_CrcOn() : C_CrcOff(); }
void C_CrcOffIfOn() {
  if (CodeState().CrcSide != 0) C_CrcOff();
}

// ---- Coolant and spindle ----
bool PreferLathe() { return PostRun().lathePart && PostOpActive; }
int32_t WhichOpCoolant() { return GetOpCoolantCode(CurWhichOp().op); }
void C_CoolantOff() {
  CodeState().CoolantOn = false;
  AddCommand(GetCoolantCode(WhichOpCoolant(), PreferLathe()).coolOff);
}
// In the operation loop the working operation's coolant code counts, outside it the default one.
// Code 0 means no coolant: nothing is written and CoolantOn keeps its value.
void C_CoolantOn() {
  const int32_t code = PostOpActive ? WhichOpCoolant() : CodeState().DefaultCoolantCode;
  if (code == 0) return;
  CodeState().CoolantOn = true;
  AddCommand(GetCoolantCode(code, PreferLathe()).coolOn);
}
// The spindle record of the working operation; null when the post lists none. A spindle number
// beyond the list takes the first record.
const SpindleControl* SpindleRecord() {
  const bool lathe = PreferLathe();
  const std::vector<SpindleControl>& list = lathe ? Def().latheSpindles : Def().millSpindles;
  if (list.empty()) return nullptr;
  // Spindle numbers count from 1. With two lathe records, number 2 takes list[1], while 0 or 3
  // falls back to the first; a mill post uses the first record whatever the operation.
  const int32_t n = lathe && PostOpActive ? PostOpLatheSpindle(CurWhichOp().op, CurWhichOp().inst) : 1;
  return n >= 1 && static_cast<size_t>(n) <= list.size() ? &list[static_cast<size_t>(n - 1)] : &list.front();
}
// The spindle the codes switch, numbered as the spindle commands (880, 881) read state 17: its
// work piece for a lathe spindle, its turret group for a mill spindle; the working operation's
// when the state has none.
int32_t SwitchedSpindleNumber(bool lathe) {
  const AxisStateRecord& st = GetStepState(17);
  const int32_t n = lathe ? st.partSpindle : st.turretGroup;
  if (n >= 1 || !PostOpActive) return n;
  const PostOpInstance& w = CurWhichOp();
  return lathe ? PostOpLatheSpindle(w.op, w.inst) : PostOpToolGroup(w.op, w.inst);
}
// The state is 0 for off, 1 for forward and 2 for reverse. It is recorded even when the post lists
// no spindle, in which case no code is written and the machine's spindle is not noted as switched.
// The member pointer picks the code, so all three commands share one record lookup.
void WriteSpindle(int32_t state, const Command SpindleControl::*code) {
  CodeState().SpindleState = state;
  const SpindleControl* s = SpindleRecord();
  if (!s) return;
  AddCommand(s->*code);
  // The machine's spindle now turns as written, whatever the program iterator says.
  const bool lathe = PreferLathe();
  NoteSpindleCodeWritten(lathe, SwitchedSpindleNumber(lathe), state == 0);
}
void C_SpindleForward() { WriteSpindle(1, &SpindleControl::forward); }
void C_SpindleOff() { WriteSpindle(0, &SpindleControl::off); }
void C_SpindleReverse() { WriteSpindle(2, &SpindleControl::reverse); }
// The direction after the exchange switches of commands 585/586 and 701/702.
void C_SpindleOn() {
  const PostOpInstance& w = CurWhichOp();
  if (!OpRecord(w)) return;
  // These direction codes are not SpindleState values: 0 is forward and 1 is reverse here, against
  // 1 and 2 there. Any other direction writes nothing, as does an operation without a record.
  const int32_t dir = OpSpindleDirCode(OpInstID{w.op, w.inst});
  if (dir == 0)
    C_SpindleForward();
  else if (dir == 1)
    C_SpindleReverse();
}

// ---- Planes ----
void SelectPlane(int32_t plane) {
  // Plane 2 is XZ and 3 is YZ; any other number takes the XY code.
  const PlaneSet& p = Form().plane;
  const PlaneInfo& info = plane == 2 ? p.XZPlane : plane == 3 ? p.YZPlane : p.XYPlane;
  // The plane changes first: a change it refuses writes no code.
  SetPlane(plane);
  AddCommand(info.Code);
}
void C_PlaneXY() { SelectPlane(1); }
void C_PlaneXZ() { SelectPlane(2); }
void C_PlaneYZ() { SelectPlane(3); }
// Some planes need their axes repeated after the plane code. For XZ (plane 2) slot 1 is skipped,
// so slots 0 and 2, X and Z, are written at the current step state.
void SelectPlaneWithMoves(int32_t plane) {
  SelectPlane(plane);
  const PlaneSet& p = Form().plane;
  const PlaneInfo& info = plane == 2 ? p.XZPlane : plane == 3 ? p.YZPlane : p.XYPlane;
  if (!info.NeedIncrementalMove) return;
  // The slot the plane leaves out: Z for XY, Y for XZ, X for YZ.
  const int32_t skipped = plane == 2 ? 1 : plane == 3 ? 0 : 2;
  const int32_t state = GetCurStepStateID(0);
  for (int32_t slot = 0; slot < 3; ++slot)
    if (slot != skipped) OutputInterpAxis(slot, state, 1);
}
void C_PlaneByOp() {
  int32_t plane = OpPlane(CurWhichOp());
  if (plane < 1 || plane > 3) plane = 1;
  // The old style writes the plane code even if the plane has not changed, adds no axis moves, and
  // uses XY for lathe work. Only the path below it leaves out an unchanged plane.
  if (!IsStepperPost() && Form().oldStyleMillOpXZPlane) {
    SelectPlane(PreferLathe() ? 1 : plane);
    return;
  }
  if (plane == CodeState().CurrentPlane) return;
  SelectPlaneWithMoves(plane);
}
// Compares the operation's plane before it is brought into range. An operation plane of 0
// therefore differs from a current plane of 1 and reaches C_PlaneByOp, which turns it into 1 and
// makes its own comparison.
void C_PlaneIfChanged() {
  if (OpPlane(CurWhichOp()) != CodeState().CurrentPlane) C_PlaneByOp();
}

// ---- Program and subprogram ----
void C_Preset() { AddCommand(Form().preset); }
void C_ProgramEnd() { AddCommand(Form().progamEnd1); }
void C_OptionalStop() {
  if (PostTCOptionalStops()) AddCommand(Form().progamStop2);
}
// Makes the second program number the current one and then writes it; the second number itself is
// not advanced.
void C_ProgramNumber() {
  ProgramNumber() = NextProgramNumber();
  OutputNamedInt(Form().programLabel, ProgramNumber());
}
void C_WriteProgramNumber() { OutputNamedInt(Form().programLabel, ProgramNumber()); }
// Raises the current program number by one and writes nothing. Despite the similar name it does
// not touch NextProgramNumber().
void C_NextProgramNumber() { ++ProgramNumber(); }
void C_SetProgramNumber() { ProgramNumber() = StringToInt(GetRequiredLiteral()); }
void C_RememberProgramNumber() { CodeState().RememberedProgramNumber = ProgramNumber(); }
void C_SubCallNumber() { OutputNamedInt(Form().sub.callLab, ProgramNumber()); }
void C_SubCallNumber00() {
  C_SubCallNumber();
  Add("00", false);
}
// The call label serves only to choose the number's format here; C_SubCallLabel writes the label
// itself.
void C_SubCallNumberOnly() { Add(FormatIntByName(ProgramNumber(), Form().sub.callLab).c_str(), false); }
void C_SubCallLabel() { Add(Form().sub.callLab, false); }
void C_SubCall() { AddCommand(Form().sub.call); }
void C_SubReturn() { AddCommand(Form().sub.subReturn); }
void C_RepeatLabel() { Add(Form().sub.repeatLab, false); }
void C_RepeatCountOne() { Add(FormatIntByName(1, Form().sub.repeatLab).c_str(), false); }
void C_RepeatCountMultiPart() {
  Add(FormatIntByName(PostMultiPartCount(), Form().sub.repeatLab).c_str(), false);
}
void C_Write01() { Add("01", false); }
// The working operation's number of cuts: in the repeat label's format, after the label in plain
// decimal, or less one after " E" in the "G" format.
int32_t WorkingOpCuts() { return GetOpNumCuts(CurWhichOp().op); }
void C_RepeatCount() { Add(FormatIntByName(WorkingOpCuts(), Form().sub.repeatLab).c_str(), false); }
void C_RepeatLabelCount() { Add(Form().sub.repeatLab + std::to_string(WorkingOpCuts()), false); }
void C_WriteECutsIndex() {
  Add(" E", false);
  Add(FormatIntByName(WorkingOpCuts() - 1, "G").c_str(), false);
}

// ---- Tool offsets and tool numbers ----
int32_t ToolOffsetNumber() {
  const trPostOperation* r = OpRecord(CurWhichOp());
  return r ? r->tlOffset : 0;
}
void C_OffsetEnable() {
  // Read before anything is written, so whatever command 51 does below cannot change the number
  // that goes out. The order on the line is the offset code, then the output of command 51 if the
  // post asks for it, then the offset word.
  const int32_t n = ToolOffsetNumber();
  AddCommand(Form().offsetEnable);
  if (Form().outputZOnOffsetEnable) RunCommandRow(51);
  OutputNamedInt(Form().offsetLabel, n);
  CodeState().LastToolOffset = n;
}
void C_OffsetNumber00() {
  OutputNamedInt(Form().offsetLabel, ToolOffsetNumber());
  Add("00", false);
}
void AddZeroPadded(int32_t value) {
  if (value < 10) Add("0", false);
  Add(FormatIntByName(value, Form().offsetLabel).c_str(), false);
}
// Writes tool and offset as one word. Tool 3 with offset 12 gives the label, then 03, 12 and 00,
// provided the label's format adds no digits of its own.
void C_OffsetPairNumber() {
  Add(Form().offsetLabel, false);
  AddZeroPadded(OpTool(CurWhichOp()));
  AddZeroPadded(ToolOffsetNumber());
  Add("00", false);
}
void C_OffsetCancel() { AddCommand(Form().offsetCancel); }
void WriteToolNumber(int32_t tool) {
  // 0 is what the lookups return for no operation or no next tool, so nothing is written and
  // LastToolNumber keeps the previous tool.
  if (tool <= 0) return;
  // A tool changer tool is written by its ID instead of its number. LastToolNumber gets the number
  // as written, so it can differ from the tool number in the operation record.
  if (IsToolATC(tool)) tool = GetToolID(tool);
  CodeState().LastToolNumber = tool;
  OutputNamedInt(GetToolGroupData().toolLabel, tool);
}
void C_ToolNumber() { WriteToolNumber(OpTool(CurWhichOp())); }
void C_FlowToolNumber() {
  if (ToolListCount() > 0) WriteToolNumber(ToolListTool());
}
// In the operation loop the tool of the operation after the working one; outside it the flow
// list's current tool.
void C_NextToolNumber() {
  if (!PostOpActive) {
    C_FlowToolNumber();
    return;
  }
  WriteToolNumber(NextOpTool());
}
void C_ToolChange() { AddCommand(GetToolGroupData().toolChange); }

// ---- Turret and gear steps ----
void C_TurretIndex() {
  // Steps the turret the shorter way round, one line per position. With 8 positions, going from
  // tool 2 to 5 is 3 steps of M22; from 2 to 7 is 5 forward, more than half, so it becomes 8 - 5 =
  // 3 steps of M21. Exactly half a turn keeps the direct direction, and an unchanged tool writes
  // only M20 and M23.
  const int32_t p = Form().toolPositions;
  const int32_t b = OpTool(CurWhichOp());
  const int32_t c = OpTool(PrevWhichOp());
  EndFixedLine("M20");
  int32_t count = 0;
  const char* code = nullptr;
  if (b > c) {
    const int32_t d = b - c;
    if (d <= p / 2) count = d, code = "M22";
    else count = p - d, code = "M21";
  } else {
    const int32_t d = c - b;
    if (d <= p / 2) count = d, code = "M21";
    else count = p - d, code = "M22";
  }
  for (int32_t i = 0; i < count; ++i) EndFixedLine(code);
  EndFixedLine("M23");
}
void C_SpindleRangeSteps() {
  // Both speeds are limited before they are compared, so two speeds above the maximum count as
  // equal and write nothing.
  const int32_t a = LimitToMaxSpeed(OpRpm(CurWhichOp()));
  const int32_t b = LimitToMaxSpeed(OpRpm(PrevWhichOp()));
  if (a == b) return;
  // One line per full 200 of difference, the remainder being dropped. Going from 1000 to 1500
  // gives 500 / 200 = 2 lines of M24; a difference below 200 gives none.
  const int32_t lines = std::abs(a - b) / 200;
  for (int32_t i = 0; i < lines; ++i) EndFixedLine(b < a ? "M24" : "M25");
}

// ---- Work fixture offsets ----
const WFORange* FirstWfoRange() {
  const auto& ranges = Form().wfos.wfoRanges;
  return ranges.empty() ? nullptr : &ranges.front();
}
// Only the first range of the post is used, and a post without ranges writes nothing. The delta
// counts from the range's start number.
void WriteWfo(int32_t delta) {
  if (const WFORange* r = FirstWfoRange()) AddCommand(r->code, r->startNumber + delta);
}
void C_WfoCode() { WriteWfo(0); }
void C_WfoCodeBefore() { WriteWfo(-1); }
// RepeatIndex counts from 1: with a start number of 54, repeat 1 writes 54 and repeat 3 writes 56.
void C_WfoCodeForRepeat() { WriteWfo(CodeState().RepeatIndex - 1); }
void C_WfoStartValue() {
  if (const WFORange* r = FirstWfoRange()) CodeState().WfoStartValue = r->startNumber;
}

// ---- Feed words ----
int32_t OutputFeedType() {
  // A forced type other than 0 overrides the post's own. Either one must lie in 1 to 6, or the
  // command stops before any feed is computed.
  const int32_t forced = PostRun().forcedFeedRateType;
  const int32_t type = forced != 0 ? forced : GetOutputFeedRateType();
  if (type < 1 || type > 6) ThrowPostException("The output feed rate type is invalid");
  return type;
}
// The feed of a type at the feed state (of this move, or with `next` of the next position),
// written with the feed label; in modal form left out when the same feed was last written under
// the same kind.
void WriteFeedOf(int32_t which, int32_t computeType, int32_t kind, bool modal) {
  const int32_t state = GetFeedStepCode(which);
  // The state is entered before the feed is computed for it; C_FeedAtState2 and the Q word keep
  // the same order.
  EnterStepState(state);
  OutputFeedWord(ComputeFeed(state, computeType), modal, kind);
}
void WriteFeed(bool modal) {
  const int32_t type = OutputFeedType();
  WriteFeedOf(0, type, type, modal);
}
void C_OutputFeedKind2() { WriteFeedOf(0, 2, 2, true); }
// Types 4 and 6 are both written under kind 3, so the modal test treats them as one word: a type 6
// feed equal to the type 4 feed just written is left out.
void C_OutputFeedType4() { WriteFeedOf(1, 4, 3, true); }
void C_OutputFeedType6() { WriteFeedOf(1, 6, 3, true); }
void C_OutputFeedModal() { WriteFeed(true); }
// The feed of stepper state 2 in the post's output type: form 0 writes the word every time,
// form 1 only when it differs from the feed last written.
template <int Form>
void C_FeedAtState2() {
  const int32_t type = OutputFeedType();
  EnterStepState(2);
  OutputFeedWord(ComputeFeed(2, type), Form == 1, type);
}
void C_OutputFeed() { WriteFeed(false); }
// Feature types 3, 19, 33 and 39 are not cutting. Type 28 is cutting unless its marker is one of
// the two inter-operation texts, a missing marker included, and type 4 depends on whether the post
// allows custom features. The marker is wrapped in std::string because comparing the bare pointers
// would compare addresses.
bool CurrentMoveIsCutting() {
  const char* marker = nullptr;
  const int32_t type = CurrentMoveFeatureType(&marker);
  switch (type) {
    case 3: case 19: case 33: case 39: return false;
    case 28:
      if (marker && (std::string(marker) == "MRK.PI.InterOp Op Start" || std::string(marker) == "MRK.PI.InterOp Op End"))
        return false;
      return true;
    case 4: return !Form().allowCustomFeats;
    default: return true;
  }
}
void C_OutputCutFeed() {
  // On a post that is not a stepper post, option 26 writes the feed without looking at the feature
  // type.
  if ((!IsStepperPost() && PostOptionSet(26)) || CurrentMoveIsCutting()) C_OutputFeedModal();
}
// Q: the feed at stepper state 2, per revolution for a turned operation and per minute
// otherwise (the run's forced feed type is set to that kind for the computation and put back),
// divided by the working operation's speed: inside a feature loop its first speed value, else its
// second. A speed of 0 has no quotient.
void C_OutputQFeedPerSpeed() {
  const PostOpInstance& which = CurWhichOp();
  const trPostOperation* r = OpRecord(which);
  const int32_t speed = r ? (PostLoopKind == 6 || PostLoopKind == 7 ? r->rpm : r->rpm2) : 0;
  // A reference to the run's own setting, not a copy: the assignment below is what ComputeFeed and
  // later commands see until it is put back.
  int32_t& forced = PostRun().forcedFeedRateType;
  const int32_t saved = forced;
  forced = IsPostableLatheOp(which.op) ? 2 : 3;
  double feed = 0.0;
  try {
    EnterStepState(2);
    feed = ClampFeed(ComputeFeed(2, forced));
  } catch (...) {
    // Without this a failed computation would leave the forced type in place for the feed words
    // that follow.
    forced = saved;
    throw;
  }
  forced = saved;
  // Tested after the setting is back and before the Q is written, so a zero speed leaves neither a
  // changed feed type nor half a word. Otherwise a feed of 300 at speed 1200 writes 300 / 1200 =
  // 0.25.
  if (speed == 0) ThrowPostException("Divide by zero!");
  Add("Q", false);
  Add(FormatRoundedByName(feed / speed, "Q").c_str(), false);
}
// The F word carries the operation's spindle speed here, not a feed. The cast drops any fraction
// left by ClampRPM.
void C_OutputClampedF() {
  const int32_t speed = static_cast<int32_t>(ClampRPM(OpRpm(CurWhichOp())));
  Add("F", false);
  Add(FormatIntByName(speed, "F").c_str(), false);
}

}  // namespace

// The test accepts every operation, so the next one in the flow counts whatever its kind. The
// result is 0 without a working operation or when none follows, which WriteToolNumber takes as
// nothing to write.
int32_t NextOpTool() {
  const PostOpInstance& which = CurWhichOp();
  if (which.op < 1) return 0;
  OpInstID next{0, 1};
  const OpTest any([](const OpInstID&) { return true; });
  if (!GetNextOpInFlow(OpInstID{which.op, which.inst}, next, any)) return 0;
  return OpTool(PostOpInstance{next.op, next.inst});
}

namespace code_output_detail {
// constinit has the state initialized at compile time, so it is ready for code that runs during
// static initialization.
constinit PostCodeState codeState;
}
// Replaces the whole record with its default values, so a field added to PostCodeState is reset
// here without further code.
void ResetCodeOutputState() { CodeState() = PostCodeState{}; }

void WriteToolCode(int32_t tool) { WriteToolNumber(tool); }

// Returned by reference, since the commands above assign to and increment the run's number through
// it.
int32_t& ProgramNumber() { return PostRun().status.programNumber; }
int32_t& NextProgramNumber() { return PostRun().status.secondProgramNumber; }

void C_ArcCodeCW() {
  const ArcFormat& arc = Form().arcFormat;
  // A mirrored plane swaps the code but not the record: C_ArcCodeCW then writes the
  // counterclockwise code and still stores 2. MotionMode thus holds the direction asked for, which
  // is what commands 385 and 386 compare.
  AddCommand(ArcPlaneMirrored() ? arc.ccwArc : arc.cwArc);
  CodeState().MotionMode = 2;
}
void C_ArcCodeCCW() {
  const ArcFormat& arc = Form().arcFormat;
  AddCommand(ArcPlaneMirrored() ? arc.cwArc : arc.ccwArc);
  CodeState().MotionMode = 3;
}
// Enters the current global operation's step state before asking for the active commands and
// writes without a modality test; C_OutputLinearCode is the form that leaves out a repeated code.
void C_FeedCode() {
  EnterStepState(GetOpStepCode(CurGlobalOp()));
  AddCommand(ActiveModeCommands().Feed);
  CodeState().MotionMode = 0;
}
void C_RapidCode() {
  EnterStepState(GetOpStepCode(CurGlobalOp()));
  AddCommand(ActiveModeCommands().Rapid);
  CodeState().MotionMode = 1;
}

void RegisterCodeOutputBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  // No number occurs twice, so the order of the rows does not matter, while several numbers may
  // share one function, as 119, 172, 399 and 416 do. Commands 51 and 801 are not among these rows,
  // which is why they are reached through RunCommandRow.
  static const Row kRows[] = {
      {1, &C_AbsIncDefault},       {2, &C_Absolute},           {22, &C_Incremental},
      {90, &C_SetAbsoluteMode},    {82, &C_SetIncrementalMode}, {109, &C_SetAbsIncDefaultMode},
      {12, &C_ArcCodeCW},          {9, &C_ArcCodeCCW},         {18, &C_FeedCode},
      {36, &C_RapidCode},          {88, &C_MoveCodeByOp},      {128, &C_RapidCodeIfNeeded},
      {139, &C_SetRapidMode},      {147, &C_RestoreMotionMode}, {10, &C_CrcOff},
      {66, &C_CrcOn},              {174, &C_CrcByNeed},        {184, &C_CrcUpdate},        {185, &C_CrcOffIfOn},
      {7, &C_CoolantOff},          {8, &C_CoolantOn},          {41, &C_SpindleForward},
      {42, &C_SpindleOff},         {44, &C_SpindleReverse},    {43, &C_SpindleOn},
      {48, &C_PlaneXY},            {49, &C_PlaneXZ},           {50, &C_PlaneYZ},
      {37, &C_PlaneByOp},          {68, &C_PlaneIfChanged},    {32, &C_Preset},
      {33, &C_ProgramEnd},         {35, &C_OptionalStop},      {34, &C_ProgramNumber},
      {87, &C_WriteProgramNumber}, {83, &C_NextProgramNumber}, {127, &C_SetProgramNumber},
      {200, &C_RememberProgramNumber}, {85, &C_SubCallNumber}, {91, &C_SubCallNumber00},
      {161, &C_SubCallNumberOnly}, {108, &C_SubCallLabel},     {84, &C_SubCall},
      {106, &C_SubReturn},         {92, &C_RepeatCount},      {165, &C_RepeatLabelCount},
      {163, &C_WriteECutsIndex},         {86, &C_RepeatLabel},       {126, &C_RepeatCountOne},
      {101, &C_RepeatCountMultiPart}, {107, &C_Write01},       {24, &C_OffsetEnable},
      {76, &C_OffsetNumber00},     {162, &C_OffsetPairNumber}, {23, &C_OffsetCancel},
      {25, &C_ToolNumber},         {70, &C_FlowToolNumber},    {69, &C_NextToolNumber},         {46, &C_ToolChange},        {159, &C_TurretIndex},
      {160, &C_SpindleRangeSteps}, {47, &C_WfoCode},           {72, &C_WfoCodeBefore},
      {114, &C_WfoCodeForRepeat},  {152, &C_WfoStartValue},
      // Motion-code and feed words of the 301-500 group.
      {314, &C_OutputLinearCode},  {385, &C_OutputArcCodeB},   {386, &C_OutputArcCodeA},
      {324, &C_OutputClampedF},    {332, &C_OutputCutFeed},    {337, &C_OutputCutFeed},
      {384, &C_OutputFeedModal},   {416, &C_OutputFeed},       {336, &C_OutputFeedKind2},
      {481, &C_OutputFeedType4},   {487, &C_OutputFeedType6},
      // Feed words of the 101-200 group: at state 2, and at the feed state as command 416.
      {170, &C_FeedAtState2<0>},   {118, &C_FeedAtState2<0>},  {171, &C_FeedAtState2<1>},
      {119, &C_OutputFeed},        {172, &C_OutputFeed},       {399, &C_OutputFeed},
      {325, &C_OutputQFeedPerSpeed},
  };
  // The setter rejects a number outside the command range with std::logic_error, so a mistyped row
  // shows up at registration.
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
