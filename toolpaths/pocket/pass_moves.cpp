/*
 * Writes the moves that take the tool into and out of a pass, and the links between passes, into a
 * pocket buffer. Entry and exit both ask for lead features at the pass's end feature, or make a
 * plain stock-width line on marked features of wall class 3. The entry additionally links from the
 * buffer's last point to wherever its outermost move begins, so it has to be called while that
 * point is still where the tool stands. Control codes are interleaved with the features, which
 * makes the order of the buffer calls significant. A separate ray search finds an entry point
 * beside a region's start.
 */
#include "toolpaths/pocket/pass_moves.h"

#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/lead_moves.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/reader_positions.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/link_routing.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_walk.h"

namespace {

bool Empty(const CFeature& f) { return f.type == kFeatNothing; }

// Compares per axis and ignores z. Points 0.9 t apart in both x and y pass, though their distance
// is about 1.27 t.
bool Near(const TPt3d& a, const TPt3d& b, double t) { return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t; }

bool Same3(const TPt3d& a, const TPt3d& b, double t) { return Near(a, b, t) && std::fabs(a.z - b.z) <= t; }

void WriteCode(CPocketBuffer& buffer, int32_t code) {
  CFeature f;
  buffer.add(MakeControlCodeFeature(code, f));
}

// The normal of the cutting side at p of f.
bool SideNormal(const CFeature& f, const TPt3d& p, int32_t side, TPt3d& n) {
  TPt3d t;
  if (!f.tangent_at_point(p, t)) return false;
  // With tangent (1, 0) a nonzero side gives (0, 1), left of travel, and side 0 gives (0, -1).
  n = side ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
  return true;
}

// The entry feed pair, made only for a record whose first limit pair ascends.
std::shared_ptr<MarkMoves> EntryFeedPair(CPocketBuffer& buffer, const trOpInfo& info) {
  // Null when the limit pair does not ascend. Callers hold the result in a local so that it lives
  // as long as the moves it brackets.
  if (!info.IsLimitPairAscending()) return nullptr;
  return std::make_shared<MarkMoves>(buffer, StartEntryCT, EndEntryCT);
}

// The point of the trimmer shape nearest to p.
bool NearestOnShape(trPockShapes& shapes, int32_t shape, const TPt3d& p, TPt3d& out) {
  if (!shapes.valid_shape(shape) || !shapes.shape(shape).has_features()) return false;
  CPockShapeReader reader(shapes, shape);
  int32_t index = -1;
  double t = 0;
  // The reader's nearest position is a feature index plus a parameter on that feature; both are
  // needed to get the point.
  if (!NearestReaderPos(reader, p, index, t)) return false;
  CFeature f;
  if (!shapes.path.get(index, f)) return false;
  out = f.point_at(t);
  return true;
}

// The stock lead of a pass that starts on a stock break: from the outer trimmer shape to s.
bool StockLead(const trHitInfo& hit, const TPt3d& s, CFeature& lead) {
  auto* g2 = dynamic_cast<G2StockTrimmer*>(hit.trimmer.get());
  if (!g2 || hit.c == -1) return false;
  TPt3d on_inner;
  if (!NearestOnShape(g2->inner.shapes, hit.a, s, on_inner)) return false;
  trPockShapes& outer = g2->outer.shapes;
  if (!outer.valid_shape(hit.c)) return false;
  CPockShapeReader loop(outer, hit.c);
  int direction = 1;
  loop.find_direction(direction);
  bool on = false;
  const bool outside = PointOutsideLoop(s, loop, on);
  // With direction 1 the point must lie inside the outer loop, with any other direction outside
  // it. A point on the loop gets no lead.
  if (on || (direction == 1 ? outside : !outside)) return false;
  TPt3d from;
  if (!NearestOnShape(outer, hit.c, s, from)) return false;
  lead = LineFeature(from, s);
  return true;
}

void RetractLink(CPocketBuffer& buffer, const TPt3d& from, const TPt3d& to) {
  // The link is written straight into the path beneath the buffer, so the buffer is synced first
  // to keep it behind the moves added earlier.
  buffer.sync();
  AddTraverseLink(kTraverseRetract, *buffer.path(), from, to, false);
}

// The lead features of one side (mode) at a feature of shape; every slot cleared when no lead
// could be built.
void BuildShapeLeads(int32_t feature, const TPt3d& point, trPockShapes& set, trShape& shape, int32_t side,
                     const trOpInfo& info, int32_t mode, CFeature* leads) {
  LeadMoveContext context;
  context.shapes = &set;
  context.set = &set;
  context.shape = &shape;
  bool clear = false, built = false;
  BuildLeadMoves(feature, point, set, side, info, mode, context, clear, built, leads);
  if (!built)
    for (int k = 0; k < 6; ++k) leads[k].clear();
}

}  // namespace

void AddLinkLine(const TPt3d& from, const TPt3d& to, CPocketBuffer& buffer) {
  CFeature f;
  buffer.add(MakeLinkLineFeature(from, to, f));
}

void AddLinkToPoint(const TPt3d& to, CPocketBuffer& buffer) {
  TPt3d last;
  if (!buffer.last_point(&last)) return;
  // This limit is far tighter than the xAccuracy used to snap leads, so small gaps still get a
  // line. As z is ignored, points that differ only in height get none.
  if (Near(last, to, 0.0002 * xAccuracy)) return;
  AddLinkLine(last, to, buffer);
}

void AddRoutedLinkToPoint(const TPt3d& to, trPockShapes& set, CPocketBuffer& buffer) {
  TPt3d last;
  if (!buffer.last_point(&last)) return;
  if (Near(last, to, 0.0002 * xAccuracy)) return;
  CFeature line;
  MakeLinkLineFeature(last, to, line);
  RouteLinkLine(set, line, buffer);
  buffer.add(line);
}

// Works backwards from the pass: first the leads at start, then an optional stock lead T ending
// where they begin, then the link from the tool's position to the outermost of these. Only after
// the link are the entry features written.
void AddPassEntry(int32_t i, int32_t first, const TPt3d& start, trPockShapes& set, CPocketBuffer& buffer,
                  const trOpInfo& info, int32_t side, bool direct, bool entry_codes, bool routed) {
  if (!set.valid_shape(i)) return;
  const double tol = xAccuracy;
  trShape& shape = set.shape(i);
  int32_t fi = first;
  CFeature F;
  set.path.get(fi, F);
  // A piece beginning with a feature too short to give a direction takes its leads from the next
  // one, wrapping from last to first. The stock hits stay keyed by the original first.
  if (shape.piece && F.length() < tol) {
    fi = fi >= shape.last ? shape.first : fi + 1;
    set.path.get(fi, F);
  }

  CFeature leads[6];
  // Even slots hold the entry leads; AddPassExit reads the odd ones.
  CFeature& L = leads[0];
  CFeature& S2 = leads[2];
  CFeature& S3 = leads[4];
  if (shape.wall_class == 3 && FeatureIsMarked(F, true)) {
    TPt3d n;
    const double w = info.GetStockA();
    if (F.type != kFeatLine && SideNormal(F, start, side, n) && w > tol) {
      // For an arc starting at (10, 0) with tangent (1, 0), a nonzero side and w = 2, the lead
      // runs from (10, 2) to (10, 0).
      L = LineFeature({start.x + w * n.x, start.y + w * n.y, start.z}, start);
      // A transition on the same feature cancels this lead.
      for (const trTransition& t : shape.children)
        if (t.feature == fi) L.clear();
    }
  } else {
    BuildShapeLeads(fi, start, set, shape, side, info, kLeadEntry, leads);
  }
  // The entry features in the order the tool runs them: from the outermost (the extension,
  // then the lead line) to the lead that meets the pass.
  CFeature* const travel[3] = {&S2, &S3, &L};
  auto first_lead = [&]() -> CFeature* {
    for (CFeature* f : travel)
      if (!Empty(*f)) return f;
    return nullptr;
  };

  CFeature T;
  // A stock hit is recorded for a feature, so it applies only when the pass begins at that
  // feature's own start and not part way along it.
  if (Near(F.start(), start, tol)) {
    const auto hit = shape.stock_hits.find(first);
    if (hit != shape.stock_hits.end()) {
      const TPt3d s = first_lead() ? first_lead()->start() : start;
      StockLead(hit->second, s, T);
    }
  }
  // The link's target: the start of T if there is one, else of the outermost lead, else of the
  // pass.
  TPt3d d = first_lead() ? first_lead()->start() : start;
  if (!Empty(T)) d = T.start();

  TPt3d P;
  if (buffer.last_point(&P)) {
    if (Near(P, d, tol)) {
      if (CFeature* f = first_lead()) {
        f->set_start(P);
        if (f->type == kFeatCircle) {
          // Moving an arc's start leaves its centre wrong for the new ends, so it is recalculated;
          // a negative result keeps the old centre.
          trCircleGeo arc = FeatureCircleGeo(*f);
          if (ArcRecalcCenter(arc) >= 0) SetFeatureCentre(*f, arc.centre);
        }
      }
    } else {
      auto direct_link = [&] {
        // This feed pair belongs to the lambda and is gone before the one for the entry features
        // is made further down.
        std::shared_ptr<MarkMoves> feed = entry_codes ? EntryFeedPair(buffer, info) : nullptr;
        if (routed) {
          CFeature line;
          MakeLinkLineFeature(P, d, line);
          // The line itself is not added here; AddLinkToPoint then closes whatever distance
          // remains between the buffer's last point and d.
          RouteLinkLine(set, line, buffer);
        }
        if (Empty(L) && Empty(S2)) WriteCode(buffer, CRCOnCT);
        AddLinkToPoint(d, buffer);
      };
      // The order of the cases matters. A direct request wins over everything, a shape without
      // stock hits retracts, and modes other than 1 and 3 go straight only for a drill-special
      // record. Modes 1 and 3 link across the break, provided the hit for this first feature
      // carries a feature; otherwise they retract too.
      const int32_t mode = info.get(OpInfoPocket::kOffsetTrimMode);
      if (direct) {
        direct_link();
      } else if (shape.stock_hits.empty()) {
        RetractLink(buffer, P, d);
      } else if (mode != 1 && mode != 3) {
        if (IsOpInfoDrillSpecial(info))
          direct_link();
        else
          RetractLink(buffer, P, d);
      } else {
        const auto hit = shape.stock_hits.find(first);
        if (hit == shape.stock_hits.end() || Empty(hit->second.feature)) {
          RetractLink(buffer, P, d);
        } else {
          buffer.sync();
          AddTrimBreakLink(*buffer.path(), IsOpInfoDrillSpecial(info) ? kTraverseFeed : kTraverseRetract,
                           info.get(OpInfoPocket::kTraverseOption), P, d, hit->second);
        }
      }
    }
  }

  // With nothing to travel, only the compensation code is written, without entry marks.
  if (Empty(T) && Empty(L) && Empty(S2) && Empty(S3)) {
    WriteCode(buffer, CRCOnCT);
    return;
  }
  std::shared_ptr<MarkMoves> feed = entry_codes ? EntryFeedPair(buffer, info) : nullptr;
  WriteCode(buffer, StartEntryMark);
  const double same = 0.0002 * tol;
  if (buffer.has_pending() && first_lead()) {
    const CFeature& pending = buffer.pending();
    // A held move of zero length marks just a point. If the first lead starts elsewhere, z
    // included, this line joins the two.
    if (Same3(pending.start(), pending.end(), same) && !Same3(first_lead()->start(), pending.end(), same))
      buffer.add(LineFeature(pending.end(), first_lead()->start()));
  }
  // The stock lead goes in ahead of the compensation code, the pass's own leads after it.
  if (!Empty(T)) buffer.add(T);
  WriteCode(buffer, CRCOnCT);
  for (CFeature* f : travel)
    if (!Empty(*f)) buffer.add(*f);
  WriteCode(buffer, EndEntryMark);
}

void AddPassExit(int32_t i, int32_t last, trPockShapes& set, CPocketBuffer& buffer, const trOpInfo& info,
                 int32_t side) {
  if (!set.valid_shape(i)) return;
  const double tol = xAccuracy;
  trShape& shape = set.shape(i);
  CFeature F;
  set.path.get(last, F);
  CFeature leads[6];
  CFeature& X1 = leads[1];
  CFeature& X2 = leads[3];
  CFeature& X3 = leads[5];
  TPt3d P = F.end();
  // The exit starts from the buffer's last point, so it joins the moves as written even where they
  // do not stop at F's stored end.
  const bool has_point = buffer.last_point(&P);
  if (shape.wall_class == 3 && FeatureIsMarked(F, true)) {
    TPt3d n;
    const double w = info.GetStockA();
    if (has_point && SideNormal(F, P, side, n) && w > tol)
      X3 = LineFeature(P, {P.x + w * n.x, P.y + w * n.y, P.z});
  } else {
    BuildShapeLeads(last, P, set, shape, side, info, kLeadExit, leads);
  }
  if (Empty(X1) && Empty(X2) && Empty(X3)) {
    WriteCode(buffer, CRCOffCT);
    return;
  }
  // Lives to the end of the function, so the closing mark follows the last exit feature.
  MarkMoves marks(buffer, StartExitMark, EndExitMark);
  // In the order the tool runs them: the lead from the pass, the lead line, the extension.
  if (!Empty(X1)) buffer.add(X1);
  // With both X2 and X3 present the order is X1, X3, code, X2, leaving only the last move behind
  // the code. With either missing it is X1, code, then the one that exists.
  const bool early = Empty(X2) || Empty(X3);
  if (early) WriteCode(buffer, CRCOffCT);
  if (!Empty(X3)) buffer.add(X3);
  if (!early) WriteCode(buffer, CRCOffCT);
  if (!Empty(X2)) buffer.add(X2);
}

TPt3d GetRegionEntryPoint(int32_t i, int32_t level, trPockShapes& set, int32_t side) {
  const TPt3d S = ChosenParentPoint(set.shapes, i);
  if (!set.valid_shape(i) || !set.shape(i).has_features()) return S;
  const trShape& shape = set.shape(i);
  const int32_t h = ChosenParentFeature(set.shapes, i);
  // A parent transition on a feature outside this shape gives no usable tangent, so the plain
  // point is returned.
  if (h < shape.first || h > shape.last) return S;
  CFeature f;
  set.path.get(h, f);
  TPt3d t{0, 0, 0};
  if (!f.tangent_at_point(S, t)) return S;
  const int where = IsStraightKind(f) ? LocateOnSegment(trLineGeo{f.start(), f.end()}, S) : kLocInside;
  const bool at_start = where == kLocAtStart || (!IsStraightKind(f) && Near(S, f.start(), xAccuracy));
  const bool at_end = where == kLocAtEnd || (!IsStraightKind(f) && Near(S, f.end(), xAccuracy));
  if (at_start || at_end) {
    // At a corner the neighbouring feature's tangent is added, wrapping round the loop, so the ray
    // leaves between both sides. Tangents (1, 0) and (0, 1) sum to (1, 1), whose left normal
    // points along (-1, 1).
    const int32_t k = at_start ? (h == shape.first ? shape.last : h - 1) : (h == shape.last ? shape.first : h + 1);
    CFeature g;
    set.path.get(k, g);
    TPt3d u;
    if (g.tangent_at_point(S, u)) t = {t.x + u.x, t.y + u.y, t.z + u.z};
  }
  // Opposite tangents such as (1, 0) and (-1, 0) cancel and leave no direction to search in.
  if (std::fabs(t.x) <= 0.00005 && std::fabs(t.y) <= 0.00005) return S;  // a cusp
  const double len = std::hypot(t.x, t.y);
  TPt3d dir = len <= 1e-15 ? TPt3d{999999.9, 0, 0} : TPt3d{-t.y / len * 999999.9, t.x / len * 999999.9, 0};
  if (side != 1) dir = {-dir.x, -dir.y, 0};
  CFeature ray = LineFeature(S, {S.x + dir.x, S.y + dir.y, S.z});
  TPt3d candidate = S;
  const int32_t group = GetRegionGroup(i, set.shapes);
  if (level >= 0 && size_t(level) < set.levels.size()) {
    const trLevShapes range = set.levels[size_t(level)];
    for (int32_t r = range.first; r <= range.last; ++r) {
      if (!set.valid_shape(r)) continue;
      const trShape& x = set.shape(r);
      // Apart from the region itself, only regions of its group with nesting_parity 1 can block
      // the ray.
      if (r != i && !(x.nesting_parity == 1 && GetRegionGroup(r, set.shapes) == group)) continue;
      FeaturePair pair;
      pair.probe = ray;
      CPockShapeReader loop(set, r);
      loop.collect_intersections(pair);
      for (const LoopHit& hit : pair.hits) {
        if (r == i && hit.probe_place == kLocAtStart) continue;  // the start itself
        // Shortening the ray lets later regions answer only with nearer hits. From (0, 0) a hit at
        // (0, 10) gives (0, 5); an island then met at (0, 4) lowers it to (0, 2).
        ray.set_end(hit.pt());
        candidate = {(S.x + hit.point[0]) / 2, (S.y + hit.point[1]) / 2, S.z};
        break;
      }
    }
  }
  return Near(candidate, S, xAccuracy) ? S : candidate;
}
