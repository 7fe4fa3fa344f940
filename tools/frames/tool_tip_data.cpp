#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"

// The tip of a lathe tool as the touch-off and preset points see it: the tip-radius centre lies
// one tip radius inside the edges, and where the two edges leave the tip on the same side of one
// axis the tool is touched off on the shape's far side along that axis as well. All vectors
// live in the tool-definition frame with the holder at its setup angle (space 1, state 1) and
// are turned from there into whatever frame a caller asks for.

namespace {

constexpr double kSignTol = 2.6e-5;
constexpr double kAxisTol = 2.6e-7;

bool IsLatheKind(const QVTools::QV_MarskTool* tool) { return QVTools::GetLatheTool(tool); }

// +1 when both point to the positive side (or one does and the other lies on the axis), -1 for
// the negative side, 0 when they disagree or both lie on it.
double CommonSign(double a, double b) {
  if ((a > kSignTol && b > -kSignTol) || (std::fabs(a) <= kSignTol && b > kSignTol)) return 1;
  if ((a < -kSignTol && b < kSignTol) || (std::fabs(a) <= kSignTol && b < -kSignTol)) return -1;
  return 0;
}

double Component(const TPt3d& v, int i) { return i == 0 ? v.x : v.y; }
void SetComponent(TPt3d& v, int i, double value) { (i == 0 ? v.x : v.y) = value; }

// The largest (or smallest) coordinate i over the path's elements; 0 when it has none.
double PathExtent(CPath& path, int i, bool largest) {
  CFeature f;
  CBox3d box;
  for (int32_t k = 0; k < path.count(); ++k) {
    if (!path.get(k, f)) continue;
    CBox3d b;
    if (f.bbox(b)) {
      box.min.x = std::fmin(box.min.x, b.min.x);
      box.min.y = std::fmin(box.min.y, b.min.y);
      box.max.x = std::fmax(box.max.x, b.max.x);
      box.max.y = std::fmax(box.max.y, b.max.y);
    }
  }
  if (box.min.x > box.max.x || box.min.y > box.max.y) return 0;
  return largest ? Component(box.max, i) : Component(box.min, i);
}

double ShapeExtentAlong(const QVTools::QV_LatheTool* tool, CPath& path, int i) {
  TPt3d x, y;
  ToolStdCutAxes(tool, x, y);
  trMatrix m;
  GetToolFrameMatrix(tool, MakeToolFrame(tool, kFrameStdOrient, 1, 0),
                     MakeToolFrame(tool, kFrameToolDef, 1, 1), m);
  TransformNorm(x, m);
  TransformNorm(y, m);
  const TPt3d& axis = std::fabs(Component(x, i)) > kAxisTol ? x : y;
  return PathExtent(path, i, Component(axis, i) > kAxisTol);
}

// The touch-off (or, with preset set, the preset) vector of the tip data.
TPt3d ChosenTipVector(const QVTools::QV_LatheTool* tool, const ToolTipData& tip, bool preset) {
  const bool second = tip.kind == 2 && (tool->UseStandardTouchOff() != preset);
  return second ? tip.second : tip.first;
}

bool EdgeDirections(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t state, CPath& path,
                    TPt3d& e1, TPt3d& e2) {
  return GetToolProfileInFrame(path, tool, kind, state) &&
         GetLTlTipEdges(path, tool, kind, state, true, e1, e2);
}

}  // namespace

void ToolStdCutAxes(const QVTools::QV_LatheTool* tool, TPt3d& x, TPt3d& y) {
  x = {1, 0, 0};
  y = {0, 1, 0};
  if (!tool) return;
  const int32_t type = tool->GetType();
  const bool standardHolder = !((type >= 210 && type <= 212) || (type >= 215 && type <= 217));
  if (standardHolder) {
    int32_t dir = tool->GetHolderDataCutDir();
    if (tool->GetHolderType() == 4) dir = GetLTlOrientCode(tool->GetCell()) < 4 ? 1 : 2;
    if (dir == 1) {
      x = {0, -1, 0};
      y = {1, 0, 0};
    } else if (dir == 2) {
      x = {-1, 0, 0};
    }
    return;
  }
  const double a = tool->GetInsertAngle() * M_PI / 180;
  x = {-std::cos(a), -std::sin(a), 0};
  y = {-std::sin(a), std::cos(a), 0};
  if (type == 212 && tool->GetInsertAngle() < 45) y = -y;
}

ToolTipData ComputeToolTipData(const QVTools::QV_MarskTool* tool) {
  ToolTipData tip;
  const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  if (!l || l->GetType() == 217 || !IsDimensionedTool(tool)) return tip;
  CPath path;
  TPt3d e1, e2;
  if (!EdgeDirections(tool, kFrameToolDef, 1, path, e1, e2)) {
    path.close();
    return tip;
  }
  const TPt3d first = -e1;
  // Holders that cut with the chord between the edges touch off along it.
  if (HolderTipFlag(tool)) {
    TPt3d marked;
    if (GetLTlReferenceDirection(path, tool, true, marked)) e2 = marked;
  }
  const TPt3d s{CommonSign(first.x, e2.x), CommonSign(first.y, e2.y), 0};
  tip.first = s * -l->GetTipRad(true);
  tip.second = tip.first;
  const bool xZero = s.x == 0, yZero = s.y == 0;
  if (xZero != yZero) {
    const int i = xZero ? 0 : 1;
    SetComponent(tip.second, i, ShapeExtentAlong(l, path, i));
    tip.kind = 2;
  }
  path.close();
  return tip;
}

TPt3d TransformToolVec(TPt3d v, const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                       int32_t state) {
  if (!tool) return v;
  trMatrix m;
  GetToolFrameMatrix(tool, MakeToolFrame(tool, kFrameToolDef, 1, 1),
                     MakeToolFrame(tool, kind, space, state), m);
  return TransformNorm(v, m);
}

bool HasToolTouchOffPoints(const QVTools::QV_LatheTool* tool) {
  return tool && GetToolTipData(tool).kind > 1;
}

bool GetToolTouchOffVec(const QVTools::QV_LatheTool* tool, int32_t kind, int32_t space,
                        int32_t state, TPt3d* out) {
  if (!tool) return false;
  const ToolTipData tip = GetToolTipData(tool);
  if (tip.kind < 2) return false;
  if (out) *out = TransformToolVec(ChosenTipVector(tool, tip, false), tool, kind, space, state);
  return true;
}

TPt3d GetToolPresetVec(const QVTools::QV_LatheTool* tool, int32_t kind, int32_t space,
                       int32_t state) {
  if (!tool) return TPt3d{};
  const ToolTipData tip = GetToolTipData(tool);
  return TransformToolVec(ChosenTipVector(tool, tip, true), tool, kind, space, state);
}

TPt3d GetTipCenterToPresetInCS(const QVTools::QV_MarskTool* tool, int32_t cs) {
  const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  if (!l) return TPt3d{};
  TPt3d v = GetToolPresetVec(l, kFrameToolDef, 0, 3);
  const double tol = xAccuracy;
  if (std::fabs(v.x) <= tol && std::fabs(v.y) <= tol && std::fabs(v.z) <= tol) return v;
  trMatrix toPlane;
  GetToolDefToCuttingPlane(tool, GetCSWorkpiece(int16_t(cs)), toPlane);
  TransformNorm(v, toPlane);
  return TransformNorm(v, *GetCSInvMatrix(int16_t(cs)));
}

int32_t qv_GetToolTipCenterToPresetVec(int32_t tool, int32_t wp, double out[3]) {
  if (!IsPlacedToolNumber(tool) || !WPExists(wp)) return -1;
  const TPt3d v = GetTipCenterToPresetInCS(QVTools::GetTool(tool), WPStdCS(wp, kStdXY));
  if (out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  }
  return 0;
}

bool GetToolEdgeAngles(const QVTools::QV_MarskTool* tool, double& a1, double& a2) {
  a1 = a2 = 0;
  if (!IsLatheKind(tool) || !IsDimensionedTool(tool)) return false;
  CPath path;
  TPt3d e1, e2;
  const bool ok = EdgeDirections(tool, kFrameStdOrient, 0, path, e1, e2);
  path.close();
  if (!ok) return false;
  // Both edges as they run away from the tip (the first edge of a shape runs into it), signed
  // angles: a first edge below the X axis counts as negative.
  a1 = VecAngleDeg(-e1, 1);
  a2 = VecAngleDeg(e2, 1);
  const double t = kSignTol * 180 / M_PI;
  if (a2 < a1 - t) a2 += 360;
  if (a2 < a1 + t) a2 = a1 + 90;
  return true;
}

TPt3d GetTipRadiusShift(const QVTools::QV_LatheTool* tool) {
  if (!tool) return TPt3d{};
  const double g = tool->GetHolderDataGageTipRad(true), r = tool->GetTipRad(true);
  double a1 = 0, a2 = 0;
  if (std::fabs(r - g) <= xAccuracy || !GetToolEdgeAngles(tool, a1, a2)) return TPt3d{};
  const double h = (a2 - a1) / 2 * M_PI / 180, m = (a1 + a2) / 2 * M_PI / 180;
  const double sh = std::sin(h);
  if (std::fabs(sh) <= 1e-15) return TPt3d{};
  const double k = (r - g) / sh;
  return TPt3d{k * std::cos(m), k * std::sin(m), 0};
}

double ComputeLatheToolLengthOffset(const QVTools::QV_LatheTool* tool) {
  if (!tool) return 0;
  const int32_t holder = tool->GetHolderType();
  if (holder == 4 || !(holder < 2 || tool->GetHolderDataAllowToolBlock())) return 0;
  double x = tool->GetHolderDataFDim(true);
  if (tool->GetHolderDataDimType() != 1 && tool->GetITNonStdAttachment()) {
    x -= tool->GetHolderDataShankSize(true);
  }
  if (tool->GetType() != 213) {
    double a1 = 0, a2 = 0;
    if (!GetToolEdgeAngles(tool, a1, a2)) return x;
    const double g = tool->GetHolderDataGageTipRad(true), r = tool->GetTipRad(true);
    if (a1 > -kSignTol * 180 / M_PI) x -= g;
    if (std::fabs(r - g) > xAccuracy) x -= GetTipRadiusShift(tool).y;
  } else if (tool->GetHolderDataCutDir() == 1) {
    CPath path;
    if (GetToolProfileInFrame(path, tool, kFrameStdOrient, 0) && path.count() > 0) {
      x += PathExtent(path, 1, false);
    }
    path.close();
  }
  return x - GetToolPresetVec(tool, kFrameStdOrient, 0, 0).x;
}
