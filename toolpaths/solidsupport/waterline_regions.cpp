/*
 * Runs the cutter over a model's faces along two crossed families of scan lines and hands both cut
 * sets to LevelRegionsFromScans, which links them into regions. SurfaceParams carries the state
 * from step to step: FillWaterlineParams sets spacing, tolerances, allowances and box, and the
 * runs change its cut angle or box for one family or segment and then put them back. The
 * whole-model run cuts complete planes, the boundary run only the segments between crossings of
 * the boundary chains. Both hold the cut buffers while they cut and stop at the first family that
 * fails.
 */
#include "toolpaths/solidsupport/waterline_regions.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "geometry/coord_systems.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "services/surface_warning.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/section_crossings.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/waterline_loops.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"

// The root has a real value only while t does not exceed 2 r, hence the other branch. With r = 5
// and t = 0.1 the half chord is sqrt(1 - 0.01) = 0.995 and the spacing 1.99; with r = 0 the same
// tolerance still gives 0.2.
double WaterlineSpacing(double r, double t) {
  const double s = t < 2 * r ? std::sqrt(2 * r * t - t * t) : t;
  return 2 * s;
}

int16_t FillWaterlineParams(int32_t tool, const trOpInfo& info, SurfaceParams& params, int32_t mode) {
  // The work is done on a copy, and the run-wide setters come after the only error return, so a
  // tool that is refused changes neither the caller's record nor those settings.
  SurfaceParams p = params;
  if (const int16_t e = ToolShapeFromTool(tool, p); e != 0) return e;
  if (info.machineType() == 0 && info.kind() == 1) {
    const double wall = info.get(OpInfoWaterline::kWallAllowance);
    if (wall > 0) {
      if (p.toolShape == 0) p.toolShape = 1;
      p.toolRadius += wall;
    }
  }
  const double t = GetOpInfoTolerance(info);
  p.spacingByRule = 0;
  // Must follow the wall allowance, since the spacing comes from the widened radius: 5 + 1 at a
  // tolerance of 0.1 gives 2.18 instead of 1.99.
  p.passSpacing = WaterlineSpacing(p.toolRadius, t);
  p.driveTolerance = t;
  p.bandSteps = 0;
  p.cutAngle = 0;
  p.stockTolerance = GetOpInfoStockTol(info);
  p.fixtureTolerance = GetOpInfoFixtureTol(info);
  p.checkTolerance = GetOpInfoCheckTol(info);
  p.driveAllowance = SolidDriveAllowance(info);
  p.fixtureAllowance = info.GetKindParamA();
  p.checkAllowance = GetOpInfoCheckStock(info);
  CBox3d box;
  // Without a stock box the four limits become 0; the caller's earlier box is not kept.
  if (!GetWPStockBox(GetCurOpCSWP(), int16_t(GetCurOpCS()), box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  p.boxMaxX = box.max.x, p.boxMaxY = box.max.y;
  p.boxMinX = box.min.x, p.boxMinY = box.min.y;
  p.mode = mode;
  p.floorLevel = info.get(OpInfoMill::kBottomZ) - t;
  p.limitToBox = info.get(OpInfoWaterline::kLimitToBox);
  p.extendByBox = 0;
  p.patternAngle = 0;
  p.patternFlag = 0;
  params = p;
  SetPathTolerance(t);
  SetGapTolerance(t);
  SetSurfaceMode(mode);
  SetClearanceZ(info.get(OpInfoWaterline::kClearanceZ));
  SetRetractHeights(info.get(OpInfoWaterline::kRetractHeight), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);
  SetLevelLiftToTolerance(info);
  return 0;
}

double AllowanceReach(const trOpInfo& info, const SurfaceParams& params) {
  // With sums of 3 and 4 and a tool radius of 1.5 the reach is 2.5; sums up to the radius give 0.
  const double primary = info.GetStockA() + info.GetStockB() + info.GetStockC();
  const double alternate = info.GetAltStockA() + info.GetAltStockB() + info.GetAltStockC();
  return std::max(std::max(primary, alternate) - params.toolRadius, 0.0);
}

void GrowFaceBoxesByAllowance(const trOpInfo& info, const SurfaceParams& params, BoxList& boxes) {
  if (params.mode != 4 || boxes.IsEmpty()) return;
  double r = AllowanceReach(info, params);
  // Adding the radius back makes the growth the larger of allowance sum and radius: a sum of 4
  // with radius 1.5 gives 2.5 + 1.5 = 4, a sum of 1 gives 0 + 1.5.
  if (params.extendByBox == 0) r += params.toolRadius;
  boxes.InflateXY(r);
}

void SetParamsBoxToModel(const SurfaceModel& model, SurfaceParams& params, int32_t listKind) {
  const FaceEntryList& list = listKind == 3 ? model.stockList : listKind == 5 ? model.fixtureList : model.partList;
  double maxX = -3.4e38, maxY = -3.4e38, minX = 3.4e38, minY = 3.4e38;
  for (int32_t i = 0; i < list.count; ++i) {
    maxX = std::max(maxX, list[i].maxX), maxY = std::max(maxY, list[i].maxY);
    minX = std::min(minX, list[i].minX), minY = std::min(minY, list[i].minY);
  }
  // Width and height are taken before any side moves, so the growth is the same on both sides: X
  // from 0 to 100 becomes -100 to 200.
  const double w = maxX - minX, h = maxY - minY;
  params.boxMinX = minX - w, params.boxMaxX = maxX + w;
  params.boxMinY = minY - h, params.boxMaxY = maxY + h;
}

bool ModelHasCheckFaces(const SurfaceModel& model) {
  for (int32_t i = 0; i < model.partList.count; ++i)
    if (model.partList[i].faceClass == kFaceClassCheck) return true;
  return false;
}

void InvertRegionSet(CRgnContainer& regions) {
  for (auto& r : regions.regions) r->invert(nullptr, 0);
}

namespace {

// Ties a cut set's release to its scope, so that the early returns of the runs below free it too.
struct CutSetHolder {
  VSPathSet set;
  CutSetHolder(int16_t tool, double tolerance, int32_t reserve) { InitVSPathSet(&set, tool, tolerance, reserve); }
  ~CutSetHolder() { FreeVSPathSet(&set); }
};

// Frees the cut buffers on early returns, but only while held is set; whoever frees them by hand
// must clear it.
struct WorkBuffers {
  bool held = false;
  ~WorkBuffers() {
    if (held) FreeCutBuffers();
  }
};

// The planes are planned afresh from the params as they stand, so the caller sets the cut angle
// before the call.
int16_t CutFamily(SurfaceParams& params, const SurfaceModel& model, TessellationSet& tessel, VSPathSet& set) {
  VSPlaneList offsets;
  PlanCutPlanes(params, model, offsets, tessel);
  return RunCutPlanes(params, model, &set, tessel, offsets, 0, 0, SurfaceStopRequested, PushSurfaceProgress,
                      PopSurfaceProgress);
}

}  // namespace

int16_t WaterlineRegionsOfModel(CRgnContainer& regions, SurfaceParams& params, const SurfaceModel& model,
                                const ZLevelList& levels, bool extend, bool reverse, int32_t type,
                                TessellationSet& tessel, int32_t tool, double tolerance) {
  params.extendByBox = extend ? 1 : 0;
  // The faces are offset once for both families; only the cut angle changes between them.
  OffsetSurfaceFaces(params, model, tessel);
  WorkBuffers buffers;
  if (InitCutBuffers() != 0) return kWaterlineNoMemory;
  buffers.held = true;
  const double angle = params.cutAngle;
  CutSetHolder first(int16_t(tool), tolerance, model.partList.count);
  PushSurfaceProgress(0.3);
  int16_t r = CutFamily(params, model, tessel, first.set);
  // Popped before the status is tested, so a failed family leaves no progress range pushed.
  PopSurfaceProgress();
  if (r != 0) return r;
  InsetEndScanLines(first.set, params.passSpacing, 0);
  params.cutAngle = angle + 90;
  CutSetHolder second(int16_t(tool), tolerance, model.partList.count);
  PushSurfaceProgress(0.3);
  r = CutFamily(params, model, tessel, second.set);
  PopSurfaceProgress();
  // Restored ahead of the test as well: the caller gets its own cut angle back even when the
  // second family fails.
  params.cutAngle = angle;
  if (r != 0) return r;
  InsetEndScanLines(second.set, params.passSpacing, 1);
  // Linking the loops works on the two cut sets alone, so the buffers are given back first.
  FreeCutBuffers();
  buffers.held = false;
  ClearSurfaceWarning();
  return LevelRegionsFromScans(first.set, second.set, levels, params.cornerRadius, type, extend, reverse, regions);
}

int16_t ScanCutsInBoundary(SurfaceParams& params, const SurfaceModel& model, TessellationSet& tessel, VSPathSet& cuts,
                           const std::vector<double>& offsets) {
  // The lines are stacked along the direction square to the cut angle: angle 0 gives u = (0, 1),
  // so the lines run along X at different Y.
  double a = params.cutAngle + 90;
  if (a > 360) a -= 360;
  a *= M_PI / 180;
  const TPt3d u{std::cos(a), std::sin(a), 0};
  PassChainList lists;
  // Crossings that could not be kept end the scan: cutting from part of them would lose lines.
  if (const int32_t e = ChainSectionPoints(model.chainCount, model.chains, TPt3d{0, 0, 0}, u, offsets, lists); e != 0)
    return int16_t(e);
  // Each list lies on one line: its points are made to share the line's coordinate exactly.
  const bool alongX = params.cutAngle <= 45;
  for (int32_t l = 0; l < lists.count; ++l)
    for (int32_t i = 1; i < lists[l].count; ++i) {
      // The cosine of 90 degrees is not exactly 0 in floating point, so points of one line can
      // differ in the last digits. At cut angle 0 they all take the first point's Y, at 90 its X.
      if (alongX) lists[l][i].y = lists[l][0].y;
      else lists[l][i].x = lists[l][0].x;
    }
  std::vector<ScanSegment> segments;
  PairSectionPoints(lists, segments);
  // The loop shrinks the params box to one segment after another; the whole record is put back
  // after the last.
  const SurfaceParams saved = params;
  int16_t status = 0;
  PushSurfaceProgress(1);
  for (const ScanSegment& s : segments) {
    params.boxMinX = std::min(s.start.x, s.end.x), params.boxMaxX = std::max(s.start.x, s.end.x);
    params.boxMinY = std::min(s.start.y, s.end.y), params.boxMaxY = std::max(s.start.y, s.end.y);
    // A segment along X has no height once its points share one Y, so the box is opened by 1e-10
    // on either side of it.
    if (params.boxMaxY - params.boxMinY < 1e-10) params.boxMinY -= 1e-10, params.boxMaxY += 1e-10;
    status = RunSinglePlane(params, model, &cuts, tessel, nullptr, s.end, 0, 0, SurfaceStopRequested,
                            PushSurfaceProgress, PopSurfaceProgress, false, false);
  }
  PopSurfaceProgress();
  params = saved;
  return status;
}

int16_t WaterlineRegionsInBoundary(CRgnContainer& regions, SurfaceParams& params, const SurfaceModel& model,
                                   const ZLevelList& levels, bool reverse, TessellationSet& tessel, int32_t tool) {
  WorkBuffers buffers;
  buffers.held = InitCutBuffers() == 0;
  const double angle = params.cutAngle;
  int16_t r = 0;
  CutSetHolder first(int16_t(tool), params.driveTolerance, model.partList.count);
  CutSetHolder second(int16_t(tool), params.driveTolerance, model.partList.count);
  for (int32_t family = 0; family < 2 && r == 0; ++family) {
    // The angles are fixed at 0 and 90 whatever the params hold, because InsetEndScanLines and the
    // loop walk expect lines of constant Y first and of constant X second.
    params.cutAngle = family == 0 ? 0 : 90;
    OffsetSurfaceFaces(params, model, tessel);
    VSPlaneList offsets;
    PlanCutPlanes(params, model, offsets, tessel);
    VSPathSet& set = family == 0 ? first.set : second.set;
    r = ScanCutsInBoundary(params, model, tessel, set, offsets);
    if (r == 0) InsetEndScanLines(set, params.passSpacing, family);
  }
  params.cutAngle = angle;
  if (buffers.held) FreeCutBuffers();
  buffers.held = false;
  if (r != 0) return r;
  // Type 2 without extend takes only the drive elements, so every part of a line off the drive
  // faces stands as wall.
  return LevelRegionsFromScans(first.set, second.set, levels, params.cornerRadius, 2, false, reverse, regions);
}
