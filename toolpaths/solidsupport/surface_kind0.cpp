/*
 * Cuts the part faces of a process on parallel planes and writes the result into a new operation's
 * path slot. Run does everything in a fixed order, because each stage reads what earlier ones left
 * in the shared surface parameters and in the model: fill the parameters, build and tessellate the
 * model, plan the planes, cut raw passes, arrange them into levels, store them. Raw passes come
 * from the plane cutter, or from sections through the boundary chains when the model has a
 * boundary. Small scope structs give back engine buffers, pass sets and drawing state on the many
 * early returns.
 */
#include "toolpaths/solidsupport/surface_kind0.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/util.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/op_path_output.h"
#include "toolpaths/solidsupport/pass_levels.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/section_crossings.h"
#include "toolpaths/solidsupport/stock_top.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/solidsupport/workpiece_stock.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

namespace {

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<uint8_t> kZigZagFlag{489};
constexpr OpInfoField<int32_t> kCutMethod{3336};
constexpr OpInfoField<int32_t> kLevelRule{3340};
constexpr OpInfoField<uint8_t> kSkipFlatFaces{3379};

constexpr int16_t kNoProcess = -5251;
constexpr int16_t kNoPartFace = -5255;
constexpr int16_t kNothingMade = -5265;
// 180 / pi turns 2.6e-7 radians into degrees, about 1.49e-5.
constexpr double kAngleTolDeg = 2.6e-7 * 180 / M_PI;

// Cutting motion: anything that moves but a rapid.
bool HasCuttingMotion(CPath& path) {
  for (int32_t i = 0; i < path.count(); ++i) {
    const int32_t t = path.type_at(i);
    // Markers fail the first test and rapids the others, so a path made of these alone gives false
    // and Run answers kNothingMade.
    if (IsPathMotionType(t) && t != kFeatRapid && t != kFeatRapidABC && t != kFeatRapidIJK) return true;
  }
  return false;
}

// The work buffers of the engine, freed on every way out once had.
struct CutBuffers {
  // Stays false until InitCutBuffers has returned 0, so a failed set-up is not followed by a free.
  bool held = false;
  int32_t Get() {
    const int32_t r = InitCutBuffers();
    held = r == 0;
    return r == 0 ? 0 : kSurfaceNoMemory;
  }
  ~CutBuffers() {
    if (held) FreeCutBuffers();
  }
};

// A pass set whose set-up waits for Init, because the reserve is the number of planned planes and
// is not known earlier. The open flag keeps the destructor away from a set that was never set up.
struct PathSet {
  VSPathSet set;
  bool open = false;
  void Init(int16_t tool, double tolerance, int32_t reserve) {
    InitVSPathSet(&set, tool, tolerance, reserve);
    open = true;
  }
  ~PathSet() {
    if (open) FreeVSPathSet(&set);
  }
};

// Restores the saved drawing state when the scope ends, so an error return cannot leave the window
// port switched.
struct PortDraw {
  bool saved = false;
  PortDraw() { BeginGeoWindowPortDraw(&saved, false); }
  ~PortDraw() { SetGeoOffscreen(saved); }
};

int16_t Run(const trOpInfo& info, int16_t process, int16_t& op) {
  op = 0;
  if (process == 0) return kNoProcess;
  const int32_t tool = GetProcessTool(process);
  const int16_t made = NewOpFromProcess(process, CProcGeoID{});
  // When no operation was made the run ends with 0 and op still 0, so a caller tells this case by
  // op and not by the code.
  if (made == 0) return 0;
  op = made;
  RefreshOpDisplay(op);

  SurfaceProgressScope progress(GetSurfaceProgressTitle(0));
  // A reference to the shared record and not a copy: what is filled in here is what code asking
  // for the current parameters sees.
  SurfaceParams& params = CurrentSurfaceParams();
  InitVSJob(params);
  if (const int16_t e = FillSurfaceParams(tool, info, params); e != 0) return e;

  SetClearanceZ(info.get(kClearanceLevel));
  SetRetractHeights(info.get(kRetractLevel), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);

  // Declared before the model, so it is destroyed after it. It stays empty when the cut is not
  // limited to the box or the process has a stock solid of its own.
  SolidBodyRef extra;
  if (params.limitToBox && !HasProcessStockSolid(process))
    extra = MakeLimitRunStockSolid(GetCurOpCSWP(), params.driveTolerance);

  SurfaceModel model;
  PushSurfaceProgress(0.05);
  BuildSurfaceModel(model, info.get(kSkipFlatFaces) != 0, params, extra ? &extra : nullptr);
  PopSurfaceProgress();
  if (model.partList.count == 0) return kNoPartFace;

  if (params.extendByBox) model.boxList.boxes.clear();
  if (const int16_t e = MakeBoundaryChains(model, info.get(kFloorZ), process); e != 0) return e;

  PortDraw draw;
  SetShowPasses(0);
  SetImmediateLinks(1);
  if ((params.limitToBox || params.extendByBox) && model.stockList.count > 0) SetStockFaceExtent(model);

  const int32_t outputMode = GetOpOutputMode(info, tool);
  // Pattern mode is tested first and wins: with a pattern and output mode 2, cutFlag is true and
  // outputFlag stays false. Without a pattern, a nonzero output mode sets both.
  bool cutFlag = false, outputFlag = false;
  if (IsSurfacePatternMode(info)) {
    cutFlag = true;
  } else if (outputMode != 0) {
    cutFlag = outputFlag = true;
  }
  progress.progress.title(CUtString(GetSurfaceProgressTitle(5)));
  TessellationSet tessel(model.partList.count);
  int16_t r = TessellatePartFaces(params, model, tessel, 0.4, cutFlag);
  if (r != 0) return r;

  OffsetSurfaceFaces(params, model, tessel);
  VSPlaneList offsets;
  PlanCutPlanes(params, model, offsets, tessel);
  CutBuffers buffers;
  if (const int32_t e = buffers.Get(); e != 0) return int16_t(e);

  PathSet stockCuts;
  stockCuts.Init(int16_t(tool), params.stockTolerance, int32_t(offsets.size()));
  CPath stockTop;
  bool haveStockTop = false;
  if (params.limitToBox && model.stockList.count > 0 && !model.HasBoundary()) {
    SetImmediateLinks(0);
    if (!stockTop.open(2, -1)) return kSurfaceNoMemory;
    if (const int32_t e = ComputeStockTopCuts(&stockCuts.set, offsets, stockTop, info, tool); e != 0)
      return int16_t(e);
    stockTop.translate({0, 0, -xAccuracy});
    haveStockTop = true;
  }

  const int16_t slot = int16_t(OpSlotPathIndex(0, GetOpDataIndex(op)));
  // The slot is emptied before the cutting starts, so a run that fails later leaves no former path
  // in it.
  DeleteStoredPath(0, slot);
  progress.progress.title(CUtString(GetSurfaceProgressTitle(1)));
  CPath passes;
  if (!passes.open_ex(2, -1, true, 1, outputFlag ? 0 : 1)) return kSurfaceNoMemory;
  if (outputFlag) PushSurfaceProgress(0.8);
  // Pops the 0.8 progress share on the error returns below. The normal way pops it by hand and
  // clears the flag.
  struct PopLater {
    bool on;
    ~PopLater() {
      if (on) PopSurfaceProgress();
    }
  } popLater{outputFlag};

  if (!model.HasBoundary()) {
    // Each step runs only while r is 0, so a stopped or failed cut writes no passes.
    PathSet cuts;
    cuts.Init(int16_t(tool), params.driveTolerance, int32_t(offsets.size()));
    r = RunCutPlanes(params, model, &cuts.set, tessel, offsets, outputFlag ? 1 : 0, cutFlag ? 1 : 0,
                     SurfaceStopRequested, PushSurfaceProgress, PopSurfaceProgress);
    if (r == 0 && params.mode == 9) r = int16_t(SplitAtTiltLimit(&cuts.set, params.patternAngle, params.patternFlag));
    if (r == 0) WritePasses(&cuts.set, passes, info, int16_t(tool), params.cornerRadius);
  } else {
    // u is the unit vector at right angles to the cut angle. A cut angle of 300 gives 390, brought
    // back to 30, so u is about (0.866, 0.5, 0).
    double a = params.cutAngle + 90;
    if (a > 360) a -= 360;
    a *= M_PI / 180;
    const TPt3d u{std::cos(a), std::sin(a), 0};
    const bool zigzag = info.get(kZigZagFlag) != 0;
    // Any reversal has to come before ChainSectionPasses, which reads the chains.
    if (!zigzag && GetOpInfoSetting(info, tool) == 0) ReverseChains(offsets, model.chainCount, model.chains);
    PassChainList scan;
    // Filled together with scan and read again through ctx.source, so it must live until
    // RunChainPasses has returned.
    CPath source;
    if (!source.open(2, -1)) return kSurfaceNoMemory;
    r = int16_t(ChainSectionPasses(model.chainCount, model.chains, {0, 0, 0}, u, offsets, scan, source, zigzag));
    if (r == 0) {
      ChainPassContext ctx;
      ctx.source = &source;
      ctx.output = &passes;
      ctx.useStartPoint = 1;
      ctx.limitToBox = params.limitToBox;
      r = RunChainPasses(scan, tessel, params, model, ctx, info, tool);
    }
  }
  if (r != 0) return r;

  CPath levels;
  if (!levels.open_ex(2, -1, true, 1, passes.type())) return kSurfaceNoMemory;
  AppendCToolMarker(levels, EndEntryCT);
  CPath* top = haveStockTop ? &stockTop : nullptr;
  int32_t e = 0;
  // A cut method outside 0 to 2, or method 1 with a level rule other than 0 or 1, adds nothing:
  // levels then keeps just the marker appended above.
  switch (info.get(kCutMethod)) {
    case 0: e = CutLevelsSlab(passes, top, levels, info, tool); break;
    case 1:
      if (info.get(kLevelRule) == 0) e = CutLevelsOffset(passes, top, levels, info, tool);
      else if (info.get(kLevelRule) == 1) e = CutLevelsBlend(passes, top, levels, info, tool);
      break;
    case 2: e = LinkPasses(passes, top, levels, info, tool, params.floorLevel); break;
    default: break;
  }
  passes.close();
  if (stockTop.is_open()) stockTop.close();
  if (e != 0) return int16_t(e);

  CPath stored;
  if (!stored.open_ex(0, slot, false, 1, 0)) return kSurfaceNoMemory;
  // The outer share has to end before the next one is pushed. Clearing the flag keeps the
  // destructor from popping twice.
  if (popLater.on) {
    PopSurfaceProgress();
    popLater.on = false;
  }
  if (outputMode >= 1 && outputMode <= 3) {
    PushSurfaceProgress(0.9);
    WriteOpPath(levels, stored, info, op);
    PopSurfaceProgress();
  } else {
    // The buffer lives only in this block, so it is gone before the stored path is examined and
    // closed.
    PathBuffer buffer(&stored, PathBufParams(0, 1, 1, PathTolerance(), kAngleTolDeg));
    for (int32_t i = 0; i < levels.count(); ++i) {
      CFeature f;
      levels.get(i, f);
      if (f.type == kFeatLineIJK) {
        CFeature plain;
        CFeature::strip_ijk(f, plain);
        f = plain;
      }
      buffer.add(f);
    }
  }
  levels.close();
  // The stored path is judged, not levels. With no cutting motion it is still closed and kept in
  // the slot; only the code differs.
  const int16_t result = HasCuttingMotion(stored) ? 0 : kNothingMade;
  stored.close();
  return result;
}

}  // namespace

int16_t RunSurfaceKind0(const trOpInfo& info, int16_t process, int16_t& op) { return Run(info, process, op); }
