/*
 * Converts between the depth a mill tool cuts and the width it leaves, for a 45-degree chamfer and
 * for a wall at a given angle. The tool's corner radius decides the formula: a sharp tool, the
 * corner arc alone, or the arc with the straight part above it. The chamfer pair reports problems
 * as statuses, which ShowToolWidthError turns into text; the option pair answers 0 instead.
 */
#include "ui/framework/tool_widths.h"

#include <cmath>
#include <string>

#include "document/op_services.h"
#include "platform/resources.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

namespace {

constexpr double kSqrt2 = 1.414213562373095;
constexpr double kHalfSqrt2 = 0.7071067811865475;
constexpr double kTiny = 1e-6;
constexpr int16_t kToolWidthStrings = 138;

// The mill tool of a tool number, or null when the number names none.
const QVTools::QV_MillTool* MillToolOf(int16_t tool) {
  if (tool < 1 || GetToolType(tool) != 0) return nullptr;
  return QVTools::GetMillTool(int32_t(tool));
}

// A precision of 3 gives 0.001.
double OneDisplayUnit() { return 1.0 / std::pow(10.0, double(GetRealPrecision())); }

}  // namespace

int16_t ChamferDepthToWidth(double depth, int16_t tool, double* width) {
  double w = 0;
  int16_t status = 0;
  const QVTools::QV_MillTool* t = MillToolOf(tool);
  if (!t) {
    // No tool to read: nothing is computed (the width-to-depth direction answers the same).
    if (width) *width = 0;
    return 0;
  }
  const double r = t->GetCornerRad(true);
  const double R = t->GetRad(true);
  if (depth <= kTiny) {
    status = -4;
  } else if (r < kTiny) {
    w = depth * kSqrt2;
  } else if (depth < r && (2 * r - depth) * depth >= 0) {
    // The width is a chord of the corner circle: r 2 and depth 1 give 2 * sqrt(3) = 3.464.
    w = 2 * std::sqrt((2 * r - depth) * depth);
  } else {
    // With r 1 and depth 2 this is 2 * (1.414 + 1) = 4.828. Status -1 still hands that width out.
    w = 2 * ((depth - r) * kSqrt2 + r);
    if (w > 2 * R) status = -1;
  }
  if (status == 0 && w < OneDisplayUnit()) status = -3;
  if (width) *width = w;
  return status;
}

int16_t ChamferWidthToDepth(double width, int16_t tool, double* depth) {
  double d = 0;
  // Set first, so the early returns below leave 0 behind.
  if (depth) *depth = 0;
  const QVTools::QV_MillTool* t = MillToolOf(tool);
  if (!t) return 0;
  const double r = t->GetCornerRad(true);
  const double R = t->GetRad(true);
  if (width + kTiny > 2 * R) return -1;
  if (r < kTiny) {
    d = width * kHalfSqrt2;
  } else if (width < kTiny) {
    return -3;
  } else {
    const double c = r * r - width * width / 4;
    // c is negative once the width passes 2r, where the arc ends. Width 3.464 with r 2 gives 2 -
    // sqrt(1) = 1; width 4.828 with r 1 gives 1.414 * 0.7071 + 1 = 2.
    d = c >= 0 ? r - std::sqrt(c) : (width / 2 - r) * kHalfSqrt2 + r;
  }
  if (depth) *depth = d;
  return d < kTiny ? int16_t(-4) : int16_t(0);
}

namespace {

constexpr double kOptionLimit = 1e-4;

double CornerRadiusOf(int16_t tool) {
  const QVTools::QV_MillTool* t = MillToolOf(tool);
  return t ? t->GetCornerRad(true) : 0.0;
}

double SinDegrees(double angle) { return std::sin(angle * 3.14159265358979323846 / 180.0); }

}  // namespace

double OptionHeightFromWidth(double width, int16_t tool, double angle) {
  const double r = CornerRadiusOf(tool);
  // On the arc the angle plays no part, so this comes before the test that rejects small angles.
  if (r >= kTiny && width >= 0 && width <= 2 * r) return r - std::sqrt(r * r - width * width / 4);
  if (width <= kOptionLimit || angle <= kOptionLimit) return 0.0;
  const double s = SinDegrees(angle);
  if (r < kTiny) return width * s;
  return r + (width / 2 - r) * s;
}

double OptionWidthFromHeight(double height, int16_t tool, double angle) {
  const double r = CornerRadiusOf(tool);
  if (r >= kTiny && height >= 0 && height < r) return 2 * std::sqrt((2 * r - height) * height);
  if (height <= kOptionLimit || angle <= kOptionLimit) return 0.0;
  const double s = SinDegrees(angle);
  // An angle such as 180 passes the limit above but has a sine near 0, which must not become a
  // divisor.
  if (std::fabs(s) < kTiny) return 0.0;
  if (r < kTiny) return height / s;
  // With r 1, height 1.5 and 30 degrees: 2 * (1 + 0.5 / 0.5) = 4.
  return 2 * (r + (height - r) / s);
}

void ShowToolWidthError(int16_t status, int16_t window, int16_t item) {
  int16_t index = 0;
  if (status == -4 || status == -3) index = 2;
  else if (status == -1) index = 1;
  if (index == 0) return;
  Str255 text{};
  GetIndString(text, kToolWidthStrings, index);
  // GetIndString fills a Pascal string: the length is in byte 0 and the characters follow without
  // a terminator.
  TKSetItemText(window, item, std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
}
