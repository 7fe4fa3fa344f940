// Meshes of solids for plug-ins: the tessellation of a whole solid or of one lump, read back as
// counts, arrays and facets; display facets for every solid; and STL files of one solid or of
// the solids with picked faces. Tolerances are in part units at the interface and reach the
// modeller in its own units.
#include <vector>

#include "exchange/stl/binary_stl.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/util.h"
#include "plugins/api/solid/api_solid_tess.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "services/progress.h"
#include "solids/exchange/stl_files.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

constexpr double kSelectionStlTolerance = 0.00005;  // part units

// The first block of the kind in the modeller's chain, null when it has none.
const void* Block(const qv_tess_record* rec, int32_t kind) {
  for (const qv_tess_node* n = rec ? rec->modellerData : nullptr; n; n = n->next)
    if (n->kind == kind) return n->data;
  return nullptr;
}
const qv_tess_points* PointsOf(const qv_tess_record* rec) {
  return static_cast<const qv_tess_points*>(Block(rec, 6));
}
const SBiTesselFacets* FacetsOf(const qv_tess_record* rec) {
  return static_cast<const SBiTesselFacets*>(Block(rec, 8));
}

int32_t ExportStl(const char* path, int32_t solid, double tolerance, bool binary) {
  if (!apisolid::Valid(solid)) return -2;
  const bool written = binary ? ExportSolidStlBinaryWithTolerance(path, solid, tolerance)
                              : ExportSolidStlWithTolerance(path, solid, tolerance);
  return written ? 0 : -1;
}

// The solids whose entry of the selection holds a picked face or edge, in list order.
std::vector<int32_t> SolidsWithPicks() {
  std::vector<int32_t> out;
  const CSolidList& list = GetSolidSelectList();
  for (int i = 0; CSolidListBody* e = list.NthBody(i); ++i)
    if (e->Size() > 0) out.push_back(e->Solid());
  return out;
}

}  // namespace

extern "C" {

int32_t qv_GetSolTess(int32_t solid, int32_t cs, double tolerance, qv_tess_record** out) {
  return TessellateSolidPart(solid, 0, 0, 3, cs, tolerance, out, true);
}
int32_t qv_GetSolTess2(int32_t solid, int32_t cs, double tolerance, int32_t mode, qv_tess_record** out) {
  return TessellateSolidPart(solid, 0, 0, mode, cs, tolerance, out, true);
}
int32_t qv_GetSolLumpTess(int32_t solid, int32_t lump, int32_t cs, double tolerance, qv_tess_record** out) {
  return TessellateSolidPart(solid, lump, 0, 3, cs, tolerance, out, true);
}
int32_t qv_GetSolLumpTess2(int32_t solid, int32_t lump, int32_t cs, double tolerance, int32_t mode,
                           qv_tess_record** out) {
  return TessellateSolidPart(solid, lump, 0, mode, cs, tolerance, out, true);
}

int32_t qv_GetTessFacetCount(const qv_tess_record* rec, int32_t* count) {
  if (!rec) return -1;
  if (rec->modellerData) {
    const SBiTesselFacets* f = FacetsOf(rec);
    if (!f) return -1;
    if (count) *count = f->count;
    return 0;
  }
  if (rec->facetBody) {
    if (count) *count = rec->facetBody->count / 3;
    return 0;
  }
  return -1;
}

int32_t qv_GetTessFacetInfo(const qv_tess_record* rec, int32_t* corners, int32_t** cornerArray, int32_t* value3,
                            void** array4, int32_t** map, void** array6, int32_t* vertices, double** positions,
                            double** normals) {
  if (!rec) return 0;
  if (rec->modellerData) {
    const qv_tess_points* p = PointsOf(rec);
    const SBiTesselFacets* f = FacetsOf(rec);
    if (!p || !f) return -1;
    // This modeller's vertex block carries no further values: they come back empty.
    if (corners) *corners = 3 * f->count;
    if (cornerArray) *cornerArray = f->indices;
    if (value3) *value3 = 0;
    if (array4) *array4 = nullptr;
    if (map) *map = p->indexMap;
    if (array6) *array6 = nullptr;
    if (vertices) *vertices = p->count;
    if (positions) *positions = p->positions;
    if (normals) *normals = p->normals;
    return 0;
  }
  if (const qv_facet_body_tess* t = rec->facetBody) {
    if (corners) *corners = t->count;
    if (value3) *value3 = t->count;
    if (vertices) *vertices = t->count;
    if (cornerArray) *cornerArray = t->indices;
    if (array4) *array4 = t->indices;
    if (map) *map = t->indices;
    if (array6) *array6 = t->indices;
    if (positions) *positions = t->positions;
    if (normals) *normals = t->normals;
  }
  return 0;
}

int32_t qv_GetTessFacets(const qv_tess_record* rec, double* positions, double* normals) {
  if (!rec) return 0;
  if (rec->modellerData) {
    const qv_tess_points* p = PointsOf(rec);
    const SBiTesselFacets* f = FacetsOf(rec);
    if (!p || !f) return -1;
    for (int32_t k = 0; k < 3 * f->count; ++k) {
      int32_t v = f->indices[k];
      if (p->indexMap && v >= 0 && v < p->count) v = p->indexMap[v];
      if (v < 0 || v >= p->count) return -1;
      for (int c = 0; c < 3; ++c) {
        if (positions) positions[3 * k + c] = p->positions[3 * v + c];
        if (normals) normals[3 * k + c] = p->normals[3 * v + c];
      }
    }
    return 0;
  }
  if (const qv_facet_body_tess* t = rec->facetBody) {
    for (int32_t k = 0; k < 3 * (t->count / 3); ++k)
      for (int c = 0; c < 3; ++c) {
        if (positions) positions[3 * k + c] = t->positions[3 * k + c];
        if (normals) normals[3 * k + c] = t->normals[3 * k + c];
      }
  }
  return 0;
}

int32_t qv_IsFacetBodySolid(int32_t solid, int32_t* facet) {
  if (!apisolid::InRange(solid)) return -1;
  if (facet) *facet = IsFacetSolid(solid) ? 1 : 0;
  return 0;
}

int32_t qv_TesselateSolids(void) {
  // Only bodies without facets are worked on, so a second call does nothing.
  std::vector<CBiBody> bare;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (GetSolidStatus(s) != 0) continue;
    const CBiBody body(GetSolidBiId(s));
    if (body.is() && !body.has_facets()) bare.push_back(body);
  }
  if (bare.empty()) return 0;
  ProgressScope progress(CUtString(" "), int32_t(bare.size()));
  const double share = 1.0 / double(bare.size());
  for (CBiBody& body : bare) {
    progress->push(share);
    body.facet();
    progress->pop();
  }
  return 0;
}

int32_t qv_STLExportTol(const char* path, int32_t solid, double tolerance) {
  return ExportStl(path, solid, tolerance, false);
}
int32_t qv_STLExportBinaryTol(const char* path, int32_t solid, double tolerance) {
  return ExportStl(path, solid, tolerance, true);
}

int32_t qv_SolidToSTL(int32_t cs, const char* text1, const char* text2, const char* text3, const char* text4) {
  return SolidsToStlFiles(SolidsWithPicks(), 0, int16_t(cs), text1, text2, text3, text4,
                          kSelectionStlTolerance * ModellerToFactor(), 0);
}

int32_t qv_SolidToSTLEx(int32_t cs, const char* text1, const char* text2, const char* text3, const char* text4,
                        double tolerance) {
  return SolidsToStlFiles(SolidsWithPicks(), 0, int16_t(cs), text1, text2, text3, text4,
                          tolerance * ModellerToFactor(), 0);
}

int32_t qv_SolidToSTLEx2(int32_t solid, int32_t mark, int32_t cs, const char* text1, const char* text2,
                         double tolerance) {
  if (!apisolid::InRange(solid)) return -1;
  if (IsFacetSolid(solid)) {
    // A facet body has no faces to pick one by one: it is written whole, when the solid is not
    // listed and the whole solids are asked for, or when its first face is listed with the mark.
    if (const CSolidListBody* entry = GetSolidSelectList().LocateBody(solid)) {
      const CBiBody body(GetSolidBiId(solid));
      CBiFace first;
      for (CBiTopology t = body.first_topology(); t.is() && !first.is(); t = t.next()) first = t.first_face();
      int at = -1;
      if (!first.is() || !entry->Find(first.entity(), &at) || entry->GetValue(at) != mark) return -5;
    } else if (mark != 100) {
      return -5;
    }
    return qv_FacetBodyToSTL(cs, solid, text1, text2);
  }
  if (!apisolid::Valid(solid)) return -1;
  if (mark == 3) return -4;
  const double tol = tolerance * ModellerToFactor();
  if (mark == 100) return SolidsToStlFiles({solid}, mark, int16_t(cs), nullptr, nullptr, text1, text2, tol, 0);
  return SolidsToStlFiles({solid}, mark, int16_t(cs), text1, text2, nullptr, nullptr, tol, 0);
}

}  // extern "C"
