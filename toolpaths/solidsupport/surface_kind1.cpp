/*
 * Turns selected drive curves into passes between them and hands those to the projection step.
 * Data moves from shape records to paths, from paths to feature ranges, from ranges to point
 * chains, and from chains to the pass lists. Chains lie in the array as first curve, second curve,
 * first curve and so on, an order MakeDriveChains sets up and the passes along the curves depend
 * on. The chains are C allocations: the run frees them once the passes exist, and ChainsHeld
 * covers the earlier returns.
 */
#include "toolpaths/solidsupport/surface_kind1.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_connection.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "services/log.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/drive_passes.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/op_projection.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<double> kCutAngle{481};
constexpr OpInfoField<uint8_t> kZigZagFlag{489};
constexpr OpInfoField<int32_t> kPassMode{3336};
constexpr OpInfoField<uint8_t> kSpiralFlag{3340};  // the low byte of the int32 there

constexpr int16_t kNoProcess = -5251;

struct TempPath {
  CPath path;
  TempPath() { path.open_ex(2, -1, true, 1, 0); }
  ~TempPath() { path.close(); }
};

// A point of a shape record, which is packed: its doubles need not be aligned.
TPt3d RecPoint(const double* v) {
  double d[3];
  std::memcpy(d, v, sizeof d);
  return {d[0], d[1], d[2]};
}

// Compares axis by axis, so the region of agreement is a cube and not a ball: with tol 0.01,
// points 0.009 apart in both x and y coincide although their distance is about 0.0127.
bool Coincide(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// A chain of one point counts as closed, its first and last point being the same; an empty one
// does not. The limit is a fixed 1e-10, not the unit tolerance that classes a shape as closed in
// CollectDriveCurves.
bool ChainClosed(const BoundaryChain& c) {
  if (c.count < 1) return false;
  const BoundaryPoint& a = c.points[0];
  const BoundaryPoint& b = c.points[c.count - 1];
  return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 && std::fabs(a.z - b.z) <= 1e-10;
}

// The drive chains, freed on every way out.
struct ChainsHeld {
  int32_t count = 0;
  BoundaryChain* chains = nullptr;
  ~ChainsHeld() { FreeDriveChains(count, chains); }
};

// The orientation every later curve is brought to: that of the first curve with features.
struct SenseReference {
  bool set = false;
  bool closed = false;
  int direction = 0;  // closed: 1 counter-clockwise
  TPt3d along{};      // open: end point minus start point of the shape
};

// Closed curves are compared by their turning direction, open ones by the way they point from
// start to end. An empty path is left out first, so it cannot become the reference, and the curve
// that sets the reference is never reversed.
void BringToSense(SenseReference& ref, CPath& path, const trShapeRec& rec, bool closed) {
  if (path.count() == 0) return;
  const TPt3d along = RecPoint(rec.endPt) - RecPoint(rec.startPt);
  int direction = 0;
  bool known = false;
  if (closed) {
    CPathReader reader(&path);
    known = reader.is_clockwise(direction);
  }
  if (!ref.set) {
    ref.set = true;
    ref.closed = closed;
    ref.direction = direction;
    ref.along = along;
    return;
  }
  // A closed curve against an open reference (or the reverse) has nothing to be compared with.
  if (closed && ref.closed) {
    // When the direction cannot be told the path keeps its sense. A closed path needs its own
    // reversal because element 0 has to stay in front.
    if (known && direction != ref.direction) ReverseClosedPath(path);
  } else if (!closed && !ref.closed) {
    // A negative dot product means the curves run against each other: with a reference of (10, 0,
    // 0), a curve from (8, 5, 0) to (1, 5, 0) gives (-7, 0, 0) and -70, and is reversed.
    if (along.x * ref.along.x + along.y * ref.along.y + along.z * ref.along.z < 0) path.reverse();
  }
}

}  // namespace

int32_t DrivePointKind(const GeoRef& ref) {
  if (ref.type != kGeoPoint || !IsValidGeo(ref)) return -1;
  trPoint p;
  if (!GetPointRecord(ref.slot, false, p)) return -1;
  return p.joined;  // the field after the coordinates
}

// Elements A, B, C become A', C', B', each reversed. With A from p0 to p1, B from p1 to p2 and C
// from p2 to p0, the result runs p1, p0, p2, p1: still one connected loop, now starting where A
// used to end.
void ReverseClosedPath(CPath& path) {
  if (path.has_no_moves(false)) return;
  const int32_t n = path.count();
  std::vector<CFeature> elements(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) path.get(i, elements[size_t(i)]);
  TempPath tail;
  for (int32_t i = 1; i < n; ++i) tail.path.append(elements[size_t(i)]);
  tail.path.reverse();
  TempPath head;
  head.path.append(elements[0]);
  head.path.reverse();
  path.clear();
  CFeature f;
  head.path.get(0, f);
  path.append(f);
  for (int32_t i = 0; i < tail.path.count(); ++i) {
    tail.path.get(i, f);
    path.append(f);
  }
}

CBox3d BoundaryChainsBox(int32_t count, const BoundaryChain* chains) {
  // Without any point the box stays inside out, minima above maxima. RunSurfaceKind1 asks for it
  // only when there is at least one chain.
  CBox3d box{{3.4e38, 3.4e38, 3.4e38}, {-3.4e38, -3.4e38, -3.4e38}};
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < chains[i].count; ++k) {
      const TPt3d p{chains[i].points[k].x, chains[i].points[k].y, chains[i].points[k].z};  // packed: copied
      box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y), box.min.z = std::min(box.min.z, p.z);
      box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y), box.max.z = std::max(box.max.z, p.z);
    }
  return box;
}

// Each chain owns its points, so they go before the array. A null array returns at once, which
// lets ChainsHeld call this again after the run has freed the chains and cleared the pointer.
void FreeDriveChains(int32_t count, BoundaryChain* chains) {
  if (!chains) return;
  for (int32_t i = 0; i < count; ++i) std::free(chains[i].points);
  std::free(chains);
}

bool SplitCurveAtPoints(DriveCurve& curve, CPath& path, int32_t n, bool closed, const std::vector<GeoRef>& entries) {
  const int16_t cs = int16_t(GetCurOpCS());
  const double tol = UnitTolerance();
  std::vector<TPt3d> splits;
  for (const GeoRef& e : entries) {
    double p[3];
    if (DrivePointKind(e) == 1 && GetGeoStartInCS(e, cs, p)) splits.push_back({p[0], p[1], p[2]});
  }
  // A split point works only where a feature starts. One that lies in the middle of a feature
  // matches nothing and splits nothing.
  auto startsOnSplit = [&](int32_t j) {
    CFeature f;
    if (!path.get(j, f)) return false;
    const TPt3d s = f.start();
    for (const TPt3d& q : splits)
      if (std::fabs(s.x - q.x) <= tol && std::fabs(s.y - q.y) <= tol && std::fabs(s.z - q.z) <= tol) return true;
    return false;
  };
  if (n <= 0) return true;
  if (!closed) {
    // Feature 0 is not tested, as the first range begins there anyway. Six features with split
    // points at the starts of 2 and 4 give the ranges 0-1, 2-3 and 4-5.
    int32_t begin = 0;
    for (int32_t j = 1; j < n; ++j)
      if (startsOnSplit(j)) {
        if (!curve.AddRange({begin, j - 1})) return false;
        begin = j;
      }
    return curve.AddRange({begin, n - 1});
  }
  int32_t first = -1;
  for (int32_t j = 0; j < n && first < 0; ++j)
    if (startsOnSplit(j)) first = j;
  // No range is added here; CollectDriveCurves then gives the curve one range over all its
  // features.
  if (first < 0) return true;
  int32_t begin = first;
  // Walks the other n - 1 features, wrapping past the end. With six features and splits at 2 and 5
  // the ranges are 2-4 and 5-1, the second one wrapping. A split at feature 0 ends the range
  // before it at n - 1, and a single split point gives one range round the whole loop.
  for (int32_t step = 1; step < n; ++step) {
    const int32_t j = (first + step) % n;
    if (startsOnSplit(j)) {
      if (!curve.AddRange({begin, j == 0 ? n - 1 : j - 1})) return false;
      begin = j;
    }
  }
  return curve.AddRange({begin, first == 0 ? n - 1 : first - 1});
}

int16_t CollectDriveCurves(int32_t& count, BoundaryChain*& chains, double z) {
  count = 0;
  chains = nullptr;
  Handle list = nullptr;
  BuildSelectedShapes(&list, true, true, true, false, false, false, false, false);
  std::vector<trShapeRec> shapes = ShapeListRecords(list);
  if (list) DisposeHandle(list);
  if (shapes.empty()) return kNoDriveShape;

  std::vector<GeoRef> entries;
  GetGeoSelectList().CollectAll(entries);
  const double machTol = GetPartMachiningTol();
  const double unit = UnitTolerance();
  const int16_t cs = int16_t(GetCurOpCS());
  std::vector<DriveCurve> curves(shapes.size());
  SenseReference sense;
  for (size_t i = 0; i < shapes.size(); ++i) {
    // Records in the vector lie at odd offsets; a copy of our own keeps the readers' doubles aligned.
    alignas(8) trShapeRec rec = shapes[i];
    // A shape that fails the check leaves its curve zeroed instead of dropping it, so the later
    // shapes keep their index and with it their partner.
    if (!IsShapeConnected(rec, true)) continue;
    rec.sideCode = 2;
    const bool closed = Coincide(RecPoint(rec.startPt), RecPoint(rec.endPt), unit);
    CPath path;
    if (!path.open(2, -1)) return kSurfaceNoMemory;
    // The order matters: ranges hold feature indices, and both resegmenting and reversing can
    // change which feature has which index, so they come before the split.
    ShapeToPath(path, rec, cs);
    ResegmentPath(path, machTol);
    BringToSense(sense, path, rec, closed);
    DriveCurve& curve = curves[i];
    if (path.count() > 0) {
      curve.featureCount = path.count();
      if (!SplitCurveAtPoints(curve, path, curve.featureCount, closed, entries)) return kSurfaceNoMemory;
      // After this a curve with features has at least one range, so a range count of 0 marks an
      // unusable curve.
      if (curve.rangeCount == 0 && !curve.AddRange({0, curve.featureCount - 1})) return kSurfaceNoMemory;
    }
    curve.path = path;
  }

  if (curves.size() == 1) {
    const GeoRef* target = nullptr;
    for (const GeoRef& e : entries)
      if (DrivePointKind(e) == 0) {
        target = &e;
        break;
      }
    if (!target) return kNoTargetPoint;
    double p[3];
    if (!GetGeoStartInCS(*target, cs, p)) return kNoTargetPoint;
    // The partner of a lone curve is a line of no length at the target point, with one feature and
    // one range. A curve split into several ranges does not match that count and is paired whole.
    DriveCurve point;
    if (!point.path.open(2, -1)) return kSurfaceNoMemory;
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({p[0], p[1], p[2]});
    f.set_end({p[0], p[1], p[2]});
    point.path.append(f);
    point.featureCount = 1;
    if (!point.AddRange({0, 0})) return kSurfaceNoMemory;
    curves.push_back(point);
  } else if (curves.size() % 2 != 0) {
    return kOddDriveShapes;
  }

  return MakeDriveChains(curves, count, chains, z);
}

int16_t MakeDriveChains(std::vector<DriveCurve>& curves, int32_t& count, BoundaryChain*& chains, double z) {
  count = 0;
  chains = nullptr;
  // The sum of all ranges is room enough. Matched pairs use exactly their ranges; a pair with 3
  // and 1 ranges makes two chains and has room for four.
  int32_t total = 0;
  for (const DriveCurve& c : curves) total += c.rangeCount;
  // At least one element is asked for, since calloc of nothing may return null and would look like
  // a lack of memory.
  auto* made = static_cast<BoundaryChain*>(std::calloc(size_t(std::max(1, total)), sizeof(BoundaryChain)));
  if (!made) return kSurfaceNoMemory;
  // Handed out before the loop, so that after a failure the caller can still free the chains made
  // so far.
  chains = made;
  int16_t status = 0;
  for (size_t k = 0; k + 1 < curves.size() && status == 0; k += 2) {
    DriveCurve& a = curves[k];
    DriveCurve& b = curves[k + 1];
    if (a.featureCount == 0 || b.featureCount == 0 || a.rangeCount == 0 || b.rangeCount == 0) {
      KvLogInfo("surface kind 1: drive curve pair %d has an unusable curve (not one connected run, or no path); "
                "it is skipped", int(k / 2 + 1));
      continue;
    }
    const bool matched = a.rangeCount == b.rangeCount;
    for (int32_t r = 0; r < (matched ? a.rangeCount : 1) && status == 0; ++r) {
      for (DriveCurve* c : {&a, &b}) {
        // Unmatched curves run from the start of their first range to the end of their last: the
        // wrapping ranges 2-4 and 5-1 become 2 to 1, again the whole loop.
        const CurveRange range = matched ? c->Range(r) : CurveRange{c->Range(0).first, c->Range(c->rangeCount - 1).last};
        status = MakeChainFromPath(count, range.first, range.last, c->path, c->featureCount, chains, z);
        if (status != 0) break;
        ++count;
      }
    }
  }
  return status;
}

int16_t FillCurveSurfaceParams(int32_t tool, const trOpInfo& info, SurfaceParams& params) {
  // A tool that is refused ends the fill before the tolerances and the surface mode outside params
  // are touched.
  if (const int16_t e = ToolShapeFromTool(tool, params); e != 0) return e;
  params.spacingByRule = 0;
  params.passSpacing = 3.4e38;
  params.bandSteps = 0;
  params.cutAngle = info.get(kCutAngle);
  params.driveTolerance = GetOpInfoTolerance(info);
  params.stockTolerance = GetOpInfoStockTol(info);
  params.fixtureTolerance = GetOpInfoFixtureTol(info);
  params.checkTolerance = GetOpInfoCheckTol(info);
  params.driveAllowance = info.get(kDriveAllowance);
  params.fixtureAllowance = info.GetKindParamA();
  params.checkAllowance = GetOpInfoCheckStock(info);
  // Needs the drive allowance set above: a floor at -10 with an allowance of 0.5 gives -9.5.
  params.floorLevel = info.get(kFloorZ) + params.driveAllowance;
  CBox3d box;
  // Without a stock box the limits are all 0, a box of no size at the origin.
  if (!GetWPStockBox(GetCurOpCSWP(), 0, box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  params.boxMaxX = box.max.x, params.boxMaxY = box.max.y;
  params.boxMinX = box.min.x, params.boxMinY = box.min.y;
  params.mode = 1;
  params.limitToBox = 0;
  params.extendByBox = 0;
  params.patternAngle = 0;
  params.patternFlag = 0;
  SetPathTolerance(GetOpInfoTolerance(info));
  SetGapTolerance(GetOpInfoTolerance(info));
  SetSurfaceMode(1);
  return 0;
}

int16_t RunSurfaceKind1(const trOpInfo& info, int16_t process, int16_t& op) {
  op = 0;
  if (process == 0) return kNoProcess;
  // The model is the current one while the run lasts: the computed links between passes read the
  // current model and record.
  SurfaceModel model;
  const int16_t made = NewOpFromProcess(process, CProcGeoID{});
  if (made == 0) return 0;
  op = made;
  RefreshOpDisplay(op);

  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));
  SurfaceParams& params = CurrentSurfaceParams();
  ResetSurfaceParams(params);
  if (const int16_t e = FillCurveSurfaceParams(GetProcessTool(process), info, params); e != 0) return e;
  SetClearanceZ(info.get(kClearanceLevel));
  SetRetractHeights(info.get(kRetractLevel), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);

  PushSurfaceProgress(0.1);
  BuildSurfaceModel(model, false, params, nullptr);
  PopSurfaceProgress();

  progress.progress.title(CUtString(GetSurfaceProgressTitle(3)));
  ChainsHeld held;
  PushSurfaceProgress(0.05);
  const int16_t collected = CollectDriveCurves(held.count, held.chains, info.get(kFloorZ));
  PopSurfaceProgress();
  if (collected != 0) return collected;
  // Taken while the chains still exist, and added after the model is built, so it joins the boxes
  // gathered there.
  if (held.count > 0) model.boxList.boxes.push_back(BoundaryChainsBox(held.count, held.chains));

  PushSurfaceProgress(0.05);
  PassChainList lists(0, 1);
  CPath flat;
  if (!flat.open(2, -1)) {
    // Progress shares pushed in this function are not tied to a scope, so an early return has to
    // pop its own.
    PopSurfaceProgress();
    return kSurfaceNoMemory;
  }
  const double stepover = info.get(kStepover);
  const bool zigzag = info.get(kZigZagFlag) != 0;
  const bool spiral = info.get(kSpiralFlag) != 0;
  int16_t r = 0;
  // Mode 0 works pair by pair on chains 0 and 1, 2 and 3, and so on, and treats a pair as closed
  // only if both chains are. Mode 1 takes all chains in one call. Any other mode leaves the lists
  // empty.
  switch (info.get(kPassMode)) {
    case 0:
      for (int32_t s = 0; s + 1 < held.count && r == 0; s += 2) {
        const bool closed = ChainClosed(held.chains[s]) && ChainClosed(held.chains[s + 1]);
        r = MakeAlongPasses(s, held.chains, stepover, zigzag, spiral, closed, lists, flat);
      }
      break;
    case 1: r = MakeAcrossPasses(held.count, held.chains, stepover, zigzag, lists, flat); break;
    default: break;
  }
  // From here on only lists and flat are used. Clearing the pointer and the count keeps ChainsHeld
  // from freeing the chains a second time.
  FreeDriveChains(held.count, held.chains);
  held.chains = nullptr;
  held.count = 0;
  PopSurfaceProgress();
  if (r != 0) return r;

  // An allocation failure thrown in the projection becomes the same code as the other memory
  // errors, and flat is still closed.
  try {
    r = RunChainPassesForOp(op, model, params, lists, flat);
  } catch (const std::bad_alloc&) {
    r = kSurfaceNoMemory;
  }
  flat.close();
  return r;
}
