/*
 * Builds the middle of a link between two operations on a lathe part, and the whole reposition
 * link inside one milling operation. Points are taken into a side's tool frame, changed on one or
 * two axes, taken back and written as moves through an InterOpBuffer into a CPath. Both kinds of
 * middle write the end events of the operation being left before their first move, and the start
 * events of the next one after the cross. A running position follows the written moves, so each
 * step starts where the last one ended. Reposition approaches are built from the operation
 * outwards in a scratch path and appended reversed.
 */
#include "toolpaths/links/lathe_links.h"

#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "machine/interop/flow_positions.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_writers.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/axis_keepers.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/lathe_link_sides.h"
#include "toolpaths/links/op_tool_frame.h"

#include <cmath>
#include <cstring>

namespace {
// Takes the point by value because TransformPos changes its argument in place; callers can pass a
// const position and keep it.
TPt3d Through(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }
double& At(TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// Flag of a link position reached after the previous operation's end syncs or before the next
// one's start syncs.
constexpr int32_t kSyncedFlag = 0x20;

// Tries to make each slot's sync point in a scratch feature and stops at the first that succeeds;
// both ends of the range are included.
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

// Once sides of different kinds have returned, both are of one kind, so testing fromMill alone
// decides for the pair.
bool LatheLinkIsFull(int16_t cur, int16_t next, const MachRot& fromRot, const MachRot& toRot, const CMachDef& md) {
  const bool fromMill = IsMillLinkSide(cur), toMill = IsMillLinkSide(next);
  if (fromMill != toMill) return true;
  if (!fromMill) return !LatheOpsLinkable(cur, next);
  return RotAngleDiffers(2, fromRot, toRot) && md.rotary_link_mode == 1;
}

// An operation with tool-axis vectors has its level read from the position itself, through its own
// rotation; another one uses its stored level. The two can only be compared after zB is carried
// into the current frame. With zA 50 and a carried level of 80, level becomes 80; with a carried
// level of 50 the result is false and level is left unwritten.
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
  EmitLinkEndEvents(cur, buf);

  // Over the approach start at the retract level, in the next operation's frame.
  const trMatrix& toFrame = toRot.UpdateMatrix(3);
  // Both ends go into the next operation's frame so that X and Y can come from one and Z from the
  // other: r (10, 0, 100) and a (40, 5, 20) give Q at (40, 5, 100).
  const TPt3d r = Through(retractEnd.pos, toFrame), a = Through(approachStart.pos, toFrame);
  StepPoint P = retractEnd;
  if (endSync) P.mask |= kSyncedFlag;
  StepPoint Q = MakeStepPoint(TPt3d{a.x, a.y, r.z}, toRot);
  Q.mask = retractEnd.mask;
  if (startSync) {
    // The rotation waits for the start syncs.
    Q.mask = P.mask;
    // With the old angles and flags on Q the cross turns no rotary axis; the turn is written after
    // the start events.
    Q.rot = P.rot;
  }
  WriteLinkMove(P, Q, kMoveLink, true, false, buf);

  // Switched between the cross and the start events, so the buffer holds the next side's rotation
  // from here on.
  buf.mach_rot = &toRot;
  EmitLinkStartEvents(next, buf);
  if (IsMillLinkSide(next)) EmitMillToolSpeedEvent(next, buf);

  if (startSync) {
    // P and Q now share one point and differ in angles, which makes this move a turn on the spot.
    // The turn's end carries no synced flag: a mask of 0x2F is cut to 0x0F for it, then gets 0x20
    // back before the descent starts from Q.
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

// ---- Moves in a side's tool frame ----

CFeature& MakeFrameMove(OpToolFrame& frame, const StepPoint& from, const StepPoint& to, int32_t moveClass,
                        int32_t mask, bool rapid, bool sameOp, CFeature& out) {
  MakeAxisMoveFeature(from, to, moveClass, mask, rapid, nullptr, out);
  // Only a move that has an axis block can carry the work piece and tool; they are copied as bytes
  // to their offsets in it.
  if (uint8_t* blk = out.abc_block()) {
    const int32_t wp = frame.context().workpiece;
    const int16_t tool = frame.context().tool;
    std::memcpy(blk + kABCWorkpiece, &wp, 4);
    std::memcpy(blk + kABCTool, &tool, 2);
  }
  SetMoveNibbles(out, mask);
  if (sameOp) out.set_nibble(6, 1, true);
  return out;
}

namespace {
// Only the point changes, the angles and flags of pos serve both ends. pos is updated after the
// move is added, so a dropped move leaves it where the path really ends.
bool WriteFrameMove(OpToolFrame& frame, bool rapid, StepPoint& pos, const TPt3d& inFrame, int32_t moveClass,
                    InterOpBuffer& buf) {
  StepPoint to = pos;
  to.pos = FromPartFrame(inFrame, frame);
  CFeature f;
  MakeFrameMove(frame, pos, to, moveClass, 63, rapid, false, f);
  if (IsNullLinkMove(f)) return false;
  buf.add(f);
  pos.pos = to.pos;
  return true;
}
}  // namespace

bool MoveInToolFrame(OpToolFrame& frame, bool rapid, StepPoint& pos, int32_t axis, double value, int32_t moveClass,
                     InterOpBuffer& buf) {
  // At() treats every index other than 0 and 1 as Z, so without this test a bad axis would move Z.
  if (axis < 0 || axis > 2) return false;
  TPt3d q = ToPartFrame(pos.pos, frame);
  At(q, axis) = value;
  return WriteFrameMove(frame, rapid, pos, q, moveClass, buf);
}

bool MoveInToolFrame2(OpToolFrame& frame, bool rapid, StepPoint& pos, double z, double x, int32_t moveClass,
                      InterOpBuffer& buf) {
  // Y keeps the value it has in the frame.
  TPt3d q = ToPartFrame(pos.pos, frame);
  q.z = z;
  q.x = x;
  return WriteFrameMove(frame, rapid, pos, q, moveClass, buf);
}

// From x 20, z 5 along (0.6, 0, 0.8) with levels X 50 and Z 25, tx is 30 / 0.6 = 50 and tz is 20 /
// 0.8 = 25, so the result is 25.
double RayToClearance(const TPt3d& start, const TPt3d& dir, const double clear[3]) {
  auto toPlane = [](double level, double from, double d) {
    if (std::fabs(d) < 1e-10) return 3.4e38;
    const double t = (level - from) / d;
    // A negative t above the limit is passed on and wins the minimum over a positive one; that is
    // how the caller learns that a level lies behind the point.
    return t > LinkFarLimit() ? t : 3.4e38;
  };
  const double tx = toPlane(clear[1], start.x, dir.x);
  const double tz = toPlane(clear[0], start.z, dir.z);
  return tx < tz ? tx : tz;
}

void MoveMillToClearance(TPt3d& point, double clear[3], OpToolFrame& frame, int32_t side, InterOpBuffer& buf) {
  const trMatrix& toCS = frame.InverseCSFrameMatrix();
  TPt3d q = point;
  TransformPos(q, toCS);
  TPt3d dir{0, 0, 1};
  TransformNorm(dir, toCS);
  // RayToClearance looks at X and Z only, so the Y part is folded into X as a radial length: (0.3,
  // 0.4, 0.866) becomes (0.5, 0, 0.866).
  if (std::fabs(dir.y) > 2.6e-7) {
    dir.x = std::hypot(dir.x, dir.y);
    dir.y = 0;
  }
  TPt3d next = point;
  if (frame.MountMatrix().m[2][2] < 0) {
    // The tool points down the frame: out along the CS frame's X.
    if (q.x > clear[1]) {
      // Already past the X level: next stays equal to point, and the level moves out to it.
      clear[1] = q.x;
    } else {
      q.x = clear[1];
      next = FromCSFrame(q, frame);
    }
  } else {
    const double t = RayToClearance(q, dir, clear);
    if (t >= 0) {
      next.z += t;  // along the operation's own Z, its tool axis
    } else {
      // A level is only ever moved outwards, each one on its own, and next stays at point.
      if (q.z > clear[0]) clear[0] = q.z;
      if (q.x > clear[1]) clear[1] = q.x;
    }
  }
  WriteMarkerMove(1, 8 + side, point, next, buf, false);
  point = next;
}

bool PathEndLinkPos(CPath& path, MachRot& rot, const InterpSet* set, StepPoint& out) {
  CFeature f;
  // Searched from the back, passing over unreadable elements, events and dwells, none of which
  // give an end position.
  for (int32_t i = path.count() - 1; i >= 0; --i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type) || f.type == kFeatDwell) continue;
    StepPoint p = MakeStepPoint(f.end(), rot);
    // A machine move's end is stored as read, replacing whatever point MakeStepPoint made of it.
    if (f.type == kFeatLineABC || f.type == kFeatRapidABC) p.pos = f.end();
    p.mask = InterpSetAxisMask(set);
    out = std::move(p);
    return true;
  }
  return false;
}

void ClearancePoint(OpToolFrame& frame, double z, double x, bool flip, double out[3]) {
  out[0] = FiniteToolReach(frame, 0, false) + z;
  out[1] = FiniteToolReach(frame, 1, flip) + x;
  out[2] = FiniteToolReach(frame, 1, !flip) - x;
}

// Leaves the tree posed, so a caller that needs the old axis values must keep them first, as
// MillRepositionPiece does. Without an iterator, an interpolation set or a scratch path the tree
// is not touched.
void PoseTreeAtPos(const StepPoint& pos, int32_t mask, const FlowOpContext& ctx, ProgItr* itr) {
  if (!itr || !ctx.set) return;
  FlowState state;
  state.tool = ctx.tool;
  state.workpiece = ctx.workpiece;
  state.interp = ctx.set;
  state.itr = itr;
  FlowMachinePos fp;
  fp.pos = pos.pos;
  fp.rot = pos.rot;
  CPath scratch;
  if (!scratch.open(2, -1)) return;
  WriteMovesToFlowPos(fp, mask, state, scratch);
  ReplayPathAxes(scratch, itr);
  scratch.close();
}

void MillClearancePoint(OpToolFrame& frame, int32_t wp, double clear[3]) {
  ClearancePoint(frame, GetWPPartOffsetCoord(wp, 2), GetWPPartOffsetCoord(wp, 0), false, clear);
}

namespace {

// One side of a reposition: posed at the position (the tree comes back afterwards), out of the
// operation to its level (retract) or from it (approach), then to the clearance.
void MillRepositionPiece(ProgItr* itr, int16_t op, const StepPoint& pos, bool approach, InterOpBuffer& buf) {
  if (!buf.mach_rot) return;
  MachRot& rot = *buf.mach_rot;
  const FlowOpContext ctx = GetFlowCurOpContext(itr, GetOpFlow(op));
  std::unique_ptr<AxisValueKeeper> keep;
  if (itr && itr->GetTree()) {
    // The keeper must exist before the tree is posed, since it has to hold the values from before.
    // It lives to the end of the function, because OpToolFrame reads the tree only when a matrix
    // is first asked for.
    keep = std::make_unique<AxisValueKeeper>(itr->GetTree(), MachTree::Down, MachTree::AllAxes{});
    PoseTreeAtPos(pos, 63, ctx, itr);
  }
  TPt3d p = Through(pos.pos, rot.UpdateMatrix(3));
  if (approach) {
    if (!OpPathHasIJK(op)) {
      WriteMoveToZ(OpRapidIn(op), kMoveApproach, p, GetOpPartZeroZ(op), buf, false);
      p = BufferLastPoint(buf, rot, p);
    }
    // The approach is reversed later, so what is written here between the level move and the
    // clearance move ends up between them in the final order too.
    WriteInterpOn(op, buf);
  } else {
    WriteOpEnd(op, p, nullptr, buf);
    // Read back from the buffer so that the clearance move starts where the operation's end moves
    // stopped.
    p = BufferLastPoint(buf, rot, p);
  }
  OpToolFrame frame(ctx, rot.cs);
  double clear[3];
  MillClearancePoint(frame, ctx.workpiece > 0 ? ctx.workpiece : rot.workpiece, clear);
  MoveMillToClearance(p, clear, frame, approach ? 2 : 1, buf);
}
}  // namespace

void BuildRepositionLink(ProgItr* itr, int16_t op, const StepPoint& posA, const StepPoint& posB, MachRot& rotA,
                         MachRot& rotB, const InterpSet* set, bool markers, CPath& out) {
  InterOpBuffer a(&out, markers, &rotA, 0, 1);
  MillRepositionPiece(itr, op, posA, false, a);
  // The retract has to be in out before PathEndLinkPos looks there for its end.
  a.flush();
  CPath approach;
  approach.open(2, -1);
  {
    InterOpBuffer b(&approach, markers, &rotB, 0, 1);
    MillRepositionPiece(itr, op, posB, true, b);
    b.flush();
  }
  // The given positions stand in when a path holds no move. The approach still runs outwards here,
  // so its last move ends at the clearance, where the cross must arrive.
  StepPoint e = posA, d = posB;
  PathEndLinkPos(out, rotA, set, e);
  PathEndLinkPos(approach, rotB, set, d);
  CFeature f;
  MakeAxisMoveFeature(e, d, kMoveLink, 63, true, &rotA, f);
  SetMoveNibbles(f, 63);
  f.set_nibble(6, 1, true);  // within one operation
  a.add(f);
  // Flushed before the approach is appended, which keeps the order retract, cross, approach.
  a.flush();
  approach.copy_reversed_to(out);
  approach.close();
}

namespace {
void LatheMiddle(bool direct, ProgItr* itr, int32_t flow, int16_t cur, int16_t next, const StepPoint& retractEnd,
                 const StepPoint& approachStart, MachRot& fromRot, int16_t fromCS, bool markers, CPath& out) {
  InterOpBuffer buf(&out, markers, &fromRot, fromCS, 0);
  EmitLinkEndEvents(cur, buf);
  OpToolFrame frame(GetFlowCurOpContext(itr, flow), fromCS);
  int32_t axis;
  if (direct) {
    const int32_t code = GetOpIDOD(cur);
    axis = code != 3 && code != 4 ? 2 : 0;
  } else {
    const int32_t code = GetOpIDOD(next);
    axis = code != 0 && code != 4 ? 2 : 0;
  }
  const TPt3d target = ToPartFrame(approachStart.pos, frame);
  StepPoint P = retractEnd;
  // P takes one coordinate of the target. In a direct link from code 0, a retract end at X 60, Z
  // 10 and a target at X 50, Z 100 give a move to X 60, Z 100; the drop to X 50 follows after the
  // start events. If P is already lined up nothing is written, and the next move starts at the
  // retract end.
  MoveInToolFrame(frame, true, P, axis, axis == 0 ? target.x : target.z, kMoveLink, buf);
  if (!direct) WriteLinkMove(P, approachStart, kMoveLink, true, false, buf);
  EmitLinkStartEvents(next, buf);
  if (direct) WriteLinkMove(P, approachStart, kMoveApproachLong, true, false, buf);
  buf.flush();
}
}  // namespace

void LatheFullMiddle(ProgItr* itr, int32_t flow, int16_t cur, int16_t next, const StepPoint& retractEnd,
                     const StepPoint& approachStart, MachRot& fromRot, int16_t fromCS, bool markers, CPath& out) {
  LatheMiddle(false, itr, flow, cur, next, retractEnd, approachStart, fromRot, fromCS, markers, out);
}

void LatheDirectMiddle(ProgItr* itr, int32_t flow, int16_t cur, int16_t next, const StepPoint& retractEnd,
                       const StepPoint& approachStart, MachRot& fromRot, int16_t fromCS, bool markers, CPath& out) {
  LatheMiddle(true, itr, flow, cur, next, retractEnd, approachStart, fromRot, fromCS, markers, out);
}
