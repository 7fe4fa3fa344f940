#include "solids/build/profile_shapes.h"

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/readers/readers_algo.h"
#include "platform/vecmat_scale.h"
#include "solids/bi/body_interface.h"

namespace {

// The matrix between two coordinate systems, or none when they are the same.
const trMatrix* CSMatrix(int16_t from, int16_t to) {
  return from == to ? nullptr : GetMatrixCSToCS(from, to, true);
}

CBiPoint ToModellerPoint(const TPt3d& p) {
  const double k = ModellerToFactor();
  return {p.x * k, p.y * k, p.z * k};
}

// The modeller's form of a spline: its flags, its control points and the knots expanded with the
// two outer knots the stored form leaves out.
void SplineToBiCurve(const Geom::Spline& s, SBiSplineCurve& c) {
  c.degree = s.degree();
  c.rational = s.rational() ? 1 : 0;
  c.closed = s.closed() ? 1 : 0;
  c.periodic = s.periodic() ? 1 : 0;
  c.alloc_controls(s.c_count());
  for (int i = 0; i < s.c_count(); ++i) {
    const Ctrl& p = s.ctrl(i);
    double* d = c.controls + 4 * i;
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = p.w;
  }
  std::vector<double> knots;
  s.expand_knots(knots);
  if (!knots.empty()) {
    knots.insert(knots.begin(), knots.front());
    knots.push_back(knots.back());
  }
  c.alloc_knots(int32_t(knots.size()));
  std::copy(knots.begin(), knots.end(), c.knots);
}

void ScaleToModeller(Geom::Spline& s) {
  const double k = ModellerToFactor();
  if (k == 1) return;
  trMatrix m;
  ScalingMatrix(m, TPt3d{k, k, k});
  s.transform(m);
}

// Emits a spline as one spline edge: interior knots removed within the tolerance, scaled into
// modeller units, the knot vector expanded with the two outer knots the stored form leaves out.
void AddCleanSplineEdge(Geom::Spline& s) {
  if (s.k_count() == 0) return;
  s.remove_knots(xAccuracy);
  ScaleToModeller(s);
  const int n = s.c_count();
  std::vector<double> x(static_cast<size_t>(n)), y(x), z(x), w(x);
  for (int i = 0; i < n; ++i) {
    const Ctrl& c = s.ctrl(i);
    x[size_t(i)] = c.x, y[size_t(i)] = c.y, z[size_t(i)] = c.z, w[size_t(i)] = c.w;
  }
  std::vector<double> knots;
  s.expand_knots(knots);
  if (knots.empty()) return;
  knots.insert(knots.begin(), knots.front());
  knots.push_back(knots.back());
  BiShapeEdgeSpline(s.degree(), s.rational() ? 1 : 0, s.closed() ? 1 : 0, 0, n, x.data(), y.data(),
                    z.data(), w.data(), int(knots.size()), knots.data());
}

bool SameWithin(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Up to three distinct points of a profile, and the plane through them once they span one.
struct PlanePoints {
  TPt3d p[2];
  int n = 0;
  bool found = false;
  TPt3d normal{0, 0, 1};

  // True when the point helped (it was stored or it settled the plane).
  bool add(const TPt3d& q) {
    if (found) return false;
    for (int i = 0; i < n; ++i)
      if (SameWithin(p[i], q, xAccuracy)) return false;
    if (n < 2) {
      p[n++] = q;
      return true;
    }
    TPt3d a = p[1] - p[0], b = q - p[0];
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (la == 0 || lb == 0) return false;
    a = (1 / la) * a, b = (1 / lb) * b;
    TPt3d c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double l2 = c.x * c.x + c.y * c.y + c.z * c.z;
    if (l2 < 2.5e-9) return false;
    c = (1 / std::sqrt(l2)) * c;
    if (c.z < 0) c = (-1.0) * c;
    normal = c;
    found = true;
    return true;
  }
};

}  // namespace

void AddFeatureEdge(const CFeature& f, int16_t fromCS, int16_t toCS) {
  const trMatrix* m = CSMatrix(fromCS, toCS);
  const int32_t type = f.type;
  if (type == kFeatLine || type == kFeatRapid) {
    TPt3d s = f.start(), e = f.end();
    if (m) TransformPos(s, *m), TransformPos(e, *m);
    BiShapeEdgeLine(ToModellerPoint(s), ToModellerPoint(e));
    return;
  }
  if (type == kFeatCircle || type == kFeatArc3D) {
    Geom::Arc3D arc;
    if (!f.get_arc(arc)) return;
    if (m) arc.transform(*m);
    TPt3d r = arc.rvec();
    const double len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (len == 0) return;
    const double radius = arc.radius() * ModellerToFactor();
    r = (radius / len) * r;
    const TPt3d n = arc.axis();
    BiShapeEdgeEllipse(ToModellerPoint(arc.cp()), CBiUnitVector(n.x, n.y, n.z),
                       CBiVector(r.x, r.y, r.z), 1, 0, arc.angle() * PI / 180);
    return;
  }
  Geom::Spline s;
  if (!f.to_spline(s, false)) return;
  if (m) s.transform(*m);
  bool mixed = false;
  if (SpreadCoincidentCtrl(s.c_count(), s.ctrls(), xAccuracy, &mixed) && !mixed) return;
  s.calc_bbox();
  s.arc_params();
  AddCleanSplineEdge(s);
}

void AddShapeEdges(CPathReader& r, int16_t fromCS, int16_t toCS) {
  BiShapeBegin();
  r.reset();
  ForEachFeature(r, [&](CFeature& f) { AddFeatureEdge(f, fromCS, toCS); });
  BiShapeEnd();
}

void AddProfileShapes(int16_t count, const std::vector<int16_t>& cs, int16_t targetCS,
                      std::vector<CPath>& paths) {
  BiShapeListBegin();
  for (int16_t i = 0; i < count && size_t(i) < paths.size() && size_t(i) < cs.size(); ++i) {
    CPathReader r(&paths[size_t(i)]);
    AddShapeEdges(r, cs[size_t(i)], targetCS);
  }
  BiShapeListEnd();
}

Geom::Spline& ToSpline(CPathReader& r, int16_t fromCS, int16_t toCS, Geom::Spline& s) {
  const trMatrix* m = CSMatrix(fromCS, toCS);
  trMatrix keep;
  if (m) keep = *m;  // the cache entry may change while elements are converted
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    Geom::Spline piece;
    if (!f.to_spline(piece, false)) return;
    if (m) piece.transform(keep);
    s.append(piece);
  });
  return s;
}

void AddProfileSplineShapes(int16_t count, const std::vector<int16_t>& cs, int16_t targetCS,
                            std::vector<CPath>& paths) {
  BiShapeListBegin();
  for (int16_t i = 0; i < count && size_t(i) < paths.size() && size_t(i) < cs.size(); ++i) {
    CPathReader r(&paths[size_t(i)]);
    Geom::Spline s;
    ToSpline(r, cs[size_t(i)], targetCS, s);
    if (s.k_count() == 0) continue;
    BiShapeBegin();
    s.arc_params();
    if (s.k_count() > 0) AddCleanSplineEdge(s);
    BiShapeEnd();
  }
  BiShapeListEnd();
}

void ProfilePlane(CPath& path, TPt3d& centre, TPt3d& normal) {
  PlanePoints plane;
  TPt3d sum{0, 0, 0};
  int n = 0;
  const int32_t count = path.count();
  CFeature f, first, last;
  for (int32_t i = 0; i < count; ++i) {
    if (!path.get(i, f)) continue;
    if (n == 0) first = f;
    last = f;
    sum = sum + f.end();
    ++n;
    if (plane.found || plane.add(f.end())) continue;
    if (f.type == kFeatCircle) {
      plane.add(FeatureCentre(f));
    } else if (f.type == kFeatSpline) {
      Geom::Spline s;
      if (f.to_spline(s, false)) plane.add(s.eval(0.5));
    }
  }
  if (n > 0 && !SameWithin(last.end(), first.start(), xAccuracy)) {
    sum = sum + first.start();
    ++n;
    plane.add(first.start());
  } else if (n == 1) {
    if (first.type == kFeatCircle) {
      // A full circle: its centre is the profile's centre.
      sum = FeatureCentre(first);
      if (!plane.add(sum)) {
        Geom::Arc3D arc;
        if (first.get_arc(arc)) plane.add(arc.eval(0.25));
      }
    } else if (first.type == kFeatSpline) {
      Geom::Spline s;
      if (first.to_spline(s, false) && !plane.add(s.eval(0.5))) plane.add(s.eval(0.25));
    }
  }
  centre = n > 0 ? (1.0 / n) * sum : TPt3d{0, 0, 0};
  normal = plane.normal;
}

SBiSplineLoop2& MakeSplineLoop(CPathReader& r, bool chain, bool close, bool scale, int16_t fromCS,
                               int16_t toCS, bool removeKnots, SBiSplineLoop2& loop) {
  const int32_t n = r.last() - r.first() + 1;
  loop.curves.clear();
  loop.curves.resize(size_t(std::max(n, 0)));
  TPt3d running{0, 0, 0};
  if (chain && close) r.last_point(&running, nullptr);
  trMatrix m;
  const bool move = fromCS != toCS;
  if (move) m = *GetMatrixCSToCS(fromCS, toCS, true);
  size_t slot = 0;
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    const size_t at = slot++;
    if (at >= loop.curves.size()) return;
    Geom::Spline s;
    if (!f.to_spline(s, false) || s.k_count() == 0) return;
    if (chain) {
      if (close || at > 0) s.set_sp(running);
      running = s.last_cp();
    }
    if (removeKnots) s.remove_knots(xAccuracy);
    if (move) s.transform(m);
    if (scale) ScaleToModeller(s);
    SplineToBiCurve(s, loop.curves[at]);
  });
  return loop;
}
