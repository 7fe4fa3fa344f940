#include "toolpaths/links/rot_table_links.h"

#include <algorithm>
#include <cmath>

#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/part_options.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/rot_head_options.h"

namespace {
// Toolpath attribute: tool axes that are not +Z.
constexpr int32_t kTiltedAxisAttr = 32;
constexpr int32_t kClassClear = 9;
constexpr int32_t kClassApproachClear = 10;

TPt3d Through(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }

bool SameAngles(const TPt3d& a, const TPt3d& b) {
  const double tol = InterOpAngleTol();
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

bool ToolIsVertical(MachRot& rot) { return rot.UpdateMatrix(5).m[2][2] > 0.99999974; }

bool BufferWroteNothing(InterOpBuffer& buf) {
  return !buf.has_pending() && (!buf.path() || buf.path()->count() == 0);
}

// A copy of pos standing at the operation-frame point p.
StepPoint AtOpPoint(const StepPoint& pos, const TPt3d& p, MachRot& rot) {
  StepPoint s = pos;
  s.pos = Through(p, rot.UpdateMatrix(2));
  return s;
}

// The flow's current or next instance: the iterator's record (with its link level), its operation
// as the link services name it.
OpInst InstOf(ProgItr* itr, int32_t flow, bool next) {
  OpInst inst;
  if (itr) inst = next ? itr->GetNextOpInst(flow) : itr->GetCurOpInst(flow);
  inst.id = next ? InterOpSvc::GetNextOpInst(itr, flow) : InterOpSvc::GetCurOpInst(itr, flow);
  return inst;
}

// The side's flags: the axes its interpolation set leaves free.
int32_t SideMask(ProgItr* itr, int32_t flow, bool approach) {
  return InterpSetAxisMask(approach ? InterOpSvc::GetFlowInterpSet2(itr, flow)
                                    : InterOpSvc::GetFlowInterpSet(itr, flow));
}
}  // namespace

double CommonOpLevel(int16_t a, int16_t e, MachRot& fromRot, MachRot& toRot, double zA, double zB) {
  const double zCur = OpPathHasIJK(a) ? zA : GetOpStartZ(a);
  if (e >= 1 && the_machine_def.common_clearance != 0) {
    const double zNext = OpPathHasIJK(e) ? zB : GetOpPartZeroZ(e);
    const double carried = CarryZThroughRotations(zNext, toRot, fromRot);
    return carried > zCur ? carried : zCur;
  }
  return zCur;
}

RotTblLinkLevel ComputeRotTblLinkLevel(const OpInst& curInst, const OpInst& nextInst, MachRot& fromRot,
                                       MachRot& toRot, const StepPoint& fromPos, const StepPoint& toPos,
                                       const CMachDef& machDef) {
  double explicitLevel = 0;
  if (GetOpInstLinkLevel(nextInst, explicitLevel)) return RotTblLinkLevel{2, explicitLevel};
  const int16_t a = curInst.id.op, e = nextInst.id.op;
  const int32_t r = machDef.rot_table_retract;
  const bool equal = SameAngles(fromRot.GetAngles(), toRot.GetAngles());
  if (equal || r == RotTbl_InterOp::kRetractCommon) {
    const double zA = Through(fromPos.pos, fromRot.UpdateMatrix(3)).z;
    const double zB = Through(toPos.pos, toRot.UpdateMatrix(3)).z;
    return RotTblLinkLevel{1, CommonOpLevel(a, e, fromRot, toRot, zA, zB)};
  }
  if (r == RotTbl_InterOp::kRetractPartOffset && !OpPathHasAttr(a, kTiltedAxisAttr) &&
      !OpPathHasAttr(e, kTiltedAxisAttr))
    return RotTblLinkLevel{2, GetWPPartOffsetCoord(fromRot.workpiece, 2)};
  return RotTblLinkLevel{};
}

double WPClearLevel(MachRot& rot, bool raw) {
  const double z = GetWPPartOffsetCoord(rot.workpiece, 2);
  if (raw) return z;
  return Through(TPt3d{0, 0, z}, rot.UpdateMatrix(3)).z;
}

double RotTblClearLevel(MachRot& rot, int16_t op) {
  return WPClearLevel(rot, GetHaasLocalCP1() && !OpPathHasAttr(op, kTiltedAxisAttr));
}

void RotTblLevelMove(const StepPoint& pos, int32_t moveClass, InterOpBuffer& buf) {
  if (!buf.mach_rot) return;
  StepPoint target = pos;
  target.pos.z = TiltedToolLevel(*buf.mach_rot);
  WriteLinkMove(pos, target, moveClass, true, false, buf);
}

void RotTblRetract(int16_t op, const StepPoint& pos, const RotTblLinkLevel& level, bool toolEvent, bool endMarkers,
                   InterOpBuffer& buf) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  TPt3d p = Through(pos.pos, rot.UpdateMatrix(3));
  WriteOpEnd(op, p, nullptr, buf);
  p = BufferLastPoint(buf, rot, p);

  if (level.kind != 0) {
    // A common level the retract has already reached needs no second move; a given level is
    // always written, so the link carries its level move.
    if (BufferWroteNothing(buf) || level.kind != 1 || std::fabs(p.z - level.level) > 2e-4 * xAccuracy)
      WriteMoveToZ(1, kClassClear, p, level.level, buf, false);
    if (endMarkers) WriteFirstClearMarker(buf);
    return;
  }

  if (toolEvent) EmitMillToolEvent(op, buf);
  if (ToolIsVertical(rot)) {
    bool climb = true;
    if (toolEvent) {
      int32_t mode = 0;
      if (GetParkAxisMode(rot.workpiece, rot.turret_group, 2, mode))
        climb = mode == 3;
      else
        climb = !WPSpinsPart(rot.workpiece);
    }
    if (climb) WriteMoveToZ(1, kClassClear, p, RotTblClearLevel(rot, op), buf, true);
  } else {
    RotTblLevelMove(AtOpPoint(pos, p, rot), kClassClear, buf);
  }
  if (endMarkers) WriteFirstClearMarker(buf);
  if (toolEvent && endMarkers) {
    WriteOpEndMarker(buf);
    WriteOpSyncPoint(op, 0, buf);
    WriteOpSyncPoint(op, 1, buf);
    WriteLastClearMarker(buf);
  }
}

void RotTblApproach(int16_t op, const StepPoint& pos, const RotTblLinkLevel& level, bool startEvents,
                    bool endMarkers, InterOpBuffer& buf) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  TPt3d p = Through(pos.pos, rot.UpdateMatrix(3));
  if (!OpPathHasIJK(op)) {
    WriteMoveToZ(OpRapidIn(op), kMoveApproach, p, GetOpPartZeroZ(op), buf, false);
    p = BufferLastPoint(buf, rot, p);
  }
  WriteInterpOn(op, buf);

  if (level.kind != 0) {
    WriteMoveToZ(1, kClassApproachClear, p, level.level, buf, false);
    if (endMarkers) WriteLastClearMarker(buf);
    return;
  }

  if (ToolIsVertical(rot)) {
    const bool raw = GetHaasLocalCP1() && !OpPathHasAttr(op, kTiltedAxisAttr);
    WriteMoveToZ(1, kClassApproachClear, p, WPClearLevel(rot, raw), buf, true);
  } else {
    RotTblLevelMove(AtOpPoint(pos, p, rot), kClassApproachClear, buf);
  }
  if (endMarkers) WriteLastClearMarker(buf);
  if (startEvents && endMarkers) {
    // Each group is written reversed, so that it reads forwards once the approach is turned round.
    {
      ReversedPathSegment seg(buf);
      AppendSpindleEvents(op, seg.path());
    }
    WriteOpStartMarker(buf);
    {
      ReversedPathSegment seg(buf);
      WriteOpSyncPoint(op, 4, seg.path());
      WriteOpSyncPoint(op, 5, seg.path());
    }
    WriteFirstClearMarker(buf);
  }
}

void RotTblCrossMoves(const StepPoint& R, const StepPoint& A, const CMachDef& machDef, const RotTblLinkLevel& level,
                      InterOpBuffer& buf) {
  const bool mark = level.kind == 0;
  const int32_t order = machDef.rot_table_order;
  if (order == RotTbl_InterOp::kTurnThenMove || order == RotTbl_InterOp::kMoveThenTurn) {
    StepPoint mid = R;
    if (order == RotTbl_InterOp::kTurnThenMove)
      mid.rot = A.rot;
    else
      mid.pos = A.pos;
    WriteLinkMove(R, mid, kMoveLink, true, mark, buf);
    WriteLinkMove(mid, A, kMoveLink, true, mark, buf);
    return;
  }
  WriteLinkMove(R, A, kMoveLink, true, mark, buf);
}

void RotTblInterOpCalc::LinkOps(const FlowMachinePos& fromPos, int16_t, MachRot& fromRot, const FlowMachinePos& toPos,
                                int16_t, MachRot& toRot, CPath& out) {
  const int16_t a = LinkCurOp(iterator, flow), e = LinkNextOp(iterator, flow);
  const CMachDef& def = GetLinkMachDef(iterator);
  const StepPoint from = LinkPosOf(fromPos, fromRot);
  const StepPoint to = LinkPosOf(toPos, toRot);

  InterOpBuffer b1(&out, markers, &fromRot, 0, 0);
  CPath approach;
  approach.open(2, -1);
  {
    InterOpBuffer b2(&approach, markers, &toRot, 0, 0);
    RotTblLinkLevel level =
        ComputeRotTblLinkLevel(InstOf(iterator, flow, false), InstOf(iterator, flow, true), fromRot, toRot, from, to, def);
    RotTblRetract(a, from, level, false, true, b1);
    RotTblLinkLevel nextLevel = level;
    if (level.kind != 0) nextLevel.level = CarryZThroughRotations(level.level, fromRot, toRot);
    RotTblApproach(e, to, nextLevel, false, true, b2);
    b2.flush();

    EmitLinkEndEvents(a, b1);
    StepPoint approachStart = to, retractEnd = from;
    approachStart.mask = SideMask(iterator, flow, true);
    retractEnd.mask = SideMask(iterator, flow, false);
    BufferLastLinkPos(b2, toRot, approachStart.mask, approachStart);
    BufferLastLinkPos(b1, fromRot, retractEnd.mask, retractEnd);
    RotTblCrossMoves(retractEnd, approachStart, def, level, b1);
    b1.mach_rot = &toRot;
    EmitLinkStartEvents(e, b1);
    EmitMillToolSpeedEvent(e, b1);
  }
  b1.flush();
  approach.copy_reversed_to(out);
  approach.close();
}

void RotTblInterOpCalc::RetractFromOp(const FlowMachinePos& fromPos, int16_t, MachRot& fromRot,
                                      const FlowMachinePos*, CPath& out) {
  InterOpBuffer b(&out, markers, &fromRot, 0, 0);
  RotTblRetract(LinkCurOp(iterator, flow), LinkPosOf(fromPos, fromRot), RotTblLinkLevel{}, true, true, b);
  b.flush();
}

void RotTblMoveOntoApproach(const StepPoint& from, const StepPoint& top, InterOpBuffer& buf) {
  // The tool is vertical: its level is Z.
  MoveOntoApproachAlong(from, top, TPt3d{0, 0, 1}, buf);
}

void RotTblInterOpCalc::ApproachToOp(const FlowMachinePos& toPos, int16_t, MachRot& toRot,
                                     const FlowMachinePos& startPos, CPath& out) {
  CPath approach;
  approach.open(2, -1);
  StepPoint top;
  bool haveTop = false;
  {
    InterOpBuffer b(&approach, markers, &toRot, 0, 0);
    RotTblApproach(LinkNextOp(iterator, flow), LinkPosOf(toPos, toRot), RotTblLinkLevel{}, true, true, b);
    b.flush();
    haveTop = BufferLastLinkPos(b, toRot, SideMask(iterator, flow, true), top);
  }
  // The approach starts over the operation at its clearance level. After a park the tool comes
  // to it from the park position: across at the park height, then down, never both in one move.
  if (haveTop && startPos.parked && ToolIsVertical(toRot)) {
    InterOpBuffer f(&out, markers, &toRot, 0, 0);
    RotTblMoveOntoApproach(LinkPosOf(startPos, toRot), top, f);
    f.flush();
  }
  approach.copy_reversed_to(out);
  approach.close();
}
