#include "post/builtins/turret_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/string_builtins.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kGearRangeTable = 5000;
constexpr int32_t kOffsetTable1 = 4001;
constexpr int32_t kOffsetTable2 = 4002;
// The starting best difference of the tool-offset index: a difference must be below it.
constexpr int32_t kNoDifference = 32000;

PostProcessor& Def() {
  const auto& def = PostFormPtr();
  if (!def) ThrowPostException("No post definition loaded");
  return *def;
}
void RunCommandRow(int32_t id) {
  if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
}
OpInstID Which() {
  const PostOpInstance& w = CurWhichOp();
  return OpInstID{w.op, w.inst};
}
const trPostOperation& WhichRecord() { return GetPostOpRecord(Which()); }
int32_t WhichTool() { return WhichRecord().tool; }
// The turret stands at the flow's current tool-list entry.
int32_t TurretPosition() { return ToolListCount() > 0 ? ToolListTool() : 0; }

// The spindle speed the gear-range texts compare: a turned operation's station speed (the one
// boolean 17 chooses, or the first when useCss is false), else the post record's second speed.
int32_t SpindleSpeedForTables(bool chooseByCss) {
  const OpInstID op = Which();
  if (IsPostableLatheOp(op.op)) {
    const trLatheOperation& l = GetPostLatheOp(op);
    bool css = false;
    if (chooseByCss)
      if (BuiltinBooleanFn b = BooleanBuiltin(17)) css = b();
    // The tables hold whole speeds: the surface speed's fraction drops as it always did.
    if (!css) return l.spindleSpeed;
    return std::isfinite(l.spindleSpeedB) ? static_cast<int32_t>(std::clamp(l.spindleSpeedB, -2147483648.0, 2147483647.0)) : 0;
  }
  return WhichRecord().rpm2;
}

// The code record of kind 6 of an operation: its spindle's speed label.
const std::string& SpindleLabelOf(const OpInstID& op) {
  static const std::string kNone;
  const PostProcessor& def = Def();
  if (IsPostableLatheOp(op.op) && !def.latheSpindles.empty()) {
    const int32_t n = PostOpLatheSpindle(op.op, op.inst);
    const size_t i = n >= 1 && static_cast<size_t>(n) <= def.latheSpindles.size() ? static_cast<size_t>(n - 1) : 0;
    return def.latheSpindles[i].label;
  }
  return def.millSpindles.empty() ? kNone : def.millSpindles.front().label;
}
void OutputCodeWithValue(const std::string& label, double value) {
  if (label.empty()) return;
  OutputNamedRounded(label, value);
}

// ---- Tables ----
void C_OutputGearRange() {
  Table& table = Def().tables[kGearRangeTable];  // a missing table is created empty
  if (table.table.empty()) return;
  const int32_t speed = SpindleSpeedForTables(true);
  size_t i = 0;
  while (i + 1 < table.table.size() && !(table.table[i].speed > speed)) ++i;
  TurretState().gearRangeIndex = static_cast<int32_t>(i);
  Add(table.table[i].code, false);
}
void C_OutputNearestTableText() {
  const ProgCommand* r = AdvanceToNextRecord();
  int32_t number = 0;
  if (r && r->type == kRecLiteral) {
    const auto& lits = Def().literals;
    if (r->command >= 1 && static_cast<size_t>(r->command) <= lits.size())
      number = std::atoi(lits[static_cast<size_t>(r->command) - 1].c_str());
  } else if (r) {
    number = r->command;
  }
  // The two records after the table's are the command's too.
  AdvanceToNextRecord();
  AdvanceToNextRecord();
  const int32_t entry = NearestTableEntry(number, SpindleSpeedForTables(false));
  if (entry < 0) return;
  const TableItem& item = Def().tables.at(number).table[static_cast<size_t>(entry)];
  Add(item.code, false);
  TurretState().matchedTableValue = item.speed;
}
void C_OutputNearestToolTableIndex() {
  const int32_t a = WhichRecord().rpm;
  int32_t best = kNoDifference;
  int32_t result = -1;
  const PostProcessor& def = Def();
  for (const int32_t id : {kOffsetTable1, kOffsetTable2}) {
    const auto it = def.tables.find(id);
    if (it == def.tables.end() || it->second.table.empty()) continue;
    const auto& items = it->second.table;
    const int32_t n = items.front().speed;
    for (int32_t j = 0; j < n && static_cast<size_t>(j) + 1 < items.size(); ++j) {
      // 32-bit differences: a speed difference of 32,768 or more stays large instead of
      // wrapping negative and winning.
      const int32_t d = std::abs(a - items[static_cast<size_t>(j) + 1].speed);
      if (d < best) {
        best = d;
        result = id == kOffsetTable1 ? j : j + 20;
      }
    }
  }
  if (result < 0) result = CurWhichOp().op;
  OutputCodeWithValue(SpindleLabelOf(Which()), result);
}
void NumberWithSpindleLabel(int32_t number, const OpInstID& op) {
  double value = 0;
  if (!NumberBuiltinValue(number, value)) return;
  OutputCodeWithValue(SpindleLabelOf(op), value);
}
void C_OutputCode6Number100() { NumberWithSpindleLabel(100, Which()); }
void C_OutputCode6Number101() {
  const PostOpInstance& p = PrevWhichOp();
  NumberWithSpindleLabel(101, p.op > 0 ? OpInstID{p.op, p.inst} : Which());
}

// ---- Tool-offset numbers ----
void C_RepeatOffsetNumber() { OutputNamedInt(Def().formInfo.offsetLabel, CodeState().LastToolOffset); }
void C_OutputToolOffsetNumber() {
  const int32_t t = WhichTool();
  int32_t n = CurWhichOp().op;
  if (t >= 1 && t <= 8) n = t;
  else if (t >= 21 && t <= 26) n = t - 12;
  Add(FormatIntByName(n, Def().formInfo.offsetLabel).c_str(), false);
  CodeState().LastToolOffset = n;
}

// ---- Turret indexing ----
void IndexLines(int32_t a, int32_t b, bool fromPosition) {
  const TurretSteps s = TurretIndexSteps(a, b);
  for (int32_t i = 0; i < s.count; ++i) {
    const bool last = i + 1 == s.count;
    RunCommandRow(!fromPosition && last ? 166 : 167);
    Add(s.m16 ? "M16" : "M06", false);
    if (last) RunCommandRow(fromPosition ? 70 : 25);
    C_EOL(true);
  }
}
void C_OutputTurretIndexToNext() { IndexLines(WhichTool(), NextOpTool(), false); }
void C_OutputTurretIndexFromPosition() { IndexLines(TurretPosition(), WhichTool(), true); }
// 8 stations, one direction: from the next tool (or the working one) on to the end station.
void EightStationLines(int32_t from, int32_t to, bool m55) {
  const int32_t end = to + (to < from ? 8 : 0);
  for (int32_t i = from + 1, line = 0; i <= end; ++i, ++line) {
    const bool last = i == end;
    if (line > 0) RunCommandRow(167);
    if (!m55) {
      Add("M06", false);
      if (!last) C_EOL(true);
    } else if (line == 0) {
      Add("M06", false);
      C_EOL(true);
    } else if (last) {
      Add("M06", false);
    } else {
      Add("M55", false);
      C_EOL(true);
    }
  }
}
void C_OutputTurretM06ToNext() { EightStationLines(NextOpTool(), WhichTool(), false); }
void C_OutputTurretM06M55() { EightStationLines(WhichTool(), TurretPosition(), true); }
void StepCount(int32_t a, int32_t b) {
  char text[24];
  std::snprintf(text, sizeof text, "L%d", (a < b ? a + 15 : a) - b);
  Add(text, false);
}
void C_OutputTurretStepsToNext() { StepCount(WhichTool(), NextOpTool()); }
void C_OutputTurretStepsFromPosition() { StepCount(TurretPosition(), WhichTool()); }

// ---- Drill-cycle fields ----
constexpr const char* kFieldDepth = "DrillCycle.Field.Depth";
constexpr const char* kFieldRLevel = "DrillCycle.Field.RLevel";
constexpr const char* kFieldPeck = "DrillCycle.Field.Peck";

// The field's code text in the operation's own cycle; empty (nothing written) without one.
std::string FieldLabel(const char* field) {
  const auto cycle = FindOwnDrillingCycle(CurGlobalOp());
  return cycle ? ParameterLabel(cycle.get(), field) : std::string();
}
int32_t DepthSlot() { return OpPostKind(CurWhichOp()); }
int32_t EndState() { return GetCurStepStateID(0); }
// Number 390, the reference level of the current feature, in output terms; 0 while it delivers
// nothing.
double ReferenceLevel() {
  double v = 0;
  NumberBuiltinValue(390, v);
  return v;
}
void WriteField(const char* field, AxisVal& v) {
  const std::string label = FieldLabel(field);
  if (!label.empty()) OutputNamedAxisValue(label, v);
}
void C_OutputDrillDepth() {
  if (IsPostableLatheOp(CurWhichOp().op)) return;  // the turning station's drilling depth is not kept
  AxisVal v = MakeAxisVal(DepthSlot(), EndState());
  v.ToOutputTerms();
  if (Def().drillingInfo.depthType == 1) v.value -= ReferenceLevel();
  v.value = std::fabs(v.value);
  WriteField(kFieldDepth, v);
}
void C_OutputDrillDepthAdjusted() {
  if (IsPostableLatheOp(CurWhichOp().op)) return;
  AxisVal v = MakeAxisVal(DepthSlot(), EndState());
  v.ToOutputTerms();
  if (Def().drillingInfo.depthType != 0 || !CodeState().AbsoluteMode) v.value -= ReferenceLevel();
  v.value += TurretState().drillDepthAdjust;
  WriteField(kFieldDepth, v);
}
void C_OutputDrillRLevel() {
  AxisVal v = MakeAxisValFromValue(DepthSlot(), ReferenceLevel() - TurretState().drillDepthAdjust, EndState());
  WriteField(kFieldRLevel, v);
}
void C_OutputDrillPeck() {
  const std::string label = FieldLabel(kFieldPeck);
  if (label.empty()) return;
  const double peck = OpDrillValues(CurWhichOp().op).peck * PostRun().unitFactor;
  Add(FormatValue(*FormatByName(label), peck).str(), false);
}
void C_SetDrillDepthAdjust() { TurretState().drillDepthAdjust = StringToDouble(GetRequiredLiteral()); }

}  // namespace

TurretCommandState& TurretState() {
  static TurretCommandState state;
  return state;
}
void ResetTurretCommandState() { TurretState() = TurretCommandState{}; }

TurretSteps TurretIndexSteps(int32_t a, int32_t b) {
  if (b < a) return a - b < 8 ? TurretSteps{a - b, false} : TurretSteps{b - a + 15, true};
  return b - a < 8 ? TurretSteps{b - a, true} : TurretSteps{a - b + 15, false};
}

int32_t NearestTableEntry(int32_t table, int32_t speed) {
  const auto& def = PostFormPtr();
  if (!def) return -1;
  const auto it = def->tables.find(table);
  if (it == def->tables.end() || it->second.table.empty()) return -1;
  const auto& items = it->second.table;
  int32_t best = 0;
  for (size_t i = 1; i < items.size(); ++i)
    if (std::llabs(int64_t(items[i].speed) - speed) < std::llabs(int64_t(items[size_t(best)].speed) - speed))
      best = static_cast<int32_t>(i);
  return best;
}

void RegisterTurretCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {313, &C_OutputNearestToolTableIndex}, {315, &C_OutputGearRange},
      {317, &C_OutputCode6Number100},        {318, &C_OutputCode6Number101},
      {326, &C_RepeatOffsetNumber},          {327, &C_OutputTurretIndexToNext},
      {328, &C_OutputTurretIndexFromPosition}, {335, &C_OutputToolOffsetNumber},
      {408, &C_OutputNearestTableText},      {447, &C_OutputTurretM06ToNext},
      {448, &C_OutputTurretM06M55},          {449, &C_OutputTurretStepsToNext},
      {450, &C_OutputTurretStepsFromPosition},
      {311, &C_OutputDrillDepth},            {340, &C_OutputDrillDepthAdjusted},
      {398, &C_OutputDrillPeck},             {443, &C_OutputDrillRLevel},
      {339, &C_SetDrillDepthAdjust},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
