/*
 * Turns a face, a lump or a facet body into triangles for a plug-in and hands them over in a
 * record that the plug-in must free. The tessellation exports lead to TessellateSolidPart, which
 * makes the record and chooses one of two ways by the kind of body. An ordinary body is
 * tessellated by the modeller, and its point table is then moved in place to the chosen CS. A
 * facet body's own triangles are copied into new arrays instead. qv_FreeTess releases either form,
 * the modeller's table through the modeller and the arrays with delete.
 */
#include "plugins/api/solid/api_solid_tess.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "plugins/api/api_codes.h"
#include "plugins/internal/qvi.h"
#include "solids/bi/body_interface.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

// The plug-in reads the modeller's point tables through the interface's own mirror of them.
static_assert(sizeof(qv_tess_node) == sizeof(SBiTesselNode) &&
              offsetof(qv_tess_node, kind) == offsetof(SBiTesselNode, kind) &&
              offsetof(qv_tess_node, data) == offsetof(SBiTesselNode, data) &&
              offsetof(qv_tess_node, next) == offsetof(SBiTesselNode, next));
// The modeller's tables are handed over by a pointer cast, so a size or offset that differed would
// make a plug-in read the wrong fields; the build stops instead.
static_assert(sizeof(qv_tess_points) == sizeof(SBiTesselPoints) &&
              offsetof(qv_tess_points, count) == offsetof(SBiTesselPoints, count) &&
              offsetof(qv_tess_points, positions) == offsetof(SBiTesselPoints, positions) &&
              offsetof(qv_tess_points, normals) == offsetof(SBiTesselPoints, normals) &&
              offsetof(qv_tess_points, indexMap) == offsetof(SBiTesselPoints, indexMap));
static_assert(sizeof(qv_tess_record) == 32 && offsetof(qv_tess_record, solid) == 0 &&
              offsetof(qv_tess_record, face) == 8 && offsetof(qv_tess_record, modellerData) == 16 &&
              offsetof(qv_tess_record, facetBody) == 24);
static_assert(sizeof(qv_facet_body_tess) == 32 && offsetof(qv_facet_body_tess, count) == 0 &&
              offsetof(qv_facet_body_tess, positions) == 8 && offsetof(qv_facet_body_tess, normals) == 16 &&
              offsetof(qv_facet_body_tess, indices) == 24);

namespace {

// With the flag set -1 is the current CS and 0 the solid's own; without it every value is a CS
// number.
int16_t ChosenCS(int32_t solid, int32_t cs, bool interpret) {
  if (interpret && cs == -1) return int16_t(GetCurCS());
  if (interpret && cs == 0) return GetSolidCS(solid);
  return int16_t(cs);
}

// Also takes a half-built one: the struct is made zeroed, and deleting a null array does nothing.
void FreeFacetBody(qv_facet_body_tess* t) {
  if (!t) return;
  delete[] t->positions;
  delete[] t->normals;
  delete[] t->indices;
  delete t;
}

// A normal turned by the map's linear part and kept of unit length (the modeller's map also
// scales metres into part units).
void Turn(const trMatrix& m, double* v) {
  const auto& a = m.m;
  double d[3];
  // All three rows are worked out in d before v is changed, since each row needs the old v. A map
  // that scales by 1000 takes (0, 0, 1) to (0, 0, 1000), and the division below brings it back to
  // length 1; a zero normal stays zero.
  for (int r = 0; r < 3; ++r) d[r] = a[r][0] * v[0] + a[r][1] * v[1] + a[r][2] * v[2];
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int r = 0; r < 3; ++r) v[r] = l > 0 ? d[r] / l : d[r];
}
void Move(const trMatrix& m, double* p) {
  TPt3d q{p[0], p[1], p[2]};
  TransformPos(q, m);
  p[0] = q.x, p[1] = q.y, p[2] = q.z;
}

}  // namespace

int32_t TessellateModellerFace(int32_t solid, int32_t lump, int64_t face, int32_t kind, int32_t cs,
                               double tolerance, void** data, bool interpretCS) {
  const CBiBody body{GetSolidBiId(solid)};
  UBiEntity entity = 0;
  // A face id takes precedence over the lump number, which is then not even checked; face 0 means
  // the whole lump.
  if (face != 0) {
    const CBiFace f{CBiEntity(GetSolidBiId(solid), CBiId(uint64_t(face))).entity()};
    if (!f.is()) return -2;
    entity = f.entity();
  } else {
    if (lump < 0 || lump >= body.n_topologies()) return -3;
    const CBiTopology t = body.topology_n(lump);
    if (!t.is()) return -3;
    entity = t.entity();
  }
  // Kinds 1 to 3 go through as they are; any other value, such as 4 or -1, becomes 0.
  const int options = kind >= 1 && kind <= 3 ? kind : 0;
  SBiTesselNode* nodes = nullptr;
  // The previous error setting is kept and put back after the call, so the silence does not
  // outlast this tessellation.
  const int silent = BiErrorSilent(1);
  try {
    // The tolerance comes in part units while the modeller works in metres: 0.1 in a millimetre
    // part goes in as 0.0001.
    BiTesselateFace(entity, 0, options, 0, tolerance * ModellerToFactor(), CBiUnitVector(0, 0, -1), &nodes);
  } catch (const XBiMemory&) {
    nodes = nullptr;
  }
  BiErrorSilent(silent);
  *data = nodes;
  trMatrix m;
  ModellerToCSMatrix(GetSolidCS(solid), ChosenCS(solid, cs, interpretCS), m);
  // This test comes before the one for missing nodes, so under an identity map a tessellation
  // without facets gives 0, not -4.
  if (ClassifyMatrix(m) == kMatIdentity) return 0;
  if (!nodes) return -4;
  if (nodes->kind != kBiTesselPoints || !nodes->data) return 0;
  auto* pts = static_cast<SBiTesselPoints*>(nodes->data);
  // The modeller's own table is changed in place. Positions take the whole map, normals its linear
  // part alone.
  for (int32_t i = 0; i < pts->count; ++i) {
    if (pts->positions) Move(m, pts->positions + 3 * i);
    if (pts->normals) Turn(m, pts->normals + 3 * i);
  }
  return 0;
}

int32_t TessellateFacetBody(int32_t solid, int64_t face, int32_t cs, qv_facet_body_tess** data, bool interpretCS) {
  int32_t count = 0;
  double* block = nullptr;
  // The reader gives millimetres in the solid's own CS.
  if (int32_t r = qvi_FBOut(solid, face, 0, &count, &block)) return r;
  // Having no triangles is not a failure: data is left as it was, and the result is 0.
  if (count <= 0 || !block) {
    if (block) qvi_FreeSolidBodyFacets(&block);
    return 0;
  }
  // Two triangles give 6 corners, and so 18 doubles each for positions and normals.
  const int32_t corners = 3 * count;
  auto* t = new (std::nothrow) qv_facet_body_tess{};
  if (t) {
    t->positions = new (std::nothrow) double[size_t(3) * size_t(corners)];
    t->normals = new (std::nothrow) double[size_t(3) * size_t(corners)];
    t->indices = new (std::nothrow) int32_t[size_t(corners)];
  }
  if (!t || !t->positions || !t->normals || !t->indices) {
    FreeFacetBody(t);
    qvi_FreeSolidBodyFacets(&block);
    return -1;
  }
  const trMatrix* m = interpretCS ? GetMatrixCSToCS(GetSolidCS(solid), ChosenCS(solid, cs, true), true) : nullptr;
  // A copy is classified, because ClassifyMatrix notes the class in the matrix it is given.
  // Without a map, as when interpretCS is off, the facets stay in the solid's own CS.
  trMatrix turn = m ? *m : trMatrix{};
  const bool moved = m && ClassifyMatrix(turn) != kMatIdentity;
  // Millimetres into part units first: the CS maps are in part units.
  const double unit = PartUnitsInches() ? 1 / 25.4 : 1.0;
  t->count = corners;
  for (int32_t i = 0; i < corners; ++i) {
    double* p = t->positions + 3 * i;
    double* n = t->normals + 3 * i;
    const double* bp = block + 3 * i;
    // The block holds all positions first and then all normals: with 6 corners the first normal
    // starts at 18.
    const double* bn = block + 3 * (size_t(corners) + size_t(i));
    for (int k = 0; k < 3; ++k) p[k] = bp[k] * unit, n[k] = bn[k];
    if (moved) {
      Move(turn, p);
      Turn(turn, n);
    }
    // Corners are not shared between triangles, so the indices simply count up; the record's count
    // is likewise corners, not triangles.
    t->indices[i] = i;
  }
  *data = t;
  qvi_FreeSolidBodyFacets(&block);
  return 0;
}

int32_t TessellateSolidPart(int32_t solid, int32_t lump, int64_t face, int32_t kind, int32_t cs,
                            double tolerance, qv_tess_record** out, bool interpretCS) {
  const GeoRef ref{solid, kGeoSolid};
  if (!IsGeoRefInRange(ref, false) || GetGeoStatus(GetCurWG(), ref) == 1) return -1;
  auto* rec = new (std::nothrow) qv_tess_record{};
  if (!rec) return -1;
  rec->solid = solid;
  rec->face = face;
  if (out) *out = rec;
  if (CBiBody(GetSolidBiId(solid)).is_facet_body()) {
    const int32_t r = TessellateFacetBody(solid, face, cs, &rec->facetBody, interpretCS);
    if (!out) qv_FreeTess(rec);
    return r;
  }
  void* data = nullptr;
  const int32_t r = TessellateModellerFace(solid, lump, face, kind, cs, tolerance, &data, interpretCS);
  // Attached even when r is a failure, because points may exist by then and freeing the record
  // must release them.
  rec->modellerData = static_cast<qv_tess_node*>(data);
  if (!out) qv_FreeTess(rec);  // nobody to hand it to
  return r;
}

extern "C" {

int32_t qv_GetFaceTess(int32_t solid, int32_t face, int32_t cs, double tolerance, qv_tess_record** record) {
  return TessellateSolidPart(solid, 0, int64_t(uint64_t(UnpackBodyId(face))), 3, cs, tolerance, record, true);
}
int32_t qv_GetFaceTessLMEx(int32_t solid, int64_t face, int32_t cs, double tolerance, int32_t interpretCS,
                           qv_tess_record** record) {
  // The lump is fixed at 0, so face 0 asks for the first lump of an ordinary body, or for all of a
  // facet body.
  return TessellateSolidPart(solid, 0, face, 3, cs, tolerance, record, interpretCS != 0);
}
int32_t qv_GetFaceTessLM(int32_t solid, int64_t face, int32_t cs, double tolerance, qv_tess_record** record) {
  return qv_GetFaceTessLMEx(solid, face, cs, tolerance, 1, record);
}
int32_t qv_GetFaceTess2LM(int32_t solid, int64_t face, int32_t cs, double tolerance, int32_t kind,
                          qv_tess_record** record) {
  return TessellateSolidPart(solid, 0, face, kind, cs, tolerance, record, true);
}

int32_t qv_FreeTess(qv_tess_record* record) {
  if (!record) return -1;
  if (record->modellerData) BiFreeTessel(reinterpret_cast<SBiTesselNode*>(record->modellerData));
  FreeFacetBody(record->facetBody);
  delete record;
  return 0;
}

}  // extern "C"
