/*
 * Converts between two forms of a pocket level, the loops of a CPathRgn and a list of linked
 * trShape records, and runs region booleans that try to keep plain walls whole. BuildRegionSet
 * copies the loops into a path and derives parity, parents and links. ShapesToRegion works the
 * nesting out afresh and writes each outer loop followed by its holes. Both rely on
 * ShapeLoopInside and fill the transition lists with provisional links, which they then thin out
 * or replace. The booleans measure how much of each loop is plain to decide whether a cut must be
 * repeated.
 */
#include "pathdata/pockets/region_set.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"

namespace {

// Touching boxes count as overlapping, and an empty box overlaps nothing. Callers use this to skip
// the loop test for pairs that cannot contain each other.
bool BoxesOverlapXY(const CBox3d& a, const CBox3d& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

// The value 3 of a shape not yet nested also tests as odd, so parity must be set before this is
// asked.
bool IsOdd(const trShape& s) { return (s.nesting_parity & 1) == 1; }

// Drops every transition of a shape (both lists and both choices).
void DropTransitions(trShape& s) {
  s.parents.clear();
  s.children.clear();
  s.chosen_parent = -1;
  s.chosen_child = -1;
}

}  // namespace

bool ShapeLoopInside(trShape& a, trShape& b, CPath& path) {
  if (!a.has_features() || !b.has_features()) return false;
  CPockShapeReader ra(a, path), rb(b, path);
  CBox3d ba = a.cached_box(path), bb = b.cached_box(path);
  // Direction 2: the test works the orientation out, so there-and-back loops and loops written
  // against the region's direction are judged alike.
  return ra.is_inside(rb, &ba, &bb, 2);
}

// ---- CPathRgn members ----

void CPathRgn::BuildRegionSet(trShapeList& regions, CPath& out, bool with_boundary, int16_t* boundary_index) {
  const int32_t n = shape_count();
  const int32_t total = n + (with_boundary ? 1 : 0);
  trShapeList list;
  ResetRegions(list, total, false);
  CPath* src = path();
  for (int32_t j = 0; j < n; ++j) {
    const CPathShape& ps = shapes_[size_t(j)];
    trShape& r = *list[size_t(j)];
    // Without a boundary, outer loops get 0 and holes 1. With one, the added square is the
    // outermost loop and the roles flip: outer loops become islands with 1, and holes get 0.
    r.nesting_parity = (with_boundary == (ps.outer != 0)) ? 1 : 0;
    r.flag = 0;
    // The count is taken before and after the copy, so a loop without elements ends with last =
    // first - 1 and has_features() is false.
    r.first = out.count();
    if (ps.last >= ps.first && ps.first >= 0) {
      src->copy_to(out, ps.first, ps.last);
      // An open run becomes a closed loop along the run and back.
      if (!ps.closed) src->copy_reversed_to(out, ps.first, ps.last);
    }
    r.last = out.count() - 1;
    r.origins.push_back(j);
  }
  auto shape = [&](int32_t i) -> trShape& { return *list[size_t(i)]; };
  auto link = [&](int32_t parent, int32_t child) { AddTransitionPair(list, parent, child); };

  if (with_boundary) {
    // The boundary goes after the region's own loops, so loop j of the region is still shape j.
    const int32_t b = n;
    trShape& bnd = shape(b);
    bnd.nesting_parity = 0;
    bnd.flag = 0;
    bnd.first = out.count();
    CBox3d sq;
    sq.min = {-10000, -10000, z()};
    sq.max = {10000, 10000, z()};
    BoxOutlineSpec spec;
    spec.selector = direction() == 1 ? 1 : 0;
    spec.height = z();
    AppendBoxOutline(sq, spec, out);
    bnd.last = out.count() - 1;
    bnd.origins = {b};

    std::vector<int32_t> odd;
    for (int32_t j = 0; j < n; ++j)
      if (IsOdd(shape(j))) odd.push_back(j);
    // These links are provisional. They make the number of parents of an odd shape equal to the
    // number of odd loops found around it.
    for (size_t a = 0; a < odd.size(); ++a) {
      for (size_t c = a + 1; c < odd.size(); ++c) {
        const int32_t k = odd[a], u = odd[c];
        if (!BoxesOverlapXY(shape(k).cached_box(out), shape(u).cached_box(out))) continue;
        if (ShapeLoopInside(shape(k), shape(u), out)) link(u, k);
        else if (ShapeLoopInside(shape(u), shape(k), out)) link(k, u);
      }
    }
    // The immediate enclosing odd shape has exactly one parent fewer.
    std::vector<int32_t> immediate(size_t(total), -1);
    for (int32_t i : odd) {
      trShape& s = shape(i);
      s.chosen_parent = -1;
      for (const trTransition& t : s.parents) {
        if (shape(t.shape).parents.size() + 1 == s.parents.size()) {
          immediate[size_t(i)] = t.shape;
          break;
        }
      }
    }
    // All provisional links go before the first final one is made. Origins are reset too, because
    // AddTransitionPair handed the children their parents' origins.
    for (int32_t i : odd) {
      DropTransitions(shape(i));
      shape(i).origins = {i};
    }
    for (int32_t i : odd) {
      const int32_t u = immediate[size_t(i)];
      int32_t parent = b;
      if (u >= 0) {
        parent = u;
        // The even shapes listed after u, up to the next odd one, are the holes of u, and the one
        // that holds i becomes its parent. With outer 0, hole 1 and outer 2 inside that hole,
        // shape 2 has immediate 0 and gets parent 1, while shape 0 has none and gets the boundary,
        // 3.
        for (int32_t k = u + 1; k < n; ++k) {
          if (IsOdd(shape(k))) {
            parent = b;
            break;
          }
          if (ShapeLoopInside(shape(i), shape(k), out)) {
            parent = k;
            break;
          }
        }
      }
      link(parent, i);
      shape(i).parent_shape = parent;
    }
    int32_t lastOdd = -1;
    for (int32_t j = 0; j < n; ++j) {
      // A hole belongs to the last outer loop before it, so the order of the region's loops
      // matters.
      if (IsOdd(shape(j))) lastOdd = j;
      else shape(j).parent_shape = lastOdd;
    }
  } else {
    int32_t lastEven = -1;
    for (int32_t j = 0; j < n; ++j) {
      if (!IsOdd(shape(j))) lastEven = j;
      else shape(j).parent_shape = lastEven;
    }
    for (int32_t j = 0; j < n; ++j) {
      if (IsOdd(shape(j))) continue;
      for (int32_t k = 0; k < n; ++k) {
        // A shape's own holes lie inside it and cannot enclose it.
        if (!IsOdd(shape(k)) || shape(k).parent_shape == j) continue;
        if (ShapeLoopInside(shape(j), shape(k), out)) link(k, j);
      }
    }
    for (int32_t j = 0; j < n; ++j) {
      trShape& s = shape(j);
      if (IsOdd(s)) continue;
      s.parent_shape = -1;
      for (const trTransition& t : s.parents) {
        const int32_t outer = shape(t.shape).parent_shape;
        // The nearest hole is the one whose outer loop has one enclosing hole fewer. For outer 0,
        // hole 1, outer 2, hole 3 and outer 4, each inside the one before, shape 4 has parents 1
        // and 3. Outer 0 has no parents and outer 2 has one, so hole 3 is chosen.
        if (outer >= 0 && outer < total && shape(outer).parents.size() + 1 == s.parents.size()) {
          s.parent_shape = t.shape;
          break;
        }
      }
    }
    for (int32_t j = 0; j < n; ++j) {
      DropTransitions(shape(j));
      shape(j).origins.clear();
    }
    // A hole's parent comes earlier in the list, so its origins are already in place for the link
    // to pass on. Hole 1 of outer 0 ends with origins 1 and 0.
    for (int32_t j = 0; j < n; ++j) {
      shape(j).origins.push_back(j);
      if (IsOdd(shape(j)) && shape(j).parent_shape >= 0) link(shape(j).parent_shape, j);
    }
  }
  for (trShapePtr& s : list) {
    s->done = 1;
    s->chosen_parent = -1;
  }
  regions.swap(list);
  if (boundary_index) *boundary_index = int16_t(with_boundary ? n : -1);
}

void CPathRgn::BuildRegionSet(trShapeList& regions, CPath& out) { BuildRegionSet(regions, out, false, nullptr); }

bool CPathRgn::HasNonCircleShape() {
  CPath* p = path();
  const double tol = xAccuracy;
  for (const CPathShape& s : shapes_) {
    // A circle loop must be exactly two elements, each a full circle, with one direction and equal
    // radii within the tolerance. One element alone, or one that cannot be read, counts as not a
    // circle.
    if (s.last - s.first != 1) return true;
    CFeature a, b;
    if (!p->get(s.first, a) || !p->get(s.last, b)) return true;
    if (a.type != kFeatCircle || b.type != kFeatCircle || !a.is_closed() || !b.is_closed()) return true;
    const FeatCircle& ca = a.u.std_feat.feat_type.acircle;
    const FeatCircle& cb = b.u.std_feat.feat_type.acircle;
    if (ca.direction != cb.direction || std::fabs(ca.radius - cb.radius) > tol) return true;
  }
  return false;
}

void CPathRgn::ShrinkAndMark(CPathRgn& source) {
  // The shift is just over the tolerance: 0.010001 for xAccuracy 0.01.
  source.offset_to(*this, -(1.0001 * xAccuracy), 0, nullptr);
  if (!has_path()) return;
  CPathReader r(path(), 0, path()->count() - 1);
  MarkReaderFeatures(r);
}

// ---- Shapes to a region ----

void ShapesToRegion(CPathRgn& region, int32_t first, int32_t last, trShapeList& shapes, CPath& path,
                    int32_t parity_flag, int32_t keep_target) {
  region.reset(region.direction(), region.z());
  first = std::max(first, 0);
  last = std::min(last, int32_t(shapes.size()) - 1);
  auto shape = [&](int32_t i) -> trShape& { return *shapes[size_t(i)]; };
  for (int32_t i = first; i <= last; ++i) {
    trShape& s = shape(i);
    s.done = 0;
    // This reads the old parents, so it must come before DropTransitions. A shape marked done here
    // gets no links below and stays out of the region.
    if (parity_flag && s.nesting_parity == 0 && s.parents.size() == 1 && s.parents[0].shape == keep_target)
      s.done = 1;
    if (s.nesting_parity == 2) s.nesting_parity = 0;
    DropTransitions(s);
  }
  for (int32_t q = first; q <= last; ++q) {
    for (int32_t r = q + 1; r <= last; ++r) {
      trShape& sq = shape(q);
      trShape& sr = shape(r);
      // Only loops of unlike parity are linked, since an outer loop and its hole always differ in
      // it.
      if (sq.done || sr.done || IsOdd(sq) == IsOdd(sr)) continue;
      if (!BoxesOverlapXY(sq.cached_box(path), sr.cached_box(path))) continue;
      if (ShapeLoopInside(sq, sr, path)) AddTransitionPair(shapes, r, q);
      else if (ShapeLoopInside(sr, sq, path)) AddTransitionPair(shapes, q, r);
    }
  }
  for (int32_t i = first; i <= last; ++i) {
    trShape& s = shape(i);
    if (s.done || s.parents.empty()) continue;
    // One parent stays, the one with the most parents of its own at this moment. With loops 0 to 2
    // nested and loop 3 inside them, shape 3 has parents 0 and 2; 2 has a parent and 0 has none,
    // so 2 is kept.
    size_t best = 0;
    for (size_t k = 1; k < s.parents.size(); ++k)
      if (shape(s.parents[k].shape).parents.size() > shape(s.parents[best].shape).parents.size()) best = k;
    const int32_t keep = s.parents[best].shape;
    s.chosen_parent = int32_t(best);
    // The others are collected first because RemoveTransitionPair shrinks the list being walked.
    std::vector<int32_t> others;
    for (const trTransition& t : s.parents)
      if (t.shape != keep) others.push_back(t.shape);
    for (int32_t o : others) RemoveTransitionPair(shapes, o, i);
  }
  const int32_t wanted = parity_flag ? 1 : 0;
  auto addLoop = [&](trShape& s, bool outer) {
    s.done = 1;
    if (!s.has_features()) return;
    CPathReader rd(&path, s.first, s.last);
    region.add_shape(rd, true, outer);
  };
  for (int32_t i = first; i <= last; ++i) {
    trShape& s = shape(i);
    if (s.done || s.nesting_parity != wanted) continue;
    // Holes are written straight after their outer loop, the order by which BuildRegionSet assigns
    // them again.
    addLoop(s, true);
    for (const trTransition& t : s.children)
      if (t.shape >= 0 && t.shape < int32_t(shapes.size())) addLoop(shape(t.shape), false);
  }
}

void AllShapesToRegion(CPathRgn& region, trShapeList& shapes, CPath& path) {
  ShapesToRegion(region, 0, int32_t(shapes.size()) - 1, shapes, path, 0, -1);
}

// ---- Booleans that keep plain walls ----

bool CPathRgn::has_wall_class(int32_t wall_class) {
  for (int32_t i = 0; i < shape_count(); ++i) {
    CPathShapeReader r(*this, i);
    if (WallClassOfPlainFraction(MeasureWallFractions(r).plain) == wall_class) return true;
  }
  return false;
}

void CPathRgn::outside_plain_walls(CPathRgn& out) {
  CPathRgn walls(direction_, z_);
  for (int32_t i = 0; i < shape_count(); ++i) {
    const CPathShape s = shapes_[size_t(i)];
    CPathShapeReader measure(*this, i);
    // Holes that are not wholly plain are left out, which fills them in; outer loops go in
    // whatever their class.
    if (!s.outer && WallClassOfPlainFraction(MeasureWallFractions(measure).plain) != 2) continue;
    CPathShapeReader r(*this, i);
    walls.add_shape(r, s.closed != 0, s.outer != 0);
  }
  out.reset(direction_, z_);
  out.ShrinkAndMark(walls);
  // As the walls were shrunk first, their inverse reaches slightly over the tolerance into them
  // and overlaps the region's edge instead of just touching it.
  out.invert(nullptr, 0);
}

namespace {

RgnBoolOptions PocketBoolOptions() {
  RgnBoolOptions o;
  o.filter = CutHitFilter;
  o.tolerance = 0.001 * xAccuracy;
  return o;
}

}  // namespace

void UnionWithPlainWalls(CPathRgn& a, CPathRgn& b, CPathRgn& out) {
  CPathRgn outside;
  a.outside_plain_walls(outside);
  RgnBoolStatus status;
  RgnBoolOptions o = PocketBoolOptions();
  o.filter = UnionHitFilter;
  RgnUnion(status, b, outside, out, o);
}

// The result tells whether out can stand as it is: false means that the last cut crossed loops of
// a.
bool IntersectRegionsKeepingWalls(CPathRgn& a, CPathRgn& b, CPathRgn& out) {
  RgnBoolStatus s;
  RgnIntersect(s, b, a, out, PocketBoolOptions());
  // Without crossings, or when a already has mixed loops, there is no plain wall to rescue and the
  // first result is final.
  if (!s.crossed || a.has_wall_class(3)) {
    if (s.error == 0) return true;
    // The boolean failed: a stays as it is.
    out.release_path();
    out.shapes().clear();
    out.reset(a.direction(), a.z());
    for (int32_t i = 0; i < a.shape_count(); ++i) out.append_shape(a, i, false);
    return true;
  }
  // A second cut is needed only if a had a wholly plain loop and the first cut left a mixed one.
  if (!a.has_wall_class(2) || !out.has_wall_class(3)) return false;
  CPathRgn t;
  // Adding everything outside the plain walls of a to b lets the new cut pass over those walls
  // rather than through them.
  UnionWithPlainWalls(a, b, t);
  RgnBoolStatus u;
  RgnIntersect(u, t, a, out, PocketBoolOptions());
  return !u.crossed;
}
