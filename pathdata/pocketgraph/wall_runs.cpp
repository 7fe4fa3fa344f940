/*
 * Cuts a closed range of path features into runs of one kind: both functions first flag the
 * features, then walk the ring of flags once. Each picks its starting feature with a view to not
 * cutting a run at the end of the range, and reports runs as path indexes.
 */
#include "pathdata/pocketgraph/wall_runs.h"

#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/stored_path.h"

bool SplitMarkedRuns(CPath& path, const RangePair& loop, std::vector<RangePair>& material,
                     std::vector<RangePair>& walls) {
  material.clear();
  walls.clear();
  const int32_t n = loop.last - loop.first + 1;
  if (loop.first < 0 || n <= 0) return false;
  std::vector<uint8_t> marked(size_t(n), 0);
  CFeature f;
  int32_t last_marked = -1;
  for (int32_t k = 0; k < n; ++k) {
    if (path.get(loop.first + k, f) && FeatureIsMarked(f, true)) {
      marked[size_t(k)] = 1;
      last_marked = k;
    }
  }
  if (last_marked < 0) return false;
  // Turns a step of the walk into an offset in the loop. With n = 6 and marks at 0, 3 and 4 the
  // walk visits 5, 0, 1, 2, 3, 4, which gives walls 5..5 and 1..2, material 0..0 and 3..4.
  const auto at = [&](int32_t step) { return (last_marked + 1 + step) % n; };
  for (int32_t step = 0; step < n;) {
    const int32_t k0 = at(step);
    const uint8_t kind = marked[size_t(k0)];
    int32_t len = 1;
    while (step + len < n && marked[size_t(at(step + len))] == kind) ++len;
    const RangePair run{loop.first + k0, loop.first + at(step + len - 1)};
    (kind ? material : walls).push_back(run);
    step += len;
  }
  // The walk began right after a marked feature: a material run at its start continues the one
  // at its end.
  if (material.size() >= 2 && marked[size_t(at(0))] && material.front().first == loop.first + at(0)) {
    // Marks 1 0 0 1 give material 0..0 and 3..3, joined here into 3..0. A fully marked loop is a
    // single run and skips this.
    material.front().first = material.back().first;
    material.pop_back();
  }
  return true;
}

void SplitWallRuns(int32_t first, int32_t last, CPath& path, CPath& out, std::vector<WallRun>& runs) {
  runs.clear();
  const int32_t n = last - first + 1;
  if (first < 0 || n <= 0) return;
  std::vector<uint8_t> wall(size_t(n), 0), breaks(size_t(n), 0);
  CFeature f, s;
  for (int32_t k = 0; k < n; ++k) {
    if (!path.get(first + k, f)) continue;
    const int32_t src = (f.type == kFeatCTool || f.type == kFeatNothing || f.type == kFeatMarker)
                            ? -1
                            : f.u.std_feat.ref.slot;
    const bool valid = src >= 0 && src < path.count();
    const bool state3 = f.u.std_feat.state == 3;
    breaks[size_t(k)] = (!valid || state3) ? 1 : 0;
    wall[size_t(k)] = valid && !state3 && path.get(src, s) && !FeatureIsMarked(s, false);
  }
  // A break is never a wall, so the first wall found after one begins a run. Without a break the
  // walk starts at the first feature.
  int32_t start = 0;
  for (int32_t k = 0; k < n; ++k)
    if (breaks[size_t(k)]) {
      for (int32_t j = 1; j <= n; ++j)
        if (wall[size_t((k + j) % n)]) {
          start = (k + j) % n;
          break;
        }
      break;
    }
  for (int32_t step = 0; step < n;) {
    const int32_t k = (start + step) % n;
    if (!wall[size_t(k)]) {
      ++step;
      continue;
    }
    // out may already hold features, so the run's place is counted from its present end.
    WallRun run{out.count(), -1, first + k, -1};
    int32_t j = step;
    while (j < n && wall[size_t((start + j) % n)]) {
      path.get(first + (start + j) % n, f);
      out.append(f);
      ++j;
    }
    run.out_last = out.count() - 1;
    run.source_last = first + (start + j - 1) % n;
    runs.push_back(run);
    step = j;
  }
}
