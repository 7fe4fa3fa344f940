/*
 * Compares, searches and rewrites path elements for code that works on whole paths or reader
 * ranges. Elements are fetched by value into a CFeature, so a change reaches a path only through
 * put or append. Functions with an output path append to it and do not clear it first. Most
 * comparisons use xAccuracy per coordinate, while direction and radius tests use the tighter or
 * separate limits written beside them.
 */
#include "pathdata/readers/path_utils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/store/stored_path.h"

namespace {

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
bool NearPt(const TPt3d& a, const TPt3d& b, double tol) {
  return Near(a.x, b.x, tol) && Near(a.y, b.y, tol) && Near(a.z, b.z, tol);
}
bool IsArcKind(int32_t t) { return t == kFeatCircle || t == kFeatArcThread; }

void Reversed(CFeature& f) { f.reverse(); }

}  // namespace

// Compares the squared cross product with the squared lengths, which limits the sine of the angle
// to 5e-5 without a square root or division. A line of zero length passes against any other, since
// both products are 0.
bool SameLineDirection(const trLineGeo& a, const trLineGeo& b, bool eitherWay) {
  const TPt3d da = a.end - a.start, db = b.end - b.start;
  const TPt3d c = Cross(da, db);
  const double k = 5e-5;
  if (Dot(c, c) > k * k * Dot(da, da) * Dot(db, db)) return false;
  return eitherWay || Dot(da, db) >= 0;
}

bool SameArc(const trCircleGeo& a, const trCircleGeo& b) {
  return a.direction == b.direction && Near(a.radius, b.radius, xAccuracy) && NearPt(a.centre, b.centre, xAccuracy);
}

bool SameGeometry(const CFeature& a, const CFeature& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kFeatLine: case kFeatRapid: case kFeatLineIJK: case kFeatRapidIJK:
      // Rapids match in either direction; feed lines must also point the same way. Position is not
      // compared, so parallel lines match.
      return SameLineDirection({a.start(), a.end()}, {b.start(), b.end()}, a.type == kFeatRapid || a.type == kFeatRapidIJK);
    case kFeatCircle: case kFeatArcThread:
      return SameArc(FeatureCircleGeo(a), FeatureCircleGeo(b));
    default:
      return false;
  }
}

// Stricter than SameGeometry: the ends must agree in order, so a line and its reverse differ.
// Types without a case of their own are equal by type alone.
bool SameElement(const CFeature& a, const CFeature& b) {
  if (a.type != b.type) return false;
  const double e = xAccuracy;
  switch (a.type) {
    case kFeatPoint:
      return NearPt(a.start(), b.start(), e);
    case kFeatLine: case kFeatRapid: case kFeatThread: case kFeatLineIJK: case kFeatRapidIJK:
      return NearPt(a.start(), b.start(), e) && NearPt(a.end(), b.end(), e);
    case kFeatCircle: case kFeatArcThread: {
      const trCircleGeo ga = FeatureCircleGeo(a), gb = FeatureCircleGeo(b);
      return NearPt(ga.start, gb.start, e) && NearPt(ga.end, gb.end, e) && NearPt(ga.centre, gb.centre, e) &&
             Near(ga.radius, gb.radius, 5e-5) && ga.direction == gb.direction;
    }
    case kFeatCTool:
      return a.u.ctool.code == b.u.ctool.code;
    default:
      return true;
  }
}

bool ArcEndsOnCircle(const trCircleGeo& arc, double tolerance) {
  // Measured in x and y only, so a helical arc passes whatever its z.
  auto on = [&](const TPt3d& p) { return Near(std::hypot(p.x - arc.centre.x, p.y - arc.centre.y), arc.radius, tolerance); };
  return on(arc.start) && on(arc.end);
}

TPt3d ProjectOnElement(const TPt3d& p, const CFeature& f) {
  TPt3d q = p;
  if (f.type == kFeatLine || f.type == kFeatLineIJK) {
    const trLineGeo l{f.start(), f.end()};
    return ProjectToLine3d(q, l);
  }
  if (IsArcKind(f.type)) return ProjectToArc(q, FeatureCircleGeo(f), nullptr);
  // Other types return the point unchanged, so the distance check in FindElementAtPoint passes and
  // its locate call decides.
  return q;
}

// The first matching element wins, so at a joint the earlier one is reported, normally at its end.
// On kLocOutside, index and parameter are left untouched.
int FindElementAtPoint(const TPt3d& p, CPath& path, int32_t& index, double& parameter) {
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) continue;
    const TPt3d q = ProjectOnElement(p, f);
    // Compares x and y only, a cheap rejection before the full locate test.
    if (!Near(q.x, p.x, xAccuracy) || !Near(q.y, p.y, xAccuracy)) continue;
    const int code = LocateOnFeatureTol(f, p, xAccuracy, false);
    if (code == kLocOutside) continue;
    index = i;
    parameter = code == kLocAtStart ? 0 : code == kLocAtEnd ? 1 : f.param(p);
    return code;
  }
  return kLocOutside;
}

void WritePathWithCoord(CLoopReader& reader, CPath& out, int axis, double value) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    f.set_coord(axis, value);
    out.append(f);
  }
}

bool FirstValidStart(const CFeature& a, const CFeature& b, const CFeature& c, TPt3d& out) {
  for (const CFeature* f : {&a, &b, &c})
    if (f->type != kFeatNothing) {
      out = f->start();
      return true;
    }
  return false;
}

// Walks the range again from its first element when it is shorter than the length asked for. A
// range 10 long and a length of 25 give two full passes and then 5 more, the last element being
// trimmed to fit.
CPath& TakeLength(CLoopReader& reader, double length, CPath& out) {
  if (length <= xAccuracy) return out;
  double left = length;
  CFeature f;
  reader.reset();
  // Each pass over the range must use up some length, or the range has none to give.
  while (left > xAccuracy) {
    double used = 0;
    for (reader.reset(); !reader.at_end() && left > xAccuracy; reader.next()) {
      reader.current(f);
      // Elements without motion length count as 0 but are still copied, so they keep their place
      // between the moves.
      const double len = IsMoveElemKind(f.type) && f.type != kFeatDwell ? f.length() : 0;
      if (len > left) {
        f.trim_at(left / len, nullptr, true);
        used += left;
        left = 0;
      } else {
        used += len;
        left -= len;
      }
      out.append(f);
    }
    // Without this a range with no length would loop forever.
    if (used <= xAccuracy) break;
  }
  return out;
}

// Reverses each element as well as their order. With keepFirst, A B C D becomes A D C B, each
// reversed: in a closed loop reversed A ends where A began, which is where reversed D starts, so
// the loop stays joined and A stays first.
void ReverseSubrange(CPath& path, int32_t first, int32_t last, bool keepFirst) {
  if (last < first) return;
  std::vector<CFeature> items;
  CFeature f;
  // The whole range is read before anything is written, since the puts below overwrite the same
  // indices.
  for (int32_t i = first; i <= last; ++i) {
    path.get(i, f);
    Reversed(f);
    items.push_back(f);
  }
  int32_t at = first;
  if (keepFirst) path.put(at++, items.front());
  const size_t from = keepFirst ? 1 : 0;
  for (size_t k = items.size(); k-- > from;) path.put(at++, items[k]);
}

void ReverseLoopKeepStart(CPath& path) {
  if (path.has_no_moves(false)) return;
  ReverseSubrange(path, 0, path.count() - 1, true);
}

void FlattenFlatArcs(CPathReader& reader) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsArcKind(f.type)) continue;
    const trCircleGeo arc = FeatureCircleGeo(f);
    // Ends that meet in x and y may belong to a full circle, which a line between them would
    // erase.
    if (Near(arc.start.x, arc.end.x, xAccuracy) && Near(arc.start.y, arc.end.y, xAccuracy)) continue;
    if (ArcHeight(arc) >= 2 * xAccuracy) continue;
    f.type = kFeatLine;  // the ends stay; the circle bytes are not read by a LINE
    reader.path()->put(reader.index(), f);
  }
}

std::vector<CFeature> ReadElements(CPath& path) {
  std::vector<CFeature> out;
  const int32_t n = path.count();
  out.reserve(n > 0 ? size_t(n) : 0);
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (path.get(i, f)) out.push_back(f);
  }
  return out;
}

// Monotone on each axis separately: a step against the sign of the sum so far fails. Z going 0, 5,
// 3 has a sum of 5 and then a step of -2, so the result is false. Zero steps are ignored, and
// there is no tolerance for tiny reversals.
bool IsMonotonePath(CPath& path) {
  double sum[3] = {0, 0, 0};
  CFeature f;
  std::vector<ParamPoint> pts;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    pts.clear();
    // Curves are checked through their sampled points, because the two ends alone would hide a
    // turn in between. Elements that cannot be stepped fall back to start and end.
    if (f.type == kFeatDwell || f.type == kFeatPoint || !StepFeatureToPoints(f, 100 * xAccuracy, pts)) {
      pts = {{0, f.start()}, {1, f.end()}};
    }
    for (size_t k = 1; k < pts.size(); ++k) {
      const double d[3] = {pts[k].pt.x - pts[k - 1].pt.x, pts[k].pt.y - pts[k - 1].pt.y, pts[k].pt.z - pts[k - 1].pt.z};
      for (int a = 0; a < 3; ++a) {
        if (d[a] != 0 && sum[a] != 0 && (d[a] > 0) != (sum[a] > 0)) return false;
        sum[a] += d[a];
      }
    }
  }
  return true;
}

bool HasDegenerateElement(CLoopReader& reader) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    // A circle is judged by its radius, as a full circle has matching ends without being
    // degenerate.
    if (f.type == kFeatCircle) {
      if (f.u.std_feat.feat_type.acircle.radius <= 5e-5) return true;
    } else if (NearPt(f.start(), f.end(), xAccuracy)) {
      return true;
    }
  }
  return false;
}

// With snap, a direction already along an axis is returned unrotated, and one that would cross an
// axis stops on it as a unit vector. Turning (1, 0.1) by -10 degrees gives about (1.002, -0.075);
// y has changed sign, so the result is (1, 0).
TPt3d RotateDirection(const TPt3d& v, double degrees, bool snap) {
  if (snap && (std::fabs(v.x) <= 5e-5 || std::fabs(v.y) <= 5e-5)) return v;
  const double a = degrees * 3.14159265358979323846 / 180.0;
  TPt3d r{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
  if (snap) {
    auto sign = [](double s) { return s >= 0 ? 1.0 : -1.0; };
    if ((r.x > 0) != (v.x > 0) && r.x != v.x) {
      r = {0, sign(r.y + v.y), v.z};
    } else if ((r.y > 0) != (v.y > 0) && r.y != v.y) {
      r = {sign(r.x + v.x), 0, v.z};
    }
  }
  return r;
}

void AppendBoxOutlineAround(CPath& path, const BoxOutlineSpec& spec, double margin) {
  CBox3d box;
  box.max = {margin, margin, 0};
  box.min = {-margin, -margin, 0};
  AppendBoxOutline(box, spec, path);
}

// Joint gaps fall in three bands: up to x they are ignored, up to xAccuracy they are closed in out
// by moving the start, and beyond that they are bridged with a line. Only the last band makes the
// result false. The path itself is not changed.
bool CheckPathContinuity(CPath& path, bool close, bool skipJoints, CPath* out) {
  const double x = 0.0002 * xAccuracy;
  bool continuous = true, firstPending = true;
  const bool checkJoints = !skipJoints;
  TPt3d prevEnd;
  if (close) {
    // Seeding with the path's last point makes the first move be checked against it, so the
    // closing joint is handled like the others.
    if (path.last_point(&prevEnd, nullptr)) firstPending = false;
    else continuous = false;
  }
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (!IsMoveElemKind(f.type) || f.type == kFeatDwell) {
      if (out) out->append(f);
      continue;
    }
    if (IsArcKind(f.type) && !ArcEndsOnCircle(FeatureCircleGeo(f), x)) {
      continuous = false;
      if (out) {
        trCircleGeo arc = FeatureCircleGeo(f);
        ArcRecalcCenter(arc);
        SetFeatureCentre(f, arc.centre);
      }
    }
    if (checkJoints && !firstPending && (f.start() - prevEnd).length() > x) {
      if ((f.start() - prevEnd).length() > xAccuracy) {
        continuous = false;
        if (out) {
          CFeature bridge(f);
          bridge.set_type(kFeatLine);
          bridge.set_start(prevEnd);
          bridge.trFeature::set_end(f.start());
          out->append(bridge);
        }
      } else if (out) {
        f.set_start(prevEnd);
        if (IsArcKind(f.type)) {
          trCircleGeo arc = FeatureCircleGeo(f);
          // Moving the start leaves the old centre slightly off, so it is worked out again for the
          // new ends.
          ArcRecalcCenter(arc);
          SetFeatureCentre(f, arc.centre);
        }
      }
    }
    prevEnd = f.end();
    firstPending = false;
    if (out) out->append(f);
  }
  return continuous;
}

// Looks forward from the position first and takes a start point, then backward and takes an end
// point. An index past the end goes straight to the backward search; a negative one searches
// forward from 0.
bool MotionPointNear(CPath& path, const CPathPos& position, TPt3d& out) {
  const int32_t n = path.count();
  if (n <= 0) return false;
  CFeature f;
  const int32_t from = std::max<int32_t>(position.index, 0);
  for (int32_t i = from; i < n; ++i) {
    if (!IsPathMotionType(path.type_at(i)) || !path.get(i, f)) continue;
    // The element at the position is read from the position on.
    const double t = i == position.index ? std::clamp(position.parameter, 0.0, 1.0) : 0.0;
    out = t > 0 ? f.point_at(t) : f.start();
    return true;
  }
  for (int32_t i = std::min(position.index, n - 1); i >= 0; --i) {
    if (!IsPathMotionType(path.type_at(i)) || !path.get(i, f)) continue;
    out = f.end();
    return true;
  }
  return false;
}

void DropConnectionIfApart(GeoRef& ref, const TPt3d& point, double tolerance) {
  if (ref.type == kGeoNone || !IsValidGeo(ref)) return;
  double at[3];
  // A reference whose start cannot be read is kept, since nothing shows that it lies apart.
  if (!GetGeoStartInCS(ref, GetCurCS(), at)) return;
  if (std::fabs(at[0] - point.x) > tolerance || std::fabs(at[1] - point.y) > tolerance ||
      std::fabs(at[2] - point.z) > tolerance)
    ref = kNoGeoRef;
}
