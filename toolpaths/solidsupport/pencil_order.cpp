/*
 * Reorders the pencil chains to shorten the moves between them, and rewrites a path with its
 * collinear moves merged. Both jobs build a second path and swap it in at the end, so an early
 * return leaves the caller's path as it was. The ordering is greedy: it takes the nearest chain
 * end at each step and does not look ahead.
 */
#include "toolpaths/solidsupport/pencil_order.h"

#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/reader_copy.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_chains.h"

namespace {

double Dist2(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void AppendReader(CLoopReader& r, CPath& out) {
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) out.append(r.current(f));
}

}  // namespace

CChainReader::CChainReader(CPath* path, const PencilChain& chain) : CPathReader(path, chain.first, chain.last) {}

CChainReader::~CChainReader() = default;

void OrderPencilChains(int32_t n, Handle chains, CPath& path, const trOpInfo& info) {
  if (n < 2 || !chains) return;
  // The records are read into a copy: the handle may only change once the new path is whole.
  std::vector<PencilChain> old(PencilChains(chains), PencilChains(chains) + n);
  TPt3d e;
  {
    CChainReader r0(&path, old[0]);
    if (!r0.last_point(&e, nullptr)) return;
  }
  CPath p;
  if (!p.open(2, -1)) return;
  std::vector<PencilChain> made(static_cast<size_t>(n));
  std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
  {
    CChainReader r0(&path, old[0]);
    AppendReader(r0, p);
  }
  // The first chain keeps its place and direction; the others are arranged from its end.
  made[0] = {0, p.count() - 1, 0};
  taken[0] = 1;
  for (int32_t k = 1; k < n; ++k) {
    int32_t best = -1;
    bool reversed = false;
    double bestD = 0;
    TPt3d bestPt;
    for (int32_t i = 0; i < n; ++i) {
      if (taken[size_t(i)]) continue;
      CChainReader r(&path, old[size_t(i)]);
      TPt3d a, b;
      if (!r.first_point(&a, nullptr)) {
        p.close();
        return;
      }
      const double da = Dist2(a, e);
      // Strict comparisons keep the earlier chain, and its start before its end, on a tie.
      // Example: from (0,0,0), a chain from (5,0,0) to (1,0,0) scores 25 and then 1, so it is
      // taken reversed ahead of one starting at (2,0,0), which scores 4.
      if (best < 0 || da < bestD) {
        best = i;
        bestD = da;
        bestPt = a;
        reversed = false;
      }
      if (r.last_point(&b, nullptr)) {
        const double db = Dist2(b, e);
        if (db < bestD) {
          best = i;
          bestD = db;
          bestPt = b;
          reversed = true;
        }
      }
    }
    LinkMove(p, e, bestPt, false, &info);
    PencilChain rec;
    // Taken after the link move, so the link lies between two records and belongs to neither
    // chain.
    rec.first = p.count();
    {
      CChainReader r(&path, old[size_t(best)]);
      CReverseReader rr(r, reversed);
      AppendReader(rr, p);
    }
    rec.last = p.count() - 1;
    made[size_t(k)] = rec;
    taken[size_t(best)] = 1;
    // The end is read from the new path, so a reversed chain counts with the end it was actually
    // left at.
    if (!p.last_point(&e, nullptr)) {
      p.close();
      return;
    }
  }
  // Records and path change together, only after every chain has been copied; the old path then
  // leaves with p.
  for (int32_t k = 0; k < n; ++k) PencilChains(chains)[k] = made[size_t(k)];
  path.swap(p);
  p.close();
}

void SmoothPathThroughBuffer(CPath& path) {
  CPath out;
  if (!out.open(2, -1)) return;
  {
    // The last argument turns 2.6e-7 radians into degrees.
    PathBuffer buffer(&out, PathBufParams(0, 1, 1, PathTolerance(), 2.6e-7 * 180 / M_PI));
    if (path.count() > 0) {
      CPathReader r(&path, 0, path.count() - 1);
      r.reset();
      CopyReaderToBuffer(r, buffer);
    }
    // Flushed before the swap, so that moves the writer still holds reach the new path.
    buffer.flush();
  }
  path.swap(out);
  out.close();
}
