#include "toolpaths/lathetime/rapid_time.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

// Offsets inside the block of a LINE/RAPID XYZABC: start rotary values, end rotary values, and
// the end mask of the axes (bits 0 to 5: X, Y, Z, first, second, third rotary) the move leaves.
constexpr int32_t kStartRot = 0;
constexpr int32_t kEndRot = 24;
constexpr int32_t kEndMask = 52;

// 2.6e-7 radian in degrees: rotary values closer than this are the same angle.
constexpr double kRotaryTolDeg = 2.6e-7 * 180.0 / 3.14159265358979323846;

// The longest |d[i]| / rate[i] over the axes whose rate is above 0 and that the mask keeps.
double SlowestLinear(const double d[3], const RapidRates& rates, int32_t skipMask) {
  double t = 0;
  for (int i = 0; i < 3; ++i) {
    if (skipMask & (1 << i)) continue;
    if (rates.rate[i] > 0) t = std::max(t, std::fabs(d[i]) / rates.rate[i]);
  }
  return t;
}

}  // namespace

bool AnyLinearRate(const RapidRates& rates) {
  return rates.rate[0] > 0 || rates.rate[1] > 0 || rates.rate[2] > 0;
}

double RapidLinearTime(const CFeature& move, int16_t cs, const RapidRates& rates) {
  TPt3d d = move.end() - move.start();
  if (cs != 0) {
    const int16_t base = WPStdCS(GetCSWorkpiece(cs), kStdXY);
    if (base != 0) TransformVecCS(d, cs, base);
  }
  const double v[3] = {d.x, d.y, d.z};
  return SlowestLinear(v, rates, 0);
}

double RapidAxesTime(const CFeature& move, const RapidRates& rates, InterpNodes* machine) {
  double rot0[3] = {0, 0, 0}, rot1[3] = {0, 0, 0};
  int32_t mask = 0;
  const uint8_t* blk = move.custom();
  if (blk != nullptr && move.custom_length() >= kXYZABCBlockSize) {
    for (int i = 0; i < 3; ++i) {
      rot0[i] = lecodec::GetF64(blk + kStartRot + 8 * i);
      rot1[i] = lecodec::GetF64(blk + kEndRot + 8 * i);
    }
    mask = lecodec::GetI32(blk + kEndMask);
  }
  double t = 0;
  if (AnyLinearRate(rates)) {
    ProgAxisPos a(move.start(), {rot0[0], rot0[1], rot0[2]});
    ProgAxisPos b(move.end(), {rot1[0], rot1[1], rot1[2]});
    bool turns = false;
    for (int i = 0; i < 3; ++i) turns = turns || std::fabs(rot1[i] - rot0[i]) > kRotaryTolDeg;
    // The linear axes carry the tool point round with the rotary axes: measured at the tool point
    // the move would miss that travel.
    if (turns && machine != nullptr) {
      ToolPosFromTurretPos(a, *machine);
      ToolPosFromTurretPos(b, *machine);
    }
    const TPt3d d = b.pos - a.pos;
    const double v[3] = {d.x, d.y, d.z};
    t = SlowestLinear(v, rates, mask);
  }
  for (int i = 0; i < 3; ++i) {
    if (mask & (1 << (3 + i))) continue;
    if (rates.rate[3 + i] > 0) t = std::max(t, std::fabs(rot1[i] - rot0[i]) / rates.rate[3 + i]);
  }
  return t;
}

double RapidMoveTime(const CFeature& move, int16_t cs, const RapidRates& rates, InterpNodes* machine) {
  if (move.type == kFeatRapidABC) return RapidAxesTime(move, rates, machine);
  return RapidLinearTime(move, cs, rates);
}

void FillRapidRates(const InterpSet& set, RapidRates& rates) {
  rates = RapidRates{};
  for (const InterpSetAxis& slot : set.linear) {
    const MachTree::AxisNode* axis = slot.node.get();
    if (axis == nullptr) break;
    const int32_t k = axis->axis_index();
    if (k >= 0 && k < 3) rates.rate[k] = axis->max_feed;
  }
  for (const InterpSetAxis& slot : set.rotary) {
    const MachTree::AxisNode* axis = slot.node.get();
    if (axis == nullptr) break;
    const int32_t k = axis->axis_index();
    if (k >= 0 && k < 3) rates.rate[3 + k] = axis->max_feed;
  }
}
