/*
 * Turns the flat moves of existing operations into point chains and drives the cutter along them
 * over tessellated faces, once per depth level. ProjectOpOnSolids sets the parameters, builds the
 * model, gathers the chains, and only then renews the stored path, because renewing deletes the
 * moves that the chains are read from. Each chain point carries a tag, the index of its element in
 * the source path, so chains and source have to stay in step through all levels. Tolerances,
 * retract heights and the progress object are run-wide settings, set before RunChainPasses is
 * called.
 */
#include "toolpaths/solidsupport/op_projection.h"

#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/util.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr OpInfoField<double> kRetractHeight{49};
constexpr OpInfoField<double> kClearanceZ{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<int32_t> kCheckFaceMode{458};
constexpr OpInfoField<double> kDepthStep{3177};
constexpr OpInfoField<uint16_t> kDepthCuts{3201};
constexpr OpInfoField<double> kDriveAllowance{3444};
constexpr OpInfoField<uint8_t> kLimitToBox{3522};
constexpr int16_t kNoValidOp = -5264;
constexpr int32_t kEndEntryCode = 16;
// Upper end of the operation scan; it fits in int16_t, so the narrowing in CollectProcessOpChains
// loses nothing.
constexpr int32_t kLastOp = 16000;

// Elements of these types have their custom data zeroed before AppendOpPathChains copies them into
// source.
bool InlineCustom(int32_t type) {
  return type == 16 || type == 18 || type == 19 || type == 28 || (type >= 34 && type <= 43);
}

void AppendMarker(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

// The operation's stored path deleted and made again, empty but for the leading EndEntryCT,
// discarded on close until the caller keeps it.
bool RenewOpPath(int16_t op, int32_t type, CPath& path) {
  const int16_t slot = GetOpDataIndex(op);
  // The old moves are gone from here on, so whoever needs them as chains must have read them
  // before this call.
  DeleteStoredPath(0, slot);
  if (!path.open_ex(0, slot, true, 1, type)) return false;
  AppendMarker(path, kEndEntryCode);
  return true;
}

// Drawing goes to the geometry window while the passes are written; the port is put back after.
struct GeoWindowDrawing {
  bool saved = false;
  GeoWindowDrawing() {
    BeginGeoWindowPortDraw(&saved, false);
    // Makes AppendAndShow draw each element as it is appended.
    SetShowPasses(1);
  }
  ~GeoWindowDrawing() { SetGeoOffscreen(saved); }
};

// Registers the progress object for the length of a scope. The destructor body runs before the
// member p is destroyed, so the registered pointer is cleared before its object goes, on early
// returns too.
struct ProgressTitled {
  std::unique_ptr<CUtProgress> p;
  explicit ProgressTitled(int32_t phase) : p(new CUtProgress(CUtString(GetSurfaceProgressTitle(phase).c_str()), 1)) {
    SetSurfaceProgress(p.get());
  }
  ~ProgressTitled() { SetSurfaceProgress(nullptr); }
};

}  // namespace

// Fills the caller's record and also sets the run-wide tolerances and surface mode. A tool that
// fails the shape test returns first, before those run-wide settings are touched.
int16_t FillProjectionParams(int32_t tool, const trOpInfo& info, SurfaceParams& params) {
  if (const int16_t e = ToolShapeFromTool(tool, params); e != 0) return e;
  params.spacingByRule = 0;
  params.passSpacing = 3.4e38;
  params.driveTolerance = GetOpInfoTolerance(info);
  params.stockTolerance = GetOpInfoStockTol(info);
  params.fixtureTolerance = GetOpInfoFixtureTol(info);
  params.checkTolerance = GetOpInfoCheckTol(info);
  params.driveAllowance = info.get(kDriveAllowance);
  params.fixtureAllowance = info.GetKindParamA();
  params.checkAllowance = GetOpInfoCheckStock(info);
  params.floorLevel = info.get(kFloorZ);
  // In this mode the check faces take the drive faces' tolerance and allowance, so the block must
  // follow the general check values it overrides.
  if (info.get(kCheckFaceMode) == 2) {
    params.checkTolerance = GetOpInfoTolerance(info);
    params.checkAllowance = params.driveAllowance;
  }
  CBox3d box;
  // Without a stock box the limits are all zero rather than left unset.
  if (!GetWPStockBox(GetCurOpCSWP(), int16_t(GetCurOpCS()), box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  params.boxMaxX = box.max.x, params.boxMaxY = box.max.y;
  params.boxMinX = box.min.x, params.boxMinY = box.min.y;
  params.mode = 2;
  params.limitToBox = info.get(kLimitToBox);
  params.extendByBox = 1;
  params.patternAngle = 0;
  params.patternFlag = 0;
  // Both setters scale the value: a tolerance of 0.01 gives a path tolerance of 0.001 and a gap
  // tolerance of 0.0001.
  SetPathTolerance(GetOpInfoTolerance(info));
  SetGapTolerance(GetOpInfoTolerance(info));
  SetSurfaceMode(2);
  return 0;
}

void AppendOpPathChains(int16_t op, PassChainList& chains, CPath& source) {
  const double tol = GetPartMachiningTol();
  // Tags continue from what source already holds, so several operations can share one source. With
  // 12 elements present, the first one kept here gets tag 12 and lands at index 12.
  int32_t tag = source.count();
  CPath path;
  if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return;
  // Starts true, so the first move opens its own chain and never extends the last chain of a
  // previous operation.
  bool newChain = true;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    path.get_raw(i, f);
    // Markers are passed over without breaking the chain; only a rapid ends it.
    if (f.type == kFeatCTool) continue;
    if (f.type == kFeatRapid) {
      newChain = true;
      continue;
    }
    const TPt3d s = f.start(), e = f.end();
    // Vertical and zero-length moves add nothing to a flat chain. Circles are exempt because a
    // full circle also starts and ends at the same XY.
    if (f.type != kFeatCircle && std::fabs(s.x - e.x) <= 1e-10 && std::fabs(s.y - e.y) <= 1e-10) continue;
    if (newChain) {
      const int32_t at = TArrayAppend(chains, 1, nullptr);
      chains.data[at].growth = 16;
      chains.data[at].AddPoint(s, tag, true);
    }
    TaggedPointList& chain = chains.data[chains.count - 1];
    if (f.type == kFeatCircle) {
      C3AxisFeatStepper::SegParams seg;
      seg.tol = tol;
      // A circle becomes a run of points stepped at the machining tolerance, all sharing the tag
      // of that one circle element.
      CircleFeatStepper stepper(FeatureCircleGeo(f), seg);
      while (!stepper.at_end()) {
        chain.AddPoint(stepper.end_pos(), tag, true);
        stepper.next();
      }
    } else {
      chain.AddPoint(e, tag, true);
    }
    if (InlineCustom(f.type)) f.zero_custom();
    source.append(f);
    // Goes up once for each element appended to source, which keeps tag equal to the index of the
    // next one.
    ++tag;
    newChain = false;
  }
  path.close();
}

// Empties chains but not source, so the caller passes a fresh source if the tags are to start at
// 0. For operations 5, 7 and 9 of one process with op 5, the chains come from 5, 7 and 9 in that
// order, then 7 and 9 are deleted.
void CollectProcessOpChains(int16_t op, PassChainList& chains, CPath& source) {
  TArrayResize(chains, 0, false);
  const int16_t process = GetOpProcessID(op), item = GetOpProcessItem(op);
  trOpInfo own;
  GetOpInfo(&own, op);
  const int32_t machine = GetOpMachineType(op), kind = own.kind();
  std::vector<int16_t> others;
  for (int32_t o = 1; o <= kLastOp; ++o) {
    const int16_t k = int16_t(o);
    if (GetOpStatus(k) == 0) continue;
    if (GetOpProcessID(k) != process || GetOpProcessItem(k) != item || GetOpMachineType(k) != machine) continue;
    trOpInfo info;
    GetOpInfo(&info, k);
    if (info.kind() != kind) continue;
    AppendOpPathChains(k, chains, source);
    if (k != op) others.push_back(k);
  }
  // Deleted only after the scan, when every path has been read.
  for (int16_t k : others) KillOp(k);
}

int16_t RunChainPassesForOp(int16_t op, const SurfaceModel& model, SurfaceParams& params, PassChainList& chains,
                            CPath& source) {
  CUtProgress progress(1);
  SetSurfaceProgress(&progress);
  int16_t result = 0;
  {
    GeoWindowDrawing drawing;
    CPath out;
    if (RenewOpPath(op, 0, out)) {
      TessellationSet tessel(model.partList.count);
      result = TessellatePartFaces(params, model, tessel, 0.4);
      // The cut buffers are set up only after the faces are tessellated, and are freed only where
      // this succeeded.
      if (result == 0) result = int16_t(InitCutBuffers());
      if (result == 0) {
        trOpInfo info;
        GetOpInfo(&info, op);
        ChainPassContext ctx{&source, &out, 0, 0};
        result = RunChainPasses(chains, tessel, params, model, ctx, info, GetOpTool(op));
        // The new path is kept whatever RunChainPasses returned; if an earlier step failed it is
        // discarded on close.
        out.set_discard(false);
        FreeCutBuffers();
      }
      out.close();
    }
  }
  SetSurfaceProgress(nullptr);
  return result;
}

int16_t ProjectOpOnSolids(trOpInfo& info, int16_t op, int32_t tool) {
  SurfaceModel model;
  if (GetOpStatus(op) == 0) return kNoValidOp;
  ProgressTitled progress(0);
  // The hole step flag: the projection's operation takes no entry holes of its own.
  SetPreDrillEnabled(false);
  SurfaceParams params;
  ResetSurfaceParams(params);
  // A bad tool leaves here before any operation or stored path has been changed.
  if (const int16_t e = FillProjectionParams(tool, info, params); e != 0) return e;
  progress.p->push(0.1);
  BuildSurfaceModel(model, false, params, nullptr);
  progress.p->pop();
  progress.p->title(CUtString(GetSurfaceProgressTitle(3).c_str()));
  PassChainList chains(1);
  CPath source;
  source.open(2, -1);
  progress.p->push(0.05);
  CollectProcessOpChains(op, chains, source);
  progress.p->pop();
  CBox3d sourceBox;
  // The flat moves may reach past the solids, so their extent is merged into the model's boxes.
  if (source.bbox_2d(sourceBox)) model.boxList.MergeBox(sourceBox);

  // Read before the field is overwritten with 1. The loop below makes the levels itself, so both
  // records end up asking for one cut.
  const int32_t levels = info.get(kDepthCuts);
  info.set(kDepthCuts, uint16_t(1));
  {
    // op's record is read afresh so that only the depth count changes in it, not whatever else the
    // caller altered in info.
    trOpInfo own;
    GetOpInfo(&own, op);
    own.set(kDepthCuts, uint16_t(1));
    SetOpInfo(op, own);
  }
  int16_t result = 0;
  GeoWindowDrawing drawing;
  CPath out;
  if (!RenewOpPath(op, 1, out)) {
    TArrayResize(chains, 0, true);
    return kNoValidOp;
  }
  // Taken before tessel is constructed, so that it can be put back right after.
  TessellationSet* const current = CurrentTessellationSet();
  TessellationSet tessel(model.partList.count);
  // The run's own set: the current one of an enclosing run stays current.
  SurfaceRun().tessellation = current;
  result = TessellatePartFaces(params, model, tessel, 0.4);
  if (result == 0) result = int16_t(InitCutBuffers());
  if (result == 0) {
    SetClearanceZ(info.get(kClearanceZ));
    SetRetractHeights(info.get(kRetractHeight), 0);
    SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);
    ChainPassContext ctx{&source, &out, 0, info.get(kLimitToBox)};
    // Source is handed to RunChainPasses through ctx, so a copy is kept and restored before each
    // further level; the chain tags then index the same elements every time.
    CPath untouched;
    untouched.open(2, -1);
    source.copy_to(untouched);
    const double step = info.get(kDepthStep), floorZ = info.get(kFloorZ);
    double z = info.get(kTopZ) - GetProcZStock(info);
    for (int32_t i = 0; i < levels; ++i) {
      // With top 1.0, no Z stock, step 0.25 and four levels, the cuts lie at 0.75, 0.5, 0.25 and
      // 0. A floor of 0.1 lifts the last one to 0.1.
      z -= step;
      if (z < floorZ) z = floorZ;
      // Only Z changes from level to level; XY and the tags of the points stay.
      for (int32_t c = 0; c < chains.count; ++c)
        for (int32_t k = 0; k < chains.data[c].count; ++k) chains.data[c].data[k].z = z;
      // The engine keeps the cutter at the level: cuts below it are trimmed away and the level
      // fills the gaps, so that every level takes its own depth of material.
      params.floorLevel = z;
      result = RunChainPasses(chains, tessel, params, model, ctx, info, tool);
      if (result != 0) break;
      if (i + 1 < levels) {
        source.clear();
        untouched.copy_to(source);
      }
      // The lowest retract follows the cut down by one step. The second value is the retract
      // height above the top plus one step: retract 1.1, top 1.0 and step 0.25 give 0.35.
      SetRetractHeights(GetMinRetract() - step, info.get(kRetractHeight) - info.get(kTopZ) + step);
    }
    out.set_discard(false);
    FreeCutBuffers();
  }
  out.close();
  // Each chain's points are released before the array that holds the chains.
  for (int32_t c = 0; c < chains.count; ++c) TArrayResize(chains.data[c], 0, true);
  TArrayResize(chains, 0, true);
  return result;
}

int32_t SurfaceRecomputeOp(trOpInfo& info, int16_t op, int32_t tool) { return ProjectOpOnSolids(info, op, tool); }
