#include "toolpaths/links/lathe_links.h"

#include "document/op_link_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_writers.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/axis_keepers.h"
#include "toolpaths/links/interop_calc.h"

namespace {
TPt3d Through(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }

// Flag of a link position reached after the previous operation's end syncs or before the next
// one's start syncs.
constexpr int32_t kSyncedFlag = 0x20;

bool HasSync(int16_t op, int32_t first, int32_t last) {
  CFeature f;
  for (int32_t k = first; k <= last; ++k)
    if (MakeOpSyncPoint(op, k, f)) return true;
  return false;
}
}  // namespace

bool IsMillLinkSide(int16_t op) { return op >= 1 && GetOpMachineType(op) == 0; }

bool OpHasEndSync(int16_t op) { return HasSync(op, 0, 2); }
bool OpHasStartSync(int16_t op) { return HasSync(op, 3, 5); }

bool LatheLinkIsFull(int16_t cur, int16_t next, const MachRot& fromRot, const MachRot& toRot, const CMachDef& md) {
  const bool fromMill = IsMillLinkSide(cur), toMill = IsMillLinkSide(next);
  if (fromMill != toMill) return true;
  if (!fromMill) return !LatheOpsLinkable(cur, next);
  return RotAngleDiffers(2, fromRot, toRot) && md.rotary_link_mode == 1;
}

bool MillCommonClearance(int16_t cur, int16_t next, const StepPoint& fromPos, MachRot& fromRot,
                         const StepPoint& toPos, MachRot& toRot, double& level) {
  const double zA = OpPathHasIJK(cur) ? Through(fromPos.pos, fromRot.UpdateMatrix(3)).z : GetOpStartZ(cur);
  const double zB = OpPathHasIJK(next) ? Through(toPos.pos, toRot.UpdateMatrix(3)).z : GetOpPartZeroZ(next);
  const double carried = CarryZThroughRotations(zB, toRot, fromRot);
  if (carried - zA <= UnitTolerance()) return false;
  level = carried;
  return true;
}

void MillLinkMiddle(int16_t cur, int16_t next, const StepPoint& retractEnd, const StepPoint& approachStart,
                    MachRot& fromRot, MachRot& toRot, bool markers, CPath& out) {
  InterOpBuffer buf(&out, markers, &fromRot, 0, 0);
  const bool endSync = OpHasEndSync(cur), startSync = OpHasStartSync(next);
  WriteOpEndMarker(buf);
  EmitOpEndSyncs(cur, buf);
  WriteRetractEnd(buf);
  EmitLastSynchPos(cur, buf);

  // Over the approach start at the retract level, in the next operation's frame.
  const trMatrix& toFrame = toRot.UpdateMatrix(3);
  const TPt3d r = Through(retractEnd.pos, toFrame), a = Through(approachStart.pos, toFrame);
  StepPoint P = retractEnd;
  if (endSync) P.mask |= kSyncedFlag;
  StepPoint Q = MakeStepPoint(TPt3d{a.x, a.y, r.z}, toRot);
  Q.mask = retractEnd.mask;
  if (startSync) {
    // The rotation waits for the start syncs.
    Q.mask = P.mask;
    Q.rot = P.rot;
  }
  WriteLinkMove(P, Q, kMoveLink, true, false, buf);

  buf.mach_rot = &toRot;
  EmitOpSwitch(buf);
  EmitFirstSynchPos(next, buf);
  WriteApproachStart(buf);
  EmitOpStartSyncs(next, buf);
  WriteOpStartMarker(buf);
  EmitSpindleEvents(next, buf);
  if (IsMillLinkSide(next)) EmitMillToolSpeedEvent(next, buf);

  if (startSync) {
    P = Q;
    P.mask |= kSyncedFlag;
    Q.rot = approachStart.rot;
    Q.mask &= 0x1F;
    WriteLinkMove(P, Q, kMoveApproachLong, true, false, buf);
    Q.mask |= kSyncedFlag;
  }
  WriteLinkMove(Q, approachStart, kMoveApproachLong, true, false, buf);
  buf.flush();
}
