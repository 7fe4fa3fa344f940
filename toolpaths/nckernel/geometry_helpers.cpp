#include "toolpaths/nckernel/geometry_helpers.h"

#include <algorithm>
#include <cmath>

#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFar = 99999999.0;  // the distance of a point that is not near

struct V {
  double x, y, z;
};
V Load(const double* p) { return {p[0], p[1], p[2]}; }
void Store(const V& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V v) { return {s * v.x, s * v.y, s * v.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V v) { return std::sqrt(Dot(v, v)); }
double LenXY(V v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The unit vector of v: scaled up by hundreds while shorter than NC_ZeroTol, so that a tiny vector
// is still divided by its true length; (1, 0, 0) for the zero vector. ok: the length reached
// NC_ZeroTol as it stood.
V Unit(V v, bool* ok) {
  double l = Len(v);
  if (l >= NC_ZeroTol) {
    if (ok) *ok = true;
    return (1.0 / l) * v;
  }
  if (ok) *ok = false;
  if (l == 0) return {1, 0, 0};
  double f = 1;
  while (l < NC_ZeroTol) {
    l *= 100;
    f *= 100;
  }
  return (f / l) * v;
}
V Unit(V v) { return Unit(v, nullptr); }

// Two small magnitudes scaled together by hundreds until their sum reaches NC_PointTol, so that
// their ratio keeps its digits.
void ScaleUp(double& e, double& f) {
  if (e + f <= 0) return;
  while (e + f < NC_PointTol) {
    e *= 100;
    f *= 100;
  }
}

double Signed(V p1, V u, V q) { return u.x * (q.y - p1.y) - u.y * (q.x - p1.x); }

}  // namespace

void NC_Vec_Add(const double* a, const double* b, double* out) { Store(Load(a) + Load(b), out); }
void NC_Vec_Sub(const double* a, const double* b, double* out) { Store(Load(a) - Load(b), out); }
void NC_Vec_Scale(double s, const double* v, double* out) { Store(s * Load(v), out); }
void NC_Vec_Cross(const double* a, const double* b, double* out) { Store(Cross(Load(a), Load(b)), out); }
void NC_Vec_CrossTo(double* out, const double* a, const double* b) { Store(Cross(Load(a), Load(b)), out); }
void NC_Point_Mid(double* out, const double* a, const double* b) { Store(0.5 * (Load(a) + Load(b)), out); }

double NC_Vec_Angle(const double* u, const double* v) {
  const double d = Dot(Load(u), Load(v));
  const double t = std::acos(std::min(std::fabs(d), 1.0));
  return d >= 0 ? t : kPi - t;
}
double NC_Vec_AngleOf(const double* u, const double* v) { return NC_Vec_Angle(u, v); }

double AngleBetween(const double* a, const double* b) {
  const double d = Dot(Load(a), Load(b));
  const double t = std::acos(std::min(std::fabs(d), 1.0));
  return d < 0 ? kPi - t : t;
}

double DistanceToLine(int32_t unclamped, const double* p, const double* lineStart, const double* lineEnd,
                      double* foot) {
  const V A = Load(lineStart), B = Load(lineEnd), P = Load(p);
  const double l = Len(B - A);
  V f = A;
  if (l >= 1e-9) {
    const V u = (1.0 / l) * (B - A);
    double t = Dot(P - A, u);
    if (unclamped == 0) t = std::clamp(t, 0.0, l);
    f = A + t * u;
  }
  if (foot) Store(f, foot);
  return Len(P - f);
}

void NC_Vec_Rotate(double* out, const double* k, const double* v, double angle) {
  const V kk = Load(k), vv = Load(v);
  const double c = std::cos(angle), s = std::sin(angle);
  Store(c * vv + s * Cross(kk, vv) + (Dot(kk, vv) * (1 - c)) * kk, out);
}

void NC_Vec_Normalize(const double* v, double* out) { Store(Unit(Load(v)), out); }

bool NC_Vec_NormalizeChecked(const double* v, double* out) {
  bool ok = false;
  Store(Unit(Load(v), &ok), out);
  return ok;
}

bool NC_Vec_NormalizeXY(const double* v, double* out) {
  const V in = Load(v);
  bool ok = false;
  const V u = Unit(in, &ok);
  out[0] = u.x;
  out[1] = u.y;
  return ok;
}

void NC_Vec_SnapTol(double* v, double lo, double hi) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(v[i]) < lo) v[i] = 0;
    if (v[i] > hi) v[i] = 1;
  }
  NC_Vec_Normalize(v, v);
}

void NC_Vec_Snap(double* v) { NC_Vec_SnapTol(v, 10 * NC_PointTolAbs, 10 * NC_CosTol); }

bool NC_Plane_Normal(const double* p0, const double* p1, const double* p2, double* normal, double* offset) {
  const V a = Load(p0);
  const V c = Cross(Load(p1) - a, Load(p2) - a);
  const V n = Unit(c);
  Store(n, normal);
  *offset = Dot(a, n);
  return Len(c) > NC_ZeroTol;
}

bool NC_Plane_Project(const double* n, double b, const double* d, const double* p, double* out) {
  const V nn = Load(n), dd = Load(d), pp = Load(p);
  const double g = Dot(nn, dd);
  if (std::fabs(g) < NC_ZeroTolAbs) return false;
  Store(pp - ((Dot(nn, pp) - b) / g) * dd, out);
  return true;
}

void NC_Line_Foot(double* out, int32_t clamp, const double* a, const double* b, const double* p) {
  const V A = Load(a), B = Load(b), P = Load(p);
  const double l = Len(B - A);
  if (l < NC_ZeroTol) {
    Store(A, out);
    return;
  }
  const V u = (1.0 / l) * (B - A);
  const double t = Dot(P - A, u);
  if (clamp == 0 && t < 0) Store(A, out);
  else if (clamp == 0 && t > l) Store(B, out);
  else Store(A + t * u, out);
}

double NC_Line_Distance(int32_t clamp, const double* p, const double* a, const double* b, double* foot) {
  const V P = Load(p);
  NC_Line_Foot(foot, clamp, a, b, p);
  return Len(P - Load(foot));
}

bool NC_Segment_Near(const double* a, const double* b, const double* p, double x, double* distance, double* foot) {
  const V A = Load(a), B = Load(b), P = Load(p);
  *distance = kFar;
  const double l = Len(B - A);
  V f;
  if (l < NC_ZeroTol) {
    f = 0.5 * (A + B);
  } else {
    const V u = (1.0 / l) * (B - A);
    const double t = Dot(P - A, u);
    if (t < -x || t > l + x) return false;
    f = t < 0 ? A : t > l ? B : A + t * u;
  }
  Store(f, foot);
  *distance = Len(P - f);
  return true;
}

double NC_Segment_NearerOffset(const double* p, double d, const double* a, const double* b, double* out) {
  const V P = Load(p), A = Load(a), B = Load(b);
  const V n = Unit(V{-(B.y - A.y), B.x - A.x, 0});
  const V p1 = P + d * n, p2 = P - d * n;
  double f1[3], f2[3];
  NC_Line_Foot(f1, 0, a, b, &p1.x);
  NC_Line_Foot(f2, 0, a, b, &p2.x);
  const double r1 = Len(p1 - Load(f1)), r2 = Len(p2 - Load(f2));
  if (r1 <= r2) {
    Store(p1, out);
    return r1;
  }
  Store(p2, out);
  return r2;
}

double NC_Plane_NearerOffset(const double* p, double a, const double* n, double b, double* out) {
  const V P = Load(p), N = Load(n);
  if (std::fabs(N.z) > NC_CosTolFine) {
    const V o{P.x + a, P.y, N.z > 0 ? b : -b};
    Store(o, out);
    return std::fabs(P.z - o.z);
  }
  const V h = Unit(V{N.x, N.y, 0});
  const V q1 = P + a * h, q2 = P - a * h;
  if ((Dot(N, q1) - b) * (Dot(N, q2) - b) < 0) return -1;  // they straddle the plane
  const V up{0, 0, 1};
  V r1, r2;
  const bool ok1 = NC_Plane_Project(n, b, &up.x, &q1.x, &r1.x);
  const bool ok2 = NC_Plane_Project(n, b, &up.x, &q2.x, &r2.x);
  if (!ok1 || !ok2) return -1;  // a vertical plane has no point above the offsets
  const double d1 = std::fabs(r1.z - q1.z), d2 = std::fabs(r2.z - q2.z);
  if (d1 <= d2) {
    Store(r1, out);
    return d1;
  }
  Store(r2, out);
  return d2;
}

bool NC_Point_ShortOfStep(const double* p0, double a, const double* p, const double* d) {
  const V P0 = Load(p0), P = Load(p);
  V diff = P - P0;
  diff.z = 0;
  const V u = Unit(diff);
  return Dot(P - (P0 + a * u), Load(d)) < 0;
}

bool NC_Segment_Straddles2(const double* p1, const double* p2, const double* q1, const double* q2, double t) {
  const V a = Load(p1), b = Load(p2);
  const double l = LenXY(b - a);
  if (l < NC_TinyTol) return false;
  const V u = (1.0 / l) * (b - a);
  return Signed(a, u, Load(q1)) * Signed(a, u, Load(q2)) < t;
}

bool NC_Segment_Crosses2(const double* a1, const double* a2, const double* b1, const double* b2, double t) {
  return NC_Segment_Straddles2(a1, a2, b1, b2, t) && NC_Segment_Straddles2(b1, b2, a1, a2, t);
}

bool NC_Segment_StraddlesB(const double* p1, const double* p2, const double* q1, const double* q2, double t) {
  const V a = Load(p1), e = Load(p2) - a;
  return Signed(a, e, Load(q1)) * Signed(a, e, Load(q2)) < -t;
}

bool NC_Segment_Crosses2b(const double* a1, const double* a2, const double* b1, const double* b2, double t) {
  return NC_Segment_StraddlesB(a1, a2, b1, b2, t) && NC_Segment_StraddlesB(b1, b2, a1, a2, t);
}

int32_t NC_Segment_Side2(const double* a, const double* b, const double* q1, const double* q2, double t) {
  const V A = Load(a), B = Load(b);
  const double l = LenXY(A - B);
  if (l < NC_TinyTol) return 2;
  const V u = (1.0 / l) * (A - B);  // the line read from B to A
  const double e = Signed(B, u, Load(q1)), h = Signed(B, u, Load(q2));
  if (std::fabs(h) < NC_TinyTol || std::fabs(e) < NC_TinyTol || e * h > 0) return 0;
  if (std::fabs(h) < t || std::fabs(e) < t) return 2;
  return 1;
}

bool NC_Segments_Touch(const double* a1, const double* a2, const double* b1, const double* b2, double t) {
  const V A1 = Load(a1), A2 = Load(a2), B1 = Load(b1), B2 = Load(b2);
  return (Len(A1 - B1) < t && Len(A2 - B2) < t) || (Len(A1 - B2) < t && Len(A2 - B1) < t);
}

bool NC_Segments_Touch2(const double* a1, const double* a2, const double* b1, const double* b2, double t) {
  const V A1 = Load(a1), A2 = Load(a2), B1 = Load(b1), B2 = Load(b2);
  return (LenXY(A1 - B1) < t && LenXY(A2 - B2) < t) || (LenXY(A1 - B2) < t && LenXY(A2 - B1) < t);
}

bool NC_Segments_TouchAny(int32_t dimensions, const double* a1, const double* a2, const double* b1,
                          const double* b2, double t) {
  return dimensions == 2 ? NC_Segments_Touch2(a1, a2, b1, b2, t) : NC_Segments_Touch(a1, a2, b1, b2, t);
}

int32_t NC_Dir_TurnSide(const double* p1, const double* p2, const double* d1, const double* d2, double t) {
  const V D1 = Load(d1), D2 = Load(d2), step = Load(p2) - Load(p1);
  if (Dot(D1, D2) > NC_CosTolFine) return 0;
  if (Len(step) < t) return 3;
  return Dot(Cross(D1, D2), step) >= 0 ? 1 : 2;
}

bool NC_Tri_Contains(const double* a, const double* b, const double* c, const double* p, double t) {
  double n[3], offset = 0;
  NC_Plane_Normal(a, b, c, n, &offset);
  const V N = Load(n), P = Load(p);
  const V corners[3] = {Load(a), Load(b), Load(c)};
  for (int i = 0; i < 3; ++i) {
    const V from = corners[i], to = corners[(i + 1) % 3];
    const V e = Unit(Cross(to - from, N));  // points out of the triangle
    if (!(Dot(P, e) - Dot(from, e) < -t)) return false;
  }
  return true;
}

bool NC_Range_Contains(double p, double q, double v, double t) {
  return std::min(p, q) - t < v && v < std::max(p, q) + t;
}

bool NC_Range_ContainsY(const double* p, const double* q, double v, double t) {
  return NC_Range_Contains(p[1], q[1], v, t);
}

int32_t NC_Line_Locate(const double* start, const double* end, double a, double b, const double* p) {
  const int axis = std::fabs(end[0] - start[0]) > std::fabs(end[1] - start[1]) ? 0 : 1;
  const double s = start[axis], e = end[axis], x = p[axis];
  if (s < e ? (x - s < -a || x - e > b) : (x - s > a || x - e < -b)) return 1;
  const double ds = std::fabs(x - s), de = std::fabs(x - e);
  if (ds < NC_ZeroTol && ds < de) return 2;
  if (de < NC_ZeroTol && ds > de) return 3;
  return 0;
}

int32_t NC_Arc_Locate(const double* centre, const double* start, const double* end, int32_t sense, double a,
                      double b, const double* p) {
  const double cx = centre[0], cy = centre[1];
  if (std::fabs(p[0] - cx) < NC_TinyTol && std::fabs(p[1] - cy) < NC_TinyTol) return 1;
  const bool ccw = sense == 1;
  double phi = std::atan2(p[1] - cy, p[0] - cx);
  const double as = std::atan2(start[1] - cy, start[0] - cx), ae = std::atan2(end[1] - cy, end[0] - cx);
  double alpha = ccw ? as : ae, beta = ccw ? ae : as;
  if (!ccw) std::swap(a, b);
  // The codes follow the direction of travel: the lower angle is the start of a counter-clockwise
  // arc and the end of a clockwise one.
  const int32_t lowEnd = ccw ? 2 : 3, highEnd = ccw ? 3 : 2;
  const double r1 = std::fabs(alpha - phi), r2 = std::fabs(beta - phi);
  if (r1 < NC_SqueezeTolAbs && r1 <= r2) return lowEnd;
  if (r2 < NC_SqueezeTolAbs) return highEnd;
  if (std::hypot(start[0] - end[0], start[1] - end[1]) < NC_ZeroTol) return 0;  // a full circle
  if (beta < alpha) beta += 2 * kPi;
  if (phi < alpha) phi += 2 * kPi;
  // A point within the extension before the lower end was just wrapped past the upper end; take
  // it back, or the lower extension could never apply.
  if (phi > beta + b && phi - 2 * kPi >= alpha - a) phi -= 2 * kPi;
  if (phi < alpha - a || phi > beta + b) return 1;
  const double toLow = phi - alpha, toHigh = beta - phi;
  if (toLow < NC_ZeroTolAbs && std::fabs(toLow) < std::fabs(toHigh)) return lowEnd;
  if (toHigh < NC_ZeroTolAbs && std::fabs(toHigh) < std::fabs(toLow)) return highEnd;
  return 0;
}

bool NC_Normal_AtRatio(const double* a, const double* na, const double* b, const double* nb, const double* q,
                       double t, double* out) {
  const V A = Load(a), B = Load(b), Q = Load(q), NA = Load(na), NB = Load(nb);
  const double f = Len(B - A);
  const double g = f < t ? 0.5 : Len(Q - A) / f;
  const V n = g * NB + (1 - g) * NA;
  return NC_Vec_NormalizeChecked(&n.x, out);
}

bool NC_Normal_Horizontal(const double* na, const double* nb, double* out) {
  const V NA = Load(na), NB = Load(nb);
  if ((NA.z > 0 && NB.z > 0) || (NA.z < 0 && NB.z < 0)) return false;
  double e = std::fabs(NA.z), f = std::fabs(NB.z);
  V h;
  if (e < NC_SmallTol && f < NC_SmallTol) return false;
  if (e < NC_SmallTol) {
    h = {NA.x, NA.y, 0};
  } else if (f < NC_SmallTol) {
    h = {NB.x, NB.y, 0};
  } else {
    ScaleUp(e, f);
    const double m = e / (e + f);
    h = {m * NB.x + (1 - m) * NA.x, m * NB.y + (1 - m) * NA.y, 0};
  }
  Store(Unit(h), out);
  return true;
}

bool NC_Silhouette_OnEdge(const double* a, const double* na, const double* b, const double* nb, double* point,
                          double* normal) {
  const V A = Load(a), B = Load(b), NA = Load(na), NB = Load(nb);
  if ((NA.z > 0 && NB.z > 0) || (NA.z < 0 && NB.z < 0)) return false;
  if (std::fabs(NA.z) < NC_TinyTol) {
    Store(A, point);
    Store(V{NA.x, NA.y, 0}, normal);
    return true;
  }
  if (std::fabs(NB.z) < NC_TinyTol) {
    Store(B, point);
    Store(V{NB.x, NB.y, 0}, normal);
    return true;
  }
  double e = std::fabs(NA.z), f = std::fabs(NB.z);
  ScaleUp(e, f);
  const double g = e / (e + f);
  const V n = NA + g * (NB - NA);
  Store(A + g * (B - A), point);
  Store(Unit(V{n.x, n.y, 0}), normal);
  return true;
}

bool NC_Segment_UpperPart(const double* a, const double* na, const double* b, const double* nb, double* oa,
                          double* ona, double* ob, double* onb) {
  const V A = Load(a), B = Load(b), NA = Load(na), NB = Load(nb);
  Store(A, oa);
  Store(NA, ona);
  Store(B, ob);
  Store(NB, onb);
  if (NA.z >= 0 && NB.z >= 0) return true;
  if ((NA.z <= 0 && NB.z < 0) || (NB.z <= 0 && NA.z < 0)) return false;
  double p[3], n[3];
  if (!NC_Silhouette_OnEdge(&A.x, &NA.x, &B.x, &NB.x, p, n)) return false;
  if (NA.z < 0) {
    Store(Load(p), oa);
    Store(Load(n), ona);
  } else {
    Store(Load(p), ob);
    Store(Load(n), onb);
  }
  return true;
}

namespace {

// One clipping pass of a two-normal segment by its first normals (n), the second ones (m)
// interpolated anew at an end that moved.
bool ClipBy(V& a, V& n_a, V& m_a, V& b, V& n_b, V& m_b, double t) {
  const V A = a, B = b, MA = m_a, MB = m_b;
  V oa, ona, ob, onb;
  if (!NC_Segment_UpperPart(&A.x, &n_a.x, &B.x, &n_b.x, &oa.x, &ona.x, &ob.x, &onb.x)) return false;
  const bool movedA = n_a.z < 0, movedB = n_b.z < 0;
  if (movedA && !NC_Normal_AtRatio(&A.x, &MA.x, &B.x, &MB.x, &oa.x, t, &m_a.x)) return false;
  if (movedB && !NC_Normal_AtRatio(&A.x, &MA.x, &B.x, &MB.x, &ob.x, t, &m_b.x)) return false;
  a = oa;
  n_a = ona;
  b = ob;
  n_b = onb;
  return true;
}

// At an end whose two normals lie on different sides of the horizontal, the one pointing down
// becomes the horizontal normal between them.
void LevelEnd(V& n, V& m) {
  if ((n.z < 0) == (m.z < 0)) return;
  V h;
  if (!NC_Normal_Horizontal(&n.x, &m.x, &h.x)) return;
  h.z = 0;
  if (n.z < 0) n = h;
  else m = h;
}

}  // namespace

bool NC_Segment_UpperPart2(const double* a, const double* na, const double* ma, const double* b, const double* nb,
                           const double* mb, double t, double* oa, double* ona, double* oma, double* ob,
                           double* onb, double* omb) {
  V A = Load(a), NA = Load(na), MA = Load(ma), B = Load(b), NB = Load(nb), MB = Load(mb);
  auto store = [&] {
    Store(A, oa);
    Store(NA, ona);
    Store(MA, oma);
    Store(B, ob);
    Store(NB, onb);
    Store(MB, omb);
  };
  store();
  if (NA.z >= 0 && NB.z >= 0 && MA.z >= 0 && MB.z >= 0) return true;
  if (NA.z < 0 && NB.z < 0 && MA.z < 0 && MB.z < 0) return false;
  if (!ClipBy(A, NA, MA, B, NB, MB, t)) return false;
  if (!ClipBy(A, MA, NA, B, MB, NB, t)) return false;
  LevelEnd(NA, MA);
  LevelEnd(NB, MB);
  store();
  return NA.z >= 0 && NB.z >= 0 && MA.z >= 0 && MB.z >= 0;
}

bool NC_Normal_CrossPoint(const double* a, const double* na, const double* b, const double* nb, double* point,
                          double* normal) {
  const V A = Load(a), B = Load(b), NA = Load(na), NB = Load(nb);
  if (NA.z < 0 || NB.z < 0 || std::fabs(Dot(NA, NB)) > NC_CosTol) return false;
  const V raw = Cross(Cross(NA, NB), V{0, 0, 1});
  if (Len(raw) < NC_PointTolAbs) return false;
  const V w = Unit(raw);
  const double dA = Dot(NA, w), dB = Dot(NB, w);
  if (dA * dB >= 0) return false;
  const double f = std::fabs(dA) / (std::fabs(dA) + std::fabs(dB));
  V n = Unit(NA + f * (NB - NA));
  for (int k = 0; k < 10 && Dot(n, w) != 0; ++k) n = n - Dot(n, w) * w;
  Store(A + f * (B - A), point);
  Store(n, normal);
  return true;
}

bool NC_Segment_AtZ(const double* a, const double* b, const double* na, const double* nb, double z, double* point,
                    double* normal) {
  const V A = Load(a), B = Load(b), NA = Load(na), NB = Load(nb);
  const double bz = z - A.z, cz = z - B.z;
  const bool accepted = (bz < 0 && cz > 0) || (bz > 0 && cz < 0) || (bz == 0 && cz > 0) || (bz > 0 && cz == 0);
  if (!accepted) return false;
  double e = std::fabs(bz), f = std::fabs(cz);
  ScaleUp(e, f);
  const double t = e / (e + f);
  V p = A + t * (B - A);
  p.z = z;
  Store(p, point);
  Store(Unit(NA + t * (NB - NA)), normal);
  return true;
}

namespace {

// Roots of f s^2 + o s + c: false when the discriminant is not above t or both roots lie outside
// (0, 1) on the same side.
bool Roots(double f, double o, double c, double t, double* s1, double* s2) {
  const double d = o * o - 4 * f * c;
  if (d <= t) return false;
  const double root = d < NC_TinyTol ? 0 : std::sqrt(d);
  *s1 = (root - o) / (2 * f);
  *s2 = (-root - o) / (2 * f);
  return !((*s1 <= 0 && *s2 <= 0) || (*s1 >= 1 && *s2 >= 1));
}

}  // namespace

bool NC_Segment_HitsCylinder(const double* s, const double* p, const double* e, double r, double t) {
  const V S = Load(s), P = Load(p), E = Load(e);
  if (E.z > S.z && P.z < E.z) return false;
  const V u = P - S;
  const double f = u.x * u.x + u.y * u.y;
  if (f < NC_ZeroTol) return false;
  const V v = S - E;
  const double x = r - t;
  double s1 = 0, s2 = 0;
  if (!Roots(f, 2 * (u.x * v.x + u.y * v.y), v.x * v.x + v.y * v.y - x * x, t, &s1, &s2)) return false;
  return u.z * s1 + v.z > 0 || u.z * s2 + v.z > 0;
}

bool NC_Segment_HitsSphere(const double* c, const double* a, const double* b, double r, double t) {
  const V C = Load(c), u = Load(a) - C;
  const double d = Dot(u, u);
  if (d < NC_ZeroTol) return false;
  const V w = C - Load(b);
  const double x = r - t;
  double s1 = 0, s2 = 0;
  return Roots(d, 2 * Dot(u, w), Dot(w, w) - x * x, t, &s1, &s2);
}

bool NC_ChainKey_FindRange(const NC_ChainKey* keys, int32_t n, double value, double t, int32_t* first,
                           int32_t* last) {
  *first = *last = -1;
  if (n < 1 || value < keys[0].x - t || value > keys[n - 1].x + t) return false;
  int32_t lo = 0, hi = n - 1, hit = -1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const double x = keys[mid].x;
    if (std::fabs(value - x) <= t) {
      hit = mid;
      break;
    }
    if (value < x) hi = mid - 1;
    else lo = mid + 1;
  }
  if (hit < 0) return false;
  int32_t f = hit, l = hit;
  while (f > 0 && std::fabs(value - keys[f - 1].x) <= t) --f;
  while (l < n - 1 && std::fabs(value - keys[l + 1].x) <= t) ++l;
  *first = f;
  *last = l;
  return true;
}
