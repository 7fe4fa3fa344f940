// The lathe calculator's three slots: the whole link between two operations of a flow, the retract
// out of the current operation and the approach into the next one.
#include <optional>

#include "machine/def/mach_def.h"
#include "machine/interop/interop_buffer.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/lathe_link_sides.h"
#include "toolpaths/links/lathe_links.h"

void LatheInterOpCalc::ApproachToOp(const FlowMachinePos& toPos, int16_t toCS, MachRot& toRot,
                                    const FlowMachinePos& startPos, CPath& out) {
  const int16_t next = LinkNextOp(iterator, flow);
  const StepPoint to = LinkPosOf(toPos, toRot), start = LinkPosOf(startPos, toRot);
  if (!IsMillLinkSide(next)) {
    BuildLatheApproach(iterator, flow, to, toRot, toCS, markers, true, true, start, out);
    return;
  }
  if (!startPos.parked) {
    BuildMillApproach(iterator, flow, to, toRot, markers, true, true, start, startPos.rot.z, out);
    return;
  }
  // After a park the tool comes from the park position. Beyond both clearances the box adds no
  // move, and one rapid would come down the tool axis while it moves across: cross at the higher
  // of the park's and the approach's levels along the tool axis, then go along it only.
  CPath approach;
  if (!approach.open(2, -1)) return;
  BuildMillApproach(iterator, flow, to, toRot, markers, true, true, start, startPos.rot.z, approach);
  StepPoint top = to;
  if (FindPathStart(approach, true, toCS, toRot, top)) {
    InterOpBuffer f(&out, markers, &toRot, 0, 0);
    MoveOntoApproachAlong(start, top, LinkToolAxis(toRot), f);
    f.flush();
  }
  approach.copy_to(out);
  approach.close();
}

void LatheInterOpCalc::RetractFromOp(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot,
                                     const FlowMachinePos* endPos, CPath& out) {
  const int16_t cur = LinkCurOp(iterator, flow);
  const StepPoint from = LinkPosOf(fromPos, fromRot);
  std::optional<StepPoint> end;
  if (endPos) end = LinkPosOf(*endPos, fromRot);
  const StepPoint* target = end ? &*end : nullptr;
  if (IsMillLinkSide(cur))
    BuildMillRetract(iterator, flow, from, fromRot, markers, true, true, target, std::nullopt, out);
  else
    BuildLatheRetract(iterator, flow, from, fromRot, fromCS, markers, true, true, target, std::nullopt, out);
}

void LatheInterOpCalc::LinkOps(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot,
                               const FlowMachinePos& toPos, int16_t toCS, MachRot& toRot, CPath& out) {
  const int16_t cur = LinkCurOp(iterator, flow), next = LinkNextOp(iterator, flow);
  const bool fromMill = IsMillLinkSide(cur), toMill = IsMillLinkSide(next);
  const CMachDef& md = GetLinkMachDef(iterator);
  const bool full = LatheLinkIsFull(cur, next, fromRot, toRot, md);
  const StepPoint from = LinkPosOf(fromPos, fromRot), to = LinkPosOf(toPos, toRot);

  // A direct link may run at a level common to both operations; it goes to the retract of this
  // link as a value, so links never share it.
  std::optional<double> common;
  if (!full && md.common_clearance) {
    if (!fromMill) {
      common = LatheCommonClearance(cur, next);
    } else {
      double level = 0;
      if (MillCommonClearance(cur, next, from, fromRot, to, toRot, level)) common = level;
    }
  }

  // The retract's events come from the middle; its end position is not read without them.
  const StepPoint none;
  if (fromMill)
    BuildMillRetract(iterator, flow, from, fromRot, markers, full, false, &none, common, out);
  else
    BuildLatheRetract(iterator, flow, from, fromRot, fromCS, markers, full, false, &none, common, out);
  StepPoint retractEnd = from;
  FindPathEnd(out, fromMill, fromCS, fromRot, retractEnd);

  CPath approach;
  if (!approach.open(2, -1)) return;
  if (toMill)
    BuildMillApproach(iterator, flow, to, toRot, markers, full, false, none, fromPos.rot.z, approach);
  else
    BuildLatheApproach(iterator, flow, to, toRot, toCS, markers, full, false, none, approach);
  StepPoint approachStart = to;
  FindPathStart(approach, toMill, toCS, toRot, approachStart);

  if (toMill)
    MillLinkMiddle(cur, next, retractEnd, approachStart, fromRot, toRot, markers, out);
  else if (!full)
    LatheDirectMiddle(iterator, flow, cur, next, retractEnd, approachStart, fromRot, fromCS, markers, out);
  else
    LatheFullMiddle(iterator, flow, cur, next, retractEnd, approachStart, fromRot, fromCS, markers, out);

  approach.copy_to(out);
  approach.close();
}
