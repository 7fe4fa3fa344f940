#include "toolpaths/cusp/cusp_height.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kSmallAngle = 0.0001;   // degrees, and lengths
constexpr double kSmallRadius = 0.00005;  // corner radii and heights

// The cusp of a ball or bull corner whose radius spans the stepover. With a radius at or below
// half the stepover the root has no real value: the corner's whole radius stands as the cusp.
double RoundCornerCusp(double s, double r) {
  const double under = r * r - s * s / 4.0;
  return r - (under > 0 ? std::sqrt(under) : 0.0);
}

trLineGeo LineFrom(double px, double py, double dirDeg) {
  constexpr double kAlong = 5.0;
  trLineGeo line{};
  line.start = {px, py, 0};
  line.end = {px + kAlong * std::cos(dirDeg * kDegToRad), py + kAlong * std::sin(dirDeg * kDegToRad),
              0};
  return line;
}
}  // namespace

double CuspHeightForCornerRadius(double s, double r, double theta) {
  if (r > s / 2.0) return RoundCornerCusp(s, r);
  if (theta <= kSmallAngle || s <= kSmallAngle) return 0.0;
  if (r < kSmallRadius) return s * std::sin(theta * kDegToRad) * std::cos(theta * kDegToRad);
  // The two walls, each tangent to its pass's corner circle, meet at the cusp's tip.
  const double a1 = -theta * kDegToRad, a2 = (270.0 - theta) * kDegToRad;
  const trLineGeo first = LineFrom(r * std::cos(a1), r + r * std::sin(a1), 90.0 - theta);
  const trLineGeo second = LineFrom(s + r * std::cos(a2), r + r * std::sin(a2), 180.0 - theta);
  TPt3d meet{};
  if (LineLineIntersectPt(first, second, 0.0, meet) && meet.y >= kSmallRadius) return meet.y;
  return RoundCornerCusp(s, r);
}

double StepoverForCornerRadius(double h, double r, double theta) {
  if (h < 2.0 * r) return 2.0 * std::sqrt(std::fabs((2.0 * r - h) * h));
  if (theta <= kSmallAngle || h <= kSmallAngle) return 0.0;
  // sin·cos vanishes at a vertical wall, and beyond it the angle means nothing.
  if (theta >= 90.0 - kSmallAngle) return 0.0;
  double g = 0, c = 0;
  if (r > kSmallRadius) {
    g = r / std::tan((180.0 - theta) / 2.0 * kDegToRad);
    c = r / std::tan((90.0 + theta) / 2.0 * kDegToRad);
  }
  const double k = h / (std::sin(theta * kDegToRad) * std::cos(theta * kDegToRad));
  return g + k + c;
}

double CuspHeightFromStepover(double stepover, int32_t tool, double wallAngle) {
  return CuspHeightForCornerRadius(stepover, GetMTlCornerRad(tool), wallAngle);
}

double StepoverFromCuspHeight(double cuspHeight, int32_t tool, double wallAngle) {
  return StepoverForCornerRadius(cuspHeight, GetMTlCornerRad(tool), wallAngle);
}

bool HasFlaggedMillProcess() {
  constexpr OpInfoField<int32_t> kPocketField{3213};
  constexpr OpInfoField<int32_t> kFlag{3238};
  for (int16_t p = 1; p <= 99; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    trOpInfo info{};
    GetProcessOpInfo(&info, p);
    if (info.machineType() != 0) continue;
    const int32_t kind = info.kind();
    const bool cut = kind == 1 || (kind == 2 && info.get(kPocketField) != 2);
    if (cut && info.get(kFlag) == 1) return true;
  }
  return false;
}
