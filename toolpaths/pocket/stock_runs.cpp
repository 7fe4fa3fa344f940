#include "toolpaths/pocket/stock_runs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/reader_positions.h"

namespace {

// Marks feature i in place (nibble 1 = 1, the other fields kept).
void MarkLead(CPath& path, int32_t i) {
  CFeature f;
  if (!path.get(i, f)) return;
  f.set_nibble(1, 1, true);
  path.put(i, f);
}

// Length of the part of feature a between parameters t0 and t1.
double PartLength(const CFeature& f, double t0, double t1) { return f.length() * std::fabs(t1 - t0); }

void MarkRun(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only, bool forward) {
  if (!set.valid_shape(shape)) return;
  const trShape& r = set.shape(shape);
  if (!RegionContainsFeature(s, r) || !RegionContainsFeature(a, r)) return;
  const double tol = xAccuracy;
  const double full = forward ? 1.0 : 0.0;
  if (s == a && std::fabs(t - full) <= 1e-5 * tol) return;
  auto step = [&](int32_t i) {
    if (forward) return i >= r.last ? r.first : i + 1;
    return i <= r.first ? r.last : i - 1;
  };
  const int32_t n = r.last - r.first + 1;
  int32_t i = s;
  for (int32_t k = 0; k < n; ++k) {
    MarkLead(set.path, i);
    if (first_only) return;
    const int32_t next = step(i);
    if (next == a) {
      CFeature f;
      if (set.path.get(a, f) && PartLength(f, forward ? 0.0 : 1.0, t) >= tol) MarkLead(set.path, a);
      return;
    }
    i = next;
  }
}

struct Candidate {
  int32_t feature;
  double parameter;
  int32_t order;
};

void MarkStockRun(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock, StockTrimSet& second,
                  bool forward) {
  if (stock.shapes.levels.size() < 2 || second.shapes.levels.size() < 2) return;
  if (!set.valid_shape(shape)) return;
  trShape& r = set.shape(shape);
  if (!RegionContainsFeature(a, r)) return;
  auto step = [&](int32_t i) {
    if (forward) return i >= r.last ? r.first : i + 1;
    return i <= r.first ? r.last : i - 1;
  };
  std::vector<Candidate> candidates;
  const trHitInfo* hit = nullptr;
  const int32_t n = r.last - r.first + 1;
  CFeature f;
  int32_t i = a;
  for (int32_t c = 1; c <= n; ++c, i = step(i)) {
    if (!set.path.get(i, f)) return;
    // Parameters run along the walk: backwards they are measured from the feature's end.
    auto at = [&](double p) { return forward ? p : 1.0 - p; };
    if (c == 1 && f.type == kFeatLine) {
      for (int k = 0; k < 45; ++k) candidates.push_back({i, at(0.10 + 0.02 * k), c});
    } else if (c > 1) {
      candidates.push_back({i, at(0.01), c});
    }
    candidates.push_back({i, at(1.0), c});
    const auto it = r.stock_hits.find(i);
    if (it != r.stock_hits.end()) {
      hit = &it->second;
      break;
    }
  }
  if (!hit || !stock.shapes.valid_shape(hit->a)) return;
  trShape& stock_shape = stock.shapes.shape(hit->a);
  CPockShapeReader walked(set, shape);
  CPockShapeReader edge(stock_shape, stock.shapes.path);
  const int32_t d = hit->b;
  if (b != d && RegionContainsFeature(b, stock_shape) && RegionContainsFeature(d, stock_shape)) {
    const int32_t m = stock_shape.last - stock_shape.first + 1;
    int32_t j = b;
    for (int32_t k = 0; k < m; ++k) {
      CFeature g;
      if (!stock.shapes.path.get(j, g)) break;
      int32_t index = 0;
      double parameter = 0;
      if (NearestReaderPos(walked, g.end(), index, parameter)) {
        int32_t order = int32_t(candidates.size()) + 1;
        for (const Candidate& c : candidates)
          if (c.feature == index) {
            order = c.order;
            break;
          }
        candidates.push_back({index, parameter, order});
      }
      if (j == d) break;
      j = j <= stock_shape.first ? stock_shape.last : j - 1;
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.order < y.order; });
  const int32_t before = forward ? (a <= r.first ? r.last : a - 1) : (a >= r.last ? r.first : a + 1);
  for (const Candidate& c : candidates) {
    if (!set.path.get(c.feature, f)) continue;
    const TPt3d p = f.point_at(c.parameter);
    int32_t index = 0;
    double parameter = 0;
    if (!NearBothWays(walked, edge, p, index, parameter)) continue;
    if (f.nibble(1) != 1) {
      if (forward) MarkRunForward(set, shape, before, c.feature, c.parameter, false);
      else MarkRunBackward(set, shape, before, c.feature, c.parameter, false);
    }
    return;
  }
}

}  // namespace

void MarkRunForward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only) {
  MarkRun(set, shape, s, a, t, first_only, true);
}

void MarkRunBackward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only) {
  MarkRun(set, shape, s, a, t, first_only, false);
}

bool NearBothWays(CRandomReader& self, CRandomReader& other, const TPt3d& point, int32_t& feature,
                  double& parameter) {
  if (!NearestReaderPos(other, point, feature, parameter)) return false;
  CFeature f;
  other.seek(feature);
  other.current(f);
  const TPt3d p = f.point_at(parameter);
  int32_t index = 0;
  double t = 0;
  if (!NearestReaderPos(self, p, index, t)) return false;
  self.seek(index);
  self.current(f);
  const TPt3d q = f.point_at(t);
  const double tol = 10 * xAccuracy;
  return std::fabs(q.x - point.x) <= tol && std::fabs(q.y - point.y) <= tol;
}

void MarkStockRunForward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                         StockTrimSet& second) {
  MarkStockRun(set, shape, a, b, stock, second, true);
}

void MarkStockRunBackward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                          StockTrimSet& second) {
  MarkStockRun(set, shape, a, b, stock, second, false);
}
