#include "display/cutpart/silhouette_split.h"

#include <algorithm>
#include <cmath>

#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "pathdata/loops/loop_collect.h"
#include "tools/profiles/pline_ops.h"

namespace {

constexpr double kTiny = 1e-15;
constexpr double kPi = 3.14159265358979323846;

// The viewing direction (into the screen) in the frame of cs.
TPt3d ViewDirectionIn(int16_t cs) {
  TPt3d d{0, 0, -1};
  if (const trMatrix* inv = CurrentInverseViewMatrix()) TransformNorm(d, *inv);
  if (!d.normalize(1.0, kTiny)) d = TPt3d{0, 0, -1};
  const int16_t shown = GetDisplayCS();
  if (shown != cs) {
    if (const trMatrix* m = GetMatrixCSToCS(shown, cs, true)) TransformNorm(d, *m);
  }
  return d;
}

struct Range {
  int32_t u, w;
};

}  // namespace

bool FindViewSplits(const ProfileCell& cell, int16_t cs, std::vector<int32_t>& splits) {
  splits.clear();
  if (cell.points.empty()) return false;
  const TPt3d d = ViewDirectionIn(cs);
  double px = std::hypot(d.x, d.y), pz = d.z;
  {
    const double len = std::hypot(px, pz);
    if (len < kTiny) px = 1, pz = 0;
    else px /= len, pz /= len;
  }
  // Candidates: the vertices where the near side (p) and the far side of the revolution
  // (p's radial part negated) turn from away to facing.
  std::vector<int32_t> candidates;
  FindFacingFlips(cell, px, pz, true, false, candidates);
  const size_t c1 = candidates.size();
  FindFacingFlips(cell, -px, pz, true, false, candidates);

  // A line through each candidate along the view meets the profile again: the stretch between
  // the hits on either side of the candidate is hidden behind the candidate's part of the tool.
  std::vector<Range> hidden;
  if (!candidates.empty()) {
    const double h = 1000 * px, l = 1000 * pz;
    CPlineReader reader(cell);
    FeaturePair pair;
    for (size_t j = 0; j < candidates.size(); ++j) {
      const int32_t k = candidates[j];
      const CellVertex& v = cell.points[size_t(k)];
      const TPt3d a = j < c1 ? TPt3d{v.x - h, v.z - l, 0} : TPt3d{v.x + h, v.z - l, 0};
      const TPt3d b = j < c1 ? TPt3d{v.x + h, v.z + l, 0} : TPt3d{v.x - h, v.z + l, 0};
      pair.clear_carried();
      pair.set_line_probe(a, b);
      CollectLoopIntersections(reader, nullptr, pair);
      const std::vector<LoopHit>& hits = pair.hits;
      size_t h0 = hits.size();
      for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].index == k + 1 && hits[i].place == 2) {
          h0 = i;
          break;
        }
      }
      const int32_t u = h0 == 0 ? k : hits[h0 - 1].index - 1;
      int32_t w = k;
      if (h0 + 1 < hits.size()) w = hits[h0 + 1].index - (hits[h0 + 1].place == 2 ? 1 : 0);
      if (u < w - 1) hidden.push_back({u, w});
    }
  }

  if (!hidden.empty()) {
    // Sample the view's direction round the tool axis: every vertex where the surface turns
    // away for some direction, inside a hidden stretch, is a split.
    TPt3d dir{d.x, d.z, -d.y};
    trMatrix step;
    RotationMatrix(step, TPt3d{0, 1, 0}, std::sin(-5 * kPi / 180), std::cos(-5 * kPi / 180));
    for (int s = 0; s < 36; ++s) {
      std::vector<int32_t> turns;
      FindFacingFlips(cell, dir.x, dir.y, false, true, turns);
      FindFacingFlips(cell, -dir.x, dir.y, false, true, turns);
      for (int32_t t : turns) {
        const bool inside = std::any_of(hidden.begin(), hidden.end(),
                                        [t](const Range& r) { return r.u < t && t < r.w; });
        if (inside && std::find(splits.begin(), splits.end(), t) == splits.end())
          splits.push_back(t);
      }
      TransformNorm(dir, step);
    }
  }
  std::sort(splits.begin(), splits.end());
  // The turns seen along the axis.
  FindFacingFlips(cell, 0, -1, false, true, splits);
  return !splits.empty();
}

void SplitSilhouetteForView(CellList& list, int16_t cs, bool flag) {
  if (list.empty() || !list.front()) return;
  const CellRef whole = list.front();
  std::vector<int32_t> splits;
  if (!FindViewSplits(*whole, cs, splits)) return;
  SetDisplayCS(cs, false);
  TPt3d axis{0, 0, 1};
  if (const trMatrix* m = CurrentViewMatrix()) TransformNorm(axis, *m);
  const double pixel = ViewScale() > 0 ? 1.0 / ViewScale() : 0;
  const int32_t last = int32_t(whole->points.size()) - 1;
  // Neighbouring pieces share their end vertex; a split at either end gives a piece of one
  // vertex.
  std::vector<int32_t> cuts;
  cuts.push_back(0);
  for (int32_t s : splits)
    if (s >= 0 && s <= last) cuts.push_back(s);
  cuts.push_back(last);
  CellList pieces;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    if (CellRef p = SubPline(*whole, cuts[i], cuts[i + 1], pixel)) pieces.push_back(p);
  // Screen depth grows toward the viewer: when the tool axis points at the viewer the tip is
  // the far end and the pieces run from the tip up, so that the far ones are painted first.
  if ((!flag) != (axis.z > 0)) std::reverse(pieces.begin(), pieces.end());
  list = pieces;
}
