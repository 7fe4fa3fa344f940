#include "pathdata/twotip/two_tip_paths.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/store/stored_path.h"

namespace {

bool EndsMeetXY(const CFeature& f, double tol) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
}

}  // namespace

bool AppendFeatureFixArc(const CFeature& element, CPath& path) {
  if (!IsPathMotionType(element.type)) return false;
  const double eps = xAccuracy;
  if (EndsMeetXY(element, 0.0002 * eps)) {
    // A closed curve is a whole loop on its own; only straight moves and points vanish.
    const bool closedCurve = IsCircleKind(element.type) ||
                             (!IsStraightKind(element) && element.type != kFeatPoint &&
                              element.length() > 0.0002 * eps);
    if (!closedCurve) return false;
    path.append(element);
    return true;
  }
  if (IsCircleKind(element.type) && EndsMeetXY(element, eps)) {
    CFeature line(element);
    line.set_type(element.type == kFeatArcThread ? kFeatThread : kFeatLine);
    line.set_start(element.start());
    line.set_end(element.end());
    path.append(line);
    return true;
  }
  path.append(element);
  return true;
}

TPt3d TipAxisNormal(const TPt3d& tip) {
  const double l = std::hypot(tip.x, tip.y);
  if (l <= 1e-15) return {1, 0, 0};
  return {-tip.y / l, tip.x / l, 0};
}

int TipSide(const TPt3d& v, const TPt3d& normal, int side) {
  const double x = v.x * normal.x + v.y * normal.y;
  if (std::fabs(x) < 5e-5) return -1;
  return (x > 0) != (side == 1) ? 1 : 0;
}

bool IsMajorArc(const CFeature& f) {
  if (!IsCircleKind(f.type)) return false;
  const TPt3d s = f.start(), e = f.end();
  if (std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy) return true;
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  // The end lies to the right of the chord's start direction seen from a counter-clockwise arc's
  // centre side when the arc sweeps more than half a turn.
  const double ux = s.x - c.centre[0], uy = s.y - c.centre[1];
  const double vx = e.x - c.centre[0], vy = e.y - c.centre[1];
  double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);  // -pi .. pi, ccw positive
  if (c.direction != 1) sweep = -sweep;
  if (sweep < 0) sweep += 2 * PI;
  return sweep > PI;
}

bool ParallelSameWay(const CFeature& p, const CFeature& v) {
  const TPt3d a = p.end() - p.start(), b = v.end() - v.start();
  const double cross = a.x * b.y - a.y * b.x;
  const double la = a.x * a.x + a.y * a.y, lb = b.x * b.x + b.y * b.y;
  if (cross * cross > la * lb * 5e-5 * 5e-5) return false;
  return p.type == kFeatRapid || a.x * b.x + a.y * b.y >= 0;
}

CTwoTipBuffer::CTwoTipBuffer(CPath* path) : PathBuffer(path, PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * 180 / PI)) {}

CTwoTipBuffer::~CTwoTipBuffer() { flush(); }

bool CTwoTipBuffer::try_merge(CFeature& pending, const CFeature& next) {
  if (pending.type != kFeatLine || next.type != kFeatLine) return false;
  const int cls = next.nibble(0);
  if (cls < 0 || (cls & 2) == 0) return false;
  const TPt3d back = next.end(), from = pending.start();
  if (std::fabs(back.x - from.x) > xAccuracy || std::fabs(back.y - from.y) > xAccuracy) return false;
  pending.set_end(back);
  return true;
}

void AddTipSwitch(int new_tip, int main_tip, const TPt3d& d, const TPt3d& point, bool marked,
                  PathBuffer& buffer) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  const TPt3d other = point - d;
  if (new_tip == main_tip) {
    f.set_start(other);
    f.set_end(point);
  } else {
    f.set_start(point);
    f.set_end(other);
  }
  f.set_nibble(0, marked ? 3 : 2, false);
  buffer.add(f);
}

void FixLoopStart(CPath& path) {
  const int32_t n = path.count();
  if (n <= 2) return;
  CFeature last, second;
  if (!path.get(n - 1, last) || last.type != kFeatLine || !path.get(1, second)) return;
  const TPt3d p = second.start(), a = last.start(), b = last.end();
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  if (l <= 0) return;
  // The line equation's value at p: its distance from the line.
  if (std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l > xAccuracy) return;
  if (LocateOnSegment(trLineGeo{a, b}, p) != kLocInside) return;
  CPath rebuilt;
  if (!rebuilt.open(2, -1)) return;
  path.copy_to(rebuilt, 1, n - 2);
  last.set_end(p);
  rebuilt.append(last);
  path.swap(rebuilt);
  rebuilt.close();
}
