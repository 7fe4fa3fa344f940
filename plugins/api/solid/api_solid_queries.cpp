// The topology and extent of the faces and edges of the part's solids for plug-ins: the faces
// at an edge, its vertices, the lump that holds an entity, parameter ranges, boxes, facets,
// modeller tags, attribute lists and selection modes. Boxes of single entities are in part
// units in the solid's own CS; boxes over facets in the current operation CS.
#include <cstdint>

#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "plugins/api/solid/api_solid_queries.h"

#include "plugins/api/api_codes.h"
#include "plugins/api/solid/api_solid_units.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/edge_dervs.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

bool ValidSolid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }
// Ids cross the interface as signed 64-bit numbers and are cast back to unsigned here; WholeOf
// makes the opposite cast, so an id keeps its bits both ways. Nothing is checked yet: whether the
// id names anything shows when the result is asked with is() or valid().
CBiEntity EntityOf(int32_t solid, int64_t id) { return CBiEntity(GetSolidBiId(solid), CBiId(uint64_t(id))); }
CBiFace FaceOf(int32_t solid, int64_t id) { return CBiFace(EntityOf(solid, id).entity()); }
CBiEdge EdgeOf(int32_t solid, int64_t id) { return CBiEdge(EntityOf(solid, id).entity()); }
// Widens the compact 32-bit id to the whole id, so that both forms of an export can share one
// worker.
int64_t Whole(int32_t packed) { return int64_t(uint64_t(UnpackBodyId(packed))); }
int64_t WholeOf(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }

// The modeller's precise box in part units of the solid's own CS.
void PartBox(CBiBBox box, double* out) {
  // The box is taken by value because the conversion to part units changes it in place. The output
  // is six doubles, the minimum corner's x, y, z and then the maximum corner's.
  BiBoxFromModeller(box);
  const double b[6] = {box.minpnt.x, box.minpnt.y, box.minpnt.z, box.maxpnt.x, box.maxpnt.y, box.maxpnt.z};
  for (int k = 0; k < 6; ++k) out[k] = b[k];
}

// Shared by the compact and the whole-id export; pack turns a face into the id form that the
// caller's arrays hold. Both ids are cleared before the checks, so the caller reads 0, not an old
// value, after a failure and for a side without a face.
template <typename Id, typename Pack>
int32_t EdgeFaces(int32_t solid, int64_t edge, int32_t* count, Id* f1, Id* f2, Pack pack) {
  if (f1) *f1 = 0;
  if (f2) *f2 = 0;
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, edge);
  if (!e.is()) return -2;
  const int n = e.n_faces();
  // The count goes out before the limit is tested. An edge with three faces gives count 3, both
  // ids 0 and the result -2; an edge with one face gives count 1, its id in f1, 0 in f2 and the
  // result 0.
  if (count) *count = n;
  if (n > 2) return -2;
  if (n >= 1 && f1) *f1 = pack(e.face_n(0));
  if (n == 2 && f2) *f2 = pack(e.face_n(1));
  return 0;
}

int32_t EdgeBox(int32_t solid, int64_t edge, double* box) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, edge);
  if (!e.is()) return -2;
  if (box) PartBox(e.precise_bbox(), box);
  return 0;
}
int32_t FaceBox(int32_t solid, int64_t face, double* box) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, face);
  if (!f.is()) return -2;
  if (box) PartBox(f.precise_bbox(), box);
  return 0;
}

// A missing face still gives the result 0, with -1 as the tag. EdgeTag instead answers -2 for a
// missing edge and leaves the tag unwritten, so callers cannot test the two alike.
int32_t FaceTag(int32_t solid, int64_t face, int32_t* tag) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, face);
  if (tag) *tag = f.is() ? int32_t(f.entity()) : -1;
  return 0;
}
int32_t EdgeTag(int32_t solid, int64_t edge, int32_t* tag) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, edge);
  if (!e.is()) return -2;
  if (tag) *tag = int32_t(e.entity());
  return 0;
}

int32_t FaceEdgeBounds(int32_t solid, int64_t face, int64_t edge, double* bounds) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, face);
  const CBiEdge e = EdgeOf(solid, edge);
  if (!f.is() || !e.is()) return -2;
  double t0 = 0, t1 = 0;
  if (BiFaceEdgeBounds(f, e, &t0, &t1) != 0) return -2;
  // The comma makes both writes one statement under the null test; splitting them without braces
  // would leave the second unguarded.
  if (bounds) bounds[0] = t0, bounds[1] = t1;
  return 0;
}

int32_t FaceUVBox(int32_t solid, int64_t face, double* box) {
  if (!ValidSolid(solid)) return -1;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  FaceOf(solid, face).param_bounds(&u0, &u1, &v0, &v1);
  // Both u limits come first and then both v limits, not a minimum corner followed by a maximum
  // corner as in PartBox.
  if (box) box[0] = u0, box[1] = u1, box[2] = v0, box[3] = v1;
  return 0;
}

int32_t FaceParamInfo(int32_t solid, int64_t face, int32_t* isBox, double* doubles, int32_t* ints,
                      int32_t* uPeriodic, int32_t* vPeriodic, int32_t* loops) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, face);
  if (isBox) {
    double a, b, c, d;
    *isBox = f.is_uv_box(&a, &b, &c, &d);
  }
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0, period[2] = {0, 0};
  int up = 0, vp = 0, us = 0, vs = 0;
  // The two calls report success in opposite ways, param_bounds with true and get_param_info with
  // 0. The second is not made once the first has failed, and nothing below is written unless both
  // succeed.
  if (!f.param_bounds(&u0, &u1, &v0, &v1) || f.get_param_info(period, &up, &vp, &us, &vs) != 0) return -2;
  if (doubles) {
    const double d[6] = {u0, u1, v0, v1, period[0], period[1]};
    for (int k = 0; k < 6; ++k) doubles[k] = d[k];
  }
  if (ints) ints[0] = us, ints[1] = vs;
  if (uPeriodic) *uPeriodic = up;
  if (vPeriodic) *vPeriodic = vp;
  if (loops) *loops = f.n_loops();
  return 0;
}

int32_t EntityAttList(int32_t solid, int64_t id, bool face, void** list) {
  if (!ValidSolid(solid)) return -1;
  const CBiEntity e = EntityOf(solid, id);
  const bool exists = face ? CBiFace(e.entity()).is() : CBiEdge(e.entity()).is();
  if (!exists) return -2;
  // The list is reached in two steps: the mark on the entity yields a number, and that number
  // picks the attribute set. An entity without a mark gives -3, apart from the -2 for an entity
  // that is not there.
  int32_t number = 0;
  if (!GetAttrMark(e, &number)) return -3;
  if (list) *list = GetAttrSet(number);
  return 0;
}

}  // namespace

// The position, from 0, of the body's lump (solid region) that holds the face or edge.
int32_t FindEntityLump(int32_t solid, int64_t id, int32_t* lump) {
  if (!ValidSolid(solid)) return -1;
  const CBiEntity e = EntityOf(solid, id);
  if (!e.valid()) return -2;
  const UBiEntity tag = e.entity();
  int32_t at = 0;
  // The index rises together with the walk, so lumps are counted in the order next() gives them; a
  // face found in the second lump gives 1.
  for (CBiTopology t = CBiBody(GetSolidBiId(solid)).first_topology(); t.is(); t = t.next(), ++at) {
    bool holds = false;
    // Faces are tried before edges, by modeller tag, and holds ends both loops at the first match.
    // When a face has matched, the edge loop does not run at all.
    for (CBiFace f = t.first_face(); f.is() && !holds; f = f.next()) holds = f.entity() == tag;
    for (CBiEdge g = t.first_edge(); g.is() && !holds; g = g.next()) holds = g.entity() == tag;
    if (holds) {
      if (lump) *lump = at;
      return 0;
    }
  }
  // An entity that exists but is neither a face nor an edge also ends here, since the walk
  // compares nothing else.
  return -2;
}

extern "C" {

// ---- Topology ----

int32_t qv_GetEdgeFaces(int32_t solid, int32_t edge, int32_t* count, int32_t* face1, int32_t* face2) {
  // The edge id is widened on the way in and the face ids are packed on the way out, so a caller
  // stays in the compact form throughout.
  return EdgeFaces(solid, Whole(edge), count, face1, face2, [](const CBiFace& f) { return PackBodyId(f.id()); });
}
int32_t qv_GetEdgeFacesLM(int32_t solid, int64_t edge, int32_t* count, int64_t* face1, int64_t* face2) {
  return EdgeFaces(solid, edge, count, face1, face2, [](const CBiFace& f) { return WholeOf(f); });
}

// The ids are cleared first, as in EdgeFaces. An edge for which the modeller reports no vertices
// is a normal answer: count 0, both ids 0, result 0.
int32_t qv_GetEdgeVertsLM(int32_t solid, int64_t edge, int32_t* count, int64_t* vertex1, int64_t* vertex2) {
  if (vertex1) *vertex1 = 0;
  if (vertex2) *vertex2 = 0;
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, edge);
  if (!e.is()) return -2;
  const int n = e.n_vertices();
  if (count) *count = n;
  // Too many vertices gives -3, where the face query gives -2 for too many faces. The count has
  // already been written.
  if (n > 2) return -3;
  if (n >= 1 && vertex1) *vertex1 = WholeOf(e.vertex_n(0));
  if (n == 2 && vertex2) *vertex2 = WholeOf(e.vertex_n(1));
  return 0;
}

// The search matches faces and edges alike, so this export and the next give the same answer for
// the same id.
int32_t qv_GetEdgeLumpLM(int32_t solid, int64_t edge, int32_t* lump) { return FindEntityLump(solid, edge, lump); }
int32_t qv_GetFaceLumpLM(int32_t solid, int64_t face, int32_t* lump) { return FindEntityLump(solid, face, lump); }

int32_t qv_GetEdgeId(int32_t solid, int32_t edge, int32_t* tag) { return EdgeTag(solid, Whole(edge), tag); }
int32_t qv_GetEdgeIdLM(int32_t solid, int64_t edge, int32_t* tag) { return EdgeTag(solid, edge, tag); }
int32_t qv_GetFaceId(int32_t solid, int32_t face, int32_t* tag) { return FaceTag(solid, Whole(face), tag); }
int32_t qv_GetFaceIdLM(int32_t solid, int64_t face, int32_t* tag) { return FaceTag(solid, face, tag); }
int32_t qv_GetFaceNodeIdLM(int32_t solid, int64_t face, int32_t* node) {
  if (!ValidSolid(solid)) return -1;
  if (node) *node = FaceOf(solid, face).node_id();
  return 0;
}

// ---- Parameters ----

int32_t qv_GetEdgeBounds(int32_t solid, int32_t edge, double* bounds) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, Whole(edge));
  if (!e.is()) return -2;
  double t0 = 0, t1 = 0;
  if (!e.param_bounds(&t0, &t1)) return -2;
  if (bounds) bounds[0] = t0, bounds[1] = t1;
  return 0;
}
int32_t qv_GetFaceEdgeBounds(int32_t solid, int32_t face, int32_t edge, double* bounds) {
  return FaceEdgeBounds(solid, Whole(face), Whole(edge), bounds);
}
int32_t qv_GetFaceEdgeBoundsLM(int32_t solid, int64_t face, int64_t edge, double* bounds) {
  return FaceEdgeBounds(solid, face, edge, bounds);
}
int32_t qv_GetFaceUVBox(int32_t solid, int32_t face, double* box) { return FaceUVBox(solid, Whole(face), box); }
int32_t qv_GetFaceUVBoxLM(int32_t solid, int64_t face, double* box) { return FaceUVBox(solid, face, box); }
int32_t qv_GetFaceParamInfo(int32_t solid, int32_t face, int32_t* isBox, double* doubles, int32_t* ints,
                            int32_t* a, int32_t* b, int32_t* c) {
  return FaceParamInfo(solid, Whole(face), isBox, doubles, ints, a, b, c);
}
int32_t qv_GetFaceParamInfoLM(int32_t solid, int64_t face, int32_t* isBox, double* doubles, int32_t* ints,
                              int32_t* a, int32_t* b, int32_t* c) {
  return FaceParamInfo(solid, face, isBox, doubles, ints, a, b, c);
}

// ---- Extent ----

int32_t qv_GetEdgeBBox(int32_t solid, int32_t edge, double* box) { return EdgeBox(solid, Whole(edge), box); }
int32_t qv_GetEdgeBBoxLM(int32_t solid, int64_t edge, double* box) { return EdgeBox(solid, edge, box); }
int32_t qv_GetFaceBBox(int32_t solid, int32_t face, double* box) { return FaceBox(solid, Whole(face), box); }
int32_t qv_GetFaceBBoxLM(int32_t solid, int64_t face, double* box) { return FaceBox(solid, face, box); }

int32_t qv_GetEdgeBBoxInCS(int32_t solid, int64_t edge, double* box) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e = EdgeOf(solid, edge);
  if (!e.is()) return -2;
  double b[6];
  EdgeFacetBoxInOpCS(solid, e, b);
  if (box)
    for (int k = 0; k < 6; ++k) box[k] = b[k];
  return 0;
}
int32_t qv_GetFaceBBoxInCS(int32_t solid, int64_t face, double* box) {
  if (!ValidSolid(solid)) return -1;
  const CBiBody body{GetSolidBiId(solid)};
  const CBiFace f = FaceOf(solid, face);
  // A facet body answers for all of itself, whatever face is named.
  if (!body.is_facet_body() && !f.is()) return -2;
  double b[6];
  // For a facet body f may name nothing, which is why the body is passed along with it.
  FaceFacetBoxInOpCS(solid, body, f, b);
  if (box)
    for (int k = 0; k < 6; ++k) box[k] = b[k];
  return 0;
}

int32_t qv_GetFaceFacetsLM(int32_t solid, int64_t face, int32_t* count, void** strips) {
  // The codes differ from the other queries: -1 is a missing output pointer and -2 an invalid
  // solid.
  if (!count || !strips) return -1;
  if (!ValidSolid(solid)) return -2;
  // Starts as null so that the caller gets a defined pointer even if polygons sets none. The
  // strips are passed on as polygons gives them, with no copy made here.
  SBiFacetStrip* s = nullptr;
  *count = FaceOf(solid, face).polygons(&s);
  *strips = s;
  return 0;
}

// ---- Attributes and selection ----

int32_t qv_GetEdgeAttList(int32_t solid, int64_t edge, void** list) { return EntityAttList(solid, edge, false, list); }
int32_t qv_GetFaceAttList(int32_t solid, int64_t face, void** list) { return EntityAttList(solid, face, true, list); }

int32_t qv_GetFaceSelectionMode(int32_t solid, int64_t face, int32_t* mode) {
  if (!ValidSolid(solid)) return -1;
  const CBiFace f = FaceOf(solid, face);
  if (!f.is()) return -2;
  CSolidListBody* body = nullptr;
  int index = -1;
  // The selection list is searched by the modeller's tag, not by the id passed in. The result -3
  // covers both a solid that is not in the list and a listed solid in which this face is not
  // found; index may be used only after Find has succeeded.
  if (!GetSolidSelectList().FindBody(solid, &body) || !body || !body->Find(int32_t(f.entity()), &index))
    return -3;
  if (mode) *mode = body->GetValue(index);
  return 0;
}
// There is no solid or edge to name: the mode is one global setting, and the result is 0 in every
// case.
int32_t qv_GetEdgeSelectionMode(int32_t* mode) {
  if (mode) *mode = GetSolidSelMode2();
  return 0;
}

// ---- Older spline-surface exports: kept by name, they do nothing ----

int32_t qv_GetEdgeCurve(int32_t, int32_t, void*) { return 0; }
// The pointer argument is left untouched, so a 0 from these calls does not mean that data was
// filled in.
int32_t qv_GetEdgeCurveData(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceOrientation(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSpline(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSplineSurfInfo(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSplineTrimSurfInfo(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSplineTrimSurfLoopInfo(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSplineTrimSurfLoopCurveInfo(int32_t, int32_t, void*) { return 0; }
int32_t qv_GetFaceSplineTrimSurfLoopCurvePoints(int32_t, int32_t, void*) { return 0; }
int32_t qv_FreeFaceSpline(void*) { return 0; }

}  // extern "C"
