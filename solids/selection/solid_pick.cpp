// What the CS commands read of the solid selection: its body entries, their listed edges as
// path elements with vertices and tangents, and their listed faces with class, surface frame,
// facets and nearest points.
#include "solids/selection/solid_pick.h"

#include <memory>
#include <vector>

#include "pathdata/csselect/cs_from_selection.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_splines.h"
#include "solids/selection/edge_features.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

// The entry is looked up afresh in the current selection on each call and belongs to that list, so
// an entry index is good only until the selection changes. A negative index gives null, which
// callers must test for.
CSolidListBody* Entry(int32_t entry) { return entry < 0 ? nullptr : GetSolidSelectList().NthBody(entry); }

// The n-th listed item of a kind of an entry, as its tag; 0 when there is none.
UBiEntity NthItem(int32_t entry, int32_t kind, int32_t n) {
  // n counts down only on items of the wanted kind, because the kind test comes first. With items
  // edge, face, edge and n = 1 for edges, the first edge takes n to 0, the face leaves it alone
  // and the second edge is returned. The order is that of the entry's items; selection stamps are
  // not looked at.
  const CSolidListBody* e = Entry(entry);
  if (!e || n < 0) return 0;
  for (int i = 0; i < e->Size(); ++i)
    if (e->At(i).kind == kind && n-- == 0) return UBiEntity(e->At(i).tag);
  return 0;
}

// A missing item gives an edge built on tag 0, so callers test is() before using it.
CBiEdge EdgeOf(int32_t entry, int32_t edge) {
  const CBiEdge e{CBiEntity(NthItem(entry, kSolidListEdge, edge))};
  return e;
}
CBiFace FaceOf(int32_t entry, int32_t face) {
  const CBiFace f{CBiEntity(NthItem(entry, kSolidListFace, face))};
  return f;
}

TPt3d P(const CBiPoint& p) { return p.pt3d(); }
TPt3d V(const CBiVector& v) { return {v.x, v.y, v.z}; }

int32_t BodyEntryCount() {
  // The count is found by probing until NthBody gives null, so every call walks the list.
  int32_t n = 0;
  while (GetSolidSelectList().NthBody(n)) ++n;
  return n;
}

int32_t EdgeCount(int32_t entry) {
  const CSolidListBody* e = Entry(entry);
  return e ? e->Count(kSolidListEdge) : 0;
}

int32_t FaceCount(int32_t entry) {
  const CSolidListBody* e = Entry(entry);
  return e ? e->Count(kSolidListFace) : 0;
}

int16_t EntryCS(int32_t entry) {
  const CSolidListBody* e = Entry(entry);
  return e ? GetSolidCS(e->Solid()) : 0;
}

bool EdgeElement(int32_t entry, int32_t edge, int16_t cs, SolidEdgeElement* out) {
  const CBiEdge e = EdgeOf(entry, edge);
  CFeature f;
  // The tests come before the first write, so a false return leaves *out as it was.
  if (!out || !e.is() || !EdgeAsFeature(e, EntryCS(entry), cs, 0, f)) return false;
  *out = SolidEdgeElement{};
  // Both ends are filled for every curve type; one that is neither line nor circle keeps the kind
  // of a default SolidEdgeElement.
  out->start = f.start();
  out->end = f.end();
  if (f.type == kFeatLine) {
    out->kind = 1;
  } else if (f.type == kFeatCircle) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    out->kind = 2;
    out->centre = {c.centre[0], c.centre[1], c.centre[2]};
    out->radius = c.radius;
    out->direction = c.direction;
  }
  return true;
}

bool EdgeParamBounds(int32_t entry, int32_t edge, double* t0, double* t1) {
  const CBiEdge e = EdgeOf(entry, edge);
  return e.is() && e.param_bounds(t0, t1) != 0;
}

// No coordinate system is passed in, so the position and derivative come out as the modeller gives
// them, unlike those of EdgeElement.
bool EdgeEval(int32_t entry, int32_t edge, double t, TPt3d* pos, TPt3d* deriv) {
  const CBiEdge e = EdgeOf(entry, edge);
  double t0, t1;
  CBiPoint p;
  if (!e.is() || !e.param_bounds(&t0, &t1) || !e.eval(t, &p)) return false;
  if (pos) *pos = P(p);
  if (deriv) {
    // The interface gives points only: the derivative by central differences inside the range.
    const double h = 1e-6 * (t1 > t0 ? t1 - t0 : 1);
    // At an end of the range the step is cut to one side, and the division uses the width really
    // spanned. For a range of 0 to 10, h is 1e-5: t = 5 spans 4.99999 to 5.00001, while t = 0
    // spans 0 to 1e-5. A range of no length leaves b equal to a and fails.
    const double a = std::max(t0, t - h), b = std::min(t1, t + h);
    CBiPoint pa, pb;
    if (b <= a || !e.eval(a, &pa) || !e.eval(b, &pb)) return false;
    *deriv = (P(pb) - P(pa)) * (1 / (b - a));
  }
  return true;
}

bool EdgeVertices(int32_t entry, int32_t edge, int32_t ids[2], TPt3d pos[2]) {
  const CBiEdge e = EdgeOf(entry, edge);
  double t0, t1;
  if (!e.is() || !e.param_bounds(&t0, &t1)) return false;
  const double ts[2] = {t0, t1};
  // An edge with fewer than two vertices, such as a full circle, reports -1 for both ids but still
  // gets its two end positions.
  const bool open = e.n_vertices() >= 2;
  for (int k = 0; k < 2; ++k) {
    // Only the low 32 bits of the vertex id are kept. Pairing ids[k] with pos[k] relies on vertex
    // 0 lying at t0 and vertex 1 at t1.
    ids[k] = open ? int32_t(uint32_t(uint64_t(e.vertex_n(k).id()))) : -1;
    CBiPoint p;
    if (!e.eval(ts[k], &p)) return false;
    pos[k] = P(p);
  }
  return true;
}

bool EdgeParamNear(int32_t entry, int32_t edge, const TPt3d& pos, double* t) {
  const CBiEdge e = EdgeOf(entry, edge);
  return e.is() && e.param(CBiPoint(pos), t) != 0;
}

bool EdgeSplinePoints(int32_t entry, int32_t edge, int16_t cs, std::vector<TPt3d>* points) {
  const CBiEdge e = EdgeOf(entry, edge);
  Geom::Spline s;
  if (!points || !e.is() || !SplineFromEdge(e, EntryCS(entry), cs, s)) return false;
  points->clear();
  // These are the spline's control points, which in general do not lie on the edge.
  for (int i = 0; i < s.c_count(); ++i) points->push_back({s.ctrl(i).x, s.ctrl(i).y, s.ctrl(i).z});
  return true;
}

bool FaceSurface(int32_t entry, int32_t face, int32_t* surfClass, TPt3d* origin, TPt3d* dir1, TPt3d* dir2) {
  const CBiFace f = FaceOf(entry, face);
  if (!f.is()) return false;
  const int cls = f.surf_class();
  if (surfClass) *surfClass = cls;
  // Errors are silenced only around extract, and the earlier setting is put back before any
  // return.
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiFace> nf = f.extract(0);
  BiErrorSilent(silent);
  // With no extracted surface, a known class still counts as success, but origin and both
  // directions stay unwritten.
  if (!nf || !nf->surface) return cls != 0;
  const CUiSurface& s = *nf->surface;
  CBiVector ref(1, 0, 0);
  // Each cast relies on surface_type() naming the real class of the object; types not listed keep
  // (1, 0, 0).
  switch (s.surface_type()) {
    case kUiPlane: ref = static_cast<const CUiPlane&>(s).x_dir; break;
    case kUiSphere: ref = static_cast<const CUiSphere&>(s).ref_dir; break;
    case kUiCone: ref = static_cast<const CUiCone&>(s).ref_dir; break;
    case kUiTorus: ref = static_cast<const CUiTorus&>(s).ref_dir; break;
    default: break;
  }
  if (origin) *origin = P(s.origin);
  if (s.surface_type() == kUiSpun) {
    // A revolved face gives its axis first.
    if (dir1) *dir1 = V(s.direction);
    if (dir2) *dir2 = V(s.direction * CBiVector(1, 0, 0));
    return true;
  }
  // The frame square to the surface's direction: its reference direction and the third axis.
  if (dir1) *dir1 = V(ref);
  // With direction (0, 0, 1) and reference (1, 0, 0) this gives (0, 1, 0), so dir1, dir2 and the
  // direction form a right-handed frame.
  if (dir2) *dir2 = V(s.direction * ref);
  return true;
}

bool FaceFacets(int32_t entry, int32_t face, std::vector<std::vector<TPt3d>>* strips, std::vector<TPt3d>* normals) {
  const CBiFace f = FaceOf(entry, face);
  SBiFacetStrip* s = nullptr;
  if (!f.is() || !strips || !normals) return false;
  const int n = f.polygons(&s);
  if (n <= 0 || !s) return false;
  strips->clear();
  normals->clear();
  for (int i = 0; i < n; ++i) {
    std::vector<TPt3d> pts;
    for (int k = 0; k < s[i].n; ++k) pts.push_back({s[i].points[k].x, s[i].points[k].y, s[i].points[k].z});
    // One normal per facet, turning as the strip's triangles do.
    for (size_t k = 0; k + 2 < pts.size(); ++k) {
      TPt3d nrm = Cross(pts[k + 1] - pts[k], pts[k + 2] - pts[k]);
      // Every second triangle of a strip winds the other way. For (0,0), (1,0), (0,1), (1,1) the
      // products point to +z, then -z, and the flip makes both +z. The normals are not scaled to
      // unit length.
      if (k % 2) nrm = -nrm;
      normals->push_back(nrm);
    }
    // Normals run on across strips in one flat list: a strip of n points owns the next n - 2 of
    // them, or none when it has fewer than three points.
    strips->push_back(std::move(pts));
  }
  return !normals->empty();
}

bool FaceNearest(int32_t entry, int32_t face, const TPt3d& pos, TPt3d* onFace, TPt3d* normal) {
  const CBiFace f = FaceOf(entry, face);
  double u, v;
  CBiPoint p;
  CBiUnitVector n;
  // The order matters: param sets the u and v that eval and normal read.
  if (!f.is() || !f.param(CBiPoint(pos), &u, &v) || !f.eval(u, v, &p) || !f.normal(u, v, &n)) return false;
  if (onFace) *onFace = P(p);
  if (normal) *normal = V(n);
  return true;
}

}  // namespace

void InstallSolidPickHooks() {
  SolidPickHooks h;
  h.bodyEntryCount = BodyEntryCount;
  h.edgeCount = EdgeCount;
  h.faceCount = FaceCount;
  h.entryCS = EntryCS;
  h.edgeElement = EdgeElement;
  h.edgeVertices = EdgeVertices;
  h.edgeParamBounds = EdgeParamBounds;
  h.edgeEval = EdgeEval;
  h.edgeParamNear = EdgeParamNear;
  h.edgeSplinePoints = EdgeSplinePoints;
  h.faceSurface = FaceSurface;
  h.faceFacets = FaceFacets;
  h.faceNearest = FaceNearest;
  SetSolidPickHooks(h);
}
