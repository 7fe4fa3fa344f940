/*
 * Answers what the pocket stages ask about a process record, a path element or a shape, and
 * connects the offset generators to the path layer. The element predicates look at the kind, the
 * source id and the nibble marks; those given a shape set turn the source id into a region index
 * and test that shape. The record tests read their fields straight from trOpInfo, and the ones
 * given a process number check its status before loading its record. Path layer code reaches
 * PocketOffsetA and the retrying offset through hook tables, so InstallPocketEngineHooks has to
 * run before they are used.
 */
#include "toolpaths/pocket/pocket_lookups.h"

#include "toolpaths/pocket/offset_levels.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "document/op_info.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/lead_moves.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/entry_settings.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_offset.h"

namespace {
constexpr OpInfoField<int32_t> kPockBoundaryType{3213};  // 1 offset pocket, 3 open pocket
constexpr OpInfoField<int32_t> kPockEntryKind{3346};     // 0 plunge, 1 fixed point, 2 ramp, 3 helix
constexpr OpInfoField<int32_t> kPockEntryStyle{3708};    // kinds 2 and 3
constexpr OpInfoField<double> kPockEntryClearance{3736};

// A trial build: the leads go into a local array that is dropped on return, and the flags set by
// BuildLeadMoves alone decide. Without strict, a lead that was built but is not clear still
// counts.
bool CanBuildLeadAt(int32_t mode, int32_t f, const TPt3d& point, trPockShapes& set, const trOpInfo& info,
                    int32_t direction, bool strict) {
  LeadMoveContext ctx;
  ctx.shapes = &set;
  ctx.set = &set;
  const int32_t r = RegionOfFeature(f, set.shapes);
  // The shape that owns feature f; it stays null when f belongs to no valid region of the set.
  ctx.shape = set.valid_shape(r) ? &set.shape(r) : nullptr;
  bool clear = false, built = false;
  CFeature leads[6];
  BuildLeadMoves(f, point, set, direction, info, mode, ctx, clear, built, leads);
  return built && (!strict || clear);
}
}  // namespace

void InstallPocketEngineHooks() {
  // The region hooks go in first, so an entry that both calls set ends with the value given below.
  InstallRegionEngineHooks();
  PocketEngineHooks& h = PocketEngineHooks::Get();
  h.offsetLevels = PocketOffsetA;
  h.entryClearance = GetEntryClearance;
  h.entrySettings = ReadEntrySettings;
  h.leadSettings = ReadLeadSettings;
  h.springSettings = ReadSpringSettings;
  // The lambda captures nothing and only repacks the options: a travels as setting and b as f1, so
  // these pairs must stay matched when either struct changes.
  PocketLinkSeams::Get().offsetLevelWithRetry = [](trPockShapes& set, const LevelHeights& heights,
                                                   const LevelOffsetOptions& o, const CAttStamper& stamper) {
    OffsetLevelArgs args;
    args.info = o.info;
    args.tool = o.tool;
    args.caller_flag = o.caller_flag;
    args.setting = o.a;
    args.f1 = o.b;
    args.trimming = o.trimming;
    args.final_level = o.final_level;
    return OffsetLevelWithRetry(set, heights, args, stamper);
  };
}

double GetEntryClearance(const trOpInfo& info) {
  const int32_t kind = info.get(kPockEntryKind);
  if (kind == 2 || (kind == 3 && info.get(kPockEntryStyle) < 2)) return info.get(kPockEntryClearance);
  return 0;
}

bool HasPocketEntry(const trOpInfo& info) { return info.get(kPockEntryKind) != 0; }

bool IsMillPocketOpenMode1(const trOpInfo& info) {
  return info.machineType() == 0 && info.kind() == 2 && info.get(kPockBoundaryType) == 1;
}

// One offset level of the set with the basic (A) or leftover (B) distance table; without a
// record the set keeps the levels it has.
void PocketOffsetA(trPockShapes& set, double first, double step, int32_t flags, const trOpInfo* info,
                   const CAttStamper& stamper) {
  if (info) GenerateOffsetLevels(set, first, step, false, flags, *info, 0, 0, 0, stamper);
}
void PocketOffsetB(trPockShapes& set, double first, double step, int32_t flags, const trOpInfo* info,
                   const CAttStamper& stamper) {
  if (info) GenerateOffsetLevelsSigned(set, first, step, false, flags, *info, 0, 0, 0, stamper);
}

double ParamOfPoint(const TPt3d& point, const CFeature& f) {
  if (f.type == kFeatLine || f.type == kFeatRapid) {
    const TPt3d s = f.start(), e = f.end();
    const double dx = e.x - s.x, dy = e.y - s.y, dd = dx * dx + dy * dy;
    // Keeps the division by dd away from zero for a line whose ends coincide in XY, such as a
    // purely vertical move.
    if (std::sqrt(dd) < std::sqrt(1e-15)) return 0;
    // The result is not clamped: on a line from (0, 0) to (10, 0) the point (15, 3) gives 150 /
    // 100 = 1.5, so callers must test the range themselves.
    return ((point.x - s.x) * dx + (point.y - s.y) * dy) / dd;
  }
  if (f.type == kFeatCircle) {
    const TPt3d c = FeatureCentre(f);
    const double r = f.u.std_feat.feat_type.acircle.radius;
    const double dx = point.x - c.x, dy = point.y - c.y, d = std::hypot(dx, dy);
    // With centre (0, 0) and radius 5, the point (6, 8) lies at distance 10 and moves to (3, 4). A
    // point on the centre has no direction to move in, so the centre itself is used.
    const TPt3d q = d <= 1e-15 ? c : TPt3d{c.x + dx * r / d, c.y + dy * r / d, point.z};
    return f.param(q);
  }
  return 0;
}

void StampRange(CLoopReader& r, CPath& path, int32_t value, CIndexIncStamper& stamper) {
  stamper = CIndexIncStamper(value);
  OffsetSettings s;
  s.distance = 0;
  s.sharpCorners = 1;
  s.dropNonMotion = 0;
  StampPathCopyWith(r, path, s, stamper);
}

bool IsNotMotion(const CFeature& f) { return !IsMoveElemKind(f.type); }
bool IsUnsourcedMotion(const CFeature& f) { return IsMoveElemKind(f.type) && FeatureSourceId(f) < 0; }

// Kinds 34 to 38 and 44 pass without the rapid test; the lower listed kinds pass only when
// IsRapidKind denies them. Kind 4 is in neither group and fails.
bool IsCuttingMotion(const CFeature& f) {
  const int32_t t = f.type;
  if ((t >= 34 && t <= 38) || t == 44) return true;
  const bool listed = (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || t == 32 || t == 33;
  return listed && !IsRapidKind(t);
}

bool IsNotToCutMotion(const CFeature& f) {
  return (IsMoveElemKind(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos) && f.nibble(1) == 3;
}

// Sourced motion passes with any mark but 2, so mark 3 passes too and this is not the opposite of
// IsNotToCutMotion.
bool IsCutAllowedMotion(const CFeature& f) {
  return IsMoveElemKind(f.type) && FeatureSourceId(f) >= 0 && f.nibble(1) != 2;
}

bool IsSourcedFrom(const CFeature& f, int32_t value) { return IsMoveElemKind(f.type) && FeatureSourceId(f) == value; }

bool IsSourcedFromWithFlag(const CFeature& f, int32_t value, bool flag) {
  if (!IsSourcedFrom(f, value)) return false;
  return flag || f.u.std_feat.generated == 0;
}

// For value 5 the ids 0 to 5 pass; a negative value lets nothing through, because unsourced
// elements are refused first.
bool IsSourceAtMost(const CFeature& f, int32_t value) {
  const int32_t id = FeatureSourceId(f);
  return IsMoveElemKind(f.type) && id >= 0 && id <= value;
}

// A source id that leads to no valid shape gives false, unlike a missing source id, which gives
// true.
bool IsUnsourcedOrMixed(const CFeature& f, trPockShapes& set) {
  if (!IsMoveElemKind(f.type)) return false;
  const int32_t id = FeatureSourceId(f);
  if (id < 0) return true;
  const int32_t r = RegionOfFeature(id, set.shapes);
  return set.valid_shape(r) && set.shape(r).wall_class == 3;
}

bool IsPlainOpenSource(const CFeature& f, trPockShapes& set) {
  if (!IsMoveElemKind(f.type)) return false;
  const int32_t r = RegionOfFeature(FeatureSourceId(f), set.shapes);
  return set.valid_shape(r) && set.shape(r).region_method == 1 && set.shape(r).wall_class == 2;
}

bool NibbleEquals(const CFeature& f, int n, int v) {
  if (!(IsMoveElemKind(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos)) return true;
  return f.nibble(n) == v;
}

bool PointOnFeature(const CFeature& f, const TPt3d& p) { return LocateOnFeature(f, p, false) != 1; }

bool PointProjectsOnFeature(const CFeature& f, int32_t value, const TPt3d& p) {
  if (!IsSourcedFrom(f, value)) return false;
  const double tol = xAccuracy;
  const double t = f.param(p);
  // The slack applies to the parameter, not to a distance, so on a long feature it reaches further
  // than tol; the comparison of coordinates below settles it.
  if (t < -tol || t > 1 + tol) return false;
  const TPt3d q = f.point_at(t);
  // X and Y are tested separately, so a diagonal miss of up to about 1.41 tol passes; Z is not
  // compared.
  return std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol;
}

bool IsTinyFeature(const CFeature& f) { return f.length() < 0.001 * xAccuracy; }

bool ShapeHasClassTwoFeature(trPockShapes& set, int32_t shape) {
  // An invalid index gives false, which OverlapApplies and SpringPassesApply take as a shape
  // without features in air.
  if (!set.valid_shape(shape)) return false;
  CPockShapeReader r(set, shape);
  return FindFirstMarked2(r) >= 0;
}

double PocketOverlapDistance(const trOpInfo& info) { return info.get(OpInfoPocket::kOverlapLength); }

bool OverlapApplies(const trOpInfo& info, trPockShapes& set, int32_t shape) {
  return info.get(OpInfoPocket::kOverlapLength) > xAccuracy && !ShapeHasClassTwoFeature(set, shape);
}

bool SpringPassesApply(const trOpInfo& info, trPockShapes& set, int32_t shape) {
  return info.get(OpInfoPocket::kSpringPasses) >= 1 && !ShapeHasClassTwoFeature(set, shape);
}

bool CanBuildEntryAt(int32_t f, const TPt3d& point, trPockShapes& set, const trOpInfo& info, int32_t direction,
                     bool strict) {
  return CanBuildLeadAt(kLeadEntry, f, point, set, info, direction, strict);
}

bool CanBuildExitAt(int32_t f, const TPt3d& point, trPockShapes& set, const trOpInfo& info, int32_t direction,
                    bool strict) {
  return CanBuildLeadAt(kLeadExit, f, point, set, info, direction, strict);
}

void DrawShape(trShape& shape, CPath& path) {
  CPockShapeReader r(shape, path);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) DrawPathFeature(r.current(f));
}

void DrawLastLevel(trPockShapes& set) {
  if (set.levels.empty()) return;
  const trLevShapes& l = set.levels.back();
  // The level's range includes last. It is clamped to the set, so a first of -1 starts at 0 and a
  // last beyond the shapes stops at the final one.
  for (int32_t i = std::max(0, l.first); i <= l.last && i < set.count(); ++i)
    if (set.valid_shape(i)) DrawShape(set.shape(i), set.path);
}

namespace {

// Depth cuts from the top down to the bottom less the bottom stock, each at most one depth step.
int32_t DepthCutsNeeded(const trOpInfo& info) {
  const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ) -
                       info.get(OpInfoCut::kZStock);
  const double step = info.get(OpInfoCut::kDepthStep);
  // Also keeps a zero step out of the division below.
  if (step <= xAccuracy || depth <= xAccuracy) return 1;
  // Taking off the tolerance stops rounding noise from adding a cut: depth 9 with step 3 gives
  // just under 3, rounded up to 3, while step 4 gives about 2.25 and also 3 cuts.
  return std::max(1, int32_t(std::ceil((depth - xAccuracy) / step)));
}

}  // namespace

bool PocketWallsFromProfile(const trOpInfo& info, int16_t process) {
  const int32_t mode = info.get(OpInfoCut::kWallMode);
  if (mode == 2) return true;
  return mode == 1 && HasWallProfileShape(process) &&
         (info.get(OpInfoCut::kFirstWallFromProfile) != 0 || info.get(OpInfoCut::kSecondWallFromProfile) != 0);
}

namespace {

// Opposite to PocketWallsFromProfile for modes 0, 1 and 2 only; for other modes both are false, so
// neither can stand in for the negation of the other.
bool PlainWalls(const trOpInfo& info, int16_t process) {
  const int32_t mode = info.get(OpInfoCut::kWallMode);
  if (mode == 0) return true;
  return mode == 1 && (!HasWallProfileShape(process) || (info.get(OpInfoCut::kFirstWallFromProfile) == 0 &&
                                                          info.get(OpInfoCut::kSecondWallFromProfile) == 0));
}

}  // namespace

// The profile shape is the part's own, not a process's: any process number asks for it.
bool IsPlainPocketRecord(const trOpInfo& info) { return PlainWalls(info, 0); }

bool IsPlainPocketProcess(int16_t process) {
  if (GetProcessStatus(process) != 2) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return PlainWalls(info, process);
}

bool UseOneOpPerShape(int16_t process) {
  // Status 0 answers before the record is loaded.
  if (GetProcessStatus(process) == 0) return true;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  // With chaining off, depth 9 and step 3 need three cuts and end here with false; step 9 needs
  // one cut and goes on to the wall test.
  if (info.get(OpInfoCut::kLevelChaining) == 0 && DepthCutsNeeded(info) > 1) return false;
  const bool millPocket = info.machineType() == 0 && info.kind() == 2;
  if (millPocket && PocketWallsFromProfile(info, process) && GetCurrentProcessSolidFlag() == 0 &&
      UsesSelectionAsIs(process))
    return false;
  return true;
}
