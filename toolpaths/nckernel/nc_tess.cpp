/*
 * Tessellates a set of model faces and prepares the facets, offset for a tool, for visiting and
 * for point tests. NC_Tess_Create fetches the nodes in modeller units and turns them into part
 * units and the operation's coordinate system; NC_Tess_Adopt makes the record their owner and
 * finds the vertex and facet blocks in them. NC_Tess_Prepare then has to run before the offset
 * facets exist. NC_Tess_Visit and NC_Tess_TestPoints go through the facets, creases, silhouettes
 * and knobs in that order.
 */
#include "toolpaths/nckernel/nc_tess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_knob.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

constexpr int32_t kSwitchOldRc = 46;        // "OLDRC": every face taken as concave
constexpr int32_t kSwitchOldBlend = 59;     // "OLDBLEND": the older crease and silhouette steps
constexpr int32_t kSwitchSmallFacets = 61;  // "SMALLFACETS": tessellation mode 499
constexpr int32_t kSwitchShow3U = 134;      // "SHOW3_U": no floor under the per-face tolerance
constexpr int32_t kSwitchShow3X = 137;      // "SHOW3_X": the offset radius widened by the corner
constexpr int32_t kSwitchShow4A = 139;      // "SHOW4_A": domes of the facets
constexpr int32_t kTolFacetValue = 4;       // numeric "TOLFACET"
constexpr int32_t kSectionTessellate = 18, kSectionOffset = 19;

bool On(int32_t n) { return IsDebugSwitchOn(GetDebugSwitches(), n) != 0; }

// The scale is applied before the matrix, so the matrix's translation counts in the target units
// and is not scaled itself.
void Point(double* p, const trMatrix& m, double scale) {
  TPt3d q{p[0] * scale, p[1] * scale, p[2] * scale};
  TransformPos(q, m);
  p[0] = q.x, p[1] = q.y, p[2] = q.z;
}
void Normal(double* n, const trMatrix& m) {
  TPt3d q{n[0], n[1], n[2]};
  TransformNorm(q, m);
  n[0] = q.x, n[1] = q.y, n[2] = q.z;
}

}  // namespace

std::vector<NC_TessFace> NC_TessFaces_OfBody(CBiId body, int16_t cs) {
  std::vector<NC_TessFace> out;
  CBiBody b(body);
  const UBiEntity tag = b.entity();
  for (int i = 0; i < b.n_faces(); ++i) out.push_back({b.face_n(i).entity(), cs, tag});
  return out;
}

NC_Tess::NC_Tess() { NC_Tess_Init(this); }
NC_Tess::~NC_Tess() { NC_Tess_Destroy(this); }

NC_Tess::NC_Tess(NC_Tess&& o) noexcept
    : body(o.body), nodes(o.nodes), vertices(o.vertices), facetBlock(o.facetBlock), edgeTable(o.edgeTable),
      tol(o.tol), tool(o.tool), facets(o.facets), creases(o.creases), knobs(o.knobs), silhouettes(o.silhouettes),
      offsetFacets(std::move(o.offsetFacets)), counters(std::move(o.counters)), faceCS(o.faceCS) {
  // The facets' grids and lists now belong here: the old record starts again from nothing.
  std::memset(static_cast<void*>(&o.facets), 0, sizeof o.facets);
  o.nodes = nullptr;
  o.creases = o.silhouettes = nullptr;
  o.knobs = nullptr;
  NC_Tess_Init(&o);
}

// Only for a record that owns nothing: the pointers are overwritten, not freed. It also sets the
// kernel's shared tolerances.
void NC_Tess_Init(NC_Tess* t) {
  t->body = -1;
  t->nodes = nullptr;
  t->vertices = nullptr;
  t->facetBlock = nullptr;
  t->edgeTable = nullptr;
  t->tol = 0;
  t->tool = nullptr;
  NC_Facets_Init(&t->facets);
  t->creases = t->silhouettes = nullptr;
  t->knobs = nullptr;
  t->offsetFacets.clear();
  t->counters.assign(kTessCounterCount, 0);
  NC_SetTolerances();
}

// Frees what the record owns. vertices, facetBlock and edgeTable keep their old values, which
// pointed into the nodes, so check NC_Tess_Usable before reading them; it answers false once nodes
// is null. The counters are emptied, and counting has no effect until NC_Tess_CountReset.
void NC_Tess_Release(NC_Tess* t) {
  BiFreeTessel(t->nodes);
  t->nodes = nullptr;
  NC_Edge_FreeList(&t->creases);
  NC_Edge_FreeList(&t->silhouettes);
  NC_Knob_FreeList(&t->knobs);
  t->creases = t->silhouettes = nullptr;
  t->knobs = nullptr;
  NC_Facets_Release(&t->facets);
  t->offsetFacets.clear();
  t->counters.clear();
}

void NC_Tess_Destroy(NC_Tess* t) {
  NC_Tess_Release(t);
  // clear() keeps a vector's storage; swapping with an empty one gives it back.
  std::vector<OffsetFacet>().swap(t->offsetFacets);
  std::vector<int32_t>().swap(t->counters);
  if (t->facets.offsetFacets) NC_Facets_Destroy(&t->facets);
}

void NC_Tess_TransformNode(SBiTessNode* node, const trMatrix& m, double scale) {
  if ((node->type == kBiTessPoints || node->type == kBiTessPointsNormals) && node->points) {
    SBiTessPoints* p = node->points;
    for (int32_t i = 0; i < p->count; ++i) {
      Point(p->positions + 3 * i, m, scale);
      if (node->type == kBiTessPointsNormals && p->normals) Normal(p->normals + 3 * i, m);
    }
  } else if (node->type == kBiTessVertices && node->vertices) {
    SBiTessVertices* v = node->vertices;
    for (int32_t i = 0; i < v->count; ++i) {
      Point(v->positions + 3 * i, m, scale);
      Normal(v->normals + 3 * i, m);
    }
  }
}

// Returns 1 without faces, a tool or usable nodes. The body and the coordinate system are read
// from faces[0] alone, so all the faces must share them.
int32_t NC_Tess_Create(NC_Tess* t, double floorZ, const NC_TessFace* faces, int32_t count, const NC_Tool* tool,
                       double tol) {
  if (!faces || count <= 0 || !tool) return 1;
  StartProfileCounter(kSectionTessellate);
  const int16_t opCS = int16_t(GetCurOpCS()), faceCS = faces[0].cs;
  NC_SetTolerances();
  const double S = ModellerToFactor();
  double D = (tool->Radius() + tool->Offset()) * S;
  // The factor runs from 1 with a corner radius equal to the tool radius up to 2 with none; radius
  // 10 and corner 2 give 1.8.
  if (On(kSwitchShow3X) && tool->Radius() > 0) D *= 2 - tool->CornerRadius() / tool->Radius();
  const double B = S * 0.9 * tol;
  int32_t tolFacet = 0;
  const double F = GetDebugSwitchValue(GetDebugSwitches(), kTolFacetValue, &tolFacet) ? tolFacet / 10.0 : 1.0;
  auto* ids = static_cast<UBiEntity*>(NC_Malloc(int32_t(count * sizeof(UBiEntity)), NC_Tag_TessCreate, NC_CurrentMemTable));
  auto* tols = static_cast<double*>(NC_Malloc(int32_t(count * sizeof(double)), NC_Tag_TessCreate, NC_CurrentMemTable));
  const UBiEntity bodyTag = faces[0].body;
  for (int32_t i = 0; i < count; ++i) {
    ids[i] = faces[i].entity;
    double r = BiRadiusOfCurvature(faces[i].entity, bodyTag);
    if (On(kSwitchOldRc)) r = -std::fabs(r);
    // Offsetting a face of radius |r| by D stretches its facet error by (|r| + D) / |r|, so the
    // tolerance shrinks by the inverse. With D = 5, r = -10 gives 2/3 of B; r = -0.1 would give
    // about 0.02 of B and is raised to 0.075 of B. F is applied after this floor.
    double ti = r < 0 ? std::fabs(r) * B / (std::fabs(r) + D) : B;
    if (!On(kSwitchShow3U)) ti = std::max(ti, 0.075 * B);
    tols[i] = ti * F;
  }
  const int mode = On(kSwitchSmallFacets) ? 499 : 371;
  TPt3d view{0, 0, -1};
  // The view runs down the operation's Z axis, but the faces are tessellated in their own system,
  // so the direction is taken there first.
  TransformVecCS(view, opCS, faceCS);
  SBiTessNode* nodes = nullptr;
  VOZ_BiTesselateSolid(faces[0].entity, bodyTag, mode, D, B, CBiUnitVector(CBiVector{view.x, view.y, view.z}), ids,
                       tols, count, &nodes);
  NC_Free(ids, NC_CurrentMemTable);
  NC_Free(tols, NC_CurrentMemTable);
  if (nodes) {
    const trMatrix* m = GetMatrixCSToCS(faceCS, opCS, true);
    trMatrix identity;
    const trMatrix& mm = m ? *m : identity;
    const double inv = PartUnitsPerModellerUnit();
    for (SBiTessNode* n = nodes; n; n = n->next) NC_Tess_TransformNode(n, mm, inv);
  }
  // The solid that holds the first face's body (0 when none does).
  t->body = int32_t(CBiEntity(faces[0].entity).body_id().BitoVuzID());
  t->faceCS = faceCS;
  const int32_t r = NC_Tess_Adopt(t, floorZ, nodes, tool, tol);
  StopProfileCounter(kSectionTessellate);
  return r;
}

// Takes over nodes and frees the old ones first, so the record's current nodes must not be passed
// back in. Of several vertex or facet nodes the first one with data is used. On return 1 the
// record still owns the nodes. tool is kept as a pointer and read again by NC_Tess_Prepare, so it
// must live that long.
int32_t NC_Tess_Adopt(NC_Tess* t, double floorZ, SBiTessNode* nodes, const NC_Tool* tool, double tol) {
  BiFreeTessel(t->nodes);
  t->nodes = nodes;
  t->tool = tool;
  t->tol = tol;
  t->vertices = nullptr;
  t->facetBlock = nullptr;
  t->edgeTable = nullptr;
  for (SBiTessNode* n = nodes; n && !t->vertices; n = n->next)
    if (n->type == kBiTessVertices && n->vertices) t->vertices = n->vertices;
  for (SBiTessNode* n = nodes; n && !t->facetBlock; n = n->next)
    if (n->type == kBiTessFacets && n->facets) t->facetBlock = n->facets;
  if (!t->vertices || !t->facetBlock) {
    t->vertices = nullptr;
    t->facetBlock = nullptr;
    return 1;
  }
  t->edgeTable = &t->facetBlock->edges;
  NC_Facets_Set(&t->facets, floorZ, t->facetBlock, t->vertices, t->edgeTable, tool, tol);
  return 0;
}

bool NC_Tess_Usable(const NC_Tess* t) { return t->nodes && t->vertices && t->facetBlock; }

int32_t NC_Tess_Prepare(NC_Tess* t) {
  // A record without either block is skipped as one without a tessellation: every step below
  // reads both.
  if (!NC_Tess_Usable(t)) return 1;
  StartProfileCounter(kSectionOffset);
  t->offsetFacets.clear();
  // The order matters from here on: normals are snapped and smoothed before the facets are
  // classified, vertices are offset before the offset facets are built from them, and the grid
  // comes after both steps that work with -1.05 * tol.
  for (int32_t i = 0; i < t->vertices->count; ++i) NC_Vec_Snap(t->vertices->normals + 3 * i);
  NC_Facets_SmoothSeams(&t->facets);
  NC_Facets_Classify(&t->facets);
  const bool oldBlend = On(kSwitchOldBlend);
  if (!oldBlend) {
    NC_Tess_Blend_2(t);
    NC_Tess_BuildWalls(t);
  }
  if (On(kSwitchShow4A)) NC_Facets_BuildDome(&t->facets, NC_PointTol);
  if (oldBlend && !NC_SwitchOn("NOSIL") && t->tool) {
    // Silhouettes of an earlier run are freed first, as the list is computed anew.
    NC_Edge_FreeList(&t->silhouettes);
    NC_Facets_ComputeSil(&t->facets, &t->silhouettes);
    if (t->silhouettes) {
      NC_Edge_Blend(t->silhouettes, *t->tool, t->tol);
      if (NC_SwitchOn("DSIL1")) NC_Edge_DrawPanels(t->silhouettes);
    }
  }
  NC_Facets_OffsetVertices(&t->facets);
  NC_Facets_BuildOffsetFacets(&t->facets, -1.05 * t->tol);
  NC_Tess_ConeSeams(t, NC_ZeroTol, -1.05 * t->tol);
  NC_Facets_GridOffsetFacets(&t->facets, t->tol);
  if (oldBlend) NC_Tess_Blend(t);
  StopProfileCounter(kSectionOffset);
  return 0;
}

// Creases, silhouettes and knobs are visited even when the facets themselves are not usable.
void NC_Tess_Visit(const NC_Tess* t, NC_FacetVisitor& visitor) {
  if (NC_Tess_Usable(t)) NC_Facets_Visit(&t->facets, visitor);
  if (t->creases) NC_Edge_Visit(t->creases, visitor);
  if (t->silhouettes) NC_Edge_Visit(t->silhouettes, visitor);
  if (t->knobs) NC_Knob_ExportFacets(t->knobs, visitor);
}

// Sets flags[i] for the points that a group of facets reports within the test distance d. True
// means that some group reported a hit, not that every point is flagged. Once all the flags are
// set the remaining groups are skipped, since they could add nothing.
bool NC_Tess_TestPoints(NC_Tess* t, const double* points, int32_t n, double d, uint8_t* flags) {
  std::memset(flags, 0, size_t(std::max(n, 0)));
  auto all = [&] { return NC_Knob_AllSet(flags, n); };
  bool any = false;
  if (NC_Tess_Usable(t) && NC_Facets_TestPoints(&t->facets, points, n, d, flags)) any = true;
  if (all()) return true;
  if (t->creases && NC_Edge_TestPoints(t->creases, points, n, d, flags)) any = true;
  if (all()) return true;
  if (t->silhouettes && NC_Edge_TestPoints(t->silhouettes, points, n, d, flags)) any = true;
  if (all()) return true;
  if (t->knobs && NC_Knob_TestPoints(t->knobs, points, n, d, flags)) any = true;
  if (all()) return true;
  return any;
}

namespace {
// The size is tested as well because NC_Tess_Release leaves the counters empty; counts made then
// are ignored.
bool InRange(const NC_Tess* t, int32_t i) { return i >= 0 && i < kTessCounterCount && size_t(i) < t->counters.size(); }
}  // namespace

void NC_Tess_CountInc(NC_Tess* t, int32_t i) {
  if (InRange(t, i)) ++t->counters[size_t(i)];
}
void NC_Tess_CountAdd(NC_Tess* t, int32_t i, int32_t n) {
  if (InRange(t, i)) t->counters[size_t(i)] += n;
}
void NC_Tess_CountDec(NC_Tess* t, int32_t i) {
  if (InRange(t, i)) --t->counters[size_t(i)];
}
void NC_Tess_CountReset(NC_Tess* t) { t->counters.assign(kTessCounterCount, 0); }
// Counters of a different size are not copied even in part: the record's own start again at zero.
void NC_Tess_CountCopy(NC_Tess* t, const std::vector<int32_t>& other) {
  if (other.size() == t->counters.size()) t->counters = other;
  else NC_Tess_CountReset(t);
}

