#include "post/builtins/tool_numbers.h"

#include <cmath>

#include "document/custom_fields.h"
#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/math_operators.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_tool_list.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kCentreFormKind = 217;  // the lathe utility tool, sized by its diameter

double Units() { return PostRun().unitFactor; }
// Built afresh at each call, so it follows the working operation as the post moves on.
OpInstID WhichId() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }

// The tool the rows mean: the tool loop's entry while it runs, else the working operation's
// record (post error "Invalid Post Op" without one).
int32_t TheTool() { return GetPostOpTool(WhichId()); }
// The tool named by the working operation's record itself.
int32_t RecordTool() { return GetPostOpRecord(WhichId()).tool; }

// Tool type 0 is a mill tool and type 1 a lathe tool. The number is tested first, so the type is
// not asked for when there is no tool, and callers may pass 0 or a negative number.
bool IsMill(int32_t tool) { return tool > 0 && GetToolType(tool) == 0; }
bool IsLathe(int32_t tool) { return tool > 0 && GetToolType(tool) == 1; }
bool IsCentreForm(int32_t tool) { return IsLathe(tool) && GetLTlTypeChecked(tool) == kCentreFormKind; }

// Radius as numbers 349 and 109 take it: a mill tool's cutting radius, half a centre-form lathe
// tool's size, another lathe tool's tip radius; part units.
double ToolRadiusInPart(int32_t tool) {
  if (IsMill(tool)) return GetMTlRad(tool);
  // A centre-form tool is a lathe tool as well, so it has to be tested before the general lathe
  // case or its tip radius would be taken.
  if (IsCentreForm(tool)) return GetLTlSize(tool) / 2.0;
  if (IsLathe(tool)) return GetLTlTipRad(tool);
  return 0.0;
}

// Number 2 goes by the current operation's tool, while 107 and 366 go by TheTool and so follow a
// running tool loop.
void N_PostToolNumber() { PushIntegerResult(PostToolNumber(GetCurOpTool())); }
void N_ToolNumber() { PushIntegerResult(PostToolNumber(TheTool())); }
// Gives the tool's own number without the change to a tool id that PostToolNumber makes for
// automatic-change tools.
void N_RawToolNumber() { PushIntegerResult(TheTool()); }
void N_ToolTGPos() {
  const int32_t t = TheTool();
  PushIntegerResult(t > 0 ? GetToolTGPos(t) : 0);
}
void N_ToolTG() {
  const int32_t t = TheTool();
  PushIntegerResult(t > 0 ? GetToolTG(t) : 0);
}
void N_ToolSubPos() {
  const int32_t t = TheTool();
  PushNumericConstant(t > 0 ? GetToolSubPos(t) : 0.0);
}
void N_OpToolSubPos() { PushNumericConstant(GetCurToolSubPos()); }

void N_ToolPosition() {
  const auto& def = PostFormPtr();
  // Position 1 is the answer when the post does not use tool positions or the machine definition
  // overrides them; the tool is then not looked at, so a missing one raises no error.
  if (!def || !def->formInfo.useToolPostion || MachDefToolPosOverride()) {
    PushIntegerResult(1);
    return;
  }
  const int32_t t = TheTool();
  const QVTools::QV_MarskTool* tool = t > 0 ? QVTools::GetTool(t) : nullptr;
  if (!tool) {
    // A missing tool stops an upgraded post with an error; another post gets -32768 and goes on.
    if (def->wasPSTUPgrade) ThrowPostException("Invalid tool used while getting the tool position.");
    PushIntegerResult(-32768);
    return;
  }
  PushIntegerResult(tool->GetTGPos());
}

// The operation's turret group is taken when it is above 0. Failing that, a post with the old
// XZ-plane setting gets -1 unless it is a stepper post, and the remaining cases raise the post
// error.
void N_ToolGroup() {
  if (PostOpActive) {
    const int32_t tg = GetPostOpRecord(WhichId()).turretGroup;
    if (tg > 0) {
      PushIntegerResult(tg);
      return;
    }
  }
  const auto& def = PostFormPtr();
  if (!IsStepperPost() && def && def->formInfo.oldStyleMillOpXZPlane) {
    PushIntegerResult(-1);
    return;
  }
  ThrowPostException("Toolgroup called on a non tool op.");
}

// The tool of the next tool change seen from the working operation: the working tool itself
// when the search comes back to it or finds a tool that is not in the part's list.
template <bool Position>
void N_NextTool() {
  const int32_t t = TheTool();
  // The search works on tool ids of automatic-change tools, so a tool in another position has no
  // next change and gives -1.
  if (t <= 0 || !IsToolATC(t)) {
    PushIntegerResult(-1);
    return;
  }
  const int32_t id = GetToolID(t);
  OpInstID n{0, 1};
  NextChangeTool(WhichId(), id, &n);
  // Starts as the working tool and is replaced only when the search lands on another operation
  // whose tool has status 2, so the result below never rests on an unlisted tool.
  int32_t tool = t;
  if (!(n.op == WhichId().op && n.inst == WhichId().inst)) {
    const int32_t nt = GetPostOpRecord(n).tool;
    if (GetToolStatus(nt) == 2) tool = nt;
  }
  if (Position)
    PushIntegerResult(GetToolTGPos(tool));
  else
    PushIntegerResult(tool == t ? id : PostToolNumber(tool));
}

// Gives the tool that follows the working one in the flow, falling back to the flow's first tool
// when no later operation uses a different one. Without a flow, or when the flow has no tool, the
// result is -1.
void N_TurretTool() {
  const int32_t first = PostCurrentFlow() > 0 ? GetFlowFirstTool(-1) : -1;
  if (first <= 0) {
    PushIntegerResult(-1);
    return;
  }
  if (!PostOpActive) {
    PushIntegerResult(first);
    return;
  }
  // The search starts at instance 1 of the working operation, whichever instance is being posted.
  OpInstID next{0, 1};
  if (GetNextPostOpDiffTool(OpInstID{CurWhichOp().op, 1}, next))
    PushIntegerResult(PostToolNumber(GetPostOpRecord(next).tool));
  else
    PushIntegerResult(PostToolNumber(first));
}

// The tool at the turret position the flow's tool list stands on.
int32_t TurretPositionTool() { return ToolListCount() > 0 ? ToolListTool() : 0; }
// With an empty tool list the tool is 0, which PostToolNumber turns into -1; the position number
// below gives 0 in the same case.
void N_TurretToolNumber() { PushIntegerResult(PostToolNumber(TurretPositionTool())); }
void N_TurretToolTGPos() {
  const int32_t t = TurretPositionTool();
  PushIntegerResult(t > 0 ? GetToolTGPos(t) : 0);
}

void N_ToolLengthOffset() {
  const int32_t t = TheTool();
  if (t <= 0) {
    PushIntegerResult(0);
    return;
  }
  // Tools of class 0 carry their own length offset, and a negative stored value is given as 0.
  // Other classes use the current offset number.
  if (QVTools::GetToolClass(t) != 0) {
    PushIntegerResult(GetCurTLOffset());
    return;
  }
  const int32_t own = GetToolLenOffset(t);
  PushIntegerResult(own < 0 ? 0 : own);
}

// The offset number the post writes; remembered as the last one for boolean 197.
int32_t OffsetNumber() {
  // In a tool loop the offset comes from the listed entry, and its fraction is cut off by the
  // cast; otherwise the current offset is used.
  const int32_t n = PostToolListCount() > 0 ? static_cast<int32_t>(GetPostOpTLOffset(WhichId())) : GetCurTLOffset();
  // Command 798 compares with this field, so once the post has asked for number 12 or 69, it stays
  // silent until the offset differs. Number 378 reads an offset without storing it.
  CodeState().LastToolOffset = n;
  return n;
}
void N_OffsetNumber() { PushIntegerResult(OffsetNumber()); }
// Offsets 21 to 40 come out as 1 to 20, so 25 gives 5 and 20 stays 20. LastToolOffset keeps the
// full 25, as it is stored before the reduction.
void N_OffsetNumberBelow21() {
  const int32_t n = OffsetNumber();
  PushIntegerResult(n > 20 ? n - 20 : n);
}
void N_PostOpOffsetNumber() { PushNumericConstant(GetPostOpTLOffset(WhichId())); }
// Reduces in the same way, but on the record's tool number, so a tool loop does not change it and
// automatic-change ids are not used.
void N_ToolNumberBelow21() {
  const int16_t n = static_cast<int16_t>(RecordTool());
  PushIntegerResult(n > 20 ? n - 20 : n);
}

void N_NumFlutes() {
  const int32_t t = TheTool();
  const QVTools::QV_MillTool* m = IsMill(t) ? QVTools::GetMillTool(t) : nullptr;
  // The fallback is 1 and not 0, so a post that divides a feed by the flute count has a usable
  // divisor for a lathe tool or no tool.
  PushIntegerResult(m ? m->GetNumFlutes() : 1);
}
void N_MillToolLength() {
  const int32_t t = TheTool();
  PushNumericConstant(IsMill(t) ? GetMTlLen(t) * Units() : 0.0);
}
// Unlike number 108, this takes the current operation's tool and leaves the length in part units.
void N_PostOpToolLength() {
  const int32_t t = GetCurOpTool();
  PushNumericConstant(IsMill(t) ? GetMTlLen(t) : 0.0);
}
void N_ToolDiameter() {
  const int32_t t = TheTool();
  // A centre-form lathe tool's size is already a diameter.
  const double d = IsCentreForm(t) ? GetLTlSize(t) : 2.0 * ToolRadiusInPart(t);
  // A mill tool of radius 0.25 with a unit factor of 25.4 gives 2 * 0.25 * 25.4 = 12.7. The
  // scaling comes last, so both branches above stay in part units.
  PushNumericConstant(d * Units());
}
void N_ToolRadius() { PushNumericConstant(ToolRadiusInPart(TheTool()) * Units()); }
// Goes by the operation's record, as do the flute length and shank diameter below, so a running
// tool loop does not alter these results.
void N_CornerRadius() {
  const int32_t t = RecordTool();
  PushNumericConstant(t > 0 ? GetMTlCornerRad(t) * Units() : 0.0);
}
void N_LeadLength() {
  const int32_t t = TheTool();
  const QVTools::QV_MillTool* m = IsMill(t) ? QVTools::GetMillTool(t) : nullptr;
  if (!m) {
    PushNumericConstant(0.0);
    return;
  }
  const int32_t type = m->GetType();
  const auto* bore = dynamic_cast<const QVTools::QV_Bore*>(m);
  // Both the type code and the class must fit for the non-cutting length; a tool of type 9 or 16
  // that is not a QV_Bore falls back to its lead tip.
  PushNumericConstant((type == 9 || type == 16) && bore ? bore->GetNonCuttingLen(true) : m->GetLeadTip(true));
}
void N_FluteLength() {
  const int32_t t = RecordTool();
  const QVTools::QV_MillTool* m = IsMill(t) ? QVTools::GetMillTool(t) : nullptr;
  PushNumericConstant(m ? m->GetFluteLen(true) : 0.0);
}
void N_ShankDiameter() {
  const int32_t t = RecordTool();
  const QVTools::QV_MillTool* m = IsMill(t) ? QVTools::GetMillTool(t) : nullptr;
  PushNumericConstant(m ? 2.0 * m->GetShankRad(true) : 0.0);
}
void N_StickOutLength() {
  const int32_t t = TheTool();
  // The lookup needs just the common tool class, so mill and lathe tools are both answered.
  const QVTools::QV_MarskTool* tool = t > 0 ? QVTools::GetTool(t) : nullptr;
  PushNumericConstant(tool ? tool->GetStickOutLen(true) * Units() : 0.0);
}
// One component of the tool's offset vector, in output units; 0 for no tool.
template <int Axis>
void N_ToolOffset() {
  const int32_t t = TheTool();
  TPt3d v{0, 0, 0};
  // A tool without an offset vector gives 0 on each axis, the same as a vector that really is
  // zero; the post cannot tell the two apart.
  if (t <= 0 || !GetToolOffsetVector(t, v)) {
    PushNumericConstant(0.0);
    return;
  }
  PushNumericConstant((Axis == 0 ? v.x : Axis == 1 ? v.y : v.z) * Units());
}
void N_DrillTipAboveClearance() {
  const int16_t op = CurWhichOp().op;
  const int32_t t = TheTool();
  // The operation must exist, have custom data with a description and use a mill tool; otherwise
  // the number is 0.
  if (op <= 0 || !GetOpCustomDataWithDesc(op, nullptr, nullptr) || !IsMill(t)) {
    PushNumericConstant(0.0);
    return;
  }
  // Point length and start height are both in part units, so they are added first and scaled once:
  // 0.3 and 0.1 with a factor of 25.4 give 10.16.
  PushNumericConstant((GetToolPointLength(t) + GetPostOpRecord(WhichId()).drillStartZ) * Units());
}
template <bool Full>
void N_LatheToolWidth() { PushNumericConstant(LatheToolWidth(TheTool(), Full) * Units()); }
// The twin of the template above for the record's tool: 350 and 428 follow the tool loop, 352 and
// 427 do not.
template <bool Full>
void N_PostOpLatheToolWidth() {
  const int32_t t = RecordTool();
  PushNumericConstant(t >= 1 ? LatheToolWidth(t, Full) * Units() : 0.0);
}
void N_TurretGroupCount() { PushNumericConstant(GetTGCount()); }

// While the tool loop runs the tool's frame is not placed: the insert's own angles stand in.
template <bool Front>
void N_LatheAngle() {
  const int32_t t = TheTool();
  double a = 0.0;
  // Tool 0 passes this test, but the angle functions give 0 for anything that is not a lathe tool,
  // so no separate case is needed.
  if (t >= 0) {
    const bool list = PostToolListCount() > 0;
    a = Front ? (list ? LatheInsertFrontAngle(t) : LatheFrontAngle(t)) : (list ? LatheInsertAngle(t) : LatheEdgeAngle(t));
  }
  PushNumericConstant(a);
}
// In an operation (and outside a tool loop's list) the tool points in its record's work piece,
// else in the first.
void N_LatheToolOrientation() {
  const int32_t t = TheTool();
  // Only a negative tool number gives -1. Tool 0 goes on and comes back as 0 degrees, since
  // LatheToolVectorAngle finds no lathe tool for it.
  if (t < 0) {
    PushNumericConstant(-1.0);
    return;
  }
  const int32_t wp = PostOpActive && PostToolListCount() == 0 ? GetPostOpRecord(WhichId()).workpiece : 1;
  PushNumericConstant(LatheToolVectorAngle(t, 2, wp));
}
void N_LatheInsertAngle() {
  const int32_t t = TheTool();
  PushNumericConstant(IsLathe(t) && !IsCentreForm(t) ? LatheInsertAngle(t) : 0.0);
}
void N_LatheInsertFrontAngle() {
  const int32_t t = TheTool();
  PushNumericConstant(IsLathe(t) && !IsCentreForm(t) ? 0.0 : LatheInsertFrontAngle(t));
}

}  // namespace

int32_t PostToolNumber(int32_t tool) {
  // Tested before the position lookup, so callers can pass the 0 that stands for no tool.
  if (tool <= 0) return -1;
  return IsToolATC(tool) ? GetToolID(tool) : tool;
}

double GetToolPointLength(int32_t tool) {
  const QVTools::QV_MillTool* m = IsMill(tool) ? QVTools::GetMillTool(tool) : nullptr;
  if (!m) return 0.0;
  // Height of a cone from radius r down to radius tip, with angleDeg the half angle in degrees.
  // For r = 5, tip = 0 and a 118 degree point the half angle is 59, giving 5 * 0.5150 / 0.8572,
  // about 3.004.
  auto cone = [](double r, double tip, double angleDeg) {
    const double s = std::sin(angleDeg * rad_con), c = std::cos(angleDeg * rad_con);
    // A sine near 0 would make the division blow up, and a cosine near 0 means a flat end without
    // height. Equal radii leave no cone.
    if (std::fabs(s) < 5e-5 || std::fabs(c) < 5e-5 || std::fabs(r - tip) <= xAccuracy) return 0.0;
    return (r - tip) * c / s;
  };
  // The shoulder uses the draft angle as it stands, while the tip angle is a full angle and is
  // halved. With shoulder radius 4, pilot radius 1, draft angle 30, tip angle 60 and pilot length
  // 2 the parts are 5.196 + 1.732 + 2 = 8.928.
  if (const auto* centre = dynamic_cast<const QVTools::QV_CenterDrill*>(m)) {
    // The shoulder cone at the centre drill's own angle, then the pilot's point and the pilot.
    return cone(centre->GetShoulderRad(true), centre->GetPilotRad(true), centre->GetDraftAngle()) +
           cone(centre->GetPilotRad(true), 0.0, centre->GetTipAngle() / 2.0) + centre->GetPilotLen(true);
  }
  return cone(GetMTlRad(tool), GetMTlTipRad(tool), GetMTlTipAngle(tool) / 2.0);
}

namespace {
// Null for a mill tool or no tool, which is how the four angle functions below come to give 0 in
// those cases.
const QVTools::QV_MarskTool* LatheToolOf(int32_t tool) { return IsLathe(tool) ? QVTools::GetTool(tool) : nullptr; }
}  // namespace
double LatheEdgeAngle(int32_t tool) { return LatheToolOf(tool) ? LTlFrameEdgeAngle(LatheToolOf(tool)) : 0.0; }
double LatheFrontAngle(int32_t tool) { return LatheToolOf(tool) ? LTlFrameEdgeComplement(LatheToolOf(tool)) : 0.0; }
double LatheInsertAngle(int32_t tool) { return LatheToolOf(tool) ? LTlInsertEdgeAngle(LatheToolOf(tool)) : 0.0; }
double LatheInsertFrontAngle(int32_t tool) {
  return LatheToolOf(tool) ? LTlInsertEdgeComplement(LatheToolOf(tool)) : 0.0;
}

double LatheToolVectorAngle(int32_t tool, int32_t kind, int32_t wp, bool negate) {
  const QVTools::QV_LatheTool* l = IsLathe(tool) ? QVTools::GetLatheTool(tool) : nullptr;
  if (!l || kind != 2) return 0.0;
  // The direction each orientation code names (the side flag does not turn it).
  static const TPt3d kDirections[8] = {{0, 1, 0}, {0, 1, 0}, {0, -1, 0}, {0, -1, 0},
                                       {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
  const int32_t code = l->GetOrientation();
  // A code outside 0 to 7 takes entry 6, the -X direction, so the table is never read out of
  // bounds.
  TPt3d v = code >= 0 && code < 8 ? kDirections[code] : kDirections[6];
  // The turn into the work piece has to come before the angle is taken, since atan2 uses X and Y
  // alone and drops whatever Z the turned vector has.
  if (wp > 0) {
    trMatrix m;
    TransformNorm(v, GetToolPosToWPMatrix(tool, wp, m));
  }
  // Without a work piece, code 0 points along +Y and gives 90, code 2 gives -90 and code 5 gives
  // 180. Negation follows, so code 5 can also come out as -180.
  const double a = std::atan2(v.y, v.x) / rad_con;
  return negate ? -a : a;
}

double LatheToolWidth(int32_t tool, bool full) {
  if (!IsLathe(tool)) return 0.0;
  // The full flag adds the tip offset for type 10, makes no difference for type 11, and decides
  // for type 12 between the thread tool's width and 0. Other lathe types have no width here.
  switch (GetLTlType(tool)) {
    case 10: {
      const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
      return GetLTlTipWidth(tool) + (full && l ? l->GetTipOffset(true) : 0.0);
    }
    case 11: return GetLTlSize(tool);
    case 12: {
      const auto* thread = dynamic_cast<const QVTools::QV_ThreadNLT*>(QVTools::GetTool(tool));
      return full && thread ? thread->GetWidth(true) : 0.0;
    }
    default: return 0.0;
  }
}

void RegisterToolNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // Several ids share a handler, such as 107 with 366, 368 with 389 and 417 with 418, so a change
  // to one of those functions alters both numbers. The template argument is what separates the
  // other pairs, such as 361 and 333.
  static const NumberRow kNumbers[] = {
      {2, &N_PostToolNumber},
      {107, &N_ToolNumber},
      {366, &N_ToolNumber},
      {336, &N_RawToolNumber},
      {319, &N_ToolTGPos},
      {320, &N_ToolTG},
      {405, &N_ToolSubPos},
      {404, &N_OpToolSubPos},
      {306, &N_ToolPosition},
      {302, &N_ToolGroup},
      {361, &N_NextTool<false>},
      {333, &N_NextTool<true>},
      {196, &N_TurretTool},
      {334, &N_TurretToolNumber},
      {335, &N_TurretToolTGPos},
      {413, &N_ToolLengthOffset},
      {12, &N_OffsetNumber},
      {69, &N_OffsetNumberBelow21},
      {378, &N_PostOpOffsetNumber},
      {67, &N_ToolNumberBelow21},
      {414, &N_NumFlutes},
      {108, &N_MillToolLength},
      {111, &N_PostOpToolLength},
      {109, &N_ToolDiameter},
      {349, &N_ToolRadius},
      {368, &N_CornerRadius},
      {389, &N_CornerRadius},
      {388, &N_LeadLength},
      {246, &N_FluteLength},
      {247, &N_ShankDiameter},
      {506, &N_StickOutLength},
      {461, &N_ToolOffset<0>},
      {462, &N_ToolOffset<1>},
      {463, &N_ToolOffset<2>},
      {304, &N_DrillTipAboveClearance},
      {350, &N_LatheToolWidth<true>},
      {428, &N_LatheToolWidth<false>},
      {352, &N_PostOpLatheToolWidth<true>},
      {427, &N_PostOpLatheToolWidth<false>},
      {417, &N_TurretGroupCount},
      {418, &N_TurretGroupCount},
      {456, &N_LatheAngle<false>},
      {455, &N_LatheAngle<true>},
      {457, &N_LatheToolOrientation},
      {485, &N_LatheInsertAngle},
      {486, &N_LatheInsertFrontAngle},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);
}
