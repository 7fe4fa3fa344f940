/*
 * Models the tip of a drilling tool as one or two cones and converts between depth and diameter
 * along them. DrillTipToolOf gathers the tool's dimensions once, and the geometry functions work
 * on that copy; the trOpInfo versions take the levels from the record and pass them on. A center
 * drill changes from its point cone to its countersink cone when the depth or diameter asked for
 * goes past the pilot. UpdatePeckSteps and ProcessDepthFromSelection work on process records
 * instead, and of all these functions only UpdatePeckSteps writes to one.
 */
#include "toolpaths/holes/drill_tip_geometry.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kDegenerate = 0.00005;
constexpr int32_t kCenterDrill = 7;
constexpr int32_t kHelixCycle = 15;
constexpr int32_t kMaxPecks = 32767;

struct Cone {
  double inner, outer, angle;
  // lengthTo divides by the sine and TipDiameterAtTop takes the tangent, so angles near 0 or 90
  // degrees have to be caught here first. Equal radii leave no cone to measure.
  bool degenerate() const {
    const double a = angle * kDegToRad;
    return std::fabs(std::sin(a)) < kDegenerate || std::fabs(std::cos(a)) < kDegenerate ||
           std::fabs(outer - inner) <= UnitTolerance();
  }
  // The length along the axis from the inner radius to the given radius.
  double lengthTo(double r) const {
    const double a = angle * kDegToRad;
    // The radius grows by tan(angle) per unit of length. With inner 0, r 5 and a half angle of 59
    // degrees this gives 5 x 0.6009 = 3.004. An r below inner gives a negative length.
    return (r - inner) * std::cos(a) / std::sin(a);
  }
};

Cone PointCone(const DrillTipTool& t) { return {t.tipRad, t.cuttingRad, t.tipAngle / 2.0}; }
Cone CountersinkCone(const DrillTipTool& t) { return {t.cuttingRad, t.shankRad, t.draftAngle}; }
double PilotLength(const DrillTipTool& t) { return ConeLength(t.tipAngle / 2.0, 2.0 * t.cuttingRad); }
}  // namespace

DrillTipTool DrillTipToolOf(int32_t tool) {
  DrillTipTool t;
  // Anything but a mill tool comes back with mill false and zero dimensions, which
  // TipDiameterAtTop answers with 0.
  if (tool <= 0 || GetToolType(tool) != 0) return t;
  t.mill = true;
  t.millType = GetMTlType(tool);
  t.cuttingRad = GetMTlRad(tool);
  t.tipRad = GetMTlTipRad(tool);
  t.tipAngle = GetMTlTipAngle(tool);
  t.shankRad = GetMTlShankRad(tool);
  t.draftAngle = GetMTlDraftAngle(tool);
  t.fluteLen = GetMTlFluteLen(tool);
  return t;
}

double ConeLength(double halfAngle, double diameter) {
  return std::tan((90.0 - halfAngle) * kDegToRad) * diameter / 2.0;
}

double DrillTipLength(const DrillTipTool& t) {
  const bool center = t.millType == kCenterDrill;
  const Cone c = center ? CountersinkCone(t) : PointCone(t);
  double length = c.degenerate() ? 0.0 : c.lengthTo(c.outer);
  if (center) length += PilotLength(t) + t.fluteLen;
  return length;
}

double TipDiameterAtTop(const DrillTipTool& t, double top, double bottom) {
  if (!t.mill) return 0.0;
  Cone c = PointCone(t);
  double base = bottom;
  if (t.millType == kCenterDrill && top - bottom > PilotLength(t)) {
    c = CountersinkCone(t);
    base = bottom + t.fluteLen + PilotLength(t);
  }
  if (c.degenerate()) return 2.0 * c.outer;
  // For a point of radius 0 and a half angle of 45 degrees, top 0 and bottom -3 give r = 3 and a
  // diameter of 6. BottomForTipDiameter turns the same 6 back into -3.
  const double r = (top - base) * std::tan(c.angle * kDegToRad) + c.inner;
  if (r > c.outer) return 2.0 * c.outer;
  if (r < c.inner) return 0.0;
  return 2.0 * r;
}

double BottomForTipDiameter(const DrillTipTool& t, double top, double bottom, double diameter) {
  const bool countersink = t.millType == kCenterDrill && diameter > 2.0 * t.cuttingRad;
  const Cone c = countersink ? CountersinkCone(t) : PointCone(t);
  // std::clamp needs its low bound first, and a cone's outer radius may be the smaller one, hence
  // the min and max.
  const double o = std::clamp(diameter / 2.0, std::min(c.inner, c.outer), std::max(c.inner, c.outer));
  const double a = c.angle * kDegToRad;
  double result;
  if (std::fabs(std::sin(a)) < kDegenerate || std::fabs(std::cos(a)) < kDegenerate)
    result = std::min(top, bottom);
  else
    result = top - c.lengthTo(o);
  if (countersink) result -= PilotLength(t) + t.fluteLen;
  return result;
}

double TipDiameterAtTop(const trOpInfo& info, int32_t tool) {
  return TipDiameterAtTop(DrillTipToolOf(tool), info.get(OpInfoMill::kTopZ),
                          info.get(OpInfoMill::kBottomZ));
}

double FullDiameterDepth(const trOpInfo& info, int32_t tool) {
  return info.get(OpInfoMill::kBottomZ) + DrillTipLength(DrillTipToolOf(tool));
}

int32_t UpdatePeckSteps(trOpInfo& info) {
  const double requested = info.get(OpInfoDrill::kBoreZStep);
  if (info.get(OpInfoDrill::kCycle) == kHelixCycle) {
    info.set(OpInfoDrill::kBoreEqualZStep, requested);
    info.set(OpInfoDrill::kBoreZLevels, uint16_t(1));
    return 1;
  }
  // By the fewest-pecks rule, a depth of 10 with a requested peck of 3 gives 4 pecks of 2.5. The
  // requested value stays in its own field, so a later call starts from it again and not from the
  // rounded step.
  const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ);
  // The count's field is 16 bits: a peck tiny against the depth would wrap it negative.
  const int32_t count = std::min(NumCutsForDepth(depth, requested), kMaxPecks);
  // The test uses the uncapped ratio because count, already limited, cannot tell an exact 32,767
  // from a capped one.
  if (requested > 0 && depth / requested > kMaxPecks)
    KvLogInfo("drilling: a peck of %g over a depth of %g needs more than %d pecks; %d are used",
              requested, depth, kMaxPecks, kMaxPecks);
  info.set(OpInfoDrill::kBoreEqualZStep, depth / count);
  info.set(OpInfoDrill::kBoreZLevels, uint16_t(count));
  return count;
}

bool ProcessDepthFromSelection(int16_t process) {
  constexpr OpInfoField<int32_t> kDepthMode{3337};
  constexpr int32_t kAbsoluteDepth = 6;
  if (GetProcessStatus(process) == 0) return false;
  trOpInfo info{};
  GetProcessOpInfo(&info, process);
  return info.machineType() == 0 && info.kind() == 0 && info.get(kDepthMode) != kAbsoluteDepth;
}
