/*
 * Writes the link between two operations through an InterOpBuffer. LinkOps writes the retract side
 * straight to the output, builds the approach side outwards from its operation in a path of its
 * own, joins the two outer ends with cross moves and appends the approach reversed. RetractFromOp
 * and ApproachToOp write one side alone. BuildRotHeadSide serves both sides: it takes levels and
 * order from the side's options and carries a StepPoint along, so each step starts where the last
 * ended.
 */
#include "toolpaths/links/rot_head_links.h"

#include <cmath>
#include <memory>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/rot_head_options.h"
#include "tools/utility/utool.h"

namespace {
double& At(TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
double At(const TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// Angles are compared one by one without wrap-around, so positions a full turn apart do not count
// as the same.
bool SameAngles(const TPt3d& a, const TPt3d& b) {
  const double tol = InterOpAngleTol();
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

TPt3d Through(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }

// Link moves of the head: X, Y and Z; Z alone; X and Y.
constexpr int32_t kMaskXYZ = 7;
constexpr int32_t kMaskZ = 4;
constexpr int32_t kMaskXY = 3;

// The mask names the axes that take part: 1, 2 and 4 for X, Y and Z, and the rotary axes from 8
// upwards. A Z move that also turns the axis of index 2 carries 4 | 32 = 36.
void HeadMove(const StepPoint& a, const StepPoint& b, int32_t cls, int32_t mask, bool rapid, bool mark,
              InterOpBuffer& buf, bool keepNull = false) {
  WriteLinkMove(a, b, cls, mask, rapid, mark, keepNull, buf);
}

// A side's base class: 1 for a retract, 2 for an approach.
int32_t BaseClass(const CRotHeadPathOptions& o) { return o.isRetract ? 1 : 2; }
}  // namespace

int32_t RotaryAxisMask(const MachRot& rot) {
  int32_t m = 0;
  for (const InterpSetAxis& s : rot.nodes.set.rotary) m |= RotaryAxisBit(s);
  return m;
}

// Entries of axes outside the rotation keep what angles held. With a single rotary axis of index
// 2, angles (10, 20, 30) and from (0, 0, 0) give (10, 20, 0).
void SetActiveAngles(const MachRot& rot, TPt3d& angles, const TPt3d& from) {
  for (const InterpSetAxis& s : rot.nodes.set.rotary) {
    if (!s.node) continue;
    const int k = s.node->axis_index();
    if (k >= 0 && k <= 2) At(angles, k) = At(from, k);
  }
}

StepPoint HeadLinkPos(const TPt3d& p, MachRot& rot) {
  StepPoint s = MakeStepPoint(p, rot);
  s.rot = rot.GetAxisAngles();
  return s;
}

StepPoint RotateLinkPos(const StepPoint& pos, const TPt3d& angles, MachRot& rot, bool keepTip) {
  // Within the tolerance pos comes back with its own angles, not the requested ones, so the
  // result's angles need not equal the argument exactly.
  if (SameAngles(pos.rot, angles)) return pos;
  StepPoint out = pos;
  out.rot = angles;
  if (keepTip || RotaryAxisMask(rot) == 0) return out;
  // The machine's linear axes stay: the turret's place at the old angles, the tool tip at the new.
  ProgAxisPos p(pos.pos, pos.rot);
  // The order matters: the turret place has to be taken while p.rot still holds the old angles,
  // and the new ones set before going back to the tool tip.
  TurretPosFromToolPos(p, rot.nodes);
  p.rot = angles;
  ToolPosFromTurretPos(p, rot.nodes);
  out.pos = p.pos;
  return out;
}

bool SameActiveAngles(const StepPoint& p, const StepPoint& q, const MachRot& rot) {
  // Both sets start from zeros, so an axis the rotation does not turn compares 0 with 0 and cannot
  // make the positions differ.
  TPt3d a{0, 0, 0}, b{0, 0, 0};
  SetActiveAngles(rot, a, p.rot);
  SetActiveAngles(rot, b, q.rot);
  return SameAngles(a, b);
}

bool SameLinkPos(const StepPoint& p, const StepPoint& q, double tol) {
  return SameAngles(p.rot, q.rot) && std::fabs(p.pos.x - q.pos.x) <= tol && std::fabs(p.pos.y - q.pos.y) <= tol &&
         std::fabs(p.pos.z - q.pos.z) <= tol;
}

// ---- One side ----

void RotHeadToolAxisMoves(int16_t op, StepPoint& pos, InterOpBuffer& buf, const CRotHeadPathOptions& options) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  const int32_t cls = BaseClass(options) + 12;
  // Matrix 3 takes the point into a frame whose Z runs along the tool axis. Only z changes there,
  // and matrix 2 takes each new point back.
  const TPt3d p = Through(pos.pos, rot.UpdateMatrix(3));
  double z0 = p.z;
  const bool ijk = OpPathHasIJK(op);
  // Without tool-axis vectors the tool leaves from the operation's own level, not from where the
  // toolpath happened to end.
  if (!ijk) z0 = options.isRetract ? GetOpStartZ(op) : GetOpPartZeroZ(op);
  StepPoint prev = pos;
  pos.pos = Through(TPt3d{p.x, p.y, z0}, rot.UpdateMatrix(2));
  const bool rapid = options.isRetract || OpRapidIn(op) != 0;
  HeadMove(prev, pos, cls, kMaskXYZ, rapid, true, buf);

  const double z1 = options.FirstStageLevel(z0);
  // A stage-1 rule that leaves z alone gives z1 equal to z0 and no second move. With z0 = 10 and a
  // rule that adds 50, the tool goes on to 60 at the same x and y.
  if (std::fabs(z1 - z0) > xAccuracy) {
    prev = pos;
    pos.pos = Through(TPt3d{p.x, p.y, z1}, rot.UpdateMatrix(2));
    HeadMove(prev, pos, cls, kMaskXYZ, true, true, buf);
  }
}

void RotHeadStageMove(int32_t stage, StepPoint& pos, InterOpBuffer& buf, int32_t moveClass, bool tcpPending,
                      const CRotHeadPathOptions& options) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  const int32_t order = options.RotaryOrder();
  // Orders 4 and 6 turn the head during a stage move. Orders 3, 5 and 7 are separate moves that
  // BuildRotHeadSide places around the stages.
  const bool withRotation = (stage == 2 && order == 4) || (stage == 3 && order == 6);
  const StepPoint prev = pos;
  int32_t mask = kMaskZ;
  if (withRotation) {
    TPt3d target = pos.rot;
    SetActiveAngles(rot, target, TPt3d{0, 0, 0});
    // While the TCP switch is pending the turn keeps the tip; otherwise the tip swings and the
    // linear axes stay. In both cases the mask needs no X or Y bit.
    pos = RotateLinkPos(pos, target, rot, tcpPending);
    mask |= RotaryAxisMask(rot);
  }
  // The levels of the stage rules (turret home, tilted tool) are those of the head at pos's angles.
  if (SameAngles(pos.rot, rot.GetAxisAngles())) {
    options.ResolveLevel(pos.pos.z, stage, rot);
  } else {
    // A copy takes the angles of pos, because rot is the buffer's shared rotation and later steps
    // still read its own angles.
    MachRot r(rot);
    r.SetAxisAngles(pos.rot);
    options.ResolveLevel(pos.pos.z, stage, r);
  }
  // A stage 3 that changes neither place nor angles is dropped here, while stage 2 is handed to
  // the writer even then.
  if (stage == 3 && SameLinkPos(pos, prev, xAccuracy)) return;
  HeadMove(prev, pos, moveClass, mask, true, tcpPending, buf);
}

void RotHeadUnwindMove(int16_t, StepPoint& pos, InterOpBuffer& buf, int32_t moveClass, bool tcpPending,
                       const CRotHeadPathOptions&) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  const StepPoint prev = pos;
  // Starting from pos.rot leaves the angles of axes outside the rotation as they are.
  TPt3d target = pos.rot;
  SetActiveAngles(rot, target, TPt3d{0, 0, 0});
  pos = RotateLinkPos(prev, target, rot, tcpPending);
  HeadMove(prev, pos, moveClass, RotaryAxisMask(rot), true, tcpPending, buf, true);
}

// The rotary order sets when the head turns to 0: 3 before stage 2, 4 with it, 5 after it, 6 with
// stage 3, 7 after it. Orders 0 to 2 leave the turn to the cross moves, and so does an order whose
// stage this side lacks. An approach takes the same steps outwards from its operation and is
// reversed later, so what is written first here runs last.
bool BuildRotHeadSide(int16_t op, StepPoint& pos, const CRotHeadPathOptions& options, InterOpBuffer& buf,
                      bool fixedEnd) {
  if (!buf.mach_rot) return false;
  MachRot& rot = *buf.mach_rot;
  const int32_t b = BaseClass(options);
  const int32_t order = options.RotaryOrder();
  bool tcpPending = StepSvc::TGSupportsTCP(rot.turret_group);
  // Clearing the flag keeps the switch to once per side, and from then on turns move the tip
  // instead of holding it.
  auto switchTCP = [&] {
    WriteTCPModeFeature(options.IsApproach(), buf);
    tcpPending = false;
  };

  RotHeadToolAxisMoves(op, pos, buf, options);
  if (options.isRetract)
    WriteInterpOff(op, buf);
  else
    WriteInterpOn(op, buf);
  if (options.EmitsToolEvent()) EmitMillToolEvent(op, buf);
  if (tcpPending && options.tcpStage == 1) switchTCP();
  // A side with one stage ends here, perhaps with the switch still pending. LinkOps passes that
  // state on to the cross moves.
  if (options.StageCount() < 2) return tcpPending;

  if (order == 3) RotHeadUnwindMove(op, pos, buf, b + 8, tcpPending, options);
  RotHeadStageMove(2, pos, buf, b + 8, tcpPending, options);
  if (tcpPending && options.tcpStage == 2) switchTCP();
  if (order == 5) RotHeadUnwindMove(op, pos, buf, b + 4, tcpPending, options);
  // A tool change always leaves TCP mode by the end of stage 2.
  if (tcpPending && options.IsNewTool()) switchTCP();
  if (options.StageCount() < 3) return tcpPending;

  // With a fixed end the move gets class 1 or 2, otherwise 9 or 10; the turn after it gets 1 or 2,
  // otherwise 5 or 6.
  RotHeadStageMove(3, pos, buf, fixedEnd ? b : b + 8, tcpPending, options);
  if (tcpPending && options.tcpStage == 3) switchTCP();
  if (order == 7) RotHeadUnwindMove(op, pos, buf, fixedEnd ? b : b + 4, tcpPending, options);
  return tcpPending;
}

// ---- The middle of a link ----

bool ShortLinkCorner(const StepPoint& retractEnd, const StepPoint& approachStart, MachRot& fromRot, MachRot& toRot,
                     StepPoint& corner) {
  const trMatrix& toTool = fromRot.UpdateMatrix(4);
  const TPt3d r = Through(retractEnd.pos, toTool);
  const TPt3d a = Through(approachStart.pos, toTool);
  // With the retract end at 80 and the approach start at 50, the corner lies above the approach
  // start at 80. With 50 and 80 it lies above the retract end at 80. Equal heights take the second
  // way, and the corner falls on the retract end itself.
  if (r.z > a.z) {
    corner = approachStart;
    corner.pos = Through(TPt3d{a.x, a.y, r.z}, toRot.UpdateMatrix(5));
    corner.mask = retractEnd.mask;
    return false;
  }
  corner = retractEnd;
  corner.pos = Through(TPt3d{r.x, r.y, a.z}, fromRot.UpdateMatrix(5));
  return true;
}

void RotHeadCrossMoves(int32_t order, bool tcpPending, const StepPoint& retractEnd, const StepPoint& approachStart,
                       const CRotHeadPathOptions& retractOptions, int16_t a, int16_t b, InterOpBuffer& buf) {
  const int32_t cls = retractOptions.EndsAtAbsoluteLevel() ? 3 : 7;
  WriteRetractEnd(buf);
  if (a >= 1) EmitLastSynchPos(a, buf);
  if (buf.mach_rot) {
    MachRot& rot = *buf.mach_rot;
    const int32_t rmask = RotaryAxisMask(rot);
    // Order 0 turns at the retract end and then travels, order 2 travels first, and other values
    // do both in one move. Where both sides have already unwound to 0, the rotary part of that
    // move changes nothing.
    if (order == 0) {
      const StepPoint mid = RotateLinkPos(retractEnd, approachStart.rot, rot, tcpPending);
      HeadMove(retractEnd, mid, cls, rmask, true, tcpPending, buf);
      HeadMove(mid, approachStart, cls, kMaskXY, true, tcpPending, buf);
    } else if (order == 2) {
      // The middle point is worked back from the approach start, so that turning the head there
      // ends on the approach start.
      const StepPoint mid = RotateLinkPos(approachStart, retractEnd.rot, rot, tcpPending);
      HeadMove(retractEnd, mid, cls, kMaskXY, true, tcpPending, buf);
      HeadMove(mid, approachStart, cls, rmask, true, tcpPending, buf);
    } else {
      HeadMove(retractEnd, approachStart, cls, rmask | kMaskXY, true, tcpPending, buf);
    }
  }
  // An operation number below 1 means there is none on that side. The switch is written only
  // between two operations; with no next operation just the approach start mark follows.
  if (a >= 1) {
    if (b < 1) {
      WriteApproachStart(buf);
      return;
    }
    EmitOpSwitch(buf);
  }
  if (b >= 1) EmitFirstSynchPos(b, buf);
  WriteApproachStart(buf);
}

// approachStart is a copy because the corner may replace it here. LinkOps keeps the real start and
// later writes the descent to it with FinishAtApproachStart.
void RotHeadLinkMiddle(bool shortLink, bool tcpPending, StepPoint& retractEnd, StepPoint approachStart, MachRot& toRot,
                       const CRotHeadPathOptions& retractOptions, int16_t a, int16_t b, InterOpBuffer& buf) {
  const RotHead_InterOp::trRotInfo none;
  const RotHead_InterOp::trRotInfo& info = retractOptions.machDef ? retractOptions.machDef->rot_head_link : none;
  const int32_t order = shortLink ? info.orderShort : info.orderLong;
  if (shortLink && buf.mach_rot && SameActiveAngles(retractEnd, approachStart, *buf.mach_rot)) {
    StepPoint corner;
    // True means climbing to the corner and crossing from there; false means crossing at the
    // retract end's height to the corner above the approach start.
    if (ShortLinkCorner(retractEnd, approachStart, *buf.mach_rot, toRot, corner)) {
      HeadMove(retractEnd, corner, retractOptions.EndsAtAbsoluteLevel() ? 1 : 9, kMaskXYZ, true, tcpPending, buf);
      retractEnd = corner;
    } else {
      approachStart = corner;
    }
  }
  RotHeadCrossMoves(order, tcpPending, retractEnd, approachStart, retractOptions, a, b, buf);
  retractEnd = approachStart;
  // The cross moves above still need the old rotation; moves written after this belong to the next
  // operation. The buffer keeps only a pointer, so toRot must outlive its use.
  buf.mach_rot = &toRot;
}

void FinishAtApproachStart(const StepPoint& from, const StepPoint& to, const CRotHeadPathOptions& retractOptions,
                           bool tcpPending, InterOpBuffer& buf) {
  if (SameLinkPos(from, to, xAccuracy)) return;
  HeadMove(from, to, retractOptions.EndsAtAbsoluteLevel() ? 2 : 10, kMaskXYZ, true, tcpPending, buf);
}

// ---- Operation queries ----

bool IsToolOffsetChange(int16_t a, int16_t b) {
  if (a < 1 || b < 1) return false;
  if (GetOpTool(a) < 1 || GetOpTool(b) < 1) return false;
  return GetOpTLOffset(a) != GetOpTLOffset(b);
}

bool OpHasProgStop(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return false;
  // The stop is kept as a program-stop utility tool of the operation; only one whose flag is on
  // stops the program (an unflagged one writes its marker with a 0 payload).
  const UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) return false;
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    const UTool* t = set->At(i);
    if (t && t->kind() == kUProgramStop && static_cast<const UProgramStop*>(t)->flag != 0) return true;
  }
  return false;
}

// ---- The calculator ----

void RotHeadInterOpCalc::LinkOps(const FlowMachinePos& fromPos, int16_t, MachRot& fromRot, const FlowMachinePos& toPos,
                                 int16_t, MachRot& toRot, CPath& out) {
  const int16_t a = LinkCurOp(iterator, flow), b = LinkNextOp(iterator, flow);
  const CMachDef& md = GetLinkMachDef(iterator);
  const bool offsetChange = IsToolOffsetChange(a, b);
  // An offset change takes precedence, and a program stop of the current operation then has no say
  // in the link's shape.
  const bool progStop = !offsetChange && OpHasProgStop(a);
  // The override comes from the operation being entered. The approach options hold a pointer to
  // ov, so ov has to live as long as they do.
  RotHeadOpOverride ov;
  if (b >= 1) GetOpRotHeadOverride(b, false, ov);
  const bool shortLink = IsShortRotHeadLink(fromRot, toRot, offsetChange, progStop, &ov, md);

  const std::shared_ptr<CRotHeadPathOptions> retract =
      MakeRotHeadRetractOptions(shortLink, a, progStop, offsetChange, RetractTCPStage(a, b, md), &md);
  // Taken from the retract and used for both sides, so that their outer moves get matching
  // classes.
  const bool fixedEnd = retract->EndsAtAbsoluteLevel();
  InterOpBuffer b1(&out, markers, &fromRot, 0, 0);
  StepPoint retractEnd = LinkPosOf(fromPos, fromRot);
  const bool tcpPending = BuildRotHeadSide(a, retractEnd, *retract, b1, fixedEnd);
  WriteOpEndMarker(b1);
  EmitOpEndSyncs(a, b1);

  // The approach's last stage meets the retract's end; when the head turns in the cross move, at
  // the height the retract end reaches with the next operation's angles.
  double refLevel = retractEnd.pos.z;
  // With no TCP switch pending, a turn in the cross move changes the tip's height. If it swings
  // from 200 to 180, the approach has to end at 180, because the cross moves carry no Z.
  const int32_t order = retract->RotaryOrder();
  if (!tcpPending && order >= 0 && order <= 2)
    refLevel = RotateLinkPos(retractEnd, toRot.GetAxisAngles(), toRot, false).pos.z;
  const std::shared_ptr<CRotHeadPathOptions> approach = MakeRotHeadApproachOptions(
      shortLink, b, progStop, offsetChange, refLevel, ApproachTCPStage(a, b, md), &md, &ov);
  CPath approachPath;
  approachPath.open(2, -1);
  StepPoint approachStart = LinkPosOf(toPos, toRot);
  {
    InterOpBuffer b2(&approachPath, markers, &toRot, 0, 0);
    // The approach is built before the middle because the cross moves need its outer end, which
    // approachStart holds after this call.
    BuildRotHeadSide(b, approachStart, *approach, b2, fixedEnd);
    b2.flush();
  }

  RotHeadLinkMiddle(shortLink, tcpPending, retractEnd, approachStart, toRot, *retract, a, b, b1);
  EmitOpStartSyncs(b, b1);
  WriteOpStartMarker(b1);
  EmitSpindleEvents(b, b1);
  if (b >= 1) EmitMillToolSpeedEvent(b, b1);
  FinishAtApproachStart(retractEnd, approachStart, *retract, tcpPending, b1);
  // The buffer must be emptied into out before the reversed approach is appended, or the link's
  // parts would be out of order.
  b1.flush();
  approachPath.copy_reversed_to(out);
  approachPath.close();
}

void RotHeadInterOpCalc::RetractFromOp(const FlowMachinePos& fromPos, int16_t, MachRot& fromRot,
                                       const FlowMachinePos*, CPath& out) {
  const int16_t a = LinkCurOp(iterator, flow), b = LinkNextOp(iterator, flow);
  const CMachDef& md = GetLinkMachDef(iterator);
  // No override is passed, so the stage 2 level follows the machine's settings alone.
  const CRotHeadNewToolRetractOptions options(a, RetractTCPStage(a, b, md), &md, nullptr);
  InterOpBuffer buf(&out, markers, &fromRot, 0, 0);
  StepPoint pos = LinkPosOf(fromPos, fromRot);
  BuildRotHeadSide(a, pos, options, buf, true);
  WriteOpEndMarker(buf);
  EmitOpEndSyncs(a, buf);
  buf.flush();
}

void RotHeadInterOpCalc::ApproachToOp(const FlowMachinePos& toPos, int16_t, MachRot& toRot, const FlowMachinePos&,
                                      CPath& out) {
  const int16_t a = LinkCurOp(iterator, flow), b = LinkNextOp(iterator, flow);
  const CMachDef& md = GetLinkMachDef(iterator);
  {
    // The start events go straight to out and are flushed first, since the approach is collected
    // backwards and appended at the end. This buffer writes no moves and carries no rotation.
    InterOpBuffer events(&out, markers, nullptr, 0, 0);
    EmitOpStartSyncs(b, events);
    WriteOpStartMarker(events);
    EmitSpindleEvents(b, events);
    events.flush();
  }
  RotHeadOpOverride ov;
  GetOpRotHeadOverride(b, false, ov);
  const CRotHeadNewToolApproachOptions options(b, ApproachTCPStage(a, b, md), &md, &ov);
  CPath approachPath;
  approachPath.open(2, -1);
  {
    InterOpBuffer buf(&approachPath, markers, &toRot, 0, 0);
    StepPoint pos = LinkPosOf(toPos, toRot);
    BuildRotHeadSide(b, pos, options, buf, true);
    buf.flush();
  }
  approachPath.copy_reversed_to(out);
  approachPath.close();
}
