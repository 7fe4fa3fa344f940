/*
 * Walks the upper envelope of one plane's cuts, seen as straight chords over u (distance along the
 * line) and height, and turns it into a pass of the set. The walk follows one chord until another
 * rises through it or starts above it, or until it ends; then it drops to the highest chord below
 * or jumps to the next start. Pieces go through AppendCutPiece into a temporary path, are filtered
 * in plain mode or fitted in curve mode, and reach the set's path only after a complete walk. The
 * rest supplies vertical link lines, the two plain-mode filters and the drawing of plane elements
 * in space.
 */
#include "toolpaths/surfacepasses/cut_envelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/vecmat.h"
#include "services/surface_warning.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/interval_tree.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

// One margin serves distances in u, heights, slopes and chord parameters alike; two values closer
// than this count as equal and the next criterion decides.
constexpr double kTiny = 1e-10;

// The link tolerance is the cut tolerance / 100, which the operation creation sets as the run's
// gap tolerance.
double LinkTolerance() { return GapTolerance(); }
double CutTolerance() { return GapTolerance() * 100; }

// A point of the plane. Path elements hold the same pair as x = u and y = height, which is why
// heights are read from y further down.
struct Pt {
  double u, z;
};
// Linear in t even for curve pieces: the walk decides on chords alone, and the curve's shape
// matters only when a piece is appended.
Pt At(const VSCutItem& it, double t) {
  return {it.cut.u0 + t * (it.cut.u1 - it.cut.u0), it.cut.z0 + t * (it.cut.z1 - it.cut.z0)};
}
// Positive when b points to the left of a, with u to the right and height upwards.
double Cross(double au, double az, double bu, double bz) { return au * bz - az * bu; }
double Slope(const Pt& a, const Pt& b) { return CutSlope(a.u, a.z, b.u, b.z); }
// Steeper by more than the walk's margin. Two faces that meet along a pass line (a tangent seam)
// hand over the same chords, their heights a rounding apart; a bare comparison would let that
// rounding pick the face, and a part in inches would be walked along other faces than the same
// part in millimetres, its runs broken elsewhere. Within the margin the item met first stays.
bool Steeper(double a, double b) { return a > b + kTiny; }

std::vector<CFeature> ReadAll(CPath& path) {
  std::vector<CFeature> out(size_t(std::max(path.count(), 0)));
  for (int32_t i = 0; i < path.count(); ++i) path.get(i, out[size_t(i)]);
  return out;
}
void WriteAll(CPath& path, const std::vector<CFeature>& els) {
  path.clear();
  for (const CFeature& f : els) path.append(f);
}

// Link lines are recognised by the face -2 they are made with. A bridge takes the face of a real
// piece and so stops counting as a link.
bool IsLink(const CFeature& f) { return FeatureFace(f) == -2; }

// Serves a single trace. Progress is kept in the list itself: the live range t0..t1 of each item
// shrinks from the left as the walk takes it up, so a list that has been walked is no longer in
// its starting state.
class Walker {
 public:
  Walker(VSCutRun& run, VSPathSet* set, VSCutList* list, IntervalNode* tree, SurfaceStopProc stop)
      : run_(run), set_(set), list_(list), tree_(tree), stop_(stop) {}
  ~Walker() {
    IdListRelease(&query_);
    if (tmp_.is_open()) tmp_.close();
  }

  // Returns 0 for an empty list without adding a pass, -5262 when the id list or the tree query
  // fails and -5256 when the stop callback ends the walk.
  int16_t Trace() {
    if (list_->count <= 0 || !list_->items) return 0;
    if (tree_) {
      if (IdListInit(&query_, 500) != 0) return -5262;
    } else {
      // Ascending u0 is what allows the scans in Gather, Drop and Next to stop early and Next to
      // search by bisection.
      SortCutList(list_);
      // Prefix maxima of the ends: the scan ahead of an item starts at the first item that may
      // still reach it.
      reach_.resize(size_t(list_->count));
      double m = -3.4e38;
      // The ends themselves are not ordered, but their running maxima are, so they can be
      // bisected. Ends 5, 3, 9 give 5, 5, 9: a search for 4 starts at item 0, a search for 6 skips
      // straight to item 2.
      for (int32_t i = 0; i < list_->count; ++i) reach_[size_t(i)] = m = std::max(m, list_->items[i].cut.u1);
    }
    run_.currentCuts = list_;
    tmp_.open(2, -1);
    plane_ = NewVSPlanePath(set_, list_->curveFlag, set_->tool, set_->tolerance);
    std::copy(list_->planePoint, list_->planePoint + 3, plane_->planePoint);
    std::copy(list_->lineDirection, list_->lineDirection + 3, plane_->lineDirection);
    AppendPass(set_, set_->count, plane_);
    crossings_ = CrossingArrayPlace();
    capacity_ = CrossingCapacityPlace();

    int16_t status = Walk();
    if (status != 0) return status;  // what was written stays out of the set
    // In curve mode the pieces may still be waiting in the run at this point, so the filters,
    // which work on the elements of tmp_, are for plain mode only.
    if (!list_->curveFlag && PostFiltersApply()) {
      BridgeShallowDips(plane_, tmp_);
      status = MergeShortSegments(plane_, tmp_);
    }
    // The walk flushes a run only when a later piece breaks it, so the last run is still held here
    // and would be lost without this call. In plain mode there is no run and nothing happens.
    FlushPlaneRun(run_, plane_, tmp_);
    if (plane_->run) {
      plane_->run->close();
      delete plane_->run;
      plane_->run = nullptr;
    }
    // Taken before the copy, so that first and count delimit this pass in the path shared by the
    // whole set: with 120 elements there already and 35 copied, first is 120 and count 35.
    plane_->first = set_->path.count();
    tmp_.copy_to(set_->path);
    plane_->count = set_->path.count() - plane_->first;
    return status;
  }

 private:
  VSCutItem& Item(int32_t i) { return list_->items[i]; }
  // The live ends bound the part of the chord that the walk may still use.
  Pt LiveStart(int32_t i) { return At(Item(i), Item(i).t0); }
  Pt LiveEnd(int32_t i) { return At(Item(i), Item(i).t1); }

  // Finds the leftmost start, then settles ties within 1e-10 by the higher start and after that by
  // the steeper chord. Ties are measured from the fixed u of the leftmost start, so a row of close
  // starts cannot shift the reference.
  int32_t FirstCut() {
    int32_t best = 0;
    for (int32_t i = 1; i < list_->count; ++i)
      if (Item(i).cut.u0 < Item(best).cut.u0) best = i;
    const double u = Item(best).cut.u0;
    for (int32_t i = 0; i < list_->count; ++i) {
      if (i == best || std::fabs(Item(i).cut.u0 - u) > kTiny) continue;
      const VSCut& a = Item(i).cut;
      const VSCut& b = Item(best).cut;
      if (a.z0 > b.z0 + kTiny ||
          (std::fabs(a.z0 - b.z0) <= kTiny &&
           CutSlope(a.u0, a.z0, a.u1, a.z1) > CutSlope(b.u0, b.z0, b.u1, b.z1) + kTiny))
        best = i;
    }
    return best;
  }

  // The item's live end lies to the left of the way along c.
  bool TurnsLeft(const Pt& cs, const Pt& ce, int32_t j) {
    const Pt e = LiveEnd(j);
    return Cross(ce.u - cs.u, ce.z - cs.z, e.u - cs.u, e.z - cs.z) > 0;
  }

  int16_t Add(double u, double z, int32_t item, int32_t kind) {
    return int16_t(AddCrossing(crossings_, capacity_, &count_, u, z, item, kind));
  }

  // Records where item j takes over from the chord cs-ce, if it does. Kind 1 is a start above the
  // chord, reached by a step up; kind 0 is a place where j meets the chord and leaves it upwards.
  int16_t Consider(int32_t c, int32_t j, const Pt& cs, const Pt& ce) {
    if (j == c) return 0;
    const Pt a0 = LiveStart(j), a1 = LiveEnd(j);
    // Near-vertical items cannot take over here. Those starting at the chord's end or beyond are
    // left to Drop and Next.
    if (std::fabs(a1.u - a0.u) <= 1e-8 || a1.u < cs.u - kTiny || a0.u > ce.u - kTiny) return 0;
    if (a0.u > cs.u && a0.u < ce.u - kTiny) {
      // Height of the chord under j's start. On a chord from (0, 0) to (10, 10), an item starting
      // at (4, 6) finds zc = 4 and gives a kind 1 crossing at (4, 4).
      const double zc = cs.z + (a0.u - cs.u) * (ce.z - cs.z) / (ce.u - cs.u);
      if (a0.z > zc + 1e-13) {
        if (a0.u - cs.u <= kTiny) return TurnsLeft(cs, ce, j) ? Add(a0.u, zc, j, 0) : int16_t(0);
        return Add(a0.u, zc, j, 1);
      }
    }
    const double ru = ce.u - cs.u, rz = ce.z - cs.z, qu = a1.u - a0.u, qz = a1.z - a0.z;
    if (std::fabs(ru) < 1e-13 || std::fabs(qu) < 1e-13) return 0;
    // An item that is not above the chord at its start can only come out on top if it climbs
    // faster.
    if (!(Slope(a0, a1) > Slope(cs, ce))) return 0;
    const double den = Cross(ru, rz, qu, qz);
    if (den == 0) return 0;
    // s is the place along the chord, t along the item. Chord (0, 0)-(10, 0) and item (2, -2)-(6,
    // 2) give den = 40, s = 16 / 40 = 0.4 and t = 20 / 40 = 0.5, so they cross at (4, 0).
    const double s = Cross(a0.u - cs.u, a0.z - cs.z, qu, qz) / den;
    const double t = Cross(a0.u - cs.u, a0.z - cs.z, ru, rz) / den;
    // A meeting in the last 1e-8 of either piece is no crossing; at the chord's end Drop makes the
    // choice instead.
    if (s < -kTiny || s > 0.99999999 || t < 0 || t > 0.99999999) return 0;
    if (std::fabs(a0.u - cs.u) <= kTiny && !TurnsLeft(cs, ce, j)) return 0;
    return Add(cs.u + s * ru, cs.z + s * rz, j, 0);
  }

  // True when a is to be taken before b at the same u.
  bool Better(const VSCrossing& a, const VSCrossing& b) {
    // A start above the chord wins over a crossing at the same u, because the crossing lies on the
    // chord and therefore lower.
    if (a.kind != b.kind) return a.kind == 1;
    if (a.kind == 1) {
      const Pt sa = LiveStart(a.item), sb = LiveStart(b.item);
      if (sa.z > sb.z + kTiny) return true;
      if (sb.z > sa.z + kTiny) return false;
      return Steeper(Slope(sa, LiveEnd(a.item)), Slope(sb, LiveEnd(b.item)));
    }
    // Both crossings lie on the same chord at practically the same u, so their heights agree and
    // only the slope onwards can separate them.
    return Steeper(Slope({a.u, a.z}, LiveEnd(a.item)), Slope({b.u, b.z}, LiveEnd(b.item)));
  }

  void AppendPiece(int32_t i, double t0, double t1) {
    CFeature f;
    // The element is built afresh from the whole item and trimmed as a copy, so the same item can
    // supply several separate pieces.
    CutPieceFeature(list_->curveFlag, list_->axisFlag, Item(i), f);
    AppendCutPiece(run_, plane_, f, t0, t1, tmp_);
  }

  // The candidates ahead of c, from the scan or from the tree.
  int16_t Gather(int32_t c, const Pt& cs, const Pt& ce) {
    count_ = 0;
    if (tree_) {
      // The range reaches a little past the chord's end so that items starting exactly there are
      // in the query. Drop and Next read the same query_ afterwards, hence Gather must run first
      // for the current chord.
      const double range[2] = {cs.u, ce.u + kTiny};
      query_.count = 0;
      if (QueryIntervals(tree_, range, *list_, &query_) < 0) return -5262;
      for (int32_t k = 0; k < query_.count; ++k)
        if (int16_t rc = Consider(c, query_.ids[k], cs, ce)) return rc;
      return 0;
    }
    const int32_t from = int32_t(std::lower_bound(reach_.begin(), reach_.end(), cs.u - kTiny) - reach_.begin());
    for (int32_t j = from; j < list_->count; ++j) {
      // Later items start further right still, so none of them can meet this chord.
      if (Item(j).cut.u0 > ce.u - kTiny) break;
      if (int16_t rc = Consider(c, j, cs, ce)) return rc;
    }
    return 0;
  }

  // Items whose live piece spans e: the highest, then the steepest.
  int32_t Drop(int32_t c, double e, double* zAt) {
    int32_t best = -1;
    double bz = 0, bs = 0;
    auto test = [&](int32_t j) {
      if (j == c) return;
      const Pt a0 = LiveStart(j), a1 = LiveEnd(j);
      // The item must go on beyond e by the margin; one that ends there too would not carry the
      // walk forward.
      if (!(a0.u <= e + kTiny && a1.u >= e + kTiny)) return;
      const double du = a1.u - a0.u;
      const double z = du != 0 ? a0.z + (e - a0.u) * (a1.z - a0.z) / du : a0.z;
      const double s = Slope({e, z}, a1);
      // Height decides first, and the slope from e onwards only when the heights agree within
      // 1e-10.
      if (best < 0 || z > bz + kTiny || (std::fabs(z - bz) <= kTiny && Steeper(s, bs))) best = j, bz = z, bs = s;
    };
    if (tree_) {
      for (int32_t k = 0; k < query_.count; ++k) test(query_.ids[k]);
    } else {
      const int32_t from = int32_t(std::lower_bound(reach_.begin(), reach_.end(), e + kTiny) - reach_.begin());
      for (int32_t j = from; j < list_->count && Item(j).cut.u0 <= e + kTiny; ++j) test(j);
    }
    *zAt = bz;
    return best;
  }

  // Order of candidates after a gap: leftmost live start, then highest, then steepest.
  bool NextBetter(int32_t a, int32_t b) {
    const Pt sa = LiveStart(a), sb = LiveStart(b);
    if (sa.u < sb.u - kTiny) return true;
    if (sa.u > sb.u + kTiny) return false;
    if (sa.z > sb.z + kTiny) return true;
    if (sb.z > sa.z + kTiny) return false;
    return Steeper(Slope(sa, LiveEnd(a)), Slope(sb, LiveEnd(b)));
  }

  // Finds where the walk resumes when nothing lies under the end of c; -1 means that the plane is
  // finished.
  int32_t Next(int32_t c, double e) {
    int32_t best = -1;
    if (tree_) {
      for (int32_t k = 0; k < query_.count; ++k) {
        const int32_t j = query_.ids[k];
        if (j != c && LiveStart(j).u > e - kTiny && (best < 0 || NextBetter(j, best))) best = j;
      }
      // The query only covers the neighbourhood of the current chord, so the tree is searched
      // further right when it holds no start beyond e.
      if (best >= 0) return best;
      double key = 0;
      int32_t id = -1;
      auto u0 = [](int32_t i, const void* ctx) { return static_cast<const VSCutList*>(ctx)->items[i].cut.u0; };
      return FindNextAbove(tree_, e, u0, list_, &key, &id) == 1 ? id : -1;
    }
    // An item that starts left of e has had its live start moved only to where the walk has been;
    // the candidates are the items from the first that starts beyond e - 1e-10.
    const VSCutItem* items = list_->items;
    int32_t j = int32_t(std::upper_bound(items + c + 1, items + list_->count, e - kTiny,
                                         [](double x, const VSCutItem& it) { return x < it.cut.u0; }) -
                        items);
    for (; j < list_->count; ++j) {
      // A live start never lies left of the item's own u0, so once u0 passes the best live start
      // no later item can win.
      if (best >= 0 && Item(j).cut.u0 > LiveStart(best).u + kTiny) break;
      if (LiveStart(j).u > e - kTiny && (best < 0 || NextBetter(j, best))) best = j;
    }
    return best;
  }

  // Each round writes what c contributes and moves to another item. An item left behind may be
  // taken up again later; its live start is then moved to the take-up point, so no stretch is
  // written twice.
  int16_t Walk() {
    int32_t c = FirstCut();
    for (;;) {
      if (stop_ && stop_()) return -5256;
      const Pt cs = LiveStart(c), ce = LiveEnd(c);
      if (int16_t rc = Gather(c, cs, ce)) return rc;
      if (count_ > 0) {
        // Fetched anew in each round through its place, since AddCrossing is given that place and
        // the capacity along with it.
        VSCrossing* x = *crossings_;
        int32_t first = 0;
        // The nearest crossing has to come first: beyond it c is no longer on top, so crossings
        // further along c mean nothing.
        for (int32_t k = 1; k < count_; ++k)
          if (x[k].u < x[first].u) first = k;
        int32_t chosen = first;
        for (int32_t k = 0; k < count_; ++k)
          if (k != chosen && std::fabs(x[k].u - x[first].u) <= kTiny && Better(x[k], x[chosen])) chosen = k;
        const VSCrossing pick = x[chosen];
        // A crossing at the chord's very start only switches items and writes no piece.
        if (pick.u > cs.u + kTiny) AppendPiece(c, Item(c).t0, CutParamAt(Item(c), pick.u, pick.z));
        // Only a crossing cuts into the new item. With kind 1 the item begins at its own start,
        // and the step up to it becomes a link line when the pieces are joined.
        if (pick.kind == 0) SetCutParam(list_, kCutParamStart, pick.item, CutParamAt(Item(pick.item), pick.u, pick.z));
        c = pick.item;
        continue;
      }
      AppendPiece(c, Item(c).t0, Item(c).t1);
      double z = 0;
      const int32_t d = Drop(c, ce.u, &z);
      if (d >= 0) {
        // Moves the start of the lower item to the point straight below the end of c, so its part
        // further left is not cut.
        SetCutParam(list_, kCutParamStart, d, CutParamAt(Item(d), ce.u, z));
        c = d;
        continue;
      }
      const int32_t n = Next(c, ce.u);
      if (n < 0) return 0;
      c = n;
    }
  }

  VSCutRun& run_;
  VSPathSet* set_;
  VSCutList* list_;
  IntervalNode* tree_;
  SurfaceStopProc stop_;
  VSPlanePath* plane_ = nullptr;
  CPath tmp_;
  std::vector<double> reach_;
  IdList query_;
  VSCrossing** crossings_ = nullptr;
  int32_t* capacity_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace

uint32_t FeatureAttr(const CFeature& f) { return uint32_t(f.u.std_feat.attr); }
int32_t FeatureFace(const CFeature& f) { return f.u.std_feat.ref.slot; }

// Without a tree the list is sorted in place, so item indices held by the caller from before no
// longer fit.
int16_t TraceCutEnvelope(VSCutRun& run, VSPathSet* set, VSCutList* list, SurfaceStopProc stop) {
  Walker w(run, set, list, nullptr, stop);
  return w.Trace();
}

// The tree hands out item indices, so the list keeps its order here and must be the one the tree
// was built over.
int16_t TraceCutEnvelopeIndexed(VSCutRun& run, VSPathSet* set, VSCutList* list, IntervalNode* tree,
                                SurfaceStopProc stop) {
  Walker w(run, set, list, tree, stop);
  return w.Trace();
}

CFeature& CutPieceFeature(int32_t curveFlag, int32_t axisFlag, const VSCutItem& item, CFeature& f) {
  // Works on a copy, since flattening the normals must not change the listed cut.
  VSCut c = item.cut;
  if (curveFlag) {
    // The chord stands in for a control vector only when the normal has no in-plane part.
    auto flat = [](float* n) {
      if (std::hypot(double(n[0]), double(n[1])) >= 1e-15) n[2] = 0;
    };
    flat(c.n0);
    flat(c.n1);
  }
  CutToFeature(curveFlag, axisFlag, c, f);
  return f;
}

// Attribute of the vertical line between the end of p and the start of q. The higher of the two
// pieces is a, with p taken at equal heights; its bits 12 and 13 can settle the result before
// kinds are compared. A kind times 256 is its attribute form, so kind 2 gives 512.
uint32_t LinkKind(const CFeature& p, const CFeature& q) {
  const bool qUpper = q.start().y > p.end().y;
  const uint32_t a = FeatureAttr(qUpper ? q : p), b = FeatureAttr(qUpper ? p : q);
  const int32_t m = GetSurfaceMode();
  switch ((a >> 12) & 3) {
    case 1: return 256;
    case 2: return 512;
    case 3:
      if (m == 4) return 512;
      break;
    default: break;
  }
  const uint32_t ka = PieceKindBits(a), kb = PieceKindBits(b);
  // In these modes the upper piece alone decides and the lower one is ignored.
  if (m == 4 || m == 5 || m == 10) {
    if (IsHeldPiece(a)) return 771;
    if (a & 0x400) return 515;
    return ka * 256;
  }
  if (IsHeldPiece(a) && IsHeldPiece(b)) return 771;
  if (ka == kb) return ka * 256;
  // From here on the kinds differ, or the modes above would have returned, so the surface mode
  // picks the side.
  switch (m) {
    case 3:
    case 9: return 512;
    case 7: return IsHeldPiece(a) && kb == 1 ? 256 : 512;
    case 8:
      if (!IsHeldPiece(a)) return ka * 256;
      return kb == 1 ? 512 : 256;
    default: return 256;
  }
}

// Adds the link only where the path's end and the start of f share their u but not their height.
// True means the link is now the path's last element, which FlushPlaneRun relies on to draw it.
bool AddLinkLine(CPath& path, const CFeature& f, VSPlanePath* plane) {
  TPt3d last;
  if (!path.last_point(&last, nullptr)) return false;
  const TPt3d s = f.start();
  const double linkTolerance = plane ? plane->tolerance / 100 : LinkTolerance();
  if (std::fabs(s.x - last.x) > linkTolerance || std::fabs(s.y - last.y) <= kTiny) return false;
  CFeature prev;
  path.get(path.count() - 1, prev);
  path.append(MakeLinkLine(last, s, -2, LinkKind(prev, f)));
  return true;
}

bool PostFiltersApply() {
  const int32_t m = GetSurfaceMode();
  return m != 0 && m != 4 && m != 5 && m != 10;
}

// Replaces a link down, the floor and the link back up by one line across the top when the dip is
// narrower than the link tolerance. With a tolerance of 0.0001, a drop at u = 5 from height 3 and
// a rise to 3 at u = 5.00005 become the line (5, 3)-(5.00005, 3).
void BridgeShallowDips(VSPlanePath* plane, CPath& path) {
  (void)plane;
  std::vector<CFeature> els = ReadAll(path);
  std::vector<CFeature> out;
  bool changed = false;
  int32_t open = -1;  // index in out of the descending link
  for (CFeature& f : els) {
    out.push_back(f);
    if (!IsLink(f)) continue;
    const TPt3d s = f.start(), e = f.end();
    if (s.y > e.y) {
      // A second descent replaces the first, so a rise is paired with the nearest drop before it.
      open = int32_t(out.size()) - 1;
    } else if (s.y < e.y && open >= 0) {
      const TPt3d from = out[size_t(open)].start();
      if (std::fabs(e.x - from.x) < LinkTolerance()) {
        // The line takes the piece the dip interrupts.
        const CFeature& host = open > 0 ? out[size_t(open) - 1] : out[size_t(open) + 1];
        // Built before the resize below, which may destroy the element host refers to.
        const CFeature bridge = MakeLinkLine(from, e, FeatureFace(host), FeatureAttr(host));
        out.resize(size_t(open));
        out.push_back(bridge);
        changed = true;
        NoteSurfaceWarning(-5277);
      }
      open = -1;
    }
  }
  if (changed) WriteAll(path, out);
}

// Grows q over the following short pieces as long as one line stays close to all the joints it
// swallows. Measuring each joint again for every new line keeps small deviations from adding up.
int16_t MergeShortSegments(VSPlanePath* plane, CPath& path) {
  (void)plane;
  const double tol = CutTolerance(), limit = 30 * tol;
  std::vector<CFeature> els = ReadAll(path);
  if (els.size() < 2) return 0;
  std::vector<CFeature> out;
  bool changed = false;
  CFeature q = els[0];
  std::vector<TPt3d> starts{q.start()};
  auto near = [](const std::vector<TPt3d>& pts, const TPt3d& a, const TPt3d& b, double t) {
    const double du = b.x - a.x, dz = b.y - a.y, len = std::hypot(du, dz);
    for (const TPt3d& p : pts) {
      const double d = len > 0 ? std::fabs(Cross(du, dz, p.x - a.x, p.y - a.y)) / len : std::hypot(p.x - a.x, p.y - a.y);
      if (d > t) return false;
    }
    return true;
  };
  for (size_t i = 1; i < els.size(); ++i) {
    const CFeature& r = els[i];
    const uint32_t qa = FeatureAttr(q), ra = FeatureAttr(r);
    // With a cut tolerance of 0.01, pieces up to 0.3 long may merge, straying 0.03 when the low
    // byte of r is set and 0.0133 otherwise.
    const double threshold = (ra & 0xFF) ? 3 * tol : 1.33 * tol;
    const TPt3d qs = q.start(), qe = q.end(), rs = r.start(), re = r.end();
    const double ql = q.length(), rl = r.length();
    // The last condition accepts only joints where the path bends upwards. From (-1, 0) over (0,
    // 0) to (1, 1) the product is -1 and the pieces merge: the new line passes above the joint.
    // Over a crest, to (1, -1), it is +1 and they stay apart.
    bool merge = ql <= limit && rl <= limit && IsHeldPiece(qa) == IsHeldPiece(ra) &&
                 PieceKindBits(qa) == PieceKindBits(ra) && std::fabs(rs.x - qe.x) <= kTiny &&
                 std::fabs(rs.y - qe.y) <= kTiny &&
                 Cross(qs.x - qe.x, qs.y - qe.y, re.x - qe.x, re.y - qe.y) < -kTiny;
    if (merge) {
      // Tried on a copy, so a refused merge leaves the joints of q as they were.
      std::vector<TPt3d> pts = starts;
      pts.push_back(rs);
      merge = near(pts, qs, re, threshold);
      if (merge) {
        // The longer part gives the face; the attribute stays that of q.
        q = MakeLinkLine(qs, re, ql >= rl ? FeatureFace(q) : FeatureFace(r), qa);
        starts = std::move(pts);
        changed = true;
        continue;
      }
    }
    out.push_back(q);
    q = r;
    starts.assign(1, rs);
  }
  out.push_back(q);
  if (changed) WriteAll(path, out);
  return 0;
}

int PieceColour(uint32_t attr) {
  if (IsHeldPiece(attr)) return 1;
  return PieceKindBits(attr) == 2 ? 4 : 0;
}

// Places a point of the plane in space at P + u * d, with the height added to P's z less the
// corner radius. For P (10, 20, 5), d (0, 1) and radius 2, the point (3, 4) lands on (10, 23, 7).
void DrawPlaneElement(const CFeature& f, const double* P, const double* d, double cornerRadius, int colour) {
  CFeature g(f);
  if (g.type != kFeatLine && g.type != kFeatCubic) {
    // (u, height, 0) -> (u, 0, height), turned about Z onto the line and moved to its point.
    trMatrix toXZ, turn, move, m;
    RotationMatrix(toXZ, TPt3d{1, 0, 0}, 1, 0);
    RotationMatrix(turn, d[1], d[0]);
    TranslationMatrix(move, TPt3d{P[0], P[1], P[2] - cornerRadius});
    // The matrix concatenated last acts on the element first, so this order must stay.
    GetIdentityMatrix(m);
    ConcatMatrices(m, move);
    ConcatMatrices(m, turn);
    ConcatMatrices(m, toXZ);
    ClassifyMatrix(m);
    g.transform(m);
    DrawPathFeature(g, 0, colour);
    return;
  }
  auto map = [&](const TPt3d& p) {
    return TPt3d{P[0] + p.x * d[0], P[1] + p.x * d[1], P[2] + p.y - cornerRadius};
  };
  const TPt3d s = map(f.start()), e = map(f.end());
  if (g.type == kFeatCubic) {
    // By bytes: the vectors of the packed record need not be aligned.
    FeatCubic& cu = g.u.std_feat.feat_type.acubic;
    for (float* at : {cu.d1, cu.d2}) {
      float v[3];
      std::memcpy(v, at, sizeof v);
      // Both parts are saved before v is overwritten. The vectors are directions, so they are
      // turned onto the line without the offset of P.
      const double du = v[0], dz = v[1];
      v[0] = float(du * d[0]), v[1] = float(du * d[1]), v[2] = float(dz);
      std::memcpy(at, v, sizeof v);
    }
  }
  g.set_start(s);
  g.set_end(e);
  DrawPathFeature(g, 0, colour);
}

// Draws the items whole, whatever part of them the walk has used up.
void DrawCutItems(const VSCutList& list, double cornerRadius) {
  for (int32_t i = 0; i < list.count; ++i) {
    CFeature f;
    CutPieceFeature(list.curveFlag, list.axisFlag, list.items[i], f);
    DrawPlaneElement(f, list.planePoint, list.lineDirection, cornerRadius, PieceColour(list.items[i].cut.attr));
  }
}

// Reads the elements back from the shared path by first and count, so it shows the pass as stored,
// with links and filters applied.
void DrawPlanePath(const VSPlanePath& plane, double cornerRadius) {
  if (!plane.set) return;
  for (int32_t i = 0; i < plane.count; ++i) {
    CFeature f;
    plane.set->path.get(plane.first + i, f);
    DrawPlaneElement(f, plane.planePoint, plane.lineDirection, cornerRadius, PieceColour(FeatureAttr(f)));
  }
}
