#include "pathdata/offsets/offset_loops.h"

#include <climits>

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

bool RemoveOffsetLoops(CPath& path, bool dropMarkers, bool rotateBack, CPath& out) {
  if (TrimLoopsAtBridges(path, dropMarkers, false, out)) return true;
  CPathReader whole(&path);
  if (!whole.is_closed(xAccuracy)) return false;
  for (int32_t i = 1; i < path.count(); ++i) {
    CPath t;
    if (!t.open(2, -1)) return false;
    CopyRotated(path, i, t);
    const bool ok = TrimLoopsAtBridges(t, dropMarkers, false, out);
    t.close();
    if (ok) {
      if (rotateBack) RotateToLowestSource(out);
      return true;
    }
  }
  return false;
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
