/*
 * Cuts a solid at a list of depths and turns the edges of each cut into closed loops, one region
 * per depth. GetBodySlices marks and collects the cut's edges, MakeSectionEdge converts each into
 * elements in the target CS, and ChainSectionEdges joins them by vertex id. The section edges hold
 * converted copies, so the cut pieces can be destroyed before chaining starts. Chaining relies on
 * the elements of an edge running from its v0 to its v1, which SectionEdgeFrom ensures.
 */
#include "solids/profiles/body_slices.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/util.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_features.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

void Mark(CFeature& f, int mark) { f.set_nibble(0, mark, true); }

// Below this the stepper would give no usable segment; the geometric tolerance stands in.
double UsableTolerance(double t) { return t > 0 && std::isfinite(t) ? t : xAccuracy; }

// The point leaves modeller units first and changes CS second. GetBodySlices goes the other way
// for its cut point: CS first, then modeller units.
TPt3d PointInTarget(const TPt3d& modeller, int16_t fromCS, int16_t toCS) {
  CBiPoint p(modeller);
  BiPointFromModeller(p);
  TPt3d q = p.pt3d();
  TransformPosCS(q, fromCS, toCS, true);
  return q;
}

double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

// Splits the spline into pieces and copies them by type: lines as they are, arcs with direction
// and centre settled, leftover spline spans as stepped segments. A conversion that yields no
// pieces appends nothing and still returns true.
bool SplineToPath(const Geom::Spline& spline, double tolerance, CPath& path, int mark) {
  std::vector<TPt3d> normals;
  std::shared_ptr<CPath> pieces = SplineToArcsAndLines(spline, tolerance, normals);
  if (!pieces) return true;
  CFeature p;
  for (int32_t k = 0; k < pieces->count(); ++k) {
    if (!pieces->get(k, p)) continue;
    if (p.type == kFeatLine) {
      Mark(p, mark);
      path.append(p);
    } else if (p.type == kFeatCircle) {
      // The conversion's arcs turn counter-clockwise about their normals: one whose normal
      // points down runs clockwise in plan.
      const int32_t ni = p.ref()->slot;
      // The arc's slot is its index into normals. With a normal of (0, 0, -1) a direction of 1
      // becomes 0; a slot outside the list leaves the direction alone.
      if (ni >= 0 && size_t(ni) < normals.size() && normals[size_t(ni)].z < 0) {
        FeatCircle& c = p.u.std_feat.feat_type.acircle;
        c.direction = c.direction ? 0 : 1;
      }
      // Taken after the flip, so that the centre is worked out from the arc with its final
      // direction.
      trCircleGeo arc = FeatureCircleGeo(p);
      ArcRecalcCenter(arc);
      FeatCircle& c = p.u.std_feat.feat_type.acircle;
      c.centre[0] = arc.centre.x, c.centre[1] = arc.centre.y, c.centre[2] = arc.centre.z;
      Mark(p, mark);
      path.append(p);
    } else if (p.type == kFeatCurveSpan) {
      // The stretch of the spline the span names, as the stepper's segments.
      const FeatSpan& span = p.u.std_feat.feat_type.aspan;
      // The piece only names a parameter range, so the whole spline is loaded and trimmed to
      // t0..t1. A range that cannot be trimmed is skipped.
      CFeature whole;
      whole.set_geom(spline);
      if (whole.type != kFeatSpline || !whole.trim_to(span.t0, span.t1, nullptr, nullptr)) continue;
      FeatStepper::SegParams limits;
      // A tolerance that is zero, negative or not finite becomes xAccuracy here.
      limits.tol = limits.tol2 = UsableTolerance(tolerance);
      C3AxisSegFeatReader reader(whole, limits);
      bool any = false;
      for (reader.reset(); !reader.at_end(); reader.next()) {
        CFeature seg;
        reader.current(seg);
        Mark(seg, mark);
        path.append(seg);
        any = true;
      }
      if (!any) {
        // A stretch too short for a step still leaves its chord.
        CFeature l;
        l.set_type(kFeatLine);
        l.set_start(whole.start());
        l.set_end(whole.end());
        Mark(l, mark);
        path.append(l);
      }
    }
  }
  pieces->close();
  return true;
}

// Reversal is done on the whole feature before a spline is split, so its pieces already come out
// in the reversed order. Everything but a spline is appended as a single element.
bool EdgeToPath(const CUiEdge* edge, CPath& path, int16_t fromCS, int16_t toCS, bool reverse, double tolerance,
                int mark) {
  if (!edge) return false;
  CFeature f;
  if (!UiEdgeAsFeature(edge, fromCS, toCS, f) || f.type == kFeatNothing) return false;
  Mark(f, mark);
  if (reverse) f.reverse();
  if (f.type != kFeatSpline) {
    path.append(f);
    return true;
  }
  Geom::Spline s;
  if (!f.get_spline(s)) return false;
  return SplineToPath(s, tolerance, path, mark);
}

void ReverseElements(std::vector<CFeature>& elems) {
  std::reverse(elems.begin(), elems.end());
  for (CFeature& f : elems) f.reverse();
}

// Ends in one of three states: converted with the curve's elements, bridged with one straight
// line, or neither and without elements when there are no two distinct vertices to join.
SectionEdge SectionEdgeFrom(const CUiEdge* edge, uint64_t v0, uint64_t v1, const TPt3d& p0, const TPt3d& p1,
                            int16_t fromCS, int16_t toCS, double tolerance, int mark) {
  SectionEdge e;
  e.v0 = v0, e.v1 = v1;
  e.p0 = PointInTarget(p0, fromCS, toCS);
  e.p1 = PointInTarget(p1, fromCS, toCS);
  CPath tmp;
  if (edge && tmp.open(2, -1)) {
    if (EdgeToPath(edge, tmp, fromCS, toCS, false, tolerance, mark)) {
      CFeature f;
      for (int32_t i = 0; i < tmp.count(); ++i)
        if (tmp.get(i, f)) e.elems.push_back(f);
      e.converted = !e.elems.empty();
    }
    tmp.close();
  }
  // A ring, or an edge that starts and ends at the same vertex, has no two ends to tell apart, so
  // it is left as it is.
  if (e.converted && v0 != 0 && v1 != 0 && v0 != v1) {
    // The copy may run against the modeller's vertex order: the vertices follow the elements.
    const TPt3d s = e.elems.front().start();
    // If the elements start at (10, 0, 0) while p0 is (0, 0, 0) and p1 is (10, 0, 0), the
    // distances are 0 and 10 and the ends swap. Ids and points swap together to stay paired.
    if (Dist(s, e.p1) < Dist(s, e.p0)) std::swap(e.v0, e.v1), std::swap(e.p0, e.p1);
  }
  if (!e.converted) {
    e.elems.clear();
    if (v0 != 0 && v1 != 0 && v0 != v1) {
      // Without its curve the edge still joins its two vertices: a straight line in its place
      // keeps the loop closed, so that a pocket does not cut through the island it bounds.
      CFeature l;
      l.set_type(kFeatLine);
      l.set_start(e.p0);
      l.set_end(e.p1);
      Mark(l, mark);
      e.elems.push_back(l);
      e.bridged = true;
      KvLogInfo("section edge without usable curve: line from (%g, %g, %g) to (%g, %g, %g) in its place", e.p0.x,
                e.p0.y, e.p0.z, e.p1.x, e.p1.y, e.p1.z);
    }
  }
  return e;
}

SectionEdge MakeSectionEdge(const CBiEdge& edge, int16_t fromCS, int16_t toCS, double tolerance, int mark,
                            bool* extracted) {
  uint64_t v[2] = {0, 0};
  TPt3d p[2] = {};
  if (edge.n_vertices() >= 2) {
    for (int i = 0; i < 2; ++i) {
      const CBiVertex vx = edge.vertex_n(i);
      if (!vx.is()) continue;
      v[i] = uint64_t(vx.id());
      p[i] = vx.point().pt3d();
    }
    // One missing vertex clears both ids, so the edge counts as a ring and is never chained by
    // only one end.
    if (v[0] == 0 || v[1] == 0) v[0] = v[1] = 0;
  }
  // The previous setting is kept and put back right after the copy, so that later modeller calls
  // run under it again.
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiEdge> ne = edge.extract(1);
  BiErrorSilent(silent);
  if (extracted) *extracted = ne != nullptr;
  // The alert does not end the work: the null edge goes on to SectionEdgeFrom, which can still
  // bridge its vertices.
  if (!ne) OK_Alert("GetBodySlices: couldn't extract edge", "", "");
  return SectionEdgeFrom(ne.get(), v[0], v[1], p[0], p[1], fromCS, toCS, tolerance, mark);
}

// Follows vertex ids, not positions. With edges 1-2, 3-2 and 3-1 the chain starts at 1 and ends at
// 2, takes the second edge reversed to reach 3, then the third forwards back to 1, and is closed.
// Used marks stay in the caller's list, so a second call on it finds nothing more.
std::vector<SectionChain> ChainSectionEdges(std::vector<SectionEdge>& edges, bool turn) {
  std::vector<SectionChain> out;
  const size_t n = edges.size();
  for (size_t i = 0; i < n; ++i) {
    if (edges[i].used) continue;
    SectionChain c;
    c.first = int32_t(i);
    SectionEdge& e0 = edges[i];
    e0.used = 1;
    c.elems = e0.elems;
    // Without vertex ids nothing can be joined on, so the edge is a chain of its own, closed only
    // if it has usable elements.
    if (e0.v0 == 0 && e0.v1 == 0) {
      c.closed = e0.converted || e0.bridged;
      out.push_back(std::move(c));
      continue;
    }
    uint64_t start = e0.v0, end = e0.v1;
    // Starting as already turned is what switches the turnaround off when turn is false.
    bool turned = !turn;
    while (end != start) {
      bool found = false, dead = false;
      for (size_t j = 0; j < n && !found; ++j) {
        SectionEdge& e = edges[j];
        if (e.used || (e.v0 == 0 && e.v1 == 0)) continue;
        if (e.v0 == end) {
          c.elems.insert(c.elems.end(), e.elems.begin(), e.elems.end());
          end = e.v1;
        } else if (e.v1 == end) {
          // Reversed in a copy, so the edge in the caller's list keeps running from v0 to v1.
          std::vector<CFeature> r = e.elems;
          ReverseElements(r);
          c.elems.insert(c.elems.end(), r.begin(), r.end());
          end = e.v0;
        } else {
          continue;
        }
        e.used = 1;
        found = true;
        // Vertex id 0 means no vertex, so an end of 0 must not be matched against other edges.
        dead = end == 0;
      }
      if (found && !dead) continue;
      // A chain 1 to 3 that is stuck at 3 becomes 3 to 1 and looks for edges at 1. It turns once
      // at most, so the loop ends, and only while unused edges remain.
      if (!turned && !dead) {
        bool unused = false;
        for (const SectionEdge& e : edges) unused = unused || !e.used;
        if (unused) {
          ReverseElements(c.elems);
          std::swap(start, end);
          turned = true;
          continue;
        }
      }
      break;
    }
    // Two missing ends are both 0 and would compare equal, hence the second test.
    c.closed = end == start && end != 0;
    out.push_back(std::move(c));
  }
  return out;
}

void GetBodySlices(int32_t solid, int16_t cs, double tolerance, int32_t direction, const std::vector<double>& depths,
                   CRgnContainer& set) {
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return;
  const int16_t solidCS = GetSolidCS(solid);
  ProgressScope progress(CUtString(""), 1);
  // The depths run along Z of cs but the cut is made in the solid's CS, so both the normal and
  // each plane point are transformed.
  TPt3d zAxis{0, 0, 1};
  TransformVecCS(zAxis, cs, solidCS);
  const CBiUnitVector normal(zAxis.x, zAxis.y, zAxis.z);
  const size_t count = depths.size();
  for (size_t d = 0; d < count; ++d) {
    const double depth = depths[d];
    // Shares of what is left: four depths give 1/4, 1/3, 1/2 and 1, an equal quarter each.
    progress->push(1.0 / double(count - d));
    TPt3d o{0, 0, depth};
    TransformPosCS(o, cs, solidCS, true);
    CBiPoint point(o);
    BiPointToModeller(point);
    progress->push(0.5);
    // The section edges are recognised below by being selected, so an older selection must not
    // survive into the cut.
    CBiEntity(body).deselect(1);
    CBiIds pieces;
    const int k = BiSlice(body, point, normal, false, &pieces);
    progress->pop();
    std::vector<SectionEdge> edges;
    // Fewer than two pieces means the plane did not divide the body.
    if (k >= 2) {
      // The section edges are the ones the cut marks selected on its first result.
      const CBiBody first(pieces[0]);
      for (CBiTopology t = first.first_topology(); t.is(); t = t.next())
        for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
          if (e.selected()) edges.push_back(MakeSectionEdge(e, solidCS, cs, tolerance, 1));
    }
    for (CBiId p : pieces) BiBodyDestroy(p);
    if (k >= 2) {
      CPathRgn region(direction, depth);
      for (SectionChain& c : ChainSectionEdges(edges, false)) {
        if (!c.closed || c.elems.empty()) continue;  // an open chain is no boundary
        CPath tmp;
        if (!tmp.open(2, -1)) continue;
        for (const CFeature& f : c.elems) tmp.append(f);
        CPathReader r(&tmp);
        region.add_shape(r, true, true);
        tmp.close();
      }
      // A cut without any closed loop adds no region, and does not repeat an earlier one either.
      if (region.shape_count() > 0) {
        region.orient_shapes(0);
        RgnContainerAdd(&set, region);
      }
    } else if (d > 0 && !set.regions.empty()) {
      // Below the body (or where it is not cut) the lowest section found so far stands.
      CPathRgn lowest = *set.regions.back();
      // Changed on a copy, so the earlier region keeps its own depth: loops found at -5 are added
      // again at -10.
      lowest.set_z(depth);
      RgnContainerAdd(&set, lowest);
    }
    progress->pop();
  }
}
