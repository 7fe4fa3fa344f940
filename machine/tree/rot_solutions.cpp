// Rotary axis solutions for a tool direction.
#include "machine/tree/rot_solutions.h"

#include <cmath>

bool FitAngleToRange(double min, double max, double tol, bool wrap, double& a) {
  if (a >= min - tol && a <= max + tol) return true;
  if (!wrap) return false;
  double f = (a - min) / 360.0;
  const double e = (max - min) / 360.0;
  f = e >= 2 * f ? f - std::floor(f) : f + std::floor(e - f);
  const double g = min + 360.0 * f;
  if (g >= min - tol && g <= max + tol) {
    a = g;
    return true;
  }
  return false;
}
