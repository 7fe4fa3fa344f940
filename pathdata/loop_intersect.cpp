/*
 * Finds where two loops meet in plan, classes the contacts at vertices by side, and lets a filter
 * reduce the hits to real crossings. IntersectLoops walks loop a through a LoopCursor, collects
 * hits on b, resolves vertex hits, removes duplicates and looks for a point of a that is off b to
 * fix the starting state. Hits, a copy of them and their classes then go to the callback as
 * parallel lists, which must keep the same length and order. The three filters at the end take the
 * same arguments and edit the lists in place, tracking a state that changes with each hit kept.
 */
#include "pathdata/loop_intersect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/loop_tests.h"
#include "pathdata/path_reader.h"

namespace {

// The cast is valid only because random() is asked first; other readers and null give null.
CRandomReader* Random(CLoopReader* r) {
  return (r && r->random()) ? static_cast<CRandomReader*>(r) : nullptr;
}

bool IsArc(const CFeature& f) { return IsCircleKind(f.type); }
const FeatCircle& Circ(const CFeature& f) { return f.u.std_feat.feat_type.acircle; }
// Direction 1 is counter-clockwise, as the tangent in LoopTangentAtPoint shows; the curvature
// rules below depend on this.
int ArcFlag(const CFeature& f) { return Circ(f).direction; }
double Radius(const CFeature& f) { return Circ(f).radius; }

double Dot2(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y; }

// Inward normal of an arc at p: the tangent turned towards the centre.
TPt3d InwardNormal(const CFeature& arc, const TPt3d& p) {
  const FeatCircle& c = Circ(arc);
  TPt3d n{c.centre[0] - p.x, c.centre[1] - p.y, 0};
  const double l = std::hypot(n.x, n.y);
  // At the centre itself the vector stays zero, and SideOfVector then answers 2, undecided.
  if (l > 0) n = {n.x / l, n.y / l, 0};
  return n;
}

// Plan length of an element, by its chords for curved kinds.
double PlanLength(const CFeature& f) {
  if (f.type == kFeatLine) {
    const TPt3d d = f.end() - f.start();
    return std::hypot(d.x, d.y);
  }
  double len = 0;
  TPt3d prev;
  if (!LoopElementEval(f, 0, &prev, nullptr)) return 0;
  // The sum of 64 chords comes out slightly short of the true length. A failed evaluation returns
  // what has been added up so far.
  for (int i = 1; i <= 64; ++i) {
    TPt3d p;
    if (!LoopElementEval(f, i / 64.0, &p, nullptr)) return len;
    len += std::hypot(p.x - prev.x, p.y - prev.y);
    prev = p;
  }
  return len;
}

}  // namespace

// Gives 0 when b points to the right of a, 1 when to the left and 2 when they are parallel, in the
// same or the opposite direction. For a = (1,0) and b = (0,1), c is -1, so the answer is 1. For
// unit vectors the limit 0.001 is about 0.06 degrees.
int SideOfVector(const TPt3d& a, const TPt3d& b) {
  const double c = a.y * b.x - b.y * a.x;
  if (c > 0.001) return 0;
  if (c < -0.001) return 1;
  return 2;
}

bool LoopTangentAtPoint(const CFeature& f, const TPt3d& p, TPt3d& t) {
  TPt3d d;
  if (f.type == kFeatLine) {
    d = f.end() - f.start();
  } else if (IsArc(f)) {
    const FeatCircle& c = Circ(f);
    const double rx = p.x - c.centre[0], ry = p.y - c.centre[1];
    // Taken from the radius through p, so p need not lie exactly on the arc.
    d = c.direction == 1 ? TPt3d{-ry, rx, 0} : TPt3d{ry, -rx, 0};
  } else {
    TPt3d s = f.start(), e = f.end();
    // Other curve kinds are evaluated at whichever end is nearer to p, so this suits vertices and
    // not points in mid-curve.
    const bool at_end = std::hypot(p.x - e.x, p.y - e.y) < std::hypot(p.x - s.x, p.y - s.y);
    TPt3d q;
    if (!LoopElementEval(f, at_end ? 1.0 : 0.0, &q, &d)) return false;
  }
  const double l = std::hypot(d.x, d.y);
  // Written as a negated comparison so that a NaN length fails too. t is left untouched on
  // failure.
  if (!(l > 1e-12)) return false;
  t = {d.x / l, d.y / l, 0};
  return true;
}

// Steps i within [first, last], or within the reader's own range where a bound is negative. At the
// last index a closed loop wraps to the first; an open one returns false and leaves i alone.
bool LoopCursor::next_index(int32_t& i) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  const int32_t lo = first >= 0 ? first : r->first();
  const int32_t hi = last >= 0 ? last : r->last();
  if (i < lo || i > hi) return false;
  if (i == hi) {
    if (!closed) return false;
    i = lo;
    return true;
  }
  ++i;
  return true;
}

// Mirror of next_index: on a closed loop the first index wraps to the last.
bool LoopCursor::prev_index(int32_t& i) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  const int32_t lo = first >= 0 ? first : r->first();
  const int32_t hi = last >= 0 ? last : r->last();
  if (i < lo || i > hi) return false;
  if (i == lo) {
    if (!closed) return false;
    i = hi;
    return true;
  }
  --i;
  return true;
}

bool LoopCursor::read_feature(int32_t i, CFeature& f) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  // After a successful read the reader is put back where it stood, so a lookup does not disturb a
  // walk in progress on the same reader.
  const bool was_end = r->at_end();
  const int32_t here = was_end ? -1 : r->index();
  if (!r->seek(i) || r->at_end()) return false;
  r->current(f);
  if (here >= 0) {
    r->seek(here);
  } else {
    // The end position has no index to seek to, so it is reached again by stepping.
    r->reset();
    while (!r->at_end()) r->next();
  }
  return true;
}

bool LoopCursor::side_at(int32_t i, int& cls, const TPt3d* point, const CFeature& probe,
                         uint8_t* opposed, uint8_t* not_parallel) {
  // Reports on which side of probe the feature i lies at the point, or at the end of feature i
  // when none is given. A false return goes with class 2, so callers can try another feature.
  cls = 2;
  CFeature f;
  if (!read_feature(i, f)) return false;
  const TPt3d p = point ? *point : f.end();
  TPt3d t1, t2;
  if (!LoopTangentAtPoint(probe, p, t1) || !LoopTangentAtPoint(f, p, t2)) {
    // Without a tangent the chords still tell whether the two features run against each other,
    // though the side stays undecided.
    if (opposed) *opposed = Dot2(probe.end() - probe.start(), f.end() - f.start()) < 0;
    return false;
  }
  if (opposed) *opposed = Dot2(t1, t2) < 0;
  cls = SideOfVector(t1, t2);
  if (cls != 2) {
    if (not_parallel) *not_parallel = 0;
    return true;
  }
  // Tangent touch: curvature decides.
  const double tol = xAccuracy;
  auto near = [&](const TPt3d& q) {
    return std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol;
  };
  const bool arc_f = IsArc(f), arc_p = IsArc(probe);
  if (!arc_p && arc_f) {
    if (near(f.end())) {
      // At a vertex the normal replaces the tangent, turned outwards at the arc's end and inwards
      // at its start.
      const TPt3d n = InwardNormal(f, p);
      cls = SideOfVector(t1, TPt3d{-n.x, -n.y, 0});
    } else if (near(f.start())) {
      cls = SideOfVector(t1, InwardNormal(f, p));
    } else {
      cls = ArcFlag(f) == 1 ? 1 : 0;
    }
  } else if (arc_p && !arc_f) {
    if (near(probe.end())) {
      const TPt3d n = InwardNormal(probe, p);
      cls = SideOfVector(TPt3d{-n.x, -n.y, 0}, t2);
    } else if (near(probe.start())) {
      cls = SideOfVector(InwardNormal(probe, p), t2);
    } else {
      // A counter-clockwise probe bends to its left, away from its tangent, so the straight
      // feature lies on its right: class 0.
      cls = ArcFlag(probe) == 1 ? 0 : 1;
    }
  } else if (arc_p && arc_f) {
    const TPt3d n1 = InwardNormal(probe, p), n2 = InwardNormal(f, p);
    const int v = ArcFlag(probe) == 1 ? 0 : 1;
    // Normals pointing apart mean the arcs bend away from each other, and the probe's own
    // direction settles the side as it does for a line.
    if (Dot2(n1, n2) < 0) {
      cls = v;
    } else if (std::fabs(Radius(probe) - Radius(f)) > tol) {
      // For arcs bending the same way the tighter one lies inside. A counter-clockwise probe of
      // radius 10 against a feature of radius 4 has v 0, turned into 1: the feature is on the
      // left. Radii equal within xAccuracy leave class 2.
      cls = v ^ (Radius(probe) > Radius(f) ? 1 : 0);
    }
  }
  return cls != 2;
}

// Tells on which side of the corner prev to next the feature f leaves: 1 for the right, 0 for the
// left, 2 when it runs along one of them or cannot be judged. An arriving feature is reversed
// first so that it too starts at the vertex.
int VertexSide(const CFeature& f_in, bool reversed, const CFeature& prev, const CFeature& next) {
  CFeature f = f_in;
  if (reversed) f.reverse();
  const TPt3d at = f.start();
  TPt3d tf, tp, tn;
  if (!LoopTangentAtPoint(f, at, tf) || !LoopTangentAtPoint(prev, at, tp) ||
      !LoopTangentAtPoint(next, at, tn))
    return 2;
  const double tol = xAccuracy;
  const bool arc_f = IsArc(f);
  const int ff = arc_f ? ArcFlag(f) : -1;
  // r compares f with prev, and further down o compares it with next. SideOfVector answers where
  // prev lies seen from f, so 1 means that f goes off to the right of prev.
  int r = SideOfVector(tf, tp);
  if (r == 2) {
    if (arc_f) {
      if (Dot2(tf, tp) > 0) {
        r = (IsArc(prev) && ArcFlag(prev) == ff && Radius(prev) <= Radius(f)) ? (ff == 1)
                                                                               : (ff != 1);
      } else if (IsArc(prev) && ArcFlag(prev) != ff) {
        // f turns back over an arc of the same radius, so it retraces prev and has no side.
        if (std::fabs(Radius(prev) - Radius(f)) <= tol) return 2;
        r = Radius(prev) > Radius(f) ? (ff == 1) : (ff != 1);
      } else {
        r = ff == 1;
      }
    } else if (IsArc(prev)) {
      // A straight f leaving an arc along its tangent lies outside the arc, which is the right of
      // a counter-clockwise one.
      r = ArcFlag(prev) == 1;
    } else if (Dot2(tf, tp) < 0) {
      // Two straight features in opposite directions overlap. In the same direction r stays 2, and
      // next decides.
      return 2;
    }
  }
  int o = SideOfVector(tf, tn);
  if (o == 2) {
    if (arc_f) {
      // When f sets off alongside next, their curvatures settle the side alone. The answer
      // therefore goes straight into r, and o stays 2 so that the corner test below is skipped.
      if (Dot2(tf, tn) > 0) {
        if (IsArc(next) && ArcFlag(next) == ff) {
          if (std::fabs(Radius(next) - Radius(f)) <= tol) return 2;
          r = Radius(next) > Radius(f) ? (ff != 1) : (ff == 1);
        } else {
          r = ff != 1;
        }
      } else {
        r = (IsArc(next) && ArcFlag(next) != ff && Radius(next) <= Radius(f)) ? (ff != 1)
                                                                              : (ff == 1);
      }
    } else if (IsArc(next)) {
      o = ArcFlag(next) == 1;
    } else if (Dot2(tf, tn) > 0) {
      return 2;
    }
  }
  if (r == 2) {
    if (o == 2) return 2;
    r = o;
  } else if (o != 2 && o != r) {
    // The sides disagree, so the turn of the corner decides. For prev (1,0) and next (0,1), a left
    // turn, the left area is just the quarter between next and the way back along prev. An f along
    // (-0.7,-0.7) is right of prev and left of next, misses that quarter and gets 1.
    r = (tp.x * tn.y - tp.y * tn.x >= 0) ? 1 : 0;
  }
  // A feature arriving from one side is read as a crossing to the other, so its class is swapped
  // to agree with that of a leaving feature.
  if (reversed && r != 2) r ^= 1;
  return r;
}

namespace {

bool SameXY(const LoopHit& a, const LoopHit& b) {
  return std::fabs(a.point[0] - b.point[0]) <= xAccuracy &&
         std::fabs(a.point[1] - b.point[1]) <= xAccuracy;
}

// A hit in the interior of both features is a plain crossing and needs no class; all others may be
// mere touches.
bool IsVertexHit(const LoopHit& h) { return h.probe_place != 0 || h.place != 0; }

// Class of a vertex hit from the features of both loops meeting at its point. A shared stretch
// is not walked: a vertex whose sides stay parallel keeps class 2.
int ResolveVertex(LoopCursor& ca, LoopCursor& cb, const LoopHit& h) {
  const TPt3d p = h.pt();
  CFeature a_leave, a_arrive, b_prev, b_next;
  const bool a_vertex = h.probe_place == 2 || h.probe_place == 3;
  int32_t ia = h.probe_index;
  // At the end of a probe feature the loop leaves by the next one; at the start it arrived by the
  // previous one. An open loop has no such neighbour at its ends, and the hit stays undecided.
  if (h.probe_place == 3) {
    if (!ca.read_feature(ia, a_arrive)) return 2;
    const int32_t nx = ca.next_index_or(ia, -1);
    if (nx < 0 || !ca.read_feature(nx, a_leave)) return 2;
  } else {
    if (!ca.read_feature(ia, a_leave)) return 2;
    if (a_vertex) {
      const int32_t pv = ca.prev_index_or(ia, -1);
      if (pv < 0 || !ca.read_feature(pv, a_arrive)) return 2;
    }
  }
  if (h.place == 2 || h.place == 3) {
    int32_t ib_leave = h.index, ib_arrive = h.index;
    if (h.place == 2) {
      ib_arrive = cb.prev_index_or(h.index, -1);
    } else {
      ib_leave = cb.next_index_or(h.index, -1);
    }
    if (ib_arrive < 0 || ib_leave < 0 || !cb.read_feature(ib_arrive, b_prev) ||
        !cb.read_feature(ib_leave, b_next))
      return 2;
    int cls = VertexSide(a_leave, false, b_prev, b_next);
    // When the leaving feature runs along b, the arriving one is tried before giving up.
    if (cls == 2 && a_vertex) cls = VertexSide(a_arrive, true, b_prev, b_next);
    return cls;
  }
  // On the inside of a B feature, at an A vertex.
  int cls = 2;
  CFeature probe = a_leave;
  if (cb.side_at(h.index, cls, &p, probe)) return cls;
  if (a_vertex) {
    a_arrive.reverse();
    // The arriving feature was reversed by hand here, so its class is swapped just as VertexSide
    // does for reversed input.
    if (cb.side_at(h.index, cls, &p, a_arrive)) return cls ^ 1;
  }
  return 2;
}

LoopCursor MakeCursor(CLoopReader& r) {
  LoopCursor c;
  c.loop = &r;
  if (CRandomReader* rr = Random(&r)) {
    c.first = rr->first();
    c.last = rr->last();
    CFeature f0, f1;
    // A loop counts as closed when its last end meets its first start in plan. Wrapping in
    // next_index and prev_index depends on this.
    c.closed = c.read_feature(c.first, f0) && c.read_feature(c.last, f1) &&
               SamePoint2d(f1.end(), f0.start());
  }
  return c;
}

template <class T>
void Erase(std::vector<T>& v, size_t i) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

// The lists are matched by index, so removing from just one would pair hits with wrong classes.
void EraseAll(std::vector<LoopHit>& f, std::vector<LoopHit>& b, std::vector<int>& c, size_t i) {
  Erase(f, i);
  Erase(b, i);
  Erase(c, i);
}

}  // namespace

void IntersectLoops(CLoopReader& a, CLoopReader& b, const CBox3d* box_a, const CBox3d* box_b,
                    int arg, LoopCrossingCallback callback, bool cycle_guard,
                    uint8_t* start_inside, std::vector<LoopHit>& hits) {
  (void)cycle_guard;  // the vertex classification does not walk, so it cannot cycle
  hits.clear();
  const double tol = xAccuracy;
  // A quick way out when the boxes, with a margin of twice xAccuracy, do not meet. As with the
  // other early returns, hits ends up empty, start_inside keeps its old value and the callback is
  // not called.
  if (box_a && box_b) {
    CBox3d g = *box_a;
    g.min.x -= 2 * tol;
    g.min.y -= 2 * tol;
    g.max.x += 2 * tol;
    g.max.y += 2 * tol;
    if (g.min.x > box_b->max.x || g.max.x < box_b->min.x || g.min.y > box_b->max.y ||
        g.max.y < box_b->min.y)
      return;
  }
  CRandomReader* ra = Random(&a);
  if (!ra || !Random(&b)) return;  // both loops must be seekable to be walked
  LoopCursor ca = MakeCursor(a), cb = MakeCursor(b);
  FeaturePair pair;
  pair.commit_last_vertex = 1;
  uint8_t state = 1;

  // One pair serves the whole walk, because what it carries over from one element is needed at the
  // next and once more after the last.
  for (int32_t i = ca.first; i <= ca.last && i >= 0; ++i) {
    if (!ca.read_feature(i, pair.probe)) break;
    CollectLoopIntersections(b, box_b, pair);
    for (LoopHit& h : pair.hits) {
      h.probe_index = i;
      hits.push_back(h);
    }
  }
  // Something still carried after the last element of a closed loop concerns the seam. The first
  // element is collected again, and its first hit goes to the front unless the same point is
  // already there.
  if (pair.carried.valid && ca.closed && ca.first >= 0) {
    const bool first_at_start =
        !hits.empty() && hits.front().probe_index == ca.first && hits.front().probe_place == 2;
    if (!first_at_start && ca.read_feature(ca.first, pair.probe)) {
      CollectLoopIntersections(b, box_b, pair);
      if (!pair.hits.empty()) {
        LoopHit h = pair.hits.front();
        h.probe_index = ca.first;
        if (hits.empty()) {
          hits.push_back(h);
        } else if (!SameXY(h, hits.front())) {
          hits.insert(hits.begin(), h);
        }
      }
    }
  }
  if (hits.empty()) return;

  std::vector<LoopHit> back = hits;
  std::vector<int> classes(hits.size(), 2);
  for (size_t i = 0; i < hits.size(); ++i) {
    if (IsVertexHit(hits[i])) classes[i] = ResolveVertex(ca, cb, hits[i]);
  }
  // Going backwards lets an entry be erased without shifting those still to be compared. Only
  // neighbouring vertex hits on the same pair of features at the same point are duplicates.
  for (size_t i = hits.size(); i-- > 1;) {
    const LoopHit &h = hits[i], &p = hits[i - 1];
    if (IsVertexHit(h) && IsVertexHit(p) && h.probe_index == p.probe_index &&
        h.index == p.index && SameXY(h, p))
      EraseAll(hits, back, classes, i);
  }
  // The list is cyclic, so its last entries may repeat the first.
  if (IsVertexHit(hits.front())) {
    while (hits.size() > 1) {
      const LoopHit &h = hits.back(), &f = hits.front();
      if (!(IsVertexHit(h) && h.probe_index == f.probe_index && h.index == f.index &&
            SameXY(h, f)))
        break;
      EraseAll(hits, back, classes, hits.size() - 1);
    }
  }

  // State at a point of a that is not on b.
  CBox3d bb;
  const CBox3d* bbox = box_b;
  // The box only supports the outside test below, so it is worked out here if the caller gave
  // none.
  if (!bbox && LoopPlanBox(b, bb)) bbox = &bb;
  bool found = false;
  int32_t place_index = ca.first;
  double place_dist = 0;
  CFeature f0;
  if (ca.read_feature(ca.first, f0)) {
    bool on = false;
    // state is 1 for a point outside b and 0 for one inside. A point on b says nothing, so the
    // search goes on.
    const bool out = PointOutsideLoop(f0.start(), b, bbox, on);
    if (!on) {
      state = out ? 1 : 0;
      found = true;
    }
  }
  // The start lies on b, so other points are tried going backwards round a: first each middle and
  // start, then a point at 0.23 in case those all lie on b too. An open loop cannot step back past
  // its first element, which ends the search.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    const double t = pass == 0 ? 0.5 : 0.23;
    int32_t i = ca.first;
    do {
      if (!ca.prev_index(i)) break;
      CFeature f;
      if (!ca.read_feature(i, f)) break;
      const double len = PlanLength(f);
      CFeature cut = f;
      bool on = false;
      // The copy is trimmed so that its end becomes the point to test; f itself is still needed
      // for its start.
      if (cut.trim_at(t, nullptr, false)) {
        const bool out = PointOutsideLoop(cut.end(), b, bbox, on);
        if (!on) {
          state = out ? 1 : 0;
          place_index = i;
          place_dist = t * len;
          found = true;
          break;
        }
      }
      if (pass == 0) {
        const bool out = PointOutsideLoop(f.start(), b, bbox, on);
        if (!on) {
          state = out ? 1 : 0;
          place_index = i;
          place_dist = 0;
          found = true;
          break;
        }
      }
    } while (i != ca.first);
  }
  // Every point tried lies on b, as when the two loops coincide. With no starting state the hits
  // cannot be filtered, so none are reported.
  if (!found) {
    hits.clear();
    return;
  }
  auto before = [&](const LoopHit& h) {
    return h.probe_index < place_index || (h.probe_index == place_index && h.distance < place_dist);
  };
  bool any_before = false;
  for (const LoopHit& h : hits) any_before = any_before || before(h);
  if (any_before) {
    for (size_t n = 0; n < hits.size() && before(hits.back()); ++n) {
      // All three lists turn by the same step to stay matched.
      std::rotate(hits.rbegin(), hits.rbegin() + 1, hits.rend());
      std::rotate(back.rbegin(), back.rbegin() + 1, back.rend());
      std::rotate(classes.rbegin(), classes.rbegin() + 1, classes.rend());
    }
  } else {
    for (const LoopHit& h : hits)
      if (!before(h)) state ^= 1;
  }
  if (start_inside) *start_inside = state;
  if (callback) callback(hits, back, classes, state, arg);
}

void IntersectLoops(CLoopReader& a, CLoopReader& b, int arg, LoopCrossingCallback callback,
                    bool cycle_guard, uint8_t* start_inside, std::vector<LoopHit>& hits) {
  CBox3d ba, bb;
  // A loop without a plan box passes null, which skips the quick box test instead of rejecting the
  // pair.
  const bool ha = LoopPlanBox(a, ba), hb = LoopPlanBox(b, bb);
  IntersectLoops(a, b, ha ? &ba : nullptr, hb ? &bb : nullptr, arg, callback, cycle_guard,
                 start_inside, hits);
}

void CLoopReader::collect_crossings(CLoopReader& other, int arg, LoopCrossingCallback callback,
                                    bool cycle_guard, uint8_t* start_inside,
                                    std::vector<LoopHit>& hits) {
  IntersectLoops(*this, other, arg, callback, cycle_guard, start_inside, hits);
}

namespace {

bool PlacesDiffer(const LoopHit& x, const LoopHit& y) {
  return x.probe_place != y.probe_place || x.place != y.place;
}

// The side-swapping step shared by the union and keep-side filters. Returns true when the hit
// stays (i then points at the last kept entry).
bool SwapOrKeepBoth(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                    std::vector<int>& classes, size_t& i, bool k) {
  // With k false the entry takes its version from back. With k true, two versions that differ in
  // place are both kept, the one from back first; if they agree, false tells the caller to erase
  // the hit. IntersectLoops passes back as a plain copy, so there the versions agree.
  if (!k) {
    fwd[i] = back[i];
    return true;
  }
  if (PlacesDiffer(fwd[i], back[i])) {
    const LoopHit bh = back[i];
    const int c = classes[i];
    fwd.insert(fwd.begin() + static_cast<std::ptrdiff_t>(i), bh);
    back.insert(back.begin() + static_cast<std::ptrdiff_t>(i), bh);
    classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(i), c);
    ++i;
    return true;
  }
  return false;
}

}  // namespace

// Keeps interior crossings and those vertex hits whose class fits the current state. With arg 0 a
// vertex of class 1 is kept while the state is 1 and one of class 0 while it is 0; arg 1 swaps the
// classes. Class 2 touches are dropped.
void CutHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                  std::vector<int>& classes, uint8_t start_inside, int arg) {
  bool s = start_inside != 0;
  for (size_t i = 0; i < fwd.size();) {
    bool keep = true;
    if (IsVertexHit(fwd[i])) {
      keep = classes[i] != 2 && s == ((classes[i] == 1) != (arg == 1));
    }
    if (keep) {
      s = !s;
      ++i;
    } else {
      // The next hit slides into position i, so i does not advance.
      EraseAll(fwd, back, classes, i);
    }
  }
}

void UnionHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                    std::vector<int>& classes, uint8_t start_inside, int arg) {
  bool s = start_inside != 0;
  for (size_t i = 0; i < fwd.size();) {
    bool keep = true;
    if (IsVertexHit(fwd[i])) {
      if (classes[i] == 2) {
        keep = false;
      } else {
        // k is the test for state 0: with arg 0 it holds for class 0, with arg 1 for class 1. In
        // state 1 the hit goes through SwapOrKeepBoth instead.
        const bool k = (arg == 0) != (classes[i] == 1);
        if (!s) {
          keep = k;
        } else {
          // A changed size is the sign that both versions were kept. Two hits change the state
          // twice, so it ends as it was, and i, already moved to the second, steps past it.
          const size_t before = fwd.size();
          keep = SwapOrKeepBoth(fwd, back, classes, i, k);
          if (keep && fwd.size() != before) {
            s = true;  // both versions kept: the state is set afterwards
            ++i;
            continue;
          }
        }
      }
    }
    if (keep) {
      s = !s;
      ++i;
    } else {
      EraseAll(fwd, back, classes, i);
    }
  }
}

// The counterpart of UnionHitFilter with the states exchanged: here state 1 uses the plain test
// and state 0 the swap. When back equals fwd, all three filters keep the same hits; they differ
// only where the two lists do.
void KeepSideHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                       std::vector<int>& classes, uint8_t start_inside, int arg) {
  bool s = start_inside != 0;
  for (size_t i = 0; i < fwd.size();) {
    bool keep = true;
    if (IsVertexHit(fwd[i])) {
      if (classes[i] == 2) {
        keep = false;
      } else {
        const bool k = (arg == 1) != (classes[i] == 1);
        if (s) {
          keep = k;
        } else {
          const size_t before = fwd.size();
          keep = SwapOrKeepBoth(fwd, back, classes, i, k);
          if (keep && fwd.size() != before) {
            s = false;  // both versions kept: the state is cleared afterwards
            ++i;
            continue;
          }
        }
      }
    }
    if (keep) {
      s = !s;
      ++i;
    } else {
      EraseAll(fwd, back, classes, i);
    }
  }
}
