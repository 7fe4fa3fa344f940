/*
 * Answers yes-or-no questions about the working operation, each looked up by a numeric id in the
 * boolean table. The answers come from the operation's turning station, its tool and the cycle
 * labels of the post definition, read afresh at each call, so they follow the working operation.
 * The lathe-cycle questions build on each other: the axis test asks the cycle test first, and that
 * one ends in PostHasLatheCycleFor. RegisterTurningBooleanBuiltins enters the functions in the
 * table and has to run before an id can be looked up.
 */
#include "post/builtins/turning_booleans.h"

#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/turning_numbers.h"
#include "post/definition/post_tables.h"
#include "post/flow/drill_queries.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/run/post_op_records.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

namespace {

using Korvanex::PostEngine::CycleLabel;

template <int Kind>
bool B_StationKind() {
  // Off a lathe part the answer is false whatever the station holds; B_SpindleKind has no such
  // guard.
  return MachDefQuery::LathePart() && WhichOpTurnStation().stationKind == Kind;
}
template <int Kind>
bool B_SpindleKind() {
  return WhichOpTurnStation().spindleKind == Kind;
}
bool B_StationOption1() { return WhichOpTurnStation().stationOption1 != 0; }
bool B_StationOption3() {
  // The threading test goes through the table, so with no function under 38 it is left out. While
  // threading holds, option 3 reads as false even if its byte is set.
  const BuiltinBooleanFn threading = BooleanBuiltin(38);
  if (threading && threading()) return false;
  return MachDefQuery::LathePart() && WhichOpTurnStation().stationOption3 != 0;
}
bool B_StationOption4() { return WhichOpTurnStation().rThread.stationOption4 != 0; }
bool B_StationOption5() { return WhichOpTurnStation().rThread.stationOption5 != 0; }
bool B_StationOption6() { return WhichOpTurnStation().rThread.stationOption6 != 0; }
bool B_StationOption7() { return WhichOpTurnStation().rThread.stationOption7 != 0; }

bool B_LatheCycleOp() {
  const int16_t op = CurWhichOp().op;
  // The test for a positive op stands first so that the queries after it are not asked about a
  // missing operation.
  if (op <= 0 || GetOpStrokeSync(op) || !IsPostableLatheOp(op)) return false;
  return PostHasLatheCycleFor(op);
}

// The lathe cycle's axis along the cut (Z for a station of kind 0 or 1, else X) is not turned
// over for the working operation's first instance.
bool B_LatheCycleAxisNotMirrored() {
  if (!MachDefQuery::LathePart() || !B_LatheCycleOp()) return false;
  const int32_t kind = WhichOpTurnStation().stationKind;
  const int32_t axis = kind == 0 || kind == 1 ? 2 : 0;
  return !AxisMirroredForOp(axis, OpInstID{CurWhichOp().op, 1});
}

// The working operation's tool is a lathe tool (type 1), of the centre form or not.
int32_t WorkingTool() {
  const PostOpInstance& w = CurWhichOp();
  const trPostOperation* r = w.op > 0 ? FindPostOpRecord(OpInstID{w.op, w.inst}) : nullptr;
  return r ? r->tool : 0;
}
bool CentreForm(int32_t tool) { return dynamic_cast<const QVTools::QV_UtilLT*>(QVTools::GetTool(tool)) != nullptr; }
bool B_LatheToolNotCenter() {
  const int32_t tool = WorkingTool();
  // No operation, no record and a tool of another type all give false here and in
  // B_LatheToolCenter, so the two are not opposites of each other.
  return tool > 0 && GetToolType(tool) == 1 && !CentreForm(tool);
}
bool B_LatheToolCenter() {
  const int32_t tool = WorkingTool();
  return tool > 0 && GetToolType(tool) == 1 && CentreForm(tool);
}

}  // namespace

bool PostHasLatheCycleFor(int16_t op) {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!def) return false;
  const auto& c = def->turningCycles;
  const CycleLabel* label = nullptr;
  // Kinds 3, 4, 5 and 7 decide without looking at op; op counts only in the default case, where
  // operation type 0 selects the finish label.
  switch (GetCycleKind()) {
    case 3: label = &c.contourRoughTurn.Cycle; break;
    case 4: label = &c.contourRoughFace.Cycle; break;
    case 5: label = &c.patternShift.Cycle; break;
    case 7: label = &c.threading.Cycle; break;
    default:
      if (GetLOpType(op) == 0) label = &c.finish.Cycle;
      break;
  }
  // A null label means that the kind has no canned cycle, an empty one that the post leaves it
  // undefined.
  return label && !label->label.empty();
}

void RegisterTurningBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {33, &B_StationKind<0>},   {34, &B_StationKind<1>},   {35, &B_StationKind<2>},   {306, &B_StationKind<3>},
      {41, &B_SpindleKind<0>},   {42, &B_SpindleKind<1>},   {43, &B_SpindleKind<2>},   {44, &B_SpindleKind<3>},
      {46, &B_StationOption1},   {229, &B_StationOption3},  {88, &B_StationOption4},   {76, &B_StationOption5},
      {77, &B_StationOption6},   {242, &B_StationOption7},  {45, &B_LatheCycleOp},
      {420, &B_LatheCycleAxisNotMirrored},
      {362, &B_LatheToolNotCenter}, {363, &B_LatheToolCenter},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
}
