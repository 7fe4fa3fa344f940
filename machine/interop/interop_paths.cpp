/*
 * Builds the link path that joins two consecutive pieces of a flow's toolpath. Depth-cut, pattern
 * and repeat links share one routine: it gets the machine state at the end of the previous piece
 * and at the start of the next, then writes the gap's moves between them. A multi-instance link
 * gets its two states the same way but leaves the writing to the registered machine link builder.
 * An operation change either hands the whole gap to the link calculator or assembles exit, park,
 * entry and approach parts separately and joins them last. For the counter-based links the flow's
 * counters must already stand on the new piece, because the previous one is found by counting back
 * one.
 */
#include "machine/interop/interop_paths.h"

#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/interop/park_moves.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

enum class PieceKind { DepthCut, Pattern, Repeat };

// ComputePieceEnds reads through this mapping and writes through SetCounter, so a new kind must be
// added to both with the same field.
int32_t CounterOf(const FlowCounters& c, PieceKind k) {
  switch (k) {
    case PieceKind::DepthCut: return c.ZPassIndex;
    case PieceKind::Pattern: return c.OriginIndex;
    case PieceKind::Repeat: return c.RotationIndex;
  }
  return 0;
}

void SetCounter(FlowCounters& c, PieceKind k, int32_t v) {
  switch (k) {
    case PieceKind::DepthCut: c.ZPassIndex = v; break;
    case PieceKind::Pattern: c.OriginIndex = v; break;
    case PieceKind::Repeat: c.RotationIndex = v; break;
  }
}

// Empties the caller's state record; a null pointer means the caller did not ask for it.
void Release(MachAxisStatePtr* p) {
  if (p) p->reset();
}

// Gives an opened, empty path, which differs from the default CPath() that the builders return to
// say there is no link.
CPath NewTempPath() {
  CPath p;
  p.open(2, -1);
  return p;
}

// Copies features in order behind those already in the target. A feature that cannot be read is
// skipped, and the count is fixed before the first append.
void AppendPath(CPath& from, CPath& to) {
  const int32_t n = from.count();
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (from.get(i, f)) to.append(f);
  }
}

// Gives a writable reference to one angle by axis index. Every index other than 0 and 1 lands on
// z, so the caller checks the range 0 to 2 first.
double& AngleRef(TPt3d& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// The end of the last motion written, back in the previous piece's frame when it is a rotary
// move; the given point when nothing was written.
TPt3d LastMotionEnd(InterOpBuffer& buf, MachRot& rot, const TPt3d& fallback) {
  TPt3d p;
  CFeature last;
  if (!buf.last_motion(p, last)) return fallback;
  if (last.type == kFeatLineABC || last.type == kFeatRapidABC) TransformPos(p, rot.UpdateMatrix(3));
  return p;
}

// The end and start states of two pieces of the current operation (step 3 of the piece links).
struct PieceEnds {
  OpInstID inst;
  FlowCounters counters;
  double value = 0;
  int32_t flag = 0;
  TPt3d end;
  TPt3d start;
  MachRot prev;
  MachRot next;
};

// Runs two state queries, first for the end of the previous piece and then for the start of the
// current one, filling the points and both rotation states in e. The caller must have set inst,
// counters, value and flag in e beforehand.
void ComputePieceEnds(ProgItr* itr, int32_t flow, PieceKind kind, CPath* toolpath, const trRotHint* hint,
                      PieceEnds& e, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  InterOpSvc::InitMachRotForFlow(e.prev, itr, flow);
  PieceStateRequest req;
  req.at_start = false;
  req.value = e.value;
  req.flag = e.flag;
  req.inst = e.inst;
  req.counters = e.counters;
  // Only the counter of the requested kind steps back. With depth cut 3 in pattern instance 2, the
  // end is taken from cut 2 of that same instance 2.
  SetCounter(req.counters, kind, CounterOf(e.counters, kind) - 1);
  MachAxisStatePtr endRec, startRec;
  InterOpSvc::GetPieceMachineState(req, toolpath, endRec, e.end, e.prev);
  // The start query continues from the rotation state that the end query left, so this copy has to
  // sit between the two calls.
  e.next = e.prev;
  req.at_start = true;
  req.counters = e.counters;
  // The hint is added after the end query has run, so it can influence only the start position.
  if (hint) {
    req.has_hint = true;
    req.hint = *hint;
  }
  InterOpSvc::GetPieceMachineState(req, toolpath, startRec, e.start, e.next);
  if (endState) *endState = endRec;
  if (startState) *startState = startRec;
}

// The rotary hint of a repeat's start: the operation's hint over {4, 3}, its direction set (R1
// must not turn forwards) when the work piece's axis sign times the wrap value is not positive.
trRotHint RepeatHint(int16_t op, const MachRot& rot) {
  trRotHint hint;
  hint.preference = 4;
  hint.direction = 3;
  StepSvc::GetOpRotHint(op, hint);
  OpWrapInfo wrap;
  GetOpWrapInfo(op, wrap);
  const double value = wrap.angles.empty() ? 0.0 : wrap.angles.front();
  // With axis sign 1 and a first wrap angle of 360 the product is 360 and the operation's own
  // direction stays. With sign -1 it is -360 and the direction becomes 1. An operation without
  // wrap angles counts as 0 and also gets 1.
  if (InterOpSvc::GetWPAxisDirSign(rot.workpiece) * value <= 0) hint.direction = 1;
  return hint;
}

// Compares only the first entry of each list. An empty list counts as CS 0, so two empty lists are
// equal.
bool FirstCSDiffers(int16_t op) {
  const std::vector<int16_t> list = GetOpCSList(op);
  const std::vector<int16_t> base = GetOpBaseCSList(op);
  const int16_t a = list.empty() ? 0 : list.front();
  const int16_t b = base.empty() ? 0 : base.front();
  return a != b;
}

// Shared body of the three counter-based links. It collects the flow's state, computes both piece
// ends, and then writes the gap in the form its kind needs. The caller's state records are emptied
// first, so an early return never leaves old states in them.
CPath MakePieceLinkPath(PieceKind kind, ProgItr* itr, int32_t flow, MachAxisStatePtr* endState,
                        MachAxisStatePtr* startState) {
  Release(endState);
  Release(startState);
  PieceEnds e;
  e.inst = InterOpSvc::GetCurOpInst(itr, flow);
  e.counters = InterOpSvc::GetFlowCounters(itr, flow);
  e.value = InterOpSvc::GetFlowValue(itr, flow);
  e.flag = InterOpSvc::GetFlowStateFlag(itr, flow);
  const int16_t op = e.inst.op;
  // Counter 0 is the first piece, which has no predecessor to link from; the closed path tells the
  // caller so.
  if (op < 1 || CounterOf(e.counters, kind) < 1) return CPath();

  trRotHint hint;
  const bool repeat = kind == PieceKind::Repeat;
  if (repeat) {
    // The hint needs the work piece from an initialised rotation state before ComputePieceEnds
    // sets up its own, hence this separate one.
    MachRot probe;
    InterOpSvc::InitMachRotForFlow(probe, itr, flow);
    hint = RepeatHint(op, probe);
  }
  ComputePieceEnds(itr, flow, kind, nullptr, repeat ? &hint : nullptr, e, endState, startState);
  const InterpSet* interp = InterOpSvc::GetFlowInterpSet(itr, flow);

  // A repeat on a machine with a rotary head is written by the registered builder instead of the
  // buffer code below. If none is registered, out comes back closed.
  if (repeat && InterOpSvc::MachHasRotHead()) {
    MachineLinkRequest req;
    req.kind = MachineLinkKind::RotaryHead;
    req.inst = e.inst;
    req.end = e.end;
    req.start = e.start;
    // The request borrows the rotation states in e, so it must not be kept beyond this call.
    req.end_rot = &e.prev;
    req.start_rot = &e.next;
    req.interp = interp;
    req.itr = itr;
    req.flag = e.flag;
    CPath out;
    MakeMachineLinkPath(req, out);
    return out;
  }

  CPath path = NewTempPath();
  {
    // The buffer starts with the previous piece's rotation state, since the end moves belong to
    // that piece. The inner block ends its life before the path is returned.
    InterOpBuffer buf(&path, InterOpSvc::GetItrEventFlag(itr), &e.prev, 0, 0);
    TPt3d out;
    if (kind == PieceKind::Pattern) {
      TPt3d from = e.end;
      const bool ijk = OpPathHasIJK(op);
      // Without IJK the end moves are written first and the link starts where they stop. With IJK
      // there are no end moves, so the link starts at the piece's end point itself.
      if (!ijk) {
        const double pz = GetOpPartZeroZ(op);
        WriteOpEnd(op, e.end, &pz, buf);
        from = LastMotionEnd(buf, e.prev, e.end);
      }
      WriteInterpLink(op, from, e.start, e.value, e.next, interp, buf, out, 1);
      // From here on the moves belong to the next piece. Switching earlier would pair the end
      // moves and the link with the wrong rotation state.
      buf.mach_rot = &e.next;
      if (ijk)
        WriteOpStartLong(op, out.z, nullptr, e.start, buf);
      else
        WriteOpStart(op, &out.z, e.start, buf);
    } else if (kind == PieceKind::DepthCut) {
      // Under cylindrical interpolation the tool axis angle comes from the flow's saved angle, not
      // from the start query. The matrices are dropped because they would otherwise still reflect
      // the replaced angle.
      if (OpUsesCylInterp(op) && e.next.tool_axis >= 0 && e.next.tool_axis <= 2) {
        AngleRef(e.next.angles[0], e.next.tool_axis) = InterOpSvc::GetFlowSavedAngle(itr, flow);
        e.next.DropMatrices();
      }
      trOpInfo info;
      GetOpInfo(&info, op);
      // These drill operations get no end moves, so the link runs from the raw end point, and the
      // end depth is passed on to the approach.
      if (IsOpInfoDrillSpecial(info)) {
        WriteInterpLink(op, e.end, e.start, e.value, e.next, interp, buf, out, 0);
        buf.mach_rot = &e.next;
        WriteInterpOn(op, buf);
        WriteApproach14(0, e.end.z, e.start, buf);
      } else {
        WriteOpEnd(op, e.end, nullptr, buf);
        const TPt3d from = LastMotionEnd(buf, e.prev, e.end);
        WriteInterpLink(op, from, e.start, e.value, e.next, interp, buf, out, 1);
        buf.mach_rot = &e.next;
        // The start height drops by one depth per cut for each pass done. With clearance 10, depth
        // per cut 2 and pass index 3, the step is 6 and cutTop is 4. When the first CS differs
        // from the base CS, the step is 0 and cutTop stays 10.
        const double step = FirstCSDiffers(op) ? 0.0 : info.GetDepthPerCut() * e.counters.ZPassIndex;
        const double cutTop = info.get(OpInfoCommon::kClearance0) - step;
        WriteOpStartLong(op, out.z, &cutTop, e.start, buf);
      }
    } else {
      // A repeat without a rotary head follows the depth-cut sequence, but passes no cut top to
      // the start moves.
      WriteOpEnd(op, e.end, nullptr, buf);
      const TPt3d from = LastMotionEnd(buf, e.prev, e.end);
      WriteInterpLink(op, from, e.start, e.value, e.next, interp, buf, out, 1);
      buf.mach_rot = &e.next;
      WriteOpStartLong(op, out.z, nullptr, e.start, buf);
    }
  }
  return path;
}

// Gives 0 when the list is empty, which is also what the calculators receive if the exit or entry
// hook is not set.
int16_t FirstCS(const std::vector<int16_t>& list) { return list.empty() ? 0 : list.front(); }

}  // namespace

CPath MakeDepthCutLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakePieceLinkPath(PieceKind::DepthCut, itr, flow, endState, startState);
}

CPath MakePatternLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakePieceLinkPath(PieceKind::Pattern, itr, flow, endState, startState);
}

CPath MakeRepeatLinkPath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakePieceLinkPath(PieceKind::Repeat, itr, flow, endState, startState);
}

// Links instance - 1 to instance of the same operation. The flow's counters stay the same in both
// state queries; only the instance number changes. Instance 1 has no predecessor and gives a
// closed path with both state records emptied.
CPath MakeInstanceLinkPath(ProgItr* itr, int32_t flow, CPath* toolpath, int32_t instance,
                           MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  PieceEnds e;
  e.inst = InterOpSvc::GetCurOpInst(itr, flow);
  e.inst.inst = instance;
  e.counters = InterOpSvc::GetFlowCounters(itr, flow);
  e.value = InterOpSvc::GetFlowValue(itr, flow);
  e.flag = InterOpSvc::GetFlowStateFlag(itr, flow);
  if (e.inst.op < 1 || instance < 1) {
    Release(endState);
    Release(startState);
    return CPath();
  }
  // The instance number plays the counter: the previous instance ends, this one starts.
  e.inst.inst = instance - 1;
  InterOpSvc::InitMachRotForFlow(e.prev, itr, flow);
  // at_start keeps its default of false for the first query and is switched on below for the
  // second.
  PieceStateRequest req;
  req.value = e.value;
  req.flag = e.flag;
  req.inst = e.inst;
  req.counters = e.counters;
  MachAxisStatePtr endRec, startRec;
  InterOpSvc::GetPieceMachineState(req, toolpath, endRec, e.end, e.prev);
  e.next = e.prev;
  req.at_start = true;
  req.inst.inst = instance;
  InterOpSvc::GetPieceMachineState(req, toolpath, startRec, e.start, e.next);
  if (endState) *endState = endRec;
  if (startState) *startState = startRec;

  MachineLinkRequest link;
  link.kind = MachineLinkKindOfPart();
  link.inst = req.inst;
  link.end = e.end;
  link.start = e.start;
  link.end_rot = &e.prev;
  link.start_rot = &e.next;
  link.interp = InterOpSvc::GetFlowInterpSet(itr, flow);
  link.itr = itr;
  link.flag = e.flag;
  // Only the rotary head kind keeps moves in part terms here; lathe and rotary table links write
  // machine moves.
  link.mode = link.kind == MachineLinkKind::RotaryHead ? 0 : 1;
  CPath out;
  MakeMachineLinkPath(link, out);
  return out;
}

// Builds the gap between the flow's current and next operation. Either side may lack an operation
// or motion, so each is judged separately, and every service hook called directly here is tested
// first because the table may be only partly filled.
CPath MakeOpChangePath(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  const InterOpServices& svc = GetInterOpServices();
  const OpInstID cur = InterOpSvc::GetCurOpInst(itr, flow);
  const OpInstID next = InterOpSvc::GetNextOpInst(itr, flow);
  const bool eventFlag = InterOpSvc::GetItrEventFlag(itr);
  const int16_t C = cur.op, N = next.op;

  // Leave and enter decisions.
  const bool cMoves = !OpHasNoMotion(C);
  const bool nMoves = !OpHasNoMotion(N);
  const bool cOff = OpEndsOffPart(C) && (cMoves || OpMovesToolHome(C));
  const bool nOff = OpStartsOffPart(N) && (nMoves || OpMovesToolHome(N));
  // A mill operation with motion is always retracted from, while a lathe operation is only if it
  // does not already end off the part. A lathe operation with motion that ends off the part thus
  // has cOff true and cRetract false: it counts as left, but gets no retract move.
  const bool cRetract = cMoves && (IsMillOp(C) || (!cOff && IsLatheOpWithTool(C) && OpHasToolpath(C)));
  const bool nApproach = nMoves && (IsMillOp(N) || (!nOff && IsLatheOpWithTool(N) && OpHasToolpath(N)));
  const bool cLeft = cRetract || cOff;
  const bool nEntered = nApproach || nOff;

  std::unique_ptr<InterOpCalc> calc = MakeInterOpCalc(itr, flow, eventFlag);

  // 1. Exit state of the current operation.
  MachRot exitRot, entryRot;
  std::vector<int16_t> exitCS, entryCS;
  FlowMachinePos exitPos, entryPos;
  if (cLeft && svc.ComputeExitState) exitCS = svc.ComputeExitState(itr, flow, exitRot);
  if (cRetract && svc.FlowPosOfState) svc.FlowPosOfState(itr, flow, false, exitPos);

  // 2. Entry moves of the next operation.
  CPath T = NewTempPath();
  // T is needed early, because both the exit park step and the position lookups below read the
  // entry moves from it.
  if (nEntered && svc.BuildEntryPath) svc.BuildEntryPath(itr, flow, nullptr, entryCS, entryRot, T);

  // 3. Result, exit side, pending events.
  CPath R = NewTempPath();
  CPath S = NewTempPath();
  InterOpEvents events;
  events.Init(itr, flow);

  // 4. Exit-side automatic park.
  const bool parked = WriteExitParkMoves(itr, flow, T, events, S);

  // Works out where the flow stands after a path, based on its current or next state. Without the
  // hook, out keeps the value it had.
  auto afterPath = [&](CPath& p, bool nextState, FlowMachinePos& out) {
    if (svc.FlowPosAfterPath) svc.FlowPosAfterPath(p, itr, flow, nextState, out);
  };

  // 5. Both retracted and approached with no park move: the calculator's whole link alone.
  if (!parked && cRetract && nApproach) {
    afterPath(T, true, entryPos);
    calc->LinkOps(exitPos, FirstCS(exitCS), exitRot, entryPos, FirstCS(entryCS), entryRot, R);
  } else {
    // 6. The exit part.
    if (cRetract) {
      // The retract aims at the park position if there is one, else at the entry of the next
      // operation. With neither, the target stays null because nothing follows to aim at.
      FlowMachinePos target;
      const FlowMachinePos* targetPtr = nullptr;
      if (parked) {
        afterPath(S, false, target);
        targetPtr = &target;
      } else if (nEntered) {
        afterPath(T, false, target);
        targetPtr = &target;
      }
      calc->RetractFromOp(exitPos, FirstCS(exitCS), exitRot, targetPtr, R);
      // Moves exitPos on to the end of the retract just written, because the approach below may
      // start from it.
      if (svc.LastMotionPos) svc.LastMotionPos(R, IsMillOp(C), FirstCS(exitCS), exitRot, exitPos);
    } else if (C >= 1) {
      {
        // The marker's buffer is closed off in its own block before the syncs are appended to R
        // directly. The start side below mirrors this, with syncs first and the marker last.
        PathBuffer buf(&R, PathBufParams(0, 1, 1, PathBufParams().Tolerance, InterOpAngleTol()));
        WriteOpEndMarker(buf);
      }
      WriteOpEndSyncs(C, R);
    }

    // 7. The approach part.
    CPath A = NewTempPath();
    if (nApproach) {
      FlowMachinePos start;
      // After a park, or when no retract was written, the approach starts from the position S
      // leaves. Otherwise it starts at the end of the retract, with the axis mask taken from the
      // next interpolation set.
      if (parked || !cRetract) {
        afterPath(S, true, start);
      } else {
        start = exitPos;
        start.mask = InterpSetAxisMask(InterOpSvc::GetFlowInterpSet2(itr, flow));
      }
      const InterpSet* nextSet = InterOpSvc::GetFlowInterpSet2(itr, flow);
      if (parked && nextSet) {
        const TPt3d want = GetInterpSetRotVals(*nextSet);
        const double tol = InterOpAngleTol();
        // The entry path was built before the park angles were known. If the park leaves A at 0
        // while the next set wants 90, T is emptied and rebuilt from the actual angles; a
        // difference within tolerance keeps it.
        if (std::fabs(start.rot.x - want.x) > tol || std::fabs(start.rot.y - want.y) > tol ||
            std::fabs(start.rot.z - want.z) > tol) {
          T.clear();
          if (svc.BuildEntryPath) svc.BuildEntryPath(itr, flow, &start.rot, entryCS, entryRot, T);
        }
      }
      afterPath(T, true, entryPos);
      calc->ApproachToOp(entryPos, FirstCS(entryCS), entryRot, start, A);
      // The approach may begin somewhere other than the entry path assumed, so its first motion
      // position is written back into T as the entry's start.
      if (svc.FirstMotionPos && svc.FirstMotionPos(A, IsMillOp(N), FirstCS(entryCS), entryRot, entryPos) &&
          svc.SetEntryStart)
        svc.SetEntryStart(T, entryPos);
    } else if (N >= 1) {
      WriteOpStartSyncs(N, A);
      PathBuffer buf(&A, PathBufParams(0, 1, 1, PathBufParams().Tolerance, InterOpAngleTol()));
      WriteOpStartMarker(buf);
    }

    // 8. The entry side.
    CPath Q = NewTempPath();
    if (nEntered) {
      // Comes after the approach, since T may have been rebuilt there, and before S is joined to
      // the result.
      if (svc.CarryEntryAxisMoves) svc.CarryEntryAxisMoves(T, S, itr);
      WriteEntryParkMove(itr, flow, cLeft && !parked, T, events, Q);
    }

    // 9. The events still pending.
    events.EmitRange(1, 4, S);
    events.EmitRange(5, 6, Q);

    // 10. Exit side, entry side, approach.
    AppendPath(S, R);
    // R already holds the exit part. T itself is not appended; it only supplies positions and
    // input for the other parts.
    AppendPath(Q, R);
    AppendPath(A, R);
  }

  // States are handed back only for a side that was really left or entered; otherwise the caller's
  // record is set to null.
  if (endState) *endState = cLeft && svc.GetFlowAxisState ? svc.GetFlowAxisState(itr, flow, false) : nullptr;
  if (startState) *startState = nEntered && svc.GetFlowAxisState ? svc.GetFlowAxisState(itr, flow, true) : nullptr;
  return R;
}

CPath BuildZPassLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakeDepthCutLinkPath(itr, flow, endState, startState);
}
CPath BuildOriginLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakePatternLinkPath(itr, flow, endState, startState);
}
CPath BuildRotationLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakeRepeatLinkPath(itr, flow, endState, startState);
}
CPath BuildFeatureLink(ProgItr* itr, int32_t flow, CPath* toolpath, int32_t instance, MachAxisStatePtr* endState,
                       MachAxisStatePtr* startState) {
  return MakeInstanceLinkPath(itr, flow, toolpath, instance, endState, startState);
}
CPath BuildNextOpLink(ProgItr* itr, int32_t flow, MachAxisStatePtr* endState, MachAxisStatePtr* startState) {
  return MakeOpChangePath(itr, flow, endState, startState);
}
