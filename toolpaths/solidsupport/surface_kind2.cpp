/*
 * Finds the inner corners of the part faces and makes passes along them. The faces are cut at
 * angle 0 and again at 90, corner points are taken from both sets of cuts, linked into chains and
 * put in order; on request each chain is then widened into cross or parallel passes.
 * RunSurfaceKind2 works on its own copies of the record and the parameters, because
 * FillPencilSurfaceParams writes to both and RunPencilCuts changes the cut angle and mode as it
 * goes. The chains refer to features of the path being built, so that path must not change while
 * they are read.
 */
#include "toolpaths/solidsupport/surface_kind2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/opcreate/creation_state.h"
#include "services/surface_progress.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/rapid_in_approach.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_bands.h"
#include "toolpaths/solidsupport/pencil_chains.h"
#include "toolpaths/solidsupport/pencil_corners.h"
#include "toolpaths/solidsupport/pencil_order.h"
#include "toolpaths/solidsupport/pencil_rungs.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<uint8_t> kPassDirection{489};
constexpr OpInfoField<int32_t> kPencilMode{3336};
constexpr OpInfoField<int32_t> kCrossPasses{3340};
constexpr OpInfoField<int32_t> kMultiplePasses{3344};
constexpr OpInfoField<double> kCornerAngle{3362};

constexpr int16_t kNoProcess = -5251;
constexpr int16_t kNoPartFace = -5255;
constexpr int16_t kStopped = -5256;
constexpr int16_t kNoMemory = -5262;
constexpr int16_t kNoPencilPass = -5265;
constexpr int32_t kPencilStartMarker = 16;

struct CutBuffers {
  bool held = false;
  int16_t Get() {
    // One flag serves as the result and as the destructor's condition, so buffers that were
    // refused are not freed.
    held = InitCutBuffers() == 0;
    return held ? 0 : kNoMemory;
  }
  ~CutBuffers() {
    if (held) FreeCutBuffers();
  }
};

struct PathSet {
  VSPathSet set;
  PathSet(int16_t tool, double tolerance, int32_t reserve) { InitVSPathSet(&set, tool, tolerance, reserve); }
  ~PathSet() { FreeVSPathSet(&set); }
  // A set that counts cuts but has no features in its path is empty too.
  bool Empty() const { return set.count == 0 || set.path.count() == 0; }
};

struct Corners {
  CornerPointSet set;
  ~Corners() { FreeCornerPointSet(set); }
};

struct ChainHandle {
  Handle h = nullptr;
  ~ChainHandle() {
    if (h) DisposeHandle(h);
  }
};

struct PortDraw {
  bool saved = false;
  PortDraw() { BeginGeoWindowPortDraw(&saved, false); }
  ~PortDraw() { SetGeoOffscreen(saved); }
};

bool HasMotion(CPath& p) { return p.first_point(nullptr, nullptr); }

// One cut set at the params' cut angle: inside the boundary when there is one, else over the
// planes; -5265 when it holds no cut.
int16_t CutOneDirection(SurfaceParams& params, const SurfaceModel& model, TessellationSet& tessel, PathSet& cuts) {
  VSPlaneList offsets;
  PlanCutPlanes(params, model, offsets, tessel);
  // A boundary scan that returns anything but 0 is followed by the cut over the planes, which sets
  // st anew; so a boundary does not rule out the second way.
  int16_t st = 1;
  if (model.HasBoundary()) st = ScanCutsInBoundary(params, model, tessel, cuts.set, offsets);
  if (!model.HasBoundary() || st != 0)
    st = RunCutPlanes(params, model, &cuts.set, tessel, offsets, 0, 0, SurfaceStopRequested, PushSurfaceProgress,
                      PopSurfaceProgress);
  // An empty set gives kNoPencilPass whatever st holds. The code in st counts only when there are
  // cuts.
  if (cuts.Empty()) return kNoPencilPass;
  return st;
}

int16_t RunPencilCuts(const SurfaceModel& model, SurfaceParams& params, const trOpInfo& info, CPath& path, int32_t tool,
                      SurfaceProgressScope& progress) {
  progress.progress.title(CUtString(GetSurfaceProgressTitle(5)));
  TessellationSet tessel(model.partList.count);
  if (const int16_t r = TessellatePartFaces(params, model, tessel, 0.4); r != 0) return r;
  OffsetSurfaceFaces(params, model, tessel);
  progress.progress.title(CUtString(GetSurfaceProgressTitle(1)));
  CutBuffers buffers;
  if (const int16_t e = buffers.Get(); e != 0) return e;

  // CutOneDirection reads the angle from params, so it is set before each call; tessellation and
  // offset faces serve both. Two directions are needed because a corner that runs parallel to one
  // set of planes is not crossed by them, but is by the other set.
  params.cutAngle = 0;
  PathSet alongX(int16_t(tool), params.driveTolerance, 0);
  if (const int16_t r = CutOneDirection(params, model, tessel, alongX); r != 0) return r;
  params.cutAngle = 90;
  PathSet alongY(int16_t(tool), params.driveTolerance, 0);
  if (const int16_t r = CutOneDirection(params, model, tessel, alongY); r != 0) return r;

  const double angle = NormAngle360(info.get(kCornerAngle));
  // The smaller of a tenth of the tool radius and 30 drive tolerances: radius 5 and tolerance 0.01
  // give 0.5 and 0.3, so 0.3.
  const double L = std::min(params.toolRadius * 0.1, params.driveTolerance * 30);
  Corners first, second;
  if (const int16_t r = CornerPointsFromCuts(alongX.set, angle, L, first.set, params, model); r != 0) return r;
  if (const int16_t r = CornerPointsFromCuts(alongY.set, angle, L, second.set, params, model); r != 0) return r;

  // The square of three pass spacings: a spacing of 0.6 gives 1.8 and so 3.24. Chain linking and
  // parallel pass linking get the same limit.
  const double linkDist2 = (3 * params.passSpacing) * (3 * params.passSpacing);
  int32_t n = 0;
  ChainHandle chains;
  const int16_t linked = LinkPencilChains(first.set, second.set, params, n, chains.h, path, linkDist2, info);
  // Once linked, the points are not used again and go before the longer work. The destructors free
  // the sets once more, so FreeCornerPointSet has to accept a set it has already freed.
  FreeCornerPointSet(first.set);
  FreeCornerPointSet(second.set);
  if (linked != 0) return linked;
  if (n == 0) return kNoPencilPass;
  OrderPencilChains(n, chains.h, path, info);

  int16_t result = 0;
  if (info.get(kMultiplePasses) == 1) {
    const int32_t savedMode = params.mode;
    // New passes collect in a path of their own, because the chain readers below still read from
    // path. It is swapped in after the loop.
    CPath out;
    if (!out.open(2, -1)) return kNoMemory;
    AppendCToolMarker(out, kPencilStartMarker);
    for (int32_t i = 0; i < n; ++i) {
      const PencilChain c = PencilChains(chains.h)[i];
      CChainReader reader(&path, c);
      ChainPointList points;
      PassChainList rungs;
      if (!MakePencilRungs(reader, info, params, points, rungs)) continue;
      // The change from mode 6 to 12 lasts for the rest of the loop, which is why the saved mode
      // is put back after it.
      if (params.mode == 6) {
        params.mode = 12;
        SetSurfaceMode(12);
      }
      int16_t st = 0;
      if (info.get(kCrossPasses) == 1) {
        if (rungs.count > 0) st = CutCrossPasses(points, rungs, model, params, info, tool, tessel, out);
      } else {
        std::vector<RungPath> paths;
        st = ProjectRungs(rungs, model, params, info, tool, tessel, paths);
        // Without side steps the chain itself is copied, joined to what out already holds; the
        // first chain finds no last point there and gets no link. The reader is set back before
        // the preview and again before the copy, since both walk the same chain.
        if (st == 0 && params.bandSteps <= 0) {
          TPt3d last, start;
          CChainReader chain(&path, c);
          if (out.last_point(&last, nullptr) && chain.first_point(&start, nullptr))
            LinkMove(out, last, start, true, &info);
          chain.reset();
          DrawPathPreview(chain);
          CFeature f;
          for (chain.reset(); !chain.at_end(); chain.next()) out.append(chain.current(f));
        } else if (st == 0) {
          // The points for 1 and for -1 go into one list, so the linking sees both together.
          StepPointList steps;
          StepPointsOnRungs(paths, params, steps, 1);
          StepPointsOnRungs(paths, params, steps, -1);
          CChainReader chain(&path, c);
          if (steps.count > 0) st = LinkParallelPasses(steps, params, chain, out, linkDist2, info);
          steps.Free();
        }
        for (RungPath& p : paths)
          if (p.path.is_open()) p.path.close();
      }
      points.Free();
      if (st == kStopped) break;  // what was made so far is kept
      // An error leaves the loop by break and not by return, so the mode is still restored and the
      // passes made so far go through the steps below. After a stop result stays 0.
      if (st != 0) {
        result = st;
        break;
      }
    }
    params.mode = savedMode;
    SetSurfaceMode(savedMode);
    // If no chain gave a pass, the linked chains themselves stay as the path. After a swap, out
    // holds those chains and closing it gives them up.
    if (HasMotion(out)) path.swap(out);
    out.close();
  }
  // The passes join points found on the faces with straight moves; where the faces curve away
  // above one, it follows their drop instead.
  if (const int16_t st = FollowSurfaceAlongLines(path, tessel, params, model, info, tool); st != 0 && result == 0)
    result = st;
  // Reached after an error as well, so whatever passes are kept get the same finish.
  SmoothPathThroughBuffer(path);
  double d = 0;
  // Added last, because the approach is built from the finished path into a second one. If that
  // cannot be opened, path stays as it is.
  if (GetOpInfoRapidInDist(info, &d)) {
    CPath approached;
    if (approached.open(2, -1)) {
      AddRapidInApproach(d, path, approached);
      path.swap(approached);
      approached.close();
    }
  }
  return result;
}

}  // namespace

int16_t FillPencilSurfaceParams(int32_t tool, trOpInfo& info, SurfaceParams& params) {
  // Works on a copy that is written back near the end, so a refused tool leaves params as they
  // were.
  SurfaceParams p = params;
  if (const int16_t e = ToolShapeFromTool(tool, p); e != 0) return e;
  p.spacingByRule = 0;
  const double t = GetOpInfoTolerance(info);
  // The spacing at which a round tool leaves ridges of height t on a flat face, twice the root of
  // 2rt - t². Radius 5 and tolerance 0.01 give the root of 0.0999, about 0.316, and a spacing of
  // 0.632. The max keeps the root defined when t is more than twice the radius.
  p.passSpacing = 2 * std::sqrt(std::max(0.0, 2 * p.toolRadius * t - t * t));
  p.bandSteps = 0;
  p.cutAngle = 0;
  const int32_t pencil = info.get(kPencilMode);
  p.driveTolerance = t;
  p.stockTolerance = GetOpInfoStockTol(info);
  p.fixtureTolerance = GetOpInfoFixtureTol(info);
  // Only pencil mode 1 has check values of its own; the others take the drive tolerance and
  // allowance, which therefore have to be set before these lines.
  p.checkTolerance = pencil == 1 ? GetOpInfoCheckTol(info) : p.driveTolerance;
  p.driveAllowance = info.get(kDriveAllowance);
  p.fixtureAllowance = info.GetKindParamA();
  p.checkAllowance = pencil == 1 ? GetOpInfoCheckStock(info) : p.driveAllowance;
  p.floorLevel = info.get(kFloorZ);
  CBox3d box;
  if (!GetWPStockBox(GetCurOpCSWP(), int16_t(GetCurOpCS()), box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  p.boxMaxX = box.max.x;
  p.boxMaxY = box.max.y;
  p.boxMinX = box.min.x;
  p.boxMinY = box.min.y;
  // Pencil modes 0, 1 and 2 become surface modes 6, 7 and 8. Any other value keeps the mode params
  // came with.
  if (pencil >= 0 && pencil <= 2) p.mode = 6 + pencil;
  p.limitToBox = 0;
  p.extendByBox = 0;
  p.patternAngle = 0;
  p.patternFlag = 0;
  // Changes the record itself, so the later steps that are given info see direction 1 for cross
  // passes.
  if (info.get(kMultiplePasses) == 1 && info.get(kCrossPasses) == 1) info.set(kPassDirection, uint8_t(1));
  params = p;
  SetPathTolerance(t);
  SetGapTolerance(t);
  SetSurfaceMode(p.mode);
  SetClearanceZ(info.get(kClearanceLevel));
  SetRetractHeights(info.get(kRetractLevel), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);
  return 0;
}

// Only ever widens the box. When there was no stock box it starts as a point at the origin, so a
// face from 20 to 50 in X gives 0 to 50 and not 20 to 50.
void GrowModelBoxByFaces(const SurfaceModel& model, SurfaceParams& params) {
  for (int32_t i = 0; i < model.partList.count; ++i) {
    const FaceEntry& e = model.partList[i];
    params.boxMaxX = std::max(params.boxMaxX, e.maxX);
    params.boxMaxY = std::max(params.boxMaxY, e.maxY);
    params.boxMinX = std::min(params.boxMinX, e.minX);
    params.boxMinY = std::min(params.boxMinY, e.minY);
  }
}

int16_t RunSurfaceKind2(const trOpInfo& infoIn, int16_t process, int16_t& op) {
  op = 0;
  if (process == 0) return kNoProcess;
  trOpInfo info = infoIn;
  const int16_t made = NewOpFromProcess(process, CProcGeoID{});
  if (made == 0) return 0;
  op = made;
  RefreshOpDisplay(op);
  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));
  const int32_t tool = GetProcessTool(process);
  SurfaceParams params;
  // Has to come before the fill, which starts from the values it finds and does not set the mode
  // in every case.
  ResetSurfaceParams(params);
  if (const int16_t e = FillPencilSurfaceParams(tool, info, params); e != 0) return e;

  SurfaceModel model;
  PushSurfaceProgress(0.05);
  BuildSurfaceModel(model, false, params, nullptr);
  PopSurfaceProgress();
  if (model.partList.count == 0) return kNoPartFace;
  // Needs the gathered faces, and has to be done before the cuts are planned from these
  // parameters.
  GrowModelBoxByFaces(model, params);
  if (const int16_t e = MakeBoundaryChains(model, info.get(kFloorZ), process); e != 0) return e;

  PortDraw draw;
  SetShowPasses(0);
  SetImmediateLinks(1);
  const int16_t slot = int16_t(OpSlotPathIndex(0, GetOpDataIndex(op)));
  DeleteStoredPath(0, slot);
  CPath stored;
  if (!stored.open_ex(0, slot, false, 1, 0)) return kNoMemory;
  AppendCToolMarker(stored, kPencilStartMarker);
  const int16_t r = RunPencilCuts(model, params, info, stored, tool, progress);
  // Closed whatever the cutting returned, so passes kept after an error remain in the slot along
  // with the code.
  stored.close();
  return r;
}
