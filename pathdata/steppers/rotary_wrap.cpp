// Wrapping flat geometry around a rotary axis and back.
#include "pathdata/steppers/rotary_wrap.h"

#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

int32_t gWrapSuppressed = 0;

// The CS of the rotary axis of a's work piece, held for as long as the holder lives (a
// temporary CS made for a general axis direction goes with the last reference).
struct AxisCSHold {
  std::shared_ptr<void> ref;
  int16_t cs = 0;
  explicit AxisCSHold(int16_t a) : cs(StepSvc::GetWPAxisCSRef(GetCSWorkpiece(a), ref)) {}
};

TPt3d RadialDir(int16_t a, int16_t b) {
  TPt3d v{0, 0, 1};
  return TransformVecCS(v, a, b);
}

}  // namespace

void SetWrapSuppressed(int32_t on) { gWrapSuppressed = on; }
int32_t WrapSuppressed() { return gWrapSuppressed; }

bool HasWrapRadius(const double* radius) {
  return radius != nullptr && std::fabs(*radius) > UnitTolerance();
}

bool IsWrapActive(int16_t a) {
  const StepperServices& s = GetStepperServices();
  if (gWrapSuppressed) return false;
  if (!s.UseMachineAxisOption || !s.UseMachineAxisOption()) return false;
  if (!s.IsDisplayBarItem15On || !s.IsDisplayBarItem15On()) return false;
  if (!IsValidCS(a)) return false;
  if (!s.IsWPAxisInCSPlane || !s.IsWPAxisInCSPlane(a)) return false;
  return s.IsWGWrapped && s.IsWGWrapped();
}

TPt3d& WrapPoint(TPt3d& p, int16_t a, const double* radius, TPt3d* normal) {
  const AxisCSHold hold(a);
  const int16_t b = hold.cs;
  TransformPosCS(p, a, b, true);
  const TPt3d v = RadialDir(a, b);
  const double l = p.x * v.x + p.y * v.y;
  const double r = HasWrapRadius(radius) ? *radius : l;
  TPt3d n;
  if (std::fabs(r) <= UnitTolerance()) {
    p.x = 0;
    p.y = l;
    n = v;
  } else {
    const double th = (v.y * p.x - v.x * p.y) / r;  // arc length over radius
    const double c = std::cos(th), s = std::sin(th);
    n = {v.x * c + v.y * s, v.y * c - v.x * s, 0};
    p.x = n.x * l;
    p.y = n.y * l;
  }
  TransformPosCS(p, b, a, true);
  if (normal) {
    *normal = n;
    TransformVecCS(*normal, b, a);
  }
  return p;
}

bool WrapAngle(const TPt3d& p, int16_t a, const double* radius, double& angle) {
  const AxisCSHold hold(a);
  const int16_t b = hold.cs;
  TPt3d q = p;
  TransformPosCS(q, a, b, true);
  TPt3d v = RadialDir(a, b);
  v.z = 0;
  const double len = v.length();
  const double tol = UnitTolerance();
  if (len <= 1e-15) {
    // The third axis of a runs along the rotary axis: the angle is the point's direction.
    TransformVecCS(q, b, a);
    angle = -VecAngleDeg(q, 1);
    if (CSZAxesOpposite(b, a)) angle = -angle;
    return std::hypot(q.x, q.y) > 0.02 * tol;
  }
  v *= 1.0 / len;
  const double m = HasWrapRadius(radius) ? *radius : q.x * v.x + q.y * v.y;
  if (std::fabs(m) < 0.02 * tol) {
    angle = 0;
    return false;
  }
  angle = deg_con * (q.x * v.y - q.y * v.x) / m;
  return true;
}

TPt3d& UnwrapPoint(TPt3d& p, int16_t a, const double* radius, const double* reference) {
  const AxisCSHold hold(a);
  const int16_t b = hold.cs;
  TransformPosCS(p, a, b, true);
  TPt3d v = RadialDir(a, b);
  const double f = std::hypot(p.x, p.y);
  TPt3d u = f <= UnitTolerance() ? TPt3d{0, 1, 0} : TPt3d{p.x / f, p.y / f, 0};
  const double g = HasWrapRadius(radius) ? *radius : f;
  TPt3d vv{v.x, v.y, 0};
  double h = VecAngleBetweenDeg(u, vv);
  if (reference) h = NormalizeAngleToRef(*reference, h);
  const double l = h * rad_con * g;
  p.x = v.x * f + v.y * l;
  p.y = v.y * f - v.x * l;
  TransformPosCS(p, b, a, true);
  return p;
}

namespace {

// The across axis of a in b: its first axis, or its second when the first leaves the plane.
bool AcrossAxis(int16_t a, int16_t b, TPt3d& w) {
  w = {1, 0, 0};
  TransformVecCS(w, a, b);
  if (std::fabs(w.z) <= 5e-5) return true;
  w = {0, 1, 0};
  TransformVecCS(w, a, b);
  return std::fabs(w.z) <= 5e-5;
}

TPt3d& ConvertAcross(TPt3d& p, int16_t a, bool toDegrees) {
  const AxisCSHold hold(a);
  const int16_t b = hold.cs;
  TPt3d w;
  if (!AcrossAxis(a, b, w)) return p;
  TransformPosCS(p, a, b, true);
  const TPt3d v = RadialDir(a, b);
  const double d = p.x * v.x + p.y * v.y;
  const bool flip = v.y * w.x - w.y * v.x < 0;
  if (toDegrees) {
    if (std::fabs(d) > 1e-15) {
      double s = deg_con * (p.x * w.x + p.y * w.y) / d;
      if (flip) s = -s;
      p.x = w.x * s + v.x * d;
      p.y = w.y * s + v.y * d;
    }
  } else {
    double s = rad_con * (p.x * w.x + p.y * w.y) * d;
    if (flip) s = -s;
    p.x = w.x * s + v.x * d;
    p.y = w.y * s + v.y * d;
  }
  TransformPosCS(p, b, a, true);
  return p;
}

}  // namespace

TPt3d& ArcToDegreesAcross(TPt3d& p, int16_t a) { return ConvertAcross(p, a, true); }
TPt3d& DegreesToArcAcross(TPt3d& p, int16_t a) { return ConvertAcross(p, a, false); }

TPt3d& WrapDisplayPoint(TPt3d& p) {
  const int16_t a = GetCurCS();
  return IsWrapActive(a) ? ArcToDegreesAcross(p, a) : p;
}

TPt3d& UnwrapDisplayPoint(TPt3d& p) {
  const int16_t a = GetCurCS();
  return IsWrapActive(a) ? DegreesToArcAcross(p, a) : p;
}

double WrapDepth(const TPt3d& p, int16_t a) {
  // The point is taken whole (its depth is its third coordinate in a), and the radial direction
  // is a's third axis turned into b.
  const AxisCSHold hold(a);
  const int16_t b = hold.cs;
  TPt3d q = p;
  TransformPosCS(q, a, b, true);
  const TPt3d v = RadialDir(a, b);
  return q.x * v.x + q.y * v.y;
}

bool CSZAxesOpposite(int16_t a, int16_t b) {
  if (a == b) return false;
  return GetMatrixCSToCS(a, b, true)->m[2][2] < -0.99999974;
}

double NormalizeAngleToRef(double reference, double angle) {
  const double d = angle - reference;
  if (std::fabs(d) <= 180.0 + ANG_TOL * deg_con) return angle;
  return angle - 360.0 * std::round(d / 360.0);
}
