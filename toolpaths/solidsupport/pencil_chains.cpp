/*
 * Strings the corner points of two sets into chains of lines and appends them to a path. Each
 * round seeds at a point that is still start-free, walks backward over end-free points, then
 * forward over start-free ones, and only the forward walk writes steps. Both walks share one
 * position, so the second begins where the first stopped. The two flags on the points are the
 * state carried between rounds: walks clear them as they go, and the work ends when no start-free
 * point is left.
 */
#include "toolpaths/solidsupport/pencil_chains.h"

#include <algorithm>
#include <cstring>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "toolpaths/solidsupport/curve_ranges.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_corners.h"

namespace {

constexpr int16_t kNoMemory = -5262;

// A nonzero flag picks the first set and 0 the second, the same coding that FindChainSeed writes
// into a position.
const CornerPointSet& SetOf(uint8_t flag, const CornerPointSet& first, const CornerPointSet& second) {
  return flag ? first : second;
}

double Dist2(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The walk's work array of candidates, rebuilt at every step.
struct Candidates {
  Handle h = nullptr;
  int32_t n = 0;
  ~Candidates() {
    if (h) DisposeHandle(h);
  }
  bool Add(const ChainCandidate& c) {
    if (!GrowHandleArray(&h, n, int32_t(sizeof(ChainCandidate)))) return false;
    // The handle is dereferenced after growing because growing may move the block; for the same
    // reason a pointer from data() holds only until the next Add.
    std::memcpy(*h + size_t(n) * sizeof(ChainCandidate), &c, sizeof c);
    ++n;
    return true;
  }
  const ChainCandidate* data() const { return h ? reinterpret_cast<const ChainCandidate*>(*h) : nullptr; }
};

// Every point of lines [begin, end) of one set whose flag (end-free or start-free) is set and
// that lies nearer than the link distance.
bool CollectFrom(const CornerPointSet& s, uint8_t flag, int32_t begin, int32_t end, bool endFree, const TPt3d& at,
                 double linkDist2, const CFeature* lastStep, Candidates& out) {
  for (int32_t l = begin; l < end; ++l) {
    const CornerLine* line = s.Line(l);
    if (!line) continue;
    for (int32_t j = 0; j < line->count; ++j) {
      const CornerPoint& p = s.Point(l, j);
      if (!(endFree ? p.endFree : p.startFree)) continue;
      const TPt3d q = s.PointAt(l, j);
      const double d2 = Dist2(q, at);
      // Both sides are squared distances, and a point exactly at the limit is left out.
      if (!(d2 < linkDist2)) continue;
      ChainCandidate c;
      c.x = q.x;
      c.y = q.y;
      c.z = q.z;
      c.dist2 = d2;
      c.direction = ChainDirectionValue(lastStep, q);
      c.point = j;
      c.line = l;
      c.set = flag;
      if (!out.Add(c)) return false;
    }
  }
  return true;
}

// The point comes back writable although the sets are const, which is how Walk clears its flags.
CornerPoint& PointOf(const ChainWalkPos& pos, const CornerPointSet& first, const CornerPointSet& second) {
  return SetOf(pos.set, first, second).Point(pos.line, pos.point);
}

// One walk from pos, clearing the end-free (backward) or start-free (forward) flag of every point
// it reaches; a forward walk writes its steps into t. False when memory ran out.
bool Walk(ChainWalkPos& pos, bool endFree, const CornerPointSet& first, const CornerPointSet& second,
          double linkDist2, CPath* t, const CFeature& lineTemplate) {
  // The flag must go before the search, or the point would find itself as nearest candidate at
  // distance 0.
  CornerPoint& start = PointOf(pos, first, second);
  (endFree ? start.endFree : start.startFree) = 0;
  TPt3d at = SetOf(pos.set, first, second).PointAt(pos.line, pos.point);
  CFeature step;
  bool haveStep = false;
  for (;;) {
    Candidates cands;
    const CandidateRanges r = CandidateLines(pos, first, second);
    // Before the first step there is no direction, so every candidate gets -1 and the nearest wins
    // whichever way it lies.
    const CFeature* last = haveStep ? &step : nullptr;
    if (!CollectFrom(SetOf(pos.set, first, second), pos.set, r.ownBegin, r.ownEnd, endFree, at, linkDist2, last,
                     cands))
      return false;
    const uint8_t other = pos.set ? 0 : 1;
    if (!CollectFrom(SetOf(other, first, second), other, r.otherBegin, r.otherEnd, endFree, at, linkDist2, last,
                     cands))
      return false;
    ChainWalkPos next;
    TPt3d q;
    // Running out of candidates is the normal end; pos then names the last point reached.
    if (!NearestCandidate(cands.data(), cands.n, next, q)) return true;
    CornerPoint& p = PointOf(next, first, second);
    (endFree ? p.endFree : p.startFree) = 0;
    step = lineTemplate;
    step.set_start(at);
    step.set_end(q);
    haveStep = true;
    if (t) t->append(step);
    pos = next;
    at = q;
  }
}

}  // namespace

bool AddPencilChain(Handle* chains, int32_t count, const PencilChain& c) {
  if (!GrowHandleArray(chains, count, int32_t(sizeof(PencilChain)))) return false;
  std::memcpy(**chains + size_t(count) * sizeof(PencilChain), &c, sizeof c);
  return true;
}

bool FindChainSeed(const CornerPointSet& first, const CornerPointSet& second, ChainWalkPos& out) {
  const CornerPointSet* sets[2] = {&first, &second};
  for (int s = 0; s < 2; ++s) {
    const CornerPointSet& set = *sets[s];
    for (int32_t l = 0; l < set.Count(); ++l) {
      const CornerLine* line = set.Line(l);
      if (!line) continue;
      for (int32_t j = 0; j < line->count; ++j)
        if (set.Point(l, j).startFree) {
          out.set = s == 0 ? 1 : 0;
          out.line = l;
          out.point = j;
          return true;
        }
    }
  }
  out.line = out.point = -1;
  return false;
}

CandidateRanges CandidateLines(const ChainWalkPos& pos, const CornerPointSet& first, const CornerPointSet& second) {
  const CornerPointSet& own = SetOf(pos.set, first, second);
  const CornerPointSet& other = SetOf(pos.set ? 0 : 1, first, second);
  CandidateRanges r;
  r.ownBegin = std::max(pos.line - 3, 0);
  r.ownEnd = std::min(pos.line + 3, own.Count() - 1) + 1;
  r.otherBegin = 0;
  r.otherEnd = other.Count();
  return r;
}

double ChainDirectionValue(const CFeature* lastStep, const TPt3d& p) {
  if (!lastStep || lastStep->type != kFeatLine) return -1;
  const TPt3d a = lastStep->start(), q = lastStep->end();
  // Dot product in XY of the last step and the move to p. After a step from (0,0) to (1,0), a
  // point at (3,0) gives 2 and one at (0.5,0) gives -0.5, which counts as turning back.
  return (p.y - q.y) * (q.y - a.y) + (p.x - q.x) * (q.x - a.x);
}

bool NearestCandidate(const ChainCandidate* c, int32_t n, ChainWalkPos& pos, TPt3d& point) {
  int32_t best = -1;
  // Points that do not turn back come first, even if a nearer one lies behind; on equal distance
  // the earlier entry stays.
  for (int32_t i = 0; i < n; ++i)
    if (c[i].direction >= 0 && (best < 0 || c[i].dist2 < c[best].dist2)) best = i;
  // With nothing ahead, the nearest point of any direction is taken, so a chain may turn back
  // rather than end.
  if (best < 0)
    for (int32_t i = 0; i < n; ++i)
      if (best < 0 || c[i].dist2 < c[best].dist2) best = i;
  if (best < 0) return false;
  pos.set = c[best].set;
  pos.line = c[best].line;
  pos.point = c[best].point;
  point = {c[best].x, c[best].y, c[best].z};
  return true;
}

int16_t LinkPencilChains(CornerPointSet& first, CornerPointSet& second, const SurfaceParams& params,
                         int32_t& chainCount, Handle& chains, CPath& path, double linkDist2, const trOpInfo& info) {
  chainCount = 0;
  chains = nullptr;
  CFeature lineTemplate;
  lineTemplate.set_type(kFeatLine);
  const double close = 2 * params.passSpacing;
  CPath t;
  if (!t.open(2, -1)) return kNoMemory;
  for (;;) {
    ChainWalkPos pos;
    // If a forward walk misses its seed, the same seed is found again. The backward walk then has
    // fewer end-free points, until the seed itself starts the forward walk and loses its flag.
    if (!FindChainSeed(first, second, pos)) break;
    // Back from the seed to the valley's end, then forward from there writing the chain.
    if (!Walk(pos, true, first, second, linkDist2, nullptr, lineTemplate) ||
        !Walk(pos, false, first, second, linkDist2, &t, lineTemplate)) {
      t.close();
      return kNoMemory;
    }
    // At least three steps, so four points. Shorter chains are dropped, but their points stay
    // used.
    if (t.count() > 2) {
      TPt3d last, head;
      if (path.last_point(&last, nullptr) && t.first_point(&head, nullptr)) LinkMove(path, last, head, false, &info);
      PencilChain c;
      // Taken after the link move, so the range first to last, both inclusive, covers the chain
      // alone.
      c.first = path.count();
      t.copy_to(path);
      c.last = path.count() - 1;
      TPt3d a, b;
      CFeature f;
      path.get(c.first, f);
      a = f.start();
      path.get(c.last, f);
      b = f.end();
      // With passSpacing 0.5 the limit is 1: ends 0.8 apart (0.64 < 1) are closed by a line that
      // joins the range, ends 1.2 apart stay open.
      if (Dist2(a, b) < close * close) {
        CFeature closing = lineTemplate;
        closing.set_start(b);
        closing.set_end(a);
        path.append(closing);
        c.last = path.count() - 1;
      }
      if (!AddPencilChain(&chains, chainCount, c)) {
        t.close();
        return kNoMemory;
      }
      ++chainCount;
    }
    t.clear();
  }
  t.close();
  return 0;
}
