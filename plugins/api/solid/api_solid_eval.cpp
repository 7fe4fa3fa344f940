// Faces and edges of the part's solids evaluated for plug-ins: points, derivatives, normals,
// curvatures, grids and the parameters of points. The modeller works in metres in the solid's
// own CS; every result crosses in part units in the current CS and every input point the other
// way. Parameters are the modeller's own and cross unchanged.
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/solid/api_solid_units.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/edge_dervs.h"
#include "solids/table/solid_table.h"

namespace {

bool ValidSolid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }

// The face or edge of the solid's body with that whole modeller id (none when the body lacks it).
CBiFace FaceOf(int32_t solid, int64_t id) {
  return CBiFace(CBiEntity(GetSolidBiId(solid), CBiId(uint64_t(id))).entity());
}
CBiEdge EdgeOf(int32_t solid, int64_t id) {
  return CBiEdge(CBiEntity(GetSolidBiId(solid), CBiId(uint64_t(id))).entity());
}
int64_t Whole(int32_t packed) { return int64_t(uint64_t(UnpackBodyId(packed))); }

void Put(const TPt3d& p, double* out) {
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
}
TPt3d Get(const double* in) { return TPt3d{in[0], in[1], in[2]}; }

// A failed modeller evaluation: its error number moved below the interface's own codes.
int32_t ModellerFailure() {
  const int e = BiError();
  return (e ? e : kBiErrNotDone) - 10;
}

// The first entry of a block of derivatives is the point, the others are vectors.
void PutDerivatives(int32_t solid, const CBiVector* in, size_t group, size_t count, double* out) {
  for (size_t i = 0; i < count; ++i)
    Put(i % group == 0 ? SolidPointOut(solid, in[i]) : SolidDerivativeOut(solid, in[i]), out + 3 * i);
}

// The entry count of (order + 1)^2 x points, or 0 when it would not fit a 32-bit count.
size_t EntryCount(int32_t order, int32_t points) {
  const uint64_t side = uint64_t(order) + 1;
  constexpr uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max());
  if (side > limit / side) return 0;
  const uint64_t group = side * side;
  if (uint64_t(points) > limit / group) return 0;
  return size_t(group * uint64_t(points));
}

// The parameter range of the edge, alone or in its use on the face.
bool EdgeRange(const CBiFace* face, const CBiEdge& edge, double& t0, double& t1) {
  if (face) return BiFaceEdgeBounds(*face, edge, &t0, &t1) == 0;
  return edge.param_bounds(&t0, &t1) != 0;
}

int32_t EdgePoint(int32_t solid, const CBiFace* face, const CBiEdge& edge, double t, double* point) {
  double t0 = 0, t1 = 0;
  if (!EdgeRange(face, edge, t0, t1) || !(t >= t0 && t <= t1)) return -3;
  CBiVector d[1];
  if (face) {
    if (BiFaceEdgeEvalDervs(*face, edge, t, 0, d) != 0) return ModellerFailure();
  } else {
    CBiPoint p;
    if (!edge.eval(t, &p)) return ModellerFailure();
    d[0] = CBiVector(p.x, p.y, p.z);
  }
  if (point) Put(SolidPointOut(solid, d[0]), point);
  return 0;
}

int32_t EdgeDervs(int32_t solid, const CBiFace* face, const CBiEdge& edge, int32_t count, double t,
                  double* points) {
  double t0 = 0, t1 = 0;
  if (!EdgeRange(face, edge, t0, t1) || !(t >= t0 && t <= t1)) return -3;
  const int n = count < kBiMaxEdgeDerivOrder ? int(count) : kBiMaxEdgeDerivOrder;
  std::vector<CBiVector> d(size_t(kBiMaxEdgeDerivOrder) + 1);
  const int s = face ? BiFaceEdgeEvalDervs(*face, edge, t, n, d.data()) : BiEdgeEvalDervs(edge, t, n, d.data());
  if (s != 0) return s - 10;
  if (points) PutDerivatives(solid, d.data(), size_t(n) + 1, size_t(n) + 1, points);
  return 0;
}

// The inversion runs with the modeller's reporting silenced; an error it sets is the answer -3.
int32_t EdgeParam(int32_t solid, const CBiFace* face, const CBiEdge& edge, const double* point, double* t) {
  if (!point) return -3;
  const CBiPoint p = SolidPointIn(solid, Get(point));
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  double a = 0;
  const bool done = face ? BiFaceEdgeParam(*face, edge, p, &a) == 0 : edge.param(p, &a) != 0;
  BiErrorSilent(silent);
  const int error = BiError();
  BiErrorSet(0);
  if (error || !done) return -3;
  if (t) *t = a;
  return 0;
}

int32_t FacePoint(int32_t solid, int64_t id, double u, double v, double* point) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  CBiPoint p;
  if (!f.eval(u, v, &p)) return ModellerFailure();
  if (point) Put(SolidPointOut(solid, CBiVector(p.x, p.y, p.z)), point);
  return 0;
}

int32_t FaceNormal(int32_t solid, int64_t id, double u, double v, double* normal) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  CBiUnitVector n;
  if (!f.normal(u, v, &n)) return ModellerFailure();
  if (normal) Put(SolidDirectionOut(solid, n), normal);
  return 0;
}

int32_t FaceParam(int32_t solid, int64_t id, const double* point, double* u, double* v) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  if (!point) return 0;
  double a = 0, b = 0;
  if (!f.param(SolidPointIn(solid, Get(point)), &a, &b)) return 0;
  if (u) *u = a;
  if (v) *v = b;
  return 0;
}

int32_t FaceDervs(int32_t solid, int64_t id, double u, double v, int32_t order, double* vectors) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  if (order < 0) return -3;
  const size_t count = EntryCount(order, 1);
  if (count == 0) return -3;
  try {
    std::vector<CBiVector> d(count);
    if (int s = f.eval_dervs(u, v, int(order), d.data())) return s - 10;
    if (vectors) PutDerivatives(solid, d.data(), count, count, vectors);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  return 0;
}

int32_t FaceCurvature(int32_t solid, int64_t id, double u, double v, double* k1, double* k2, double* d1,
                      double* d2, double* d3) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  double a = 0, b = 0;
  CBiVector v1, v2, v3;
  if (int s = f.eval_curvature(u, v, &a, &b, &v1, &v2, &v3)) return s - 10;
  // Per part unit: per metre times metres per part unit.
  if (k1) *k1 = a * ModellerToFactor();
  if (k2) *k2 = b * ModellerToFactor();
  if (d1) Put(SolidDirectionOut(solid, v1), d1);
  if (d2) Put(SolidDirectionOut(solid, v2), d2);
  if (d3) Put(SolidDirectionOut(solid, v3), d3);
  return 0;
}

int32_t FaceGrid(int32_t solid, int64_t id, int32_t nu, const double* us, int32_t nv, const double* vs,
                 int32_t order, double* vectors) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, id);
  if (!f.is()) return -2;
  if (order < 0 || nu <= 0 || nv <= 0) return -3;
  const size_t group = EntryCount(order, 1);
  const uint64_t points = uint64_t(nu) * uint64_t(nv);
  if (points > uint64_t(std::numeric_limits<int32_t>::max())) return -3;
  const size_t count = EntryCount(order, int32_t(points));
  if (group == 0 || count == 0) return -3;
  try {
    std::vector<CBiVector> d(count);
    if (int s = f.eval_grid(int(nu), us, int(nv), vs, int(order), d.data())) return s - 10;
    if (vectors) PutDerivatives(solid, d.data(), group, count, vectors);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  return 0;
}

// The packed face and edge forms of the face-relative edge functions.
struct FaceEdge {
  CBiFace face;
  CBiEdge edge;
};
int32_t ResolveFaceEdge(int32_t solid, int64_t face, int64_t edge, FaceEdge& out) {
  if (!ValidSolid(solid)) return -1;
  out.face = FaceOf(solid, face);
  out.edge = EdgeOf(solid, edge);
  if (!out.face.is() || !out.edge.is()) return -2;
  // An edge the face does not use has no use on it to evaluate.
  for (int i = 0; i < out.face.n_edges(); ++i)
    if (out.face.edge_n(i).entity() == out.edge.entity()) return 0;
  return -2;
}

}  // namespace

extern "C" {

// ---- Edges ----

int32_t qv_EvalEdgePoint(int32_t solid, int32_t edge, double t, double* point) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, Whole(edge));
  if (!e.is()) return -2;
  return EdgePoint(solid, nullptr, e, t, point);
}

int32_t qv_EvalEdgeDervs(int32_t solid, int32_t edge, int32_t count, double t, double* points) {
  if (!ValidSolid(solid)) return -1;
  if (count < 0) return -3;
  const CBiEdge e = EdgeOf(solid, Whole(edge));
  if (!e.is()) return -2;
  return EdgeDervs(solid, nullptr, e, count, t, points);
}

int32_t qv_EvalEdgeParam(int32_t solid, int32_t edge, const double* point, double* t) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, Whole(edge));
  if (!e.is()) return -2;
  return EdgeParam(solid, nullptr, e, point, t);
}

// ---- Edges in their use on a face ----

int32_t qv_EvalFaceEdgePointLM(int32_t solid, int64_t face, int64_t edge, double t, double* point) {
  FaceEdge fe;
  if (int32_t s = ResolveFaceEdge(solid, face, edge, fe)) return s;
  return EdgePoint(solid, &fe.face, fe.edge, t, point);
}
int32_t qv_EvalFaceEdgePoint(int32_t solid, int32_t face, int32_t edge, double t, double* point) {
  return qv_EvalFaceEdgePointLM(solid, Whole(face), Whole(edge), t, point);
}

int32_t qv_EvalFaceEdgeDervsLM(int32_t solid, int64_t face, int64_t edge, int32_t count, double t,
                               double* points) {
  if (!ValidSolid(solid)) return -1;
  if (count < 0) return -3;
  FaceEdge fe;
  if (int32_t s = ResolveFaceEdge(solid, face, edge, fe)) return s;
  return EdgeDervs(solid, &fe.face, fe.edge, count, t, points);
}
int32_t qv_EvalFaceEdgeDervs(int32_t solid, int32_t face, int32_t edge, int32_t count, double t, double* points) {
  return qv_EvalFaceEdgeDervsLM(solid, Whole(face), Whole(edge), count, t, points);
}

int32_t qv_EvalFaceEdgeParamLM(int32_t solid, int64_t face, int64_t edge, const double* point, double* t) {
  FaceEdge fe;
  if (int32_t s = ResolveFaceEdge(solid, face, edge, fe)) return s;
  return EdgeParam(solid, &fe.face, fe.edge, point, t);
}
int32_t qv_EvalFaceEdgeParam(int32_t solid, int32_t face, int32_t edge, const double* point, double* t) {
  return qv_EvalFaceEdgeParamLM(solid, Whole(face), Whole(edge), point, t);
}

// ---- Faces ----

int32_t qv_EvalFacePoint(int32_t solid, int32_t face, double u, double v, double* point) {
  return FacePoint(solid, Whole(face), u, v, point);
}
int32_t qv_EvalFacePointLM(int32_t solid, int64_t face, double u, double v, double* point) {
  return FacePoint(solid, face, u, v, point);
}
int32_t qv_EvalFaceNormal(int32_t solid, int32_t face, double u, double v, double* normal) {
  return FaceNormal(solid, Whole(face), u, v, normal);
}
int32_t qv_EvalFaceNormalLM(int32_t solid, int64_t face, double u, double v, double* normal) {
  return FaceNormal(solid, face, u, v, normal);
}
int32_t qv_EvalFaceParam(int32_t solid, int32_t face, const double* point, double* u, double* v) {
  return FaceParam(solid, Whole(face), point, u, v);
}
int32_t qv_EvalFaceParamLM(int32_t solid, int64_t face, const double* point, double* u, double* v) {
  return FaceParam(solid, face, point, u, v);
}
int32_t qv_EvalFaceDervs(int32_t solid, int32_t face, double u, double v, int32_t order, double* vectors) {
  return FaceDervs(solid, Whole(face), u, v, order, vectors);
}
int32_t qv_EvalFaceDervsLM(int32_t solid, int64_t face, double u, double v, int32_t order, double* vectors) {
  return FaceDervs(solid, face, u, v, order, vectors);
}
int32_t qv_EvalFaceCurvature(int32_t solid, int32_t face, double u, double v, double* k1, double* k2,
                             double* dir1, double* dir2, double* dir3) {
  return FaceCurvature(solid, Whole(face), u, v, k1, k2, dir1, dir2, dir3);
}
int32_t qv_EvalFaceCurvatureLM(int32_t solid, int64_t face, double u, double v, double* k1, double* k2,
                               double* dir1, double* dir2, double* dir3) {
  return FaceCurvature(solid, face, u, v, k1, k2, dir1, dir2, dir3);
}
int32_t qv_EvalFaceGrid(int32_t solid, int32_t face, int32_t nu, const double* us, int32_t nv, const double* vs,
                        int32_t order, double* vectors) {
  return FaceGrid(solid, Whole(face), nu, us, nv, vs, order, vectors);
}
int32_t qv_EvalFaceGridLM(int32_t solid, int64_t face, int32_t nu, const double* us, int32_t nv,
                          const double* vs, int32_t order, double* vectors) {
  return FaceGrid(solid, face, nu, us, nv, vs, order, vectors);
}

int32_t qv_EvalFaceMinRadiusLM(int32_t solid, int64_t face, double* radius) {
  if (!radius) return -1;
  if (!ValidSolid(solid)) return -2;
  const CBiFace f = FaceOf(solid, face);
  if (!f.is()) return -3;
  *radius = f.SurfMinRadius() * ModellerFromFactor();
  return 0;
}

}  // extern "C"
