/*
 * Fills the band between two drive chains with points and joins them by LINEs. Both pass makers
 * first measure the chains with ChainArcLengths, and the tables it writes feed the next step:
 * MatchChainRungs for passes along the chains, ResampleChain for passes across them. The resulting
 * points go through one PassWriter, which keeps the point lists and the flat path in step. Work
 * arrays sit in CBlock, so an early return frees them.
 */
#include "toolpaths/solidsupport/drive_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/boundary_chains.h"

namespace {

DrivePassAlloc gAlloc = nullptr;

void* Allocate(size_t bytes) { return gAlloc ? gAlloc(bytes) : std::malloc(bytes); }

// Frees its block on every way out.
template <class T>
struct CBlock {
  // Get expects an empty block, since it does not free what p held. Grow moves the contents with
  // memcpy, so T must be a plain copyable type.
  T* p = nullptr;
  size_t n = 0;  // elements held
  bool Get(size_t count) {
    // At least one element is asked for, because malloc(0) may return null and would look like a
    // memory shortage.
    p = static_cast<T*>(Allocate(std::max<size_t>(1, count) * sizeof(T)));
    n = p ? count : 0;
    return p != nullptr;
  }
  // Room for at least count elements, the old ones kept; false (block unchanged) without memory.
  bool Grow(size_t count) {
    if (count <= n) return true;
    T* q = static_cast<T*>(Allocate(count * sizeof(T)));
    if (!q) return false;
    if (p) std::memcpy(q, p, n * sizeof(T));
    std::free(p);
    p = q;
    n = count;
    return true;
  }
  ~CBlock() { std::free(p); }
};

TPt3d PointOf(const BoundaryPoint& p) { return {p.x, p.y, p.z}; }

TPt3d Lerp(const TPt3d& a, const TPt3d& b, double t) { return a + (b - a) * t; }

bool Same(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 && std::fabs(a.z - b.z) <= 1e-10;
}

// Adds points to the last list and LINEs between them to the flat pass path.
struct PassWriter {
  PassChainList& lists;
  CPath& path;
  bool first = true;  // the next point starts a run without a LINE
  TPt3d previous{};

  // The tag is taken before the LINE is appended, so it equals the index that LINE is about to
  // get. On an empty path the first four points are tagged 0, 0, 1, 2. A new list alone does not
  // reset first, so the path still gets a LINE from the last point of the old list to the first of
  // the new one.
  void Add(const TPt3d& p) {
    if (lists.count == 0) lists.AppendOne();
    lists.data[lists.count - 1].AddPoint(p, path.count(), true);
    if (!first) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(previous);
      f.set_end(p);
      path.append(f);
    }
    first = false;
    previous = p;
  }
};

// The normalised arc-length parameter of vertex j (2 for a chain without length).
double Param(const double* table, double length, int32_t j) { return length > 0 ? table[j] / length : 2.0; }

// The chain's point at parameter t between vertices j - 1 and j (weight 0 without length).
TPt3d PointAt(const BoundaryChain& c, const double* table, double length, int32_t j, double t) {
  const int32_t i = std::max(0, j - 1);
  if (length <= 0 || i == j) return PointOf(c.points[i]);
  const double p0 = table[i] / length, p1 = table[j] / length;
  // Duplicate vertices give p1 == p0 and take weight 0 instead of dividing by zero. The clamp also
  // catches the parameter 2 of a chain without length, which then lands on vertex j.
  double w = p1 > p0 ? (t - p0) / (p1 - p0) : 0.0;
  w = std::clamp(w, 0.0, 1.0);
  return Lerp(PointOf(c.points[i]), PointOf(c.points[j]), w);
}

}  // namespace

void SetDrivePassAlloc(DrivePassAlloc alloc) { gAlloc = alloc; }

double ChainArcLengths(const BoundaryChain& chain, double* table) {
  if (chain.count <= 0 || !chain.points) return 0;
  table[0] = 0;
  for (int32_t j = 1; j < chain.count; ++j) {
    const TPt3d d = PointOf(chain.points[j]) - PointOf(chain.points[j - 1]);
    table[j] = table[j - 1] + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  return table[chain.count - 1];
}

int32_t ResampleChain(const BoundaryChain& chain, const double* table, int32_t n, TPt3d* out) {
  if (chain.count <= 0 || !chain.points || n < 1) return 0;
  out[0] = PointOf(chain.points[0]);
  // Returning here keeps n - 1 below from being zero.
  if (n == 1) return 1;
  const double step = table[chain.count - 1] / (n - 1);
  int32_t made = 1;
  if (step == 0) {
    for (; made < n; ++made) out[made] = out[0];
    return n;
  }
  double c = step;
  for (int32_t j = 1; j < chain.count && made < n; ++j) {
    const double s0 = table[j - 1], s1 = table[j];
    // The strict comparison leaves a sample that falls on a vertex to the next segment, with
    // weight 0. With table 0, 4, 10 and n = 5 the step is 2.5: 2.5 lies in the first segment (w =
    // 0.625), 5 and 7.5 in the second, and 10 is never below the last s1.
    while (c < s1 && made < n) {
      const double w = s1 > s0 ? (c - s0) / (s1 - s0) : 0.0;
      out[made++] = Lerp(PointOf(chain.points[j - 1]), PointOf(chain.points[j]), w);
      c += step;
    }
  }
  // Samples not reached above, normally just the last, take the exact end point, so rounding in
  // the summed c cannot move the chain's end.
  for (; made < n; ++made) out[made] = PointOf(chain.points[chain.count - 1]);
  return n;
}

int32_t MatchChainRungs(const BoundaryChain& a, const BoundaryChain& b, const double* tableA,
                        const double* tableB, ChainRung* rungs) {
  if (a.count <= 0 || b.count <= 0 || !a.points || !b.points) return 0;
  const int32_t lastA = a.count - 1, lastB = b.count - 1;
  const double lenA = tableA[lastA], lenB = tableB[lastB];
  int32_t r = 0;
  rungs[r++] = {PointOf(a.points[0]), PointOf(b.points[0])};
  // A one-point chain's next vertex is its only, and last, one.
  int32_t na = std::min(1, lastA), nb = std::min(1, lastB);
  // With tables 0, 4, 10 and 0, 5, 10 the parameters are 0.4 and 0.5. A advances first, paired
  // with B at weight 0.8; then B's vertex is paired with A at weight 1/6. With the first and last
  // rungs that makes 4, within the room of 3 + 3.
  while (na != lastA || nb != lastB) {
    const double pa = Param(tableA, lenA, na), pb = Param(tableB, lenB, nb);
    // Ties, and zero-length segments at an end, may point the merge at a chain already at its
    // last vertex: the other one advances then.
    const bool advanceA = nb == lastB || (na != lastA && pa < pb);
    if (advanceA) {
      rungs[r++] = {PointOf(a.points[na]), PointAt(b, tableB, lenB, nb, pa)};
      ++na;
    } else {
      rungs[r++] = {PointAt(a, tableA, lenA, na, pb), PointOf(b.points[nb])};
      ++nb;
    }
  }
  rungs[r++] = {PointOf(a.points[lastA]), PointOf(b.points[lastB])};
  return r;
}

int16_t MakeAlongPasses(int32_t s, const BoundaryChain* chains, double stepover, bool zigzag, bool spiral,
                        bool closed, PassChainList& lists, CPath& path) {
  const BoundaryChain& a = chains[s];
  const BoundaryChain& b = chains[s + 1];
  if (a.count <= 0 || b.count <= 0) return 0;
  CBlock<double> ta, tb;
  CBlock<ChainRung> rungs;
  // All work arrays are taken before the first list or LINE is added, which is why a shortage
  // leaves lists and path untouched.
  if (!ta.Get(size_t(a.count)) || !tb.Get(size_t(b.count)) || !rungs.Get(size_t(a.count) + size_t(b.count)))
    return kSurfaceNoMemory;
  ChainArcLengths(a, ta.p);
  ChainArcLengths(b, tb.p);
  const int32_t R = MatchChainRungs(a, b, ta.p, tb.p, rungs.p);
  if (R < 1) return 0;

  int32_t P = 2;
  if (a.count >= 2 && b.count >= 2 && R >= 2 && stepover > 0) {
    const TPt3d d = rungs.p[1].b - rungs.p[1].a;
    // Adding 1.5 before the cut to an integer rounds the number of gaps to the nearest and adds
    // one for the closing pass. A rung of 10 with stepover 3 gives 4.83, so 4 passes; a rung of 11
    // gives 5.17, so 5.
    const double q = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / stepover + 1.5;
    P = q < 2 ? 2 : q > 1e6 ? 1000000 : int32_t(q);
  }
  const bool spiralOn = !zigzag && closed && spiral;
  if (spiralOn) P += 2;
  if (zigzag || closed) lists.AppendOne();

  PassWriter w{lists, path};
  for (int32_t i = 0; i < P; ++i) {
    const double t = double(i) / double(P - 1);
    const bool backward = zigzag && !closed && (i % 2) == 1;
    if (!zigzag && !closed) lists.AppendOne();
    for (int32_t k = 0; k < R; ++k) {
      const int32_t j = backward ? R - 1 - k : k;
      double tj = t;
      // The inner passes share the way from 0 to 1 evenly and each moves on while it goes round.
      // With P = 4, pass 1 runs from 0 to 0.5 and pass 2 from 0.5 to 1. On closed chains the last
      // rung meets the first, so each pass starts where the previous one ended.
      if (spiralOn && i > 0 && i < P - 1)
        tj = (double(i - 1) + (R > 1 ? double(j) / double(R - 1) : 0.0)) / double(P - 2);
      w.Add(Lerp(rungs.p[j].a, rungs.p[j].b, tj));
    }
  }
  return 0;
}

int16_t MakeAcrossPasses(int32_t n, const BoundaryChain* chains, double stepover, bool zigzag,
                         PassChainList& lists, CPath& path) {
  int32_t longest = 1;
  // One pair of length tables serves every pair of chains, so they are sized for the longest
  // chain.
  for (int32_t i = 0; i < n; ++i) longest = std::max(longest, chains[i].count);
  CBlock<double> ta, tb;
  CBlock<TPt3d> bp, bq;
  if (!ta.Get(size_t(longest)) || !tb.Get(size_t(longest)) || !bp.Get(1000 / 3) || !bq.Get(1000 / 3))
    return kSurfaceNoMemory;
  if (zigzag) lists.AppendOne();
  PassWriter w{lists, path};
  bool toggle = true;
  bool firstPair = true;
  for (int32_t s = 0; s + 1 < n; s += 2) {
    const BoundaryChain& a = chains[s];
    const BoundaryChain& b = chains[s + 1];
    if (a.count <= 0 || b.count <= 0) continue;
    const double la = ChainArcLengths(a, ta.p), lb = ChainArcLengths(b, tb.p);
    const double L = std::max(la, lb);
    const double ratio = stepover > 0 ? L / stepover : 0.0;
    const int32_t m = ratio < 2 ? 0 : ratio > 1e6 ? 1000000 : int32_t(ratio);
    // A length of 10 with stepover 3 gives m = 3 and K = 4 samples. A ratio below 2, or no
    // stepover, gives just the two ends.
    const int32_t K = (m < 2 ? 1 : m) + 1;
    if (!bp.Grow(size_t(K)) || !bq.Grow(size_t(K))) return kSurfaceNoMemory;
    ResampleChain(a, ta.p, K, bp.p);
    ResampleChain(b, tb.p, K, bq.p);
    int32_t k0 = 0;
    if (!firstPair) {
      // toggle tells where the zigzag stands: true means the next pass starts on the first chain,
      // false on the second.
      const TPt3d start = !zigzag || toggle ? bp.p[0] : bq.p[0];
      const TaggedPointList* last = lists.count > 0 ? &lists.data[lists.count - 1] : nullptr;
      const ChainPoint* end = last && last->count > 0 ? &last->data[last->count - 1] : nullptr;
      if (end && Same(start, {end->x, end->y, end->z})) {
        k0 = 1;
      } else if (zigzag) {
        lists.AppendOne();
        // The gap to the new pair gets no LINE, and the zigzag starts again from the first chain.
        w.first = true;
        toggle = true;
      }
    }
    firstPair = false;
    for (int32_t k = k0; k < K; ++k) {
      if (!zigzag) {
        lists.AppendOne();
        w.Add(bp.p[k]);
        w.Add(bq.p[k]);
      } else {
        toggle = !toggle;
        w.Add(toggle ? bq.p[k] : bp.p[k]);
        w.Add(toggle ? bp.p[k] : bq.p[k]);
      }
    }
  }
  return 0;
}
