/*
 * Finds the edges, wire bodies, faces and vertices of displayed solids under the pick aperture.
 * Edges and vertices are found by projecting modeller geometry into the window and testing it
 * there, while faces come from rendering the shown solids in a pick mode and reading back what was
 * hit. The list scans append until the list is full, and the single-hit forms run the same scans
 * with a total limit of 1. Reading or rendering a solid switches the shared display system, so the
 * searches save it first and put it back before they return.
 */
#include "display/picking/solid_picks.h"

#include "display/cutpart/poly_render.h"
#include "display/cutpart/solid_port.h"
#include "display/cutpart/solid_stock.h"
#include "display/geowindow/display_options.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/picking/hit_tests.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// While this is false the edge scan skips edges that are not boundary edges; the wire scan does
// not look at it.
bool gAllEdgesPickable = true;

bool Shown(const DisplaySolid& s) { return !s.deleted && !s.hidden && !s.stashed; }

// The solid read with its own system as the display system, so that its points come in that
// system; the caller puts the display system back.
bool ReadInOwnCS(int32_t slot, DisplaySolid* s) {
  // The first read is there to learn the solid's system, the second to get its points under that
  // system. If the second fails the system is already switched, so callers restore it on failure
  // too.
  if (!GetDisplaySolid(slot, s)) return false;
  SetDisplayCS(s->cs, false);
  return GetDisplaySolid(slot, s);
}

TPt3d ToScreen(const DisplaySolid& s, double x, double y, double z) {
  const double k = ModellerFromFactor();
  TPt3d p = s.PointToDisplay(TPt3d{x * k, y * k, z * k});
  WorldToView(&p);
  return p;
}

// Whether the screen box of a modeller box meets the rectangle.
bool BoxMeets(const DisplaySolid& s, const CBiBBox& box, const Rect& r) {
  if (box.empty()) return false;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  // All eight corners are projected because a turned view can put the screen extremes at any of
  // them. The bits of i choose the corner: i = 5 takes the largest x, the smallest y and the
  // largest z.
  for (int i = 0; i < 8; ++i) {
    const TPt3d p = ToScreen(s, (i & 1) ? box.maxpnt.x : box.minpnt.x, (i & 2) ? box.maxpnt.y : box.minpnt.y,
                             (i & 4) ? box.maxpnt.z : box.minpnt.z);
    lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
    lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
  }
  // Touching counts as meeting. The test is coarse, since the screen box can reach the rectangle
  // where the shape itself does not, so a true answer just lets the finer tests run.
  return !(hi[0] < r.left || lo[0] > r.right || hi[1] < r.top || lo[1] > r.bottom);
}

// The edge's facet polyline against the rectangle.
bool EdgeCrosses(const DisplaySolid& s, const CBiEdge& e, const Rect& r) {
  const SBiFacetPoint* pts = nullptr;
  const int n = e.points(&pts);
  if (n < 1 || !pts) return false;
  TPt3d a = ToScreen(s, pts[0].x, pts[0].y, pts[0].z);
  for (int i = 1; i < n; ++i) {
    const TPt3d b = ToScreen(s, pts[i].x, pts[i].y, pts[i].z);
    // The clipping gets copies, so the next segment starts from the unclipped end point.
    TPt3d p = a, q = b;
    if (ClipSegmentToRect(p, q, r)) return true;
    a = b;
  }
  return false;
}

// The answer tells whether the list holds picks, including those it held before the call. Hits
// come in slot order with no depth comparison, so an edge behind another solid is found as well.
bool ScanEdges(Point local, PickList& list, int32_t kind, bool wires) {
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  const int32_t count = DisplaySolidCount();
  uint32_t spun = TickCount();
  for (int32_t slot = 1; slot <= count && !list.IsFull(kind); ++slot) {
    // The wire scan walks every body: the busy cursor turns, at most every 20 ticks.
    if (wires && TickCount() - spun >= 20) {
      SpinCursor(32);
      spun = TickCount();
    }
    DisplaySolid s;
    if (!ReadInOwnCS(slot, &s) || !Shown(s)) continue;
    const CBiBody body(s.body);
    // Type 3 bodies belong to the wire scan and all others to the edge scan, so no body is
    // reported by both.
    if (!body.is() || (wires != (body.type() == 3))) continue;
    SetPickAperture(local, -1);
    const Rect r = GetPickRect();
    // An edge shared by two faces is met once from each; the ids seen keep it from being added
    // twice. The set starts empty for each solid.
    std::set<uint64_t> tested;
    auto test = [&](const CBiEdge& e) {
      if (!e.is() || list.IsFull(kind) || !tested.insert(uint64_t(e.id())).second) return;
      if (!wires && !gAllEdgesPickable && !e.is_boundary()) return;
      if (!EdgeCrosses(s, e, r)) return;
      PickRec p = MakeEntityPick(GeoRef{slot, kGeoSolid}, kind);
      p.subId = int32_t(uint64_t(e.id()));
      list.Add(p);
    };
    if (wires) {
      // A wire body has no faces to narrow the walk.
      for (int i = 0; i < body.n_edges(); ++i) test(body.edge_n(i));
      continue;
    }
    for (CBiTopology t = body.first_topology(); t.is() && !list.IsFull(kind); t = t.next())
      for (CBiFace f = t.first_face(); f.is() && !list.IsFull(kind); f = f.next()) {
        if (!BoxMeets(s, f.bbox(), r)) continue;
        for (int i = 0; i < f.n_edges(); ++i) test(f.edge_n(i));
      }
  }
  // One restore serves every way through the loop, including solids skipped after their system was
  // made current.
  SetDisplayCS(saved, modeller);
  return !list.Empty();
}

// The face of a solid by its place in the walk the renderer numbers faces by (from 1).
int32_t FaceIdByNumber(int32_t slot, int32_t faceNo) {
  DisplaySolid s;
  if (!GetDisplaySolid(slot, &s)) return 0;
  const CBiBody body(s.body);
  // The count runs on across topologies: with six faces in the first, number 8 is the second face
  // of the second. A number past the last face gives 0. The walk must keep the renderer's order,
  // or picks would name the wrong face.
  int32_t n = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next())
      if (++n == faceNo) return int32_t(uint64_t(f.id()));
  return 0;
}

// The walk views each solid in its own system (it makes that the display system), so the
// caller puts the display system back afterwards.
void RenderShown(const std::vector<int32_t>& shown, void (*render)(int32_t)) {
  for (int32_t slot : shown) render(slot);
}

bool CollectFaces(Point local, PickList& list, bool merge);

}  // namespace

void SetAllSolidEdgesPickable(bool on) { gAllEdgesPickable = on; }
bool AreAllSolidEdgesPickable() { return gAllEdgesPickable; }

bool ScanSolidEdges(Point local, PickList& list) { return ScanEdges(local, list, kPickKindEdge, false); }
bool ScanType3BodyEdges(Point local, PickList& list) { return ScanEdges(local, list, kPickKindWire, true); }

bool PickFaces(Point local, PickList& list) { return CollectFaces(local, list, !IsDisplayBarItem4On()); }

namespace {

bool CollectFaces(Point local, PickList& list, bool merge) {
  if (!IsDisplayBarItem6And7On() || list.IsFull(kPickKindFace)) return !list.Empty();
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetPickAperture(local, -1);
  const Rect r = GetPickRect();
  // The render's depth range spans every solid that may be drawn.
  const int16_t world = DefaultDisplayCS(1);
  CBox3d box;
  box.SetEmpty();
  std::vector<int32_t> shown;
  const int32_t count = DisplaySolidCount();
  for (int32_t slot = 1; slot <= count; ++slot) {
    DisplaySolid s;
    CBox3d b;
    if (!GetDisplaySolid(slot, &s) || !Shown(s) || !CBiBody(s.body).is()) continue;
    shown.push_back(slot);
    // A solid that yields no box is still rendered; it just does not widen the depth range.
    if (SolidBoxInCS(slot, world, b)) box.Extend(b);
  }
  if (shown.empty() || box.IsEmpty()) {
    SetDisplayCS(saved, modeller);
    return !list.Empty();
  }
  // The walks pass over what lies off the raster: it is laid over the geometry window here, not
  // left to whatever the last draw (or none) made of it.
  if (!SizeRasterToGeoWindow()) {
    SetDisplayCS(saved, modeller);
    return !list.Empty();
  }
  std::vector<std::pair<int32_t, int32_t>> faces;  // (solid, face number)
  // The total limit alone chooses the method: 1 asks for the single face at the aperture's centre,
  // anything else gathers the faces across the whole aperture. A per-kind limit of 1 still takes
  // the area way.
  if (list.totalLimit == 1) {
    // A Point holds its vertical coordinate first, hence top and bottom before left and right.
    const Point centre{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    BeginPointPick(centre, box, 1);
    RenderShown(shown, RenderSolidFacets);
    int32_t solid = 0, face = 0;
    if (GetPickHitIds(0, &solid, &face)) faces.push_back({solid, face});
  } else {
    BeginAreaPick(r, box);
    RenderShown(shown, RenderSolidFacetsFlat);
    CollectAreaHits(faces, 0);
  }
  SetDisplayCS(saved, modeller);
  const size_t before = list.picks.size();
  for (const auto& [solid, face] : faces) {
    // An area pick can return more faces than the list has room for, so the room is checked before
    // each one.
    if (list.IsFull(kPickKindFace)) break;
    PickRec p = MakeEntityPick(GeoRef{solid, kGeoSolid}, kPickKindFace);
    p.subId = FaceIdByNumber(solid, face);
    list.Add(p);
  }
  if (list.picks.size() > before && merge) list.RemoveDuplicates(0);
  return !list.Empty();
}

}  // namespace

// The single-hit forms answer the first hit's solid and face or edge (−1 and 0 without one).
static bool TakeFirstHit(const PickList& list, int32_t* solid, int32_t* id) {
  const bool hit = !list.Empty();
  if (solid) *solid = hit ? list.picks[0].geo.slot : -1;
  if (id) *id = hit ? list.picks[0].subId : 0;
  return hit;
}

bool PickFaceAt(Point local, int32_t* solid, int32_t* faceId) {
  PickList list(1, 0);
  CollectFaces(local, list, false);  // the face itself, whatever the toolbar merges
  return TakeFirstHit(list, solid, faceId);
}

bool PickSolidEdgeAt(Point local, int32_t* solid, int32_t* edgeId) {
  PickList list(1, 0);
  ScanSolidEdges(local, list);
  return TakeFirstHit(list, solid, edgeId);
}

bool PickType3BodyAt(Point local, int32_t* solid, int32_t* edgeId) {
  PickList list(1, 0);
  ScanType3BodyEdges(local, list);
  return TakeFirstHit(list, solid, edgeId);
}

namespace {

// The part-unit point of a modeller point in the solid's system (the display system).
TPt3d InSolid(const DisplaySolid& s, double x, double y, double z) {
  const double k = ModellerFromFactor();
  return s.PointToDisplay(TPt3d{x * k, y * k, z * k});
}

// The point of the edge's projected facet polyline nearest the pick point: its squared screen
// distance and the solid-system point there.
double NearestEdgePoint(const DisplaySolid& s, const CBiEdge& e, Point at, TPt3d* where) {
  const SBiFacetPoint* pts = nullptr;
  const int n = e.points(&pts);
  // Without facet points this huge distance is returned and the output point stays unset; the
  // caller's reach test then rejects the edge.
  double best = 1e300;
  if (n < 1 || !pts) return best;
  const double px = at.h, py = at.v;
  TPt3d a3 = InSolid(s, pts[0].x, pts[0].y, pts[0].z), a = a3;
  WorldToView(&a);
  if (n == 1) {
    *where = a3;
    return (a.x - px) * (a.x - px) + (a.y - py) * (a.y - py);
  }
  for (int i = 1; i < n; ++i) {
    const TPt3d b3 = InSolid(s, pts[i].x, pts[i].y, pts[i].z);
    TPt3d b = b3;
    WorldToView(&b);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The nearest place on the segment, held between its ends. From (0,0) to (10,0) with the pick
    // at (13,4), 1.3 becomes 1 and the squared distance is 9 + 16 = 25. A segment seen end on has
    // no screen length and uses its start.
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    const double qx = a.x + dx * t - px, qy = a.y + dy * t - py, d2 = qx * qx + qy * qy;
    if (d2 < best) {
      best = d2;
      *where = a3 + (b3 - a3) * t;
    }
    a = b;
    a3 = b3;
  }
  return best;
}

}  // namespace

// Looks through the solids of the selection list, and only while that list holds at least one
// edge, but tests all edges of those solids, not just the selected ones. The first match ends the
// search, even if a later one is nearer. The position is in the solid's own system.
bool PickSolidEdgeOrVertex(Point local, int32_t* solid, int32_t* entityId, bool vertices, bool* isVertex,
                           TPt3d* position) {
  if (solid) *solid = -1;
  if (entityId) *entityId = 0;
  if (isVertex) *isVertex = false;
  CSolidList& selection = GetSolidSelectList();
  if (selection.Count(kSolidListEdge) == 0) return false;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetPickAperture(local, -1);
  const Rect r = GetPickRect();
  // Half the aperture without its centre pixel: a width of 11 gives 5.
  const double reach = (r.right - r.left - 1) / 2.0;
  std::vector<int32_t> solids;
  selection.GetSolidsInOrder(solids);
  bool found = false;
  for (int32_t slot : solids) {
    DisplaySolid s;
    if (!ReadInOwnCS(slot, &s) || !Shown(s)) continue;
    const CBiBody body(s.body);
    if (!body.is() || !BoxMeets(s, body.bbox(), r)) continue;
    for (int i = 0; i < body.n_edges() && !found; ++i) {
      const CBiEdge e = body.edge_n(i);
      if (!BoxMeets(s, e.bbox(), r)) continue;
      if (vertices) {
        for (int v = 0; v < e.n_vertices() && !found; ++v) {
          const CBiPoint q = e.vertex_n(v).point();
          const TPt3d p = InSolid(s, q.x, q.y, q.z);
          TPt3d screen = p;
          bool clamped = false;
          // The projection works on a copy, so p keeps the solid-system point for the caller. A
          // clamped result is not the vertex's true place on the screen and is rejected.
          const Point at = UnpackPoint(WorldToScreenPt(&screen, &clamped));
          if (clamped || !PtInRect(at, &r)) continue;
          found = true;
          if (entityId) *entityId = int32_t(uint64_t(e.vertex_n(v).id()));
          if (isVertex) *isVertex = true;
          if (position) *position = p;
        }
        continue;
      }
      TPt3d where;
      // Squares are compared, which makes the reach round: with 5, an offset of (3,4) gives 25 and
      // hits, while (5,5) gives 50 and misses.
      if (NearestEdgePoint(s, e, local, &where) > reach * reach) continue;
      found = true;
      if (entityId) *entityId = int32_t(uint64_t(e.id()));
      if (position) *position = where;
    }
    if (found) {
      if (solid) *solid = slot;
      break;
    }
  }
  SetDisplayCS(saved, modeller);
  return found;
}

// Uses the aperture as it was last set, so the caller sets it beforehand. Earlier contents of the
// hit list are cleared; with a null list only the yes or no answer comes back.
bool PickRegionGL(int16_t cs, std::vector<SolidHit>* hits) {
  std::vector<SolidHit> own;
  std::vector<SolidHit>* out = hits ? hits : &own;
  out->clear();
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetDisplayCS(cs, false);
  const Rect r = GetPickRect();
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  GetOpenGLRender()->PickSolids(out, (r.left + r.right) / 2, (r.top + r.bottom) / 2, width, height, true, true);
  SetDisplayCS(saved, modeller);
  return !out->empty();
}
