/*
 * Writes the codes of canned turning cycles, spindles, coolant and tool preselection while a post
 * runs. A command takes its value from the working operation's turning station or from a number
 * builtin, finds its label in the post definition, and passes both to a writer that adds them to
 * the output. With an empty label or no definition, the cycle parameters write nothing. The
 * switches and last-written values live in one shared TurningCycleState and in the code state, so
 * a command can change what later ones write until ResetTurningCycleState clears the former.
 */
#include "post/builtins/turning_cycle_commands.h"

#include <cmath>
#include <cstdlib>

#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "tools/keys/tool_info.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/line_end.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/string_builtins.h"
#include "post/builtins/turning_numbers.h"
#include "post/builtins/value_code_commands.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/flow/drill_queries.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_definition_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/definition_lookups.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/pre_load.h"
#include "post/run/program_setup.h"

using namespace Korvanex::PostEngine;

namespace {

// Null while there is no post definition, which is why the commands test the result, or that of
// Cycles, before they use a record.
const PostProcessor* Def() { return PostFormPtr().get(); }
const TurningCycles* Cycles() { return Def() ? &Def()->turningCycles : nullptr; }

// The format is chosen in order: the metric one if metric formats are in use and the label has it,
// then the label's own, then the format found under the label's text.
const Format& CycleLabelFormat(const CycleLabel& l) {
  if (UseMetricFormats() && l.mformat) return *l.mformat;
  if (l.format) return *l.format;
  return *FormatByName(l.label);
}

// The cycle record of a cycle kind: 3 rough turn, 4 rough face; pattern shift has a record of
// its own shape.
const ContourTurnCycle* ContourCycle(int32_t kind) {
  const TurningCycles* c = Cycles();
  if (!c) return nullptr;
  if (kind == 3) return &c->contourRoughTurn;
  if (kind == 4) return &c->contourRoughFace;
  return nullptr;
}

// The stock-allowance labels of the kinds that have them (3, 4, 5); null for any other kind.
const CycleLabel* XStockLabel(int32_t kind) {
  if (const ContourTurnCycle* c = ContourCycle(kind)) return &c->XStkLeft;
  if (kind == 5 && Cycles()) return &Cycles()->patternShift.XStkLeft;
  return nullptr;
}
const CycleLabel* ZStockLabel(int32_t kind) {
  if (const ContourTurnCycle* c = ContourCycle(kind)) return &c->ZStkLeft;
  if (kind == 5 && Cycles()) return &Cycles()->patternShift.ZStkLeft;
  return nullptr;
}

// Component 0 is X and 2 is Z, the same numbering as the axis arguments elsewhere here.
double AxisSign(int32_t component) { return AxisMirror().linearMirror[size_t(component)] ? -1.0 : 1.0; }

// ---- Cycle parameters ----
void C_TurningCycleCode() {
  const PostOpInstance& w = CurWhichOp();
  if (!IsPostableLatheOp(w.op) || IsLUtilityOp(w.op)) return;
  // Drilling is settled before the turning cycles. A drilling operation leaves here even when no
  // cycle of its own is found, so it can't also write a turning cycle code.
  const BuiltinBooleanFn drilling = BooleanBuiltin(39);
  if (drilling && drilling()) {
    if (auto cycle = FindOwnDrillingCycle(CurGlobalOp())) AddCommand(cycle->command);
    return;
  }
  const TurningCycles* c = Cycles();
  if (!c) return;
  switch (GetCycleKind()) {
    case 3: WriteCycleCode(c->contourRoughTurn.Cycle); break;
    case 4: WriteCycleCode(c->contourRoughFace.Cycle); break;
    case 5: WriteCycleCode(c->patternShift.Cycle); break;
    case 7: WriteCycleCode(c->threading.Cycle); break;
    default: break;
  }
}

void C_ThreadXAtFinalZ() {
  if (GetCycleKind() != 7 || !Cycles()) return;
  // The kind and the label are tested before the value is asked for, because ThreadFinishXRadius
  // throws when the threading boolean is not true.
  const CycleLabel& l = Cycles()->threading.XatFinZ;
  if (l.label.empty()) return;
  AxisVal v = ThreadFinishXRadius();
  // WriteCycleAxis doesn't look at the label's units, so the radius is doubled here: 12.5 becomes
  // 25 when units are 1.
  if (l.units == 1) v.value *= 2.0;
  WriteCycleAxis(l, v);
}
void C_ThreadFinalZ() {
  if (GetCycleKind() != 7 || !Cycles()) return;
  const CycleLabel& l = Cycles()->threading.FinZ;
  if (l.label.empty()) return;
  WriteCycleAxis(l, ThreadFinishZ());
}
void C_ThreadXTapAtZ() {
  if (GetCycleKind() != 7 || !Cycles()) return;
  const CycleLabel& l = Cycles()->threading.XTapAtZ;
  if (l.label.empty()) return;
  // The value already follows this label's units, since ThreadTaperXIncrementValue doubles it for
  // units 1. Doubling it again here would give four times the radius increment.
  WriteCycleAxis(l, ThreadTaperXIncrementValue());
}

void C_CycleXStock() {
  const CycleLabel* l = XStockLabel(GetCycleKind());
  if (!l || l->label.empty()) return;
  double v = WhichOpTurnStation().stationX;
  // The switch and the axis mirror each turn the sign once, so both together cancel: an allowance
  // of 0.5 stays 0.5.
  if (TurningCycleSettings().NegateXStockLeft) v = -v;
  WriteCycleLength(*l, v * AxisSign(0), true);
}
void C_CycleZStock() {
  const CycleLabel* l = ZStockLabel(GetCycleKind());
  if (!l || l->label.empty()) return;
  double v = WhichOpTurnStation().stationZ;
  if (TurningCycleSettings().NegateZStockLeft) v = -v;
  // The false keeps a Z length from being doubled, whatever units its label carries.
  WriteCycleLength(*l, v * AxisSign(2), false);
}

void C_CycleCutDepth() {
  const int32_t kind = GetCycleKind();
  if (const ContourTurnCycle* c = ContourCycle(kind)) {
    if (c->CutDepth.label.empty()) return;
    // The rough cycles take their depth of cut from the taperX field of the pattern-shift record,
    // with its sign; threading below uses its own cutDepth with the sign removed.
    WriteCycleLength(c->CutDepth, WhichOpTurnStation().rPShift.taperX, true);
  } else if (kind == 7 && Cycles()) {
    const CycleLabel& l = Cycles()->threading.CutDepth;
    if (l.label.empty()) return;
    WriteCycleLength(l, std::fabs(WhichOpTurnStation().rThread.cutDepth), true);
  }
}

void C_PatternShiftX() {
  if (!Cycles()) return;
  const CycleLabel& l = Cycles()->patternShift.XminusU;
  if (l.label.empty()) return;
  const trLathePShift& p = WhichOpTurnStation().rPShift;
  // The total shift covers the gaps between passes, one fewer than the passes. With 4 cuts, a
  // taperX of 0.5 and no mirror the value is -(1 x 3 x 0.5) = -1.5, written as -3 for a label with
  // units 1, before the units factor.
  const double passes = static_cast<double>(p.patternShiftCuts) - 1.0;
  WriteCycleLength(l, -(AxisSign(0) * passes * p.taperX), true);
}
void C_PatternShiftZ() {
  if (!Cycles()) return;
  const CycleLabel& l = Cycles()->patternShift.ZminusW;
  if (l.label.empty()) return;
  const double passes = static_cast<double>(WhichOpTurnStation().rPShift.patternShiftCuts);
  // 1 - passes is the same gap count as in X, already negative: 4 cuts multiply the Z taper by -3.
  // AxisSign is not applied here, as the value goes out as an axis value and not as a plain
  // length.
  WriteCycleAxis(l, TaperZAxisValue() * (1.0 - passes));
}
void C_PatternShiftPasses() {
  if (!Cycles()) return;
  // The number of passes goes out under the CutDepth label of the pattern-shift record. The
  // empty-label test is left to WriteCycleInteger.
  WriteCycleInteger(Cycles()->patternShift.CutDepth, WhichOpTurnStation().rPShift.patternShiftCuts);
}

void C_ThreadCutMethod() {
  if (!Cycles()) return;
  const CycleLabel& l = Cycles()->threading.CutMethod;
  if (l.label.empty()) return;
  const trLatheThread& t = WhichOpTurnStation().rThread;
  const bool first = t.stationOption4 != 0, second = t.stationOption5 != 0;
  // The two option bytes make one method number: both set gives 1, option 4 alone 2, option 5
  // alone 3, neither 4.
  WriteCycleInteger(l, first && second ? 1 : first ? 2 : second ? 3 : 4);
}
void C_ThreadHeight() {
  if (!Cycles()) return;
  const CycleLabel& l = Cycles()->threading.ThrdHeight;
  if (l.label.empty()) return;
  const trLatheOperation& s = WhichOpTurnStation();
  // The absolute difference gives the same height for inside and outside threads. A start X of 20
  // and a finish X of 18.5 give 1.5, or 3 when the label's units are 1.
  WriteCycleLength(l, std::fabs(s.rThread.threadStartX - s.threadFinishX), true);
}
void C_ThreadLead() {
  if (!Cycles()) return;
  // The lead is the operation's feed rate, so a change to that feed changes the thread parameter
  // too.
  WriteCycleLength(Cycles()->threading.ThrdLead, GetOpFeedRate(CurWhichOp().op), false);
}
void C_ThreadToolAngle() {
  if (!Cycles()) return;
  WriteCycleInteger(Cycles()->threading.ToolAngle, 60);
}

// ---- Stock-left labels ----
// The allowance of a rough cycle's stock label, turned over when the operation's cutting side
// points against the axis in machine terms.
void C_XStockLeftLabel() {
  const CycleLabel* l = XStockLabel(GetCycleKind());
  if (!l || l->label.empty()) return;
  const PostOpInstance& w = CurWhichOp();
  double v = WhichOpTurnStation().stationX;
  // This turn is what sets the command apart from C_CycleXStock. With the switch and the axis
  // mirror there are three independent turns; an even number of them leaves the sign as the
  // station has it.
  if (AxisMirroredForOp(0, OpInstID{w.op, w.inst})) v = -v;
  if (TurningCycleSettings().NegateXStockLeft) v = -v;
  WriteCycleLength(*l, v * AxisSign(0), true);
}
void C_ZStockLeftLabel() {
  const CycleLabel* l = ZStockLabel(GetCycleKind());
  if (!l || l->label.empty()) return;
  const PostOpInstance& w = CurWhichOp();
  double v = WhichOpTurnStation().stationZ;
  if (AxisMirroredForOp(2, OpInstID{w.op, w.inst})) v = -v;
  if (TurningCycleSettings().NegateZStockLeft) v = -v;
  WriteCycleLength(*l, v * AxisSign(2), false);
}

// ---- The grooving walk ----
// A block's sequence text: the prefix alone when it has exactly two characters, else a number.
void GrooveBlockSequence() {
  const BuiltinCommandFn fn = CommandBuiltin(LineEnd().sequencePrefix.size() == 2 ? 167 : 39);
  // With no command under the id the block simply goes out without a sequence text.
  if (fn) fn();
}
// The pass-1 feature walk over the operation. Of the features that move the cut's axis (X for
// direction kinds 0 and 1, Z for 2) the first is passed over, and of the rest every second one,
// the second, fourth and so on, writes a block with that axis at the step and keeps its state;
// a closing block, when the station asks for one, goes back to the last position kept.
void C_GrooveStepBlocks() {
  const int32_t k = WhichOpTurnStation().stationKind;
  // Any other direction kind gives -1: no feature then counts as moving, so the walk writes no
  // step blocks, and a closing block carries no axis word.
  const int32_t axis = k == 0 || k == 1 ? 0 : k == 2 ? 2 : -1;
  const BuiltinBooleanFn moves = axis == 0 ? BooleanBuiltin(129) : axis == 2 ? BooleanBuiltin(131) : nullptr;
  const BuiltinCommandFn begin = CommandBuiltin(112), next = CommandBuiltin(113);
  // Both loop commands are needed before the walk starts, because the loop below relies on them to
  // enter and to advance it.
  if (!begin || !next) return;
  begin();
  bool first = true, skip = true;
  // The walk lasts as long as the loop kind is 6 or 7; begin and next are what can change it from
  // here.
  while (PostLoopKind == 6 || PostLoopKind == 7) {
    if (moves && moves()) {
      // Of five moving features, the first clears this flag, the second clears skip, the third
      // writes a block and sets skip again, the fourth is passed over and the fifth writes.
      // Features that don't move the axis leave both flags alone.
      if (first) {
        first = false;
      } else if (skip) {
        skip = false;
      } else {
        GrooveBlockSequence();
        OutputInterpAxis(axis, GetCurStepStateID(0), 1);
        C_EOL(true);
        // State 22 is where the closing block reads its position. The copy has to be made before
        // next() moves the walk on.
        CopyStepState(17, 22);
        skip = true;
      }
    }
    // Stands outside the test so that features without a move advance the walk too; inside it, the
    // first such feature would hold the loop forever.
    next();
  }
  if (WhichOpTurnStation().stationOption1 == 0) return;
  GrooveBlockSequence();
  if (axis >= 0) OutputInterpAxis(axis, 22, 1);
  C_EOL(true);
}

// ---- Lathe spindle speeds ----
const SpindleControl* OpSpindleRecord() {
  const PostProcessor* def = Def();
  if (!def) return nullptr;
  // Lathe spindles are used only while an operation is active and is a postable lathe operation;
  // in other cases the mill list is taken.
  const bool lathe = PostOpActive && IsPostableLatheOp(CurWhichOp().op);
  const std::vector<SpindleControl>& list = lathe ? def->latheSpindles : def->millSpindles;
  if (list.empty()) return nullptr;
  const PostOpInstance& w = CurWhichOp();
  const int32_t n = !PostOpActive ? 1 : lathe ? PostOpLatheSpindle(w.op, w.inst) : PostOpToolGroup(w.op, w.inst);
  // Spindle numbers start at 1 and the list at 0. A number outside the list falls back to the
  // first record: with two records, 3 gives the first, not nothing.
  return n >= 1 && size_t(n) <= list.size() ? &list[size_t(n - 1)] : &list.front();
}

void C_LatheMaxSpeedClamp() {
  const int32_t own = WhichOpTurnStation().speedLimit;
  const int32_t max = PostRun().maxSpindleSpeed;
  // A post maximum of 0 or less sets no limit. With a station limit of 4000, a maximum of 3000
  // gives 3000 and a maximum of 0 gives 4000.
  const int32_t clamp = max > 0 && max < own ? max : own;
  // Stored before the constant-surface-speed test, so the state holds the operation's clamp even
  // when no code is written.
  TurningCycleSettings().LastLatheMaxSpeed = clamp;
  if (!GetOpUseCSS(CurWhichOp().op)) return;
  const SpindleControl* s = OpSpindleRecord();
  if (!s || s->label.empty()) return;
  Add(s->label + FormatIntByName(clamp, s->label).str(), false);
}

int32_t OpSpindleSpeed() {
  const PostOpInstance& w = CurWhichOp();
  return GetOpSpindleSpeed(OpInstID{w.op, w.inst});
}

void C_HighSpeedSpindleOn() {
  const PostOpInstance& w = CurWhichOp();
  const bool turned = IsPostableLatheOp(w.op) && !IsLUtilityOp(w.op);
  // Speeds above 600 of a turned operation take their code from the first WFO range. This branch
  // returns in every case, so command 43 doesn't run for such an operation even if nothing was
  // written; at exactly 600 it does.
  if (turned && OpSpindleSpeed() > 600) {
    const PostProcessor* def = Def();
    if (!def || def->formInfo.wfos.wfoRanges.empty()) return;
    const WFORange& r = def->formInfo.wfos.wfoRanges.front();
    const int32_t dir = GetPostOpSpindleDir(w.op, w.inst);
    if (dir != 0 && dir != 1) return;
    Add(r.code.letter, true);
    // Direction 0 takes the range's start number and direction 1 its end number; other directions
    // have left already.
    if (r.code.useNumber) Add(FormatIntByName(dir == 0 ? r.startNumber : r.endNumber, r.code.letter).str(), true);
    return;
  }
  if (const BuiltinCommandFn on = CommandBuiltin(43)) on();
}

void C_CodedSpindleSpeed() {
  // The speed is limited first and coded afterwards, and the state keeps the uncoded value. A
  // speed of 4000 under a maximum of 3000 is stored as 3000 and written as 75.
  const int32_t s = ClampCodedSpeed(OpSpindleSpeed(), PostRun().maxSpindleSpeed, CodeState().MinSpindleSpeed);
  TurningCycleSettings().LastSpindleSpeed = s;
  const SpindleControl* r = OpSpindleRecord();
  if (!r || r->label.empty()) return;
  OutputNamedInt(r->label, CodedSpindleSpeed(s));
}

// ---- Part-station spindle and coolant ----
const SpindleControl* StationSpindle(int32_t station) {
  // Null for a station without a record. The callers treat that differently: the spindle commands
  // fall back to the first record, the coolant commands throw.
  const PostProcessor* def = Def();
  if (!def || station < 1 || size_t(station) > def->latheSpindles.size()) return nullptr;
  return &def->latheSpindles[size_t(station - 1)];
}

void StationSpindle(bool forward) {
  // Whether a literal follows is noted before AddressedPartStation reads it. A station below 1
  // given in the post writes nothing, whereas the same result from the working operation goes on
  // to the first lathe spindle.
  const bool literal = PeekNextIsLiteral();
  const int32_t station = AddressedPartStation();
  if (literal && station < 1) return;
  const SpindleControl* s = StationSpindle(station);
  if (!s) s = Def() && !Def()->latheSpindles.empty() ? &Def()->latheSpindles.front() : nullptr;
  if (!s) return;
  const bool swap = ValueCodeSettings().LatheSpindleDirSwap;
  // The inequality works as a switch: with LatheSpindleDirSwap on, the forward command writes the
  // reverse code and the reverse command the forward one.
  AddCommand(forward != swap ? s->forward : s->reverse);
}
void C_StationSpindleForward() { StationSpindle(true); }
void C_StationSpindleReverse() { StationSpindle(false); }

void IndependentCoolant(bool on) {
  const bool literal = PeekNextIsLiteral();
  const int32_t station = AddressedPartStation();
  if (literal && station < 1) return;
  const SpindleControl* s = StationSpindle(station);
  // There is no fallback to another station here, so a station number without a record stops the
  // post with an exception.
  if (!s) ThrowPostException("IndCoolOn called for a part station that does not have form data");
  const int32_t type = GetOpCoolantCode(CurWhichOp().op);
  const Coolant* entry = nullptr;
  // The loop has no break, so among several entries of the operation's coolant type the last one
  // counts.
  for (const Coolant& c : s->coolants)
    if (c.coolantType == type) entry = &c;
  // Without an exact match the first entry of type 1 is used; the test of entry inside the loop
  // keeps later ones from replacing it. With neither, nothing is written.
  if (!entry)
    for (const Coolant& c : s->coolants)
      if (!entry && c.coolantType == 1) entry = &c;
  if (entry) AddCommand(on ? entry->coolOn : entry->coolOff);
}
void C_IndCoolOn() { IndependentCoolant(true); }
void C_IndCoolOff() { IndependentCoolant(false); }

// ---- Labels with a value ----
// The working operation's spindle label with a number's value cut to an integer; nothing while
// the number has no row, so that no label is left without its value.
void SpindleLabelWithNumber(int32_t number) {
  const SpindleControl* s = OpSpindleRecord();
  if (!s || s->label.empty()) return;
  double v = 0;
  if (!NumberBuiltinValue(number, v)) return;
  // The fraction is cut off, not rounded: 1234.9 is written as 1234.
  OutputNamedRounded(s->label, std::trunc(v));
}
void C_SpindleLabelEndValue() { SpindleLabelWithNumber(380); }
void C_SpindleLabelThirdValue() { SpindleLabelWithNumber(381); }

const std::string& ToolLabel() { return GetToolGroupData().toolLabel; }
void C_ToolLabelNextToolPos() {
  double v = 0;
  // A value of -1 stands for no next position and writes nothing, as does a number that yields no
  // value.
  if (!NumberBuiltinValue(333, v) || v == -1) return;
  OutputNamedInt(ToolLabel(), static_cast<int32_t>(v));
}
void C_ToolLabelTurretPos() {
  // The flow's first tool is asked for only while a flow is current; otherwise -1 takes the early
  // exit below.
  const int32_t tool = PostCurrentFlow() > 0 ? GetFlowFirstTool(-1) : -1;
  if (tool <= 0) return;
  const int32_t pos = GetToolTGPos(tool);
  // Position 0 is written; only negative positions are left out.
  if (pos < 0) return;
  OutputNamedInt(ToolLabel(), pos);
}
// The next tool's id, written as the tool number but without the alternative number command 25
// looks up; only a flow that loads automatic-change tools of more than one identity preselects.
void C_PreselectNextTool() {
  if (!FlowUsesSeveralToolIDs(PostCurrentFlow())) return;
  double v = 0;
  if (!NumberBuiltinValue(361, v) || !(v > 0)) return;
  // The id is brought into 16 bits, so values up to 32767 pass unchanged.
  const int32_t id = static_cast<int16_t>(static_cast<int32_t>(v));
  // The preselected id becomes the last tool number, so code that reads it afterwards sees this
  // tool.
  CodeState().LastToolNumber = id;
  OutputNamedInt(ToolLabel(), id);
}

// ---- Spindle state and switches ----
void C_SpindleOnByOp() {
  const PostOpInstance& w = CurWhichOp();
  const trPostOperation* r = w.op > 0 ? FindPostOpRecord(OpInstID{w.op, w.inst}) : nullptr;
  if (!r) return;
  // Direction 0 runs command 41 and direction 1 command 44. Any other direction asks for id 0, and
  // the null test covers an id without a function.
  const BuiltinCommandFn fn = CommandBuiltin(r->spindleDir == 0 ? 41 : r->spindleDir == 1 ? 44 : 0);
  if (fn) fn();
}
const SpindleControl* MillSpindleRecord() {
  const PostProcessor* def = Def();
  if (!def || def->millSpindles.empty()) return nullptr;
  const PostOpInstance& w = CurWhichOp();
  // Without an active operation, group 1 is used; a group outside the list takes the first record,
  // as for the lathe spindles.
  const int32_t n = PostOpActive && w.op > 0 ? PostOpToolGroup(w.op, w.inst) : 1;
  return n >= 1 && size_t(n) <= def->millSpindles.size() ? &def->millSpindles[size_t(n - 1)] : &def->millSpindles.front();
}
void MillSpindle(bool forward) {
  const bool reversed = ValueCodeSettings().ReverseMillSpindle;
  // The state is set after ReverseMillSpindle has been applied, so it tells the direction really
  // coded. Forward with the reversal on gives state 2, the reverse code and a last direction of 1.
  // The state changes even if the definition has no mill spindle.
  CodeState().SpindleState = forward != reversed ? 1 : 2;
  const bool reverse = CodeState().SpindleState == 2;
  if (const SpindleControl* s = MillSpindleRecord()) AddCommand(reverse ? s->reverse : s->forward);
  TurningCycleSettings().LastMillSpindleDir = reverse ? 1 : 0;
}
void C_MillSpindleForward() { MillSpindle(true); }
void C_MillSpindleReverse() { MillSpindle(false); }
void C_MillSpindleOff() {
  // Off is 0 in the spindle state but 2 in LastMillSpindleDir; the two fields number their
  // directions differently and can't be compared.
  CodeState().SpindleState = 0;
  if (const SpindleControl* s = MillSpindleRecord()) AddCommand(s->off);
  TurningCycleSettings().LastMillSpindleDir = 2;
}
void C_SpindleStateFromOp() {
  const PostOpInstance& w = CurWhichOp();
  const int32_t dir = GetPostOpSpindleDir(w.op, w.inst);
  // Sets the state alone: no code is written, and ReverseMillSpindle is not applied as it is in
  // MillSpindle. A direction other than 0 or 1 becomes state 3.
  CodeState().SpindleState = dir == 0 ? 1 : dir == 1 ? 2 : 3;
}
template <int State>
void C_SpindleStateIs() {
  // Corrects the remembered state without writing a code, for a post that has put out the spindle
  // code by other means.
  CodeState().SpindleState = State;
}
template <bool On>
void C_NegateXStockLeft() {
  // The switch stays until its opposite command or a reset, and acts on both C_CycleXStock and
  // C_XStockLeftLabel.
  TurningCycleSettings().NegateXStockLeft = On;
}
template <bool On>
void C_NegateZStockLeft() {
  TurningCycleSettings().NegateZStockLeft = On;
}

}  // namespace

TurningCycleState& TurningCycleSettings() {
  // One instance for the whole program, made at the first call. A reset assigns new values to it
  // in place, so references to it stay valid.
  static TurningCycleState s;
  return s;
}
void ResetTurningCycleState() { TurningCycleSettings() = TurningCycleState{}; }

void WriteCycleLength(const CycleLabel& label, double value, bool diameter) {
  if (label.label.empty()) return;
  // Doubling needs both the caller's flag and units of 1. With a units factor of 25.4, a radius of
  // 2.5 becomes 5 and is written as 127.
  if (diameter && label.units == 1) value *= 2.0;
  Add(label.label, false);
  Add(FormatRounded(value * PostRun().unitFactor, CycleLabelFormat(label)).str(), false);
}
void WriteCycleInteger(const CycleLabel& label, int32_t value) {
  if (label.label.empty()) return;
  Add(label.label, false);
  Add(FormatRounded(static_cast<double>(value), CycleLabelFormat(label)).str(), false);
}
void WriteCycleAxis(const CycleLabel& label, AxisVal value) {
  if (label.label.empty()) return;
  Add(label.label, false);
  // Neither the units factor nor the doubling is applied here. The axis value carries its own
  // output settings, and a caller that wants a diameter doubles it beforehand.
  Add(FormatAxisValue(CycleLabelFormat(label), value).str(), false);
}
void WriteCycleCode(const CycleLabel& label) {
  if (label.label.empty()) return;
  Add(label.label, false);
  Add(label.code, true);
}

int32_t CodedSpindleSpeed(int32_t speed) {
  // The scale changes just above 600, so a higher speed can have a lower code: 600 gives 60, while
  // 620 gives 15.5 and is rounded to 16.
  const double q = speed <= 600 ? speed / 10.0 : speed / 40.0;
  // Halves go up: a speed of 45 gives 4.5 and is coded as 5.
  return static_cast<int32_t>(std::floor(q + 0.5));
}

int32_t ClampCodedSpeed(int32_t speed, int32_t max, int32_t min) {
  // A maximum of 0 or less is no maximum: it would stop every spindle.
  if (max > 0 && speed > max) return max;
  // With a maximum of 3000 and a minimum of 50, a speed of 5000 gives 3000, 20 gives 50 and 800
  // stays as it is.
  if (speed < min) return min;
  return speed;
}

int32_t AddressedPartStation() {
  if (PeekNextIsLiteral()) {
    const std::string text = GetRequiredLiteral();
    // An N needs at least one character after it to name a variable. A lone N, like any text that
    // isn't a number, goes to atoi and gives 0, which the station commands refuse.
    if (text.size() > 1 && text[0] == 'N') return static_cast<int32_t>(GetGlobalVariable(text.substr(1)));
    return std::atoi(text.c_str());
  }
  const PostOpInstance& w = CurWhichOp();
  // 0 when there is no working operation.
  return w.op > 0 ? PostOpLatheSpindle(w.op, w.inst) : 0;
}

void RegisterTurningCycleCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  // Ids here are those of the command table alone. The number table has its own: 251 is the X
  // stock command here but a cycle length there.
  static const Row kRows[] = {
      {245, &C_TurningCycleCode},  {246, &C_ThreadXAtFinalZ},     {247, &C_ThreadFinalZ},
      {248, &C_ThreadXTapAtZ},     {251, &C_CycleXStock},         {252, &C_CycleZStock},
      {255, &C_CycleCutDepth},     {256, &C_PatternShiftX},       {257, &C_PatternShiftZ},
      {258, &C_ThreadCutMethod},   {261, &C_ThreadHeight},        {262, &C_ThreadLead},
      {263, &C_ThreadToolAngle},   {280, &C_PatternShiftPasses},  {221, &C_LatheMaxSpeedClamp},
      {288, &C_HighSpeedSpindleOn}, {289, &C_CodedSpindleSpeed},
      {650, &C_StationSpindleForward}, {651, &C_StationSpindleReverse},
      {652, &C_IndCoolOn},         {653, &C_IndCoolOff},
      {718, &C_SpindleOnByOp},     {719, &C_MillSpindleForward},  {720, &C_MillSpindleReverse},
      {721, &C_MillSpindleOff},    {679, &C_SpindleStateFromOp},  {680, &C_SpindleStateIs<0>},
      {681, &C_SpindleStateIs<1>}, {682, &C_SpindleStateIs<2>},
      {620, &C_XStockLeftLabel},   {621, &C_ZStockLeftLabel},
      {622, &C_NegateXStockLeft<true>}, {623, &C_NegateXStockLeft<false>},
      {624, &C_NegateZStockLeft<true>}, {625, &C_NegateZStockLeft<false>},
      {272, &C_GrooveStepBlocks},
      {732, &C_SpindleLabelEndValue}, {733, &C_SpindleLabelThirdValue},
      {654, &C_ToolLabelNextToolPos}, {655, &C_ToolLabelTurretPos}, {711, &C_PreselectNextTool},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
