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
    w = 2 * std::sqrt((2 * r - depth) * depth);
  } else {
    w = 2 * ((depth - r) * kSqrt2 + r);
    if (w > 2 * R) status = -1;
  }
  if (status == 0 && w < OneDisplayUnit()) status = -3;
  if (width) *width = w;
  return status;
}

int16_t ChamferWidthToDepth(double width, int16_t tool, double* depth) {
  double d = 0;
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
    d = c >= 0 ? r - std::sqrt(c) : (width / 2 - r) * kHalfSqrt2 + r;
  }
  if (depth) *depth = d;
  return d < kTiny ? int16_t(-4) : int16_t(0);
}

void ShowToolWidthError(int16_t status, int16_t window, int16_t item) {
  int16_t index = 0;
  if (status == -4 || status == -3) index = 2;
  else if (status == -1) index = 1;
  if (index == 0) return;
  Str255 text{};
  GetIndString(text, kToolWidthStrings, index);
  TKSetItemText(window, item, std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
}
