/*
 * Builds a flat region from a solid and makes geometry of it, either from selected faces or from
 * the solid's outline. On the face route the solid is copied into the shared manager's companion
 * body, its selected faces are grouped into connected patches, and each patch's boundary becomes
 * loops that are united into one region. Each patch is offset by the tolerance before the union
 * and the united region by minus the tolerance after it, so the two calls must stay matched.
 */
#include "solids/profiles/clear_region.h"

#include <map>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "solids/profiles/shadow_body.h"
#include "solids/profiles/shadow_imprint.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

// Floods from face to face across shared edges and collects the edges it cannot cross. Two
// selected faces with edges 1, 2, 3, 4 and 4, 5, 6, 7 cross at 4 and give the boundary 1, 2, 3, 5,
// 6, 7. A selection with no open side gives an empty set.
void FacePatchBoundaries(CBiId body, std::set<EdgeIdSet>& out) {
  out.clear();
  std::map<uint64_t, int32_t> numberOf;
  std::set<uint64_t> unvisited, visited;
  int32_t next = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next())
      if (f.selected()) {
        numberOf[uint64_t(f.id())] = next++;
        unvisited.insert(uint64_t(f.id()));
      }
  // The face each frontier edge was reached from, kept beside the body rather than on it.
  std::map<uint64_t, uint64_t> reachedFrom;
  // Visited faces still count as selected; otherwise an edge leading back into the patch would be
  // taken for its boundary.
  auto selected = [&](uint64_t id) { return unvisited.count(id) || visited.count(id); };
  while (!unvisited.empty()) {
    const uint64_t start = *unvisited.begin();
    EdgeIdSet boundary, frontier;
    const CBiFace F(body, CBiId(start));
    for (int i = 0; i < F.n_edges(); ++i) {
      const uint64_t e = uint64_t(F.edge_n(i).id());
      reachedFrom[e] = start;
      frontier.insert(e);
    }
    unvisited.erase(start);
    visited.insert(start);
    while (!frontier.empty()) {
      const uint64_t eid = *frontier.begin();
      frontier.erase(frontier.begin());
      const CBiEdge e(body, CBiId(eid));
      if (e.n_faces() < 2) {
        boundary.insert(eid);
        continue;
      }
      const uint64_t f0 = uint64_t(e.face_n(0).id()), f1 = uint64_t(e.face_n(1).id());
      const auto from = reachedFrom.find(eid);
      const uint64_t k = from == reachedFrom.end() ? 0 : from->second;
      // The edge can only be crossed from the face it was reached from. If neither of its faces is
      // that one, it is kept as boundary.
      if (k != f0 && k != f1) {
        boundary.insert(eid);
        continue;
      }
      // The face on the far side. It equals k when the same face lies on both sides of the edge,
      // and such an edge stays in the boundary.
      const uint64_t g = k == f0 ? f1 : f0;
      if (!selected(g) || g == k) {
        boundary.insert(eid);
        continue;
      }
      const CBiFace G(body, CBiId(g));
      for (int i = 0; i < G.n_edges(); ++i) {
        const uint64_t other = uint64_t(G.edge_n(i).id());
        // The crossed edge has already left the frontier, so without this test the toggle below
        // would put it back.
        if (other == eid) continue;
        reachedFrom[other] = g;
        // An edge met a second time lies between two faces of the patch.
        if (!frontier.erase(other)) frontier.insert(other);
      }
      unvisited.erase(g);
      visited.insert(g);
    }
    out.insert(boundary);
  }
}

void PatchRegion(EdgeIdSet& edges, CBiId body, int16_t solidCS, int16_t targetCS, double tolerance,
                 double height, CPathRgn& out) {
  const CSelectedFace orienting;
  const CSimplifyPath simplify(height, tolerance);
  // Outer loops run counter-clockwise seen down the CS's Z axis, as the selected faces that
  // look up at the eye give them.
  if (out.shape_count() == 0) out.reset(1, height);
  EdgeSetToRegion(edges, CBiBody(body), solidCS, targetCS, 0, orienting, nullptr, &simplify, out);
  // The selected faces orient the loops; where their senses disagree with the nesting (a face
  // of the sheet the modeller turned over), the nesting decides: the outermost loops run
  // counter-clockwise and each loop inside one the other way.
  if (!out.orient_shapes(3)) out.orient_shapes(0);
  const CIndexStamper stamper;
  // With a tolerance of 0.01 each patch is offset by 0.01 here, and ClearRegionFromSolid offsets
  // the union by -0.01.
  out.offset(tolerance, 0, nullptr, &stamper);
}

// Adds to whatever region already holds, so calls for two bodies build up one region.
void PatchRegions(CBiId body, int16_t solidCS, int16_t targetCS, double tolerance, double height,
                  CPathRgn& region) {
  std::set<EdgeIdSet> patches;
  FacePatchBoundaries(body, patches);
  while (!patches.empty()) {
    // Copied out before the erase, because elements of a set are const and PatchRegion takes its
    // edges by non-const reference.
    EdgeIdSet edges = *patches.begin();
    patches.erase(patches.begin());
    CPathRgn patch;
    PatchRegion(edges, body, solidCS, targetCS, tolerance, height, patch);
    // The first patch is taken over as it is; there is nothing to unite it with yet.
    if (region.shape_count() == 0) {
      region.swap(patch);
      continue;
    }
    RgnBoolStatus status;
    RgnBoolOptions options;
    options.filter = UnionHitFilter;
    options.tolerance = xAccuracy;
    CPathRgn joined;
    RgnUnion(status, region, patch, joined, options);
    region.swap(joined);
  }
}

// Works on the first body in the selection list only; with an empty list neither region nor
// manager changes. The manager owns the companion body and replaces it on each run.
void ClearRegionFromSolid(CClearRgnMgr& m, CPathRgn& region, double tolerance, double height) {
  CSolidListBody* entry = GetSolidSelectList().NthBody(0);
  if (!entry) return;
  m.solid = entry->Solid();
  // Comes before the copy below, because the patches are later read from the selected faces of
  // that copy.
  entry->SelectInModeller(kSolidListFace);
  m.solidCS = GetSolidCS(m.solid);
  if (m.companionPresent && uint64_t(m.companionBody) != 0 && CBiBody(m.companionBody).is())
    BiBodyDestroy(m.companionBody);
  // Cleared before the new copy is tried, so a failure leaves no handle to the destroyed body.
  m.companionBody = CBiId();
  m.companionPresent = false;
  const CBiId body = GetSolidBiId(m.solid);
  if (uint64_t(body) != 0) {
    m.companionBody = ShadowImprintCopy(body, m.solidCS, m.shadowCS);
    m.companionPresent = uint64_t(m.companionBody) != 0;
  }
  if (m.companionPresent) DeselectUnattributedFaces(m.companionBody);
  // A region that already has shapes is kept, but by now the companion body has been renewed.
  if (region.shape_count() != 0) return;
  CPathRgn fresh(1, height);
  region.swap(fresh);
  if (m.companionPresent) PatchRegions(m.companionBody, m.solidCS, m.shadowCS, tolerance, height, region);
  if (m.shadowPresent && !m.manual.empty())
    PatchRegions(m.shadowBody, m.solidCS, m.shadowCS, tolerance, height, region);
  const CIndexStamper stamper;
  // Takes back the offset PatchRegion gave each patch, once for the whole union.
  region.offset(-tolerance, 0, nullptr, &stamper);
}

// Each hook may be unset: without faceMode the outline is used, and without setDrawingCS the
// drawing CS is neither switched nor restored. An empty region makes no geometry, but the drawing
// CS is still put back.
void ClearRgnToGeometry(double tolerance) {
  CPathRgn region;
  const int16_t cs = GetCurCS();
  const ShadowBodyHooks& hooks = GetShadowBodyHooks();
  const int16_t drawingWas = hooks.setDrawingCS ? hooks.setDrawingCS(cs) : 0;
  if (hooks.faceMode && hooks.faceMode()) {
    CClearRgnMgr& m = ClearRgnMgr();
    m.shadowCS = cs;
    ClearRegionFromSolid(m, region, tolerance, 0);
  } else {
    OutlineOfSolid(region, cs, tolerance, 0);
  }
  if (region.shape_count() > 0) region.make_geometry();
  if (hooks.setDrawingCS) hooks.setDrawingCS(drawingWas);
}
