/*
 * Turns the change from one operation to the next into path elements: named markers, sync points,
 * and retract, link and approach moves, either appended to a CPath or passed through a PathBuffer.
 * A link lies between a Retract End and an Approach Start marker, and its writer returns in out
 * the position where the link ends. WriteInterpLink chooses the plain or rotary form by comparing
 * the next machine state with the one held by the buffer. InterOpEvents keeps a flag per event, so
 * Init has to run before Emit writes anything.
 */
#include "machine/interop/interop_writers.h"

#include <cmath>
#include <cstring>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "geometry/coord_systems.h"
#include "machine/interop/interop_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {
// Offsets used with this count from the start of the trFeature base record, not from the CFeature
// object.
uint8_t* Bytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }

// Kind 1 gives a RAPID, other values a LINE. Code 14 takes the detour through AddApproachMove so
// that the element survives merging; the other codes go straight into the buffer.
void WriteMove(int32_t kind, int32_t code, const TPt3d& from, const TPt3d& to, PathBuffer& buf) {
  CFeature f;
  f.set_type(kind == 1 ? kFeatRapid : kFeatLine);
  f.init_attributes();
  f.set_start(from);
  f.set_end(to);
  f.set_nibble(5, code, true);
  if (code == kMoveApproach)
    AddApproachMove(f, buf);
  else
    buf.add(f);
}

// Compares plain differences with no wrap at a full turn: 0 and 360 degrees differ by 360 here,
// although the axis stands the same way.
bool SameAngles(const TPt3d& a, const TPt3d& b) {
  const double tol = InterOpAngleTol();
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// An index other than 0 or 1 yields z, so the caller checks the range 0 to 2 first.
double Component(const TPt3d& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// Indexed by the event number of InterOpEvents. Slot 0 has no name because Emit refuses event 0.
const char* const kEventNames[7] = {nullptr,          kMrkRetractEnd,   kMrkLastSynchPos, kMrkAxisSetChange,
                                    kMrkOpSwitch,     kMrkFirstSynchPos, kMrkApproachStart};
}  // namespace

// ---- Markers ----

bool WriteMarkerEvent(PathBuffer& buf, const char* name) {
  CFeature f;
  MakeMarkerFeature(name, f);
  return buf.add(f);
}

bool WriteInterpOn(int16_t op, PathBuffer& buf) {
  if (OpUsesPolarInterp(op)) return WriteMarkerEvent(buf, kMrkPolarOn);
  if (OpUsesCylInterp(op)) return WriteMarkerEvent(buf, kMrkCylOn);
  return false;
}

// Tests polar and cylindrical in the same order as WriteInterpOn, so the off marker matches the on
// marker of the same operation.
bool WriteInterpOff(int16_t op, PathBuffer& buf) {
  if (OpUsesPolarInterp(op)) return WriteMarkerEvent(buf, kMrkPolarOff);
  if (OpUsesCylInterp(op)) return WriteMarkerEvent(buf, kMrkCylOff);
  return false;
}

bool WriteApproachStart(PathBuffer& buf) { return WriteMarkerEvent(buf, kMrkApproachStart); }
bool WriteRetractEnd(PathBuffer& buf) { return WriteMarkerEvent(buf, kMrkRetractEnd); }

// False has two meanings in these four writers: the event flag is clear and nothing was tried, or
// the buffer did not take the marker.
bool WriteOpEndMarker(PathBuffer& buf) { return BufferEventFlag(buf) && WriteMarkerEvent(buf, kMrkOpEnd); }
bool WriteOpStartMarker(PathBuffer& buf) { return BufferEventFlag(buf) && WriteMarkerEvent(buf, kMrkOpStart); }
bool WriteFirstClearMarker(PathBuffer& buf) { return BufferEventFlag(buf) && WriteMarkerEvent(buf, kMrkFirstClear); }
bool WriteLastClearMarker(PathBuffer& buf) { return BufferEventFlag(buf) && WriteMarkerEvent(buf, kMrkLastClear); }

bool IsOpEndMarker(const CFeature& f) { return f.is_marker(kMrkOpEnd); }
bool IsOpStartMarker(const CFeature& f) { return f.is_marker(kMrkOpStart); }

// ---- Sync points ----

CFeature& MakeSyncPointFeature(int32_t syncId, int32_t value, bool startSide, bool output, CFeature& out) {
  out.clear();
  MakeCToolFeature(kSyncPointCT, TPt3d{0, 0, 0}, out);
  uint8_t* b = Bytes(out);
  // The fields are copied bytewise because offsets such as 42 are not aligned for their types.
  std::memcpy(b + 42, &syncId, 4);
  std::memcpy(b + 46, &value, 4);
  b[50] = output ? 1 : 0;
  b[51] = startSide ? 1 : 0;
  const double minusOne = -1.0;
  std::memcpy(b + 52, &minusOne, 8);
  return out;
}

bool MakeOpSyncPoint(int16_t op, int32_t kind, CFeature& out) {
  // Tested before the lookup, so out keeps its content for an operation or kind out of range.
  if (op < 1 || kind < 0 || kind > 5) return false;
  const int32_t id = GetOpSync(op, kind);
  if (id == 0) return false;
  bool output = true;
  if (kind == 0) output = !GetOpBoolParam(op, "NoEndSyncOutput");
  if (kind == 5) output = !GetOpBoolParam(op, "NoStartSyncOutput");
  // Kinds 4 and 5 belong to the start side. Kind 5 with NoStartSyncOutput set gives start side 1
  // and output 0: the element is still made, only its output flag is cleared.
  MakeSyncPointFeature(id, 0, kind == 4 || kind == 5, output, out);
  return true;
}

bool WriteOpSyncPoint(int16_t op, int32_t kind, CPath& path) {
  CFeature f;
  if (!MakeOpSyncPoint(op, kind, f)) return false;
  path.append(f);
  return true;
}

bool WriteOpSyncPoint(int16_t op, int32_t kind, PathBuffer& buf) {
  CFeature f;
  if (!MakeOpSyncPoint(op, kind, f)) return false;
  buf.add(f);
  return true;
}

// Kinds 2 and 3 are absent here and from WriteOpStartSyncs: InterOpEvents::Emit writes them
// directly behind their markers.
void WriteOpEndSyncs(int16_t op, CPath& path) {
  WriteOpSyncPoint(op, 0, path);
  WriteOpSyncPoint(op, 1, path);
}

void WriteOpStartSyncs(int16_t op, CPath& path) {
  WriteOpSyncPoint(op, 4, path);
  WriteOpSyncPoint(op, 5, path);
}

// ---- Motion tests ----

bool IsMotionOrParkLoc(const CFeature& f) {
  const int32_t t = f.type;
  if ((t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) ||
      (t >= 42 && t <= 44) || t == kFeatAxisMove || t == kFeatSetNodePos)
    return true;
  // The park location is a marker, not a motion type, so it is recognised by name.
  return f.is_marker(kMrkParkLoc);
}

bool OpHasNoMotion(int16_t op) {
  if (op < 1) return true;
  CPath path;
  OpenStoredPathIfAny(path, pathops::GetOpDataIndex(op), kOpPathToolpath);
  const int32_t n = path.count();
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    // An element that cannot be read is skipped and does not count as motion.
    if (!path.get(i, f)) continue;
    if (IsMotionOrParkLoc(f)) return false;
  }
  return true;
}

// ---- Moves ----

void AddApproachMove(const CFeature& move, PathBuffer& buf) {
  if (!IsDegenerateMove(move)) {
    buf.add(move);
    return;
  }
  // A move that goes nowhere is due no feed: a rapid, so that it switches no post into feed
  // mode on its own.
  CFeature kept(move);
  // Only the copy changes type; a degenerate move that is not a LINE keeps the type it came with.
  if (kept.type == kFeatLine) kept.set_type(kFeatRapid);
  // Equal attributes are asked for with markers on: a move of another code is never merged.
  if (BufferEventFlag(buf)) {
    buf.add(kept);
    return;
  }
  // Nothing pending for it to go into, and nothing after it that can take its place.
  buf.flush();
  buf.add(kept);
  buf.sync();
}

// Retract, link and approach chain by sharing a height. From (10, 5, 2) with height 50 the retract
// ends at (10, 5, 50), a link towards (80, 20, 1) ends at (80, 20, 50), and the approach goes down
// to (80, 20, 1).
void WriteRetract13(int32_t kind, const TPt3d& from, double height, PathBuffer& buf) {
  WriteMove(kind, kMoveRetract, from, TPt3d{from.x, from.y, height}, buf);
}

// The height comes from the start point; target.z is ignored.
void WriteLink7(int32_t kind, const TPt3d& from, const TPt3d& target, PathBuffer& buf) {
  WriteMove(kind, kMoveLink, from, TPt3d{target.x, target.y, from.z}, buf);
}

void WriteApproach14(int32_t kind, double height, const TPt3d& to, PathBuffer& buf) {
  WriteMove(kind, kMoveApproach, TPt3d{to.x, to.y, height}, to, buf);
}

void WriteOpEnd(int16_t op, const TPt3d& end, const double* height, PathBuffer& buf) {
  if (height)
    WriteRetract13(1, end, *height, buf);
  else if (!OpPathHasIJK(op))
    WriteRetract13(1, end, GetOpStartZ(op), buf);
  // Comes after the retract, so that the retract still runs under interpolation, and is reached
  // even when no retract was written.
  WriteInterpOff(op, buf);
}

void WriteOpStart(int16_t op, const double* height, const TPt3d& start, PathBuffer& buf) {
  WriteInterpOn(op, buf);
  const bool ijk = OpPathHasIJK(op);
  // The interpolation marker is already written at this point, so an operation without an approach
  // still gets it.
  if (!height && ijk) return;
  const double h = height ? *height : GetOpPartZeroZ(op);
  WriteApproach14(ijk || GetMOpRapidIn(op) ? 1 : 0, h, start, buf);
}

void WriteOpStartLong(int16_t op, double first, const double* second, const TPt3d& start, PathBuffer& buf) {
  // The height is settled here and handed on by address, so WriteOpStart does not take its early
  // return. For a tool-axis path with first 100, start.z 5 and no second, the code 10 move runs
  // from 100 to 5 and the approach from 5 to 5, which AddApproachMove keeps as an element.
  const double h2 = second ? *second : (OpPathHasIJK(op) ? start.z : GetOpPartZeroZ(op));
  WriteMove(1, kMoveApproachLong, TPt3d{start.x, start.y, first}, TPt3d{start.x, start.y, h2}, buf);
  WriteOpStart(op, &h2, start, buf);
}

void WriteAxisMove(const StepPoint& from, const StepPoint& to, InterOpBuffer& buf, int32_t code, int32_t axes,
                   bool rapid) {
  CFeature f;
  MakeAxisMoveFeature(from, to, code, axes, rapid, buf.mach_rot, f);
  buf.add(f);
}

// ---- Links ----

int32_t InterpSetAxisMask(const InterpSet* interp) {
  if (InterOpSvc::GetMachFlowCount() <= 1) return 0;
  int32_t mask = 7;
  if (interp) {
    for (const InterpSetAxis& a : interp->linear) {
      // Bit i stands for axis i. Linear axes 0 and 2 turn 7 into 2, leaving axis 1 free; a null
      // set leaves all three. Nodes with an index outside 0 to 2 are passed over, which also keeps
      // the shift valid.
      if (a.node && a.node->axis_index() >= 0 && a.node->axis_index() <= 2) mask &= ~(1 << a.node->axis_index());
    }
  }
  return mask;
}

void WritePlainLink(int32_t kind, const TPt3d& from, const TPt3d& to, PathBuffer& buf, TPt3d& out) {
  WriteRetractEnd(buf);
  WriteLink7(kind, from, to, buf);
  WriteApproachStart(buf);
  // The point above the target at the link's height, from which an approach can start.
  out = TPt3d{to.x, to.y, from.z};
}

void WriteRotaryLink(const TPt3d& from, const TPt3d& to, MachRot& next, const InterpSet* interp,
                     InterOpBuffer& buf, TPt3d& out) {
  WriteRetractEnd(buf);
  const int32_t mask = InterpSetAxisMask(interp);
  MachRot fallback;
  // A default state stands in when the buffer carries none, so the code below needs no null tests.
  MachRot& prev = buf.mach_rot ? *buf.mach_rot : fallback;
  StepPoint a = MakeStepPoint(from, prev);
  a.mask = mask;
  TPt3d lifted = a.pos;
  // Only the z of this point is used: it is the start height as seen in the next state. The link
  // then ends at the x and y of to at that height.
  TransformPos(lifted, next.UpdateMatrix(3));
  StepPoint b = MakeStepPoint(TPt3d{to.x, to.y, lifted.z}, next);
  b.mask = mask;
  CFeature f;
  MakeAxisMoveFeature(a, b, kMoveLink, 63, true, &prev, f);
  buf.add(f);
  out = b.pos;
  // The same matrix as for the start height, so that out is in the coordinates in which to was
  // given.
  TransformPos(out, next.UpdateMatrix(3));
  WriteApproachStart(buf);
}

void WriteInterpLink(int16_t op, const TPt3d& from, const TPt3d& to, double value, MachRot& next,
                     const InterpSet* interp, InterOpBuffer& buf, TPt3d& out, int32_t kind) {
  (void)value;  // the flow's value travels with the request; the links do not read it
  MachRot fallback;
  MachRot& prev = buf.mach_rot ? *buf.mach_rot : fallback;
  if (kind == 1) {
    // Interpolation ends before the link, which is then an ordinary move: plain if coordinate
    // system and angles agree, otherwise with rotary axes.
    WriteInterpOff(op, buf);
    if (SameCoordSystem(prev.cs, next.cs) && SameAngles(prev.GetAngles(), next.GetAngles()))
      WritePlainLink(1, from, to, buf, out);
    else
      WriteRotaryLink(from, to, next, interp, buf, out);
    return;
  }
  WriteInterpOn(op, buf);
  TPt3d target = to;
  // The link is written in the previous state's coordinate system, so the target is brought there
  // first; the last step takes out into the next one.
  TransformPosCS(target, next.cs, prev.cs, true);
  const bool cyl = OpUsesCylInterp(op);
  if (cyl && next.tool_axis >= 0 && next.tool_axis <= 2) {
    // The turn between the two states about the tool axis, signed by the work piece. With sign -1,
    // next at 90 and previous at 30, delta is -60.
    const double delta = InterOpSvc::GetWPAxisDirSign(prev.workpiece) *
                         (Component(next.GetAngles(), next.tool_axis) - Component(prev.GetAngles(), next.tool_axis));
    if (GetInterOpServices().UnwrapByDelta) GetInterOpServices().UnwrapByDelta(target, delta, prev);
  }
  WritePlainLink(kind, from, target, buf, out);
  // Wrapping undoes the unwrapped form and must precede the change of coordinate system, the
  // reverse of the order used for the target.
  if (cyl) WrapPoint(out, prev.cs, nullptr, nullptr);
  TransformPosCS(out, prev.cs, next.cs, true);
}

// ---- Pending events ----

void InterOpEvents::Init(ProgItr* itr, int32_t flow) {
  from_op = InterOpSvc::GetCurOpInst(itr, flow).op;
  to_op = InterOpSvc::GetNextOpInst(itr, flow).op;
  // Slots 0 and 7 are flags without a marker; Emit does not write them.
  pending[0] = OpHasToolpath(from_op) && !OpEndsOffPart(from_op);
  pending[1] = from_op > 0;
  pending[2] = from_op > 0;
  // Without the service the change counts as absent.
  pending[3] = GetInterOpServices().AxisSetChanges && GetInterOpServices().AxisSetChanges(itr, flow);
  pending[4] = from_op > 0 && to_op > 0;
  pending[5] = to_op > 0;
  pending[6] = to_op > 0;
  pending[7] = OpHasToolpath(to_op) && !OpStartsOffPart(to_op);
}

void InterOpEvents::Emit(int32_t k, CPath& path) {
  if (k < 1 || k > 6 || !pending[k]) return;
  CFeature f;
  MakeMarkerFeature(kEventNames[k], f);
  path.append(f);
  // Clearing the flag makes a repeated or overlapping call write nothing, sync points included.
  pending[k] = false;
  // The written retract end also settles slot 0.
  if (k == 1) pending[0] = false;
  if (k == 2) WriteOpSyncPoint(from_op, 2, path);
  if (k == 5) WriteOpSyncPoint(to_op, 3, path);
}

// Writes in ascending order whatever is still pending. Numbers outside 1 to 6 are skipped by Emit,
// and first above last writes nothing.
void InterOpEvents::EmitRange(int32_t first, int32_t last, CPath& path) {
  for (int32_t k = first; k <= last; ++k) Emit(k, path);
}
