#include "solids/bi/occt/occt_mass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace bi::occt {
namespace {

// Ten-point Gauss-Legendre on [-1, 1]: the nodes ±x[k] with weights w[k].
constexpr double kX[5] = {0.1488743389816312108848260, 0.4333953941292471907992659, 0.6794095682990244062343274,
                          0.8650633666889845107320967, 0.9739065285171717200779640};
constexpr double kW[5] = {0.2955242247147528701738930, 0.2692667193099963550912269, 0.2190863625159820439955349,
                          0.1494513491505805931457763, 0.0666713443086881375935688};

// The deepest refinement: 10 * 2^7 nodes in each direction of every interval of continuity,
// and no level of more evaluations of the surface than this.
constexpr int kMaxLevel = 7;
constexpr double kMaxEvaluations = 8e6;

struct Pair {
  double a = 0, v = 0;  // area, and the flux of (P - centre) / 3
  Pair& operator+=(const Pair& o) {
    a += o.a, v += o.v;
    return *this;
  }
  Pair operator*(double s) const { return {a * s, v * s}; }
};

// The breaks of continuity of [lo, hi]: the intervals an adaptor reports and every knot of
// the B-splines under it (the adaptors miss the C0 knots of periodic ones), with lo and hi.
void AddKnots(std::vector<double>& b, const TColStd_Array1OfReal& knots, double period, double lo, double hi) {
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
    if (period <= 0) {
      b.push_back(knots(i));
      continue;
    }
    const double k0 = knots(i) + std::floor((lo - knots(i)) / period) * period;
    for (double k = k0; k <= hi; k += period) b.push_back(k);
  }
}
std::vector<double> Breaks(std::vector<double> b, double lo, double hi) {
  const double eps = 1e-12 * std::max(1.0, hi - lo);
  std::vector<double> out{lo};
  std::sort(b.begin(), b.end());
  for (double k : b)
    if (k > out.back() + eps && k < hi - eps) out.push_back(k);
  out.push_back(hi);
  return out;
}
template <class Adaptor>
void CurveKnots(const Adaptor& c, std::vector<double>& b, double lo, double hi) {
  if (c.GetType() == GeomAbs_BSplineCurve) {
    const auto bs = c.BSpline();
    AddKnots(b, bs->Knots(), bs->IsPeriodic() ? bs->Period() : 0, lo, hi);
  }
  const int n = c.NbIntervals(GeomAbs_C2);
  TColStd_Array1OfReal k(1, n + 1);
  c.Intervals(k, GeomAbs_C2);
  AddKnots(b, k, 0, lo, hi);
}
void SurfaceKnots(const Adaptor3d_Surface& s, std::vector<double>& ub, std::vector<double>& vb, double u0, double u1,
                  double v0, double v1) {
  switch (s.GetType()) {
    case GeomAbs_BSplineSurface: {
      const Handle(Geom_BSplineSurface) bs = s.BSpline();
      AddKnots(ub, bs->UKnots(), bs->IsUPeriodic() ? bs->UPeriod() : 0, u0, u1);
      AddKnots(vb, bs->VKnots(), bs->IsVPeriodic() ? bs->VPeriod() : 0, v0, v1);
      break;
    }
    case GeomAbs_SurfaceOfExtrusion: CurveKnots(*s.BasisCurve(), ub, u0, u1); break;
    case GeomAbs_SurfaceOfRevolution: CurveKnots(*s.BasisCurve(), vb, v0, v1); break;
    case GeomAbs_OffsetSurface: SurfaceKnots(*s.BasisSurface(), ub, vb, u0, u1, v0, v1); break;
    default: break;
  }
  TColStd_Array1OfReal uk(1, s.NbUIntervals(GeomAbs_C2) + 1), vk(1, s.NbVIntervals(GeomAbs_C2) + 1);
  s.UIntervals(uk, GeomAbs_C2);
  s.VIntervals(vk, GeomAbs_C2);
  AddKnots(ub, uk, 0, u0, u1);
  AddKnots(vb, vk, 0, v0, v1);
}

struct Boundary {
  Geom2dAdaptor_Curve curve;
  std::vector<double> breaks;
  double sign;  // -1 for an edge run backwards along its curve
  bool exact;   // a line: the rule of one panel is exact on a plane
};

// Adds to a boundary curve's breaks the parameters where its coordinate `axis` (0 u, 1 v)
// crosses one of `levels`: found by sampling each interval, then by bisection.
void SplitAtCrossings(Boundary& b, int axis, const std::vector<double>& levels) {
  if (levels.empty()) return;
  std::vector<double> extra;
  constexpr int kSamples = 32;
  auto at = [&](double t) { return b.curve.Value(t).Coord(axis + 1); };
  for (size_t i = 0; i + 1 < b.breaks.size(); ++i) {
    const double t0 = b.breaks[i], t1 = b.breaks[i + 1];
    double prevT = t0, prevX = at(t0);
    for (int k = 1; k <= kSamples; ++k) {
      const double t = t0 + (t1 - t0) * k / kSamples, x = at(t);
      for (double level : levels) {
        const double f0 = prevX - level, f1 = x - level;
        if (f0 == 0 || f1 == 0 || (f0 < 0) == (f1 < 0)) continue;
        double lo = prevT, hi = t, flo = f0;
        for (int it = 0; it < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(hi)); ++it) {
          const double mid = 0.5 * (lo + hi), fm = at(mid) - level;
          if ((fm < 0) == (flo < 0)) lo = mid, flo = fm;
          else hi = mid;
        }
        extra.push_back(0.5 * (lo + hi));
      }
      prevT = t, prevX = x;
    }
  }
  b.breaks.insert(b.breaks.end(), extra.begin(), extra.end());
  std::sort(b.breaks.begin(), b.breaks.end());
}

// The integrals over one face's parameter domain D of |Su x Sv| and of (S - c).(Su x Sv) / 3,
// as the boundary integral of G dv, G(u, v) the integral from u0 to u at constant v.
class FaceIntegral {
 public:
  FaceIntegral(const TopoDS_Face& face, const gp_XYZ& centre) : centre_(centre) {
    const TopoDS_Face f = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    surface_.Initialize(f, Standard_True);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    plane_ = surface_.GetType() == GeomAbs_Plane;
    std::vector<double> uk, vk;
    SurfaceKnots(surface_, uk, vk, u0, u1, v0, v1);
    ubreaks_ = Breaks(uk, u0, u1);
    // The integrand is only as smooth as the surface: the boundary is cut where it crosses a
    // break of the surface in u or v as well.
    const std::vector<double> vbreaks = Breaks(vk, v0, v1);
    const std::vector<double> uinner(ubreaks_.begin() + 1, ubreaks_.end() - 1),
        vinner(vbreaks.begin() + 1, vbreaks.end() - 1);
    ok_ = true;
    for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED) continue;
      double a, b;
      Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, f, a, b);
      if (pc.IsNull()) {
        ok_ = false;
        return;
      }
      Boundary bd{Geom2dAdaptor_Curve(pc, a, b), {}, edge.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0, false};
      std::vector<double> ck;
      CurveKnots(bd.curve, ck, a, b);
      bd.breaks = Breaks(ck, a, b);
      SplitAtCrossings(bd, 0, uinner);
      SplitAtCrossings(bd, 1, vinner);
      bd.exact = bd.curve.GetType() == GeomAbs_Line;
      exact_ = exact_ && bd.exact;
      edges_.push_back(std::move(bd));
    }
    exact_ = exact_ && plane_;
  }

  bool ok() const { return ok_; }
  // The integrand is affine on a plane and the boundary polygonal: one panel is the exact value.
  bool exact() const { return exact_; }

  Pair at(int level) {
    if (done_[level]) return cache_[level];
    level_ = level;
    Pair sum;
    const int n = 1 << level;
    for (const Boundary& b : edges_)
      for (size_t i = 0; i + 1 < b.breaks.size(); ++i) {
        const double lo = b.breaks[i], h = (b.breaks[i + 1] - lo) / n;
        Pair part;
        for (int p = 0; p < n; ++p) {
          const double mid = lo + (p + 0.5) * h;
          for (int k = 0; k < 5; ++k)
            for (double t : {mid - 0.5 * h * kX[k], mid + 0.5 * h * kX[k]}) {
              gp_Pnt2d uv;
              gp_Vec2d d;
              b.curve.D1(t, uv, d);
              if (d.Y() != 0) part += inner(uv.X(), uv.Y(), level) * (kW[k] * d.Y());
            }
        }
        sum += part * (0.5 * h * b.sign);
      }
    done_[level] = true;
    return cache_[level] = sum;
  }
  // What the next level would cost: each level doubles the nodes in both directions.
  double evaluationsAfter(int level) const { return 4.0 * evaluations_[level]; }

 private:
  Pair integrand(double u, double v) {
    gp_Pnt p;
    gp_Vec du, dv;
    ++evaluations_[level_];
    surface_.D1(u, v, p, du, dv);
    const gp_Vec n = du.Crossed(dv);
    return {n.Magnitude(), gp_Vec(p.XYZ() - centre_).Dot(n) / 3};
  }

  // From u0, the first break, to u at this v: every interval of continuity the run crosses
  // in 2^level panels (in proportion for the part of one), one panel on a plane.
  Pair inner(double u, double v, int level) {
    const double u0 = ubreaks_.front();
    const double lo = std::min(u0, u), hi = std::max(u0, u);
    Pair sum;
    for (size_t i = 0; i + 1 < ubreaks_.size(); ++i) {
      // The first and last intervals reach on past the box, for a curve a rounding outside it.
      const double a = i == 0 ? -HUGE_VAL : ubreaks_[i], b = i + 2 == ubreaks_.size() ? HUGE_VAL : ubreaks_[i + 1];
      const double x0 = std::max(lo, a), x1 = std::min(hi, b);
      if (!(x1 > x0)) continue;
      int n = 1;
      if (!plane_) {
        const double whole = ubreaks_[i + 1] - ubreaks_[i];
        n = std::max(1, int(std::ceil((1 << level) * std::min(1.0, (x1 - x0) / whole) - 1e-9)));
      }
      const double h = (x1 - x0) / n;
      Pair part;
      for (int p = 0; p < n; ++p) {
        const double mid = x0 + (p + 0.5) * h;
        for (int k = 0; k < 5; ++k) {
          part += integrand(mid - 0.5 * h * kX[k], v) * kW[k];
          part += integrand(mid + 0.5 * h * kX[k], v) * kW[k];
        }
      }
      sum += part * (0.5 * h);
    }
    return u < u0 ? sum * -1.0 : sum;
  }

  BRepAdaptor_Surface surface_;
  gp_XYZ centre_;
  std::vector<double> ubreaks_;
  std::vector<Boundary> edges_;
  bool ok_ = false, plane_ = false, exact_ = true;
  Pair cache_[kMaxLevel + 1];
  bool done_[kMaxLevel + 1] = {};
  double evaluations_[kMaxLevel + 1] = {};
  int level_ = 0;
};

// Refines one face until both integrals agree with the level before within their tolerances
// (a negative tolerance is not asked for).
struct Refined {
  Pair value, error;
  int level = 0;
  bool converged = false;
};
Refined Refine(FaceIntegral& f, double tolA, double tolV) {
  Refined r;
  r.value = f.at(0);
  if (f.exact()) return r.converged = true, r;
  for (int level = 1; level <= kMaxLevel && f.evaluationsAfter(level - 1) <= kMaxEvaluations; ++level) {
    const Pair next = f.at(level);
    r.error = {std::fabs(next.a - r.value.a), std::fabs(next.v - r.value.v)};
    r.value = next;
    r.level = level;
    if (r.error.a <= tolA && (tolV < 0 || r.error.v <= tolV)) return r.converged = true, r;
  }
  return r;
}

}  // namespace

bool MeasureFace(const TopoDS_Face& face, double accuracy, Measure& out) {
  FaceIntegral f(face, gp_XYZ());
  if (!f.ok()) return false;
  const double rough = std::fabs(f.at(f.exact() ? 0 : 1).a);
  const Refined r = Refine(f, std::max(accuracy * rough, DBL_MIN), -1);
  out = Measure{};
  out.area = r.value.a;
  out.areaError = r.error.a;
  out.converged = r.converged;
  return true;
}

bool MeasureShape(const TopoDS_Shape& shape, double accuracy, bool volume, Measure& out) {
  out = Measure{};
  // The flux is taken about the middle of the shape, so that the faces' shares stay small.
  Bnd_Box box;
  BRepBndLib::Add(shape, box, Standard_False);
  gp_XYZ centre;
  if (!box.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    centre = gp_XYZ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  }
  struct Face {
    FaceIntegral integral;
    double sign;  // of its share of the volume: 0 for a face inside or outside the solid
    Pair rough;
  };
  std::vector<Face> faces;
  Pair total;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopAbs_Orientation o = e.Current().Orientation();
    Face f{FaceIntegral(TopoDS::Face(e.Current()), centre),
           o == TopAbs_FORWARD ? 1.0 : o == TopAbs_REVERSED ? -1.0 : 0.0, {}};
    if (!f.integral.ok()) return false;
    f.rough = f.integral.at(f.integral.exact() ? 0 : 1);
    total += Pair{std::fabs(f.rough.a), f.rough.v * f.sign};
    faces.push_back(std::move(f));
  }
  // Each face may be off by its part of the allowed error: in proportion to its area for the
  // volume too, so that the sum stays within the accuracy of the whole.
  for (Face& f : faces) {
    const double share = total.a > 0 ? std::fabs(f.rough.a) / total.a : 0;
    // Beyond the rounding of the sums, for faces of next to no area.
    const double tolA = accuracy * std::fabs(f.rough.a) + 1e-14 * total.a;
    const double tolV = volume && f.sign != 0 ? (accuracy * share + 1e-14) * std::fabs(total.v) : -1;
    const Refined r = Refine(f.integral, tolA, tolV);
    out.area += r.value.a;
    out.areaError += r.error.a;
    out.volume += r.value.v * f.sign;
    out.volumeError += r.error.v * std::fabs(f.sign);
    out.converged = out.converged && r.converged;
  }
  if (!volume) out.volume = out.volumeError = 0;
  return true;
}

void BoundaryLength(const TopoDS_Shape& shape, double accuracy, double& length, double& bound) {
  length = bound = 0;
  TopTools_IndexedDataMapOfShapeListOfShape faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
  const bool wire = !TopExp_Explorer(shape, TopAbs_FACE).More();
  const double relative = std::max(1 - accuracy, 1e-9);
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(faces.FindKey(i));
    if (BRep_Tool::Degenerated(e)) continue;
    // A seam is listed twice under its one face.
    if (!wire && faces.FindFromIndex(i).Extent() != 1) continue;
    BRepAdaptor_Curve c(e);
    const double rough = GCPnts_AbscissaPoint::Length(c);
    const double coarse = GCPnts_AbscissaPoint::Length(c, rough * relative);
    const double fine = GCPnts_AbscissaPoint::Length(c, rough * relative / 10);
    length += fine;
    bound += std::fabs(fine - coarse);
  }
}

}  // namespace bi::occt
