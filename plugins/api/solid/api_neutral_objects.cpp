// Neutral curves and surfaces that plug-ins build from values in part units of the current CS.
// They are kept in metres in the base CS of work piece 1, belong to the plug-in until it frees
// them, and are handed on to the functions that make sheets and solids of them.
#include <cmath>
#include <cstdint>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/neutral.h"

namespace {

// A null pointer reads as zeros: an omitted point becomes the origin of the current CS, while an
// omitted direction becomes a zero vector, which the length tests of the callers refuse.
TPt3d Get(const double* v) { return v ? TPt3d{v[0], v[1], v[2]} : TPt3d{0, 0, 0}; }
// A zero vector comes back unchanged instead of being divided by its length, so callers have to
// test the length themselves.
TPt3d Unit(const TPt3d& v) {
  const double l = Length(v);
  return l > 0 ? TPt3d{v.x / l, v.y / l, v.z / l} : v;
}
// For positions only. Directions go through Vec, which leaves out the factor because a unit vector
// must stay of length 1 in metres too.
CBiPoint Scaled(const TPt3d& p) {
  const double f = ModellerToFactor();
  return CBiPoint(p.x * f, p.y * f, p.z * f);
}
CBiVector Vec(const TPt3d& v) { return CBiVector(v.x, v.y, v.z); }

int16_t BaseCS() { return WPStdCS(1, kStdXY); }

// The map from the current CS into the base CS of work piece 1 (identity when they agree).
trMatrix ToBase() {
  const trMatrix* m = GetMatrixCSToCS(int16_t(GetCurCS()), BaseCS(), true);
  trMatrix out;
  if (m) out = *m;
  return out;
}

// The axis made of unit length and the reference completed square to it; -2 when the
// reference runs along the axis. A frame of unit vectors whatever lengths the caller gave.
int32_t Frame(const double* axis, const double* ref, TPt3d& n, TPt3d& r, TPt3d& p) {
  // After Unit the length is about 1 or exactly 0, so the test below catches an axis that is null
  // or zero. The surface and ellipse functions turn any non-zero result of Frame into -2.
  n = Unit(Get(axis));
  r = Get(ref);
  if (Length(n) < 1e-15) return -2;
  return OrthonormalizeRefDir(n, r, p);
}

// Moves a finished curve into the base CS and gives it to the caller. With a null `out` nothing is
// released, so the curve is freed on return and the result is still 0. The cast to CUiCurve*
// before the pointer becomes void* matters: copying and deleting cast back to exactly that type.
template <typename T>
int32_t HandCurve(std::unique_ptr<T> c, void** out) {
  TransformUiCurve(*c, ToBase());
  if (out) *out = static_cast<CUiCurve*>(c.release());
  return 0;
}
// The same hand-over for surfaces, through CUiSurface*. `move` is false for surfaces built on a
// curve or surface that already lies in the base CS; moving those again would apply the transform
// twice.
template <typename T>
int32_t HandSurface(std::unique_ptr<T> s, void** out, bool move = true) {
  if (move) TransformUiSurface(*s, ToBase());
  if (out) *out = static_cast<CUiSurface*>(s.release());
  return 0;
}

// Compares each axis on its own, without the weight. Callers pass their unscaled control points,
// so the tolerance applies in part units and not in metres.
bool SamePoint(const double* a, const double* b) {
  return std::fabs(a[0] - b[0]) <= xAccuracy && std::fabs(a[1] - b[1]) <= xAccuracy &&
         std::fabs(a[2] - b[2]) <= xAccuracy;
}
// Control points are x, y, z, weight. Only differences from the first weight count: weights 2, 2,
// 2 are not rational, 1, 0.5, 1 are.
bool Rational(const double* ctrl, int64_t count) {
  for (int64_t i = 1; i < count; ++i)
    if (std::fabs(ctrl[4 * i + 3] - ctrl[3]) > 1e-10) return true;
  return false;
}

}  // namespace

extern "C" {

// ---- Curves ----

int32_t qv_CreateCurveLine(const double* point, const double* direction, void** curve) {
  const TPt3d d = Get(direction);
  // Tested before Unit, so a direction shorter than 1e-15 is refused here rather than stretched to
  // length 1.
  if (Length(d) < 1e-15) return -1;
  auto c = std::make_unique<CUiLine>(Scaled(Get(point)), Vec(Unit(d)));
  return HandCurve(std::move(c), curve);
}

int32_t qv_CreateCurveEllipse(double major, double minor, const double* centre, const double* normal,
                              const double* ref, void** curve) {
  TPt3d n, r, p;
  if (Frame(normal, ref, n, r, p)) return -2;
  // Both radii are tested by size, since the sign is dropped below. The test also keeps the
  // division for the ratio away from zero: major 10 and minor -5 give a ratio of 0.5.
  const double small = 2e-5 * xAccuracy;
  if (std::fabs(major) < small || std::fabs(minor) < small) return -3;
  auto c = std::make_unique<CUiEllipse>();
  c->centre = Scaled(Get(centre));
  c->normal = Vec(n);
  c->x_axis = Vec(r);
  c->major_radius = std::fabs(major) * ModellerToFactor();
  c->ratio = std::fabs(minor) / std::fabs(major);
  return HandCurve(std::move(c), curve);
}

int32_t qv_CreateCurveCircle(double radius, const double* centre, const double* normal, const double* ref,
                             void** curve) {
  // Equal radii make the ratio 1, so the circle shares the ellipse's checks and return codes.
  return qv_CreateCurveEllipse(radius, radius, centre, normal, ref, curve);
}

int32_t qv_CreateCurveBSpline(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* mults,
                              const double* knots, const double* ctrl, void** curve) {
  auto c = std::make_unique<CUiBCurve>();
  c->degree = degree;
  // Negative counts become 0. The counts and the dimension have to be set before the alloc calls,
  // which take no arguments and size the arrays from the object.
  c->vertex_count = pointCount > 0 ? pointCount : 0;
  c->dimension = 4;
  c->knot_count = knotCount > 0 ? knotCount : 0;
  c->alloc_verts();
  c->alloc_knots();
  // Without both arrays the knots stay as allocated; a missing array is not reported as an error.
  for (int32_t i = 0; i < c->knot_count && mults && knots; ++i) c->knot_mults[size_t(i)] = mults[i], c->knot_values[size_t(i)] = knots[i];
  const double f = ModellerToFactor();
  for (int32_t i = 0; i < c->vertex_count && ctrl; ++i) {
    const double* q = ctrl + 4 * size_t(i);
    double* v = c->vertices.data() + 4 * size_t(i);
    // The weight has no unit, so only the coordinates are scaled to metres.
    v[0] = q[0] * f, v[1] = q[1] * f, v[2] = q[2] * f, v[3] = q[3];
  }
  if (ctrl && c->vertex_count > 0) {
    c->rational = Rational(ctrl, c->vertex_count);
    c->closed = SamePoint(ctrl, ctrl + 4 * size_t(c->vertex_count - 1));
  }
  return HandCurve(std::move(c), curve);
}

// ---- Surfaces ----

int32_t qv_CreateSurfPlane(const double* origin, const double* normal, const double* ref, void** surface) {
  TPt3d n, r, p;
  if (Frame(normal, ref, n, r, p)) return -2;
  auto s = std::make_unique<CUiPlane>();
  s->origin = Scaled(Get(origin));
  s->direction = Vec(n);
  s->x_dir = Vec(r);
  return HandSurface(std::move(s), surface);
}

int32_t qv_CreateSurfSphere(double radius, const double* centre, const double* axis, const double* ref,
                            void** surface) {
  TPt3d n, r, p;
  if (Frame(axis, ref, n, r, p)) return -2;
  auto s = std::make_unique<CUiSphere>();
  s->origin = Scaled(Get(centre));
  s->direction = Vec(n);
  s->ref_dir = Vec(r);
  s->radius = radius * ModellerToFactor();
  return HandSurface(std::move(s), surface);
}

int32_t qv_CreateSurfCone(double radius, double halfAngle, const double* origin, const double* axis,
                          const double* ref, void** surface) {
  TPt3d n, r, p;
  if (Frame(axis, ref, n, r, p)) return -2;
  auto s = std::make_unique<CUiCone>();
  s->origin = Scaled(Get(origin));
  s->direction = Vec(n);
  s->ref_dir = Vec(r);
  s->radius = radius * ModellerToFactor();
  s->half_angle = halfAngle;
  return HandSurface(std::move(s), surface);
}

int32_t qv_CreateSurfCyl(double radius, const double* origin, const double* axis, const double* ref,
                         void** surface) {
  // A cylinder is handed out as a cone of half angle 0, so the object behind the pointer is a
  // CUiCone.
  return qv_CreateSurfCone(radius, 0, origin, axis, ref, surface);
}

int32_t qv_CreateSurfTorus(double major, double minor, const double* centre, const double* axis,
                           const double* ref, void** surface) {
  TPt3d n, r, p;
  if (Frame(axis, ref, n, r, p)) return -2;
  auto s = std::make_unique<CUiTorus>();
  s->origin = Scaled(Get(centre));
  s->direction = Vec(n);
  s->ref_dir = Vec(r);
  s->major_radius = major * ModellerToFactor();
  s->minor_radius = minor * ModellerToFactor();
  return HandSurface(std::move(s), surface);
}

int32_t qv_CreateSurfBSpline(int32_t degreeU, int32_t degreeV, int32_t knotCountU, int32_t knotCountV,
                             int32_t perRow, int32_t rows, const int32_t* multsU, const double* knotsU,
                             const int32_t* multsV, const double* knotsV, const double* ctrl, void** surface) {
  auto s = std::make_unique<CUiBSurface>();
  s->degree_u = degreeU, s->degree_v = degreeV;
  s->count_u = perRow > 0 ? perRow : 0;
  s->count_v = rows > 0 ? rows : 0;
  s->dimension = 4;
  s->knot_count_u = knotCountU > 0 ? knotCountU : 0;
  s->knot_count_v = knotCountV > 0 ? knotCountV : 0;
  s->alloc_verts();
  s->alloc_knots();
  for (int32_t i = 0; i < s->knot_count_u && multsU && knotsU; ++i)
    s->knot_mults_u[size_t(i)] = multsU[i], s->knot_values_u[size_t(i)] = knotsU[i];
  for (int32_t i = 0; i < s->knot_count_v && multsV && knotsV; ++i)
    s->knot_mults_v[size_t(i)] = multsV[i], s->knot_values_v[size_t(i)] = knotsV[i];
  const size_t nu = size_t(s->count_u), nv = size_t(s->count_v);
  const double f = ModellerToFactor();
  // The caller's rows run along u; the surface keeps v fastest.
  for (size_t row = 0; row < nv && ctrl; ++row)
    for (size_t i = 0; i < nu; ++i) {
      // Swaps the order of the grid. With 3 points a row and 2 rows, the first point of the second
      // row is read at index 1 * 3 + 0 = 3 and written at 0 * 2 + 1 = 1.
      const double* q = ctrl + 4 * (row * nu + i);
      double* v = s->vertices.data() + 4 * (i * nv + row);
      v[0] = q[0] * f, v[1] = q[1] * f, v[2] = q[2] * f, v[3] = q[3];
    }
  if (ctrl) {
    s->rational = Rational(ctrl, int64_t(nu * nv));
    // Closed in v: the first row lies on the last; closed in u: every row ends where it starts.
    bool closedV = true, closedU = nu > 0 && nv > 0;
    for (size_t i = 0; i < nu && nv > 0; ++i)
      closedV = closedV && SamePoint(ctrl + 4 * i, ctrl + 4 * ((nv - 1) * nu + i));
    for (size_t row = 0; row < nv && nu > 0; ++row)
      closedU = closedU && SamePoint(ctrl + 4 * (row * nu), ctrl + 4 * (row * nu + nu - 1));
    s->closed_v = closedV;
    s->closed_u = closedU;
  }
  return HandSurface(std::move(s), surface);
}

int32_t qv_CreateSurfExtruded(void* curve, const double* direction, void** surface) {
  if (!curve) return -1;
  TPt3d d = Get(direction);
  if (Length(d) < 1e-15) return -2;
  d = Unit(d);
  // The profile is already in the base CS, but the direction was given in the current one, so it
  // alone is turned here.
  TransformVecCS(d, int16_t(GetCurCS()), BaseCS());
  auto s = std::make_unique<CUiExtrude>();
  // The surface holds its own copy: the caller still owns the curve and may free it before the
  // surface.
  s->profile = static_cast<CUiCurve*>(curve)->copy_geom();
  s->direction = Vec(d);
  return HandSurface(std::move(s), surface, false);
}

int32_t qv_CreateSurfSpun(void* curve, const double* point, const double* direction, void** surface) {
  if (!curve) return -1;
  TPt3d d = Get(direction);
  if (Length(d) < 1e-15) return -2;
  d = Unit(d);
  TransformVecCS(d, int16_t(GetCurCS()), BaseCS());
  TPt3d o = Get(point);
  // The axis point needs the position transform, as the offset between the two origins counts for
  // it but not for the direction. It is scaled to metres only afterwards, when stored.
  TransformPosCS(o, int16_t(GetCurCS()), BaseCS(), true);
  auto s = std::make_unique<CUiSpun>();
  s->profile = static_cast<CUiCurve*>(curve)->copy_geom();
  s->origin = Scaled(o);
  s->direction = Vec(d);
  return HandSurface(std::move(s), surface, false);
}

int32_t qv_CreateSurfOffset(void* base, double distance, void** surface) {
  if (!base) return -1;
  auto s = std::make_unique<CUiOffset>();
  s->base = static_cast<CUiSurface*>(base)->copy_geom();
  // The sign of the distance is kept. The base surface is copied as it stands, already in metres
  // and in the base CS.
  s->distance = distance * ModellerToFactor();
  return HandSurface(std::move(s), surface, false);
}

// ---- Copies and freeing ----

int32_t qv_CopyCurve(void* curve, void** copy) {
  if (!curve) return -1;
  // With a null `copy` the duplicate is freed on return and the result is still 0.
  std::unique_ptr<CUiCurve> c = static_cast<CUiCurve*>(curve)->copy_geom();
  if (copy) *copy = c.release();
  return 0;
}
int32_t qv_CopySurf(void* surface, void** copy) {
  if (!surface) return -1;
  std::unique_ptr<CUiSurface> s = static_cast<CUiSurface*>(surface)->copy_geom();
  if (copy) *copy = s.release();
  return 0;
}
int32_t qv_DeleteCurve(void* curve) {
  if (!curve) return -1;
  // Ends the plug-in's ownership. The pointer must be one handed out here as a CUiCurve*, and must
  // not be used or deleted again; surfaces made from the curve keep their own copies.
  delete static_cast<CUiCurve*>(curve);
  return 0;
}
int32_t qv_DeleteSurf(void* surface) {
  if (!surface) return -1;
  delete static_cast<CUiSurface*>(surface);
  return 0;
}

// ---- Conversion ----

int32_t qv_ConvCurve2C1BSpline(int32_t degree, int32_t* knotCount, int32_t* pointCount, int32_t* mults,
                               double* knots, double* ctrl) {
  // Both counts work in two directions: on entry the sizes of the caller's arrays, on return those
  // of the result. With 8 knots given, a result of 9 is not written back.
  if (!knotCount || !pointCount || *knotCount <= 0 || *pointCount <= 0) return -1;
  Geom::Spline s;
  SplineFromCurveData(degree, *knotCount, *pointCount, mults, knots, ctrl, false, s);
  // Arrays that do not read as a spline are left as they were.
  if (s.k_count() == 0) return 0;
  MakeC1Knots(s);
  RemoveKnots(s, 10 * xAccuracy);
  // The caller's arrays hold the input sizes: a result that would not fit leaves them as they
  // were (the input is then its own answer).
  if (s.k_count() > *knotCount || s.c_count() > *pointCount) return 0;
  // Written only once both counts are known to fit. An unchanged input also returns 0, so the code
  // does not tell a caller whether anything was converted.
  SplineToCurveData(s, mults, knots, ctrl);
  *knotCount = s.k_count();
  *pointCount = s.c_count();
  return 0;
}

}  // extern "C"
