/*
 * Builds the link between two machine states of one operation in two halves. The retract runs
 * forward from pointA into `out`; the approach is built outwards from pointB into a temporary
 * path, which is reversed and appended last. The moves joining the halves go into the retract's
 * buffer, so they land between the two. Both buffers must be flushed before that final copy, or
 * the elements would be missing or out of order.
 */
#include "toolpaths/links/reposition_links.h"

#include <memory>

#include "document/op_link_queries.h"
#include "machine/def/mach_def.h"
#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/flow_itr.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/rot_head_links.h"
#include "toolpaths/links/rot_head_options.h"
#include "toolpaths/links/rot_table_links.h"

void BuildRotHeadRepositionLink(ProgItr* itr, const OpInstID& inst, const TPt3d& pointA, const TPt3d& pointB,
                                MachRot& rotA, MachRot& rotB, const InterpSet* interp, int32_t mode, CPath& out) {
  const int16_t op = inst.op;
  const bool markers = InterOpSvc::GetItrEventFlag(itr);
  const CMachDef& md = GetLinkMachDef(itr);
  RotHeadOpOverride ov;
  GetOpRotHeadOverride(op, true, ov);
  // A non-zero override decides the stage; only with 0 is it derived from the machine and from
  // whether the path has IJK.
  const int32_t tcpStage = ov.tcp != 0 ? MapTCPOverride(ov.tcp) : MachTCPChange(OpPathHasIJK(op), md);
  const bool shortLink = IsShortRotHeadLink(rotA, rotB, false, false, &ov, md);

  InterOpBuffer b1(&out, markers, &rotA, 0, mode);
  StepPoint retractEnd = HeadLinkPos(pointA, rotA);
  retractEnd.mask = InterpSetAxisMask(interp);
  const int32_t flags = retractEnd.mask;
  const CRotHeadSameToolRetractOptions retract(shortLink, op, tcpStage, &md, &ov);
  const bool fixedEnd = retract.EndsAtAbsoluteLevel();
  const bool tcpPending = BuildRotHeadSide(op, retractEnd, retract, b1, fixedEnd);

  // The approach takes its reference level from the retract's end. With no TCP change pending and
  // a rotary order of 0 to 2, that end is first turned to rotB's angles, so the Z is the one seen
  // after the rotation; order 3, say, keeps the plain Z.
  double refLevel = retractEnd.pos.z;
  const int32_t order = retract.RotaryOrder();
  if (!tcpPending && order >= 0 && order <= 2)
    refLevel = RotateLinkPos(retractEnd, rotB.GetAxisAngles(), rotB, false).pos.z;
  StepPoint approachStart = HeadLinkPos(pointB, rotB);
  approachStart.mask = flags;
  const CRotHeadSameToolApproachOptions approach(shortLink, op, tcpStage, refLevel, &md, &ov);
  CPath approachPath;
  approachPath.open(2, -1);
  {
    InterOpBuffer b2(&approachPath, markers, &rotB, 0, mode);
    BuildRotHeadSide(op, approachStart, approach, b2, fixedEnd);
    b2.flush();
  }

  // Needs the end points of both halves, hence its place after the two BuildRotHeadSide calls.
  RotHeadLinkMiddle(shortLink, tcpPending, retractEnd, approachStart, rotB, retract, 0, 0, b1);
  FinishAtApproachStart(retractEnd, approachStart, retract, tcpPending, b1);
  b1.flush();
  approachPath.copy_reversed_to(out);
  approachPath.close();
}

void BuildRotTblRepositionLink(ProgItr* itr, const OpInstID& inst, const TPt3d& pointA, const TPt3d& pointB,
                               MachRot& rotA, MachRot& rotB, int32_t mode, CPath& out) {
  const int16_t op = inst.op;
  const bool markers = InterOpSvc::GetItrEventFlag(itr);
  const CMachDef& md = GetLinkMachDef(itr);
  OpInst self;
  self.id = inst;
  const StepPoint posA = MakeStepPoint(pointA, rotA);
  const StepPoint posB = MakeStepPoint(pointB, rotB);
  // The operation stands on both sides of the level calculation, differing only in rotation and
  // position.
  const RotTblLinkLevel level = ComputeRotTblLinkLevel(self, self, rotA, rotB, posA, posB, md);

  InterOpBuffer b1(&out, markers, &rotA, 0, mode);
  CPath approachPath;
  approachPath.open(2, -1);
  {
    InterOpBuffer b2(&approachPath, markers, &rotB, 0, mode);
    RotTblRetract(op, posA, level, false, false, b1);
    WriteRetractEnd(b1);
    RotTblLinkLevel nextLevel = level;
    // The level was found for rotA's side, so the approach needs it carried over to rotB; kind 0
    // is passed on unchanged.
    if (level.kind != 0) nextLevel.level = CarryZThroughRotations(level.level, rotA, rotB);
    RotTblApproach(op, posB, nextLevel, false, false, b2);
    // Written last, so that the reversed approach opens with it.
    WriteApproachStart(b2);

    // posA and posB with mask 0 are the starting values handed to the lookups, which must come
    // before the cross moves that join the two positions.
    StepPoint retractEnd = posA, approachStart = posB;
    retractEnd.mask = approachStart.mask = 0;
    BufferLastLinkPos(b1, rotA, 0, retractEnd);
    BufferLastLinkPos(b2, rotB, 0, approachStart);
    RotTblCrossMoves(retractEnd, approachStart, md, level, b1);
    b2.flush();
  }
  b1.flush();
  approachPath.copy_reversed_to(out);
  approachPath.close();
}

// The request's `end` is where the earlier state stops, so it becomes pointA, and `start` becomes
// pointB. Both rotation pointers are tested first because either builder takes them by reference.
bool BuildMachineRepositionLink(const MachineLinkRequest& req, CPath& out) {
  if (!req.end_rot || !req.start_rot) return false;
  switch (req.kind) {
    case MachineLinkKind::RotaryHead:
      BuildRotHeadRepositionLink(req.itr, req.inst, req.end, req.start, *req.end_rot, *req.start_rot, req.interp,
                                 req.mode, out);
      return true;
    case MachineLinkKind::RotaryTable:
      BuildRotTblRepositionLink(req.itr, req.inst, req.end, req.start, *req.end_rot, *req.start_rot, req.mode, out);
      return true;
    default:
      return false;
  }
}
