#include "machine/interop/op_instance_queries.h"

#include <cmath>
#include <map>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "services/callback_lists.h"

namespace {

constexpr double kWrapAngleTol = 5e-5;
constexpr double kInterpAngleTol = 1e-10;
// Heights that differ by less than this are one level.
constexpr double kLevelTol = 5e-5;

trOpInfo InfoOf(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info;
}

CPath OpToolpath(int16_t op) {
  CPath p;
  if (op >= 1) OpenStoredPathIfAny(p, GetOpDataIndex(op), kOpPathToolpath);
  return p;
}

// The matrix of the work piece's rotary axis frame (its Z is the axis) in part coordinates.
trMatrix WrapAxisFrame(int16_t cs) {
  std::shared_ptr<void> ref;
  const int16_t axisCS = StepSvc::GetWPAxisCSRef(GetCSWorkpiece(cs), ref);
  return *GetCSMatrix(axisCS);
}

void SetRotFromCS(MachRot* rot, int16_t cs, int16_t op) {
  if (!rot) return;
  trRotHint hint;
  if (op >= 1) StepSvc::GetOpRotHint(op, hint);
  rot->SetFromCS(cs, hint, false);
}

int32_t Resolve(int32_t index, int32_t count) { return index < 0 ? count - 1 : index; }

// The motion element that starts (ends, walking backwards) the path from index.
bool MotionAt(CPath& path, bool backwards, int32_t from, CFeature& out) {
  const int32_t n = path.count();
  if (n <= 0) return false;
  if (!backwards) {
    for (int32_t i = std::max<int32_t>(from, 0); i < n; ++i)
      if (path.get(i, out) && IsPathMotionType(out.type)) return true;
  } else {
    for (int32_t i = std::min<int32_t>(from < 0 ? n - 1 : from, n - 1); i >= 0; --i)
      if (path.get(i, out) && IsPathMotionType(out.type)) return true;
  }
  return false;
}

}  // namespace

int16_t GetWPRefCS(int32_t wp) {
  const int16_t cs = WPStdCS(wp < 1 ? 1 : wp, kStdXY);
  return cs;
}

int16_t RotateCSAboutWrapAxis(int16_t cs, double degrees) {
  if (std::fabs(degrees) < kWrapAngleTol) return cs;
  const trMatrix axis = WrapAxisFrame(cs);
  trMatrix inv = axis;
  InvertMatrix(inv);
  const double a = degrees * M_PI / 180.0;
  trMatrix turn;
  RotationMatrix(turn, std::sin(a), std::cos(a));
  // axis * turn * axis^-1 * cs
  trMatrix m = axis;
  ConcatMatrices(m, turn);
  ConcatMatrices(m, inv);
  ConcatMatrices(m, *GetCSMatrix(cs));
  return AddTempCS(m, GetCSWorkpiece(cs));
}

double AngleAboutWrapAxis(const TPt3d& point, int16_t cs, const double* reference) {
  TPt3d p = point;
  TransformPos(p, *GetCSMatrix(cs));
  trMatrix inv = WrapAxisFrame(cs);
  InvertMatrix(inv);
  TransformPos(p, inv);
  double angle = std::atan2(p.y, p.x) * 180.0 / M_PI;
  if (reference) angle -= *reference;
  while (angle > 180.0) angle -= 360.0;
  while (angle <= -180.0) angle += 360.0;
  return angle;
}

int32_t GetOpWrapCount(int16_t op) {
  if (op < 1 || GetOpMachineType(op) != 0) return 1;
  OpWrapInfo info;
  if (!GetOpWrapInfo(op, info)) return 1;
  return std::max<int32_t>(info.count, 1);
}

int32_t GetOpInstCount(int16_t op) {
  if (op < 1 || GetOpMachineType(op) != 0) return 1;
  return GetOpWrapCount(op);
}

int32_t GetOpPatternCount(int16_t op) {
  if (op < 1) return 1;
  CPath p;
  OpenStoredPathIfAny(p, GetOpDataIndex(op), kOpPathPatternSource);
  return std::max<int32_t>(p.count(), 1);
}

bool GetOpPatternPoint(int16_t op, int32_t index, TPt3d& point) {
  point = {0, 0, 0};
  if (op < 1) return false;
  CPath p;
  OpenStoredPathIfAny(p, GetOpDataIndex(op), kOpPathPatternSource);
  if (index < 0 || index >= p.count()) return false;
  CFeature f;
  if (!p.get(index, f)) return false;
  point = f.start();
  return true;
}

bool ApplyWrapToCSLists(int32_t wrapIndex, const OpWrapInfo& info, CSList& list, CSList& second) {
  if (wrapIndex < 0 || wrapIndex >= int32_t(info.angles.size()) || list.empty()) return false;
  const double angle = info.angles[wrapIndex];
  if (std::fabs(angle) < kWrapAngleTol) return false;
  const bool same = !second.empty() && second.front() == list.front();
  list.front() = RotateCSAboutWrapAxis(list.front(), -angle);
  if (!second.empty()) second.front() = same ? list.front() : RotateCSAboutWrapAxis(second.front(), -angle);
  return true;
}

bool ApplyInstanceCS(const OpInst& inst, CSList& list, CSList& second) {
  if (!inst.has_placement || list.empty()) return false;
  const bool same = !second.empty() && second.front() == list.front();
  auto placed = [&](int16_t cs) {
    trMatrix m = inst.placement;
    ConcatMatrices(m, *GetCSMatrix(cs));
    return AddTempCS(m, GetCSWorkpiece(cs));
  };
  list.front() = placed(list.front());
  if (!second.empty()) second.front() = same ? list.front() : placed(second.front());
  return true;
}

bool GetOpInstCSLists(const OpInst& inst, int32_t wrapIndex, bool effectiveOnly, CSList& list, CSList& second) {
  list.clear();
  second.clear();
  const int16_t op = inst.id.op;
  if (op < 1) return false;
  (void)effectiveOnly;  // the tools supply no CS list of their own: the effective CS either way
  if (GetOpMachineType(op) == 1) {
    // An instance that names no CS of its own carries its operation's work fixture offset, which
    // is no CS number: the lathe list is the operation's own CS then.
    const bool ownCS = inst.cs == 0 || inst.cs == OpInstDefaultCS(op);
    const int16_t cs = ownCS ? GetOpCS(op) : int16_t(inst.cs);
    list = {cs};
    second = list;
  } else {
    list = GetOpBaseCSList(op);
    second = GetOpCSList(op);
    OpWrapInfo wrap;
    if (GetOpWrapInfo(op, wrap)) ApplyWrapToCSLists(Resolve(wrapIndex, GetOpWrapCount(op)), wrap, list, second);
  }
  ApplyInstanceCS(inst, list, second);
  return true;
}

CSList GetOpProgCSList(const OpInst& inst, int32_t wrapIndex) {
  CSList list, second;
  GetOpInstCSLists(inst, wrapIndex, false, list, second);
  return list;
}

namespace {
// A wrapped operation's first program CS is made afresh as a temporary CS at every ask; the one
// handed out lives here, one per operation, and is handed out again while the CS asked anew is
// the same (the new copy released at once). All go with the part.
std::map<int16_t, TempCSRef>& ProgCSHolders() {
  static std::map<int16_t, TempCSRef> held;
  return held;
}
void DropProgCSHolders(const char*) { ProgCSHolders().clear(); }
}  // namespace

int16_t OpFirstProgCS(int16_t op) {
  static const bool registered = [] {
    for (int32_t event : {0, 1, 2}) qv_SetFileIOCallBack(event, &DropProgCSHolders);
    return true;
  }();
  (void)registered;
  if (op < 1 || GetOpStatus(op) == 0) {
    ProgCSHolders().erase(op);
    return op < 1 ? int16_t(0) : GetOpCS(op);
  }
  const CSList list = GetOpProgCSList(OpInstOf(op), 0);
  const int16_t own = GetOpCS(op);
  if (list.empty()) return own;
  const int16_t cs = list.front();
  // Anything but a fresh temporary CS has its holder already (the part's CSs, the operation's).
  if (cs == own || !IsTempMachineCS(cs)) {
    ProgCSHolders().erase(op);
    return cs;
  }
  TempCSRef& held = ProgCSHolders()[op];
  if (held.cs != 0 && IsTempCSRefLive(held) && SameCoordSystem(held.cs, cs)) {
    RemoveTempCS(cs);
    return held.cs;
  }
  ResetTempCSRef(held, new TempCS::CCSRef(cs));
  return cs;
}

bool OpPathExitPoint(int16_t op, TPt3d& point) {
  CPath p = OpToolpath(op);
  CFeature f;
  const trOpInfo info = InfoOf(op);
  const int32_t kind = GetOpMachineType(op) == 1 ? info.get(OpInfoCommon::kKind) : -1;
  const bool fromStart = kind == 2 || (kind == 1 && info.get(OpInfoLathe::kRoughFlag) == 0);
  if (!MotionAt(p, !fromStart, fromStart ? 0 : -1, f)) return false;
  point = fromStart ? f.start() : f.end();
  return true;
}

bool OpPathEntryPoint(int16_t op, TPt3d& point) {
  CPath p = OpToolpath(op);
  CFeature f;
  const trOpInfo info = InfoOf(op);
  const int32_t kind = GetOpMachineType(op) == 1 ? info.get(OpInfoCommon::kKind) : -1;
  const bool fromEnd = kind == 1 && info.get(OpInfoLathe::kRoughFlag) == 2;
  if (!MotionAt(p, fromEnd, fromEnd ? -1 : 0, f)) return false;
  point = fromEnd ? f.end() : f.start();
  return true;
}

bool FirstPathFeature(const InstanceRef& ref, CPath* path, CFeature& out) {
  if (!ref.inst) return false;
  CPath own;
  if (!path || !path->is_open()) {
    own = OpToolpath(ref.inst->id.op);
    path = &own;
  }
  if (!MotionAt(*path, ref.reversed, ref.feature_index, out)) return false;
  if (ref.reversed) out.reverse();
  return true;
}

namespace {
// Whether a toolpath begins cutting inside the material: its first motion starts below the
// operation's top and does not take the tool down by itself (no plunge, ramp or rapid down to
// it). Entered from the start depth above, such a first cut would be fed slantwise into the
// stock.
bool BeginsCuttingInTheMaterial(bool found, const CFeature& first, const trOpInfo& info) {
  if (!found) return false;
  const bool goesDown = first.end().z < first.start().z - kLevelTol;
  return !goesDown && first.start().z < info.get(OpInfoMill::kTopZ) - kLevelTol;
}
}  // namespace

bool ScanOpInstance(const InstanceRef& ref, const ScanData& data, CPath* path, CSList& list, TPt3d* point,
                    MachRot* rot) {
  list.clear();
  if (!ref.inst || ref.inst->id.op < 1) return false;
  const int16_t op = ref.inst->id.op;
  // 1, 2. The instance's first element in its direction.
  CFeature f;
  const bool found = FirstPathFeature(ref, path, f);
  const bool polar = OpUsesPolarInterp(op), cyl = OpUsesCylInterp(op);
  const int32_t wrapIndex = Resolve(ref.wrap_index, GetOpWrapCount(op));
  // 3. Only the CS list is asked.
  if (!point && !(found && IsToolAxisKind(f.type)) && !polar && !cyl) {
    list = GetOpProgCSList(*ref.inst, wrapIndex);
    if (!list.empty()) SetRotFromCS(rot, list.front(), op);
    return true;
  }
  TPt3d p = found ? f.start() : TPt3d{0, 0, 0};
  // 4. Indices of the piece.
  const trOpInfo info = InfoOf(op);
  const double perRepeat = info.GetDepthPerCut();
  const int32_t E = std::max<int32_t>(Resolve(ref.repeat_index, ref.repeat_count), 0);
  const int32_t pattern = Resolve(ref.pattern_index, GetOpPatternCount(op));
  p.z -= E * perRepeat;
  // 5. The two lists; the point goes from the second list's first CS into the first's.
  CSList second;
  GetOpInstCSLists(*ref.inst, wrapIndex, false, list, second);
  if (!list.empty() && !second.empty()) TransformPosCS(p, second.front(), list.front(), true);
  // 6. The pattern point. A hole operation's pattern is its list of holes, and its toolpath
  // already stands at them (built hole by hole over that list): no origin is added.
  TPt3d pp;
  const bool holeList = IsMillDrillOp(op) || IsOpThreadMill(op);
  if (!holeList && GetOpPatternPoint(op, pattern, pp)) {
    p.x += pp.x;
    p.y += pp.y;
    if (!polar && !cyl) p.z += pp.z;
  }
  // 7. Drilling heights and depth per repeat.
  if (IsMillDrillOp(op)) {
    const int32_t cycle = info.get(OpInfoDrill::kCycle);
    if (cycle != 12 && cycle != 13 && cycle != 15) p.z = ref.reversed ? GetOpStartZ(op) : GetOpPartZeroZ(op);
  } else if (perRepeat != 0 && (ref.repeat_count > 1 || OpZPassCount(op) > 1) && !ref.reversed &&
             GetOpBaseCSList(op) == GetOpCSList(op) && !BeginsCuttingInTheMaterial(found, f, info)) {
    // Only a toolpath the replay repeats pass by pass starts at the start depth; one holding
    // its own levels starts where its first move does, and so does one that begins cutting in
    // the material with no way down of its own.
    p.z = GetOpStartZ(op) - E * perRepeat;
  }
  // 8. A tool-axis element: a CS whose Z is its tool axis.
  if (found && IsToolAxisKind(f.type) && !list.empty()) {
    TPt3d axis = f.start_ijk();
    TransformVecCS(axis, list.front(), 0);
    TPt3d origin{0, 0, 0};
    TransformPosCS(origin, list.front(), 0, true);
    trMatrix m;
    MatrixFromAxes(m, axis, nullptr, &origin);
    const int16_t cs = AddTempCS(m, GetCSWorkpiece(list.front()));
    TransformPosCS(p, list.front(), cs, true);
    list = {cs};
  }
  // 9, 10. Interpolation: a CS turned so that the point lies on the reference angle.
  if ((polar || cyl) && !list.empty()) {
    double angle = 0;
    if (polar) {
      angle = AngleAboutWrapAxis(p, list.front(), nullptr);
      if (data.side == 1) angle += 180.0;
    } else {
      const double reference = data.exit ? data.reference : 0.0;
      angle = AngleAboutWrapAxis(p, list.front(), &reference);
    }
    if (std::fabs(angle) > kInterpAngleTol) {
      const int16_t cs = RotateCSAboutWrapAxis(list.front(), -angle);
      TransformPosCS(p, list.front(), cs, true);
      list = {cs};
    }
  }
  // 11. The rotation.
  if (!list.empty()) SetRotFromCS(rot, list.front(), op);
  if (point) *point = p;
  return found;
}

bool FlowPosKeyRec::operator==(const FlowPosKeyRec& o) const {
  return kind == o.kind && op == o.op && next == o.next && counters[0] == o.counters[0] &&
         counters[1] == o.counters[1] && counters[2] == o.counters[2];
}

void FlowPosCounters(ProgItr* itr, int32_t flow, int32_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  const FlowInfo* f = itr ? itr->flow_info(flow) : nullptr;
  if (!f) return;
  out[0] = f->ZPassIndex;
  out[1] = f->OriginIndex;
  out[2] = f->RotationIndex;
}

FlowPosKeyRec FlowPosKey(ProgItr* itr, int32_t flow) {
  FlowPosKeyRec k;
  if (!itr) return k;
  const int32_t kind = itr->GetFlowPosKind(flow);
  const int16_t cur = itr->GetCurOp(flow);
  switch (kind) {
    case 1: k.kind = 2; k.op = cur; break;
    case 2: k.kind = 3; k.op = cur; k.next = itr->GetNextOp(flow); break;
    case 3: k.kind = 1; k.op = cur; break;
    default:
      k.kind = kind == 0 ? 0 : 4;
      k.op = cur;
      FlowPosCounters(itr, flow, k.counters);
      break;
  }
  return k;
}
