// The analytic geometry of a neutral surface a plug-in holds: its kind and parameters, read in
// part units of the current CS, and its rigid motion. Surfaces are kept in modeller units in
// the base CS of work piece 1; every read converts on the way out and writes nothing when the
// surface is of another kind.
#include <cstdint>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/vecmat.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/neutral.h"

namespace {

int16_t BaseCS() { return WPStdCS(1, kStdXY); }

void PutPoint(const CBiPoint& p, double* out) {
  const double f = ModellerFromFactor();
  TPt3d q{p.x * f, p.y * f, p.z * f};
  TransformPosCS(q, BaseCS(), int16_t(GetCurCS()), true);
  out[0] = q.x, out[1] = q.y, out[2] = q.z;
}
// No unit factor is applied: a direction carries no length to convert, and scaling would spoil a
// unit vector.
void PutDirection(const CBiVector& v, double* out) {
  TPt3d d{v.x, v.y, v.z};
  TransformVecCS(d, BaseCS(), int16_t(GetCurCS()));
  out[0] = d.x, out[1] = d.y, out[2] = d.z;
}
double Length(double modeller) { return modeller * ModellerFromFactor(); }

// The surface of the kind asked for, or null (the caller answers -2).
template <typename T>
const T* As(const void* surface, int32_t kind) {
  // The void pointer is read back as a CUiSurface pointer, so it must have been made from exactly
  // that type. The downcast to T is made only after the kind has matched.
  const auto* s = static_cast<const CUiSurface*>(surface);
  return s->surface_type() == kind ? static_cast<const T*>(s) : nullptr;
}

// The interface's kind of a neutral kind; -1 for none.
int32_t ApiKind(const CUiSurface& s) {
  switch (s.surface_type()) {
    case kUiPlane: return 0;
    case kUiSphere: return 1;
    // The cone class also stands for cylinders, so the surface type alone does not settle the kind
    // and the flag has to be asked.
    case kUiCone: return static_cast<const CUiCone&>(s).is_cylinder() ? 2 : 3;
    case kUiTorus: return 4;
    case kUiBSurface: return 8;
    case kUiSpun: return 5;
    case kUiExtrude: return 6;
    case kUiOffset: return 7;
    case kUiBlend: return 9;
    default: return -1;
  }
}

}  // namespace

extern "C" {

int32_t qv_GetSurfType(void* surface, int32_t* kind) {
  if (!surface) return -1;
  const int32_t k = ApiKind(*static_cast<const CUiSurface*>(surface));
  if (k < 0) return -2;
  *kind = k;
  return 0;
}

int32_t qv_GetSurfPlane(void* surface, double* origin, double* normal, double* xdir) {
  if (!surface) return -1;
  const CUiPlane* s = As<CUiPlane>(surface, kUiPlane);
  if (!s) return -2;
  PutPoint(s->origin, origin);
  PutDirection(s->normal(), normal);
  PutDirection(s->x_dir, xdir);
  return 0;
}

int32_t qv_GetSurfSphere(void* surface, double* radius, double* centre, double* axis, double* refdir) {
  if (!surface) return -1;
  const CUiSphere* s = As<CUiSphere>(surface, kUiSphere);
  if (!s) return -2;
  *radius = Length(s->radius);
  PutPoint(s->origin, centre);
  PutDirection(s->direction, axis);
  PutDirection(s->ref_dir, refdir);
  return 0;
}

int32_t qv_GetSurfCyl(void* surface, double* radius, double* origin, double* axis, double* refdir) {
  if (!surface) return -1;
  const CUiCone* s = As<CUiCone>(surface, kUiCone);
  // A true cone passes the kind test above and is turned away here. qv_GetSurfCone makes the
  // opposite test, so a surface of this class is answered by one of the two and refused by the
  // other.
  if (!s || !s->is_cylinder()) return -2;
  *radius = Length(s->radius);
  PutPoint(s->origin, origin);
  PutDirection(s->direction, axis);
  PutDirection(s->ref_dir, refdir);
  return 0;
}

int32_t qv_GetSurfCone(void* surface, double* radius, double* halfangle, double* origin, double* axis,
                       double* refdir) {
  if (!surface) return -1;
  const CUiCone* s = As<CUiCone>(surface, kUiCone);
  if (!s || s->is_cylinder()) return -2;
  *radius = Length(s->radius);
  *halfangle = s->half_angle;
  PutPoint(s->origin, origin);
  PutDirection(s->direction, axis);
  PutDirection(s->ref_dir, refdir);
  return 0;
}

int32_t qv_GetSurfTorus(void* surface, double* major, double* minor, double* centre, double* axis,
                        double* refdir) {
  if (!surface) return -1;
  const CUiTorus* s = As<CUiTorus>(surface, kUiTorus);
  if (!s) return -2;
  *major = Length(s->major_radius);
  *minor = Length(s->minor_radius);
  PutPoint(s->origin, centre);
  PutDirection(s->direction, axis);
  PutDirection(s->ref_dir, refdir);
  return 0;
}

int32_t qv_GetSurfSpun(void* surface, void** profile, double* axispoint, double* axisdir) {
  if (!surface) return -1;
  const CUiSpun* s = As<CUiSpun>(surface, kUiSpun);
  if (!s) return -2;
  // Without a profile nothing is written and the result is -1. Otherwise the caller receives a
  // copy of its own, released from its smart pointer, and has to free it. The cast to CUiCurve
  // before it becomes a void pointer lets it be read back as that base type.
  if (!s->profile) return -1;
  *profile = static_cast<CUiCurve*>(s->profile->copy_geom().release());
  PutPoint(s->origin, axispoint);
  PutDirection(s->direction, axisdir);
  return 0;
}

int32_t qv_GetSurfExtruded(void* surface, void** profile, double* direction) {
  if (!surface) return -1;
  const CUiExtrude* s = As<CUiExtrude>(surface, kUiExtrude);
  if (!s) return -2;
  if (!s->profile) return -1;
  *profile = static_cast<CUiCurve*>(s->profile->copy_geom().release());
  PutDirection(s->direction, direction);
  return 0;
}

// A missing base is not an error here, unlike a missing profile above: base becomes null and the
// distance is still given. The distance is only multiplied by the unit factor, so its sign is
// kept.
int32_t qv_GetSurfOffset(void* surface, void** base, double* distance) {
  if (!surface) return -1;
  const CUiOffset* s = As<CUiOffset>(surface, kUiOffset);
  if (!s) return -2;
  *base = s->base ? static_cast<CUiSurface*>(s->base->copy_geom().release()) : nullptr;
  *distance = Length(s->distance);
  return 0;
}

// Gives the sizes a caller needs before qv_GetSurfBSplineData: uknots and vknots entries for the
// knot and multiplicity arrays, and 4 * ucount * vcount doubles for the points. A grid of 3 by 2
// needs 24 doubles.
int32_t qv_GetSurfBSpline(void* surface, int32_t* udegree, int32_t* vdegree, int32_t* uknots, int32_t* vknots,
                          int32_t* ucount, int32_t* vcount) {
  if (!surface) return -1;
  const CUiBSurface* s = As<CUiBSurface>(surface, kUiBSurface);
  if (!s) return -2;
  *udegree = s->degree_u;
  *vdegree = s->degree_v;
  *uknots = s->knot_count_u;
  *vknots = s->knot_count_v;
  *ucount = s->count_u;
  *vcount = s->count_v;
  return 0;
}

int32_t qv_GetSurfBSplineData(void* surface, int32_t* umult, double* uknot, int32_t* vmult, double* vknot,
                              double* points) {
  if (!surface) return -1;
  const CUiBSurface* s = As<CUiBSurface>(surface, kUiBSurface);
  if (!s) return -2;
  for (size_t i = 0; i < size_t(s->knot_count_u) && i < s->knot_values_u.size(); ++i)
    uknot[i] = s->knot_values_u[i], umult[i] = s->knot_mults_u[i];
  for (size_t i = 0; i < size_t(s->knot_count_v) && i < s->knot_values_v.size(); ++i)
    vknot[i] = s->knot_values_v[i], vmult[i] = s->knot_mults_v[i];
  // The surface keeps v fastest; the interface hands u fastest (row by row along u), as the
  // building function takes them.
  const size_t nu = size_t(s->count_u), nv = size_t(s->count_v), dim = size_t(s->dimension);
  // With too few stored coordinates for the grid the points are left unwritten, although the knots
  // are already out and the result is still 0.
  if (dim == 0 || s->vertices.size() < nu * nv * dim) return 0;
  const size_t coords = dim < 3 ? dim : 3;
  for (size_t row = 0; row < nv; ++row)
    for (size_t i = 0; i < nu; ++i) {
      // With 3 points along u, 2 along v and dimension 3, the point i = 2, row = 1 is read from 3
      // * (2 * 2 + 1) = 15 and written at 4 * (1 * 3 + 2) = 20.
      const double* v = s->vertices.data() + dim * (i * nv + row);
      double* out = points + 4 * (row * nu + i);
      // The coordinates as stored (no weight divided out), missing ones 0.
      CBiPoint p{coords > 0 ? v[0] : 0, coords > 1 ? v[1] : 0, coords > 2 ? v[2] : 0};
      PutPoint(p, out);
      // The fourth value is the stored weight when there are four numbers per point and 1
      // otherwise, so a point takes four doubles either way.
      out[3] = dim == 4 ? v[3] : 1.0;
    }
  return 0;
}

int32_t qv_TransformSurf(void* surface, const double* matrix) {
  if (!surface || !matrix) return -1;
  // The input is twelve doubles, row by row: three of the linear part and then that row's shift,
  // so the shift sits at 3, 7 and 11.
  trMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = matrix[4 * r + c];
  m.cls = 7;
  ClassifyMatrix(m);
  if (m.cls == kMatIdentity) return 0;
  // A neutral surface is moved and turned, never scaled.
  if (m.cls & kMatScale) return -2;
  // The surface is changed in place, so the caller goes on using the same pointer.
  TransformUiSurface(*static_cast<CUiSurface*>(surface), m);
  return 0;
}

}  // extern "C"
