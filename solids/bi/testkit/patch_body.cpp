/*
 * Evaluates a one-face sheet on a cylinder, torus, sphere, plane or B-spline and answers the Shape
 * queries about it. A spec becomes a PatchShape, whose constructor fixes the trim polygon, its
 * parameter box, the expanded knots and the topology; the validity check then reads that state,
 * and a shape that passes can be added as a body. Boxes, facets, normals and inverse searches are
 * sampled from one point evaluator, while derivatives and the rational spline form have closed
 * forms of their own. What the shapes share is the list of requested trim tolerances.
 */
#include "solids/bi/testkit/patch_body.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solids/bi/testkit/testkit.h"

namespace bi {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes each knot out as often as its multiplicity says, the form that Basis indexes: knots {0,
// 1} with multiplicities {3, 3} give {0, 0, 0, 1, 1, 1}. A knot past the end of mults counts once.
std::vector<double> Expand(const std::vector<double>& knots, const std::vector<int>& mults) {
  std::vector<double> k;
  for (size_t i = 0; i < knots.size(); ++i)
    for (int j = 0; j < (i < mults.size() ? mults[i] : 1); ++j) k.push_back(knots[i]);
  return k;
}

// Highest spline degree the patches evaluate: the basis sits in stack buffers, since the iso
// lengths evaluate a patch hundreds of thousands of times.
constexpr int kMaxPatchDegree = 31;

// The degree + 1 basis functions that do not vanish at t (Cox and de Boor) into N, and the
// index of the first of them.
int Basis(const std::vector<double>& k, int degree, int n, double t, double* N) {
  // The span stops at n - 1, so t at or past the last knot uses the last span, and t before the
  // first knot uses the first. Outside the knots the end pieces simply run on, which faceNormal
  // needs at the border.
  int span = degree;
  while (span < n - 1 && t >= k[size_t(span + 1)]) ++span;
  for (int j = 0; j <= degree; ++j) N[j] = 0;
  N[0] = 1;
  double left[kMaxPatchDegree + 1], right[kMaxPatchDegree + 1];
  // Raises the degree by one each pass. With degree 1, knots {0, 0, 1, 1} and t = 0.25, left[1] is
  // 0.25 and right[1] is 0.75, so N becomes {0.75, 0.25}; the values sum to 1.
  for (int j = 1; j <= degree; ++j) {
    left[j] = t - k[size_t(span + 1 - j)];
    right[j] = k[size_t(span + j)] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      // A zero denominator means an empty knot interval, whose term counts as 0.
      const double tmp = d != 0 ? N[r] / d : 0;
      N[r] = saved + right[r + 1] * tmp;
      saved = left[j - r] * tmp;
    }
    N[j] = saved;
  }
  return span - degree;
}

// The surface point from the knots already expanded.
CBiPoint SplinePoint(const NeutralSurface& s, const std::vector<double>& ku, const std::vector<double>& kv, double u,
                     double v) {
  // Checked before the stack arrays are used: a higher degree would run Basis past their end.
  if (s.degU < 0 || s.degV < 0 || s.degU > kMaxPatchDegree || s.degV > kMaxPatchDegree) return CBiPoint();
  double Nu[kMaxPatchDegree + 1], Nv[kMaxPatchDegree + 1];
  const int iu = Basis(ku, s.degU, s.nU, u, Nu), iv = Basis(kv, s.degV, s.nV, v, Nv);
  double x = 0, y = 0, z = 0, w = 0;
  for (int i = 0; i <= s.degU; ++i)
    for (int j = 0; j <= s.degV; ++j) {
      // Four doubles per pole, the v index fastest: with nV = 2 the pole (1, 1) starts at 4 * (1 *
      // 2 + 1) = 12. The poles hold plain coordinates, so the weight is multiplied in here.
      const double* p = &s.poles[size_t(4 * ((iu + i) * s.nV + iv + j))];
      const double b = Nu[i] * Nv[j] * (s.rational ? p[3] : 1.0);
      x += b * p[0], y += b * p[1], z += b * p[2], w += b;
    }
  return w != 0 ? CBiPoint(x / w, y / w, z / w) : CBiPoint();
}

// The control points of a circular arc of the unit circle from angle a to b as a rational
// quadratic B-spline with knots at the angles of its pieces (at most a quarter turn each).
struct Arc {
  std::vector<double> x, y, w, knots;  // knots every one repeated
  std::vector<double> joints;          // the angles of the pieces' ends
};
// Each piece adds a middle and an end pole, and neighbours share the pole between them. From 0 to
// pi there are 2 pieces, 5 poles and the 8 knots 0, 0, 0, pi/2, pi/2, pi, pi, pi, which is poles +
// degree + 1.
Arc UnitArc(double a, double b) {
  Arc arc;
  // The 1e-12 keeps a span that rounding put a hair above a whole number of quarter turns from
  // getting one more piece. Pieces this short keep cos(h) at about 0.707 or more, so the divisions
  // by it stay well away from zero.
  const int pieces = std::max(1, int(std::ceil((b - a) / (kPi / 2) - 1e-12)));
  arc.knots = {a, a, a};
  arc.joints.push_back(a);
  for (int i = 0; i < pieces; ++i) {
    const double p0 = a + (b - a) * i / pieces, p1 = a + (b - a) * (i + 1) / pieces, h = 0.5 * (p1 - p0);
    if (i == 0) arc.x.push_back(std::cos(p0)), arc.y.push_back(std::sin(p0)), arc.w.push_back(1);
    const double m = p0 + h;
    // The middle pole is where the tangents at the two ends meet. For the quarter turn from 0 it
    // is (1, 1) with weight 0.707.
    arc.x.push_back(std::cos(m) / std::cos(h)), arc.y.push_back(std::sin(m) / std::cos(h)), arc.w.push_back(std::cos(h));
    arc.x.push_back(std::cos(p1)), arc.y.push_back(std::sin(p1)), arc.w.push_back(1);
    arc.joints.push_back(p1);
    if (i + 1 < pieces) arc.knots.insert(arc.knots.end(), {p1, p1});
  }
  arc.knots.insert(arc.knots.end(), {b, b, b});
  return arc;
}
// The arc's parameter of the point at angle t: within a piece of half angle h about m, the
// rational quadratic runs as tan((angle - m) / 2) = tan(h / 2) (2 s - 1).
double ArcParam(const Arc& arc, double t) {
  size_t i = 0;
  while (i + 2 < arc.joints.size() && t > arc.joints[i + 1]) ++i;
  const double p0 = arc.joints[i], p1 = arc.joints[i + 1], h = 0.5 * (p1 - p0), m = p0 + h;
  // s does not grow evenly with the angle: on the quarter turn from 0, pi/4 gives s = 0.5, but
  // pi/8 gives about 0.26 and so the parameter 0.408 instead of 0.393. Angles have to pass through
  // here before they are used on the spline.
  const double s = 0.5 * (std::tan(0.5 * (t - m)) / std::tan(0.5 * h) + 1);
  return p0 + s * (p1 - p0);
}

// The inverse of Expand for a sorted list. Exact comparison is enough because the repeats are
// copies of one double.
void CompressKnots(const std::vector<double>& all, std::vector<double>& knots, std::vector<int>& mults) {
  knots.clear(), mults.clear();
  for (double k : all) {
    if (!knots.empty() && k == knots.back()) ++mults.back();
    else knots.push_back(k), mults.push_back(1);
  }
}

// Nothing changes after construction, so the queries are const. The single face ignores its index
// argument, but edge and vertex indices go straight into the trim list and must lie in 0 .. n - 1
// for n corners.
class PatchShape : public Shape {
 public:
  explicit PatchShape(const PatchSpec& s) : s_(s) {
    // An absent polygon becomes the corners of the box, counter-clockwise from (u0, v0), so the
    // rest handles one case. With a polygon given, u0 .. v1 go unread and the box comes from its
    // corners.
    if (s_.trim.empty()) s_.trim = {s_.u0, s_.v0, s_.u1, s_.v0, s_.u1, s_.v1, s_.u0, s_.v1};
    const int n = int(s_.trim.size() / 2);
    b_[0] = b_[2] = 1e300, b_[1] = b_[3] = -1e300;
    for (int i = 0; i < n; ++i) {
      b_[0] = std::min(b_[0], s_.trim[size_t(2 * i)]), b_[1] = std::max(b_[1], s_.trim[size_t(2 * i)]);
      b_[2] = std::min(b_[2], s_.trim[size_t(2 * i + 1)]), b_[3] = std::max(b_[3], s_.trim[size_t(2 * i + 1)]);
    }
    if (s_.surface == kPatchSpline) {
      ku_ = Expand(s_.spline.knotsU, s_.spline.multsU);
      kv_ = Expand(s_.spline.knotsV, s_.spline.multsV);
    }
    t_.type = 5;
    t_.regionType = {2};
    t_.faceRegion = {0};
    t_.faceEdges = {{}};
    t_.faceEdgeSense = {{}};
    t_.faceLoops = {1};
    for (int i = 0; i < n; ++i) {
      t_.faceEdges[0].push_back(i);
      t_.faceEdgeSense[0].push_back(1);
      t_.edgeRegion.push_back(0);
      t_.edgeFaces.push_back({0});
      // Edge i leaves corner i, and corner i joins edges i - 1 and i. With 4 corners edge 3 ends
      // at vertex 0, whose edges are {3, 0}; adding n before the modulo keeps the index from going
      // negative.
      t_.edgeVertices.push_back({i, (i + 1) % n});
      t_.vertexRegion.push_back(0);
      t_.vertexEdges.push_back({(i + n - 1) % n, i});
    }
  }
  // Needs the box and expanded knots that the constructor made. Pole and knot counts have to match
  // exactly, because Basis and SplinePoint index them without checks.
  bool valid() const {
    const size_t n = s_.trim.size() / 2;
    if (n < 3 || !(b_[1] > b_[0]) || !(b_[3] > b_[2])) return false;
    if (s_.surface == kPatchSpline)
      return s_.spline.kind == kSplineSurface && s_.spline.nU > s_.spline.degU && s_.spline.nV > s_.spline.degV &&
             s_.spline.poles.size() == size_t(4 * s_.spline.nU * s_.spline.nV) &&
             ku_.size() == size_t(s_.spline.nU + s_.spline.degU + 1) && kv_.size() == size_t(s_.spline.nV + s_.spline.degV + 1);
    if (s_.surface == kPatchPlane) return true;
    // The tube radius must stay below r1, so that r1 + r2 cos v is positive and the torus does not
    // reach its axis.
    return s_.r1 > 0 && (s_.surface != kPatchTorus || (s_.r2 > 0 && s_.r2 < s_.r1));
  }

  const Topology& topology() const override { return t_; }
  CBiBBox bodyBox(bool, const CBiTransform* t) const override {
    CBiBBox b;
    constexpr int n = 24;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        // Each sample is mapped before it is added, so this is the box of the mapped points, not
        // the box of a mapped box.
        CBiPoint p = at(b_[0] + (b_[1] - b_[0]) * i / n, b_[2] + (b_[3] - b_[2]) * j / n);
        b.add(t ? t->apply(p) : p);
      }
    return b;
  }
  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    if (kind == kFace) return bodyBox(precise, t);
    CBiBBox b;
    if (kind == kVertex) {
      CBiPoint p = vertexPoint(index);
      b.add(t ? t->apply(p) : p);
      return b;
    }
    for (int i = 0; i <= 32; ++i) {
      CBiPoint p;
      edgeEval(index, i / 32.0, p);
      b.add(t ? t->apply(p) : p);
    }
    return b;
  }
  CBiPoint vertexPoint(int index) const override {
    return at(s_.trim[size_t(2 * index)], s_.trim[size_t(2 * index + 1)]);
  }
  bool faceStrips(int, double, std::vector<Strip>& out) const override {
    out.clear();
    constexpr int n = 8;
    auto node = [&](int i, int j, Strip& s) {
      const double u = b_[0] + (b_[1] - b_[0]) * i / n, v = b_[2] + (b_[3] - b_[2]) * j / n;
      const CBiPoint p = at(u, v);
      CBiUnitVector nv;
      faceNormal(0, u, v, nv);
      s.points.push_back({float(p.x), float(p.y), float(p.z)});
      s.normals.push_back({float(nv.x), float(nv.y), float(nv.z)});
    };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        Strip a, b;
        // Both triangles of a cell run counter-clockwise in (u, v): (0,0), (1,0), (1,1) and (0,0),
        // (1,1), (0,1).
        node(i, j, a), node(i + 1, j, a), node(i + 1, j + 1, a);
        node(i, j, b), node(i + 1, j + 1, b), node(i, j + 1, b);
        out.push_back(a), out.push_back(b);
      }
    return true;
  }
  bool edgePoints(int edge, double, std::vector<CBiPoint>& out) const override {
    out.clear();
    for (int i = 0; i <= 32; ++i) {
      CBiPoint p;
      edgeEval(edge, i / 32.0, p);
      out.push_back(p);
    }
    return true;
  }
  bool massProps(double, MassProps&) const override { return false; }
  bool faceEval(int, double u, double v, CBiPoint& p) const override {
    p = at(u, v);
    return true;
  }
  // The nearest point: a grid over the box, then finer grids about the best node.
  bool faceParam(int, const CBiPoint& p, double& u, double& v) const override {
    double lo[2] = {b_[0], b_[2]}, hi[2] = {b_[1], b_[3]}, best = 1e300;
    u = 0.5 * (lo[0] + hi[0]), v = 0.5 * (lo[1] + hi[1]);
    for (int round = 0; round < 8; ++round) {
      constexpr int n = 24;
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const double uu = lo[0] + (hi[0] - lo[0]) * i / n, vv = lo[1] + (hi[1] - lo[1]) * j / n;
          const double d = (at(uu, vv) - p).length();
          if (d < best) best = d, u = uu, v = vv;
        }
      // Two cells to each side of the best node make the next window at most a sixth as wide, so
      // in the eighth round the nodes are about 1.5e-7 of the box apart. Clipping to the box keeps
      // the answer on the patch even for a point beyond it.
      const double du = 2 * (hi[0] - lo[0]) / n, dv = 2 * (hi[1] - lo[1]) / n;
      lo[0] = std::max(b_[0], u - du), hi[0] = std::min(b_[1], u + du);
      lo[1] = std::max(b_[2], v - dv), hi[1] = std::min(b_[3], v + dv);
    }
    return true;
  }
  bool faceNormal(int, double u, double v, CBiUnitVector& n) const override {
    // Central differences with steps in proportion to the box. At the border they reach just
    // outside it, where the evaluator still works.
    const double hu = 1e-6 * (b_[1] - b_[0]), hv = 1e-6 * (b_[3] - b_[2]);
    const CBiVector c = (at(u + hu, v) - at(u - hu, v)) * (at(u, v + hv) - at(u, v - hv));
    if (!(c.length() > 0)) return false;
    n = CBiUnitVector(s_.reversed ? c * -1.0 : c);
    return true;
  }
  bool faceBounds(int, double b[4]) const override {
    std::copy(b_, b_ + 4, b);
    return true;
  }
  bool faceDerivs(int, double u, double v, int order, std::vector<CBiVector>& out) const override {
    if (order < 0 || order > kBiMaxDerivOrder) return false;
    // f is the distance from the axis and g the height, both functions of v. For the torus f = r1
    // + r2 cos v, so r1 counts in order 0 and drops out of the derivatives.
    double f[kBiMaxDerivOrder + 1] = {}, g[kBiMaxDerivOrder + 1] = {};
    for (int j = 0; j <= order; ++j)
      switch (s_.surface) {
        case kPatchCylinder:
          f[j] = j == 0 ? s_.r1 : 0;
          g[j] = j == 0 ? v : j == 1 ? 1 : 0;
          break;
        case kPatchTorus:
          f[j] = (j == 0 ? s_.r1 : 0) + s_.r2 * CosDeriv(v, j);
          g[j] = s_.r2 * SinDeriv(v, j);
          break;
        case kPatchSphere:
          f[j] = s_.r1 * CosDeriv(v, j);
          g[j] = s_.r1 * SinDeriv(v, j);
          break;
        default: break;
      }
    if (s_.surface == kPatchPlane) {
      out.assign(size_t((order + 1) * (order + 1)), CBiVector());
      out[0] = CBiVector(s_.origin.x + u, s_.origin.y + v, s_.origin.z);
      // Index 1 is d/dv and index order + 1 is d/du, as in AxialSurfaceDerivs.
      if (order >= 1) out[1] = CBiVector(0, 1, 0), out[size_t(order + 1)] = CBiVector(1, 0, 0);
      return true;
    }
    if (s_.surface == kPatchSpline) return false;  // the kit evaluates its splines by points only
    AxialSurfaceDerivs(s_.origin, u, order, f, g, out);
    return true;
  }
  bool surfaceParams(int, SurfaceParams& p) const override {
    // These ranges belong to the whole surface, not to the patch: first the limits in u and v,
    // then the length after which each direction repeats, 0 where it does not.
    constexpr double inf = std::numeric_limits<double>::infinity(), turn = 2 * 3.14159265358979323846;
    switch (s_.surface) {
      case kPatchCylinder: p = {{0, turn, -inf, inf}, {turn, 0}}; return true;
      case kPatchTorus: p = {{0, turn, 0, turn}, {turn, turn}}; return true;
      case kPatchSphere: p = {{0, turn, -turn / 4, turn / 4}, {turn, 0}}; return true;
      case kPatchPlane: p = {{-inf, inf, -inf, inf}, {0, 0}}; return true;
      default:
        if (ku_.empty() || kv_.empty()) return false;
        p = {{ku_.front(), ku_.back(), kv_.front(), kv_.back()}, {0, 0}};
        return true;
    }
  }
  // Edge i runs straight in the parameter plane from corner i to corner i + 1, t from 0 to 1.
  bool edgeEval(int edge, double t, CBiPoint& p) const override {
    const size_t n = s_.trim.size() / 2, a = size_t(edge), b = (a + 1) % n;
    p = at(s_.trim[2 * a] + t * (s_.trim[2 * b] - s_.trim[2 * a]),
           s_.trim[2 * a + 1] + t * (s_.trim[2 * b + 1] - s_.trim[2 * a + 1]));
    return true;
  }
  bool edgeParam(int edge, const CBiPoint& p, double& t) const override {
    // The narrowing of faceParam in one dimension: each window is at most an eighth of the last,
    // and in the eighth round the samples are about 1.5e-8 apart in t.
    double lo = 0, hi = 1, best = 1e300;
    t = 0;
    for (int round = 0; round < 8; ++round) {
      for (int i = 0; i <= 32; ++i) {
        const double tt = lo + (hi - lo) * i / 32;
        CBiPoint q;
        edgeEval(edge, tt, q);
        if ((q - p).length() < best) best = (q - p).length(), t = tt;
      }
      const double d = 2 * (hi - lo) / 32;
      lo = std::max(0.0, t - d), hi = std::min(1.0, t + d);
    }
    return true;
  }
  bool edgeBounds(int, double b[2]) const override {
    b[0] = 0, b[1] = 1;
    return true;
  }
  int surfaceClass(int) const override {
    return s_.surface == kPatchCylinder ? 3 : s_.surface == kPatchTorus ? 4 : s_.surface == kPatchSphere ? 2
         : s_.surface == kPatchPlane ? 1 : 5;
  }
  bool faceTrimCurves(int, double tol, std::vector<std::vector<double>>& curves) const override {
    // Logged although straight sides come out the same for every tolerance.
    PatchTrimTolerances().push_back(tol);
    curves.clear();
    const size_t n = s_.trim.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      curves.push_back({s_.trim[2 * i], s_.trim[2 * i + 1], s_.trim[2 * j], s_.trim[2 * j + 1]});
    }
    return true;
  }
  // uv goes in as pairs of the face's own parameters and comes back as parameters of the spline in
  // out. A spline patch already uses those, so its pairs stay unchanged.
  bool faceSpline(int, NeutralSurface& out, std::vector<double>& uv) const override {
    if (s_.surface == kPatchPlane) return false;
    if (s_.surface == kPatchSpline) {
      out = s_.spline;
      return true;
    }
    // The rational form: the arc in u times a line (cylinder) or an arc (torus, sphere) in v.
    const Arc au = UnitArc(b_[0], b_[1]);
    out = NeutralSurface();
    out.kind = kSplineSurface;
    out.rational = true;
    out.degU = 2;
    out.nU = int(au.w.size());
    CompressKnots(au.knots, out.knotsU, out.multsU);
    Arc av;
    if (s_.surface == kPatchCylinder) {
      // A line along v needs two poles. Here av.x holds heights, not cosines, and with these knots
      // the spline parameter is v itself.
      av.x = {b_[2], b_[3]}, av.w = {1, 1}, av.knots = {b_[2], b_[2], b_[3], b_[3]};
      out.degV = 1;
    } else {
      av = UnitArc(b_[2], b_[3]);
      out.degV = 2;
    }
    out.nV = int(av.w.size());
    CompressKnots(av.knots, out.knotsV, out.multsV);
    const double R = s_.surface == kPatchTorus ? s_.r1 : 0, r = s_.surface == kPatchTorus ? s_.r2 : s_.r1;
    for (int i = 0; i < out.nU; ++i)
      for (int j = 0; j < out.nV; ++j) {
        const double ax = au.x[size_t(i)], ay = au.y[size_t(i)];
        CBiPoint p;
        if (s_.surface == kPatchCylinder) {
          p = {s_.origin.x + s_.r1 * ax, s_.origin.y + s_.r1 * ay, s_.origin.z + av.x[size_t(j)]};
        } else {
          const double c = av.x[size_t(j)], sv = av.y[size_t(j)];
          p = {s_.origin.x + (R + r * c) * ax, s_.origin.y + (R + r * c) * ay, s_.origin.z + r * sv};
          if (s_.surface == kPatchSphere) p = {s_.origin.x + r * c * ax, s_.origin.y + r * c * ay, s_.origin.z + r * sv};
        }
        // Weighted poles keep the point (x, y, z) and the weight apart, as the neutral form does.
        out.poles.insert(out.poles.end(), {p.x, p.y, p.z, au.w[size_t(i)] * av.w[size_t(j)]});
      }
    for (size_t k = 0; k + 1 < uv.size(); k += 2) {
      uv[k] = ArcParam(au, uv[k]);
      // The cylinder is left out because its v already fits, and its av has no joints for ArcParam
      // to index.
      if (s_.surface != kPatchCylinder) uv[k + 1] = ArcParam(av, uv[k + 1]);
    }
    return true;
  }
  bool check() const override { return true; }
  bool write(std::vector<uint8_t>&) const override { return false; }

 private:
  CBiPoint at(double u, double v) const {
    const CBiPoint& o = s_.origin;
    switch (s_.surface) {
      case kPatchCylinder:
        return {o.x + s_.r1 * std::cos(u), o.y + s_.r1 * std::sin(u), o.z + v};
      case kPatchTorus: {
        const double d = s_.r1 + s_.r2 * std::cos(v);
        return {o.x + d * std::cos(u), o.y + d * std::sin(u), o.z + s_.r2 * std::sin(v)};
      }
      case kPatchSphere:
        return {o.x + s_.r1 * std::cos(v) * std::cos(u), o.y + s_.r1 * std::cos(v) * std::sin(u),
                o.z + s_.r1 * std::sin(v)};
      case kPatchPlane:
        return {o.x + u, o.y + v, o.z};
      default:
        return SplinePoint(s_.spline, ku_, kv_, u, v);
    }
  }
  PatchSpec s_;
  // In the order u min, u max, v min, v max.
  double b_[4];
  // Filled for spline patches only, and kept so that an evaluation need not expand the knots
  // again.
  std::vector<double> ku_, kv_;
  Topology t_;
};

}  // namespace

std::vector<double>& PatchTrimTolerances() {
  static std::vector<double> asked;
  return asked;
}

// Expands both knot lists on each call and checks no sizes: the caller must supply nU + degU + 1
// knots in u, likewise in v, and 4 nU nV pole values.
CBiPoint SplineSurfacePoint(const NeutralSurface& s, double u, double v) {
  return SplinePoint(s, Expand(s.knotsU, s.multsU), Expand(s.knotsV, s.multsV), u, v);
}

std::unique_ptr<Shape> MakePatchShape(const PatchSpec& spec) {
  auto shape = std::make_unique<PatchShape>(spec);
  if (!shape->valid()) return nullptr;
  return shape;
}

CBiId MakePatchBody(const PatchSpec& spec) {
  std::unique_ptr<Shape> shape = MakePatchShape(spec);
  if (!shape) return CBiId{0};
  return AddShapeBody(std::move(shape));
}

// Each derivative shifts the function by a quarter turn: the second of cos is cos(x + pi) = -cos
// x. Zeros may come out as rounding residue, such as about 6e-17.
double CosDeriv(double x, int j) { return std::cos(x + j * 1.57079632679489661923); }
double SinDeriv(double x, int j) { return std::sin(x + j * 1.57079632679489661923); }

void AxialSurfaceDerivs(const CBiPoint& origin, double u, int order, const double* f, const double* g,
                        std::vector<CBiVector>& out) {
  out.assign(size_t((order + 1) * (order + 1)), CBiVector());
  for (int i = 0; i <= order; ++i)
    for (int j = 0; j <= order; ++j) {
      // The height does not depend on u, so g counts for i = 0 alone. A cylinder of radius r at
      // order 1 gives the point, (0, 0, 1), r (-sin u, cos u, 0) and a zero mixed derivative.
      CBiVector d(f[j] * CosDeriv(u, i), f[j] * SinDeriv(u, i), i == 0 ? g[j] : 0);
      if (i == 0 && j == 0) d = d + CBiVector(origin.x, origin.y, origin.z);
      out[size_t(i * (order + 1) + j)] = d;
    }
}

}  // namespace bi
