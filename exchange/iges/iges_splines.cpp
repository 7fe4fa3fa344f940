#include "exchange/iges/iges_splines.h"

#include <cmath>
#include <cstring>
#include <string>

#include "exchange/iges/iges_curves.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_offset_fit.h"
#include "pathdata/curves/curve_store.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr double kTiny = 1e-15;

void ClearSpline(Geom::Spline& s) {
  s.reset();
  s.set_degree(0);
  s.set_bbox(CBox3d{});
}

bool Coincide(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
         std::fabs(a.z - b.z) <= tol;
}

// A spline all of whose control points lie within tol of the first has no extent to add.
bool Degenerate(const Geom::Spline& s, double tol) {
  if (s.c_count() == 0) return true;
  const TPt3d first = s.sp();
  for (int32_t i = 1; i < s.c_count(); ++i) {
    const Ctrl& c = s.ctrl(i);
    if (!Coincide(first, TPt3d{c.x, c.y, c.z}, tol)) return false;
  }
  return true;
}

// After the segments were read: the closed flag, degenerate spans dropped, nothing left of a
// curve without extent.
void Finish(Geom::Spline& s, double tol) {
  s.calc_bbox();
  if (Coincide(s.sp(), s.ep(), tol)) s.set_closed(true);
  DropDegenerateSegments(s, tol / 10);
  if (s.k_count() < 2 || Degenerate(s, tol / 10)) ClearSpline(s);
}

ImportSource SourceOf(const double rgb[3], bool found) {
  ImportSource s;
  s.hasColour = found;
  if (found) std::memcpy(s.colour, rgb, 3 * sizeof(double));
  return s;
}

TPt3d ScaledTo(const TPt3d& v, double length) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l <= kTiny) return {length, 0, 0};
  return {v.x * length / l, v.y * length / l, v.z * length / l};
}

IgesEntityResult ReadSplineEntity(const IgesEntityCall& call) {
  Geom::Spline s;
  IgesReadSplineCurve(call.dir.type, true, s);
  if (s.c_count() == 0) return {};
  const ImportSource src = SourceOf(call.colour.rgb, call.colour.found);
  ImportAddCurve(ToStoredSpline(s), &src);
  return {};
}

IgesEntityResult ReadOffsetEntity(const IgesEntityCall&) {
  IgesReadOffsetCurve(true);
  return {};
}

}  // namespace

double IgesSplineTolerance(bool partTolerance) {
  if (!partTolerance) return 1e-7;
  const ImportScale& scale = ImportShrinkageScale();
  if (scale.active && std::fabs(scale.factors.x) > kTiny) return xAccuracy / scale.factors.x;
  return xAccuracy;
}

void IgesReadConic(Geom::Spline& s) {
  ClearSpline(s);
  IgesReadInt();
  const double A = IgesReadReal(), B = IgesReadReal(), C = IgesReadReal();
  const double D = IgesReadReal(), E = IgesReadReal(), F = IgesReadReal();
  const double zt = IgesReadReal();
  const TPt3d start{IgesReadReal(), IgesReadReal(), 0};
  const TPt3d end{IgesReadReal(), IgesReadReal(), 0};
  const double q2 = A * C - B * B / 4;
  const double q1 = A * (C * F - E * E / 4) - B / 2 * (B / 2 * F - E * D / 4) +
                    D / 2 * (B / 2 * E / 2 - C * D / 2);
  if (q2 > kTiny && (A + C) * q1 < 0) {
    EllipseArcSpline(std::sqrt(std::fabs(F / A)), std::sqrt(std::fabs(F / C)), start, end, s);
  } else if (std::fabs(q1) > kTiny && q2 < -kTiny) {
    // Only hyperbolas on the axes: a rotated one has no reading here.
    if (std::fabs(B) > kTiny || std::fabs(A) <= kTiny || std::fabs(C) <= kTiny) return;
    const double a = std::sqrt(std::fabs(F / A)), b = std::sqrt(std::fabs(F / C));
    const TPt3d centre{-D / (2 * A), -E / (2 * C), 0};
    if (F * A < 0) {
      if (F * C <= 0) return;
      HyperbolaSplineX(a, b, start, end, centre, s);
    } else {
      if (F * C >= 0) return;
      // The transverse axis is Y here, and its semi-axis comes from C: the Y form takes it first.
      HyperbolaSplineY(b, a, start, end, centre, s);
    }
  } else if (std::fabs(q1) > kTiny && std::fabs(q2) < kTiny) {
    if (std::fabs(A) > kTiny && std::fabs(E) > kTiny) {
      ParabolaSplineY(-A / E, start, end, s);
    } else if (std::fabs(C) > kTiny && std::fabs(D) > kTiny) {
      ParabolaSplineX(-C / D, start, end, s);
    }
  }
  if (s.c_count() == 0) {
    ClearSpline(s);
    return;
  }
  if (zt != 0) s.shift_coord(2, zt);
  s.calc_bbox();
}

void IgesReadParamSpline(bool partTolerance, Geom::Spline& s) {
  ClearSpline(s);
  const double tol = IgesSplineTolerance(partTolerance);
  IgesReadInt();
  IgesReadInt();  // CTYPE
  IgesReadInt();  // H
  IgesReadInt();  // NDIM
  const int32_t n = IgesReadInt();
  // Nothing is allocated from a count the Parameter data cannot hold.
  if (n < 1 || !IgesCountFits(int64_t(n) * 13 + 1, 1)) {
    IgesEntityFailedText(("the parametric spline's segment count N = " + std::to_string(n) +
                          " is more than its Parameter data holds; the curve is left out").c_str());
    return;
  }
  s.resize_knots(n + 1);
  s.resize_ctrl(3 * n + 1);
  s.set_degree(3);
  s.set_spline_flags(0);
  for (int32_t i = 0; i <= n; ++i) s.knot(i) = Knot{IgesReadReal(), 3};
  for (int32_t i = 0; i < n; ++i) {
    double c[12];
    for (double& v : c) v = IgesReadReal();
    const double h = s.knot(i + 1).value - s.knot(i).value;
    const TPt3d A{c[0], c[4], c[8]}, B{c[1], c[5], c[9]}, Cq{c[2], c[6], c[10]},
        Dq{c[3], c[7], c[11]};
    auto put = [&](int32_t k, const TPt3d& p) { s.ctrl(k) = Ctrl{p.x, p.y, p.z, 1}; };
    put(3 * i, A);
    put(3 * i + 1, A + B * (h / 3));
    put(3 * i + 2, A + B * (2 * h / 3) + Cq * (h * h / 3));
    // The next segment's start closes any gap; the last segment ends at its own end value.
    if (i == n - 1) put(3 * n, A + B * h + Cq * (h * h) + Dq * (h * h * h));
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (!(s.knot(i).value > s.knot(i - 1).value)) {
      ClearSpline(s);
      return;
    }
  }
  Finish(s, tol);
}

void IgesReadBSplineCurve(bool partTolerance, Geom::Spline& s) {
  ClearSpline(s);
  const double tol = IgesSplineTolerance(partTolerance);
  if (IgesReadInt() != 126) return;
  const int32_t k = IgesReadInt();
  const int32_t m = IgesReadInt();
  IgesReadInt();  // planar
  IgesReadInt();  // closed
  const bool polynomial = IgesReadInt() != 0;
  const bool periodic = IgesReadInt() != 0;
  // Knots, weights and points, and nothing allocated from counts the data cannot hold.
  if (m < 1 || k < m || !IgesCountFits(int64_t(k) + m + 2 + 4 * (int64_t(k) + 1), 1)) {
    IgesEntityFailedText(("the B-spline's counts K = " + std::to_string(k) + " and M = " +
                          std::to_string(m) +
                          " do not fit its Parameter data; the curve is left out").c_str());
    return;
  }
  s.set_knot_capacity(k + m);
  s.resize_ctrl(k + 1);
  s.set_degree(m);
  IgesReadReal();  // the outermost knot is not stored
  int32_t knots = 0;
  auto add = [&](double v) {
    s.resize_knots(knots + 1);
    s.knot(knots++) = Knot{v, 1};
  };
  add(IgesReadReal());
  for (int32_t i = 0; i < k + m - 1; ++i) {
    const double v = IgesReadReal();
    Knot& last = s.knot(knots - 1);
    if (std::fabs(v - last.value) <= 1e-7) {
      last.mult += 1;
    } else if (v < last.value) {
      ClearSpline(s);  // knots must not fall
      return;
    } else {
      add(v);
    }
  }
  IgesReadReal();
  bool rational = false;
  for (int32_t i = 0; i <= k; ++i) {
    const double w = IgesReadReal();
    s.ctrl(i).w = polynomial ? 1.0 : w;
    if (!polynomial && std::fabs(w - s.ctrl(0).w) > 5e-5) rational = true;
  }
  if (rational) {
    for (int32_t i = 0; i <= k; ++i) {
      if (!(s.ctrl(i).w > 0)) {
        ClearSpline(s);  // a weight that is not positive has no curve
        return;
      }
    }
  } else {
    for (int32_t i = 0; i <= k; ++i) s.ctrl(i).w = 1;
  }
  s.set_rational(rational);
  for (int32_t i = 0; i <= k; ++i) {
    s.ctrl(i).x = IgesReadReal();
    s.ctrl(i).y = IgesReadReal();
    s.ctrl(i).z = IgesReadReal();
  }
  s.calc_bbox();
  if (s.k_count() < 2) {
    ClearSpline(s);
    return;
  }
  ClampMultiplicities(s);
  if (!KnotStructureOk(s) || !s.ToBezier()) {
    ClearSpline(s);
    return;
  }
  DropDegenerateSegments(s, tol / 10);
  const double first = s.knot(0).value, lastKnot = s.knot(s.k_count() - 1).value;
  const double v0 = IgesReadReal(), v1 = IgesReadReal();
  const double range = lastKnot - first;
  const double t0 = range != 0 ? (v0 - first) / range : 0;
  const double t1 = range != 0 ? (v1 - first) / range : 0;
  if (s.k_count() < 2 || std::fabs(t0 - t1) <= 1e-7 || Degenerate(s, tol / 10)) {
    ClearSpline(s);
    return;
  }
  if (!(t0 <= 1e-7 && t1 >= 0.9999999)) {
    if (s.trim_ends(std::max(0.0, t0), std::min(1.0, t1), nullptr, nullptr, tol) < 0) {
      ClearSpline(s);
      return;
    }
  }
  s.calc_bbox();
  if (Coincide(s.sp(), s.ep(), tol)) {
    s.set_closed(true);
    if (periodic) s.set_periodic(true);
  }
}

void IgesReadSplineCurve(int16_t type, bool partTolerance, Geom::Spline& s) {
  switch (type) {
    case 104: IgesReadConic(s); break;
    case 112: IgesReadParamSpline(partTolerance, s); break;
    case 126: IgesReadBSplineCurve(partTolerance, s); break;
    default: ClearSpline(s); break;
  }
}

void IgesReadOffsetCurve(bool partTolerance) {
  IgesReadInt();
  const int32_t base = IgesReadInt();
  if (IgesReadInt() != 1) return;  // only a uniform distance
  IgesReadInt();                   // the distance function
  IgesReadInt();                   // its coordinate
  IgesReadInt();                   // the taper flag
  const double d1 = IgesReadReal();
  for (int i = 0; i < 3; ++i) IgesReadReal();  // TD1, D2, TD2
  const TPt3d normal{IgesReadReal(), IgesReadReal(), IgesReadReal()};
  if (!IgesDirPointerValid(base)) return;
  IgesLoadLine(IgesDirectoryLine(base));
  IgesDirRecord d;
  IgesReadDirEntry(d);
  const bool spline = d.type == 104 || d.type == 112 || d.type == 126;
  if ((d.type != 100 && d.type != 110 && !spline) || !IgesParamPointerValid(d.paramPointer)) return;
  double rgb[3];
  const bool coloured = IgesColour(d.colour, rgb);
  const ImportSource src = SourceOf(rgb, coloured);
  const IgesTransforms saved = IgesSaveTransforms();
  if (IgesApplyMatrix(d.matrixPointer, false)) {
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    if (spline) {
      // A conic or spline moved along N x its tangent by D1, fitted within the reader's
      // tolerance, in the base's own space as the arc and the line are.
      Geom::Spline base, moved;
      IgesReadSplineCurve(d.type, partTolerance, base);
      const double nl = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
      if (base.k_count() >= 2 && nl > kTiny && std::isfinite(nl) && std::isfinite(d1)) {
        OffsetSplineWithRef(base, TPt3d{normal.x / nl, normal.y / nl, normal.z / nl}, d1,
                            IgesSplineTolerance(partTolerance), moved);
        if (moved.k_count() >= 2) {
          moved.calc_bbox();
          ImportAddCurve(ToStoredSpline(moved), &src);
        }
      }
    } else if (d.type == 100) {
      IgesArc arc = IgesReadArc();
      for (TPt3d* p : {&arc.start, &arc.end}) {
        const TPt3d w{-(p->y - arc.centre.y), p->x - arc.centre.x, 0};
        *p = *p + ScaledTo(Cross(normal, w), d1);
      }
      ImportAddArc(arc.start, arc.end, arc.centre, uint32_t(arc.direction), &src);
    } else {
      TPt3d a, b;
      IgesReadLine(a, b);
      const TPt3d v = ScaledTo(Cross(normal, b - a), d1);
      ImportAddLine(a + v, b + v, &src);
    }
  }
  IgesRestoreTransforms(saved);
}

void RegisterIgesSplineReaders() {
  RegisterIgesEntityReader(104, ReadSplineEntity);
  RegisterIgesEntityReader(112, ReadSplineEntity);
  RegisterIgesEntityReader(126, ReadSplineEntity);
  RegisterIgesEntityReader(130, ReadOffsetEntity);
}
