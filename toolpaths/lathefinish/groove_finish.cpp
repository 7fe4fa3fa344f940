#include "toolpaths/lathefinish/groove_finish.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_buffer.h"

namespace {
constexpr OpInfoField<uint8_t> kAutoClearance{436};
constexpr OpInfoField<double> kGrooveOffset{785};
constexpr double kAngleTol = 5e-5;
constexpr const char* kTlOffsetMarker = "MRK.UTool.TlOffset";
constexpr const char* kCutDelimiter = "Cut delimiter";

int32_t Code() { return LatheFinish().idod; }
int32_t Axis() { return IdOdAxis(Code()); }
int32_t Cross() { return 1 - Axis(); }
double Side() { return IdOdSide(Code()); }

// p moved d towards the approach side along the ID/OD axis.
TPt3d Towards(TPt3d p, double d) {
  SetAxisCoord(p, Axis(), AxisCoord(p, Axis()) + Side() * d);
  return p;
}
TPt3d AtLevel(TPt3d p, double level) {
  SetAxisCoord(p, Axis(), level);
  return p;
}
// p moved d along the cross axis towards target's cross coordinate.
TPt3d CrossTowards(TPt3d p, const TPt3d& target, double d) {
  const double s = AxisCoord(target, Cross()) >= AxisCoord(p, Cross()) ? 1.0 : -1.0;
  SetAxisCoord(p, Cross(), AxisCoord(p, Cross()) + s * d);
  return p;
}

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kAngleTol; }

bool SamePoint(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

bool Motion(const CFeature& f) { return IsPathMotionType(f.type); }
}  // namespace

void AppendToolOffsetMarker(bool on, CPath& path) {
  CFeature f;
  MakeMarkerFeature(kTlOffsetMarker, f);
  const int32_t v = on ? kSecondToolOffset : kOwnToolOffset;
  f.set_marker_data(4, &v);
  path.append(f);
}

void AppendCutDelimiter(CPath& path) {
  CFeature f;
  MakeMarkerFeature(kCutDelimiter, f);
  path.append(f);
}

bool IsSecondOffsetMarker(const CFeature& f) {
  if (!f.is_marker(kTlOffsetMarker)) return false;
  const uint8_t* data = nullptr;
  if (f.marker_data(&data) < 4 || !data) return false;
  int32_t v = 0;
  std::memcpy(&v, data, 4);
  return v == kSecondToolOffset;
}

bool IsCutDelimiter(const CFeature& f) { return f.is_marker(kCutDelimiter); }

bool IsFloorLine(const CFeature& f) {
  if (f.type != kFeatLine) return false;
  const TPt3d v = f.end() - f.start();
  if (std::hypot(v.x, v.y) <= 0) return false;
  if (Code() < 3) {
    const double a = VecAngleDeg(v, 1);
    return Near(a, 0) || Near(a, 180) || Near(a, -180);
  }
  const double a = VecAngleDeg(v, 0);
  return Near(a, 90) || Near(a, 270);
}

bool IsAxisParallelLine(const CFeature& f) {
  if (f.type != kFeatLine) return false;
  const TPt3d v = f.end() - f.start();
  const double a = VecAngleDeg(v, 1);
  for (double t : {0.0, 180.0, -180.0, 90.0, -90.0})
    if (Near(a, t)) return true;
  return false;
}

void CollectPlungePoints(int32_t tool, CPath& path) {
  std::vector<CFeature> fs(size_t(path.count()));
  std::vector<bool> ok(fs.size());
  for (int32_t i = 0; i < path.count(); ++i) ok[size_t(i)] = path.get(i, fs[size_t(i)]);
  const double rad = GetLTlTipRad(tool);
  auto& list = LatheFinish().plunges;
  for (size_t i = 0; i < fs.size(); ++i) {
    if (!ok[i] || !IsFloorLine(fs[i])) continue;
    const CFeature& F = fs[i];
    for (int dirn : {-1, 1}) {
      // The nearest motion feature before (read backwards) or after the floor.
      const CFeature* n = nullptr;
      for (long k = long(i) + dirn; k >= 0 && k < long(fs.size()); k += dirn)
        if (ok[size_t(k)] && Motion(fs[size_t(k)])) {
          n = &fs[size_t(k)];
          break;
        }
      if (!n) continue;
      if (!(n->type == kFeatCircle || (n->type == kFeatLine && !IsAxisParallelLine(*n)))) continue;
      const TPt3d far = dirn < 0 ? n->start() : n->end();
      const double diff = AxisCoord(far, Axis()) - AxisCoord(F.end(), Axis());
      if (!(Side() > 0 ? diff > 0 : diff < 0)) continue;
      const TPt3d corner = dirn < 0 ? F.start() : F.end();
      const TPt3d other = dirn < 0 ? F.end() : F.start();
      const TPt3d p = CrossTowards(corner, other, rad);
      bool dup = false;
      for (const TPt3d& q : list) dup = dup || SamePoint(p, q);
      if (!dup) list.push_back(p);
    }
  }
}

TPt3d PlungeRetractPoint(int32_t which, const trOpInfo& record, const TPt3d& point) {
  if (record.get(kAutoClearance)) {
    // The part's default allowance is not reachable yet (docs/pending.md): 0.
    return Towards(point, 0.0);
  }
  return AtLevel(point, which == 1 ? record.get(OpInfoCommon::kClearance0)
                                   : record.get(OpInfoCommon::kClearance1));
}

void InsertGrooveOffsetSwitches(const trOpInfo& record, CPath& pass, int32_t) {
  const double b = FinishClearance(), h = b / 2;
  const double offset = record.get(kGrooveOffset);
  CPath out;
  if (!out.open(2, -1)) return;
  std::vector<CFeature> fs(size_t(pass.count()));
  std::vector<bool> ok(fs.size());
  for (int32_t i = 0; i < pass.count(); ++i) ok[size_t(i)] = pass.get(i, fs[size_t(i)]);
  bool active = false;
  double d = 0;
  for (size_t i = 0; i < fs.size(); ++i) {
    if (!ok[i]) continue;
    const CFeature& q = fs[i];
    if (!IsFloorLine(q)) {
      out.append(q);
      continue;
    }
    if (!active) {
      AppendToolOffsetMarker(true, out);
      AppendCutDelimiter(out);
      d = AxisCoord(Towards(q.start(), offset), Axis());
      const TPt3d up = Towards(AtLevel(q.start(), d), b);
      out.append(Line(q.start(), up));
      AppendCutDelimiter(out);
      out.append(Line(up, AtLevel(q.start(), d)));
      active = true;
    }
    const TPt3d rs = AtLevel(q.start(), d);
    const TPt3d re = CrossTowards(AtLevel(q.end(), d), rs, b);
    out.append(Line(rs, re));
    const bool joined = i + 1 < fs.size() && ok[i + 1] && SamePoint(fs[i + 1].start(), q.end());
    if (joined && IsFloorLine(fs[i + 1])) continue;
    AppendToolOffsetMarker(false, out);
    AppendCutDelimiter(out);
    if (joined) {
      const TPt3d v = q.end() - q.start();
      const bool dwell = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= h;
      TPt3d at = re;
      if (dwell) {
        CFeature w;
        MakeDwellFeature(0, 4, w);
        out.append(w);
      } else {
        at = CrossTowards(re, q.start(), h);
        out.append(Line(re, at));
      }
      const TPt3d up = Towards(at, b);
      out.append(Line(at, up));
      AppendCutDelimiter(out);
      const TPt3d down = Towards(up, -(b + offset));
      out.append(Line(up, down));
      if (!dwell) out.append(Line(down, q.end()));
    } else {
      out.append(Line(re, Towards(re, b)));
    }
    active = false;
  }
  pass.clear();
  out.copy_to(pass);
}
