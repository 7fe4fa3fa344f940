/*
 * Tests candidate sizes against a comparison rule and an optional bound, and rounds a size to a
 * step under the same rule numbers.
 */
#include "tools/part/hole_tool_sizes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSame = 0.00005;
constexpr int kNoRounding = 5;
constexpr int kNoConstraint = 6;
}  // namespace

bool SizeSatisfies(double c, int rule, double v) {
  switch (rule) {
    case 0: return std::fabs(c - v) <= kSame;
    case 1: return c < v;
    case 2: return c <= v;
    case 3: return c > v;
    case 4: return c >= v;
    default: return false;
  }
}

bool TableMatches(double c, int rule, double v, int boundRule, double bound) {
  if (rule == kNoConstraint || rule == kNoRounding || v < 0) return false;
  if (!SizeSatisfies(c, rule, v)) return false;
  return boundRule == kNoConstraint || bound < 0 || SizeSatisfies(c, boundRule, bound);
}

double RoundToStep(double step, int rule, double v, int boundRule, double bound) {
  // These cases return v before the bound is looked at; rule 5 skips only the rounding and is
  // still held to the bound.
  if (rule == kNoConstraint || v < 0 || rule == 0) return v;
  double r = v;
  if (rule < kNoRounding && step > 0) {
    const double n = std::trunc(v / step);
    const bool onMultiple = std::fabs(n * step - v) <= kSame;
    switch (rule) {
      case 1: r = onMultiple ? n * step - step : n * step; break;
      case 2: r = onMultiple ? v : n * step; break;
      case 3: r = n * step + step; break;
      case 4: r = onMultiple ? v : n * step + step; break;
      default: break;
    }
  }
  if (boundRule == kNoConstraint || bound < 0 || SizeSatisfies(r, boundRule, bound)) return r;
  // With step 0.5, v 1.3 and rule 4, r is 1.5; a bound of 1.4 under rule 2 rejects it, giving 1.3
  // + 0.1 / 2 = 1.35.
  return std::min(v, bound) + std::fabs(v - bound) / 2.0;
}
