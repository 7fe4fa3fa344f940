/*
 * Answers plan-view questions about features and loops by building a probe, intersecting it and
 * reading the hits. Collect is the shared route into the loop collector; the crossing tests built
 * on it differ in the overlap flags they pass and in the hits they ignore, since a probe that
 * starts on a loop meets it there. NormalLinkToRegion chains these steps: it casts a ray, rejects
 * it on its own region or on a nearer neighbour, and trims it to the hit. No state is kept between
 * calls.
 */
#include "toolpaths/pocket/pocket_geometry.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/offsets/corner_kind.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_methods.h"

namespace {

constexpr double kProbeLength = 999999.9;

double SamePointTol() { return 0.0002 * xAccuracy; }

bool Within(const TPt3d& a, const TPt3d& b, double e, bool z) {
  return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && (!z || std::fabs(a.z - b.z) <= e);
}

bool IsStraight(int32_t type) { return type == kFeatLine || type == kFeatRapid; }

// On F within the same-point tolerance: inside or at an end.
bool OnFeature(const CFeature& F, const TPt3d& p, bool on_circle_known) {
  const int where = LocateOnFeatureTol(F, p, SamePointTol(), on_circle_known);
  return where == kLocInside || where == kLocAtStart || where == kLocAtEnd;
}

double PlanDist2(const TPt3d& a, const TPt3d& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

void Collect(const CFeature& F, CLoopReader& loop, uint8_t a, uint8_t b, FeaturePair& pair) {
  pair.probe = F;
  pair.record_overlap_start = a;
  pair.record_overlap_end = b;
  pair.clear_carried();
  loop.collect_intersections(pair);
}

}  // namespace

TPt3d NearerEnd(const CFeature& F, const TPt3d& P) {
  const TPt3d s = F.start(), e = F.end();
  return PlanDist2(s, P) <= PlanDist2(e, P) ? s : e;
}

// On a straight feature Q takes P's z when the foot lies on F, but F's own z when it falls back to
// an end. A line whose ends coincide has no direction to drop a perpendicular on, so its start
// counts as a true foot.
bool NearestPointOnFeature(const CFeature& R, const CFeature& F, const TPt3d& P, TPt3d& Q) {
  const double e = SamePointTol();
  if (IsStraight(F.type)) {
    const TPt3d s = F.start(), t = F.end();
    if (Within(s, t, e, true)) {
      Q = s;
      return true;
    }
    // The foot of the perpendicular from P: the crossing with the line through P square to F.
    const trLineGeo line{s, t};
    // For F from (0,0) to (10,0) and P (3,4) the normal runs from (3,4) to (3,14) and, taken as an
    // endless line, meets F's line at (3,0). A foot can fall beyond F's ends, hence the location
    // test.
    const trLineGeo normal{P, {P.x - (t.y - s.y), P.y + (t.x - s.x), P.z}};
    SolutionBlock block;
    if (IntersectLineLine(line, normal, 0.00005, block) > 0 && block.pointCount > 0) {
      TPt3d foot = SolutionPoint(block, 0);
      foot.z = P.z;
      XAccuracyScope scope(e);
      const int where = LocateOnSegment(line, foot);
      if (where == kLocInside || where == kLocAtStart || where == kLocAtEnd) {
        Q = foot;
        return true;
      }
    }
    Q = NearerEnd(F, P);
    return false;
  }
  if (F.type == kFeatCircle) {
    const trCircleGeo arc = FeatureCircleGeo(F);
    if (R.type == kFeatCircle) {
      TPt3d p = P;
      ProjectToArc(p, arc, nullptr);
      if (OnFeature(F, p, true)) {
        Q = p;
        return true;
      }
      Q = NearerEnd(F, P);
      return false;
    }
    SolutionBlock block;
    const trLineGeo ray{P, arc.centre};
    const int n = IntersectLineArc(ray, arc, block) >= 0 ? block.pointCount : 0;
    TPt3d sol[2];
    bool on[2] = {false, false};
    for (int k = 0; k < n && k < 2; ++k) {
      sol[k] = SolutionPoint(block, k);
      on[k] = OnFeature(F, sol[k], true);
    }
    if (n == 1 && on[0]) {
      Q = sol[0];
      return true;
    }
    // The line through the centre can meet the arc on both sides. When both points lie on F the
    // one nearer P wins; otherwise the one on F is taken, even if it is the far one.
    if (n >= 2 && (on[0] || on[1])) {
      if (on[0] && on[1])
        Q = PlanDist2(sol[1], P) < PlanDist2(sol[0], P) ? sol[1] : sol[0];
      else
        Q = on[0] ? sol[0] : sol[1];
      return true;
    }
    Q = NearerEnd(F, P);
    return false;
  }
  Q = NearerEnd(F, P);
  return false;
}

bool ProbeRay(const CFeature& F, double u, int32_t s, CFeature& L) {
  TPt3d p, t;
  if (!F.eval(u, &p, &t)) return false;
  // Reversing the tangent swaps the normal's side: tangent (1,0) sends the ray to y + 999999.9,
  // and with s 1 it becomes (-1,0) and sends it to y - 999999.9.
  if (s == 1) t = {-t.x, -t.y, -t.z};
  L.clear();
  L.set_type(kFeatLine);
  L.init_attributes();
  L.set_start(p);
  L.set_end({p.x - kProbeLength * t.y, p.y + kProbeLength * t.x, p.z + kProbeLength * t.z});
  return true;
}

bool FirstCrossing(const CFeature& F, CLoopReader& loop, LoopHit& hit) {
  FeaturePair pair;
  Collect(F, loop, 1, 1, pair);
  if (pair.hits.empty()) return false;
  hit = pair.hits.front();
  return true;
}

bool CrossesLoop(const CFeature& F, CLoopReader& loop) {
  FeaturePair pair;
  Collect(F, loop, 0, 0, pair);
  if (pair.hits.size() >= 2) return true;
  // A probe cast from the loop itself meets it at its start, so a lone hit there does not count.
  return pair.hits.size() == 1 && pair.hits.front().probe_place != kLocAtStart;
}

// Returns true as soon as a meeting away from A's start or B's end turns up, so false is the
// result that lets both features stand.
bool CrossesOnlyAt(CPath& path, const CFeature& A, const CFeature& B) {
  // Tested against every feature of the path on its own, as an open chain of one.
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    CPathReader one(&path, i, i);
    FeaturePair pa;
    Collect(A, one, 1, 0, pa);
    for (const LoopHit& h : pa.hits)
      if (h.probe_place != kLocAtStart) return true;
    FeaturePair pb;
    Collect(B, one, 1, 0, pb);
    for (const LoopHit& h : pb.hits)
      if (h.probe_place != kLocAtEnd) return true;
  }
  return false;
}

// Without a seam, feature is written only on success, but L already holds the long ray when a
// later test fails, so use it only on true. The length limit is strict: a hit at exactly m is
// refused.
bool NormalLinkToRegion(const CFeature& F, double u, int32_t i, int32_t j, int32_t k, trPockShapes& set, double m,
                        int32_t s, int32_t& feature, CFeature& L) {
  if (const auto& seam = PocketLinkSeams::Get().normalLinkToRegion) return seam(F, u, i, j, k, set, m, s, feature, L);
  if (!set.valid_shape(i) || !set.valid_shape(j)) return false;
  if (!ProbeRay(F, u, s, L)) return false;
  {
    CPockShapeReader from(set, i);
    if (CrossesLoop(L, from)) return false;
  }
  LoopHit h{};
  {
    CPockShapeReader to(set, j);
    if (!FirstCrossing(L, to, h)) return false;
  }
  if (h.overlap || h.distance >= m) return false;
  if (!FollowLinkChain(h.index, j, k, set, false)) return false;
  if (k >= 0 && size_t(k) < set.levels.size()) {
    const trLevShapes level = set.levels[size_t(k)];
    for (int32_t r = level.first; r <= level.last; ++r) {
      if (!set.valid_shape(r)) continue;
      int32_t x = r;
      if (UsesFewestOffsets(set.shape(r))) {
        // A finished fewest-offsets region stands for the family it was cut with.
        while (set.shape(x).done && !set.shape(x).parents.empty()) {
          const int32_t up = set.shape(x).parents.front().shape;
          if (!set.valid_shape(up)) break;
          x = up;
          if (!set.shape(x).fewest_offsets) break;
        }
      }
      // A finished region may have climbed to i or j, which are no obstacle to their own link. Any
      // other region blocks only when its hit is strictly nearer than the one on j.
      if (x == j || x == i) continue;
      CPockShapeReader other(set, x);
      LoopHit o{};
      if (FirstCrossing(L, other, o) && o.distance < h.distance) return false;
    }
  }
  feature = h.index;
  CFeature hit;
  set.path.get(h.index, hit);
  // At a feature's end the link takes the stored end point instead of the computed crossing, so
  // the two join without a gap.
  if (h.place == kLocAtStart)
    L.set_end(hit.start());
  else if (h.place == kLocAtEnd)
    L.set_end(hit.end());
  else
    L.set_end(h.pt());
  return true;
}

// Offsets A and B as a two-element chain and maps the new corner back to a parameter on each
// original. This counts only if both features come through the copy with state 1; otherwise the
// lengths decide.
void SplitRatios(const CFeature& A, const CFeature& B, double d, double& ra, double& rb) {
  bool have = false;
  CPath pair, copy;
  if (pair.open(2, -1) && copy.open(2, -1)) {
    pair.append(A);
    pair.append(B);
    OffsetSettings settings;
    settings.distance = d;
    // The copy is taken on the inside of the corner, where the offset sides meet.
    settings.side = CornerKindAt(A, B, d);
    settings.sharpCorners = 0;
    settings.closed = 0;
    settings.defaultCornerClass = 1;
    settings.smallFactor = 0.0002;
    settings.useSourceTangents = 0;
    settings.dropNonMotion = 1;
    CPathReader reader(&pair);
    StampPathCopy(reader, copy, settings, false);
    CFeature first, second;
    if (copy.count() == 2 && copy.get(0, first) && copy.get(1, second) && first.u.std_feat.state == 1 &&
        second.u.std_feat.state == 1) {
      ra = ParamOfPoint(first.end(), A);
      rb = ParamOfPoint(second.start(), B);
      have = true;
    }
  }
  pair.close();
  copy.close();
  if (!have) {
    // The longer feature gives up a stretch as long as the shorter one. With A 10 and B 4 long, ra
    // is 1 - 4/10 = 0.6 and rb is 1, which the limit below lowers to 0.5.
    const double a = A.length(), b = B.length();
    if (a < b) {
      ra = 0;
      rb = b > 0 ? a / b : 0;
    } else {
      ra = a > 0 ? 1 - b / a : 0;
      rb = 1;
    }
  }
  // Neither feature is cut past its middle, so one that is B at one corner and A at the next
  // cannot have its two cuts cross.
  ra = std::max(ra, 0.5);
  rb = std::min(rb, 0.5);
}

// Resets the reader, so a caller in the middle of a walk loses its place.
bool FirstFeatureIsMarkedCircle(CLoopReader& reader) {
  reader.reset();
  if (reader.at_end()) return false;
  CFeature f;
  reader.current(f);
  return f.type == kFeatCircle && f.u.std_feat.generated != 0;
}

bool IsMarkedCircleFeature(const CFeature& F, CPath& path) {
  if (F.type != kFeatCircle || F.u.std_feat.corner != 1) return false;
  if (F.u.std_feat.generated) return true;
  const int32_t source = F.u.std_feat.ref.slot;
  CFeature g;
  if (source < 0 || source >= path.count() || !path.get(source, g)) return false;
  return g.type == kFeatCircle && g.u.std_feat.generated && g.u.std_feat.corner == 1;
}

bool SourceHasNibble1Of4(const CFeature& F, CPath& path) {
  const int32_t source = F.u.std_feat.ref.slot;
  CFeature g;
  if (source < 0 || source >= path.count() || !path.get(source, g)) return false;
  return IsMoveElemKind(g.type) && g.nibble(1) == 4;
}

bool IsSplitLine(const CFeature& F) { return F.type == kFeatLine && F.u.std_feat.state == 2; }
