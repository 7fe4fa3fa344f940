/*
 * Reads a tool's values into a plain record, then applies one rule to that record, so the rule
 * needs no tool lookup and also works on values from elsewhere. The tip's length is a separate
 * step on the radius and half angle this yields.
 */
#include "toolpaths/holes/hole_tool_tip.h"

#include <algorithm>
#include <cmath>

#include "document/op_services.h"
#include "tools/keys/tool_info.h"

namespace {
constexpr int32_t kCentreDrillKind = 7;
constexpr double kSameRadius = 5e-5;
constexpr double kPi = 3.14159265358979323846;

// A 118 degree point gives 59. An angle of 0 or 180 gives 90, a flat end, whose tangent is so
// large that ToolTipLength comes out at practically 0.
double HalfOf(double angle) { return (angle < 0.001 || angle > 179.999) ? 90.0 : angle / 2.0; }
}  // namespace

bool HoleToolTipFromValues(const HoleToolValues& v, double* radius, double* halfAngle) {
  const bool centre = v.millKind == kCentreDrillKind;
  const double r = centre ? v.shankRadius : v.radius;
  const double reference = centre ? v.radius : v.tipRadius;
  if (radius) *radius = r;
  if (halfAngle) *halfAngle = HalfOf(centre ? v.draftAngle : v.tipAngle);
  return std::fabs(r - reference) > kSameRadius;
}

bool HoleToolTipRadiusAngle(int32_t tool, double* radius, double* halfAngle) {
  if (radius) *radius = 0;
  if (halfAngle) *halfAngle = 90.0;
  if (tool <= 0 || GetToolType(tool) != 0) return false;
  HoleToolValues v;
  v.millKind = GetMTlType(tool);
  v.radius = GetMTlRad(tool);
  v.tipRadius = GetMTlTipRad(tool);
  v.tipAngle = GetMTlTipAngle(tool);
  v.shankRadius = GetMTlShankRad(tool);
  v.draftAngle = GetMTlDraftAngle(tool);
  return HoleToolTipFromValues(v, radius, halfAngle);
}

double ToolTipLength(double holeDiameter, double toolRadius, double halfAngleDeg) {
  return std::min(toolRadius, holeDiameter / 2.0) / std::tan(halfAngleDeg * kPi / 180.0);
}
