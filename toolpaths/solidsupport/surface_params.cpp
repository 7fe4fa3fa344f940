/*
 * Turns a mill tool and a process record into the parameter record of a surfacing run. The cutter
 * shape is settled first, since its radius enters the box margin and a refused tool ends the fill;
 * tolerances, allowances, machining box and mode follow. The result is built in a local copy and
 * stored at the end, together with the run-wide tolerances and engine mode. Face classes later
 * look up their tolerance in the finished record.
 */
#include "toolpaths/solidsupport/surface_params.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"

namespace {

constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<int32_t> kStepoverMode{461};
constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<double> kCutAngle{481};
constexpr OpInfoField<int32_t> kCutMethod{3336};
constexpr OpInfoField<int32_t> kCutPattern{3344};
constexpr OpInfoField<int32_t> kPatternDirection{3348};
constexpr OpInfoField<double> kPatternAngle{3352};
constexpr OpInfoField<uint8_t> kLimitToBox{3372};
constexpr OpInfoField<uint8_t> kExtendByBox{3373};
constexpr OpInfoField<int32_t> kExtendMode{3374};

constexpr double kLeastTolerance = 0.0001;

}  // namespace

int16_t ToolShapeFromTool(int32_t tool, SurfaceParams& p) {
  // The range test comes first, so the tool queries are not made with a number below 1.
  if (tool < 1 || GetToolType(tool) != 0) return kSurfaceNoMillTool;
  const int32_t type = GetMTlType(tool);
  if (type < 0 || type > 19) return 0;
  const double radius = GetMTlRad(tool);
  switch (type) {
    case 2:  // ball
      p.toolShape = 0;
      p.toolRadius = p.cornerRadius = radius;
      return 0;
    // These types get shape 2 and corner 0 without asking the tool for a corner radius.
    case 6: case 7: case 8: case 10: case 11: case 15: case 17: case 18: case 19:
      p.toolShape = 2;
      p.toolRadius = radius;
      p.cornerRadius = 0;
      return 0;
    default:
      break;
  }
  const double corner = GetMTlCornerRad(tool);
  p.toolRadius = radius;
  p.cornerRadius = corner;
  // With radius 5, corner 0 gives shape 2, corner 1 gives shape 1 and corner 5 gives shape 0. A
  // corner larger than the radius also ends as shape 0, cut back to the radius.
  if (corner <= xAccuracy) {
    p.toolShape = 2;
  } else if (radius - corner < xAccuracy) {
    p.toolShape = 0;
    p.cornerRadius = radius;
  } else {
    p.toolShape = 1;
  }
  return 0;
}

void ResetSurfaceParams(SurfaceParams& params) {
  params = SurfaceParams{};
  params.toolShape = 3;
  params.mode = 0;
  params.limitToBox = 1;
}

int16_t FillSurfaceParams(int32_t tool, const trOpInfo& info, SurfaceParams& params) {
  // Fields not assigned below keep the caller's values.
  SurfaceParams p = params;
  if (const int16_t e = ToolShapeFromTool(tool, p); e != 0) return e;
  p.spacingByRule = info.get(kStepoverMode) == 1 ? 1 : 0;
  p.passSpacing = std::fabs(info.get(kStepover));
  p.bandSteps = 0;
  p.cutAngle = NormAngle360(info.get(kCutAngle));
  // A tolerance of 0 in the record becomes 0.0001 here, as for the three classes below.
  p.driveTolerance = std::max(GetOpInfoTolerance(info), kLeastTolerance);
  p.stockTolerance = std::max(GetOpInfoStockTol(info), kLeastTolerance);
  p.fixtureTolerance = std::max(GetOpInfoFixtureTol(info), kLeastTolerance);
  p.checkTolerance = std::max(GetOpInfoCheckTol(info), kLeastTolerance);
  p.driveAllowance = info.get(kDriveAllowance);
  // Fixture and check faces keep at least the drive allowance: drive 0.5 with check 0.2 gives 0.5
  // for both.
  p.fixtureAllowance = std::max(info.GetKindParamA(), p.driveAllowance);
  p.checkAllowance = std::max(GetOpInfoCheckStock(info), p.driveAllowance);
  // Floor -10, allowance 0.5 and tolerance 0.01 give -9.51.
  p.floorLevel = p.driveAllowance + info.get(kFloorZ) - p.driveTolerance;

  const int16_t cs = int16_t(GetCurOpCS());
  CBox3d box;
  // Without a stock box the machining box is the origin, grown by the extend margin alone.
  if (!GetWPStockBox(GetCurOpCSWP(), cs, box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  const uint8_t limit = info.get(kLimitToBox), extend = info.get(kExtendByBox);
  double margin = 0;
  // Extending takes precedence over the limit switch, and in an extend mode other than 1 the
  // margin stays 0. With neither switch on, a 100 by 60 stock gets a margin of 200 on each side,
  // so the box becomes 500 by 460.
  if (extend) {
    if (info.get(kExtendMode) == 1)
      margin = std::max(p.driveAllowance, p.fixtureAllowance) + p.toolRadius + p.stockTolerance;
  } else if (!limit) {
    margin = 2 * std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  }
  p.boxMaxX = box.max.x + margin;
  p.boxMaxY = box.max.y + margin;
  p.boxMinX = box.min.x - margin;
  p.boxMinY = box.min.y - margin;

  // Both settings must match for mode 9; otherwise the mode is 3 and the pattern angle and flag
  // are 0.
  const bool pattern = info.get(kCutMethod) == 2 && info.get(kCutPattern) == 1;
  p.mode = pattern ? 9 : 3;
  p.limitToBox = limit;
  p.extendByBox = extend;
  p.patternAngle = pattern ? info.get(kPatternAngle) * rad_con : 0;
  p.patternFlag = pattern && info.get(kPatternDirection) == 0 ? 1 : 0;

  params = p;
  // Both setters are handed the record's tolerance without the lower limit applied to
  // driveTolerance.
  SetPathTolerance(GetOpInfoTolerance(info));
  SetGapTolerance(GetOpInfoTolerance(info));
  SetSurfaceMode(p.mode);
  return 0;
}

double ToleranceOfFaceClass(int32_t faceClass, const SurfaceParams& p) {
  switch (faceClass) {
    case kFaceClassDrive: return p.driveTolerance;
    case kFaceClassCheck: return p.checkTolerance;
    case kFaceClassStock: return p.stockTolerance;
    case kFaceClassFixture: return p.fixtureTolerance;
    default: return 0;
  }
}
