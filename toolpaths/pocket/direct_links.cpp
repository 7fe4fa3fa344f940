/*
 * Finds short straight links between a pocket feature and the first offset ring, and trims links
 * where stock circles or walls cut them. FindShapeDirectLink tries a shape's features in order and
 * hands its context on as an untyped pointer, the form in which FindDirectLink takes one.
 * FindDirectLink traces a feature back towards the boundary, asks ClipLinkAtStockCircles whether
 * anything of it remains, and tests candidate segments against the caller's shape. ClipLinkAtWalls
 * works on a given link, which it shortens or clears.
 */
#include "toolpaths/pocket/direct_links.h"

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/region_visits.h"
#include "toolpaths/pocket/shape_starts.h"

namespace {

CFeature Read(trPockShapes& set, int32_t i) {
  CFeature f;
  set.path.get(i, f);
  return f;
}

CFeature Segment(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A point on the rim, or up to xAccuracy outside it, counts as inside.
bool InsideCircle(const TPt3d& p, const TPt3d& c, double r) { return std::hypot(p.x - c.x, p.y - c.y) <= r + xAccuracy; }

// A wall crossing is passed over on a mixed region when the feature it meets runs on material.
bool IgnoredOnMixedRegion(trPockShapes& set, int32_t region, int32_t level, const CFeature& hit_feature) {
  if (set.shape(region).wall_class != 3) return false;
  CFeature tested = hit_feature;
  // Above level 0 the feature that was hit is an offset, so the marks are read from its source,
  // whose region must be mixed as well.
  if (level > 0) {
    const int32_t src = hit_feature.u.std_feat.ref.slot;
    const int32_t holder = RegionOfFeature(src, set.shapes);
    if (!set.valid_shape(holder) || set.shape(holder).wall_class != 3) return false;
    set.path.get(src, tested);
  }
  // Bit 1 or bit 8 of the nibble is enough: 9 has both, 4 has neither. A negative nibble is not
  // tested for bits.
  const int n0 = tested.nibble(0);
  return (n0 >= 0 && (n0 & 1 || n0 & 8)) || FeatureIsMarked(tested, true);
}

}  // namespace

bool ClipLinkAtStockCircles(CFeature& link, int32_t a, int32_t c, const PocketLinkContext& context, trPockShapes& set) {
  if (!set.valid_shape(c) || set.shape(c).wall_class != 3 || !context.stock_edges || context.stock_edges->count() == 0)
    return true;
  trPockShapes& ps = context.set ? *context.set : set;
  // P is trimmed circle after circle, and link is written only at the end. On a false return link
  // is therefore unchanged.
  CFeature P = Read(ps, a);
  CPath& edges = *context.stock_edges;
  for (int32_t k = 0; k < edges.count(); ++k) {
    CFeature circle;
    if (!edges.get(k, circle) || circle.type != kFeatCircle || circle.u.std_feat.ref.slot != c) continue;
    const TPt3d centre = FeatureCentre(circle);
    const double r = circle.u.std_feat.feat_type.acircle.radius;
    std::vector<FeatHit> hits;
    P.intersections(circle, xAccuracy, hits);
    bool found = false;
    TPt3d at;
    for (const FeatHit& h : hits)
      if (h.t1 >= -1e-9 && h.t1 <= 1 + 1e-9) {
        at = P.point_at(h.t1);
        found = true;
        break;
      }
    // Without a hit, P lies wholly inside the circle, which leaves no link, or wholly outside,
    // which changes nothing. For P from 0 to 10 and radius 3, a centre at 0 leaves 3 to 10, and a
    // centre at 10 leaves 0 to 7.
    const bool start_in = InsideCircle(P.start(), centre, r);
    if (!found) {
      if (start_in) return false;
      continue;
    }
    if (start_in) P.set_start(at);
    if (InsideCircle(P.end(), centre, r)) P.set_end(at);
    if (std::fabs(P.start().x - P.end().x) <= xAccuracy && std::fabs(P.start().y - P.end().y) <= xAccuracy)
      return false;
  }
  TPt3d s, e;
  NearestPointOnFeature(P, link, P.start(), s);
  NearestPointOnFeature(P, link, P.end(), e);
  link.set_start(s);
  link.set_end(e);
  return true;
}

bool FindDirectLink(int32_t a, int32_t b, int32_t c, int32_t d, trPockShapes& set, const void* context, TPt3d& first,
                    TPt3d& second) {
  if (const auto& seam = PocketLinkSeams::Get().findDirectLink) return seam(a, b, c, d, set, context, first, second);
  const auto* ctx = static_cast<const PocketLinkContext*>(context);
  if (!ctx || !ctx->set || !set.valid_shape(c)) return false;
  // The trace below overwrites c, but the crossing test needs the shape the caller asked about.
  const int32_t caller_shape = c;
  const CFeature J = Read(set, a);
  CFeature I = Read(set, b);
  for (int32_t level = d, guard = 0; level > 0 && guard <= int32_t(set.levels.size()); ++guard) {
    b = SourceOfFeature(set.path, b);
    c = RegionOfFeature(b, set.shapes);
    if (!set.valid_shape(c)) return false;
    level = LevelOfShape(c, set.levels);
  }
  if (set.has_boundary_index(c) && SplitSourceHasFeature(set, c, Read(set, b))) return false;
  CFeature clipped = I;
  if (!ClipLinkAtStockCircles(clipped, b, c, *ctx, set)) return false;
  trPockShapes& links = *ctx->set;
  if (links.levels.size() < 2) return false;

  // The pass of the first ring that follows the same boundary feature.
  CFeature G;
  bool have = false;
  const trLevShapes ring = links.levels[1];
  for (int32_t r = ring.first; r <= ring.last && !have; ++r) {
    // Only a plain-walled ring that has c as a parent qualifies, and in it the first motion
    // feature with source b that is not a generated corner.
    if (!links.valid_shape(r) || links.shape(r).wall_class != 2 || ParentTransitionTo(r, links.shapes, c) < 0)
      continue;
    const trShape& R = links.shape(r);
    for (int32_t f = R.first; f <= R.last && !have; ++f) {
      CFeature g = Read(links, f);
      if (IsMoveElemKind(g.type) && g.u.std_feat.ref.slot == b && g.u.std_feat.generated == 0) {
        G = g;
        have = true;
      }
    }
  }
  if (!have) return false;

  CPockShapeReader shape(set, caller_shape);
  auto accept = [&](const TPt3d& p, const TPt3d& q) {
    if (CrossesLoop(Segment(p, q), shape)) return false;
    first = p;
    second = q;
    return true;
  };
  TPt3d p, q, x;
  for (const TPt3d& from : {J.start(), J.end()}) {
    NearestPointOnFeature(J, I, from, p);
    NearestPointOnFeature(I, G, p, q);
    if (accept(p, q)) return true;
  }
  for (const TPt3d& to : {G.start(), G.end()}) {
    NearestPointOnFeature(G, I, to, p);
    NearestPointOnFeature(I, J, p, x);
    if (accept(p, to)) return true;
  }
  for (const TPt3d& from : {I.start(), I.end()}) {
    NearestPointOnFeature(I, G, from, q);
    NearestPointOnFeature(I, J, from, x);
    if (accept(from, q)) return true;
  }
  return false;
}

// Returns -1 for plain-walled shapes, for islands unless allowed, and when no feature gives a
// link; first and second are then left as they were.
int32_t FindShapeDirectLink(int32_t c, int32_t level, trPockShapes& set, TPt3d& first, TPt3d& second,
                            const PocketLinkContext& context, bool islands_allowed) {
  if (!set.valid_shape(c) || !set.shape(c).has_features()) return -1;
  const trShape& s = set.shape(c);
  if (s.wall_class == 2 || (s.nesting_parity == 1 && !islands_allowed)) return -1;
  for (int32_t f = s.first; f <= s.last; ++f) {
    TPt3d link[2];
    const int32_t found = FindLinkAlongSources(f, c, level, set, &context, link, islands_allowed);
    if (found >= 0) {
      first = link[0];
      second = link[1];
      return found;
    }
  }
  return -1;
}

// From_end keeps the piece after the last crossing, otherwise the piece before the first is kept.
// For a link from 0 to 10 crossed at 3 and 6 that is 6 to 10 or 0 to 3. The result tells whether a
// wall was met, even if the link did not change.
bool ClipLinkAtWalls(int32_t v, bool from_end, CFeature& link, trPockShapes& set) {
  if (link.type == kFeatNothing || set.levels.size() < 2) return false;
  const int32_t last_region = set.levels[1].last;
  bool found = false;
  double best = 0;
  TPt3d point;
  int32_t best_region = -1;
  for (int32_t r = 0; r <= last_region; ++r) {
    if (!set.valid_shape(r) || set.shape(r).wall_class == 1 || !set.shape(r).has_features()) continue;
    const int32_t level = LevelOfShape(r, set.levels);
    FeaturePair pair;
    pair.probe = link;
    CPockShapeReader loop(set, r);
    loop.collect_intersections(pair);
    for (const LoopHit& h : pair.hits) {
      if (IgnoredOnMixedRegion(set, r, level, Read(set, h.index))) continue;
      // The point where the link joins feature v is no crossing: v's end with from_end, else its
      // start.
      if (h.index == v && h.place == (from_end ? kLocAtEnd : kLocAtStart)) continue;
      const double t = link.param(h.pt());
      if (!found || (from_end ? t > best : t < best)) {
        found = true;
        best = t;
        point = h.pt();
        best_region = r;
      }
    }
  }
  if (!found) return false;
  // A deciding crossing with a level 0 region clears the link entirely; only walls of level 1
  // shorten it.
  if (LevelOfShape(best_region, set.levels) != 0) {
    if (from_end) {
      // A crossing at the very end that is kept would shrink the link to a point, so the link is
      // left whole.
      if (!(std::fabs(link.end().x - point.x) <= xAccuracy && std::fabs(link.end().y - point.y) <= xAccuracy))
        link.set_start(point);
    } else {
      if (!(std::fabs(link.start().x - point.x) <= xAccuracy && std::fabs(link.start().y - point.y) <= xAccuracy))
        link.set_end(point);
    }
  } else {
    link.clear();
  }
  return true;
}
