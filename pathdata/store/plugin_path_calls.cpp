#include "pathdata/store/plugin_path_calls.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

bool Fetch(CPath& path, int32_t i, CFeature& f) {
  if (i < 0 || i >= path.count()) return false;
  return path.get(i, f);
}

bool IsArcType(int32_t type) { return type == kFeatCircle || type == kFeatArcThread; }

double AngleDegrees(const TPt3d& p, const TPt3d& c) {
  const double a = std::atan2(p.y - c.y, p.x - c.x) * 180.0 / M_PI;
  return a - std::floor(a / 360.0) * 360.0;
}

}  // namespace

bool IsMotionFeature(const CFeature& f) { return IsPathMotionType(f.type); }

int32_t ToApiFeatType(int32_t type, int32_t* out) {
  int32_t code;
  switch (type) {
    case 0: code = 1; break;
    case 1: code = 2; break;
    case 2: code = 3; break;
    case 3: code = 8; break;
    case 4: code = 9; break;
    case 5: code = 4; break;
    case 6: code = 31; break;
    case 12: code = 13; break;
    case 14: code = 5; break;
    case 15: code = 6; break;
    case 16: code = 4; break;
    case 18: code = 10; break;
    case 19: code = 11; break;
    case 24: code = 14; break;
    case 28: code = 18; break;
    case 29: code = 19; break;
    case 32: code = 7; break;
    case 33: code = 12; break;
    case 34: code = 20; break;
    case 35: code = 21; break;
    case 36: code = 22; break;
    case 37: code = 23; break;
    case 38: code = 24; break;
    case 39: code = 25; break;
    case 40: code = 26; break;
    case 41: code = 27; break;
    case 42: code = 28; break;
    case 43: code = 29; break;
    case 44: code = 30; break;
    default: return -1;
  }
  if (out) *out = code;
  return 0;
}

int32_t qv_GetPathNumFeat(CPath& path, int32_t* count) {
  if (count) *count = path.count();
  return 0;
}

int32_t qv_GetPathFeatType(CPath& path, int32_t i, int32_t* type) {
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  return ToApiFeatType(f.type, type);
}

int32_t qv_GetPathLine(CPath& path, int32_t i, TPt3d* start, TPt3d* end) {
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (f.type != kFeatLine && f.type != kFeatRapid && f.type != kFeatThread) return -1;
  if (start) *start = f.start();
  if (end) *end = f.end();
  return 0;
}

int32_t qv_GetPathArcEnds(CPath& path, int32_t i, TPt3d* start, TPt3d* end, int32_t* ccw) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  if (start) *start = f.start();
  if (end) *end = f.end();
  if (ccw) *ccw = f.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

int32_t qv_GetPathArcAngles(CPath& path, int32_t i, double* start, double* end) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  const TPt3d c = FeatureCentre(f);
  const double a0 = AngleDegrees(f.start(), c);
  double a1 = AngleDegrees(f.end(), c);
  if (f.u.std_feat.feat_type.acircle.direction == 1) {
    if (a1 <= a0) a1 += 360.0;
  } else if (a1 >= a0) {
    a1 -= 360.0;
  }
  if (start) *start = a0;
  if (end) *end = a1;
  return 0;
}

int32_t qv_GetPathCircle(CPath& path, int32_t i, TPt3d* centre, double* radius) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  if (centre) *centre = FeatureCentre(f);
  if (radius) *radius = f.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t qv_GetPathFeatAtt(CPath& path, int32_t i, int32_t n, int32_t* value) {
  if (n < 0 || n > 7) return -1;
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (value) *value = f.nibble(n);
  return 0;
}

int32_t qv_PathAddLine(CPath& path, const TPt3d& from, const TPt3d& to, int32_t kind) {
  int32_t type;
  switch (kind) {
    case 0: type = kFeatRapid; break;
    case 1: type = kFeatLine; break;
    case 2: type = kFeatThread; break;
    default: return -1;
  }
  CFeature f;
  f.set_type(type);
  f.set_start(from);
  f.set_end(to);
  path.append(f);
  return 0;
}

int32_t qv_PathAddShape(CPath& path, int32_t count, const ShapePoint* points, double z) {
  for (int32_t i = 0; i + 1 < count; ++i) {
    const TPt3d a{points[i].x, points[i].y, z};
    const TPt3d b{points[i + 1].x, points[i + 1].y, z};
    const double h = points[i].sagitta;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    CFeature f;
    if (h == 0 || len < 1e-12) {
      f.set_type(kFeatLine);
      f.set_start(a);
      f.set_end(b);
    } else {
      // Signed radius: positive puts the centre left of the chord (a counter-clockwise arc).
      const double r = (len * len / 4 + h * h) / (2 * h);
      const double k = (r - h) / len;
      const TPt3d centre{(a.x + b.x) / 2 - k * dy, (a.y + b.y) / 2 + k * dx, z};
      f = MakeArcFeature(a, b, centre, std::fabs(r), r > 0 ? 1 : 0);
    }
    path.append(f);
  }
  return 0;
}

int32_t qv_SetPathFeatAtt(CPath& path, int32_t i, int32_t n, int32_t value) {
  if (n < 0 || n > 7) return -1;
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (f.set_nibble(n, value, false)) path.put(i, f);
  return 0;
}
