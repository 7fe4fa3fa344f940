/*
 * Computes drill-tip geometry, entry-angle conversions and depth cuts from a process record and
 * its tool's dimensions. DepthToFullDiameter and DiameterAtTop use the same cone slope in opposite
 * directions: one finds the height at which the cone reaches full radius, the other the diameter
 * at a given height. No state is kept between calls. CalcDrillCuts changes the record it is handed
 * but does not store it in the process.
 */
#include "ui/processdlg/drill_rules.h"

#include <algorithm>
#include <cmath>

#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "tools/keys/tool_info.h"
#include "toolkit/items/item_real.h"

namespace {

constexpr int32_t kChamferToolKind = 7;
constexpr OpInfoField<int32_t> kDrillCycle{3109};
constexpr OpInfoField<double> kActualDepthStep{3205};
constexpr OpInfoField<double> kMaxDepthStep{3213};
constexpr OpInfoField<int16_t> kDepthCutCount{3269};
constexpr int32_t kChipBreakCycle = 15;

bool NearZero(double v) { return std::fabs(v) < kTipNearZero; }
double HalfTipAngle(int32_t tool) { return GetMTlTipAngle(tool) / 2.0; }

}  // namespace

// Half angle 59 with diameter 10 gives tan(31 degrees) * 5, about 3.0; half angle 90, a flat end,
// gives 0.
double TipLength(double halfAngle, double diameter) {
  return std::tan((90.0 - halfAngle) * rad_con) * diameter / 2.0;
}

double DepthToFullDiameter(const ProcessRecord& record) {
  const int32_t tool = record.tool;
  const bool chamfer = GetMTlType(tool) == kChamferToolKind;
  const double angle = (chamfer ? GetMTlDraftAngle(tool) : HalfTipAngle(tool)) * rad_con;
  const double s = std::sin(angle), c = std::cos(angle);
  // The sine is the divisor below, and a cosine near zero is a flat end whose cone has no height.
  if (NearZero(s) || NearZero(c)) return 0;
  const double d = chamfer ? GetMTlRad(tool) : GetMTlTipRad(tool);
  const double e = chamfer ? GetMTlShankRad(tool) : GetMTlRad(tool);
  if (std::fabs(e - d) <= UnitTolerance()) return 0;
  // From radius 0 to 5 at a half angle of 59 degrees the cone is 5 / tan(59), about 3.0 high.
  double depth = (e - d) * c / s;
  if (chamfer) depth += TipLength(HalfTipAngle(tool), 2.0 * GetMTlRad(tool)) + GetMTlFluteLen(tool);
  return depth;
}

// Two callers of the same rule keep their own entry.
double DepthToFullDiameterEx(const ProcessRecord& record) { return DepthToFullDiameter(record); }

double FullDiameterZ(const ProcessRecord& record) {
  return DepthToFullDiameter(record) + record.info.get(OpInfoMill::kBottomZ);
}

bool UsesShankChamfer(const ProcessRecord& record) {
  const int32_t tool = record.tool;
  if (GetMTlType(tool) != kChamferToolKind) return false;
  return record.info.get(OpInfoMill::kTopZ) - record.info.get(OpInfoMill::kBottomZ) > TipLength(HalfTipAngle(tool), 2.0 * GetMTlRad(tool));
}

double DiameterAtTop(const ProcessRecord& record) {
  const int32_t tool = record.tool;
  double c = 0, a = 0, baseZ = record.info.get(OpInfoMill::kBottomZ), angle = 0;
  if (UsesShankChamfer(record)) {
    c = GetMTlShankRad(tool);
    a = GetMTlRad(tool);
    baseZ += GetMTlFluteLen(tool) + TipLength(HalfTipAngle(tool), 2.0 * GetMTlRad(tool));
    angle = GetMTlDraftAngle(tool);
  } else {
    c = GetMTlRad(tool);
    a = GetMTlTipRad(tool);
    angle = HalfTipAngle(tool);
  }
  const double r = angle * rad_con;
  // Without a usable slope or a difference in radius there is no cone to measure, so the outer
  // radius c gives the diameter.
  if (NearZero(std::sin(r)) || NearZero(std::cos(r)) || std::fabs(c - a) <= UnitTolerance()) return 2.0 * c;
  // The radius grows from a by tan(angle) per unit of height. At 45 degrees with a = 0 and c = 5,
  // a top 3 above the base gives f = 3 and diameter 6; a top 8 above it is capped at 10.
  const double f = (record.info.get(OpInfoMill::kTopZ) - baseZ) * std::tan(r) + a;
  if (f > c) return 2.0 * c;
  if (f < a) return 0;
  return 2.0 * f;
}

bool DiameterItemDiffers(int16_t item) {
  ProcessRecord record{};
  if (!GetProcessRecord(&record, GetCurrentProcess())) return false;
  return std::fabs(GetItemReal(132, item) - DiameterAtTop(record)) > kTipNearZero;
}

double AtanDegrees(double x, double* out) {
  const double v = std::atan(x) * deg_con;
  if (out) *out = v;
  return v;
}

double TanDegrees(double x, double* out) {
  // The tangent has no finite value at 90, so that exact input is answered with 0.
  const double v = x == 90.0 ? 0.0 : std::tan(x * rad_con);
  if (out) *out = v;
  return v;
}

double PiProductOf(double a, double b, double* out) {
  const double v = PI * a * b;
  if (out) *out = v;
  return v;
}

double PiQuotientOf(double a, double b, double* out) {
  // Undoes PiProductOf: for a nonzero a, PiProductOf(a, v) gives b again.
  const double v = a == 0 ? b : b / (PI * a);
  if (out) *out = v;
  return v;
}

double HalfOverSlope(double a, double b, double* out) {
  if (a == 0) return 0;
  // The tangent of the arctangent is a itself, so this is b / (2a): a = 0.5 and b = 4 give 4.
  const double v = (b / 2.0) / std::tan(AtanDegrees(a) * rad_con);
  if (out) *out = v;
  return v;
}

double DoubleSlopeProduct(double a, double b, double* out) {
  // Equals 2ab, the reverse of HalfOverSlope: a = 0.5 and b = 4 give 4.
  const double v = 2.0 * b * std::tan(AtanDegrees(a) * rad_con);
  if (out) *out = v;
  return v;
}

int32_t CalcDrillCuts(trOpInfo& info) {
  int32_t cuts = 1;
  if (info.get(kDrillCycle) == kChipBreakCycle) {
    info.set(kActualDepthStep, info.get(kMaxDepthStep));
  } else {
    const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ);
    cuts = NumCutsForDepth(depth, info.get(kMaxDepthStep));
    // Spreads the depth evenly, so the last cut ends on the bottom: depth 10 in 4 cuts is a step
    // of 2.5. The count must not be 0.
    info.set(kActualDepthStep, depth / cuts);
  }
  info.set(kDepthCutCount, int16_t(cuts));
  return cuts;
}

bool ListContains(int16_t value, const std::vector<int16_t>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
