#include "pathdata/offsets/offset_loops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

bool IsBridge(const CFeature& f) { return f.type == kFeatLine && f.u.std_feat.generated != 0; }

int32_t NextBridge(CPath& p, int32_t from) {
  CFeature f;
  for (int32_t i = std::max(from, 0); i < p.count(); ++i)
    if (p.get(i, f) && IsBridge(f)) return i;
  return -1;
}

void CopyPiece(CPath& p, CPathPos from, CPathPos to, CPath& q) {
  CTrimReader r(&p, from, to);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) q.append(r.current(f));
}

// The path started at element i (elements i .. n-1, then 0 .. i-1).
void CopyRotated(CPath& p, int32_t i, CPath& out) {
  CFeature f;
  const int32_t n = p.count();
  for (int32_t k = 0; k < n; ++k)
    if (p.get((i + k) % n, f)) out.append(f);
}

}  // namespace

bool HasBridgeLine(CPath& path) { return NextBridge(path, 0) >= 0; }

bool FindBridgeCrossing(CRandomReader& after, CRandomReader& before, BridgeCrossing& out) {
  FeaturePair pair;
  const int32_t nextToBridge = before.first();
  // The before range is read once and every probe tests only the elements near it: testing the
  // whole range again for each element after the bridge made long offsets quadratic per bridge.
  // The hits, and so the first one taken, are those of a collection over the whole range.
  const CPreparedLoop beforeLoop(before, 0.001 * xAccuracy);
  for (after.reset(); !after.at_end(); after.next()) {
    pair.clear_carried();
    after.current(pair.probe);
    beforeLoop.collect(nullptr, pair);
    if (pair.hits.empty()) continue;
    // The element just before the bridge ends where the bridge starts: touching there is no
    // crossing.
    const LoopHit* hit = &pair.hits[0];
    if (hit->index == nextToBridge && hit->place == 2) {
      if (pair.hits.size() < 2) continue;
      hit = &pair.hits[1];
    }
    out.point = hit->pt();
    out.before = hit->index;
    out.after = after.index();
    out.kind = hit->place;
    return true;
  }
  return false;
}

bool TrimLoopsAtBridges(CPath& path, bool dropMarkers, bool strict, CPath& out) {
  CPath q;
  if (!q.open(2, -1)) return false;
  CPathPos s{0, 0.0};
  int32_t search = 0;
  const int32_t last = path.count() - 1;
  for (;;) {
    const int32_t k = NextBridge(path, search);
    if (k < 0) {
      CopyPiece(path, s, CPathPos{last, 1.0}, q);
      out.swap(q);
      q.close();
      return true;
    }
    if (k == 0 || k == last) return false;
    CPathReader afterRange(&path, k + 1, last);
    CPathReader beforeRange(&path, s.index, k - 1);
    CReverseReader before(beforeRange, true);
    BridgeCrossing c;
    if (k - 1 < s.index || !FindBridgeCrossing(afterRange, before, c)) {
      if (strict) return false;
      search = k + 1;
      continue;
    }
    CFeature fb, fa;
    path.get(c.before, fb);
    path.get(c.after, fa);
    const double g = fb.param(c.point), o = fa.param(c.point);
    if (c.before < s.index || (c.before == s.index && s.parameter > g)) throw TrimException("invalid hits");
    CopyPiece(path, s, CPathPos{c.before, g}, q);
    if (!dropMarkers) {
      CFeature f;
      for (int32_t i = c.before; i <= c.after; ++i)
        if (path.get(i, f) && !IsMoveElemKind(f.type)) q.append(f);
    }
    s = CPathPos{c.after, o};
    search = c.after;
  }
}

namespace {

// A place where the offset crosses itself, seen from the element it lies on: walking that element
// forwards past it, the winding number just left of the path changes by step.
struct SelfCrossing {
  CPathPos at;
  TPt3d point;
  int step = 0;
};

bool Before(const CPathPos& a, const CPathPos& b) {
  return a.index < b.index || (a.index == b.index && a.parameter < b.parameter);
}

int SignOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

// The unit tangent of element i at parameter t.
bool TangentAt(CPath& path, int32_t i, double t, TPt3d& out) {
  CFeature f;
  return path.get(i, f) && f.deriv_at(t, out);
}

// The side (1 left, -1 right, 0 along) of direction `along` to which the other path runs after
// the hit, and the side it came from. A hit at a vertex of the other path is judged on the two
// elements that meet there, so that a vertex the other path merely touches counts for nothing.
bool HitSides(CPath& path, const LoopHit& h, const TPt3d& along, int& before, int& after) {
  const int32_t n = path.count();
  TPt3d tin, tout;
  if (h.place == 2 || h.place == 3) {
    const int32_t next = h.place == 2 ? h.index : (h.index + 1) % n;
    const int32_t prev = (next + n - 1) % n;
    if (!TangentAt(path, prev, 1, tin) || !TangentAt(path, next, 0, tout)) return false;
  } else {
    CFeature f;
    if (!path.get(h.index, f) || !f.deriv_at(std::clamp(f.param(h.pt()), 0.0, 1.0), tin)) return false;
    tout = tin;
  }
  before = -SignOf(Cross2(along, tin));
  after = SignOf(Cross2(along, tout));
  return true;
}

// The winding number of the offset just left of element i's middle, from a ray along the
// element's normal (away to its left, or to its right: the winding there is one lower), every
// crossing counted with its sense. False when the ray leaves from a crossing, runs along an
// element or touches one: another ray is then tried.
bool WindingLeftOf(CPath& path, const CPreparedLoop& loop, int32_t i, bool toLeft, double reach, int& winding) {
  CFeature f;
  TPt3d t;
  if (!path.get(i, f) || !IsMoveElemKind(f.type) || !f.deriv_at(0.5, t)) return false;
  const TPt3d m = f.point_at(0.5), dir = toLeft ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
  FeaturePair pair;
  pair.set_line_probe(m, TPt3d{m.x + reach * dir.x, m.y + reach * dir.y, m.z});
  loop.collect(nullptr, pair);
  winding = toLeft ? 0 : 1;
  bool own = false;
  for (const LoopHit& h : pair.hits) {
    if (h.index == i && !own && h.distance <= 10 * xAccuracy) {
      own = true;  // the ray's start on the element itself
      continue;
    }
    if (h.distance <= 10 * xAccuracy || h.overlap || h.tangent) return false;
    int before = 0, after = 0;
    if (!HitSides(path, h, dir, before, after) || after == 0) return false;
    if (before == after) continue;  // a vertex the ray only touches
    winding += after;  // crossing to the ray's left: the point lies to that element's left
  }
  return own;
}

// Every crossing of the closed path with itself, on both elements it lies on, in path order; the
// joints between neighbouring elements are no crossings. Each element is probed against the
// elements after its neighbour only, so that each pair is met once.
std::vector<SelfCrossing> SelfCrossings(CPath& path, const CPreparedLoop& loop) {
  std::vector<SelfCrossing> out;
  const int32_t n = path.count();
  CFeature f, g;
  for (int32_t i = 0; i + 2 < n; ++i) {
    const int32_t to = i == 0 ? n - 2 : n - 1;
    if (to < i + 2 || !path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    FeaturePair pair;
    pair.probe = f;
    loop.collect_range(i + 2, to, pair);
    for (const LoopHit& h : pair.hits) {
      // A crossing at this element's end is met again from the next element, at its start.

      if (h.index <= i + 1 || h.probe_place == 3 || h.overlap || !path.get(h.index, g)) continue;
      const double t = std::clamp(f.param(h.pt()), 0.0, 1.0);
      TPt3d along;
      if (!f.deriv_at(t, along)) continue;
      int before = 0, after = 0;
      if (!HitSides(path, h, along, before, after) || after == 0 || before == after) continue;
      // Walking on past it, the other element runs on to our left (after 1): the region just left
      // of us lies to its right, one winding lower; walking the other element on, ours runs to
      // its right and the winding left of it rises.
      out.push_back(SelfCrossing{CPathPos{i, t}, h.pt(), -after});
      const double u = h.place == 2 ? 0.0 : h.place == 3 ? 1.0 : std::clamp(g.param(h.pt()), 0.0, 1.0);
      out.push_back(SelfCrossing{CPathPos{h.index, u}, h.pt(), after});
    }
  }
  std::sort(out.begin(), out.end(), [](const SelfCrossing& a, const SelfCrossing& b) { return Before(a.at, b.at); });
  return out;
}

// The sign of the area the closed path encloses: 1 counter-clockwise, 0 clockwise, 2 none.
int32_t AreaDirection(CPath& path) {
  double a = 0;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    const TPt3d p = f.start(), q = f.end();
    a += 0.5 * (p.x * q.y - q.x * p.y);
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = r > 0 ? f.length() / r : 0;
      const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
    }
  }
  return a > 0 ? 1 : a < 0 ? 0 : 2;
}

}  // namespace

bool CutClosedOffsetLoops(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  if (n == 0 || (direction != 0 && direction != 1)) return false;
  CBox3d box;
  if (!path.bbox_2d(box)) return false;
  const double reach = 2 * (std::fabs(box.max.x - box.min.x) + std::fabs(box.max.y - box.min.y)) + 1;
  const CPreparedLoop loop(path, 0, n - 1, 0.001 * xAccuracy);
  const std::vector<SelfCrossing> crossings = SelfCrossings(path, loop);
  // The winding number just left of the path's start, from rays off elements spread along the
  // path: two that agree settle it (at most 64 rays are cast).
  int w = 0;
  bool found = false;
  std::vector<int> seen, stepsBefore(1, 0);  // the steps of the crossings before each one
  for (const SelfCrossing& c : crossings) stepsBefore.push_back(stepsBefore.back() + c.step);
  for (int32_t tries = 0; tries < std::min<int32_t>(2 * n, 64) && !found; ++tries) {
    const int32_t i = int32_t((int64_t(tries / 2) * 7919) % n);
    int wi = 0;
    if (!WindingLeftOf(path, loop, i, tries % 2 == 1, reach, wi)) continue;
    const CPathPos mid{i, 0.5};
    const auto k = std::lower_bound(crossings.begin(), crossings.end(), mid,
                                    [](const SelfCrossing& c, const CPathPos& p) { return Before(c.at, p); });
    wi -= stepsBefore[size_t(k - crossings.begin())];
    found = std::find(seen.begin(), seen.end(), wi) != seen.end();
    w = wi;
    seen.push_back(wi);
  }
  if (!found) return false;
  // The true offset bounds the region the path winds round once the way its source runs: left of
  // it winding 1 and right of it 0 counter-clockwise, 0 and -1 clockwise.
  const int keep = direction == 1 ? 1 : 0;
  struct Piece {
    CPathPos from, to;
    TPt3d start, end;
  };
  std::vector<Piece> kept;
  CPathPos at{0, 0.0};
  TPt3d atPoint{};
  CFeature f;
  if (path.get(0, f)) atPoint = f.start();
  auto close = [&](const CPathPos& to, const TPt3d& toPoint) {
    if (w == keep && Before(at, to)) {
      if (!kept.empty() && kept.back().to.index == at.index && kept.back().to.parameter == at.parameter)
        kept.back().to = to, kept.back().end = toPoint;
      else
        kept.push_back(Piece{at, to, atPoint, toPoint});
    }
  };
  for (const SelfCrossing& c : crossings) {
    close(c.at, c.point);
    w += c.step;
    at = c.at;
    atPoint = c.point;
  }
  if (path.get(n - 1, f)) close(CPathPos{n - 1, 1.0}, f.end());
  if (kept.empty()) return false;
  // A piece running to the path's end goes on at its start.
  if (kept.size() > 1 && kept.back().to.index == n - 1 && kept.back().to.parameter == 1.0 &&
      kept.front().from.index == 0 && kept.front().from.parameter == 0.0) {
    kept.insert(kept.begin(), kept.back());
    kept.pop_back();
  }
  // The kept pieces must make one closed chain: each ends where the next starts.
  for (size_t k = 0; k < kept.size(); ++k) {
    const TPt3d a = kept[k].end, b = kept[(k + 1) % kept.size()].start;
    if (std::hypot(a.x - b.x, a.y - b.y) > xAccuracy) return false;
  }
  CPath q;
  if (!q.open(2, -1)) return false;
  for (size_t k = 0; k < kept.size(); ++k) {
    const Piece& p = kept[k];
    CopyPiece(path, p.from, p.to, q);
    if (!dropMarkers) {
      // The non-motion elements of the loop cut out after this piece.
      const Piece& next = kept[(k + 1) % kept.size()];
      for (int32_t i = p.to.index; i != next.from.index; i = (i + 1) % n)
        if (path.get(i, f) && !IsMoveElemKind(f.type)) q.append(f);
    }
  }
  out.swap(q);
  q.close();
  return true;
}

namespace {

// The bridge cut from a start on the true offset: the middle of an element (not a bridge) whose
// left and right lie in and out of the region the offset winds round once, by rays both ways.
bool TrimFromTrueStart(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  CBox3d box;
  if (n == 0 || !path.bbox_2d(box)) return false;
  const double reach = 2 * (std::fabs(box.max.x - box.min.x) + std::fabs(box.max.y - box.min.y)) + 1;
  const CPreparedLoop loop(path, 0, n - 1, 0.001 * xAccuracy);
  const int keep = direction == 1 ? 1 : 0;
  CFeature f;
  for (int32_t tries = 0; tries < std::min<int32_t>(n, 256); ++tries) {
    const int32_t i = int32_t((int64_t(tries) * 7919) % n);
    int left = 0, right = 0;
    if (!path.get(i, f) || IsBridge(f) || !WindingLeftOf(path, loop, i, true, reach, left) ||
        !WindingLeftOf(path, loop, i, false, reach, right) || left != right || left != keep)
      continue;
    CPath rotated;
    if (!rotated.open(2, -1)) return false;
    CopyPiece(path, CPathPos{i, 0.5}, CPathPos{n - 1, 1.0}, rotated);
    CopyPiece(path, CPathPos{0, 0.0}, CPathPos{i, 0.5}, rotated);
    bool ok = false;
    try {
      ok = TrimLoopsAtBridges(rotated, dropMarkers, false, out);
    } catch (...) {
      rotated.close();
      throw;
    }
    rotated.close();
    return ok;
  }
  return false;
}

}  // namespace

bool RemoveOffsetLoops(CPath& path, bool dropMarkers, bool rotateBack, CPath& out, int32_t direction) {
  CPathReader whole(&path);
  if (HasBridgeLine(path) && whole.is_closed(xAccuracy)) {
    // A closed offset is cut by winding, so that a loop running across its start is cut like any
    // other: the bridges alone, searched from a start that may lie inside a loop, would keep it.
    // Without the source's direction the offset's own area tells it: its loops are small.
    if (direction != 0 && direction != 1) direction = AreaDirection(path);
    // Where the winding cannot be read cleanly, the bridges are cut from a start on the true
    // offset.
    if (!CutClosedOffsetLoops(path, direction, dropMarkers, out) && !TrimFromTrueStart(path, direction, dropMarkers, out))
      return false;
    if (rotateBack) RotateToLowestSource(out);
    return true;
  }
  return TrimLoopsAtBridges(path, dropMarkers, false, out);
}

void RotateToLowestSource(CPath& path) {
  CFeature f;
  int32_t at = -1, lowest = INT32_MAX;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    if (f.u.std_feat.ref.slot < lowest) {
      lowest = f.u.std_feat.ref.slot;
      at = i;
    }
  }
  if (at <= 0) return;
  CPath t;
  if (!t.open(2, -1)) return;
  CopyRotated(path, at, t);
  path.swap(t);
  t.close();
}

void CleanPathRotating(CPath& path, CPath& out, bool usePocketCleaner, int32_t direction, int32_t option) {
  const int32_t n = path.count();
  const int32_t limit = int32_t(n * 0.35);
  for (int32_t i = 0; i < std::max(n, 1); ++i) {
    CPath t;
    if (!t.open(2, -1)) return;
    CopyRotated(path, i, t);
    out.clear();
    if (usePocketCleaner) {
      // The pocket cleaner belongs to pocketing; without it nothing is written.
      (void)option;
      auto& hook = RegionEngineHooks::Get().cleanLoopPath;
      if (hook) hook(t, out, direction);
    } else {
      RemovePathLoops(t, out, false, true, false);
    }
    t.close();
    if (out.count() > limit) return;
  }
}
