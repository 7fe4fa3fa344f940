/*
 * Builds the two halves of a link on a lathe part, the retract out of one operation and the
 * approach into the next, for turning and for driven-tool milling. Both are worked out from the
 * operation outwards: off the cut, to the clearance, then through the clearance box. A retract
 * goes straight to the output, while an approach is collected in a temporary path and copied
 * reversed, so its events have to be written last to first. The position and the clear array (Z,
 * X, far-side X) pass from step to step, and a step may change them for the next.
 */
#include "toolpaths/links/lathe_link_sides.h"

#include <cmath>
#include <memory>

#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/flow_positions.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathe/plunge_rough.h"
#include "toolpaths/links/axis_keepers.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/lathe_links.h"
#include "toolpaths/links/op_tool_frame.h"

namespace {

// Flag of a link position reached after the operation's end syncs or before its start syncs.
constexpr int32_t kSyncedFlag = 0x20;

TPt3d Through(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }

bool OpExists(int16_t op) { return op >= 1 && GetOpStatus(op) != 0; }

// A sync point in slot 4 or 5: the flow waits there before the operation starts.
bool HasSyncBeforeStart(int16_t op) {
  CFeature f;
  return OpExists(op) && (MakeOpSyncPoint(op, 5, f) || MakeOpSyncPoint(op, 4, f));
}

// The machine tree posed at a position for the time of a side, and put back when it goes.
class PosedTree {
 public:
  PosedTree(ProgItr* itr, const StepPoint& pos, const FlowOpContext& ctx) {
    if (!itr || !itr->GetTree()) return;
    // The keeper has to exist before the tree is posed, as it must record the axis values that
    // come back later. With no tree, keep_ stays null and nothing is posed or restored.
    keep_ = std::make_unique<AxisValueKeeper>(itr->GetTree(), MachTree::Down, MachTree::AllAxes{});
    PoseTreeAtPos(pos, 63, ctx, itr);
  }

 private:
  std::unique_ptr<AxisValueKeeper> keep_;
};

// The events that precede an operation's start, written into a buffer that is read backwards:
// each group goes through a reversed segment so that it reads forwards in the end.
void WriteReversedStartEvents(int16_t op, InterOpBuffer& buf) {
  {
    ReversedPathSegment seg(buf);
    AppendSpindleEvents(op, seg.path());
  }
  // The buffer ends up with RPM, spindle mode, this marker and the reversed syncs in that order;
  // after the final reversal they read syncs, Op Start, spindle mode, RPM, as in
  // EmitLinkStartEvents.
  WriteOpStartMarker(buf);
  {
    ReversedPathSegment seg(buf);
    AppendOpStartSyncs(op, seg.path());
  }
}

void WriteTCPModeIfSupported(const MachRot& rot, bool on, InterOpBuffer& buf) {
  if (StepSvc::TGSupportsTCP(rot.turret_group)) WriteTCPModeFeature(on, buf);
}

// The end of a full retract with its events: the operation's end events, then (the syncs passed)
// through the clearance box towards where the machine goes next, "Last Clear" and TCP mode off.
void WriteRetractEndEvents(ProgItr* itr, int16_t op, StepPoint& pos, const StepPoint* endPos, OpToolFrame& frame,
                           bool flip, const double clear[3], const MachRot& rot, InterOpBuffer& buf) {
  WriteOpEndMarker(buf);
  EmitOpEndSyncs(op, buf);
  pos.mask |= kSyncedFlag;
  StepPoint E;
  if (endPos) {
    E = *endPos;
    E.mask |= kSyncedFlag;
  }
  MoveThroughClearanceBox(pos, endPos ? &E : nullptr, frame, flip, clear, GetLinkMachDef(itr), kRetractSide, buf);
  WriteLastClearMarker(buf);
  WriteTCPModeIfSupported(rot, false, buf);
}

bool MotionAt(CPath& path, bool last, bool isMill, int16_t cs, MachRot& rot, StepPoint& pos) {
  FlowMachinePos p;
  const bool found = last ? LastMotionPos(path, isMill, cs, rot, p) : FirstMotionPos(path, isMill, cs, rot, p);
  if (!found) return false;
  // Only the flags of pos survive; point, angles and axis block are replaced. A path without
  // motion leaves pos as it was, so callers preset it with a usable fallback.
  const int32_t flags = pos.mask;
  pos = LinkPosOf(p, rot);
  pos.mask = flags;
  return true;
}

}  // namespace

bool IsTurningIDOD(int32_t code) { return code != 3 && code != 4; }
int32_t LinkOpIDOD(int16_t op) { return OpExists(op) ? GetOpIDOD(op) : 0; }

bool OpEntryIsRapid(int16_t op) {
  if (!OpExists(op)) return false;
  if (GetOpMachineType(op) == 0) return OpRapidIn(op) != 0;
  CPath path = OpenOpToolpath(op, false);
  CFeature f;
  for (int32_t i = 0; path.is_open() && i < path.count(); ++i) {
    if (!path.get(i, f) || !IsPathMotionType(f.type)) continue;
    return f.type == kFeatRapid || f.type == kFeatRapidABC;
  }
  return false;
}

double FiniteToolReach(OpToolFrame& frame, int axis, bool positive) {
  const double r = ToolReach(frame, axis, positive);
  // A reach at the limit value counts as none: distance 2 with a reach of 5 gives 7, with an
  // unlimited reach it stays 2.
  return std::fabs(r) >= 3.4e38 ? 0.0 : r;
}

void MoveOffOp(int16_t op, bool rapid, double distance, OpToolFrame& frame, StepPoint& pos, int32_t side,
               InterOpBuffer& buf) {
  const int32_t code = LinkOpIDOD(op);
  const bool turning = IsTurningIDOD(code);
  const int toolAxis = turning ? 1 : 0;
  const int32_t moveAxis = turning ? 0 : 2;
  // The inequality works as an exclusive or: an X flip and a negative code sign cancel out, while
  // one alone selects the positive reach. The flip has no say for codes 3 and 4.
  const bool positive = (turning && GetOpXFlip(op)) != (IDODSign(code) < 0);
  const double value = distance + FiniteToolReach(frame, toolAxis, positive);
  MoveInToolFrame(frame, rapid, pos, moveAxis, value, 12 + side, buf);
}

void WidenClearance(int16_t op, OpToolFrame& frame, const StepPoint& pos, double clear[3]) {
  const int32_t code = LinkOpIDOD(op);
  const TPt3d q = ToPartFrame(pos.pos, frame);
  if (code == 0 || code == 4) {
    // The limit is pushed out to the tool when the tool is already beyond it: limit 50 and tool at
    // 60 give 60, flipped -50 and -60 give -60. A tool at 40 leaves 50.
    clear[1] = GetOpXFlip(op) ? std::min(clear[1], q.x) : std::max(clear[1], q.x);
  } else {
    clear[0] = std::max(clear[0], q.z);
  }
}

void MoveToClearance(int16_t op, double clear[3], OpToolFrame& frame, StepPoint& pos, int32_t side,
                     InterOpBuffer& buf) {
  // Without widening first, a tool outside the clearance would be sent back towards the part. The
  // new value stays in the caller's array and so also bounds the box moves that follow.
  WidenClearance(op, frame, pos, clear);
  const int32_t code = LinkOpIDOD(op);
  if (code == 0 || code == 4)
    MoveInToolFrame(frame, true, pos, 0, clear[1], 8 + side, buf);
  else
    MoveInToolFrame(frame, true, pos, 2, clear[0], 8 + side, buf);
}

void MoveThroughClearanceBox(StepPoint& pos, const StepPoint* target, OpToolFrame& frame, bool flip,
                             const double clear[3], const CMachDef& md, int32_t side, InterOpBuffer& buf) {
  const int32_t cls = 4 + side;
  if (md.retract_z && md.retract_x) {
    MoveInToolFrame2(frame, true, pos, clear[0], clear[1], side, buf);
    return;
  }
  if (md.retract_z) {
    MoveInToolFrame(frame, true, pos, 2, clear[0], cls, buf);
    return;
  }
  if (md.retract_x) {
    MoveInToolFrame(frame, true, pos, 0, clear[1], cls, buf);
    return;
  }
  // Nowhere to go: the tool stays at the clearance point.
  if (!target) return;
  // The target is turned to the angles of pos first; only then do its coordinates compare with a
  // clearance in this part frame.
  const TPt3d t = ToPartFrame(RepositionToAngles(*target, pos.rot, frame), frame);
  const double s = flip ? -1.0 : 1.0;
  // Multiplying by s mirrors a flipped operation so that outwards is positive: clear[1] = -50 and
  // t.x = -60 become 50 and 60, which is beyond the limit.
  const double tx = s * t.x, tz = t.z, cx = s * clear[1], cx2 = s * clear[2];
  if (tx <= cx && tx >= cx2 && tz <= clear[0]) return;  // inside the box already
  if (tz < clear[0]) {
    if (tx <= 0) {
      // Beyond the spindle axis: out over the end of the part, then across to the other side.
      MoveInToolFrame(frame, true, pos, 2, clear[0], cls, buf);
      MoveInToolFrame(frame, true, pos, 0, clear[2], cls, buf);
    } else {
      // With clear = {10, 50, -50}, a target at X 60, Z -20 needs only the move out to X 50; one
      // at X -60, Z -20 takes the branch above, to Z 10 and then X -50.
      MoveInToolFrame(frame, true, pos, 0, clear[1], cls, buf);
    }
    return;
  }
  // Here the target is at or past the Z limit. With the same numbers, X 60, Z 20 adds no move,
  // while X 30, Z 20 sends the tool to Z 10.
  if (tx >= cx) return;
  MoveInToolFrame(frame, true, pos, 2, clear[0], cls, buf);
}

double LatheCommonClearance(int16_t cur, int16_t next) {
  const double R = GetOpRetractClearance(cur, true);
  const double A = GetOpApproachClearance(next, true);
  const int32_t code = LinkOpIDOD(cur);
  const bool pos = code == 0 || code == 3;
  // Only the outgoing operation's code decides. Codes 0 and 3 prefer the larger level, others the
  // smaller, and a matching cut direction swaps this for turning codes. With R = 2 and A = 5, code
  // 0 gives 5 without a match and 2 with one; code 3 gives 5 either way.
  const bool s = !(IsTurningIDOD(code) && IsOpToolCutDirMatch(cur));
  return pos == s ? std::max(R, A) : std::min(R, A);
}

// ---- Side builders ----

void BuildLatheRetract(ProgItr* itr, int32_t flow, const StepPoint& fromPos, MachRot& fromRot, int16_t cs,
                       bool markers, bool full, bool events, const StepPoint* endPos,
                       std::optional<double> commonClearance, CPath& out) {
  InterOpBuffer buf(&out, markers, &fromRot, cs, 0);
  const int16_t op = LinkCurOp(itr, flow);
  OpToolFrame frame(GetFlowCurOpContext(itr, flow), cs);
  StepPoint pos = fromPos;
  const bool flip = GetOpXFlip(op);
  const double distance = commonClearance ? *commonClearance : GetOpRetractClearance(op, true);
  if (OpExists(op)) MoveOffOp(op, true, distance, frame, pos, kRetractSide, buf);
  if (!full) {
    WriteFirstClearMarker(buf);
    buf.flush();
    return;
  }
  const ClearPair cp = OpRetractClearPair(op);
  double clear[3];
  ClearancePoint(frame, cp.z, cp.x, flip, clear);
  if (OpExists(op)) MoveToClearance(op, clear, frame, pos, kRetractSide, buf);
  WriteFirstClearMarker(buf);
  if (events) WriteRetractEndEvents(itr, op, pos, endPos, frame, flip, clear, fromRot, buf);
  buf.flush();
}

void BuildLatheApproach(ProgItr* itr, int32_t flow, const StepPoint& toPos, MachRot& toRot, int16_t cs, bool markers,
                        bool full, bool events, const StepPoint& startPos, CPath& out) {
  CPath temp;
  if (!temp.open(2, -1)) return;
  {
    const int16_t op = LinkNextOp(itr, flow);
    const FlowOpContext ctx = GetFlowNextOpContext(itr, flow);
    PosedTree posed(itr, toPos, ctx);
    InterOpBuffer buf(&temp, markers, &toRot, cs, 0);
    OpToolFrame frame(ctx, cs);
    StepPoint pos = toPos;
    const bool flip = GetOpXFlip(op);
    // Worked outwards, the entry into the cut is written first and ends up last in out; it is a
    // rapid only if the operation enters with one.
    if (OpExists(op)) MoveOffOp(op, OpEntryIsRapid(op), GetOpApproachClearance(op, true), frame, pos, kApproachSide, buf);
    if (full) {
      const ClearPair cp = OpApproachClearPair(op);
      double clear[3];
      ClearancePoint(frame, cp.z, cp.x, flip, clear);
      if (OpExists(op)) MoveToClearance(op, clear, frame, pos, kApproachSide, buf);
      WriteLastClearMarker(buf);
      if (events) {
        WriteReversedStartEvents(op, buf);
        StepPoint S = startPos;
        if (HasSyncBeforeStart(op)) {
          pos.mask |= kSyncedFlag;
          S.mask |= kSyncedFlag;
        } else {
          S.rot.z = 0;
        }
        MoveThroughClearanceBox(pos, &S, frame, flip, clear, GetLinkMachDef(itr), kApproachSide, buf);
        WriteFirstClearMarker(buf);
        WriteTCPModeIfSupported(toRot, true, buf);
      }
    } else {
      WriteLastClearMarker(buf);
    }
    buf.flush();
  }
  // Reversed, a full approach with events reads TCP mode on (where supported), First Clear, box
  // moves, start syncs, Op Start, spindle events, Last Clear, then the way in to the operation.
  // The inner block has ended, so the buffer is flushed and the tree is back in its former pose.
  temp.copy_reversed_to(out);
  temp.close();
}

void BuildMillRetract(ProgItr* itr, int32_t flow, const StepPoint& fromPos, MachRot& fromRot, bool markers, bool full,
                      bool events, const StepPoint* endPos, std::optional<double> commonClearance, CPath& out) {
  InterOpBuffer buf(&out, markers, &fromRot, 0, 0);
  const int16_t op = LinkCurOp(itr, flow);
  // Milling steps work on a point in the operation frame, so the link position comes back through
  // matrix 3; it returns to link coordinates only for the box.
  TPt3d p = Through(fromPos.pos, fromRot.UpdateMatrix(3));
  if (OpExists(op)) {
    WriteOpEnd(op, p, commonClearance ? &*commonClearance : nullptr, buf);
    p = BufferLastPoint(buf, fromRot, p);
  }
  if (!full) {
    WriteFirstClearMarker(buf);
    buf.flush();
    return;
  }
  if (events) EmitMillToolEvent(op, buf);
  const FlowOpContext ctx = GetFlowCurOpContext(itr, flow);
  OpToolFrame frame(ctx, fromRot.cs);
  double clear[3];
  MillClearancePoint(frame, ctx.workpiece > 0 ? ctx.workpiece : fromRot.workpiece, clear);
  MoveMillToClearance(p, clear, frame, kRetractSide, buf);
  WriteFirstClearMarker(buf);
  if (events) {
    StepPoint P = fromPos;
    P.pos = MakeStepPoint(p, fromRot).pos;
    WriteRetractEndEvents(itr, op, P, endPos, frame, false, clear, fromRot, buf);
  }
  buf.flush();
}

void BuildMillApproach(ProgItr* itr, int32_t flow, const StepPoint& toPos, MachRot& toRot, bool markers, bool full,
                       bool events, const StepPoint& startPos, double keepAngle, CPath& out) {
  CPath temp;
  if (!temp.open(2, -1)) return;
  {
    const int16_t op = LinkNextOp(itr, flow);
    InterOpBuffer buf(&temp, markers, &toRot, 0, 0);
    TPt3d p = Through(toPos.pos, toRot.UpdateMatrix(3));
    if (OpExists(op) && !OpPathHasIJK(op)) {
      WriteMoveToZ(OpRapidIn(op), kMoveApproach, p, GetOpPartZeroZ(op), buf, false);
      p = BufferLastPoint(buf, toRot, p);
    }
    WriteInterpOn(op, buf);
    if (full) {
      const FlowOpContext ctx = GetFlowNextOpContext(itr, flow);
      PosedTree posed(itr, toPos, ctx);
      OpToolFrame frame(ctx, toRot.cs);
      double clear[3];
      MillClearancePoint(frame, ctx.workpiece > 0 ? ctx.workpiece : toRot.workpiece, clear);
      MoveMillToClearance(p, clear, frame, kApproachSide, buf);
      StepPoint M = toPos;
      M.pos = MakeStepPoint(p, toRot).pos;
      const bool startSync = HasSyncBeforeStart(op);
      if (startSync) {
        // Read forwards, the rotation turns to the operation's angle here, after the start syncs.
        const StepPoint U = M;
        // With an operation angle of 90 and keepAngle 30 the move is stored as 90 to 30 and reads
        // 30 to 90 after the reversal. The box moves beyond it start from 30.
        M.rot.z = keepAngle;
        M.mask |= kSyncedFlag;
        WriteLinkMove(U, M, kMoveApproachLong, true, false, buf);
      }
      WriteLastClearMarker(buf);
      if (events) {
        WriteReversedStartEvents(op, buf);
        StepPoint V = startPos;
        V.rot.z = keepAngle;
        if (startSync) V.mask |= kSyncedFlag;
        MoveThroughClearanceBox(M, &V, frame, false, clear, GetLinkMachDef(itr), kApproachSide, buf);
        WriteFirstClearMarker(buf);
        WriteTCPModeIfSupported(toRot, true, buf);
      }
    } else {
      WriteLastClearMarker(buf);
    }
    buf.flush();
  }
  temp.copy_reversed_to(out);
  temp.close();
}

bool FindPathEnd(CPath& path, bool isMill, int16_t cs, MachRot& rot, StepPoint& pos) {
  return MotionAt(path, true, isMill, cs, rot, pos);
}

// For an approach, the position found here is where the cross moves must end, so it has to be read
// from the finished path, after the reversal.
bool FindPathStart(CPath& path, bool isMill, int16_t cs, MachRot& rot, StepPoint& pos) {
  return MotionAt(path, false, isMill, cs, rot, pos);
}
