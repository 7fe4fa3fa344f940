/*
 * Cuts closed boundary chains with a family of parallel lines and turns the crossings into passes
 * or point lists. FillSections rotates the chains, gathers the crossings of all lines in one
 * shared buffer and notes which range belongs to which line. The linkers then start from an unused
 * pair of crossings, and Continuation carries the work to the next line until no pair fits. They
 * rely on chains that start at their lowest point, on crossings sorted along their line and on the
 * closing entry of the range table.
 */
#include "toolpaths/solidsupport/section_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/boundary_chains.h"  // kSurfaceNoMemory

namespace {

SectionReallocProc g_realloc = nullptr;

// The buffer releases its block with std::free, so a replacement has to return memory that
// std::free accepts.
void* Grow(void* block, size_t bytes) { return g_realloc ? g_realloc(block, bytes) : std::realloc(block, bytes); }

constexpr int32_t kInitialCrossings = 100;

// Position along a section line, at right angles to u: for u = (0, 1) it is x, for u = (1, 0) it
// is -y.
double Along(const TPt3d& u, double x, double y) { return u.y * x - u.x * y; }

}  // namespace

SectionReallocProc SetSectionCrossingRealloc(SectionReallocProc proc) {
  const SectionReallocProc old = g_realloc;
  g_realloc = proc;
  return old;
}

int32_t SectionCrossingBuffer::Init() {
  // Freeing first lets a used buffer be initialised again without leaking its block.
  Free();
  void* block = Grow(nullptr, sizeof(SectionCrossing) * kInitialCrossings);
  if (!block) return kSurfaceNoMemory;
  records = static_cast<SectionCrossing*>(block);
  capacity = kInitialCrossings;
  return 0;
}

int32_t SectionCrossingBuffer::Add(int32_t chain, double param, const TPt3d& p, int32_t tag) {
  if (count >= capacity) {
    // Doubling beyond this point would overflow the 32-bit capacity.
    if (capacity > INT32_MAX / 2) return kSurfaceNoMemory;
    // A buffer that never went through Init starts at 100 here; after that it goes 200, 400 and so
    // on.
    const int32_t grown = capacity > 0 ? capacity * 2 : kInitialCrossings;
    void* block = Grow(records, sizeof(SectionCrossing) * size_t(grown));
    if (!block) return kSurfaceNoMemory;  // the old block stays valid and owned
    records = static_cast<SectionCrossing*>(block);
    capacity = grown;
  }
  // The block is raw memory with no constructor run, so each field has to be set here.
  SectionCrossing& r = records[count++];
  r.tag = tag;
  r.used = 0;
  r.chain = chain;
  r.param = param;
  r.x = p.x;
  r.y = p.y;
  r.z = p.z;
  return 0;
}

void SectionCrossingBuffer::Free() {
  std::free(records);
  records = nullptr;
  count = capacity = 0;
}

// Continuation compares chain parameters without wrapping round the end, so the seam must lie at
// the low end of u, where the section lines begin to climb. The chain has to be closed, and its
// points must come from malloc because the old block is freed here.
void RotateChainToMin(BoundaryChain& chain, const TPt3d& u) {
  const int32_t count = chain.count;
  if (count < 2 || !chain.points) return;
  int32_t n = 0;
  double best = chain.points[0].x * u.x + chain.points[0].y * u.y;
  for (int32_t i = 1; i < count; ++i) {
    const double d = chain.points[i].x * u.x + chain.points[i].y * u.y;
    // The strict test keeps the first of several equally low points.
    if (d < best) {
      best = d;
      n = i;
    }
  }
  if (n == 0) return;
  auto* fresh = static_cast<BoundaryPoint*>(std::malloc(sizeof(BoundaryPoint) * size_t(count)));
  if (!fresh) return;
  // Point 0 repeats the last point, so after the last point the copy goes on from point 1.
  int32_t from = n;
  for (int32_t k = 0; k < count; ++k) {
    fresh[k] = chain.points[from];
    // With 5 points and the minimum at 3, the copy takes points 3, 4, 1, 2, 3 and is closed again.
    from = from + 1 < count ? from + 1 : 1;
  }
  std::free(chain.points);
  chain.points = fresh;
}

int32_t ChainCrossings(int32_t chainCount, const BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                       double v, SectionCrossingBuffer& buffer) {
  const int32_t start = buffer.count;
  for (int32_t c = 0; c < chainCount; ++c) {
    const BoundaryChain& ch = chains[c];
    for (int32_t j = 1; j < ch.count; ++j) {
      const BoundaryPoint& a = ch.points[j - 1];
      const BoundaryPoint& b = ch.points[j];
      const double d0 = (a.x - origin.x) * u.x + (a.y - origin.y) * u.y;
      const double d1 = (b.x - origin.x) * u.x + (b.y - origin.y) * u.y;
      // The end with the larger value belongs to the segment, so a line through a vertex is
      // crossed once where the chain passes through it, twice at a maximum, never at a minimum.
      if (!((d0 < v && v <= d1) || (d1 < v && v <= d0))) continue;
      // End values 2 and 6 with v = 3 give m = 0.25; on the segment ending at point 3 the
      // parameter is then 2.25.
      const double m = (v - d0) / (d1 - d0);
      const TPt3d p{a.x + (b.x - a.x) * m, a.y + (b.y - a.y) * m, a.z + (b.z - a.z) * m};
      if (buffer.Add(c, (j - 1) + m, p, -b.tag) != 0) return kSurfaceNoMemory;
    }
  }
  const int32_t added = buffer.count - start;
  if (added > 1)
    std::sort(buffer.records + start, buffer.records + buffer.count,
              [&u](const SectionCrossing& a, const SectionCrossing& b) {
                return Along(u, a.x, a.y) < Along(u, b.x, b.y);
              });
  return added;
}

namespace {

// The crossings of every line into the buffer and the range table (n + 1 entries). 0 or -5262.
int32_t FillSections(int32_t chainCount, BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                     const std::vector<double>& offsets, SectionCrossingBuffer& buffer,
                     std::vector<SectionRange>& ranges) {
  // Rotation has to come before the cutting, because the stored parameters count from the chain's
  // first point.
  for (int32_t c = 0; c < chainCount; ++c) RotateChainToMin(chains[c], u);
  if (const int32_t e = buffer.Init(); e != 0) return e;
  try {
    ranges.assign(offsets.size() + 1, SectionRange{});
  } catch (const std::bad_alloc&) {
    return kSurfaceNoMemory;
  }
  for (size_t k = 0; k < offsets.size(); ++k) {
    ranges[k].first = buffer.count;
    if (ChainCrossings(chainCount, chains, origin, u, offsets[k], buffer) < 0) return kSurfaceNoMemory;
    ranges[k].end = buffer.count;
  }
  // The closing entry is an empty range, so Continuation can look one line past the last and find
  // nothing there. This needs at least one offset; the callers return early when there is none.
  ranges.back().first = ranges.back().end = ranges[offsets.size() - 1].end;
  return 0;
}

TPt3d PointOf(const SectionCrossing& c) { return {c.x, c.y, c.z}; }

// The pair on line i + 1 that continues the stretch (b, b + 1) of line i along the chains: B
// the nearest crossing before b on b's chain, E the nearest after b + 1 on b + 1's chain, and
// they must form the pair (B, B + 1) on line i + 1. -1 when the pass ends there, also when that
// pair was written already: continuing onto it would cut it twice.
int32_t Continuation(const SectionRange* ranges, int32_t i, const SectionCrossingBuffer& buffer, int32_t b) {
  // Take a square of side 10 run counterclockwise from (0, 0), u = (0, 1), and lines at 2 and 4.
  // The left crossings have parameters 3.8 and 3.6, the right ones 1.2 and 1.4. From b = 0 the
  // nearest lower parameter on the left is record 2 and the nearest higher on the right is record
  // 3, so the pass goes on at 2.
  const SectionCrossing* r = buffer.records;
  const int32_t lo = ranges[i].first, hi = ranges[i + 1].end;
  int32_t B = -1, E = -1;
  double bestB = 0, bestE = 0;
  // Line i is searched along with line i + 1: if the chain comes back to line i first, that
  // crossing is the nearest and the pass ends.
  for (int32_t c = lo; c < hi; ++c) {
    if (c == b || c == b + 1) continue;
    if (r[c].chain == r[b].chain) {
      const double d = r[b].param - r[c].param;
      if (d >= 0 && (B < 0 || d < bestB)) {
        B = c;
        bestB = d;
      }
    }
    if (r[c].chain == r[b + 1].chain) {
      const double d = r[c].param - r[b + 1].param;
      if (d >= 0 && (E < 0 || d < bestE)) {
        E = c;
        bestE = d;
      }
    }
  }
  if (B < 0 || E < 0 || B < ranges[i + 1].first || E != B + 1) return -1;
  if (r[B].used || r[B + 1].used) return -1;
  return B;
}

// The first pair, from line `line` on, whose first crossing is not used; false when none.
bool NextStart(int32_t n, const SectionRange* ranges, const SectionCrossingBuffer& buffer, int32_t& line,
               int32_t& b) {
  for (; line < n; ++line) {
    // Pairs are taken from the start of the line's range, and a crossing left without a partner is
    // not used.
    for (int32_t k = ranges[line].first; k + 1 < ranges[line].end; k += 2) {
      if (!buffer.records[k].used) {
        b = k;
        return true;
      }
    }
  }
  return false;
}

void AppendLine(CPath& path, const TPt3d& from, const TPt3d& to) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(from);
  f.set_end(to);
  path.append(f);
}

// The reference points into the array, which may move when it grows, so a list must be filled
// before the next one is requested.
TaggedPointList& NewList(PassChainList& scanSet) {
  const int32_t at = TArrayAppend(scanSet, 1, nullptr);
  return scanSet.data[at];
}

// Z is compared too, so a purely vertical step counts as a move.
bool Differs(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) > 1e-10 || std::fabs(a.y - b.y) > 1e-10 || std::fabs(a.z - b.z) > 1e-10;
}

void Vertex(const BoundaryChain& chain, int32_t k, std::vector<ChainPoint>& out) {
  // Indexes outside the chain are ignored, so the callers need not clamp the ends of their vertex
  // loops.
  if (k < 0 || k >= chain.count) return;
  const BoundaryPoint& p = chain.points[k];
  out.push_back({p.x, p.y, p.z, p.tag});
}

}  // namespace

int32_t LinkSectionsZigZag(const BoundaryChain* chains, int32_t n, const SectionRange* ranges,
                           SectionCrossingBuffer& buffer, PassChainList& scanSet, CPath& passPath) {
  SectionCrossing* r = buffer.records;
  // Clearing the marks lets the same filled buffer be linked more than once.
  for (int32_t k = 0; k < buffer.count; ++k) r[k].used = 0;
  std::vector<ChainPoint> points;
  int32_t startLine = 0, b = -1;
  while (NextStart(n, ranges, buffer, startLine, b)) {
    points.clear();
    int32_t line = startLine, e = 0;
    for (;;) {
      const SectionCrossing& first = r[b + e];
      const SectionCrossing& second = r[b + 1 - e];
      points.push_back({first.x, first.y, first.z, first.tag});
      points.push_back({second.x, second.y, second.z, second.tag});
      r[b].used = r[b + 1].used = 1;
      // Flipping e reverses the cutting direction on the next line. With e now 1 the tool stands
      // at b + 1 and follows that chain with rising parameter; with 0 it stands at b and follows
      // its chain with falling parameter.
      e = 1 - e;
      const int32_t B = Continuation(ranges, line, buffer, b);
      if (B < 0) break;
      // The chain's vertices strictly between the crossing just reached and the next line's.
      if (e == 1) {
        const BoundaryChain& ch = chains[r[b + 1].chain];
        // Vertex k has parameter k. Going from 1.4 to 3.2 gives from = 2 and to = 3, while 1.2 to
        // 1.4 gives 2 and 1, an empty loop. A crossing exactly on a vertex does not repeat it.
        const int32_t from = int32_t(std::floor(r[b + 1].param + 1));
        const int32_t to = int32_t(std::ceil(r[B + 1].param - 1));
        for (int32_t k = from; k <= to; ++k) Vertex(ch, k, points);
      } else {
        const BoundaryChain& ch = chains[r[b].chain];
        const int32_t from = int32_t(std::ceil(r[b].param - 1));
        const int32_t to = int32_t(std::floor(r[B].param + 1));
        for (int32_t k = from; k >= to; --k) Vertex(ch, k, points);
      }
      b = B;
      ++line;
    }
    TaggedPointList& list = NewList(scanSet);
    TPt3d prev{points[0].x, points[0].y, points[0].z};
    list.AddPoint(prev, passPath.count(), true);
    for (size_t k = 1; k < points.size(); ++k) {
      const TPt3d p{points[k].x, points[k].y, points[k].z};
      if (!Differs(p, prev)) continue;
      // The tag is read before the LINE is appended, so it is the index of the LINE ending at this
      // point. With 5 features in the path, the first three points get 5, 5 and 6.
      list.AddPoint(p, passPath.count(), true);
      AppendLine(passPath, prev, p);
      prev = p;
    }
  }
  return 0;
}

int32_t LinkSectionsOneWay(int32_t n, const SectionRange* ranges, SectionCrossingBuffer& buffer,
                           PassChainList& scanSet, CPath& passPath) {
  SectionCrossing* r = buffer.records;
  for (int32_t k = 0; k < buffer.count; ++k) r[k].used = 0;
  int32_t startLine = 0, b = -1;
  while (NextStart(n, ranges, buffer, startLine, b)) {
    int32_t line = startLine;
    for (;;) {
      TaggedPointList& list = NewList(scanSet);
      const int32_t tag = passPath.count();
      list.AddPoint(PointOf(r[b]), tag, true);
      list.AddPoint(PointOf(r[b + 1]), tag, true);
      r[b].used = r[b + 1].used = 1;
      AppendLine(passPath, PointOf(r[b]), PointOf(r[b + 1]));
      // No connecting move is made between stretches; the continuation only sets their order,
      // following one region from line to line before going back for the next unused pair.
      const int32_t B = Continuation(ranges, line, buffer, b);
      if (B < 0) break;
      b = B;
      ++line;
    }
  }
  return 0;
}

int32_t ChainSectionPasses(int32_t chainCount, BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                           const std::vector<double>& offsets, PassChainList& scanSet, CPath& passPath,
                           bool zigzag) {
  if (offsets.empty()) return 0;
  SectionCrossingBuffer buffer;
  std::vector<SectionRange> ranges;
  // Linking starts only after all crossings are stored, so a failure leaves the scan set and path
  // unwritten.
  if (const int32_t e = FillSections(chainCount, chains, origin, u, offsets, buffer, ranges); e != 0) return e;
  const int32_t n = int32_t(offsets.size());
  if (zigzag) return LinkSectionsZigZag(chains, n, ranges.data(), buffer, scanSet, passPath);
  return LinkSectionsOneWay(n, ranges.data(), buffer, scanSet, passPath);
}

int32_t ChainSectionPoints(int32_t chainCount, BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                           const std::vector<double>& offsets, PassChainList& scanSet) {
  if (offsets.empty()) return 0;
  SectionCrossingBuffer buffer;
  std::vector<SectionRange> ranges;
  if (const int32_t e = FillSections(chainCount, chains, origin, u, offsets, buffer, ranges); e != 0) return e;
  for (size_t k = 0; k < offsets.size(); ++k) {
    // Lines without crossings add no list, so a list's index can be lower than its line's index.
    if (ranges[k].end == ranges[k].first) continue;
    const int32_t at = TArrayAppend(scanSet, 1, nullptr);
    TaggedPointList& list = scanSet.data[at];
    for (int32_t c = ranges[k].first; c < ranges[k].end; ++c) list.AddPoint(PointOf(buffer.records[c]), at, false);
  }
  return 0;
}
