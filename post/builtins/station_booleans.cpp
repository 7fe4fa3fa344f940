#include "post/builtins/station_booleans.h"

#include "document/op_post_queries.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_op_records.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

const trPostOperation* WorkingRecord() {
  const PostOpInstance& w = CurWhichOp();
  return w.op > 0 ? FindPostOpRecord(OpInstID{w.op, w.inst}) : nullptr;
}

int32_t WorkingTool() {
  const trPostOperation* r = WorkingRecord();
  return r ? r->tool : 0;
}

// The position record of the tool's place in its turret group: a default record (neither
// spinning nor automatic) without a tool, a group or a position in the group's range.
CToolPos WorkingToolPosition() {
  CToolPos pos;
  const int32_t tool = WorkingTool();
  if (tool > 0) GetToolTGPosDef(tool, pos);
  return pos;
}

bool B_LatheOpStationOption2() {
  const PostOpInstance& w = CurWhichOp();
  return IsPostableLatheOp(w.op) && GetPostLatheOp(OpInstID{w.op, w.inst}).stationOption2 != 0;
}

bool B_ToolOffsetChanged() {
  const PostOpInstance& prev = PrevWhichOp();
  if (prev.op <= 0 || !FindPostOpRecord(OpInstID{prev.op, prev.inst})) return true;
  const PostOpInstance& w = CurWhichOp();
  return PostOpToolOffsetNumber(prev.op, prev.inst) != PostOpToolOffsetNumber(w.op, w.inst);
}

bool B_MachineOption() { return MachDefToolPosOverride(); }

// The tool-change park location of the working operation's work piece and tool group (1 and 1
// outside the operation loop) moves the axis with park type 1, which the user sees as mode 3.
bool ParkAxisType1(int32_t axis) {
  int32_t wp = 1, tg = 1;
  if (PostOpActive) {
    const trPostOperation* r = WorkingRecord();
    wp = r ? r->workpiece : 0;
    tg = r ? r->turretGroup : 0;
  }
  int32_t mode = 3;
  return GetParkAxisMode(wp, tg, axis, mode) && mode == 3;
}

template <int Axis>
bool B_ParkAxisType1() {
  return ParkAxisType1(Axis);
}

bool B_ParkAxesType1() { return ParkAxisType1(0) || ParkAxisType1(MachDefQuery::LathePart() ? 2 : 1); }

bool B_ToolPositionSpins() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!def || !def->formInfo.useToolPostion || MachDefToolPosOverride()) return true;
  return WorkingToolPosition().spins_tool();
}

bool B_ToolPositionSpinsTool() { return WorkingToolPosition().spins_tool(); }
bool B_ToolPositionIsATC() { return WorkingToolPosition().atc(); }

// The tool-change position along X (slot 0) or Z (slot 2). While the state axis values hold for
// this record it is the working tool's tool-change shift; when the machine overrides tool
// positions and the axis parks other than by its own type 1, the park location decides and the
// value is empty; else the machine axis at the operation's start.
template <int Slot>
void N_ToolChangeAxisPos() {
  if (BuiltinState().reselectAxisSet) {
    double shift[3] = {0, 0, 0};
    if (const QVTools::QV_MarskTool* t = WorkingTool() > 0 ? QVTools::GetTool(WorkingTool()) : nullptr)
      t->GetTCShift(shift, true);
    AxisVal v = MakeAxisValFromValue(Slot, shift[Slot], 25);
    PushAxisValResult(v);
    return;
  }
  if (MachDefToolPosOverride()) {
    const trPostOperation* r = WorkingRecord();
    int32_t mode = 0;
    GetParkAxisMode(r ? r->workpiece : 0, r ? r->turretGroup : 0, Slot, mode);
    if (mode != 1) {
      AxisVal empty;
      PushAxisValResult(empty);
      return;
    }
  }
  AxisVal v = GetInterpAxisPosition(Slot, 25);
  PushAxisValResult(v);
}

// The home value of the machine axis a slot's output drives, as a freshly set-up machine stands
// there: the definition's home, in the tree's units for a linear axis. An empty value when the
// slot is not linear at the operation's start or its axis is not one of the definition's.
template <int Slot>
void N_InitialAxisPos() {
  CPostInterpolationSet& set = PostInterpolationSet();
  AxisVal v;
  if (set.CheckLinear(Slot, 28)) {
    const auto output = set.GetLinear(Slot);
    const int i = output && output->axisNode ? FindMachNode(the_machine_def, MTKString(output->axisNode->name())) : -1;
    if (i >= 0 && the_machine_def.node_type(i) == CNodeDef::kAxisNode) {
      const auto* axis = static_cast<const CAxisDef*>(the_machine_def.node(i));
      const double k = axis->axis_type() == CAxisDef::kLinear ? MachTree::MachUnitFactor() : 1.0;
      v = AxisVal(axis->get_home() * k, output);
      v.provenance.stateID = 28;
    }
  }
  PushAxisValResult(v);
}

}  // namespace

int32_t PostOpToolOffsetNumber(int16_t op, int32_t inst) {
  const trPostOperation* r = op > 0 ? FindPostOpRecord(OpInstID{op, inst}) : nullptr;
  if (!r) return 0;
  int32_t tip = 1;
  if (GetOpCustomParam(op, "ToolTip", &tip) && tip == 0) return -1;
  return r->tlOffset;
}

void RegisterStationBooleanBuiltins() {
  SetBooleanBuiltin(107, &B_LatheOpStationOption2);
  SetBooleanBuiltin(22, &B_ToolOffsetChanged);
  SetBooleanBuiltin(481, &B_MachineOption);
  SetBooleanBuiltin(530, &B_ToolPositionSpins);
  SetBooleanBuiltin(548, &B_ToolPositionSpinsTool);
  SetBooleanBuiltin(547, &B_ToolPositionIsATC);
  SetBooleanBuiltin(314, &B_ParkAxisType1<0>);
  SetBooleanBuiltin(315, &B_ParkAxisType1<1>);
  SetBooleanBuiltin(316, &B_ParkAxisType1<2>);
  SetBooleanBuiltin(100, &B_ParkAxesType1);
  SetNumberBuiltin(93, &N_ToolChangeAxisPos<0>);
  SetNumberBuiltin(92, &N_ToolChangeAxisPos<2>);
  SetNumberBuiltin(61, &N_InitialAxisPos<0>);
  SetNumberBuiltin(62, &N_InitialAxisPos<2>);
}
