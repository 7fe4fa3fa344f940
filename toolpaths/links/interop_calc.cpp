/*
 * Supplies the pieces the link calculators are assembled from: events written around the cross
 * moves, temporary paths that are turned round, and moves between link positions. Positions travel
 * as StepPoint in the machine frame; matrix 2 of a rotation takes an operation point there and
 * matrix 3 brings it back, so a caller has to know which frame a point is in. MakeLinkCalculator
 * picks the calculator for the part, and InstallLinkCalculators has to run before the machine
 * layer can reach it through its slot.
 */
#include "toolpaths/links/interop_calc.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/reposition_links.h"
#include "toolpaths/links/rot_head_links.h"
#include "toolpaths/links/rot_table_links.h"

// ---- Events ----

void EmitFirstSynchPos(int16_t op, PathBuffer& buf) {
  WriteMarkerEvent(buf, kMrkFirstSynchPos);
  WriteOpSyncPoint(op, 3, buf);
}

void EmitOpSwitch(PathBuffer& buf) { WriteMarkerEvent(buf, kMrkOpSwitch); }

void EmitLastSynchPos(int16_t op, PathBuffer& buf) {
  WriteMarkerEvent(buf, kMrkLastSynchPos);
  WriteOpSyncPoint(op, 2, buf);
}

void EmitOpEndSyncs(int16_t op, PathBuffer& buf) {
  WriteOpSyncPoint(op, 0, buf);
  WriteOpSyncPoint(op, 1, buf);
}

void EmitOpStartSyncs(int16_t op, PathBuffer& buf) {
  WriteOpSyncPoint(op, 4, buf);
  WriteOpSyncPoint(op, 5, buf);
}

void AppendOpStartSyncs(int16_t op, CPath& path) { WriteOpStartSyncs(op, path); }

bool OpNeedsSpindleEvents(int16_t op) { return OpSetsSpindle(op) && !IsMillOp(op); }

bool EmitSpindleEvents(int16_t op, PathBuffer& buf) {
  if (!OpNeedsSpindleEvents(op)) return false;
  CFeature f;
  buf.add(MakeSpindleModeFeature(op, f));
  buf.add(MakeLatheRPMFeature(op, f));
  return true;
}

bool AppendSpindleEvents(int16_t op, CPath& path) {
  if (!OpNeedsSpindleEvents(op)) return false;
  CFeature f;
  path.append(MakeSpindleModeFeature(op, f));
  path.append(MakeLatheRPMFeature(op, f));
  return true;
}

bool EmitMillToolEvent(int16_t op, PathBuffer& buf) {
  if (!IsMillOp(op)) return false;
  CFeature f;
  buf.add(MakeToolRPMFeature(op, false, f));
  return true;
}

bool EmitMillToolSpeedEvent(int16_t op, PathBuffer& buf) {
  if (!IsMillOp(op)) return false;
  CFeature f;
  buf.add(MakeToolRPMFeature(op, true, f));
  return true;
}

// Called before EmitLinkStartEvents with the cross moves in between, this gives the sync slots in
// rising order through the link: 0, 1 and 2 of cur here, then 3, 4 and 5 of next.
void EmitLinkEndEvents(int16_t cur, PathBuffer& buf) {
  WriteOpEndMarker(buf);
  EmitOpEndSyncs(cur, buf);
  WriteRetractEnd(buf);
  EmitLastSynchPos(cur, buf);
}

void EmitLinkStartEvents(int16_t next, PathBuffer& buf) {
  EmitOpSwitch(buf);
  EmitFirstSynchPos(next, buf);
  WriteApproachStart(buf);
  EmitOpStartSyncs(next, buf);
  WriteOpStartMarker(buf);
  EmitSpindleEvents(next, buf);
}

// ---- Shared operations ----

ReversedPathSegment::ReversedPathSegment(CPath& target) : temp_(std::make_unique<CPath>()), target_(&target) {
  temp_->open(2, -1);
}

ReversedPathSegment::ReversedPathSegment(PathBuffer& buf) : temp_(std::make_unique<CPath>()), target_(buf.path()) {
  // Elements still pending in the buffer must reach its path first, since the destructor appends
  // to that path directly and would otherwise put the segment ahead of them.
  buf.flush();
  temp_->open(2, -1);
}

// The copy happens at the end of the scope, so the segment belongs in a block of its own, closed
// before anything that has to follow it is written. The target must outlive it.
ReversedPathSegment::~ReversedPathSegment() {
  if (target_) temp_->copy_reversed_to(*target_);
  temp_->close();
}

void UpdateFarthest(FarthestQuery& q, const CFeature& f) {
  const TPlane plane{TPt3d{0, 0, 0}, q.direction};
  double d = 0;
  TPt3d p;
  if (f.max_along(plane, d, &p) && d > q.best) {
    q.best = d;
    q.point = p;
  }
}

void FindFarthest(CPath& path, FarthestQuery& q) {
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i)
    if (path.get(i, f)) UpdateFarthest(q, f);
}

double FarthestAlongPath(CPath& path, const TPt3d& direction) {
  FarthestQuery q;
  q.direction = direction;
  FindFarthest(path, q);
  return q.best;
}

double CarryZThroughRotations(double z, MachRot& a, MachRot& b) {
  TPt3d p{0, 0, z};
  TransformPos(p, a.UpdateMatrix(2));
  TransformPos(p, b.UpdateMatrix(3));
  return p.z;
}

double LinkFarLimit() { return PartUnitsInches() ? -1200.0 : -30480.0; }

bool IsNullLinkMove(const CFeature& f) {
  const int32_t c = f.nibble(5);
  // Masking with 0xC keeps the upper two bits of the class: 7 (0111) gives 4 and can be dropped,
  // while 8 (1000) gives 8 and is written even when it goes nowhere.
  if (c < 0 || (c & 0xC) != 4) return false;
  if (!IsNullMotion(f)) return false;
  const bool axisMove = f.type == kFeatLineABC || f.type == kFeatRapidABC;
  // An ABC move may turn an axis while its point stays put, so it counts as null only when the
  // rotary axes rest too.
  return !axisMove || !AnyRotaryAxisMoves(f);
}

StepPoint LinkPosOf(const FlowMachinePos& p, MachRot& rot) {
  StepPoint s;
  s.pos = p.pos;
  s.rot = p.rot;
  s.mask = p.mask;
  if (rot.nodes.set.system) {
    s.axes = std::make_unique<std::array<double, 6>>();
    GetMachAxisPositions(s.axes->data(), *rot.nodes.set.system);
  }
  return s;
}

bool WriteLinkMove(const StepPoint& a, const StepPoint& b, int32_t moveClass, bool rapid, bool mark,
                   InterOpBuffer& buf) {
  return WriteLinkMove(a, b, moveClass, 63, rapid, mark, false, buf);
}

bool WriteLinkMove(const StepPoint& a, const StepPoint& b, int32_t moveClass, int32_t mask, bool rapid, bool mark,
                   bool keepNull, InterOpBuffer& buf) {
  CFeature f;
  MakeAxisMoveFeature(a, b, moveClass, mask, rapid, buf.mach_rot, f);
  SetMoveNibbles(f, mask);
  if (mark) f.set_nibble(6, 1, true);
  if (!keepNull && IsNullLinkMove(f)) return false;
  buf.add(f);
  return true;
}

void MoveOntoApproachAlong(const StepPoint& from, const StepPoint& top, const TPt3d& axis, InterOpBuffer& buf) {
  const double hFrom = Dot(from.pos, axis), hTop = Dot(top.pos, axis);
  // With axis Z, going from level 50 to a top at 10 puts mid 40 above top: across at 50, then
  // down. From 10 to a top at 50, mid is 40 above from: up first, then across. Mid copies the
  // angles of the point it lies over, so the turn falls in the crossing. The axis must have unit
  // length or these heights are wrong.
  StepPoint mid = hFrom >= hTop ? top : from;
  mid.pos = hFrom >= hTop ? top.pos + axis * (hFrom - hTop) : from.pos + axis * (hTop - hFrom);
  WriteLinkMove(from, mid, kMoveLink, true, false, buf);
  WriteLinkMove(mid, top, kMoveLink, true, false, buf);
}

TPt3d LinkToolAxis(MachRot& rot) {
  // Transforming two points and subtracting them cancels the shift in the matrix and leaves the
  // direction alone.
  const trMatrix& m = rot.UpdateMatrix(2);
  TPt3d o{0, 0, 0}, z{0, 0, 1};
  TransformPos(o, m);
  TransformPos(z, m);
  TPt3d axis = z - o;
  if (!axis.normalize()) return TPt3d{0, 0, 1};
  return axis;
}

bool BufferLastLinkPos(InterOpBuffer& buf, MachRot& rot, int32_t mask, StepPoint& out) {
  TPt3d p;
  CFeature last;
  if (!buf.last_motion(p, last)) return false;
  if (last.type == kFeatLineABC || last.type == kFeatRapidABC) {
    // The origin serves only to get the angles and axis block; p is in the machine frame already,
    // and passing it through matrix 2 again would displace it.
    StepPoint s = MakeStepPoint(TPt3d{0, 0, 0}, rot);
    s.pos = p;
    out = std::move(s);
  } else {
    out = MakeStepPoint(p, rot);
  }
  out.mask = mask;
  return true;
}

TPt3d BufferLastPoint(InterOpBuffer& buf, MachRot& rot, const TPt3d& fallback) {
  TPt3d p;
  CFeature last;
  if (!buf.last_motion(p, last)) return fallback;
  if (last.type == kFeatLineABC || last.type == kFeatRapidABC) TransformPos(p, rot.UpdateMatrix(3));
  return p;
}

const CMachDef& GetLinkMachDef(ProgItr* itr) { return itr ? itr->GetMachDef() : the_machine_def; }

bool GetOpInstLinkLevel(const OpInst& inst, double& level) {
  if (!inst.has_link_level) return false;
  level = inst.link_level;
  return true;
}

int16_t LinkCurOp(ProgItr* itr, int32_t flow) { return InterOpSvc::GetCurOpInst(itr, flow).op; }
int16_t LinkNextOp(ProgItr* itr, int32_t flow) { return InterOpSvc::GetNextOpInst(itr, flow).op; }

// ---- Calculators ----

std::unique_ptr<InterOpCalc> MakeLinkCalculator(ProgItr* itr, int32_t flow, bool markers) {
  if (InterOpSvc::LathePart()) return std::make_unique<LatheInterOpCalc>(itr, flow, markers);
  if (InterOpSvc::MachHasRotHead()) return std::make_unique<RotHeadInterOpCalc>(itr, flow, markers);
  return std::make_unique<RotTblInterOpCalc>(itr, flow, markers);
}

void InstallLinkCalculators() {
  SetInterOpCalcFactory(&MakeLinkCalculator);
  SetMachineLinkBuilder(&BuildMachineRepositionLink);
}
