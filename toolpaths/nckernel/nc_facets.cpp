/*
 * Sorts the triangles of a mesh by whether their vertex normals point up, down or both ways, and
 * derives tool tip geometry from them: sections at a height, silhouette segments, offset facets
 * and domes. NC_Facets_Init comes first, then NC_Facets_Set, which borrows the mesh tables and the
 * tool. Classification writes the kinds that cutting, offsetting and drawing read.
 * NC_Facets_OffsetVertices replaces contact points by tip points in the caller's vertex table, and
 * the cutting code recovers contacts from those tips. Smoothing and classification change normals
 * in the same table.
 */
#include "toolpaths/nckernel/nc_facets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "solids/bi/neutral.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

constexpr int32_t kSwitchPositive = 28;  // "POSITIVE": facets found facing up
constexpr int32_t kSwitchNegative = 29;  // "NEGATIVE": facing down
constexpr int32_t kSwitchBorder = 30;    // "BORDER": both

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

void Lerp(double* out, const double* a, const double* b, double t) {
  for (int i = 0; i < 3; ++i) out[i] = (1 - t) * a[i] + t * b[i];
}

// The unit horizontal part of v (the zero vector gives (1, 0, 0)).
void Horizontal(const double* v, double* out) {
  // The copy into h comes before out is written, so v and out may be the same array, as in the
  // call from NC_Facets_ClipEdge.
  const double h[3] = {v[0], v[1], 0};
  NC_Vec_Normalize(h, out);
}

int32_t VertexOfCorner(const NC_Facets* f, int32_t c) { return f->triangles->corners[c]; }
// The pointer leads into the shared vertex table and is writable even through a const NC_Facets. A
// write through it changes every facet that uses vertex v.
double* Pos(const NC_Facets* f, int32_t v) { return f->vertices->positions + 3 * v; }
double* Nrm(const NC_Facets* f, int32_t v) { return f->vertices->normals + 3 * v; }

// A corner of a border facet's kept polygon: tip, contact and normal; the facet vertex it is,
// or -1 for a clip point.
struct PolyPoint {
  double tip[3], contact[3], normal[3];
  // Counts the corners 0 to 2 within the facet; it is not an index into the vertex table.
  int32_t vertex;
};

// The kept parts of facet i's three edges (ClipEdge on 0-1, 1-2, 2-0), joined into a polygon of
// three or four points. Returns the number of kept edges; ref gets the z of the clip point of
// the last edge that was shortened (unchanged when none).
int32_t KeptPolygon(const NC_Facets* f, int32_t i, PolyPoint* poly, int32_t* n, double* ref) {
  const NC_Tool* tool = f->tool;
  PolyPoint v[3];
  for (int k = 0; k < 3; ++k) {
    const int32_t id = VertexOfCorner(f, 3 * i + k);
    Copy3(v[k].tip, Pos(f, id));
    Copy3(v[k].normal, Nrm(f, id));
    // The stored position is taken as a tip point, so the contact is worked back from it and the
    // normal.
    tool->ContactFromTip(v[k].tip, v[k].normal, v[k].contact);
    v[k].vertex = k;
  }
  int32_t kept = 0;
  *n = 0;
  // Consecutive edges share a corner, which would otherwise enter the polygon twice. Clip points
  // carry -1 and are not compared.
  auto push = [&](const double* c, const double* t, const double* nn, int32_t vertex) {
    if (*n > 0 && vertex >= 0 && poly[*n - 1].vertex == vertex) return;
    // With corners 0 and 1 up and 2 down, the edges give 0, 1, clip, clip and then 0 again. That
    // fifth point is dropped here, which also keeps poly within its four slots.
    if (*n >= 4) return;
    PolyPoint& p = poly[(*n)++];
    Copy3(p.contact, c), Copy3(p.tip, t), Copy3(p.normal, nn);
    p.vertex = vertex;
  };
  for (int k = 0; k < 3; ++k) {
    const PolyPoint &a = v[k], &b = v[(k + 1) % 3];
    double out[18];
    const int32_t code = NC_Facets_ClipEdge(tool, a.contact, a.tip, a.normal, b.contact, b.tip, b.normal, out);
    if (code == 0) continue;
    ++kept;
    push(out, out + 3, out + 6, code == 3 ? -1 : a.vertex);
    push(out + 9, out + 12, out + 15, code == 2 ? -1 : b.vertex);
    // out[14] is the tip z of the second end and out[5] that of the first, so ref follows
    // whichever end was replaced.
    if (code == 2) *ref = out[14];
    if (code == 3) *ref = out[5];
  }
  // With only corner 0 up the points are 0, clip, clip, 0. The closing repeat is removed and three
  // remain.
  if (*n > 1 && poly[*n - 1].vertex >= 0 && poly[*n - 1].vertex == poly[0].vertex) --*n;
  return kept;
}

}  // namespace

// For raw storage only: the memset overwrites pointers without freeing what they hold. The grids
// and the vector must exist before the reset, which clears them.
void NC_Facets_Init(NC_Facets* f) {
  std::memset(static_cast<void*>(f), 0, sizeof *f);
  NC_Dumpster_Init(&f->domeGrid, kDumpsterMode);
  NC_Dumpster_Init(&f->offsetGrid, kDumpsterMode);
  f->offsetFacets = new std::vector<OffsetFacet>();
  NC_Facets_Reset(f);
}

void NC_Facets_Destroy(NC_Facets* f) {
  // Has to come before the grids and the vector go, because the reset inside it still clears all
  // three.
  NC_Facets_Release(f);
  NC_Dumpster_Release(&f->domeGrid);
  NC_Dumpster_Release(&f->offsetGrid);
  delete f->offsetFacets;
  f->offsetFacets = nullptr;
}

// Frees the arrays that belong to f. The triangle, vertex and edge tables and the tool belong to
// the caller and are merely forgotten. A second call finds null pointers and frees nothing.
void NC_Facets_Release(NC_Facets* f) {
  for (void* p : {static_cast<void*>(f->cornerFacet), static_cast<void*>(f->tops), static_cast<void*>(f->order),
                  static_cast<void*>(f->kinds), static_cast<void*>(f->domes), f->spare})
    if (p) NC_Free(p, NC_CurrentMemTable);
  NC_Facets_Reset(f);
}

// Drops the array pointers without freeing them, so arrays that are still owned must go through
// NC_Facets_Release instead.
void NC_Facets_Reset(NC_Facets* f) {
  f->floorZ = 0;
  f->triangles = nullptr;
  f->vertices = nullptr;
  f->modelEdges = nullptr;
  f->cornerFacet = nullptr;
  f->markOffset = -1;
  f->domeCount = 0;
  // -1 means not yet classified; NC_Facets_BuildDome treats it as zero.
  f->positiveCount = f->negativeCount = f->borderCount = -1;
  f->tool = nullptr;
  f->chordTol = 0;
  f->box = NC_Box3{};
  f->tops = nullptr;
  f->order = nullptr;
  f->domes = nullptr;
  f->spare = nullptr;
  f->kinds = nullptr;
  if (f->offsetFacets) f->offsetFacets->clear();
  NC_Dumpster_Clear(&f->domeGrid, kDumpsterMode);
  NC_Dumpster_Clear(&f->offsetGrid, kDumpsterMode);
}

void NC_Facets_Set(NC_Facets* f, double floorZ, const SBiTessFacets* facets, SBiTessVertices* vertices,
                   const SBiTessEdgeTable* edges, const NC_Tool* tool, double chordTol) {
  // Frees the arrays of an earlier mesh, so f can be set again without being destroyed first.
  NC_Facets_Release(f);
  f->floorZ = floorZ;
  f->triangles = facets;
  f->vertices = vertices;
  f->modelEdges = edges;
  f->tool = tool;
  f->chordTol = chordTol;
  const int32_t n = facets ? facets->count : 0;
  // At least one element is requested, so an empty mesh does not ask for a block of zero bytes.
  f->kinds = static_cast<NC_FacetKind*>(NC_Malloc(int32_t(std::max(n, 1) * sizeof(NC_FacetKind)), NC_Tag_FacetsSet, NC_CurrentMemTable));
  f->cornerFacet = static_cast<int32_t*>(NC_Malloc(int32_t(std::max(3 * n, 1) * sizeof(int32_t)), NC_Tag_FacetsSet, NC_CurrentMemTable));
  // The box starts inside out, so that the first point sets all six limits. Without facets it
  // stays that way.
  NC_Box3 b{1e21, 1e21, 1e21, -1e21, -1e21, -1e21};
  for (int32_t i = 0; i < n; ++i) {
    f->kinds[i] = kFacetUnclassified;
    for (int k = 0; k < 3; ++k) {
      // Maps a corner number back to its facet: corners 6, 7 and 8 belong to facet 2.
      f->cornerFacet[3 * i + k] = i;
      NC_Box3_AddPoint(&b, Pos(f, facets->corners[3 * i + k]));
    }
  }
  f->box = b;
  // The mark offset ends up 1000 above the highest corner in the edge table: a highest corner of
  // 57 gives 1057, and no edges give 0.
  int32_t top = -1000;
  for (int32_t i = 0; edges && i < edges->count; ++i) top = std::max(top, edges->corners[i]);
  f->markOffset = 1000 + top;
}

// A null triangle table counts as empty, so the loops over facets do nothing before NC_Facets_Set.
int32_t NC_Facets_Count(const NC_Facets* f) { return f->triangles ? f->triangles->count : 0; }

void NC_Facets_Corners(const NC_Facets* f, int32_t i, int32_t out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = VertexOfCorner(f, 3 * i + k);
}
void NC_Facets_Positions(const NC_Facets* f, int32_t i, const double* out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = Pos(f, VertexOfCorner(f, 3 * i + k));
}
void NC_Facets_Normals(const NC_Facets* f, int32_t i, const double* out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = Nrm(f, VertexOfCorner(f, 3 * i + k));
}
// A negative index, such as the -2 that NC_Facets_Neighbour returns, gives -999 instead of reading
// before the table.
int32_t NC_Facets_FaceId(const NC_Facets* f, int32_t i) { return i < 0 ? -999 : f->triangles->faces[i]; }

// Corner k stands for one edge of the facet, and its twin is the corner of the same edge in the
// adjoining facet. A twin of 14 gives facet 4; an edge without a twin gives -2.
int32_t NC_Facets_Neighbour(const NC_Facets* f, int32_t i, int32_t k) {
  const int32_t t = f->vertices->cornerTwin[3 * i + k];
  return t < 0 ? -2 : f->cornerFacet[t];
}

double NC_Facets_MinZ(const NC_Facets* f, int32_t i) {
  const double* p[3];
  NC_Facets_Positions(f, i, p);
  return std::min({p[0][2], p[1][2], p[2][2]});
}

// Marks the edges where the adjoining facet belongs to another face. An open edge, having no
// neighbour, gives false.
void NC_Facets_FaceBorders(const NC_Facets* f, int32_t i, bool out[3]) {
  for (int k = 0; k < 3; ++k) {
    const int32_t j = NC_Facets_Neighbour(f, i, k);
    out[k] = j >= 0 && NC_Facets_FaceId(f, j) != NC_Facets_FaceId(f, i);
  }
}

// The facets on either side of a model edge may use separate vertices with slightly different
// normals. Where the two nearly agree, both get their mean, so offsetting moves the two sides
// alike and opens no gap between them.
void NC_Facets_SmoothSeams(NC_Facets* f) {
  if (!f->modelEdges || !f->vertices || f->vertices->count <= 0) return;
  NC_DumpsterVertex grid;
  NC_DumpsterVertex_Init(&grid);
  NC_DumpsterVertex_Build(&grid, f->vertices->positions, f->vertices->normals, f->vertices->count, f->chordTol);
  // Visited corners are kept apart from cornerFacet, so that no facet index can be taken for a
  // mark or left lowered.
  std::vector<bool> visited(size_t(f->vertices->cornerCount), false);
  const double snapTol = 10 * NC_PointTolAbs;
  auto snapped = [&](const double* n, double* out) {
    // Components close to zero become exactly zero, so a nearly horizontal normal does not get an
    // up or down sign from rounding noise.
    for (int i = 0; i < 3; ++i) out[i] = std::fabs(n[i]) < snapTol ? 0 : n[i];
    NC_Vec_Normalize(out, out);
  };
  for (int32_t e = 0; e < f->modelEdges->count; ++e) {
    const int32_t c = f->modelEdges->corners[e];
    if (c < 0 || c >= f->vertices->cornerCount) continue;
    const int32_t t = f->vertices->cornerTwin[c];
    // The edge table may name either corner of a pair. Marking both means the pair is handled
    // once.
    if (t < 0 || visited[size_t(c)] || visited[size_t(t)]) continue;
    visited[size_t(c)] = visited[size_t(t)] = true;
    // The edge of c runs P0 -> P1; t runs it back. At each end, the vertex of either facet.
    const int32_t a[2] = {f->vertices->cornerOther[c], f->vertices->cornerVertex[c]};
    const int32_t b[2] = {f->vertices->cornerVertex[t], f->vertices->cornerOther[t]};
    for (int end = 0; end < 2; ++end) {
      double na[3], nb[3];
      snapped(Nrm(f, a[end]), na);
      snapped(Nrm(f, b[end]), nb);
      // A cosine of 0.99999 is an angle of about 0.26 degrees. Anything wider is a real crease and
      // keeps its two normals.
      if (na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] <= 0.99999) continue;
      double mean[3] = {(na[0] + nb[0]) / 2, (na[1] + nb[1]) / 2, (na[2] + nb[2]) / 2};
      NC_Vec_Normalize(mean, mean);
      // Written straight into the vertex table, so a later edge ending at the same vertex averages
      // with this result and not with the first normal.
      Copy3(Nrm(f, a[end]), mean);
      Copy3(Nrm(f, b[end]), mean);
      NC_DumpsterVertex_Update(&grid, Pos(f, a[end]), mean, mean, NC_ZeroTol, 0.99999);
    }
  }
  NC_DumpsterVertex_Release(&grid);
}

// Kind 0 is up, 5 is down and 6 is border. NC_Facets_CutAtZ, NC_Facets_SortZ and the offset and
// dome builders depend on these kinds, so this has to run before them.
void NC_Facets_Classify(NC_Facets* f) {
  f->positiveCount = f->negativeCount = f->borderCount = 0;
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    int32_t v[3];
    NC_Facets_Corners(f, i, v);
    const double z[3] = {Nrm(f, v[0])[2], Nrm(f, v[1])[2], Nrm(f, v[2])[2]};
    // Zero counts for either side, and up is tested first. Normal z values of (0, 0, 0.3) or (0,
    // 0, 0) give kind 0, (0, 0, -0.3) gives 5, and (0.1, 0, -0.2) gives 6.
    if (z[0] >= 0 && z[1] >= 0 && z[2] >= 0) {
      f->kinds[i] = 0;
      ++f->positiveCount;
      if (IsDebugSwitchOn(GetDebugSwitches(), kSwitchPositive)) NC_Facets_DrawFacet(f, i, 1);
      const bool anyAbove = z[0] > NC_CosTol || z[1] > NC_CosTol || z[2] > NC_CosTol;
      const bool anyBelow = z[0] < NC_CosTol || z[1] < NC_CosTol || z[2] < NC_CosTol;
      // A facet that is nearly flat at some corners and tilted at others: the flat corners take
      // the facet's own plane, so that the tip surface does not fold over.
      if (anyAbove && anyBelow) {
        double n[3], d;
        // The plane normal goes to shared vertices, so facets later in the loop are classified
        // with the changed normal. If no plane is found the normals stay as they are.
        if (NC_Plane_Normal(Pos(f, v[0]), Pos(f, v[1]), Pos(f, v[2]), n, &d))
          for (int k = 0; k < 3; ++k)
            if (z[k] > NC_CosTol) Copy3(Nrm(f, v[k]), n);
      }
    } else if (z[0] <= 0 && z[1] <= 0 && z[2] <= 0) {
      f->kinds[i] = 5;
      ++f->negativeCount;
      if (IsDebugSwitchOn(GetDebugSwitches(), kSwitchNegative)) NC_Facets_DrawFacet(f, i, 2);
    } else {
      f->kinds[i] = 6;
      ++f->borderCount;
      if (IsDebugSwitchOn(GetDebugSwitches(), kSwitchBorder)) NC_Facets_DrawFacet(f, i, 0);
    }
  }
}

// Moves every vertex from contact to tip position in place. A second call would offset the tips
// again, so it may run once per mesh.
void NC_Facets_OffsetVertices(NC_Facets* f) {
  if (!f->vertices) return;
  for (int32_t v = 0; v < f->vertices->count; ++v) {
    // The result goes through t, so the position is not overwritten while the tool still reads it.
    double t[3];
    f->tool->TipFromContact(Pos(f, v), Nrm(f, v), t);
    Copy3(Pos(f, v), t);
  }
}

// Fills tops with the highest z of each facet; the facets themselves are not reordered.
void NC_Facets_SortZ(NC_Facets* f) {
  const int32_t n = NC_Facets_Count(f);
  if (!f->tops) f->tops = static_cast<double*>(NC_Malloc(int32_t(std::max(n, 1) * sizeof(double)), NC_Tag_FacetsSortZ, NC_CurrentMemTable));
  for (int32_t i = 0; i < n; ++i) {
    const double *p[3], *nn[3];
    NC_Facets_Positions(f, i, p);
    NC_Facets_Normals(f, i, nn);
    double top = std::max({p[0][2], p[1][2], p[2][2]});
    if (NC_FacetKind_Orientation(f->kinds[i]) == 2) {
      // In a border facet, m is the corner whose normal points up most. Corners facing down take
      // their tip from that normal: with normal z of 0.4, -0.2 and 0.1, corner 1 is offset with
      // the normal of corner 0. Those tips can raise the recorded top.
      int32_t m = 0;
      for (int k = 1; k < 3; ++k)
        if (nn[k][2] > nn[m][2]) m = k;
      for (int k = 0; k < 3; ++k)
        if (nn[k][2] < 0) {
          double t[3];
          f->tool->TipFromContact(p[k], nn[m], t);
          top = std::max(top, t[2]);
        }
    }
    f->tops[i] = top;
  }
}

// Puts kinds 1 and 7 back to the 0 and 6 that classification gave. Other kinds are left alone.
void NC_Facets_ResetLevel(NC_Facets* f) {
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    if (f->kinds[i] == 1) f->kinds[i] = 0;
    else if (f->kinds[i] == 7) f->kinds[i] = 6;
  }
}

// Keeps the part of edge A-B whose normal does not point down. Returns 0 for nothing (out
// untouched), 1 for the whole edge, 2 when end B was replaced and 3 when end A was. out holds
// contact, tip and normal of the first end in 0 to 8, and of the second in 9 to 17.
int32_t NC_Facets_ClipEdge(const NC_Tool* tool, const double* cA, const double* tA, const double* nA,
                           const double* cB, const double* tB, const double* nB, double* out) {
  const bool upA = nA[2] >= 0, upB = nB[2] >= 0;
  if (!upA && !upB) return 0;
  Copy3(out, cA), Copy3(out + 3, tA), Copy3(out + 6, nA);
  Copy3(out + 9, cB), Copy3(out + 12, tB), Copy3(out + 15, nB);
  if (upA && upB) return 1;
  // The fraction at which the interpolated normal z reaches zero: 0.3 at A and -0.1 at B give
  // 0.75. Exactly one end is below zero here, so the divisor cannot be zero.
  const double t = std::fabs(nA[2]) / (std::fabs(nA[2]) + std::fabs(nB[2]));
  double n[3], c[3];
  Lerp(n, nA, nB, t);
  // Removes the rounding left in z, so the clip normal is exactly horizontal.
  Horizontal(n, n);
  Lerp(c, cA, cB, t);
  double* at = upA ? out + 9 : out;  // the end that is replaced
  Copy3(at, c);
  Copy3(at + 6, n);
  // The tip is computed afresh from the clipped contact and normal, not interpolated between the
  // two end tips.
  tool->TipFromContact(c, n, at + 3);
  return upA ? 2 : 3;
}

// Cuts the facet's tip surface at height z. Returns 0 without a segment, 2 when the contact plane
// is almost level and faces up, and 1 otherwise, negated when the offset is turned over. s and e
// run so that the plane's normal lies to the right of travel. The kind may change even when 0 is
// returned.
int32_t NC_Facets_CutAtZ(NC_Facets* f, int32_t i, double z, double* s, double* e, double* ns, double* ne) {
  PolyPoint poly[4];
  int32_t np = 0;
  double ref = 0;
  const NC_FacetKind kind = f->kinds[i];
  if (NC_FacetKind_Orientation(kind) == 0) {
    int32_t v[3];
    NC_Facets_Corners(f, i, v);
    const double z0 = Pos(f, v[0])[2], z1 = Pos(f, v[1])[2], z2 = Pos(f, v[2])[2];
    if (z > z0 && z > z1 && z > z2) return 0;
    // The facet lies wholly above z, which is recorded as state 1. A facet wholly below returns
    // earlier without a mark.
    if (z < z0 && z < z1 && z < z2) {
      f->kinds[i] = NC_FacetKind_WithState(kind, 1);
      return 0;
    }
    for (int k = 0; k < 3; ++k) {
      Copy3(poly[k].tip, Pos(f, v[k]));
      Copy3(poly[k].normal, Nrm(f, v[k]));
      f->tool->ContactFromTip(poly[k].tip, poly[k].normal, poly[k].contact);
      poly[k].vertex = k;
    }
    np = 3;
    ref = z0;
  } else {
    if (KeptPolygon(f, i, poly, &np, &ref) < 2) return 0;
    // Counts the edges whose lower end is exactly at z. A single lowest point there counts for two
    // edges and a level bottom edge for three, so more than one means the polygon touches z from
    // above without crossing it.
    int32_t lowAtZ = 0;
    for (int32_t k = 0; k < np; ++k) {
      const double a = poly[k].tip[2], b = poly[(k + 1) % np].tip[2];
      if (std::min(a, b) == z) ++lowAtZ;
    }
    if (lowAtZ > 1) return 0;
  }
  // A polygon lying in the plane of z has no single line of intersection.
  bool inPlane = true;
  for (int32_t k = 0; k < np; ++k)
    if (std::fabs(poly[k].tip[2] - z) >= NC_ZeroTol) inPlane = false;
  if (inPlane) return 0;

  double pts[2][3], nrm[2][3], con[2][3];
  int32_t found = 0;
  for (int32_t k = 0; k < np && found < 2; ++k) {
    const PolyPoint &a = poly[k], &b = poly[(k + 1) % np];
    double w = a.tip[2] - z, v = b.tip[2] - z;
    // A point exactly at z counts only on an edge that goes up from it. At z = 5, tips 5, 5, 8
    // give two crossings, the ends of the level edge, while 5, 5, 2 give none. So an edge shared
    // by facets above and below is reported for the upper one alone.
    const bool crosses = (w < 0 && 0 < v) || (v < 0 && 0 < w) || (w == 0 && v > 0) || (w > 0 && v == 0);
    if (!crosses) continue;
    // The edge is level to within a tiny tolerance, where a ratio of the two distances would be
    // mostly noise. The whole edge is taken as the segment.
    if (std::fabs(w) < NC_ZeroTol / 1000 && std::fabs(v) < NC_ZeroTol / 1000) {
      Copy3(pts[0], a.tip), Copy3(pts[1], b.tip);
      pts[0][2] = pts[1][2] = z;
      Copy3(nrm[0], a.normal), Copy3(nrm[1], b.normal);
      Copy3(con[0], a.contact), Copy3(con[1], b.contact);
      found = 2;
      break;
    }
    while (std::fabs(w) + std::fabs(v) < NC_PointTol) w *= 100, v *= 100;
    // Distances of -1 and 3 give 0.25. The scaling above leaves this ratio unchanged, and it ends
    // because the crossing test rejects two zeros.
    const double t = std::fabs(w) / (std::fabs(w) + std::fabs(v));
    double* p = pts[found];
    Lerp(p, a.tip, b.tip, t);
    // Interpolation may miss z by rounding; setting it keeps all ends of one level at exactly the
    // same height.
    p[2] = z;
    double n[3];
    Lerp(n, a.normal, b.normal, t);
    NC_Vec_Normalize(n, nrm[found]);
    double dx = p[0] - a.tip[0], dy = p[1] - a.tip[1], dz = p[2] - a.tip[2];
    double ex = b.tip[0] - a.tip[0], ey = b.tip[1] - a.tip[1], ez = b.tip[2] - a.tip[2];
    double len = std::sqrt(ex * ex + ey * ey + ez * ez), part = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len == 0) {
      f->tool->ContactFromTip(p, nrm[found], con[found]);
    } else {
      while (len < NC_PointTol) len *= 100, part *= 100;
      // The contact is placed at the same fraction of the edge as the cut point.
      Lerp(con[found], a.contact, b.contact, part / len);
    }
    ++found;
  }
  if (found < 2) {
    // Too few crossings, with z below the reference height, is taken as the facet lying above the
    // cut.
    if (z < ref) f->kinds[i] = NC_FacetKind_WithState(kind, 1);
    return 0;
  }
  // A segment with almost no horizontal length has no usable direction.
  if (std::hypot(pts[1][0] - pts[0][0], pts[1][1] - pts[0][1]) < NC_TinyTol) return 0;
  // The segments from each end to its contact point cross properly: the offset is turned over.
  auto side = [](const double* p, const double* q, const double* r) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  // Each line must separate the ends of the other, hence the two products. Ends (0,0) and (1,0)
  // with contacts (1,1) and (0,1) give -1 for both, so the lines cross.
  const bool inverted = side(pts[0], con[0], pts[1]) * side(pts[0], con[0], con[1]) < -NC_PointTol &&
                        side(pts[1], con[1], pts[0]) * side(pts[1], con[1], con[0]) < -NC_PointTol;
  double n[3] = {0, 0, 1}, d;
  NC_Plane_Normal(poly[0].contact, poly[1].contact, poly[2].contact, n, &d);
  int32_t code = n[2] > 0.99999 ? 2 : 1;
  if (inverted) code = -code;
  const double dxs = pts[1][0] - pts[0][0], dys = pts[1][1] - pts[0][1];
  // With a normal along +x, the segment is made to run towards +y.
  const bool swap = n[0] * dys - n[1] * dxs < 0;
  const int32_t a = swap ? 1 : 0, b = swap ? 0 : 1;
  Copy3(s, pts[a]), Copy3(e, pts[b]), Copy3(ns, nrm[a]), Copy3(ne, nrm[b]);
  return code;
}

namespace {

void AppendOffset(NC_Facets* f, const OffsetFacet& o) {
  // The first offset facet replaces the mesh box set earlier. From then on f->box bounds the
  // offset facets instead.
  if (f->offsetFacets->empty()) f->box = o.box;
  else NC_Box3_Union(&f->box, &o.box);
  f->offsetFacets->push_back(o);
}

bool TooNear(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])) <
         NC_ZeroTolAbs;
}

// The offset facets of facet i (the triangle, or the kept parts of a border facet): calls back
// with three points, three normals and the kind.
template <class Emit>
void FacetPieces(const NC_Facets* f, int32_t i, bool skipTests, Emit emit) {
  const NC_FacetKind k = f->kinds[i];
  const double *p[3], *n[3];
  NC_Facets_Positions(f, i, p);
  NC_Facets_Normals(f, i, n);
  if (skipTests) {
    // When skipTests is set, pieces with three horizontal normals or with two corners almost
    // together are left out.
    if (std::fabs(n[0][2]) < NC_ZeroTolAbs && std::fabs(n[1][2]) < NC_ZeroTolAbs && std::fabs(n[2][2]) < NC_ZeroTolAbs) return;
    if (TooNear(p[0], p[1]) || TooNear(p[1], p[2]) || TooNear(p[0], p[2])) return;
  }
  if (NC_FacetKind_Orientation(k) == 0) {
    emit(p[0], p[1], p[2], n[0], n[1], n[2], 0);
    return;
  }
  if (NC_FacetKind_Orientation(k) != 2) return;
  PolyPoint poly[4];
  int32_t np = 0;
  double ref = 0;
  const int32_t kept = KeptPolygon(f, i, poly, &np, &ref);
  if (kept == 2 && np == 3) emit(poly[0].tip, poly[1].tip, poly[2].tip, poly[0].normal, poly[1].normal, poly[2].normal, 1);
  if (kept == 3 && np == 4) {
    // Four points are split into two triangles that share the diagonal from point 0 to point 2.
    // Clipped pieces get kind 1, whole triangles 0.
    emit(poly[0].tip, poly[1].tip, poly[2].tip, poly[0].normal, poly[1].normal, poly[2].normal, 1);
    emit(poly[0].tip, poly[2].tip, poly[3].tip, poly[0].normal, poly[2].normal, poly[3].normal, 1);
  }
}

}  // namespace

bool NC_Facets_BuildOffsetFacets(NC_Facets* f, double d) {
  // A list that already has entries is kept, whatever d is now. A new offset distance takes effect
  // only after a reset has emptied it.
  if (!f->offsetFacets->empty() || NC_Facets_Count(f) == 0) return true;
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    const NC_FacetKind k = f->kinds[i];
    if (k != 0 && k != 1 && k != 6) continue;
    const int32_t face = NC_Facets_FaceId(f, i), attr = FaceSelCode(face);
    FacetPieces(f, i, true, [&](const double* a, const double* b, const double* c, const double* na,
                                const double* nb, const double* nc, int32_t kind) {
      OffsetFacet o;
      OffsetFacet_Init(&o);
      OffsetFacet_SetOffset(&o, a, b, c, na, nb, nc, d, 0, kind, attr, face, i);
      AppendOffset(f, o);
    });
  }
  return true;
}

// One facet added by hand makes the list non-empty, so NC_Facets_BuildOffsetFacets and
// NC_Facets_TestPoints then build none of their own.
void NC_Facets_AddOffsetFacet(NC_Facets* f, const OffsetFacet& o) { AppendOffset(f, o); }

void NC_Facets_GridOffsetFacets(NC_Facets* f, double d) {
  if (f->offsetFacets->empty()) return;
  NC_Dumpster_Clear(&f->offsetGrid, kDumpsterMode);
  // The box grows by d on each side, so points up to that far from the facets still fall inside
  // the grid: 0 to 10 with d = 2 becomes -2 to 12.
  const double lo[3] = {f->box.xmin - d, f->box.ymin - d, f->box.zmin - d};
  const double hi[3] = {f->box.xmax + d, f->box.ymax + d, f->box.zmax + d};
  NC_Dumpster_Layout(&f->offsetGrid, lo, hi, int32_t(f->offsetFacets->size() / 25), d, kDumpsterMode);
  // The grid is given the addresses of the vector's elements. Adding a facet later can move them,
  // after which the grid has to be filled again.
  for (OffsetFacet& o : *f->offsetFacets) NC_Dumpster_InsertFacet(&f->offsetGrid, &o);
}

// Returns true when a facet test reports a hit or all flags are set. The caller must initialise
// flags, since they are read as well as written.
bool NC_Facets_TestPoints(NC_Facets* f, const double* points, int32_t n, double d, uint8_t* flags) {
  if (f->offsetFacets->empty()) {
    NC_Facets_BuildOffsetFacets(f, -d);
    NC_Facets_GridOffsetFacets(f, d);
  }
  bool any = false;
  auto allSet = [&] {
    for (int32_t j = 0; j < n; ++j)
      if (!flags[j]) return false;
    return true;
  };
  for (int32_t i = 0; i < n; ++i) {
    // Point i merely selects a bucket; every facet in it is tested against all n points. That can
    // settle points not reached yet and lets the search stop as soon as all flags are set.
    NC_Bucket* b = NC_Dumpster_BucketAt(&f->offsetGrid, points + 3 * i);
    if (!b) continue;
    for (int32_t j = 0; j < b->itemCount; ++j) {
      const OffsetFacet* o = b->facets[j];
      if (o->state != 0) continue;
      if (OffsetFacet_TestPoints(o, points, n, d, flags)) any = true;
      if (allSet()) return true;
    }
  }
  return any;
}

void NC_Facets_Visit(const NC_Facets* f, NC_FacetVisitor& visitor) {
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    const int32_t attr = FaceSelCode(NC_Facets_FaceId(f, i));
    FacetPieces(f, i, false, [&](const double* a, const double* b, const double* c, const double*, const double*,
                                 const double*, int32_t kind) {
      double n[3], d;
      // Visiting does not ask for the skip tests, so degenerate pieces are dropped here, where no
      // plane can be formed.
      if (!NC_Plane_Normal(a, b, c, n, &d)) return;
      OffsetFacet o;
      OffsetFacet_Init(&o);
      OffsetFacet_Set(&o, a, b, c, 0, kind, attr, kFacetNoId, kFacetNoId);
      // o lives only for this call, so a visitor that needs it later has to copy it.
      visitor.Visit(o);
    });
  }
}

// Returns 1 if either normal points down, 0 if they are parallel or opposite, and otherwise 2 or 3
// by the turn from u to w about p-q. With p-q along +x, u = (0,0,1) and w = (0,1,0) give 3, and
// swapping them gives 2.
int32_t NC_Facets_NormalPairKind(const double* p, const double* q, const double* u, const double* w) {
  if (u[2] < 0 || w[2] < 0) return 1;
  if (std::fabs(u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) > NC_CosTolFine) return 0;
  const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return (q[0] - p[0]) * c[0] + (q[1] - p[1]) * c[1] + (q[2] - p[2]) * c[2] > 0 ? 2 : 3;
}

int32_t NC_Facets_FaceClass(const NC_Facets* f, int32_t i) {
  // A negative i is used directly as the entity id, without looking up a facet.
  const int32_t id = i < 0 ? i : NC_Facets_FaceId(f, i);
  const CBiFace face{UBiEntity(id)};
  switch (face.surf_class()) {
    case 2: return 2;
    case 6: return 3;
    case 5: return 4;
    case 3: {
      std::unique_ptr<CUiFace> ui = face.extract(0);
      if (!ui) return 5;
      const auto* cone = dynamic_cast<const CUiCone*>(ui->surface.get());
      if (!cone) return 5;
      // Class 3 is split by the half angle: one within tolerance of zero gives 0, a true taper
      // gives 1.
      return std::fabs(cone->half_angle) > NC_PointTolAbs ? 1 : 0;
    }
    default: return 5;
  }
}

// Which way a crease between two facets faces: taken from the normals that settle it first —
// one facet facing down while the other does not, then a horizontal normal at an edge end, then
// the mean of the two facets' planes.
bool NC_Facets_EdgeSide(const NC_Facets* f, int32_t a, int32_t b, int32_t* flag) {
  const int32_t fa = f->cornerFacet[a], fb = f->cornerFacet[b];
  double pa[3], pb[3], da, db;
  const double *P[3], *Q[3];
  NC_Facets_Positions(f, fa, P);
  NC_Facets_Positions(f, fb, Q);
  // A facet counts only if it has a plane and is not almost level, since a level plane gives no
  // sideways direction. With neither usable the function returns false and leaves flag alone.
  const bool okA = NC_Plane_Normal(P[0], P[1], P[2], pa, &da) && std::fabs(pa[2]) <= NC_CosTolFine;
  const bool okB = NC_Plane_Normal(Q[0], Q[1], Q[2], pb, &db) && std::fabs(pb[2]) <= NC_CosTolFine;
  if (!okA && !okB) return false;
  const double* P0 = Pos(f, f->vertices->cornerOther[a]);
  const double* P1 = Pos(f, f->vertices->cornerVertex[a]);
  const double* N0 = Nrm(f, f->vertices->cornerOther[a]);
  const double* N1 = Nrm(f, f->vertices->cornerVertex[a]);
  const double* Ms = Nrm(f, f->vertices->cornerOther[b]);   // at P1
  const double* Me = Nrm(f, f->vertices->cornerVertex[b]);  // at P0
  if (Ms[2] < 0 && Me[2] < 0 && (N0[2] >= 0 || N1[2] >= 0)) {
    *flag = 1;
    return true;
  }
  if (N0[2] < 0 && N1[2] < 0 && (Ms[2] >= 0 || Me[2] >= 0)) {
    *flag = 0;
    return true;
  }
  const double D[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  // An edge without horizontal extent has no side in plan, so its rise or fall decides.
  if (D[0] == 0 && D[1] == 0) {
    *flag = P1[2] >= P0[2];
    return true;
  }
  const double* V = nullptr;
  // The first horizontal normal is taken whose partner at the other end, on the same facet, does
  // not point down.
  if (std::fabs(N0[2]) < NC_ZeroTol && N1[2] >= -NC_ZeroTol) V = N0;
  else if (std::fabs(N1[2]) < NC_ZeroTol && N0[2] >= -NC_ZeroTol) V = N1;
  else if (std::fabs(Ms[2]) < NC_ZeroTol && Me[2] >= -NC_ZeroTol) V = Ms;
  else if (std::fabs(Me[2]) < NC_ZeroTol && Ms[2] >= -NC_ZeroTol) V = Me;
  if (V) {
    *flag = V[0] * D[1] - V[1] * D[0] > 0;
    return true;
  }
  // If just one facet has a usable plane, that plane stands in for the mean. Two opposite planes
  // cancel out and settle nothing.
  double mean[3] = {pa[0] + pb[0], pa[1] + pb[1], pa[2] + pb[2]};
  if (!okA) Copy3(mean, pb);
  if (!okB) Copy3(mean, pa);
  if (std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]) < NC_ZeroTol) return false;
  NC_Vec_Normalize(mean, mean);
  *flag = D[1] * mean[0] - D[0] * mean[1] >= 0;
  return true;
}

void NC_Facets_DrawFacet(const NC_Facets* f, int32_t i, int32_t colour) {
  const double* p[3];
  NC_Facets_Positions(f, i, p);
  NC_DrawTriangle(p[0], p[1], p[2], colour);
}

// Relies on the facets of a face being consecutive: drawing stops at the first facet with another
// id.
void NC_Facets_DrawFace(const NC_Facets* f, int32_t faceId, int32_t colour) {
  int32_t i = 0;
  const int32_t n = NC_Facets_Count(f);
  while (i < n && NC_Facets_FaceId(f, i) != faceId) ++i;
  for (; i < n && NC_Facets_FaceId(f, i) == faceId; ++i) NC_Facets_DrawFacet(f, i, colour);
}

void NC_Facets_DrawAll(const NC_Facets* f, int32_t colour) {
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) NC_Facets_DrawFacet(f, i, colour);
}

void NC_Facets_DrawPositive(const NC_Facets* f, int32_t colour) {
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i)
    if (NC_FacetKind_Orientation(f->kinds[i]) == 0) NC_Facets_DrawFacet(f, i, colour);
}

void NC_Facets_DrawBorderOffsets(const NC_Facets* f, const NC_Tool* tool, int32_t colour) {
  for (int32_t i = 0; i < NC_Facets_Count(f); ++i) {
    if (NC_FacetKind_Orientation(f->kinds[i]) != 2) continue;
    const double *p[3], *n[3];
    NC_Facets_Positions(f, i, p);
    NC_Facets_Normals(f, i, n);
    double c[3][3], x[2][3];
    int32_t crossings = 0;
    for (int k = 0; k < 3; ++k) tool->ContactFromTip(p[k], n[k], c[k]);
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 1) % 3;
      const bool upK = n[k][2] >= 0, upJ = n[j][2] >= 0;
      if (upK && upJ) NC_DrawSegment(p[k], p[j], colour);
      if (upK == upJ) continue;
      double out[18];
      NC_Facets_ClipEdge(tool, c[k], p[k], n[k], c[j], p[j], n[j], out);
      // The clipped end is the second when corner k faces up and the first otherwise, so its tip
      // is at out + 12 or out + 3.
      const double* kept = upK ? out + 12 : out + 3;  // the tip of the zero crossing
      NC_DrawSegment(upK ? p[k] : p[j], kept, colour);
      if (crossings < 2) Copy3(x[crossings++], kept);
    }
    // Joining the two zero crossings closes the outline of the kept part.
    if (crossings == 2) NC_DrawSegment(x[0], x[1], colour);
  }
}

namespace {

// The zero crossings of the interpolated normal z along the edges 0-1, 0-2 and 1-2 of facet i:
// true with two of them.
bool ZeroCrossings(const NC_Facets* f, int32_t i, double pts[2][3], double nrm[2][3]) {
  const double *p[3], *n[3];
  NC_Facets_Positions(f, i, p);
  NC_Facets_Normals(f, i, n);
  int32_t found = 0;
  auto edge = [&](int a, int b) {
    const double za = n[a][2], zb = n[b][2];
    // Crosses on a change of sign or when exactly one end is zero. Two zero ends do not count,
    // which also keeps the divisor below from being zero.
    const bool crosses = za * zb < 0 || (za == 0) != (zb == 0);
    if (!crosses) return;
    const double t = std::fabs(za) / (std::fabs(za) + std::fabs(zb));
    double m[3];
    Lerp(pts[found], p[a], p[b], t);
    Lerp(m, n[a], n[b], t);
    Horizontal(m, nrm[found]);
    ++found;
  };
  edge(0, 1);
  edge(0, 2);
  // Found twice at vertex 0 (its normal horizontal): one of them is enough.
  if (found == 2 && std::sqrt((pts[0][0] - pts[1][0]) * (pts[0][0] - pts[1][0]) +
                               (pts[0][1] - pts[1][1]) * (pts[0][1] - pts[1][1]) +
                               (pts[0][2] - pts[1][2]) * (pts[0][2] - pts[1][2])) < NC_ZeroTol)
    found = 1;
  // Skipping the third edge once two are found keeps pts within its two slots. Normal z of (0,
  // 0.5, -0.5) finds vertex 0 twice, counted once, and then the middle of edge 1-2.
  if (found < 2) edge(1, 2);
  return found == 2;
}

}  // namespace

bool NC_Facets_BorderSilhouette(const NC_Facets* f, int32_t i, double* s, double* ns, double* e, double* ne) {
  if (NC_FacetKind_Orientation(f->kinds[i]) != 2) return false;
  double pts[2][3], nrm[2][3];
  if (!ZeroCrossings(f, i, pts, nrm)) return false;
  const double d[3] = {pts[1][0] - pts[0][0], pts[1][1] - pts[0][1], pts[1][2] - pts[0][2]};
  if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < NC_ZeroTol) return false;
  // Puts the normal to the right of the direction from s to e, the same sense as in
  // NC_Facets_CutAtZ.
  const bool swap = nrm[0][0] * d[1] - nrm[0][1] * d[0] < 0;
  const int a = swap ? 1 : 0, b = swap ? 0 : 1;
  Copy3(s, pts[a]), Copy3(ns, nrm[a]), Copy3(e, pts[b]), Copy3(ne, nrm[b]);
  return true;
}

bool NC_Facets_SilSegment(const NC_Facets* f, double floorZ, int32_t i, NC_Loop* loop) {
  double pts[2][3], nrm[2][3];
  if (!ZeroCrossings(f, i, pts, nrm)) return false;
  // A segment is dropped when both ends are below the floor. One that passes through it is kept
  // whole, not trimmed.
  if (pts[0][2] < floorZ && pts[1][2] < floorZ) return false;
  const double d[3] = {pts[1][0] - pts[0][0], pts[1][1] - pts[0][1], pts[1][2] - pts[0][2]};
  if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < NC_TinyTol) return false;
  const bool swap = nrm[0][0] * d[1] - nrm[0][1] * d[0] < 0;
  const int a = swap ? 1 : 0, b = swap ? 0 : 1;
  const int32_t face = NC_Facets_FaceId(f, i);
  NC_Loop_AddLineSrc(loop, pts[a], pts[b], nrm[a], nrm[b], FaceSelCode(face), NC_Unset);
  // The line just added is taken to be the last feature of the loop, so nothing may be added to
  // the loop in between.
  NC_Feature& g = loop->features[loop->count - 1];
  g.owner_id = -face;
  g.grid_index = -face;
  return true;
}

void NC_Facets_BuildDome(NC_Facets* f, double d) {
  // The counts come from classification. Without it both are -1, want is 0 and no domes are made.
  const int32_t want = std::max(f->borderCount, 0) + std::max(f->positiveCount, 0);
  const int32_t bytes = int32_t(std::max(want, 1) * sizeof(NC_Dome));
  f->domes = static_cast<NC_Dome*>(f->domes ? NC_Realloc(f->domes, bytes, NC_Tag_FacetsBuildDome, NC_CurrentMemTable)
                                            : NC_Malloc(bytes, NC_Tag_FacetsBuildDome, NC_CurrentMemTable));
  NC_Dumpster_Clear(&f->domeGrid, kDumpsterMode);
  const double lo[3] = {f->box.xmin, f->box.ymin, f->box.zmin}, hi[3] = {f->box.xmax, f->box.ymax, f->box.zmax};
  NC_Dumpster_Layout(&f->domeGrid, lo, hi, NC_Facets_Count(f) / 25, d, kDumpsterMode);
  f->domeCount = 0;
  for (int32_t i = 0; i < NC_Facets_Count(f) && f->domeCount < want; ++i) {
    const int32_t o = NC_FacetKind_Orientation(f->kinds[i]);
    if (o != 0 && o != 2) continue;
    const double* p[3];
    NC_Facets_Positions(f, i, p);
    NC_Dome* dome = &f->domes[f->domeCount++];
    // The block is raw memory, or holds domes of an earlier build, so each entry is initialised
    // before it is set.
    NC_Dome_Init(dome);
    NC_Dome_Set(dome, p[0], p[1], p[2]);
  }
  // The grid holds pointers into the array: they are entered once it no longer moves.
  for (int32_t k = 0; k < f->domeCount; ++k) NC_Dumpster_InsertDome(&f->domeGrid, &f->domes[k]);
  if (f->domeCount > 0) f->domeGrid.mode = uint32_t(f->domes[0].tag);
}
