/*
 * Turns a pocket record and a tool into the distances, copy settings and cut depths that the
 * offset levels work with. The leftover and tool tables are filled by the basic one first and then
 * overwrite some entries, so the order of those steps matters. Nothing is kept between calls; an
 * output argument is replaced as a whole.
 */
#include "toolpaths/pocket/offset_tables.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/path_offset.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/pocket/pocket_fields.h"

using namespace OpInfoPocket;

namespace {

double StepOver(const trOpInfo& info) { return info.get(kStepOver); }

}  // namespace

double RadiusAtFullDepth(const trOpInfo& info, int32_t tool) {
  const double h = double(info.get(kNumCuts)) * info.get(kActualDepthStep);
  return GetMTlRadAtVal(tool, h);
}

double GetInfoWallOffset(int32_t tool, const trOpInfo& info) {
  (void)tool;  // every mill tool offsets by the record's allowance
  if (info.machineType() != 0 || (info.kind() != 1 && info.kind() != 2)) return 0;
  return info.get(kFirstWallStock);
}

void BasicDistanceTable(double a, double b, const trOpInfo& info, OffsetDistanceTable& out) {
  const double s = StepOver(info);
  out = {a + info.get(kFirstWallStock), a + info.get(kSecondWallStock), b, b, b, b, 0, 0, s, s};
}

void LeftoverDistanceTable(double a, double b, const trOpInfo& info, OffsetDistanceTable& out) {
  BasicDistanceTable(a, b, info, out);
  // A negative allowance pulls the distance back towards zero, a positive one leaves it: b = -2
  // gives -1.5 with allowance -0.5, and stays -2 with 0.3.
  if (b < 0) {
    out[2] = b - std::min(info.get(kFirstWallStock), 0.0);
    out[3] = b - std::min(info.get(kSecondWallStock), 0.0);
  }
}

void ToolDistanceTable(double a, double b, const trOpInfo& info, int32_t tool, OffsetDistanceTable& out) {
  BasicDistanceTable(a, b, info, out);
  const double s = StepOver(info);
  out[2] = out[3] = b - RadiusAtFullDepth(info, tool) + s;
  out[4] = out[5] = GetMTlRad(tool) + b - ClampedToolShare(info, tool);
  out[6] = out[7] = 0;
  out[8] = out[9] = s;
}

double ClampedToolShare(const trOpInfo& info, int32_t tool) {
  const double r = GetMTlRad(tool);
  double v = info.get(kToolShare);
  // For tool type 0 the share is a fraction of the diameter, otherwise already a length: R = 5 and
  // 0.6 give 6.
  if (GetToolType(tool) == 0 && r > 0) v *= 2 * r;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires; a zero
  // radius therefore gives 0.
  return std::clamp(v, 0.0, std::max(2 * r, 0.0));
}

double RadiusLessShare(const trOpInfo& info, int32_t tool, double x) {
  return GetMTlRad(tool) + x - ClampedToolShare(info, tool);
}

double DepthAdjustedDistance(const trOpInfo& info, int32_t tool, double x) {
  return x - RadiusAtFullDepth(info, tool) + StepOver(info);
}

void OffsetCopyParams(const trOpInfo& info, int32_t a, OffsetSettings& out) {
  // Resetting first keeps values of an earlier use out of fields not set below.
  out = OffsetSettings{};
  out.distance = 0;
  out.side = info.get(kDirectionFlag);
  out.sharpCorners = info.get(kOffsetRegions) == 0 ? 1 : 0;
  out.closed = 1;
  out.defaultCornerClass = a;
  out.filletRadius = 0;
  out.cornerThreshold = 0;
  out.smallFactor = 0.0002;
  out.useSourceTangents = 0;
  out.dropNonMotion = 1;
}

void CollectCutDepths(const std::vector<CutDepth>& depths, double final_z, std::vector<double>& out) {
  out.clear();
  for (const CutDepth& d : depths)
    if (d.used) out.push_back(d.z);
  // The empty test must come first, as back() needs an element. Only the last used depth is
  // compared: -2, -5 with final -5 stays as it is.
  if (out.empty() || std::fabs(out.back() - final_z) > xAccuracy) out.push_back(final_z);
}
