/*
 * Lengthens the marked runs of a loop into the walls beside them, so the tool leaves the pass
 * early, follows the neighbouring region outwards, steps across and returns. Control runs from
 * rebuilding a level's regions, through splitting each loop into alternating marked and wall runs,
 * to finding a lead in the set's regions and splicing it in. Leads are read from the set's own
 * path while the loops are rewritten, so results are gathered in a separate set and swapped in
 * last. Positions index into the path, so a region's first and last must change together with it.
 */
#include "toolpaths/pocket/wall_extensions.h"

#include <algorithm>
#include <cmath>

#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

// 2.6e-7 radians in degrees, about 1.5e-5: the slack within which a turn still counts as exactly
// 90.
constexpr double kEpsDeg = 2.6e-7 * 57.29577951308232;

// A scratch path tied to its scope, so the early returns below cannot leave one open.
struct Temp {
  CPath p;
  Temp() { p.open(2, -1); }
  ~Temp() {
    if (p.is_open()) p.close();
  }
};

bool HasMoves(CPath& p) { return p.is_open() && !p.has_no_moves(false); }

// The first (last) motion feature of p.
bool EndFeature(CPath& p, bool last, CFeature& f, int32_t* index = nullptr) {
  TPt3d q;
  int32_t i = 0;
  if (!(last ? p.last_point(&q, &i) : p.first_point(&q, &i))) return false;
  if (index) *index = i;
  return p.get(i, f);
}

// The motion feature of p before (after) index i; false when there is none.
bool NeighbourMotion(CPath& p, int32_t i, int32_t step, CFeature& f) {
  for (int32_t k = i + step; k >= 0 && k < p.count(); k += step)
    if (p.get(k, f) && IsMoveElemKind(f.type)) return true;
  return false;
}

int32_t MotionCount(CPath& p) {
  int32_t n = 0;
  CFeature f;
  for (int32_t k = 0; k < p.count(); ++k) n += p.get(k, f) && IsMoveElemKind(f.type) ? 1 : 0;
  return n;
}

TPt3d TangentAt(const CFeature& f, double t) {
  TPt3d d{0, 0, 0};
  f.tangent_at(t, d);
  return d;
}

double SignedAngle(TPt3d a, TPt3d b) { return VecAngleBetweenDeg(a, b); }

void AppendReversed(CFeature f, CPath& out) {
  f.reverse();
  out.append(f);
}

// The lead along the open region that holds the wall feature r at point q. start: the pass is
// extended where the wall follows it (walk backwards from the feature, reversed); else forwards.
bool BuildLead(CPath& l, const CFeature& r, const TPt3d& q, bool start, const WallExtensionArgs& a) {
  // The wall feature is found again in the set by its source id and the point q, and the walk goes
  // on from there. The first region that holds it decides, even if the lead stays empty;
  // InsertLeadAtLength then changes nothing.
  trPockShapes& s = *a.set;
  CPath& reference = a.reference ? *a.reference : s.path;
  const int32_t id = FeatureSourceId(r);
  for (int32_t i = a.first; i <= a.last; ++i) {
    if (!s.valid_shape(i) || !s.shape(i).piece || !s.shape(i).has_features()) continue;
    const trShape& region = s.shape(i);
    CPockShapeReader reader(s, i);
    const int32_t k = FindSourceIdFeatureAtPoint(reader, id, q);
    if (k < 0) continue;
    CFeature fk;
    if (!s.path.get(k, fk)) continue;
    // Only the part of the feature on the lead's side of q is wanted; the other part belongs to
    // the wall itself.
    if (start) fk.set_end(q);
    else fk.set_start(q);
    if (!SourceHasNibble1Of4(fk, reference)) {
      if (fk.length() > 0.00005) {
        if (start) AppendReversed(fk, l);
        else l.append(fk);
      }
      CFeature fj;
      // The walk stops at the region's ends without wrapping round, and before the first feature
      // whose source carries the nibble or that is a marked circle.
      for (int32_t j = start ? k - 1 : k + 1; start ? j >= region.first : j <= region.last; j += start ? -1 : 1) {
        if (!s.path.get(j, fj)) break;
        if (SourceHasNibble1Of4(fj, reference) || IsMarkedCircleFeature(fj, s.path)) break;
        if (start) AppendReversed(fj, l);
        else l.append(fj);
      }
    }
    return true;
  }
  return false;
}

// Whether the turn t (degrees) from the pass into the wall asks for an extension.
bool TurnAllows(double t, const WallExtensionArgs& a) {
  if (!a.check_turn) return true;
  if (a.turn_sense == 0) return t > 90 + kEpsDeg;
  if (a.turn_sense == 1) return t < -90 - kEpsDeg;
  return false;
}

// Both ends share this code. With start set, the pass's last feature is compared with the wall's
// first; otherwise the pass's first feature with the wall's last.
void ExtendAlongWall(CPath& l, CPath& p, CPath& w, const WallExtensionArgs& a, bool start) {
  if (!a.set || !HasMoves(p) || !HasMoves(w)) return;
  TPt3d p0, p1;
  int32_t i0 = 0, i1 = 0;
  if (!p.first_point(&p0, &i0) || !p.last_point(&p1, &i1)) return;
  if (std::fabs(p0.x - p1.x) <= a.gap && std::fabs(p0.y - p1.y) <= a.gap) return;  // a closed pass
  CFeature r, pass_end;
  int32_t ri = 0;
  if (!EndFeature(w, !start, r, &ri)) return;
  CPath& reference = a.reference ? *a.reference : a.set->path;
  if (IsMarkedCircleFeature(r, reference)) return;
  if (!EndFeature(p, start, pass_end)) return;
  const TPt3d rt = TangentAt(r, start ? 0.0 : 1.0);
  double t = start ? SignedAngle(rt, TangentAt(pass_end, 1.0)) : SignedAngle(rt, TangentAt(pass_end, 0.0));
  // A short wall line can tilt the measured turn slightly past square. If the wall feature beyond
  // it stands square to that line, its angle is used instead: 92 degrees becomes 90, which
  // TurnAllows refuses when the turn is checked.
  if (std::fabs(t) > 90 && std::fabs(t) < 95 && MotionCount(w) > 2 && r.type == kFeatLine &&
      r.length() < a.width / 2) {
    CFeature r2;
    if (NeighbourMotion(w, ri, start ? 1 : -1, r2) && r2.length() > xAccuracy) {
      const double t2 = SignedAngle(rt, TangentAt(r2, start ? 1.0 : 0.0));
      if (std::fabs(t2) > 90 - kEpsDeg && std::fabs(t2) < 90 + kEpsDeg) t = t2;
    }
  }
  if (!TurnAllows(t, a)) return;
  if (!BuildLead(l, r, start ? r.start() : r.end(), start, a)) return;
  if (start) {
    // InsertLeadAtLength cuts at the start of a path, so the pass is turned round to cut its end.
    // Turning both back makes the lead run from the cut point out along the wall and back to the
    // wall's start, which keeps pass, lead and wall in travel order.
    p.reverse();
    InsertLeadAtLength(l, p, a.lead_length);
    l.reverse();
    p.reverse();
  } else {
    InsertLeadAtLength(l, p, a.lead_length);
  }
}

// Copies the run of features of p from k on while their mark is marked (or not), into out;
// returns the index after the run.
int32_t CopyRun(CPath& p, int32_t k, bool marked, CPath& out) {
  // Features that are not motion never end a run and go with the one being copied. The run is
  // empty when the first motion has the other mark.
  CFeature f;
  for (; k < p.count(); ++k) {
    if (!p.get(k, f)) continue;
    if (IsMoveElemKind(f.type) && FeatureIsMarked(f, true) != marked) break;
    out.append(f);
  }
  return k;
}

int32_t FirstMarkedMotion(CPath& p, int32_t from) {
  CFeature f;
  for (int32_t k = from; k < p.count(); ++k)
    if (p.get(k, f) && IsMoveElemKind(f.type) && FeatureIsMarked(f, true)) return k;
  return -1;
}

}  // namespace

// Example: p runs from (0,0) to (10,0), l from (0,0) to (0,-5), and x is 1. Then l becomes (0,0),
// (0,-5), (1,-5), (1,0), and p starts at (1,0).
void InsertLeadAtLength(CPath& l, CPath& p, double x) {
  if (!HasMoves(l) || !HasMoves(p)) return;
  double sum = 0;
  int32_t fi = -1;
  CFeature F;
  for (int32_t k = 0; k < p.count(); ++k) {
    if (!p.get(k, F) || !IsMoveElemKind(F.type)) continue;
    const double len = F.length();
    sum += len;
    // Strictly greater, so a pass exactly x long is left alone instead of being cut down to
    // nothing.
    if (sum > x) {
      fi = k;
      break;
    }
  }
  if (fi < 0) return;
  const double len = F.length();
  // The cut as a fraction of the feature it falls in: lengths 4 and 6 with x = 5 give sum 10 and
  // (6 - 10 + 5) / 6, a sixth of the second feature.
  const TPt3d c = F.point_at(len > 0 ? (len - sum + x) / len : 0.0);
  TPt3d a;
  int32_t ai = 0;
  if (!p.first_point(&a, &ai)) return;
  Temp t;
  {
    CPathReader reader(&l);
    CopyWithNibble(reader, 1, 1, true, t.p);
  }
  l.translate(TPt3d{c.x - a.x, c.y - a.y, c.z - a.z});
  TPt3d last_t, moved_end;
  int32_t idx = 0;
  CFeature step;
  // The step joins the far end of the lead to the far end of its moved copy, so it must be made
  // before the copy is reversed.
  if (t.p.last_point(&last_t, &idx) && l.last_point(&moved_end, &idx)) {
    step.set_type(kFeatLine);
    step.init_attributes();
    step.set_start(last_t);
    step.set_end(moved_end);
    t.p.append(step);
  }
  l.reverse();
  {
    CPathReader reader(&l);
    CopyWithNibble(reader, 1, 1, true, t.p);
  }
  l.clear();
  t.p.copy_to(l);
  Temp rest;
  F.set_start(c);
  rest.p.append(F);
  p.copy_to(rest.p, fi + 1, p.count() - 1);
  p.clear();
  rest.p.copy_to(p);
}

void ExtendPassStartAlongWall(CPath& l, CPath& p, CPath& w, const WallExtensionArgs& args) {
  ExtendAlongWall(l, p, w, args, true);
}

void ExtendPassEndAlongWall(CPath& l, CPath& p, CPath& w, const WallExtensionArgs& args) {
  ExtendAlongWall(l, p, w, args, false);
}

double OpenSideGap(double radius) {
  // As the two limits stand, the radius never survives them.
  return std::max(std::min(radius, 100 * xAccuracy), 250 * xAccuracy);
}

// The loop must start with a wall run and end in a marked one, as RebuildOpenRegionsWith arranges.
// If no wall motion precedes the first marked feature, the loop is left as it is.
void ExtendOpenRuns(CPath& loop, trPockShapes& set, const WallExtensionArgs& args) {
  if (!HasMoves(loop)) return;
  Temp marked_copy;
  {
    CFeature f;
    const double shortest = 0.001 * xAccuracy;
    for (int32_t k = 0; k < loop.count(); ++k) {
      if (!loop.get(k, f)) continue;
      if (IsMoveElemKind(f.type) && f.length() < shortest) continue;
      f.set_nibble(1, 1, true);
      marked_copy.p.append(f);
    }
  }
  CPath& L = marked_copy.p;
  const int32_t c = FirstMarkedMotion(L, 0);
  Temp w, p2;
  if (c > 0) L.copy_to(w.p, 0, c - 1);
  L.copy_to(p2.p);
  // The leading wall run is repeated at the end so that the last marked run also has a wall after
  // it. For W1 M1 W2 M2 the list becomes W1 M1 W2 M2 W1; the repeat only serves as a neighbour and
  // is not written out.
  if (c > 0) w.p.copy_to(p2.p);
  if (!HasMoves(w.p)) return;
  Temp q;
  CPath* W = &w.p;
  Temp spare;
  int32_t k = FirstMarkedMotion(p2.p, 0);
  (void)set;
  while (k >= 0 && k < p2.p.count()) {
    Temp m, u;
    k = CopyRun(p2.p, k, true, m.p);
    k = CopyRun(p2.p, k, false, u.p);
    if (HasMoves(*W) && HasMoves(m.p) && HasMoves(u.p)) {
      Temp eb, ea;
      // Both calls shorten m at the end they extend, so m is copied out only after them, between
      // its two leads.
      ExtendPassEndAlongWall(eb.p, m.p, *W, args);
      ExtendPassStartAlongWall(ea.p, m.p, u.p, args);
      W->copy_to(q.p);
      if (HasMoves(eb.p)) eb.p.copy_to(q.p);
      m.p.copy_to(q.p);
      if (HasMoves(ea.p)) ea.p.copy_to(q.p);
    }
    // The wall after this run is the wall before the next one. It is copied because u is closed at
    // the end of the turn.
    spare.p.clear();
    u.p.copy_to(spare.p);
    W->clear();
    spare.p.copy_to(*W);
  }
  if (HasMoves(q.p)) {
    loop.clear();
    q.p.copy_to(loop);
  }
}

void RebuildOpenRegionsWith(trPockShapes& set, const trLevShapes& range, int32_t tool, int32_t turn_sense,
                            int32_t check_turn) {
  bool mixed = false;
  for (int32_t i = 0; i < set.count() && !mixed; ++i) mixed = set.valid_shape(i) && set.shape(i).wall_class == 3;
  if (!mixed || set.levels.empty()) return;
  trPockShapes n;
  if (!n.open_path()) return;
  const trLevShapes& level0 = set.levels[0];
  CopyShapeRange(level0.first, level0.last, set.shapes, n.shapes);
  // Level 0 is copied from path index 0, so the positions held by its shapes stay valid in the new
  // path.
  const int32_t last0 = set.valid_shape(level0.last) ? set.shape(level0.last).last : -1;
  if (last0 >= 0) set.path.copy_to(n.path, 0, last0);
  n.close_level();
  WallExtensionArgs args;
  args.reference = &set.path;
  args.set = &set;
  args.first = 0;
  args.last = set.count() - 1;
  args.gap = OpenSideGap(GetMTlRad(tool));
  args.lead_length = 100 * xAccuracy;
  args.width = GetMTlRad(tool);
  args.turn_sense = turn_sense;
  args.check_turn = check_turn;
  for (int32_t j = range.first; j <= range.last; ++j) {
    if (!set.valid_shape(j)) continue;
    trShape& r = set.shape(j);
    trShape& copy = AppendRegionCopy(n.shapes, r);
    copy.first = n.path.count();
    // The rewritten loop may have another outline, so the copied box and centroid no longer hold.
    copy.box_valid = 0;
    copy.centroid_valid = 0;
    const int32_t m = r.has_features() ? FirstMarkedMotion(set.path, r.first) : -1;
    // The search for a marked feature runs on to the end of the path, so a hit past r.last belongs
    // to another region.
    if (r.wall_class == 3 && m >= 0 && m <= r.last) {
      // The loop from its first marked feature, then from the first wall feature after that.
      Temp e, p;
      set.path.copy_to(e.p, m, r.last);
      if (m > r.first) set.path.copy_to(e.p, r.first, m - 1);
      CFeature f;
      int32_t u = -1;
      for (int32_t k = 1; k < e.p.count() && u < 0; ++k)
        if (e.p.get(k, f) && IsMoveElemKind(f.type) && !FeatureIsMarked(f, true)) u = k;
      // With marked features only there is no wall to start at, and ExtendOpenRuns returns without
      // a change.
      if (u < 0) u = 0;
      e.p.copy_to(p.p, u, e.p.count() - 1);
      if (u > 0) e.p.copy_to(p.p, 0, u - 1);
      ExtendOpenRuns(p.p, set, args);
      p.p.copy_to(n.path);
    } else if (r.has_features()) {
      set.path.copy_to(n.path, r.first, r.last);
    }
    // A region that copied nothing gets last = first - 1, an empty range.
    copy.last = n.path.count() - 1;
  }
  // The old path was the source of the leads until here. The levels are not swapped, and n.clear
  // drops the old shapes and path.
  std::swap(set.shapes, n.shapes);
  std::swap(set.path, n.path);
  n.clear();
}
