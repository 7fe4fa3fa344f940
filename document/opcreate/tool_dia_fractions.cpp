/*
 * Converts between lengths and fractions of a mill tool's diameter, handing the value back
 * unchanged for other tools or where the radius is not positive, and finds the largest radius
 * among the mill tools of kinds 6 to 8.
 */
#include "document/opcreate/creation_state.h"

#include "document/op_services.h"
#include "geometry/plane_geom.h"

#include <algorithm>

namespace {

constexpr int32_t kMillTool = 0;

// The radius at height 0, or the cutting radius for a tool too thin there to measure by.
double DiaRadius(int32_t tool) {
  // With a unit tolerance of 0.001, a radius under 0.01 at height 0 gives way to GetMTlRad.
  const double r = GetMTlRadAtZero(tool);
  return r < 10.0 * UnitTolerance() ? GetMTlRad(tool) : r;
}

double ToFraction(int32_t tool, double length, double radius) {
  if (GetToolType(tool) != kMillTool || !(radius > 0)) return length;
  // A length of 5 at radius 10 gives 5 / 20 = 0.25.
  return length / (2.0 * radius);
}

}  // namespace

double LengthToToolDiaFraction(int32_t tool, double length) {
  if (GetToolType(tool) != kMillTool) return length;
  return ToFraction(tool, length, DiaRadius(tool));
}

double PercentOfToolCuttingDia(int32_t tool, double fraction) {
  if (GetToolType(tool) != kMillTool) return fraction;
  const double r = GetMTlRad(tool);
  return r > 0 ? 2.0 * r * fraction : fraction;
}

double LengthToToolCuttingDiaFraction(int32_t tool, double length) {
  if (GetToolType(tool) != kMillTool) return length;
  return ToFraction(tool, length, GetMTlRad(tool));
}

double GetLargestDrillRadius() {
  double largest = 0;
  for (int32_t tool = 1; tool <= 999; ++tool) {
    if (GetToolStatus(tool) == 0 || GetToolType(tool) != kMillTool) continue;
    const int32_t kind = GetToolKind(tool);
    if (kind >= 6 && kind <= 8) largest = std::max(largest, GetMTlRad(tool));
  }
  return largest;
}
