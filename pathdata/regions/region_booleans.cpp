#include "pathdata/regions/region_booleans.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/kept_memory.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/twotip/two_tip_paths.h"
#include "services/log.h"

namespace {

// Crossing modes: how the walk treats the first operand.
enum BoolMode : int { kModeIntersect = 0, kModeUnion = 1, kModeSubtract = 2 };

// One crossing of a loop of region a with a loop of region b.
struct Crossing {
  uint8_t entering = 0;
  TPt3d point;
  ShapeID a_id, b_id;
  uint8_t left_on_a = 0, left_on_b = 0;
  int32_t a_arrive = 0, b_arrive = 0, a_leave = 0, b_leave = 0;
};

// The loop tests read shapes through segmenting readers at ten times the tolerance, so that
// curves are seen as chords.
constexpr int kLoopSegMode = 1;

bool EmptyXY(const CBox3d& b) { return b.min.x > b.max.x || b.min.y > b.max.y; }

// Plan boxes only: shape boxes leave z alone.
bool BoxesOverlapXY(const CBox3d& a, const CBox3d& b, double tol) {
  if (EmptyXY(a) || EmptyXY(b)) return false;
  return a.min.x <= b.max.x + tol && b.min.x <= a.max.x + tol && a.min.y <= b.max.y + tol &&
         b.min.y <= a.max.y + tol;
}

int32_t ShapeOrientation(const CPathRgn& r, int32_t shape) {
  return r.shapes()[size_t(shape)].outer ? r.direction() : int32_t(r.direction() != 1);
}

// Neighbours within a shape's range, wrapping round.
int32_t NextIn(const CPathShape& s, int32_t i) { return i >= s.last ? s.first : i + 1; }
int32_t PrevIn(const CPathShape& s, int32_t i) { return i <= s.first ? s.last : i - 1; }

// Two crossings in a row at one place of the walked loop, where the other loop leaves it and comes
// back through the same point, its elements between them within twice the accuracy: the state
// flips twice there and the two cancel. Kept, the walk could not turn at the second, which it
// finds at the end of the element before the one it leaves the first along. Dropped, the outline
// keeps to the other loop's excursion within the accuracy.
void DropCrossingPairsAtOnePlace(std::vector<LoopHit>& hits, const CPathShape& loop, double tol) {
  auto cancel = [&](const LoopHit& x, const LoopHit& y) {
    const double d0 = x.distance, d1 = y.distance;
    return x.probe_index == y.probe_index && std::fabs(d0 - d1) <= tol &&
           (y.index == x.index || y.index == NextIn(loop, x.index)) &&
           std::hypot(x.point[0] - y.point[0], x.point[1] - y.point[1]) <= 2 * tol;
  };
  for (size_t k = 0; hits.size() >= 2 && k + 1 < hits.size();) {
    if (cancel(hits[k], hits[k + 1])) {
      hits.erase(hits.begin() + std::ptrdiff_t(k), hits.begin() + std::ptrdiff_t(k) + 2);
    } else {
      ++k;
    }
  }
}

// Step 1: the crossings of every pair of loops, in pair order and the collector's order along
// b's loop. False when the collector gave up on a pair.
bool CollectCrossings(CPathRgn& a, CPathRgn& b, int mode, const RgnBoolOptions& options,
                      KeptVector<Crossing>& out) {
  out.clear();
  if (a.shapes().empty() || b.shapes().empty()) return true;
  if (!BoxesOverlapXY(a.bbox(), b.bbox(), options.tolerance)) return true;
  XAccuracyScope scope(options.tolerance);
  ScratchVector<LoopHit> hitList;  // as long as a pair's crossings: its room is kept for the next boolean
  std::vector<LoopHit>& hits = *hitList;
  for (int32_t i = 0; i < b.shape_count(); ++i) {
    for (int32_t j = 0; j < a.shape_count(); ++j) {
      const ShapeID aid{&a, j}, bid{&b, i};
      CShapeIDReader rb(bid), ra(aid);
      const int32_t orient = ShapeOrientation(a, j);
      uint8_t state = 1;
      try {
        rb.collect_crossings(ra, orient, options.filter, true, &state, hits);
      } catch (const LoopLoopException&) {
        return false;
      }
      DropCrossingPairsAtOnePlace(hits, a.shapes()[size_t(j)], options.tolerance);
      if (hits.empty()) continue;
      if (!a.shapes()[size_t(j)].outer) state = uint8_t(state == 0);
      const CPathShape& sa = a.shapes()[size_t(j)];
      const CPathShape& sb = b.shapes()[size_t(i)];
      // Room for the pair's crossings at once, still doubling over many pairs.
      if (out.capacity() < out.size() + hits.size()) out.reserve(std::max(out.size() + hits.size(), 2 * out.capacity()));
      for (const LoopHit& h : hits) {
        Crossing c;
        c.entering = uint8_t(state == 0);
        state = uint8_t(state == 0);
        c.point = h.pt();
        c.a_id = aid;
        c.b_id = bid;
        // The walked loop (b) is the probe side of the hit, the other loop (a) its loop side.
        c.a_arrive = c.a_leave = h.index;
        c.b_arrive = c.b_leave = h.probe_index;
        if (mode == kModeIntersect) {
          if (h.place == 2) c.a_leave = PrevIn(sa, h.index);
          else if (h.place == 3) c.a_arrive = NextIn(sa, h.index);
        } else {
          if (h.place == 2) c.a_arrive = PrevIn(sa, h.index);
          else if (h.place == 3) c.a_leave = NextIn(sa, h.index);
        }
        if (h.probe_place == 2) c.b_arrive = PrevIn(sb, h.probe_index);
        else if (h.probe_place == 3) c.b_leave = NextIn(sb, h.probe_index);
        out.push_back(c);
      }
    }
  }
  return true;
}

// After an arc's start or end moved: the centre follows the new ends, and a partial arc whose
// ends now meet becomes a straight move.
void FixArcAfterChange(CFeature& f, bool was_partial, double tol) {
  if (!IsCircleKind(f.type)) return;
  const TPt3d s = f.start(), e = f.end();
  if (was_partial && std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol) {
    f.set_type(f.type == kFeatArcThread ? kFeatThread : kFeatLine);
    return;
  }
  const TPt3d c = FeatureCentre(f);
  const double r = f.u.std_feat.feat_type.acircle.radius;
  const double off = 2e-4 * tol;
  if (std::fabs(std::hypot(s.x - c.x, s.y - c.y) - r) > off ||
      std::fabs(std::hypot(e.x - c.x, e.y - c.y) - r) > off) {
    trCircleGeo arc = FeatureCircleGeo(f);
    ArcRecalcCenter(arc);
    SetFeatureCentre(f, arc.centre);
  }
}

bool IsPartialArc(const CFeature& f, double tol) {
  if (!IsCircleKind(f.type)) return false;
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) > tol || std::fabs(s.y - e.y) > tol;
}

// The crossings arriving on each element of one side, in list order: by the element's index in its
// path, then by shape (an element lies in one shape, but the shape is checked). One pass to count
// and one to place, where a map from element to list makes a small list per element.
class ArrivalIndex {
 public:
  ArrivalIndex(const KeptVector<Crossing>& xs, bool sideA) {
    if (xs.empty()) return;
    lo_ = hi_ = arrive(xs[0], sideA);
    for (const Crossing& c : xs) {
      lo_ = std::min(lo_, arrive(c, sideA));
      hi_ = std::max(hi_, arrive(c, sideA));
    }
    at_.assign(size_t(int64_t(hi_) - lo_) + 2, 0);
    for (const Crossing& c : xs) ++at_[size_t(arrive(c, sideA) - lo_) + 1];
    for (size_t i = 1; i < at_.size(); ++i) at_[i] += at_[i - 1];
    q_.resize(xs.size());
    KeptVector<int32_t> fill(at_.begin(), at_.end() - 1);
    for (size_t q = 0; q < xs.size(); ++q) q_[size_t(fill[size_t(arrive(xs[q], sideA) - lo_)]++)] = int32_t(q);
  }
  // The entries [begin, end) of element feat, each a crossing's position in the list.
  int32_t begin(int32_t feat) const { return in(feat) ? at_[size_t(feat - lo_)] : 0; }
  int32_t end(int32_t feat) const { return in(feat) ? at_[size_t(feat - lo_) + 1] : 0; }
  int32_t crossing(int32_t e) const { return q_[size_t(e)]; }

 private:
  static int32_t arrive(const Crossing& c, bool sideA) { return sideA ? c.a_arrive : c.b_arrive; }
  bool in(int32_t feat) const { return !at_.empty() && feat >= lo_ && feat <= hi_; }
  int32_t lo_ = 0, hi_ = -1;
  KeptVector<int32_t> at_;  // per element from lo_: its first entry (one more at the end)
  KeptVector<int32_t> q_;
};

// Moves the end of the last element written (from first on) to p, where the walk goes on.
void EndLastAt(CPath& out, int32_t first, const TPt3d& p, double tol) {
  const int32_t last = out.count() - 1;
  if (last < first) return;
  CFeature f;
  if (!out.get(last, f)) return;
  const TPt3d e = f.end();
  if (e.x == p.x && e.y == p.y) return;
  const bool partial = IsPartialArc(f, tol);
  f.set_end(TPt3d{p.x, p.y, e.z});
  FixArcAfterChange(f, partial, tol);
  out.put(last, f);
}

// Step 3: walks from crossing to crossing into result's path. False when the walk fails.
bool WalkCrossings(CPathRgn& a, CPathRgn& b, int mode, const RgnBoolOptions& options,
                   KeptVector<Crossing>& xs, CPathRgn& result) {
  const bool uni = mode == kModeUnion;
  const double tol = options.tolerance;
  CPath* pa = a.path();
  CPath* pb = b.path();
  // Every crossing is left at most once on each side, and between two crossings the walk visits
  // each element of a loop at most once: this bounds a walk that would never close.
  int64_t budget = 4;
  for (const CPathShape& s : a.shapes()) budget += s.last - s.first + 2;
  for (const CPathShape& s : b.shapes()) budget += s.last - s.first + 2;
  budget *= int64_t(xs.size()) + 2;

  // The crossings arriving on each element of each side, in list order: a walk step looks only at
  // the crossings of its element.
  const ArrivalIndex byA(xs, true), byB(xs, false);
  size_t nextStart = 0;
  for (;;) {
    // Crossings passed over here never qualify again: flags are only ever set.
    Crossing* start = nullptr;
    for (; nextStart < xs.size(); ++nextStart) {
      Crossing& c = xs[nextStart];
      if (!c.left_on_b && (uni ? c.entering : !c.entering)) {
        start = &c;
        break;
      }
    }
    if (!start) return true;
    result.ensure_path();
    CPath* out = result.path();
    const int32_t first = out->count();
    Crossing* cur = start;
    bool onA = true;  // the start counts as an arrival along a
    bool closed = false;
    while (!closed) {
      if (--budget < 0) return false;
      // b. At crossing cur, arriving along one side.
      if (onA && cur == start && start->left_on_b) {
        closed = true;
        break;
      }
      onA = !onA;
      int32_t feat;
      ShapeID sid;
      if (onA) {
        if (cur->left_on_a) return false;
        cur->left_on_a = 1;
        feat = cur->a_leave;
        sid = cur->a_id;
      } else {
        if (cur->left_on_b) return false;
        cur->left_on_b = 1;
        feat = cur->b_leave;
        sid = cur->b_id;
      }
      const CPathShape& shape = sid.region->shapes()[size_t(sid.shape)];
      CPath* path = onA ? pa : pb;
      const bool backwards = onA && mode == kModeIntersect;
      const int32_t entry = feat;
      bool fromCrossing = true;
      bool cameBack = false;
      const TPt3d from = cur->point;
      // The piece before ends where this one starts: a crossing found at an element's end lies
      // within the accuracy of that end, by each of x and y, but may lie farther from it than
      // that, and a loop left open by so much is read as open by the next boolean.
      EndLastAt(*out, first, from, tol);
      Crossing* next = nullptr;
      for (;;) {
        if (--budget < 0) return false;
        // c. The current element, its start at the crossing just left.
        CFeature f;
        if (!path->get(feat, f)) return false;
        if (backwards) f.reverse();
        const bool partial = IsPartialArc(f, tol);
        if (fromCrossing) {
          f.set_start(from);
          FixArcAfterChange(f, partial, tol);
        }
        // d. The first crossing along it that the walk turns at.
        bool emit = true;
        next = nullptr;
        const ArrivalIndex& table = onA ? byA : byB;
        auto wanted = [&](const Crossing& k) {
          if ((onA ? k.a_id.shape : k.b_id.shape) != sid.shape) return false;
          if (onA ? k.left_on_a : k.left_on_b) return false;
          return onA ? (uni ? k.entering != 0 : k.entering == 0) : (uni ? k.entering == 0 : k.entering != 0);
        };
        // Where several loops of the other region pass through the vertex just left, a crossing
        // with another of them lies at the same point but arrives on the element before. A union
        // (and a difference on its first operand) keeps to elements outside every loop of the
        // other region: when this element runs inside that other loop, the walk turns there
        // without a step along it. An intersection (and a difference on its second operand)
        // keeps to elements inside one of them, which the crossing just left already settles.
        if (fromCrossing && (uni || (mode == kModeSubtract && onA))) {
          const int32_t before = backwards ? NextIn(shape, feat) : PrevIn(shape, feat);
          for (int32_t e = table.begin(before), end = table.end(before); e < end && !next; ++e) {
            Crossing& k = xs[size_t(table.crossing(e))];
            const bool otherLoop = onA ? k.b_id.shape != cur->b_id.shape : k.a_id.shape != cur->a_id.shape;
            if (otherLoop && wanted(k) && std::hypot(k.point.x - from.x, k.point.y - from.y) <= tol) next = &k;
          }
          if (next) emit = false;
        }
        for (int32_t e = table.begin(feat), end = table.end(feat); e < end && emit; ++e) {
          Crossing& k = xs[size_t(table.crossing(e))];
          if (!wanted(k)) continue;
          const int where = LocateOnFeatureTol(f, k.point, tol, false);
          if (where == kLocOutside) continue;
          if (mode == kModeSubtract && where == kLocAtStart && fromCrossing) continue;
          next = &k;
          if (where == kLocAtStart) {
            emit = false;
            break;
          }
          const bool wasPartial = IsPartialArc(f, tol);
          f.set_end(k.point);
          FixArcAfterChange(f, wasPartial, tol);
        }
        // f. Written out, zero-length pieces dropped.
        if (emit) {
          if (!options.keep_marks) f.u.std_feat.generated = 0;
          AppendFeatureFixArc(f, *out);
        }
        if (next) break;
        if (cameBack) return false;
        // g. On to the next element of the loop.
        feat = backwards ? PrevIn(shape, feat) : NextIn(shape, feat);
        fromCrossing = false;
        if (feat == entry) cameBack = true;
      }
      cur = next;
    }
    const int32_t last = out->count() - 1;
    if (last >= first) {
      CFeature head;
      if (out->get(first, head)) EndLastAt(*out, first, head.start(), tol);
      result.add_range(true, true, first, last);
    }
  }
}

// The loops of a region read for the loop tests once each: a segmenting reader over each shape, the
// primitives of what it gives and their plan box, made when a test first asks for them. A test of
// one loop against another then costs about the elements near its deciding point, not the two
// loops' length.
class IndexedLoops {
 public:
  IndexedLoops(CPathRgn& r, double tol) : r_(r), tol_(tol), loops_(size_t(r.shape_count())) {}

  struct Loop {
    std::unique_ptr<CSegReader> seg;  // reads a copy of the shape reader it was made on
    std::unique_ptr<CPreparedLoop> prepared;
    CBox3d box;
    bool has_box = false;
  };

  Loop& at(int32_t i) {
    Loop& l = loops_[size_t(i)];
    if (!l.seg) {
      CPathShapeReader shape(r_, i);
      l.seg = std::make_unique<CSegReader>(shape, tol_, kLoopSegMode);
      std::unique_ptr<CLoopReader> copy(l.seg->clone());
      l.prepared = std::make_unique<CPreparedLoop>(*copy, xAccuracy);
      l.has_box = l.prepared->plan_box(l.box);
    }
    return l;
  }

 private:
  CPathRgn& r_;
  double tol_;
  KeptVector<Loop> loops_;
};

// LoopInsideLoop of loop i of x in loop j of y, on loops read once.
bool InsideIndexed(IndexedLoops& x, int32_t i, IndexedLoops& y, int32_t j, int32_t dir, bool* coincide) {
  IndexedLoops::Loop& a = x.at(i);
  IndexedLoops::Loop& b = y.at(j);
  return a.seg->is_inside(*b.seg, a.has_box ? &a.box : nullptr, b.has_box ? &b.box : nullptr, dir, coincide,
                          a.prepared.get(), b.prepared.get());
}

// The same with loop i's direction measured only where the test asks for it: dir_of(i) gives it.
template <class DirOf>
bool InsideIndexedLazy(IndexedLoops& x, int32_t i, IndexedLoops& y, int32_t j, DirOf& dir_of, bool* coincide) {
  IndexedLoops::Loop& a = x.at(i);
  IndexedLoops::Loop& b = y.at(j);
  struct Ask {
    DirOf* of;
    int32_t i;
  } ask{&dir_of, i};
  const auto direction = [](void* c) {
    Ask& q = *static_cast<Ask*>(c);
    return int((*q.of)(q.i));
  };
  return a.seg->is_inside(*b.seg, a.has_box ? &a.box : nullptr, b.has_box ? &b.box : nullptr, direction, &ask,
                          coincide, a.prepared.get(), b.prepared.get());
}

// A loop that holds another (or runs along it) holds its plan box: loops that neither cross nor
// share more than a touch lie inside one another only then. grow covers the chords the tests
// read curves by.
bool BoxHolds(const CBox3d& outer, const CBox3d& inner, double grow) {
  if (EmptyXY(outer) || EmptyXY(inner)) return true;  // nothing to go by: the test decides
  return inner.min.x >= outer.min.x - grow && inner.max.x <= outer.max.x + grow &&
         inner.min.y >= outer.min.y - grow && inner.max.y <= outer.max.y + grow;
}

// The shapes of each side that crossed anything.
KeptVector<uint8_t> CrossedShapes(const KeptVector<Crossing>& xs, CPathRgn* r, bool sideA) {
  KeptVector<uint8_t> out(size_t(r->shape_count()), 0);
  for (const Crossing& c : xs) {
    const ShapeID& id = sideA ? c.a_id : c.b_id;
    if (id.region == r && id.shape >= 0 && id.shape < r->shape_count()) out[size_t(id.shape)] = 1;
  }
  return out;
}

// The plan boxes of a set of loops in a tree, each node holding the box of its children's boxes:
// the boxes that hold a given one are found in about log n steps wherever few hold it, also where
// many overlap it. Thin loops side by side (the slivers left between two stars' spikes) overlap
// their neighbours' boxes by the hundred, so that a sweep over overlapping boxes grows with the
// square of their number, yet hold almost none. Empty boxes are left out: they meet nothing.
class HoldingBoxes {
 public:
  explicit HoldingBoxes(KeptVector<CBox3d> boxes) : boxes_(std::move(boxes)) {
    for (int32_t i = 0; i < int32_t(boxes_.size()); ++i) {
      const CBox3d& b = boxes_[size_t(i)];
      if (!EmptyXY(b)) items_.push_back({{b.min.x, b.min.y, b.max.x, b.max.y}, i});
    }
    if (!items_.empty()) {
      nodes_.reserve(2 * items_.size() / 3 + 2);  // leaves hold 3 to kLeaf boxes
      make(0, int32_t(items_.size()));
    }
  }

  const CBox3d& box(int32_t i) const { return boxes_[size_t(i)]; }

  // Calls f(k) for every box k (not empty) that holds inner with grow to spare, in no set order.
  template <class F>
  void holders(const CBox3d& inner, double grow, F&& f) const {
    if (nodes_.empty() || EmptyXY(inner)) return;
    const Plan in{inner.min.x, inner.min.y, inner.max.x, inner.max.y};
    int32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& nd = nodes_[size_t(stack[--depth])];
      // A box that holds inner lies inside the node's box, so the node's box holds it too.
      if (!Holds(nd.box, in, grow)) continue;
      if (nd.left < 0) {
        for (int32_t q = nd.lo; q < nd.hi; ++q)
          if (Holds(items_[size_t(q)].box, in, grow)) f(items_[size_t(q)].shape);
        continue;
      }
      stack[depth++] = nd.left;
      stack[depth++] = nd.right;
    }
  }

 private:
  // A box in plan, not empty. The boxes are copied next to their shapes' numbers, so that the tree
  // is made and searched over one array in its own order rather than through a list of numbers.
  struct Plan {
    double x0, y0, x1, y1;
  };
  struct Item {
    Plan box;
    int32_t shape;
  };
  struct Node {
    Plan box;
    int32_t lo = 0, hi = 0;          // the run of items_ below the node
    int32_t left = -1, right = -1;  // children; -1 at a leaf
  };
  static constexpr int32_t kLeaf = 6;

  // BoxHolds on boxes that are not empty.
  static bool Holds(const Plan& outer, const Plan& inner, double grow) {
    return inner.x0 >= outer.x0 - grow && inner.x1 <= outer.x1 + grow && inner.y0 >= outer.y0 - grow &&
           inner.y1 <= outer.y1 + grow;
  }

  // Halves at the median of the boxes' centres along the wider spread of them: the depth stays
  // about log2(n / kLeaf), well within the query's stack.
  int32_t make(int32_t lo, int32_t hi) {
    const int32_t at = int32_t(nodes_.size());
    nodes_.emplace_back();
    Plan b = items_[size_t(lo)].box;
    double cx0 = HUGE_VAL, cx1 = -HUGE_VAL, cy0 = HUGE_VAL, cy1 = -HUGE_VAL;
    for (int32_t q = lo; q < hi; ++q) {
      const Plan& k = items_[size_t(q)].box;
      b.x0 = std::min(b.x0, k.x0);
      b.y0 = std::min(b.y0, k.y0);
      b.x1 = std::max(b.x1, k.x1);
      b.y1 = std::max(b.y1, k.y1);
      const double cx = 0.5 * (k.x0 + k.x1), cy = 0.5 * (k.y0 + k.y1);
      cx0 = std::min(cx0, cx);
      cx1 = std::max(cx1, cx);
      cy0 = std::min(cy0, cy);
      cy1 = std::max(cy1, cy);
    }
    nodes_[size_t(at)].box = b;
    nodes_[size_t(at)].lo = lo;
    nodes_[size_t(at)].hi = hi;
    if (hi - lo <= kLeaf) return at;
    const bool alongX = cx1 - cx0 >= cy1 - cy0;
    const int32_t mid = lo + (hi - lo) / 2;
    std::nth_element(items_.begin() + lo, items_.begin() + mid, items_.begin() + hi, [&](const Item& x, const Item& y) {
      const double vx = alongX ? x.box.x0 + x.box.x1 : x.box.y0 + x.box.y1;
      const double vy = alongX ? y.box.x0 + y.box.x1 : y.box.y0 + y.box.y1;
      return vx < vy || (vx == vy && x.shape < y.shape);
    });
    const int32_t left = make(lo, mid);
    const int32_t right = make(mid, hi);
    nodes_[size_t(at)].left = left;
    nodes_[size_t(at)].right = right;
    return at;
  }

  KeptVector<CBox3d> boxes_;
  KeptVector<Item> items_;
  KeptVector<Node> nodes_;
};

// The plan boxes of a region's shapes in a HoldingBoxes.
HoldingBoxes ShapeBoxes(CPathRgn& r) {
  KeptVector<CBox3d> boxes(size_t(r.shape_count()));
  for (int32_t i = 0; i < r.shape_count(); ++i) boxes[size_t(i)] = r.shapes()[size_t(i)].bbox(r.path());
  return HoldingBoxes(std::move(boxes));
}

// Step 4: the number of other's shapes that hold shape of r is odd; for_b: a coincident loop
// counts as holding it. Only the shapes of other whose boxes hold the shape's are tested.
bool ShapeInside(IndexedLoops& mine, CPathRgn& r, int32_t shape, IndexedLoops& theirs, const HoldingBoxes& other,
                 bool for_b) {
  const double tol = 10 * xAccuracy;
  const int32_t dir = ShapeOrientation(r, shape);
  const CBox3d box = r.shapes()[size_t(shape)].bbox(r.path());
  int count = 0;
  other.holders(box, 2 * tol, [&](int32_t k) {
    const CBox3d& kb = other.box(k);
    if (kb.min.x > box.min.x + 2 * tol || !BoxesOverlapXY(box, kb, 0)) return;
    bool coincide = false;
    const bool in = InsideIndexed(mine, shape, theirs, k, dir, &coincide);
    if (in || (for_b && coincide)) ++count;
  });
  return count % 2 == 1;
}

// Step 5: nests the result's shapes (each outer loop followed by its islands); from_b marks the
// shapes that came unchanged from b. A pair of shapes is tested only where their boxes overlap
// and one holds the other, and a shape's direction is measured only when it is tested inside
// another.
void NestResult(CPathRgn& result, const KeptVector<uint8_t>& from_b) {
  const int32_t n = result.shape_count();
  if (n == 0) {
    result.release_path();
    return;
  }
  const double tol = 10 * xAccuracy;
  KeptVector<std::vector<int32_t>> lists(static_cast<size_t>(n));
  IndexedLoops loops(result, tol);
  const HoldingBoxes boxes = ShapeBoxes(result);
  // 1 counter-clockwise, 0 clockwise, 2 unknown; -1 not measured yet. Measured on the loop as the
  // tests read it.
  KeptVector<int32_t> dirs(size_t(n), -1);
  auto dir_of = [&](int32_t i) {
    int32_t& d = dirs[size_t(i)];
    if (d < 0) {
      IndexedLoops::Loop& l = loops.at(i);
      int got = 2;
      d = l.seg->find_direction(got, l.prepared.get()) ? got : 2;
    }
    return d;
  };
  // Whether loop i, made of lines and arcs alone, is read by the tests as it is: its box is then
  // that of what the tests see, where a curve read by chords may stand out of its chords by up to
  // the chord tolerance. -1 not looked at yet.
  KeptVector<int8_t> exact(size_t(n), -1);
  auto exact_loop = [&](int32_t i) {
    int8_t& e = exact[size_t(i)];
    if (e < 0) {
      const CPathShape& s = result.shapes()[size_t(i)];
      CPath* p = result.path();
      e = 1;
      for (int32_t k = s.first; k <= s.last && e; ++k) {
        const int32_t t = p->type_at(k);
        if (t != kFeatLine && t != kFeatRapid && t != kFeatThread && t != kFeatLineIJK && t != kFeatRapidIJK &&
            t != kFeatCircle && t != kFeatArcThread)
          e = 0;
      }
    }
    return e == 1;
  };
  // Whether box o holds box in as the loop of in must be held to lie inside that of o. The walk's
  // loops and the shapes kept whole cross none of the others, so a loop inside another lies within
  // its box but for the distance (xAccuracy) within which the tests take a point to lie on a loop,
  // and for the chords they read curves by. A loop of lines and arcs is read without chords: its
  // box must lie within a few xAccuracy, and the neighbours of a row of thin slivers closer than
  // the chord tolerance are not tested in each other.
  auto holds = [&](const CBox3d& o, const CBox3d& in, int32_t inner) {
    return BoxHolds(o, in, 2 * tol) && (BoxHolds(o, in, 4 * xAccuracy) || !exact_loop(inner));
  };
  auto test_pair = [&](int32_t i, int32_t j) {  // i < j, their boxes overlapping
    const CBox3d& bi = boxes.box(i);
    const CBox3d& bj = boxes.box(j);
    if (holds(bj, bi, i)) {
      bool coin = false;
      const bool in = InsideIndexedLazy(loops, i, loops, j, dir_of, &coin);
      if ((in && !coin) || (coin && from_b[size_t(i)])) {
        lists[size_t(i)].push_back(j);
        return;
      }
    }
    if (holds(bi, bj, j)) {
      bool coin2 = false;
      const bool in2 = InsideIndexedLazy(loops, j, loops, i, dir_of, &coin2);
      if ((in2 && !coin2) || (coin2 && from_b[size_t(j)])) lists[size_t(j)].push_back(i);
    }
  };
  // The pairs of overlapping boxes of which one holds the other as holds asks, each once: the boxes
  // that hold a loop of lines and arcs are looked for within 4 xAccuracy only, as holds drops any
  // other. A row of thin slivers side by side hold their neighbours within 2 tol by the dozen, the
  // more the thinner they are, and each such pair would be listed, sorted and looked at for nothing.
  // A loop alone, as the union of two crossing loops gives, pairs with none: its elements are not
  // read again to know whether it is of lines and arcs.
  KeptVector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; n > 1 && i < n; ++i) {
    const CBox3d& bi = boxes.box(i);
    boxes.holders(bi, exact_loop(i) ? 4 * xAccuracy : 2 * tol, [&](int32_t j) {
      if (j != i && BoxesOverlapXY(bi, boxes.box(j), 0)) pairs.emplace_back(std::min(i, j), std::max(i, j));
    });
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const auto& [i, j] : pairs) test_pair(i, j);
  // The shapes each shape holds, in index order.
  KeptVector<std::vector<int32_t>> held(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    for (int32_t i : lists[size_t(k)]) held[size_t(i)].push_back(k);
  std::vector<CPathShape> order;
  order.reserve(size_t(n));  // each shape is placed once at most
  KeptVector<uint8_t> placed(size_t(n), 0);
  // Each outer loop of a depth followed by the islands of the next depth that it holds.
  for (int32_t depth = 0;; depth += 2) {
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
      if (placed[size_t(i)] || int32_t(lists[size_t(i)].size()) != depth) continue;
      any = true;
      placed[size_t(i)] = 1;
      CPathShape s = result.shapes()[size_t(i)];
      s.outer = 1;
      order.push_back(s);
      for (int32_t k : held[size_t(i)]) {
        const auto& l = lists[size_t(k)];
        if (placed[size_t(k)] || int32_t(l.size()) != depth + 1) continue;
        placed[size_t(k)] = 1;
        CPathShape h = result.shapes()[size_t(k)];
        h.outer = 0;
        order.push_back(h);
      }
    }
    if (!any) break;
  }
  result.shapes().swap(order);
  if (result.shapes().empty()) result.release_path();
}

// The boolean of a and b by mode into result (already distinct from both).
void RunBoolean(RgnBoolStatus& status, CPathRgn& a_in, CPathRgn& b_in, CPathRgn& result,
                const RgnBoolOptions& options, int mode) {
  status = RgnBoolStatus{};
  // Orientation: the walk needs a against b for intersection, with b for union, and b against a
  // for difference.
  CPathRgn aRev, bRev;
  CPathRgn* a = &a_in;
  CPathRgn* b = &b_in;
  const bool same = a_in.direction() == b_in.direction();
  if (mode == kModeIntersect && same) {
    aRev = a_in.reversed_copy(true);
    a = &aRev;
  } else if (mode == kModeUnion && !same) {
    bRev = b_in.reversed_copy(true);
    b = &bRev;
  } else if (mode == kModeSubtract && same) {
    bRev = b_in.reversed_copy(true);
    b = &bRev;
  }
  const CPathRgn& keep = mode == kModeIntersect ? b_in : a_in;
  const bool unionBox = mode == kModeUnion && a_in.box_valid() && b_in.box_valid();
  CBox3d box;
  if (unionBox) {
    box = a_in.bbox();
    const CBox3d& other = b_in.bbox();
    box.max.x = std::max(box.max.x, other.max.x);
    box.max.y = std::max(box.max.y, other.max.y);
    box.min.x = std::min(box.min.x, other.min.x);
    box.min.y = std::min(box.min.y, other.min.y);
  }
  result.reset(keep.direction(), keep.z());

  auto fallback = [&]() {
    status.error = 2;
    result.reset(keep.direction(), keep.z());
    if (mode == kModeIntersect) return;
    result = a_in;
    if (mode == kModeUnion) result.append_region(b_in);
  };

  // The long lists of a boolean (KeptVector) leave their room on the thread for the next one.
  KeptVector<Crossing> xs;
  if (!CollectCrossings(*a, *b, mode, options, xs)) {
    KvLogInfo("region boolean: the crossings of two loops could not be collected");
    fallback();
    return;
  }
  if (xs.size() % 2 == 1) {
    status.error = 1;
    xs.clear();
  }
  if (!xs.empty() && !WalkCrossings(*a, *b, mode, options, xs, result)) {
    KvLogInfo("region boolean: the walk along the crossings did not close");
    fallback();
    return;
  }
  KeptVector<uint8_t> fromB(size_t(result.shape_count()), 0);
  // Step 4: loops that crossed nothing.
  const KeptVector<uint8_t> crossedA = CrossedShapes(xs, a, true), crossedB = CrossedShapes(xs, b, false);
  const double loopTol = 10 * xAccuracy;
  IndexedLoops loopsA(*a, loopTol), loopsB(*b, loopTol);
  const HoldingBoxes aBoxes = ShapeBoxes(*a), bBoxes = ShapeBoxes(*b);
  for (int32_t j = 0; j < a->shape_count(); ++j) {
    if (crossedA[size_t(j)]) continue;
    const bool inside = ShapeInside(loopsA, *a, j, loopsB, bBoxes, false);
    if (inside != (mode == kModeIntersect)) continue;
    result.append_shape(*a, j, mode == kModeIntersect);
    fromB.resize(size_t(result.shape_count()), 0);
  }
  for (int32_t i = 0; i < b->shape_count(); ++i) {
    if (crossedB[size_t(i)]) continue;
    const bool inside = ShapeInside(loopsB, *b, i, loopsA, aBoxes, true);
    if (inside != (mode != kModeUnion)) continue;
    const int32_t before = result.shape_count();
    result.append_shape(*b, i, false);
    if (result.shape_count() == before) continue;
    if (mode == kModeSubtract) {
      CPathShape& s = result.shapes().back();
      s.outer = uint8_t(s.outer == 0);
    }
    fromB.resize(size_t(result.shape_count()), 1);
  }
  NestResult(result, fromB);
  if (unionBox && result.shape_count() > 0) {
    box.max.z = box.min.z = result.z();
    result.set_bbox(box);
  }
  status.crossed = uint8_t(!xs.empty());
}

void Compute(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
             const RgnBoolOptions& options, int mode) {
  if (&a == &b) {
    status = RgnBoolStatus{};
    if (mode == kModeSubtract) {
      result.reset(a.direction(), a.z());
    } else if (&result != &a) {
      result = a;
    }
    return;
  }
  // Built apart and swapped in, so that result may be one of the operands.
  CPathRgn fresh;
  RunBoolean(status, a, b, fresh, options, mode);
  result.swap(fresh);
}

}  // namespace

RgnBoolOptions PluginRgnBoolOptions(bool for_union) {
  RgnBoolOptions o;
  o.filter = for_union ? UnionHitFilter : CutHitFilter;
  o.tolerance = 0.001 * xAccuracy;
  o.keep_marks = 0;
  return o;
}

void RgnIntersect(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                  const RgnBoolOptions& options) {
  Compute(status, a, b, result, options, kModeIntersect);
}

void RgnUnion(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
              const RgnBoolOptions& options) {
  Compute(status, a, b, result, options, kModeUnion);
}

void RgnSubtract(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                 const RgnBoolOptions& options) {
  Compute(status, a, b, result, options, kModeSubtract);
}

void CPathRgn::intersect_with(RgnBoolStatus& status, CPathRgn& other,
                              const RgnBoolOptions& options) {
  status = RgnBoolStatus{};
  if (&other == this || shapes_.empty()) return;
  if (other.shapes_.empty()) {
    reset(direction_, z_);
    return;
  }
  CPathRgn fresh;
  RunBoolean(status, other, *this, fresh, options, kModeIntersect);
  swap(fresh);
}

void CPathRgn::subtract(RgnBoolStatus& status, CPathRgn& other, const RgnBoolOptions& options) {
  status = RgnBoolStatus{};
  if (&other == this) {
    reset(direction_, z_);
    return;
  }
  if (shapes_.empty() || other.shapes_.empty()) return;
  CPathRgn fresh;
  RunBoolean(status, *this, other, fresh, options, kModeSubtract);
  swap(fresh);
}

void CPathRgn::unite_with(RgnBoolStatus& status, CPathRgn& other, const RgnBoolOptions& options) {
  status = RgnBoolStatus{};
  if (&other == this || other.shapes_.empty()) return;
  if (shapes_.empty()) {
    append_region(other);
    return;
  }
  CPathRgn fresh;
  RunBoolean(status, *this, other, fresh, options, kModeUnion);
  swap(fresh);
}

void SplitRgnByPlane(CPathRgn& region, int axis, double value, int mark, CPathRgn& high,
                     CPathRgn& low) {
  if (region.shapes().empty() || (axis != 0 && axis != 1)) return;
  // The cutting box reaches well past the region on every side but the cut, which lies on the
  // value; a value beyond the region still starts the box there.
  const CBox3d rb = region.bbox();
  const double size = std::max(rb.max.x - rb.min.x, rb.max.y - rb.min.y);
  const double margin = 1.0 + 0.1 * size;
  CBox3d box;
  box.min = {rb.min.x - margin, rb.min.y - margin, -0.0};
  box.max = {rb.max.x + margin, rb.max.y + margin, 0};
  double& lo = axis == 0 ? box.min.x : box.min.y;
  double& hi = axis == 0 ? box.max.x : box.max.y;
  lo = value;
  hi = std::max(hi, value + margin);
  CPathRgn cutter(int32_t(axis == 1), 0);
  cutter.add_box_shape(box, mark, true);
  RgnBoolOptions options;
  options.filter = CutHitFilter;
  options.tolerance = xAccuracy;
  options.keep_marks = 0;
  RgnBoolStatus status;
  RgnIntersect(status, cutter, region, high, options);
  RgnSubtract(status, region, cutter, low, options);
}

// ---------------------------------------------------------------- containers

namespace {

RgnBoolOptions ContainerOptions(double tolerance) {
  RgnBoolOptions o;
  o.filter = CutHitFilter;
  o.tolerance = tolerance;
  o.keep_marks = 0;
  return o;
}

bool SameLevel(const CPathRgn& a, const CPathRgn& b) {
  return std::fabs(a.z() - b.z()) <= xAccuracy;
}

// Walks both containers from the highest level down.
bool ContainerBoolean(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                      double tolerance, int mode) {
  if (!result) return false;
  if (first == second && mode != kModeSubtract) {
    RgnContainerClear(result);
    if (first)
      for (auto& r : first->regions) RgnContainerAdd(result, *r);
    return false;
  }
  RgnContainerClear(result);
  if (!first || !second) {
    CRgnContainer* only = first ? first : second;
    const bool keep = only && (mode == kModeUnion || (mode == kModeSubtract && only == first));
    if (keep)
      for (auto& r : only->regions) RgnContainerAdd(result, *r);
    return false;
  }
  const RgnBoolOptions options = ContainerOptions(tolerance);
  bool crossed = false;
  auto& fa = first->regions;
  auto& sb = second->regions;
  size_t i = 0, j = 0;
  while (i < fa.size() || j < sb.size()) {
    const bool both = i < fa.size() && j < sb.size() && SameLevel(*fa[i], *sb[j]);
    if (both) {
      CPathRgn out;
      RgnBoolStatus st;
      if (mode == kModeIntersect) RgnIntersect(st, *sb[j], *fa[i], out, options);
      else if (mode == kModeUnion) RgnUnion(st, *fa[i], *sb[j], out, options);
      else RgnSubtract(st, *fa[i], *sb[j], out, options);
      if (!out.shapes().empty()) RgnContainerAdd(result, out);
      crossed = crossed || st.crossed;
      ++i;
      ++j;
    } else if (j == sb.size() || (i < fa.size() && fa[i]->z() > sb[j]->z())) {
      if (mode != kModeIntersect) RgnContainerAdd(result, *fa[i]);
      ++i;
    } else {
      if (mode == kModeUnion) RgnContainerAdd(result, *sb[j]);
      ++j;
    }
  }
  return crossed;
}

// Builds into a temporary container and swaps it in.
void ContainerInPlace(CRgnContainer** container, CRgnContainer* other, double tolerance,
                      int mode) {
  if (!container || !*container) return;
  CRgnContainer* temp = nullptr;
  OpenRgnPath(&temp, 2, -1, 1, true);
  ContainerBoolean(*container, other, temp, tolerance, mode);
  RgnContainerSwap(container, &temp);
  CloseRgnPath(&temp);
}

}  // namespace

bool RgnContainerIntersectInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                               double tolerance) {
  return ContainerBoolean(first, second, result, tolerance, kModeIntersect);
}

bool RgnContainerUnionInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                           double tolerance) {
  return ContainerBoolean(first, second, result, tolerance, kModeUnion);
}

bool RgnContainerSubtractInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                              double tolerance) {
  return ContainerBoolean(first, second, result, tolerance, kModeSubtract);
}

void RgnContainerIntersect(CRgnContainer** container, CRgnContainer* other, double tolerance) {
  if (!container || *container == other) return;
  ContainerInPlace(container, other, tolerance, kModeIntersect);
}

void RgnContainerUnion(CRgnContainer** container, CRgnContainer* other, double tolerance) {
  if (!container || *container == other || RgnContainerIsEmpty(other)) return;
  ContainerInPlace(container, other, tolerance, kModeUnion);
}

void RgnContainerSubtract(CRgnContainer** container, CRgnContainer* other, double tolerance) {
  if (!container || !*container) return;
  if (*container == other) {
    if ((*container)->writable) RgnContainerClear(*container);
    return;
  }
  if (RgnContainerIsEmpty(other)) return;
  ContainerInPlace(container, other, tolerance, kModeSubtract);
}
